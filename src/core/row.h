#pragma once

#include "base/json/document.h"
#include "base/json/form.h"
#include "base/json/writer.h"
#include "core/item.h"

#include <string_view>
#include <utility>

// The stored form of an item, between JSON and `Item`. Other folders use "core/item_json.h".
namespace tavix::core {

/// A text borrowed from the document being read or the item being written.
struct RowText : std::string_view {
    RowText() = default;
    RowText(std::string_view text)
        : std::string_view(text)
    {}
};

json::Status from_json(json::Node node, RowText& text);

/// A date-time or a date. Any text reads; it is for `row_to_item` to say what an unreadable one costs.
struct RowTime {
    enum class Form : std::uint8_t { DateTime, Date };

    /// None when `text` is unreadable.
    std::optional<DateTime> time;
    Form form = Form::DateTime;
    RowText text;
};

json::Status from_json(json::Node node, RowTime& time);
void to_json(json::Writer& writer, const RowTime& time);

struct RowHours {
    std::string from;
    std::string to;

    static constexpr auto json_form()
    {
        return json::record("Hours", json::required("From", &RowHours::from), json::required("To", &RowHours::to));
    }
};

/// A single alert is stored bare, and several as an array.
struct RowAlerts {
    std::vector<AlertOffset> list;
};

json::Status from_json(json::Node node, RowAlerts& alerts);
void to_json(json::Writer& writer, const RowAlerts& alerts);

/// An item's stored keys, unchecked. It must not outlive the document or the item that it was made of.
struct Row {
    std::optional<RowText> title;
    std::optional<RowTime> due;
    std::optional<RowText> status;
    std::optional<RowText> repeat;
    std::optional<RowTime> snooze_until;
    std::optional<std::uint32_t> month_day;
    std::optional<RowText> description;
    std::optional<std::vector<Weekday>> days;
    std::optional<NthDay> nth;
    std::optional<std::int32_t> interval;
    std::optional<Weekend> weekend;
    std::optional<RowHours> hours;
    std::optional<RowTime> end_date;
    std::optional<std::int32_t> times;
    std::optional<RowText> kind;
    std::optional<RowTime> end;
    std::optional<bool> all_day;
    std::optional<RowText> location;
    std::optional<RowAlerts> alert;
    std::optional<std::vector<RowTime>> skip;
    std::optional<RowTime> alerted;
    std::optional<RowTime> fired;
    std::optional<bool> persistent;
    std::optional<Again> again;
    std::optional<RowText> uid;
    std::optional<std::vector<NthDay>> also;
    std::optional<RowText> zone;
    std::optional<RowText> country;
    std::optional<LabelId> label;
    std::optional<bool> next_only;
    NextFrom next_from = NextFrom::Due;
    bool keep_missed = false;
    RowText checklist;
    std::vector<std::pair<RowTime, RowTime>> history;
    bool loud = false;
    RowText invite;
    std::optional<RowText> share;
    std::optional<RowText> id;
    std::optional<std::int64_t> updated;
    std::optional<Weekday> week_start;
    std::optional<std::int64_t> earlier_done;
    std::optional<std::int64_t> earlier_on_time;

    static constexpr auto json_form()
    {
        // clang-format off
        return json::record("Row",
            json::field("Title", &Row::title),
            json::field("Due", &Row::due),
            json::field("Status", &Row::status),
            json::field("Repeat", &Row::repeat),
            json::field("SnoozeUntil", &Row::snooze_until),
            json::sparse("MonthDay", &Row::month_day),
            json::sparse("Description", &Row::description),
            json::sparse("Days", &Row::days),
            json::sparse("Nth", &Row::nth),
            json::sparse("Interval", &Row::interval),
            json::sparse("Weekend", &Row::weekend),
            json::sparse("Hours", &Row::hours),
            json::sparse("EndDate", &Row::end_date),
            json::sparse("Times", &Row::times),
            json::sparse("Kind", &Row::kind),
            json::sparse("End", &Row::end),
            json::sparse("AllDay", &Row::all_day),
            json::sparse("Location", &Row::location),
            json::sparse("Alert", &Row::alert),
            json::sparse("Skip", &Row::skip),
            json::sparse("Alerted", &Row::alerted),
            json::sparse("Fired", &Row::fired),
            json::sparse("Persistent", &Row::persistent),
            json::sparse("Again", &Row::again),
            json::sparse("Uid", &Row::uid),
            json::sparse("Also", &Row::also),
            json::sparse("Zone", &Row::zone),
            json::sparse("Country", &Row::country),
            json::sparse("Label", &Row::label),
            json::sparse("NextOnly", &Row::next_only),
            json::sparse("NextFrom", &Row::next_from),
            json::sparse("KeepMissed", &Row::keep_missed),
            json::sparse("Checklist", &Row::checklist),
            json::sparse("History", &Row::history),
            json::sparse("Loud", &Row::loud),
            json::sparse("Invite", &Row::invite),
            json::sparse("Share", &Row::share),
            json::sparse("Id", &Row::id),
            json::sparse("Updated", &Row::updated),
            json::sparse("WeekStart", &Row::week_start),
            json::sparse("EarlierDone", &Row::earlier_done),
            json::sparse("EarlierOnTime", &Row::earlier_on_time)).with_shortest_array(5);
        // clang-format on
    }
};

Row item_to_row(const Item& item);

/// Normalises a row into `item`, which must be blank. Refuses a row without `Due` or with a time that
/// cannot be read; every other fault is repaired.
Result<void> row_to_item(Row&& row, Item& item);

} // namespace tavix::core
