/*
 * Moves values between the texts of a form's draft and real dates, times and numbers. The setters
 * write padded texts that the pages show as they are, and the readers parse those texts again,
 * failing with a message for the user. Reading a draft from JSON adds checks on the shape of its
 * nested records.
 */
#include "commands/editing/draft.h"

#include "base/civil_text.h"
#include "base/json/read.h"
#include "base/text.h"
#include "labels/translate.h"

namespace tavix::commands {
namespace {

void write_time(TimeOfDay time, std::string& hour, std::string& minute)
{
    hour = two_digits(time.hour());
    minute = two_digits(time.minute());
}

Result<DateTime> read_moment(std::string_view day, std::string_view hour, std::string_view minute)
{
    // The date is judged first, so its error is the one shown when both are wrong.
    const auto date = TRY(parse_date(day));
    return at_time(date, TRY(hour_minute_time(hour, minute)));
}

json::Status require_object(json::Node node)
{
    return node.is(json::Kind::Object) ? json::Status() : json::invalid_type(node, "a map");
}

} // namespace

core::ItemKind Draft::kind() const
{
    // The all-day flag counts for events only; a reminder with it set stays a reminder.
    if (!event)
        return core::ItemKind::Reminder;
    return all_day ? core::ItemKind::AllDayEvent : core::ItemKind::TimedEvent;
}

std::optional<zones::Zone> Draft::known_zone() const
{
    return zone ? zones::Zone::find(*zone) : std::nullopt;
}

void Draft::set_start(DateTime start)
{
    picked = iso_date(Date(start));
    write_time(time_of(start), hour, minute);
}

void Draft::set_end(DateTime event_end)
{
    to_day = iso_date(Date(event_end));
    write_time(time_of(event_end), to_hour, to_minute);
}

void Draft::set_until(TimeOfDay until)
{
    write_time(until, until_hour, until_minute);
}

Result<DateTime> Draft::read_start() const
{
    return read_moment(picked, hour, minute);
}

Result<DateTime> Draft::read_end() const
{
    return read_moment(to_day, to_hour, to_minute);
}

json::Status from_json(json::Node node, Draft& draft)
{
    TRY(require_object(node));
    TRY(json::detail::read_record(node, draft));
    // The nested records are checked in a second pass over the raw members, because the filled
    // draft no longer shows what shape they came in.
    for (const auto [key, value] : node.members()) {
        // An `nth` that left the draft's field empty is no record, so it is not held to this.
        if (key == "nth" && draft.nth) {
            TRY(require_object(value));
        } else if (key == "also" || key == "checklist") {
            for (const auto element : value.elements())
                TRY(require_object(element));
        }
    }
    return {};
}

std::string two_digits(int number)
{
    return fmt::format("{:02}", number);
}

Result<TimeOfDay> hour_minute_time(std::string_view hour, std::string_view minute)
{
    if (const auto time = parse_hour_minute(hour, minute))
        return *time;
    return fail(labels::tr("Not a time."));
}

std::optional<std::int32_t> parse_int(std::string_view text, std::int32_t limit)
{
    // The length is compared as typed, zeros included: with a limit of 999, "007" gives 7 but
    // "0999" is refused for its four digits.
    if (!text::all_digits(text) || text.size() > std::to_string(limit).size())
        return std::nullopt;
    const auto number = text::to_number<std::int32_t>(text);
    // An empty optional compares as less than 1, so a failed conversion ends as none here too.
    return number >= 1 && number <= limit ? number : std::nullopt;
}

Result<void> check_storable(Date date)
{
    if (date.year() < 0 || date.year() > 9999)
        return fail("{} isn't a date: input is out of range", iso_date(date));
    return {};
}

} // namespace tavix::commands
