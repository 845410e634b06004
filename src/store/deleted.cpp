/*
 * Keeps deleted items in a JSON file for 30 days and gives back those still held. Queries and
 * changes first bring the shared parsed copy in line with the file through `read()`; changes then
 * end in `rewrite()`, which drops expired or unwanted entries, adds new ones and writes the whole
 * list. The copy's digest stands only while its entries match the file's text, so after a failed
 * write the next read parses the file again.
 */
#include "store/deleted.h"

#include "base/crypto.h"
#include "base/json.h"
#include "base/log.h"
#include "core/item_json.h"
#include "store/record_file.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <ranges>
#include <unordered_set>

namespace tavix::store {

namespace {

constexpr std::chrono::milliseconds kept_for = std::chrono::days{30};

} // namespace

std::optional<std::string_view> Gone::id() const
{
    if (const auto* text = item["Id"].as_string())
        return *text;
    return std::nullopt;
}

std::int64_t Gone::stamp() const
{
    // With `Updated` 500 and `at` 900 the stamp is 900; an `Updated` that holds no integer counts
    // as 0.
    return std::max(item["Updated"].as_int().value_or(0), at);
}

DeletedItems::DeletedItems(DataFile& file, DeletedCopy& copy, std::int64_t now)
    : m_file(file)
    , m_copy(copy)
    , m_now(now)
{}

std::vector<Gone> DeletedItems::load() const
{
    std::vector<Gone> entries;
    for (const auto* entry : this->entries())
        entries.push_back(*entry);
    return entries;
}

std::vector<const Gone*> DeletedItems::entries() const
{
    std::vector<const Gone*> entries;
    // A failed read looks the same as an empty list here; `readable()` gives the reason.
    if (read()) {
        for (const auto& entry : m_copy.entries) {
            if (!has_expired(entry))
                entries.push_back(&entry);
        }
    }
    return entries;
}

Result<void> DeletedItems::record(const std::vector<core::Item>& items) const
{
    std::vector<Removal> removals;
    removals.reserve(items.size());
    for (const auto& item : items)
        removals.push_back({item, std::nullopt});
    return record(removals);
}

Result<void> DeletedItems::record(const std::vector<Removal>& removals) const
{
    // Recently deleted shows the later first among deletions of one moment: the last of the list goes in first.
    std::vector<Gone> gone;
    for (const auto& [item, at] : removals | std::views::reverse) {
        // A time ahead of this clock would keep the entry beyond 30 days: with now at 1000, 1200
        // becomes 1000.
        const auto when = std::min(at.value_or(m_now), m_now);
        // Strictly later, to agree with `has_expired()`: an item deleted exactly 30 days ago is
        // already out.
        if (!item.share && when > m_now - kept_for.count())
            gone.push_back({when, core::item_to_json(item)});
    }
    if (gone.empty())
        return {};
    auto appended = append(std::move(gone));
    if (!appended)
        log::store.error("recently deleted: {}", appended.error().text);
    return appended;
}

Result<void> DeletedItems::forget(const std::vector<std::string>& ids) const
{
    return rewrite(ids);
}

Result<void> DeletedItems::drop_expired() const
{
    TRY(read());
    if (std::ranges::none_of(m_copy.entries, [&](const Gone& entry) { return has_expired(entry); }))
        return {};
    return rewrite({});
}

Result<void> DeletedItems::append(std::vector<Gone> gone) const
{
    std::vector<std::string> ids;
    for (const auto& entry : gone) {
        if (const auto id = entry.id())
            ids.emplace_back(*id);
    }
    // The ids name older entries to replace; the new ones are added after that removal, so their
    // own ids don't drop them.
    return rewrite(ids, std::move(gone));
}

bool DeletedItems::has_expired(const Gone& entry) const
{
    return entry.at <= m_now - kept_for.count();
}

// The file is read each time, in case something else has changed it, and parsed only when its text has changed.
Result<void> DeletedItems::read() const
{
    bool found = false;
    bool in_part = false;
    TRY(m_file.read(
        [&](std::string_view text) -> Result<void> {
            if (auto digest = crypto::sha256(text); m_copy.digest != digest) {
                // Dropped before parsing, so that a failed parse can't leave a digest beside
                // entries it doesn't describe.
                m_copy.digest.reset();
                m_copy.entries = TRY(json::from_text<std::vector<Gone>>(text));
                m_copy.digest = std::move(digest);
            }
            found = true;
            return {};
        },
        [&](std::string_view text) -> Result<void> {
            m_copy.entries = TRY(readable_elements<Gone>(text, std::mem_fn(&Gone::id), std::mem_fn(&Gone::stamp)));
            in_part = true;
            return {};
        }));
    // The damaged file is kept aside whole, and what could be read of it takes its place.
    if (in_part) {
        auto text = json::to_text(m_copy.entries, json::Style::File);
        m_copy.digest.reset();
        // If this write fails, the digest stays unset and the entries taken still serve this call;
        // the next read starts from the damaged file again.
        if (m_file.write(text))
            m_copy.digest = crypto::sha256(text);
        return {};
    }
    // Missing, or set aside as damaged.
    if (!found)
        m_copy = {};
    return {};
}

Result<void> DeletedItems::rewrite(const std::vector<std::string>& ids, std::vector<Gone> gone) const
{
    TRY(read());
    auto& entries = m_copy.entries;
    const std::unordered_set<std::string_view> unwanted(ids.begin(), ids.end());
    std::erase_if(entries, [&](const Gone& entry) {
        const auto id = entry.id();
        return has_expired(entry) || (id && unwanted.contains(*id));
    });
    std::ranges::move(gone, std::back_inserter(entries));
    auto text = json::to_text(entries, json::Style::File);
    // The entries already differ from the file: were the old digest kept after a failed write, the
    // next read could take them for what the file holds.
    m_copy.digest.reset();
    TRY(m_file.write(text));
    m_copy.digest = crypto::sha256(text);
    return {};
}

} // namespace tavix::store
