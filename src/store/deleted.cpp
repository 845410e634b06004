#include "store/deleted.h"

#include "base/log.h"
#include "core/item_json.h"
#include "store/record_file.h"

#include <algorithm>
#include <chrono>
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

DeletedItems::DeletedItems(DataFile& file, std::int64_t now)
    : m_file(file)
    , m_now(now)
{}

std::vector<Gone> DeletedItems::load() const
{
    return read_without({}).value_or(std::vector<Gone>{});
}

void DeletedItems::record(const std::vector<core::Item>& items) const
{
    std::vector<Removal> removals;
    removals.reserve(items.size());
    for (const auto& item : items)
        removals.push_back({item, std::nullopt});
    record(removals);
}

void DeletedItems::record(const std::vector<Removal>& removals) const
{
    std::vector<Gone> gone;
    for (const auto& [item, at] : removals) {
        const auto when = std::min(at.value_or(m_now), m_now);
        if (!item.share && when > m_now - kept_for.count())
            gone.push_back({when, core::item_to_json(item)});
    }
    if (gone.empty())
        return;
    if (const auto appended = append(std::move(gone)); !appended)
        log::store.error("recently deleted: {}", appended.error().text);
}

Result<void> DeletedItems::forget(const std::vector<std::string>& ids) const
{
    const auto entries = TRY(read_without(ids));
    return write_json(m_file, entries);
}

Result<std::vector<Gone>> DeletedItems::read_without(const std::vector<std::string>& ids) const
{
    auto entries = TRY(read_json<std::vector<Gone>>(m_file));
    const std::unordered_set<std::string_view> unwanted(ids.begin(), ids.end());
    std::erase_if(entries, [&](const Gone& entry) {
        const auto id = entry.id();
        return entry.at <= m_now - kept_for.count() || (id && unwanted.contains(*id));
    });
    return entries;
}

Result<void> DeletedItems::append(std::vector<Gone> gone) const
{
    std::vector<std::string> ids;
    for (const auto& entry : gone) {
        if (const auto id = entry.id())
            ids.emplace_back(*id);
    }
    auto entries = TRY(read_without(ids));
    std::ranges::move(gone, std::back_inserter(entries));
    return write_json(m_file, entries);
}

} // namespace tavix::store
