#pragma once

#include "base/json/form.h"
#include "base/json/value.h"
#include "core/item.h"
#include "store/data_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::store {

/// One recently deleted item.
struct Gone {
    /// When it was deleted, in Unix milliseconds.
    std::int64_t at = 0;
    /// Its stored form. `Updated` is the stamp of its deletion, which a restore or a removal for good has to come
    /// after on every device, whatever the clock that made it.
    json::Value item;

    /// The item's lasting id, when it has one.
    std::optional<std::string_view> id() const;
    /// The stamp of its deletion. In an entry kept by an earlier version `Updated` is the item's own, older than
    /// when the entry was made.
    std::int64_t stamp() const;

    static constexpr auto json_form()
    {
        return json::record("Gone", json::required("At", &Gone::at), json::required("Item", &Gone::item));
    }
};

/// An item that has left the list, and when it was deleted, where that is known.
struct Removal {
    core::Item item;
    std::optional<std::int64_t> at;
};

/// What deleted.json held when it was last read or written. Thousands of entries take long to parse, so a file
/// found unchanged is not parsed again.
struct DeletedCopy {
    /// The digest of the file's text, when `entries` are what it holds.
    std::optional<std::string> digest;
    std::vector<Gone> entries;
};

/// deleted.json, in which deleted items stay for 30 days. Valid while the item list is locked.
class DeletedItems {
public:
    DeletedItems(DataFile& file, DeletedCopy& copy, std::int64_t now);

    /// Why the file can't be read now, when it can't: its entries are then none.
    Result<void> readable() const { return read(); }
    /// The entries, oldest first; none while the file cannot be read.
    std::vector<Gone> load() const;
    /// The same without copying them: valid until the file is next written or the lock is let go.
    std::vector<const Gone*> entries() const;

    /// Adds items that have left the list, in the order that the list had them, each in place of an older entry with
    /// its id. The items of other accounts' shares are not kept. A failure is logged and answered.
    Result<void> record(const std::vector<core::Item>& items) const;
    /// The same for items deleted at a known time, as by other devices. Each stays for 30 days from its deletion,
    /// which is never taken to be later than now; one deleted longer ago is not kept.
    Result<void> record(const std::vector<Removal>& removals) const;

    /// Removes the entries with these ids, as after a restore or for good.
    Result<void> forget(const std::vector<std::string>& ids) const;

    /// Writes the file without the entries that have expired, when it has any: they are gone for good, though
    /// nothing else was deleted since.
    Result<void> drop_expired() const;

private:
    bool has_expired(const Gone& entry) const;
    Result<void> read() const;
    Result<void> append(std::vector<Gone> gone) const;
    /// Leaves out the entries that have expired or have these ids, adds `gone` and writes the file.
    Result<void> rewrite(const std::vector<std::string>& ids, std::vector<Gone> gone = {}) const;

    DataFile& m_file;
    DeletedCopy& m_copy;
    std::int64_t m_now;
};

} // namespace tavix::store
