#include "server/items/documents.h"

#include "server/accounts/sessions.h"
#include "server/items/item_table.h"

#include <algorithm>
#include <unordered_set>

namespace tavix::server {

namespace {

constexpr std::string_view labels = "Labels";
constexpr std::string_view settings = "Settings";
constexpr std::string_view calendars = "Calendars";

struct Stored {
    Document document;
    std::int64_t version;
};

std::optional<Stored> load(Call& call, std::string_view name)
{
    struct Row {
        std::int64_t updated;
        std::string data;
        std::int64_t version;
    };
    const auto row = call.db.one<Row>("SELECT updated, data, version FROM documents WHERE account = ? AND name = ?",
                                      call.session.account, name);
    if (!row)
        return std::nullopt;
    return Stored{{row->updated, json::parse(row->data).value()}, row->version};
}

void store(Call& call, std::string_view name, const Document& document)
{
    call.db.run("INSERT OR REPLACE INTO documents VALUES (?, ?, ?, ?, ?)", call.session.account, name, document.updated,
                json::to_text(document.data), next_version(call, call.session.account));
}

bool wins(const Document& sent, const Stored& stored, const SyncRequest& request)
{
    if (request.replace)
        return true;
    // The devices merge the documents themselves, which they can only do once they have seen the stored ones.
    if (stored.version > request.version)
        return false;
    return sent.updated > 0 && sent.updated >= stored.document.updated;
}

/// Appends the calendars whose address `known` lacks, under new ids. Gives whether there were any.
bool add_calendars(json::Array& known, const json::Array& offered)
{
    const auto count = known.size();
    std::uint64_t last_id = 0;
    std::unordered_set<std::string> addresses;
    for (const auto& calendar : known) {
        last_id = std::max(last_id, calendar["Id"].as_uint().value_or(0));
        addresses.emplace(calendar["Url"].text());
    }
    for (auto calendar : offered) {
        if (!addresses.emplace(calendar["Url"].text()).second)
            continue;
        (*calendar.as_object())["Id"] = ++last_id;
        known.push_back(std::move(calendar));
    }
    return known.size() > count;
}

std::optional<Document> exchange(Call& call, std::string_view name, const std::optional<Document>& sent,
                                 const SyncRequest& request)
{
    auto stored = load(call, name);
    // One sent again as it is stored changes nothing, and tells no other device of a change.
    const bool is_as_stored =
        sent && stored && sent->updated == stored->document.updated && sent->data == stored->document.data;
    if (!sent || (is_as_stored && !request.replace))
        return stored && stored->version > request.version ? std::optional(stored->document) : std::nullopt;

    // A device ignores a document that is older than its own, so the stored stamp never goes back or below 0.
    if (!stored || wins(*sent, *stored, request)) {
        store(call, name, {std::max(sent->updated, stored ? stored->document.updated : 0), sent->data});
        // A device's first labels go with a stamp below 0, each of its own; older programs give all of theirs 0, or
        // -1 when there are none, which tells none of them apart.
        if (name == labels && sent->updated != 0 && sent->updated != -1)
            note_labels_taken(call, call.session.account, sent->updated);
        return std::nullopt;
    }
    if (name == calendars && sent->updated <= 0 &&
        add_calendars(*stored->document.data.as_array(), *sent->data.as_array()))
        store(call, name, stored->document);
    return stored->document;
}

bool is_list_of(const std::optional<Document>& document, bool (*is_entry)(const json::Value&))
{
    return !document || (document->data.as_array() && std::ranges::all_of(*document->data.as_array(), is_entry));
}

bool is_label(const json::Value& label)
{
    return label["Id"].as_uint() && label["Name"].as_string();
}

bool is_calendar(const json::Value& calendar)
{
    return is_label(calendar) && calendar["Url"].as_string() && calendar["Hidden"].as_bool();
}

} // namespace

bool has_readable_documents(const SyncRequest& request)
{
    return is_list_of(request.labels, is_label) && is_list_of(request.calendars, is_calendar) &&
           (!request.settings || request.settings->data.as_object());
}

LabelIds stored_label_ids(Call& call)
{
    LabelIds ids;
    if (const auto stored = load(call, labels)) {
        for (const auto& label : *stored->document.data.as_array())
            ids.insert(label["Id"].as_int().value_or(0));
    }
    return ids;
}

json::Object exchange_documents(Call& call, const SyncRequest& request)
{
    return {
        {std::string(labels), json::to_value(exchange(call, labels, request.labels, request))},
        {std::string(settings), json::to_value(exchange(call, settings, request.settings, request))},
        {std::string(calendars), json::to_value(exchange(call, calendars, request.calendars, request))},
    };
}

} // namespace tavix::server
