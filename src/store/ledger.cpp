#include "store/ledger.h"

#include "base/crypto.h"
#include "base/json.h"
#include "base/utf8.h"
#include "core/item_json.h"
#include "store/fingerprint.h"

#include <algorithm>

namespace tavix::store {

namespace {

constexpr std::string_view checklist_key = "Checklist";

/// Completing or skipping an occurrence records it in the history and unticks the checklist. That goes to the
/// other devices even where nothing was ticked here: what was ticked there was ticked for the occurrence now over.
bool finished_occurrence(const core::Item& before, const core::Item& after)
{
    return !after.checklist.empty() && !after.history.empty() && after.history != before.history &&
           after.history.back().start == before.due;
}

// What the file style puts around the elements of an array.
constexpr std::string_view before_row = "\r\n  ";
constexpr std::string_view after_rows = "\r\n]";

/// The item as an element of the file's array, indented as one.
std::string row_text(const core::Item& item)
{
    json::TextWriter writer(json::Style::File);
    writer.begin_array();
    json::write(writer, item);
    const auto text = writer.take();
    return text.substr(text.find('{'));
}

/// Builds the text of reminders.json row by row.
class FileText {
public:
    explicit FileText(std::size_t expected_size)
    {
        m_text.reserve(expected_size);
        m_text += utf8::byte_order_mark;
        m_text += '[';
    }

    void add(std::string_view row)
    {
        if (!m_empty)
            m_text += ',';
        m_empty = false;
        m_text += before_row;
        m_text += row;
    }

    std::string finish() &&
    {
        m_text += m_empty ? "]" : after_rows;
        return std::move(m_text);
    }

private:
    std::string m_text;
    bool m_empty = true;
};

} // namespace

Ledger::Records Ledger::records_in(std::string_view file_bytes)
{
    auto items = json::from_text<std::vector<core::Item>>(utf8::without_marks(file_bytes)).value();
    Records records;
    records.reserve(items.size());
    for (std::size_t place = 0; place < items.size(); ++place) {
        auto& item = items[place];
        auto id = *item.id;
        auto text = row_text(item);
        records.try_emplace(std::move(id), std::move(item), std::move(text), 0, place);
    }
    return records;
}

void Ledger::start_from(std::string file_bytes)
{
    if (!file_bytes.empty())
        m_start = std::async(std::launch::deferred, records_in, std::move(file_bytes));
}

void Ledger::prepare()
{
    if (m_start.valid())
        m_start = std::async(std::launch::async, [start = std::move(m_start)]() mutable { return start.get(); });
}

void Ledger::take_start()
{
    if (m_start.valid())
        m_records = m_start.get();
}

void Ledger::replace(const core::Item& item, std::size_t place)
{
    take_start();
    m_records.insert_or_assign(*item.id, Record{.item = item, .place = place});
}

void Ledger::move(const std::string& id, std::size_t place)
{
    take_start();
    if (const auto found = m_records.find(id); found != m_records.end())
        found->second.place = place;
}

void Ledger::forget(const std::string& id)
{
    take_start();
    m_records.erase(id);
}

Ledger::Differences Ledger::reconcile(std::vector<ItemEntry>& entries, std::int64_t now)
{
    take_start();
    ++m_pass;
    Differences found;
    // The records of the own entries in their order, which spares the file's text a second search for each.
    std::vector<Record*> rows;
    rows.reserve(entries.size());
    for (auto& [item, calendar, number, _] : entries) {
        if (calendar)
            continue;
        auto* record = claim(item);
        if (record) {
            if (auto change = compare(item, *record, now))
                found.changes.push_back(std::move(*change));
        } else {
            found.changes.push_back(enter(item, now, record));
        }
        record->place = rows.size();
        rows.push_back(record);
    }
    // Only the unclaimed records are erased, which leaves those in `rows` where they are.
    if (m_records.size() > rows.size())
        found.removed = take_unclaimed(now);
    m_edited.clear();
    m_after_last.clear();
    m_restored.clear();
    found.file_text = text_of(rows);
    return found;
}

/// The item's record, or null for a new item. One without an id, or with that of an earlier entry, gets its own.
Ledger::Record* Ledger::claim(core::Item& item)
{
    if (item.id) {
        const auto found = m_records.find(*item.id);
        if (found == m_records.end())
            return nullptr;
        if (std::exchange(found->second.pass, m_pass) != m_pass)
            return &found->second;
    }
    item.id = crypto::random_uuid();
    return nullptr;
}

ItemChange Ledger::enter(core::Item& item, std::int64_t now, Record*& record)
{
    const auto removal = m_removed_at.extract(*item.id);
    // An item put back from Recently deleted comes after its deletion, which another device's clock may have stamped.
    const auto earliest = core::stamp_after(std::max(item.updated.value_or(0), removal ? removal.mapped() : 0));
    // One put back from Recently deleted only undoes its deletion, which a removal for good just after it can't
    // outrank (see `restored_stamp`); what another device changed since the deletion stays.
    const bool restored = m_restored.contains(*item.id);
    item.updated = restored ? core::stamp_after(earliest) : std::max(now, earliest);
    record = &m_records.try_emplace(*item.id, item, "", m_pass).first->second;
    // One made here has no keys that the account could hold otherwise, and one put back from Recently deleted is
    // held there as deleted, so the account takes either whole: once it has gone, even without an answer, its later
    // changes go as their keys, and a change made elsewhere meanwhile stands. One whose deletion has yet to go (see
    // `record_item_changes`) and one back by an undone deletion go whole, since the account may hold an older copy.
    const bool goes_as_keys = !removal || restored;
    return {.id = *item.id,
            .fields = goes_as_keys ? std::optional<std::vector<std::string>>(std::in_place) : std::nullopt,
            .edited = m_edited.contains(*item.id),
            .restored = restored,
            .restored_at = restored ? *item.updated : 0};
}

std::optional<ItemChange> Ledger::compare(core::Item& item, Record& record, std::int64_t now)
{
    if (item == record.item)
        return std::nullopt;

    std::optional<ItemChange> change;
    if (auto fields = changed_fields(record.item, item); !fields.empty()) {
        const auto earliest = core::stamp_after(std::max(record.item.updated, item.updated));
        item.updated = m_after_last.contains(*item.id) ? earliest : std::max(now, earliest);
        const bool moved_on = finished_occurrence(record.item, item);
        if (moved_on && std::ranges::find(fields, checklist_key) == fields.end())
            fields.emplace_back(checklist_key);
        change = ItemChange{*item.id, std::move(fields), m_edited.contains(*item.id)};
        if (item.checklist != record.item.checklist || moved_on)
            change->checklist_before = record.item.checklist;
        change->finished_occurrence = moved_on;
        if (record.item.label != item.label && !item.share)
            change->moved_labels = {record.item.label, item.label};
    }
    record.item = item;
    record.text.clear();
    return change;
}

/// In the order that the list had them, so that what goes together stays as it was seen.
std::vector<core::Item> Ledger::take_unclaimed(std::int64_t now)
{
    std::vector<Records::iterator> unclaimed;
    for (auto record = m_records.begin(); record != m_records.end(); ++record) {
        if (record->second.pass != m_pass)
            unclaimed.push_back(record);
    }
    std::ranges::sort(unclaimed, {}, [](Records::iterator record) { return record->second.place; });
    std::vector<core::Item> items;
    items.reserve(unclaimed.size());
    for (const auto record : unclaimed) {
        auto& item = items.emplace_back(std::move(record->second.item));
        item.updated = m_removed_at[record->first] = std::max(now, core::stamp_after(item.updated));
        m_records.erase(record);
    }
    return items;
}

std::string Ledger::file_text(const std::vector<const core::Item*>& items)
{
    take_start();
    FileText text(m_last_size + m_last_size / 8);
    for (const auto* item : items) {
        const auto found = item->id ? m_records.find(*item->id) : m_records.end();
        if (found == m_records.end() || found->second.item != *item)
            text.add(row_text(*item));
        else
            text.add(row_of(found->second));
    }
    auto whole = std::move(text).finish();
    m_last_size = whole.size();
    return whole;
}

/// Each record has just taken its entry's item.
std::string Ledger::text_of(const std::vector<Record*>& rows)
{
    FileText text(m_last_size + m_last_size / 8);
    for (auto* record : rows)
        text.add(row_of(*record));
    auto whole = std::move(text).finish();
    m_last_size = whole.size();
    return whole;
}

const std::string& Ledger::row_of(Record& record)
{
    if (record.text.empty())
        record.text = row_text(record.item);
    return record.text;
}

} // namespace tavix::store
