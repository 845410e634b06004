/*
 * Turns an item into the row of keys stored for it, and reads and writes the row values that have
 * a JSON form of their own. item_to_row fills the row, with helpers for the event, the rule and
 * the alerts, and leaves many fields empty where the item holds the default that row_to_item puts
 * back. The row's texts are views, so the item's strings must stay unchanged until the row is
 * written. Reading a time checks little beyond its JSON kind, as row_to_item decides what an
 * unreadable one costs.
 */
#include "core/row.h"

#include "base/civil_text.h"
#include "base/json.h"

namespace tavix::core {

namespace {

template <typename T>
std::optional<T> when(bool condition, T value)
{
    // The value is built before the condition is looked at, so it must be safe to evaluate even
    // when it is not wanted.
    return condition ? std::optional(std::move(value)) : std::nullopt;
}

std::optional<RowText> borrow(const std::optional<std::string>& text)
{
    // The view points into the caller's string, and a present but empty text stays present.
    return text ? std::optional(RowText(*text)) : std::nullopt;
}

std::optional<RowText> unless_empty(std::string_view text)
{
    return when(!text.empty(), RowText(text));
}

std::optional<RowTime> row_time(std::optional<DateTime> time, RowTime::Form form = RowTime::Form::DateTime)
{
    return when(time.has_value(), RowTime{.time = time, .form = form});
}

void put_event(const EventPart& event, Row& row)
{
    // Without this kind, row_to_item makes no event and ignores the end, location and uid.
    row.kind = RowText("Event");
    // An all-day end is written as its date alone, so a time of day held in the item is not
    // stored.
    row.end = row_time(event.end, event.all_day ? RowTime::Form::Date : RowTime::Form::DateTime);
    row.all_day = when(event.all_day, true);
    row.location = unless_empty(event.location);
    row.uid = borrow(event.uid);
}

void put_rule(const Item& item, Row& row)
{
    row.repeat = json::name_of(item.repeat);
    row.interval = when(item.interval > 1, item.interval);
    row.days = item.days;
    row.week_start = item.week_start;
    row.nth = item.nth;
    row.also = when(!item.also.empty(), item.also);
    row.month_day = item.month_day;
    row.weekend = when(item.weekend != Weekend::Keep, item.weekend);
    // The helper when() would read through item.hours even if it were empty, so this needs a real
    // branch.
    if (item.hours)
        row.hours = {.from = iso_time(item.hours->from), .to = iso_time(item.hours->to)};
    row.end_date = row_time(item.end_date, RowTime::Form::Date);
    row.times = item.times;
    if (!item.skip.empty()) {
        auto& skip = row.skip.emplace();
        for (const auto date : item.skip)
            skip.push_back({.time = date, .form = RowTime::Form::Date});
    }
    row.next_only = item.next_only;
    row.next_from = item.next_from;
    row.keep_missed = item.keep_missed;
    // The start comes first and the done time second, the order in which take_series unpacks each
    // pair.
    for (const auto& entry : item.history)
        row.history.emplace_back(RowTime{.time = entry.start}, RowTime{.time = entry.done});
    row.earlier_done = when(item.earlier_done > 0, item.earlier_done);
    row.earlier_on_time = when(item.earlier_on_time > 0, item.earlier_on_time);
}

void put_alerts(const Item& item, Row& row)
{
    row.alert = when(!item.alerts.empty(), RowAlerts{item.alerts});
    row.snooze_until = row_time(item.snooze_until);
    row.alerted = row_time(item.alerted);
    row.fired = row_time(item.fired);
    row.persistent = when(item.persistent, true);
    row.again = item.again;
    row.loud = item.loud;
}

} // namespace

json::Status from_json(json::Node node, RowText& text)
{
    if (!node.is(json::Kind::String))
        return json::invalid_type(node, "a string");
    text = node.text();
    return {};
}

json::Status from_json(json::Node node, RowTime& time)
{
    // Only a value that is not a string fails here. Text that does not parse leaves the time empty
    // but is kept, so that required_time can parse it again for the reason.
    TRY(from_json(node, time.text));
    if (const auto parsed = parse_stored_time(time.text))
        time.time = *parsed;
    return {};
}

void to_json(json::Writer& writer, const RowTime& time)
{
    const auto value = time.time.value_or(DateTime());
    writer.string(time.form == RowTime::Form::Date ? iso_date(Date(value)) : iso_date_time(value));
}

json::Status from_json(json::Node node, RowAlerts& alerts)
{
    const auto neither_form = [&] { return json::mismatch(node, "data did not match any form of Alerts"); };
    if (!node.is(json::Kind::Array))
        return read_stored_alert(node, alerts.list) ? json::Status() : neither_form();
    alerts.list.reserve(node.size());
    for (const auto element : node.elements()) {
        // One unreadable element refuses the whole list, not just itself.
        if (!read_stored_alert(element, alerts.list))
            return neither_form();
    }
    return {};
}

void to_json(json::Writer& writer, const RowAlerts& alerts)
{
    if (alerts.list.size() == 1)
        json::write(writer, alerts.list.front());
    else
        json::write(writer, alerts.list);
}

Row item_to_row(const Item& item)
{
    Row row;
    row.title = RowText(item.title);
    row.description = unless_empty(item.description);
    row.checklist = RowText(item.checklist);
    row.invite = RowText(item.invite);
    row.due = row_time(item.due);
    row.status = json::name_of(item.status);
    if (item.event)
        put_event(*item.event, row);
    put_rule(item, row);
    put_alerts(item, row);
    if (item.zone)
        row.zone = unless_empty(item.zone->name());
    row.country = borrow(item.country);
    row.label = when(item.label != default_label, item.label);
    row.share = borrow(item.share);
    row.id = borrow(item.id);
    row.updated = item.updated;
    return row;
}

} // namespace tavix::core
