#pragma once

#include "base/json/document.h"
#include "base/json/form.h"
#include "base/result.h"
#include "core/checklist.h"
#include "core/item.h"

#include <optional>
#include <string>
#include <vector>

namespace tavix::commands {

enum class RepeatEnd : std::uint8_t { Never, Date, Times };

constexpr auto json_names(RepeatEnd)
{
    return std::array{"Never", "Date", "Times"};
}

/// The form's working copy of an item. Dates, times and numbers stay texts, just as they were typed,
/// so that a half-typed value survives the trip to the program and back; saving judges them.
struct Draft {
    std::string title;
    std::string description;
    /// The day that the user chose. The repeat rule may move the first occurrence away from it.
    std::string picked;
    std::string hour;
    std::string minute;

    core::Repeat repeat = core::Repeat::None;
    std::string interval;
    std::optional<std::vector<Weekday>> days;
    std::optional<core::NthDay> nth;
    std::vector<core::NthDay> also;
    core::Weekend weekend = core::Weekend::Keep;
    /// The end of an hourly repeat's daily window.
    std::string until_hour;
    std::string until_minute;
    RepeatEnd end = RepeatEnd::Never;
    std::string end_date;
    std::string times;

    bool event = false;
    bool all_day = false;
    /// The event's last day, were it to start on `picked`.
    std::string to_day;
    std::string to_hour;
    std::string to_minute;
    std::string location;

    std::vector<core::AlertOffset> alerts;
    bool persistent = false;
    std::string again_every;
    std::string again_times;

    std::optional<std::string> zone;
    std::optional<std::string> country;
    core::LabelId label = core::default_label;
    std::optional<bool> next_only;
    core::NextFrom next_from = core::NextFrom::Due;
    std::vector<core::Step> checklist;
    bool loud = false;
    bool keep_missed = false;

    core::ItemKind kind() const;

    /// The zone whose clock the times are on; none, as for an unknown name, is the PC's.
    std::optional<zones::Zone> known_zone() const;

    /// Write a moment into the date, hour and minute texts.
    void set_start(DateTime start);
    void set_end(DateTime event_end);
    void set_until(TimeOfDay until);

    /// Read them back; they fail with the date's error or "Not a time.".
    Result<DateTime> read_start() const;
    Result<DateTime> read_end() const;

    static constexpr auto json_form()
    {
        using json::field, json::required;
        return json::record(
            "Draft", required("title", &Draft::title), required("description", &Draft::description),
            required("picked", &Draft::picked), required("hour", &Draft::hour), required("minute", &Draft::minute),
            required("repeat", &Draft::repeat), required("interval", &Draft::interval), field("days", &Draft::days),
            field("nth", &Draft::nth), required("also", &Draft::also), required("weekend", &Draft::weekend),
            required("untilHour", &Draft::until_hour), required("untilMinute", &Draft::until_minute),
            required("end", &Draft::end), required("endDate", &Draft::end_date), required("times", &Draft::times),
            required("event", &Draft::event), required("allDay", &Draft::all_day), required("toDay", &Draft::to_day),
            required("toHour", &Draft::to_hour), required("toMinute", &Draft::to_minute),
            required("location", &Draft::location), required("alerts", &Draft::alerts),
            required("persistent", &Draft::persistent), field("againEvery", &Draft::again_every),
            field("againTimes", &Draft::again_times), field("zone", &Draft::zone), field("country", &Draft::country),
            required("label", &Draft::label), field("nextOnly", &Draft::next_only),
            field("nextFrom", &Draft::next_from), field("checklist", &Draft::checklist), field("loud", &Draft::loud),
            field("keepMissed", &Draft::keep_missed));
    }
};

/// Unlike stored records, a draft and the records inside it are read from objects only.
json::Status from_json(json::Node node, Draft& draft);

/// An hour or a minute as the pages' time fields hold it: "07".
std::string two_digits(int number);

/// The time in a pair of such fields, or "Not a time.".
Result<TimeOfDay> hour_minute_time(std::string_view hour, std::string_view minute);

/// A number from 1 to `limit`, in plain digits and no more of them than `limit` has.
std::optional<std::int32_t> parse_int(std::string_view text, std::int32_t limit);

/// Refuses a date whose year has not four digits, which other devices could not read.
Result<void> check_storable(Date date);

} // namespace tavix::commands
