#pragma once

#include "base/json/form.h"
#include "commands/views/period_occurrences.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavix::commands {

/// One occurrence on one day of the calendar.
struct Chip {
    ItemNumber id;
    std::string time;     ///< Empty for an event that has no start time on this day.
    bool current = false; ///< An event, or the occurrence that a reminder is at.
    bool next = false;    ///< A reminder's upcoming occurrence.
    core::Status status = core::Status::Pending;
    bool done = false;
    std::string_view title;
    std::string note; ///< The description on one line.
    std::string tip;
    bool event = false;
    bool past = false;
    std::string at; ///< The start on the item's clock; with `id` it names the occurrence.
    std::string when;
    bool series = false; ///< It is a repeating event.
    bool repeats = false;
    std::string repeat_sentence; ///< How its series repeats ("Every day"); empty for an item that doesn't.
    std::string_view calendar;   ///< The subscribed calendar that it comes from.
    std::string_view color;
    std::string_view label;    ///< The label's name, which the chip shows by its colour; empty for the built-in one.
    std::string_view location; ///< An event's place, which only the tip shows.
    bool tint = false;
    std::string flag;
    bool view_only = false;
    bool span = false;       ///< It is drawn as part of a span on this day.
    bool unanswered = false; ///< Its alert is up.
    bool on_now = false;
    std::optional<std::int64_t> ahead; ///< Minutes until it starts.

    static constexpr auto json_form()
    {
        using json::field;
        return json::record(
            "Chip", field("id", &Chip::id), field("time", &Chip::time), field("current", &Chip::current),
            field("next", &Chip::next), field("status", &Chip::status), field("done", &Chip::done),
            field("title", &Chip::title), field("note", &Chip::note), field("tip", &Chip::tip),
            field("event", &Chip::event), field("past", &Chip::past), field("at", &Chip::at),
            field("when", &Chip::when), field("series", &Chip::series), field("repeats", &Chip::repeats),
            field("repeatSentence", &Chip::repeat_sentence), field("calendar", &Chip::calendar),
            field("color", &Chip::color), field("label", &Chip::label), field("location", &Chip::location),
            field("tint", &Chip::tint), field("flag", &Chip::flag), field("viewOnly", &Chip::view_only),
            field("span", &Chip::span), field("unanswered", &Chip::unanswered), field("onNow", &Chip::on_now),
            field("ahead", &Chip::ahead));
    }
};

/// The chip of an occurrence on `day`, with `span` still unset.
Chip chip_of(const Occurrence& occurrence, Date day, const ViewPrefs& prefs);

} // namespace tavix::commands
