/*
 * Checks the iCalendar text that the ics writer makes from stored items by reading it with a
 * second, independent implementation, libical, and in several tests with the project's own parser.
 * Items are built from JSON members and written either as one occurrence or as a whole calendar,
 * against one fixed clock. What comes back (starts, ends, alarm times, texts, zones) is compared
 * with what the core code computes for the same item. Helpers turn both sides into plain lists,
 * maps or UTC texts, so that the tests don't depend on how the writer splits a series into events.
 * One test changes the first day of the week, a setting shared with the core code, and sets it to
 * Sunday at its end.
 */
#include "base/civil_text.h"
#include "base/utf8.h"
#include "calendar_texts.h"
#include "core/alert.h"
#include "core/day_rules.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "ics/writer.h"
#include "libical.h"

#include <set>

namespace tavix::test {
namespace {

using testing::HasSubstr;

// A fixed clock keeps the output repeatable: it appears word for word as DTSTAMP:20260110T120000Z
// in the exact comparison below.
const Instant now = zones::utc_instant(DateTime(2026, 1, 10, 12, 0, 0));

// Takes the members of a JSON object without its braces, so that tests can put shared members and
// a varying part together with fmt before the object is closed.
core::Item item_of(std::string_view members)
{
    // In a format string a doubled brace is a literal one, so "{{{}}}" is an opening brace, the
    // members and a closing brace.
    return must(core::item_from_json(must(json::parse(fmt::format("{{{}}}", members)))));
}

/// A calendar as libical reads it, which must be without complaint.
auto read_by_libical(const std::string& text)
{
    // The calendar owns its components and properties. The raw pointers that tests take from it
    // are valid only while this owner lives, which is why callers keep it in a variable.
    std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> calendar(icalparser_parse_string(text.c_str()),
                                                                           icalcomponent_free);
    // libical's parser is lenient: a line that it can't read becomes an error property inside the
    // tree instead of a failed parse. The restriction check looks for missing or misplaced
    // properties, and the count finds those errors, so both are needed.
    EXPECT_TRUE(icalrestriction_check(calendar.get())) << text;
    EXPECT_EQ(icalcomponent_count_errors(calendar.get()), 0) << text;
    return calendar;
}

/// The starts of every series in `item`'s written calendar as libical follows their rules, leaving out
/// the dates that each excludes, in order.
std::vector<DateTime> starts_by_libical(const core::Item& item)
{
    // The writer takes a span of items; a single item is passed as a span of length one.
    const auto calendar = read_by_libical(ics::write_calendar("Team", {&item, 1}, now));
    std::vector<DateTime> starts;
    // One item may be written as several events, so the starts of all of them are gathered before
    // they are compared.
    for (auto* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        auto* const rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        // An ASSERT can't be used in a function that returns a value, so the missing rule is
        // recorded as a failure and the event is skipped before the null rule is used.
        EXPECT_TRUE(rule);
        if (!rule)
            continue;
        // A set, so a date that is excluded twice counts once.
        std::set<DateTime> left_out;
        for (auto* exdate = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); exdate;
             exdate = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
            left_out.insert(from_libical(icalproperty_get_exdate(exdate)));
        // The rule and the start are all that libical is given here, so it still yields the
        // excluded dates; they are taken out by hand.
        for (const auto start : libical_starts(icalproperty_get_rrule(rule), icalcomponent_get_dtstart(event))) {
            if (!left_out.contains(start))
                starts.push_back(start);
        }
    }
    // Events are walked one after another, so the starts of two weekday series would otherwise
    // stand in two runs instead of in order of time.
    std::ranges::sort(starts);
    return starts;
}

TEST(Writer, WritesOneOccurrenceOfAReminder)
{
    // Without a "Kind" the item is a reminder, which rings at its own time besides its alert. The
    // occurrence written is 12 January, not the first one on the 5th.
    const auto item = item_of(R"("Title":"Pay, now","Due":"2026-01-05T09:00:00","Repeat":"Daily","Alert":15,
                                 "Zone":"Europe/Berlin","Id":"abc")");
    // Line ends are swapped for "|" to compare the whole file at once. Berlin is an hour ahead of
    // UTC in January, so 09:00 becomes 080000Z, while the UID keeps the local 0900. The comma in
    // the title is escaped, and the two alarms are the reminder's own time (PT0M) and the alert 15
    // minutes earlier.
    EXPECT_EQ(text::replace_all(ics::write_occurrence(item, DateTime(2026, 1, 12, 9, 0, 0), now), "\r\n", "|"),
              "BEGIN:VCALENDAR|VERSION:2.0|PRODID:-//Tavix//Event//EN|CALSCALE:GREGORIAN|BEGIN:VEVENT|"
              "UID:abc-20260112T0900@tavix|DTSTAMP:20260110T120000Z|DTSTART:20260112T080000Z|SUMMARY:Pay\\, now|"
              "BEGIN:VALARM|ACTION:DISPLAY|DESCRIPTION:Pay\\, now|TRIGGER:PT0M|END:VALARM|"
              "BEGIN:VALARM|ACTION:DISPLAY|DESCRIPTION:Pay\\, now|TRIGGER:-PT15M|END:VALARM|END:VEVENT|END:VCALENDAR|");
}

TEST(Writer, EndsAnEventThatStartsInASkippedHourAfterItsStart)
{
    // Such a start is read as the clock before the change would show it, an hour later than its end on
    // the clock after it may be.
    for (const auto* times : {R"("Due":"2024-10-06T02:30:00","End":"2024-10-06T03:15:00","Zone":"Australia/Adelaide")",
                              R"("Due":"2024-03-10T02:30:00","End":"2024-03-10T03:10:00","Zone":"America/New_York")"}) {
        const auto item = item_of(fmt::format(R"("Kind":"Event","Title":"Gap",{})", times));
        const auto calendar = read_by_libical(ics::write_calendar("Team", {&item, 1}, now));
        auto* const event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
        ASSERT_TRUE(event);
        // In Adelaide the start 02:30 is skipped; at the offset before the change, +9:30, it is
        // 17:00 UTC on 5 October. The end 03:15 at the new offset, +10:30, is 16:45 UTC, a quarter
        // of an hour before that start. Written as they stand, the event would end before it
        // begins.
        EXPECT_GT(icaltime_compare(icalcomponent_get_dtend(event), icalcomponent_get_dtstart(event)), 0) << times;
    }
}

TEST(Writer, KeepsEveryTextInsideItsOwnFoldedLine)
{
    // The JSON escapes become real line breaks in the item. Written raw, the UID would start an
    // ATTENDEE property and the title would close the event early. The title holds CR LF, a lone
    // CR and a lone LF, since a reader may take any of them for the end of a line.
    auto item = item_of(R"("Kind":"Event","AllDay":true,"Due":"2026-01-05","Uid":"u\r\nATTENDEE:x","Alert":-540,
                           "Title":"a;b\\c\r\nd\rEND:VEVENT\ne")");
    item.event->location = std::string(200, 'x');
    // The two characters take three and four bytes in UTF-8, so the text is 280 bytes long and a
    // fold after a fixed number of bytes would fall inside a character somewhere.
    for (int count = 0; count < 40; ++count)
        item.description += "ก😀";

    const auto written = ics::write_occurrence(item, item.due, now);
    // DTEND is exclusive for dates, so an all-day event on the 5th ends on the 6th.
    EXPECT_THAT(written, HasSubstr("DTSTART;VALUE=DATE:20260105\r\nDTEND;VALUE=DATE:20260106\r\n"));
    // A line holds at most 75 bytes. "LOCATION:" takes 9 and leaves 66 for the text; the next line
    // is a space and 74 more, and the last has the remaining 60, which makes 200.
    EXPECT_THAT(written, HasSubstr("\r\n " + std::string(74, 'x') + "\r\n " + std::string(60, 'x') + "\r\n"));
    // The size is counted in bytes, not characters. A fold within a character would leave invalid
    // UTF-8 on both sides of it, and a stray CR would be a line break to some readers.
    for (const auto line : text::lines(written))
        EXPECT_TRUE(line.size() <= 75 && utf8::is_valid(line) && !line.contains('\r')) << line;

    const auto calendar = read_by_libical(written);
    auto* const event = icalcomponent_get_first_real_component(calendar.get());
    // Each CR LF, lone CR or lone LF comes back as one newline inside the same value, which shows
    // that none of them ended the property.
    EXPECT_STREQ(icalcomponent_get_uid(event), "u\nATTENDEE:x-20260105T0000@tavix");
    EXPECT_STREQ(icalcomponent_get_summary(event), "a;b\\c\nd\nEND:VEVENT\ne");
    EXPECT_EQ(icalcomponent_get_description(event), item.description);
}

TEST(Writer, GivesBackNotesAsTheyWereTypedThoughTheyLookLikeHtml)
{
    // Tags, entities, a lone "<", a backslash, blank lines and characters beyond ASCII: a reader
    // that strips markup or decodes entities would change this text, and so would a writer that
    // escapes it as HTML.
    const std::string note =
        "Bring <b>snacks</b> &amp; <a href=x>maps</a><br>\n\n\n3<5, 5>3; a\\b &lt; \u05e9\u05dc\u05d5\u05dd \U0001F389";
    auto item =
        item_of(R"("Kind":"Event","Title":"Picnic","Due":"2026-01-05T09:00:00","End":"2026-01-05T10:00:00","Id":"n")");
    item.description = note;
    // Both ways of writing must carry the note unchanged, and both readers must hand it back so.
    for (const auto& written :
         {ics::write_occurrence(item, item.due, now), ics::write_calendar("A", {&item, 1}, now)}) {
        const auto calendar = read_by_libical(written);
        EXPECT_EQ(icalcomponent_get_description(icalcomponent_get_first_real_component(calendar.get())), note);
        const auto read_back = must(ics::parse_calendar(written, core::Now{.instant = now}));
        // Stops the test here if nothing was read, as front() on an empty list is undefined.
        ASSERT_EQ(read_back.event_items.size(), 1U);
        EXPECT_EQ(read_back.event_items.front().description, note);
    }
}

TEST(Writer, LeavesOutTheControlCharactersThatACalendarCannotHold)
{
    // Pasted or imported, a title may hold them; libical's reader stops the whole file at a NUL.
    auto first = item_of(R"("Kind":"Event","Due":"2026-01-05T09:00:00","Id":"a","Location":"Room\u00001",
                            "Title":"Nul\u0000here\u0001\u000b\u000c\u001f\u007f\tend")");
    // The length is given because a string made from the literal alone would end at the NUL and
    // lose the "y".
    first.description = std::string("x\0y", 3);
    const auto second = item_of(R"("Kind":"Event","Due":"2026-01-06T09:00:00","Id":"b","Title":"After")");
    const std::array items{first, second};

    const auto written = ics::write_calendar("Team", items, now);
    // Tab, CR and LF are the control characters that may remain. The parameter is unsigned so that
    // the bytes of UTF-8 text above 0x7f don't turn negative and count as below 0x20.
    EXPECT_FALSE(std::ranges::any_of(
        written, [](unsigned char c) { return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f; }));
    const auto calendar = read_by_libical(written);
    std::vector<std::string> read;
    // libical returns null for a property that an event lacks, which must not reach the formatter,
    // so an empty text stands in for it.
    for (auto* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT))
        read.push_back(fmt::format("{}|{}|{}", icalcomponent_get_summary(event),
                                   icalcomponent_get_description(event) ? icalcomponent_get_description(event) : "",
                                   icalcomponent_get_location(event) ? icalcomponent_get_location(event) : ""));
    // The second event matters as much as the first: reading it shows that the reader got past the
    // item with the control characters.
    EXPECT_THAT(read, testing::ElementsAre("Nulhere\tend|xy|Room1", "After||"));
}

TEST(Writer, GivesASeriesARuleThatLibicalFollowsAlike)
{
    // The cases are those where a simple rule goes wrong. The format allows a count or an end date
    // in one rule, not both: the first series has both, and its end on 13 January comes before its
    // ninth weekday, the 15th. A plain BYMONTHDAY=31 would skip short months, where the series
    // falls on the last day instead. Every second or third week also depends on the day on which a
    // week starts.
    for (const auto* repeat : {
             R"("Due":"2026-01-05T09:00:00","Repeat":"Weekdays","Times":9,"EndDate":"2026-01-13")",
             R"("Due":"2026-01-05T09:00:00","Repeat":"Daily","Interval":3,"EndDate":"2026-02-04")",
             R"("Due":"2026-01-05T09:00:00","Repeat":"Weekly","Interval":2,"Days":["Sunday","Monday"],"Times":9)",
             R"("Due":"2026-01-07T09:00:00","Repeat":"Weekly","Interval":2,"Days":["Wednesday","Sunday"],
                 "WeekStart":"Monday")",
             R"("Due":"2026-01-07T09:00:00","Repeat":"Weekly","Interval":3,"Days":["Monday","Wednesday"],
                 "WeekStart":"Thursday","Times":7)",
             R"("Due":"2026-01-31T09:00:00","Repeat":"Monthly","MonthDay":31)",
             R"("Due":"2026-01-30T09:00:00","Repeat":"Monthly","Nth":{"N":-1,"Day":"WorkDay"})",
             R"("Due":"2026-03-08T09:00:00","Repeat":"Yearly","Nth":{"N":2,"Day":"Sunday","Month":3})",
             R"("Due":"2028-02-29","Repeat":"Yearly","MonthDay":29,"Kind":"Event","AllDay":true)",
         }) {
        const auto item = item_of(fmt::format(R"("Title":"Rent",{})", repeat));
        auto starts = starts_by_libical(item);
        // Series without an end are compared over a limited number of starts. Taking the minimum
        // keeps resize from padding a shorter series with default dates.
        starts.resize(std::min(starts.size(), compared_starts));
        EXPECT_EQ(starts, our_starts(item)) << repeat;
    }
}

// In the format, COUNT includes dates that EXDATE then removes. Three daily times from 5 January
// without the 6th fall on the 5th, 7th and 8th, so the rule has to count four. In the second case
// the 6th is listed twice and must add one, and the 9th lies past the end and must add none.
TEST(Writer, CountsTheTimesOfARemindersSeriesThatADeletionLeftOut)
{
    // A reminder's count passes over the dates that it leaves out, as completing it does.
    for (
        const auto* repeat : {
            R"("Due":"2026-01-05T09:00:00","Repeat":"Daily","Times":3,"Skip":["2026-01-06"])",
            R"("Due":"2026-01-05T09:00:00","Repeat":"Daily","Times":3,"Skip":["2026-01-09","2026-01-06","2026-01-06"])",
            R"("Due":"2026-01-05T09:00:00","Repeat":"Weekly","Interval":2,"Days":["Monday","Thursday"],"Times":5,
                "Skip":["2026-01-08","2026-02-02"])",
            R"("Due":"2026-01-31T09:00:00","Repeat":"Monthly","MonthDay":31,"Times":4,"Skip":["2026-02-28"],
                "Zone":"America/New_York")",
        }) {
        const auto item = item_of(fmt::format(R"("Title":"Pill",{})", repeat));
        // The end in 2030 lies far beyond the last start of these series, so the count is what
        // ends them.
        EXPECT_EQ(starts_by_libical(item),
                  core::starts_between(item, item.due, DateTime(2030, 1, 1, 0, 0, 0), item.due))
            << repeat;
    }
}

/// Each start of the series with its end and the times at which it rings.
std::vector<std::string> occurrences_and_alerts(const core::Item& series)
{
    // One text per occurrence: start, end, then its rings in order. The first swim below, on 6
    // January from 19:00 to 20:30, rings at 18:00 on the 5th and at 18:00 on the 6th.
    std::vector<std::string> occurrences;
    for (const auto start : our_starts(series)) {
        auto& occurrence = occurrences.emplace_back(
            fmt::format("{} {}", iso_date_time(start), iso_date_time(core::occurrence_span(series, start).end)));
        // A reminder also rings at its time.
        std::vector<std::string> rings;
        if (!series.is_event())
            rings.push_back(iso_date_time(start));
        for (const auto alert : series.alerts)
            rings.push_back(iso_date_time(core::alert_time(alert, start, series.zone)));
        // The order of the alerts in the item, or of the alarms in a calendar, must not count as a
        // difference.
        std::ranges::sort(rings);
        occurrence += " " + text::join(rings, " ");
    }
    return occurrences;
}

TEST(Writer, WritesASeriesOfEveryFewWeeksOnSeveralDaysAsTavixReadsItBack)
{
    // Every other week on Tuesday and Thursday, and every third on Monday, Wednesday and Friday from a
    // Wednesday, whose Monday comes in the series' next week: each weekday is a series of its own, which
    // falls on the same dates whichever day a week starts on.
    const auto fortnightly = item_of(R"("Id":"f","Title":"Swim","Kind":"Event","Due":"2026-01-06T19:00:00",
        "End":"2026-01-06T20:30:00","Zone":"Europe/Berlin","Repeat":"Weekly","Interval":2,"Days":["Tuesday","Thursday"],
        "Skip":["2026-01-22","2026-02-03"],"EndDate":"2026-06-30","Alert":[60,"1d 18:00"])");
    // These series all end. An endless one would be cut after a number of starts, and once split
    // by weekday each part would be cut at a different date.
    const auto every_third = item_of(R"("Id":"t","Title":"Run","Due":"2026-01-07T07:00:00","Repeat":"Weekly",
        "Interval":3,"Days":["Monday","Wednesday","Friday"],"Times":10)");
    // A series that keeps the day its weeks begin falls on the same dates under every first day of the week.
    auto own_weeks = every_third;
    own_weeks.week_start = Weekday::Thursday;
    for (const auto first_day : {Weekday::Sunday, Weekday::Monday, Weekday::Thursday}) {
        for (const auto& item : {fortnightly, every_third, own_weeks}) {
            // The setting has to be made again for each item, since the reading loop below leaves
            // its own value behind. The expected texts and the calendar are both made before that
            // loop changes it.
            core::set_first_day_of_week(first_day);
            const auto own = occurrences_and_alerts(item);
            const auto written = ics::write_calendar("Team", {&item, 1}, now);
            for (const auto reading_first_day : {Weekday::Sunday, Weekday::Monday, Weekday::Saturday}) {
                // The reader may have another first day of the week than the writer had; the dates
                // must not move with it.
                core::set_first_day_of_week(reading_first_day);
                const auto calendar = must(ics::parse_calendar(written, core::Now{.instant = now}));
                EXPECT_EQ(calendar.simplified_count, 0U) << item.title;
                std::vector<std::string> read;
                for (const auto& series : calendar.event_items) {
                    EXPECT_EQ(series.zone, item.zone);
                    // One written item may come back as several series, whose occurrences are
                    // pooled to be compared with those of the single original.
                    std::ranges::copy(occurrences_and_alerts(series), std::back_inserter(read));
                }
                // Each text begins with its start, so sorting the pooled texts restores the order
                // in which the original series lists them.
                std::ranges::sort(read);
                EXPECT_EQ(read, own) << item.title << " " << static_cast<int>(first_day);
            }
        }
    }
    // The setting outlives the test, and later tests in the same process would otherwise run with
    // the Saturday of the last round.
    core::set_first_day_of_week(Weekday::Sunday);
}

/// When each occurrence of a written calendar rings, as libical reads it: its start, then its alarms.
std::map<DateTime, std::vector<DateTime>> libical_alarms(const std::string& text, DateTime until)
{
    const auto calendar = read_by_libical(text);
    std::map<DateTime, std::vector<DateTime>> alarms;
    for (auto* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        const auto start = icalcomponent_get_dtstart(event);
        // An event without a rule has just its own start; with a rule, the list is cleared and
        // filled from the rule instead.
        std::vector<DateTime> starts{from_libical(start)};
        if (auto* const rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
            const std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)> walk(
                icalrecur_iterator_new(icalproperty_get_rrule(rule), start), icalrecur_iterator_free);
            starts.clear();
            // libical marks the end of a rule with a null time. The date bound is needed as well,
            // because a series without an end never reaches one.
            for (auto next = icalrecur_iterator_next(walk.get());
                 !icaltime_is_null_time(next) && from_libical(next) <= until;
                 next = icalrecur_iterator_next(walk.get()))
                starts.push_back(from_libical(next));
        }
        for (const auto occurrence : starts) {
            if (occurrence > until)
                continue;
            // Taking the entry creates it, so an occurrence without alarms still appears in the
            // map and is compared.
            auto& rings = alarms[occurrence];
            for (auto* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
                 alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
                const auto trigger =
                    icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
                // Starts from a copy of the event's start to keep its zone, then moves it to this
                // occurrence. An all-day start is a date, and libical ignores hours when it adds
                // to a date, so the flag is cleared to count from midnight.
                auto at = start;
                at.year = occurrence.year(), at.month = occurrence.month(), at.day = occurrence.day();
                at.hour = occurrence.hour(), at.minute = occurrence.minute(), at.is_date = 0;
                rings.push_back(from_libical(icaltime_add(at, trigger.duration)));
            }
            std::ranges::sort(rings);
        }
    }
    return alarms;
}

// A trigger is one fixed length for all occurrences of its event, but "a month before at 09:00"
// isn't: from 1 March it goes back 28 days to 1 February, from 1 February 31 days to 1 January.
// The comparison is therefore made for each occurrence, however many events the writer uses.
TEST(Writer, GivesEachOccurrenceItsAlarmsAtTheTimesThatItRings)
{
    const auto until = DateTime(2027, 12, 31, 0, 0, 0);
    for (const auto* series : {
             R"("Due":"2026-01-01T10:00:00","Repeat":"Monthly","MonthDay":1,"Alert":["1m 09:00",30])",
             R"("Due":"2026-03-15T10:00:00","Repeat":"Yearly","MonthDay":15,"Alert":["1m 09:00"])",
             R"("Due":"2026-01-31T10:00:00","Repeat":"Monthly","MonthDay":31,"Alert":["2m 18:30"])",
             R"("Due":"2026-01-05T10:00:00","Repeat":"Weekly","Alert":["1d 09:00",1440,15])",
             R"("Kind":"Event","AllDay":true,"Due":"2026-01-05","Repeat":"Monthly","Nth":{"N":1,"Day":"Monday"},
                "Alert":["2d 18:00","1m 08:00",-540])",
         }) {
        const auto item = item_of(fmt::format(R"("Title":"Rent",{})", series));
        std::map<DateTime, std::vector<DateTime>> ours;
        core::Occurrences walk(item, item.due);
        // These series have no end, so both sides must stop at the same date for the maps to
        // match.
        for (auto start = walk.next(); start && *start <= until; start = walk.next()) {
            auto& rings = ours[*start];
            for (const auto& alert : item.alerts)
                rings.push_back(core::item_alert_time(item, alert, *start, zones::Zone::utc()));
            if (!item.is_event())
                rings.push_back(*start);
            std::ranges::sort(rings);
        }
        EXPECT_EQ(libical_alarms(ics::write_calendar("Team", {&item, 1}, now), until), ours) << series;
    }
}

// Instants are compared as text so that a failed check prints times that can be read.
std::string utc_text(Instant instant)
{
    return iso_date_time(zones::utc_clock(instant)) + 'Z';
}

/// The instant of a time of a written calendar on its own VTIMEZONE of that TZID, as libical reads it;
/// none when the calendar describes no such zone.
std::optional<Instant> on_written_zone(icalcomponent* calendar, const std::string& tzid, DateTime time)
{
    // Looks in the calendar's own VTIMEZONE parts and not in libical's zone data, which would hide
    // a wrong description.
    auto* const zone = icalcomponent_get_timezone(calendar, tzid.c_str());
    if (zone == nullptr)
        return std::nullopt;
    // The stamp carries no zone; the next line reads it on the written one.
    auto reading = icaltime_from_string(ics::time_stamp(time).c_str());
    return std::chrono::sys_seconds(std::chrono::seconds(icaltime_as_timet_with_zone(reading, zone)));
}

TEST(Writer, DescribesEachZoneThatItNamesOverTheYearsOfItsSeries)
{
    // Zones that change their rules, that stopped or never kept summer time, south of the equator,
    // and some whose changes follow no yearly rule in one month; series with and without an end.
    for (const auto* series : {
             R"("Due":"2026-01-05T09:00:00","Repeat":"Weekly","Zone":"Europe/Berlin")",
             R"("Due":"2005-01-20T09:00:00","Repeat":"Monthly","MonthDay":20,"Zone":"America/New_York",
                "EndDate":"2012-12-31")",
             R"("Due":"2026-01-05T09:00:00","Repeat":"Daily","Interval":3,"Zone":"Asia/Kolkata")",
             R"("Due":"2026-01-05T09:00:00","Repeat":"Weekly","Zone":"Australia/Sydney")",
             R"("Due":"2009-06-01T12:00:00","Repeat":"Monthly","MonthDay":1,"Zone":"Europe/Moscow")",
             R"("Due":"2017-01-02T12:00:00","Repeat":"Weekly","Zone":"America/Sao_Paulo","Times":200)",
             R"("Due":"2024-01-01T12:00:00","Repeat":"Weekly","Zone":"Africa/Casablanca","EndDate":"2030-12-31")",
             // Egypt's clocks go back after the last Thursday of October, on the 1st of November in some years.
             R"("Due":"2026-01-05T09:00:00","Repeat":"Weekly","Zone":"Africa/Cairo")",
             R"("Due":"2026-01-05T09:00:00","Repeat":"Weekly","Zone":"UTC")",
         }) {
        const auto item = item_of(fmt::format(R"("Title":"Meeting","Kind":"Event",{})", series));
        const auto written = ics::write_calendar("Team", {&item, 1}, now);
        // find gives the largest value when the text is missing, so this also fails if the
        // calendar has no VTIMEZONE at all, the series in UTC included.
        EXPECT_LT(written.find("BEGIN:VTIMEZONE"), written.find("BEGIN:VEVENT")) << series;
        const auto calendar = read_by_libical(written);
        // Ours, on a PC in a zone of other changes, keeps the series on the same instants.
        const auto read_back =
            must(ics::parse_calendar(written, {.instant = now, .pc_zone = *zones::Zone::find("Asia/Tokyo")}));
        ASSERT_EQ(read_back.event_items.size(), 1U) << series;
        const auto& ours = read_back.event_items.front();
        core::Occurrences walk(item, item.due);
        core::Occurrences walk_back(ours, ours.due);
        // Two limits end the walk of an endless series. Weekly starts reach 1600 after about 30
        // years, before 2060; every third day reaches it after about 13.
        std::size_t compared = 0;
        for (auto start = walk.next(); start && start->year() < 2060 && compared < 1600; start = walk.next()) {
            // The conversion may give nothing, so optional texts are compared: an unknown zone or
            // a series that ends too soon then fails the check instead of being dereferenced.
            const auto expected = zones::zone_to_utc(*item.zone, *start).transform(utc_text);
            ASSERT_EQ(on_written_zone(calendar.get(), item.zone->name(), *start).transform(utc_text), expected)
                << series << " at " << iso_date_time(*start) << "\n"
                << written;
            // The series read back is advanced once for each start of the original, which keeps
            // the two walks in step.
            ASSERT_EQ(walk_back.next()
                          .and_then([&](DateTime back) { return zones::zone_to_utc(*ours.zone, back); })
                          .transform(utc_text),
                      expected)
                << series << " read back at " << iso_date_time(*start);
            ++compared;
        }
    }
}

/// When an alarm of that trigger rings by the calendar format's own reckoning: its weeks and days on the
/// clock of the event, then its hours, minutes and seconds exactly.
Instant rings_by_the_format(zones::Zone zone, DateTime start, const icaldurationtype& lead)
{
    const auto sign = lead.is_neg != 0 ? -1 : 1;
    // libical keeps the sign apart from unsigned parts; they are made signed before the sign is
    // applied, as a negative product would otherwise wrap.
    const auto days = static_cast<std::int64_t>(lead.weeks * days_per_week + lead.days);
    const auto exact = static_cast<std::int64_t>((lead.hours * minutes_per_hour + lead.minutes) * 60 + lead.seconds);
    // Days move the clock time first and the zone is applied afterwards. A day before 09:00 in
    // Berlin on 29 March 2026 is 09:00 on the 28th, 08:00 UTC. Taking 24 exact hours from 07:00
    // UTC would give 07:00 UTC, an hour too early.
    return *zones::zone_to_utc(zone, start + sign * days * seconds_per_day) + std::chrono::seconds(sign * exact);
}

TEST(Writer, GivesAlarmsDaysBeforeAsDaysOfTheClockThatRingAcrossAChangeOfClocks)
{
    // Berlin's clocks go on an hour on 29 March 2026 and back on 25 October.
    const auto item = item_of(R"("Title":"Swim","Kind":"Event","Due":"2026-03-22T09:00:00","Repeat":"Weekly",
        "Zone":"Europe/Berlin","Times":40,"Alert":[1440,2910,10080,"2d 09:00",15])");
    // Forty weekly starts from 22 March run to 20 December, and two of them fall on the very days
    // on which the clocks change.
    const auto calendar = read_by_libical(ics::write_calendar("Team", {&item, 1}, now));
    // One event is read, so its alarms must fit all forty occurrences.
    auto* const event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
    core::Occurrences walk(item, item.due);
    for (auto start = walk.next(); start; start = walk.next()) {
        std::vector<std::string> ours;
        for (const auto& alert : item.alerts)
            ours.push_back(
                utc_text(*zones::zone_to_utc(*item.zone, core::item_alert_time(item, alert, *start, *item.zone))));
        std::vector<std::string> theirs;
        for (auto* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
            const auto trigger =
                icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
            theirs.push_back(utc_text(rings_by_the_format(*item.zone, *start, trigger.duration)));
        }
        // Both lists hold UTC texts, which sort by time; the writer may order the alarms as it
        // likes.
        std::ranges::sort(ours);
        std::ranges::sort(theirs);
        EXPECT_EQ(theirs, ours) << "the occurrence of " << iso_date_time(*start);
    }
}

/// When each occurrence of a written calendar rings by the format's reckoning, in UTC: its start, then its alarms.
std::map<std::string, std::vector<std::string>> rings_by_the_format(const std::string& text, DateTime until)
{
    const auto calendar = read_by_libical(text);
    std::map<std::string, std::vector<std::string>> rings;
    for (auto* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        const auto start = icalcomponent_get_dtstart(event);
        const auto zone =
            icaltime_is_utc(start) ? zones::Zone::utc() : zones::Zone::find(icaltime_get_tzid(start)).value();
        std::vector<DateTime> starts{from_libical(start)};
        if (auto* const rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY))
            starts = libical_starts(icalproperty_get_rrule(rule), start);
        for (const auto occurrence : starts) {
            if (occurrence > until)
                continue;
            // Keyed by the instant of the start, so that occurrences written as separate events
            // land in the same map as those that follow a rule.
            auto& of_one = rings[utc_text(*zones::zone_to_utc(zone, occurrence))];
            for (auto* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
                 alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
                const auto trigger =
                    icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
                of_one.push_back(utc_text(rings_by_the_format(zone, occurrence, trigger.duration)));
            }
            std::ranges::sort(of_one);
        }
    }
    return rings;
}

TEST(Writer, GivesASeriesAlarmsAtATimeOfDayThatRingThereForEveryOccurrenceAcrossAChangeOfClocks)
{
    // St John's clocks go on an hour on 8 March 2026, Lord Howe's back half an hour on 5 April: "2 days
    // before at 08:00" an occurrence at 03:30 is a day and 19.5 hours before it, which a change may shorten.
    const auto until = DateTime(2026, 11, 30, 0, 0, 0);
    // In St John's, "2 days before at 08:00" is P1DT19H30M before 03:30. For 9 March 2026 the day
    // leads to 03:30 on the 8th, already summer time, 06:00 UTC, and the hours to 10:30 UTC on the
    // 7th. But 08:00 that day, still winter time, is 11:30 UTC. One trigger can't serve the whole
    // series.
    for (const auto* series : {
             R"("Due":"2026-02-28T03:30:00","Zone":"America/St_Johns","Repeat":"Daily","Times":30,
                "Alert":["2d 08:00",30])",
             R"("Due":"2026-03-08T09:30:00","Zone":"Australia/Lord_Howe","Repeat":"Weekly","Alert":["1d 21:15",5])",
             // Whole days with the same time of day keep to the rule.
             R"("Due":"2026-03-01T09:00:00","Zone":"America/St_Johns","Repeat":"Weekly","Alert":["1d 09:00"])",
         }) {
        const auto item = item_of(fmt::format(R"("Title":"Swim","Kind":"Event",{})", series));
        std::map<std::string, std::vector<std::string>> ours;
        // Twelve months before the fixed clock is 10 January 2025, ahead of the first start of
        // each series here, so the walk leaves none out.
        const auto first_day = core::add_months(Date(zones::utc_clock(now)), -12);
        core::Occurrences walk(item, first_day);
        for (auto start = walk.next(); start && *start <= until; start = walk.next()) {
            auto& rings = ours[utc_text(*zones::zone_to_utc(*item.zone, *start))];
            for (const auto& alert : item.alerts)
                rings.push_back(utc_text(*core::alert_moment(alert, *start, item.zone)));
            std::ranges::sort(rings);
        }
        const auto written = ics::write_calendar("Team", {&item, 1}, now);
        // Equal maps mean the same occurrences as well as the same rings: one lost, doubled under
        // another start or added would show.
        EXPECT_EQ(rings_by_the_format(written, until), ours) << series << "\n" << written;
    }
}

TEST(Writer, GivesTheAlarmsOfATimeInUtcTheRealTimeBeforeItsStartAcrossAChangeOfClocks)
{
    // New York's clocks go on an hour on 14 March 2027 and back on 7 November; Berlin's on 28 March and
    // back on 31 October. A start written in UTC has no clock of its own whose days a reader could count.
    // 90 minutes before 02:30 on 7 November is 01:00 in the second pass through New York's repeated hour.
    for (const auto* members : {
             R"("Due":"2027-03-14T10:00:00","End":"2027-03-14T11:00:00","Zone":"America/New_York")",
             R"("Due":"2027-11-08T08:30:00","Zone":"America/New_York")",
             R"("Due":"2027-11-07T02:30:00","Zone":"America/New_York")",
             R"("Due":"2027-03-29T07:00:00","End":"2027-03-29T08:00:00","Zone":"Europe/Berlin","Repeat":"Daily",
                "Times":3)",
         }) {
        // Minutes and days with a time of day are mixed on purpose. For the start on 14 March 2027
        // at 10:00, 14:00 UTC, "1d 10:00" is 15:00 UTC on the 13th, so the lead to write is 23
        // hours.
        const auto item = item_of(fmt::format(R"("Title":"Swim","Kind":"Event","Alert":[15,90,1440,2910,"1d 10:00",
            "2d 09:00"],{})",
                                              members));
        const auto start = core::first_span(item).start;
        // A single occurrence of the Berlin series is written in UTC and checked, while the same
        // series in a calendar keeps its zone and is passed over below.
        for (const auto& written :
             {ics::write_occurrence(item, start, now), ics::write_calendar("Team", {&item, 1}, now)}) {
            const auto calendar = read_by_libical(written);
            auto* const event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
            const auto written_start = icalcomponent_get_dtstart(event);
            if (icaltime_is_utc(written_start) == 0)
                continue; // a series keeps its zone
            std::vector<std::string> ours;
            for (const auto& alert : item.alerts)
                ours.push_back(utc_text(*core::alert_moment(alert, start, item.zone)));
            std::vector<std::string> theirs;
            for (auto* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
                 alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
                const auto trigger =
                    icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
                // In UTC a day has always 24 hours, so days and hours in the trigger come to the
                // same real time.
                theirs.push_back(
                    utc_text(rings_by_the_format(zones::Zone::utc(), from_libical(written_start), trigger.duration)));
            }
            std::ranges::sort(ours);
            // For a start at 10:00, 1440 minutes and "1d 10:00" ring at the same moment, which
            // needs one alarm. The alarms read are left as they are, so one written twice fails
            // the comparison.
            ours.erase(std::unique(ours.begin(), ours.end()), ours.end());
            std::ranges::sort(theirs);
            EXPECT_EQ(theirs, ours) << written;
        }
    }
}

// A date in the format has a four-digit year, so the exclusive end of an all-day event on 31
// December 9999, the day after, can't be written as DTEND.
TEST(Writer, WritesWhatEndsAtTheCloseOf9999AsReadersCanReadIt)
{
    // Some programs end a series that goes on at the close of 9999, which is later still in UTC west of it.
    for (const auto* members : {
             R"("Due":"2024-01-05T09:00:00","Repeat":"Weekly","Zone":"America/New_York","EndDate":"9999-12-31")",
             R"("AllDay":true,"Due":"9999-12-31")",
             R"("AllDay":true,"Due":"9999-12-30","End":"9999-12-31")",
         }) {
        const auto item = item_of(fmt::format(R"("Title":"Far","Kind":"Event",{})", members));
        const auto span = core::first_span(item);
        for (const auto& written :
             {ics::write_calendar("Team", {&item, 1}, now), ics::write_occurrence(item, span.start, now)}) {
            const auto calendar = read_by_libical(written);
            auto* const event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
            // Compares lengths, not the written end: libical works out the end from a DURATION
            // when there is no DTEND, so either form will do.
            EXPECT_EQ(from_libical(icalcomponent_get_dtend(event)) - from_libical(icalcomponent_get_dtstart(event)),
                      span.end - span.start)
                << written;
            // A single occurrence is written without a rule, so this part applies to the series in
            // a calendar.
            if (auto* const rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
                EXPECT_EQ(libical_starts(icalproperty_get_rrule(rule), icalcomponent_get_dtstart(event)),
                          our_starts(item));
            }
        }
    }
}

TEST(Writer, WritesACalendarThatReadsBack)
{
    // The first series ends on 6 July, itself a Monday on which it falls, so an end written too
    // early would lose the last date. The second item is done and is missing from the events read
    // back.
    const std::vector items{
        item_of(R"("Id":"a","Due":"2026-01-05T09:00:00","End":"2026-01-05T10:00:00","Kind":"Event","Repeat":"Weekly",
                   "Zone":"Europe/Berlin","Skip":["2026-01-12"],"EndDate":"2026-07-06","Alert":[15,"35d 08:00"])"),
        item_of(R"("Id":"b","Due":"2026-01-06T09:00:00","Status":"Done")"),
        item_of(R"("Id":"c","Due":"2026-01-30T09:00:00","Repeat":"Monthly","MonthDay":30,"Times":2)"),
    };
    // The calendar's name holds a comma, which has to be escaped when written and restored when
    // read.
    const auto calendar =
        must(ics::parse_calendar(ics::write_calendar("Team, A", items, now), core::Now{.instant = now}));

    std::vector<std::string> events;
    for (const auto& item : calendar.event_items)
        events.push_back(stored(item, {"Uid", "Due", "Zone", "Repeat", "Skip", "EndDate", "Alert"}));
    EXPECT_EQ(calendar.calendar_name, "Team, A");
    // The monthly reminder comes back as two single events, since its second time falls on 28
    // February for want of a 30th; their UIDs carry the date to stay distinct. The reminder's ring
    // at its own time returns as an alert of 0 minutes.
    EXPECT_THAT(events, testing::ElementsAre("Uid:a@tavix Due:2026-01-05T09:00:00 Zone:Europe/Berlin Repeat:Weekly "
                                             "Skip:[2026-01-12] EndDate:2026-07-06 Alert:[15,35d 08:00]",
                                             "Uid:c-20260130T0900@tavix Due:2026-01-30T09:00:00 Repeat:None Alert:0",
                                             "Uid:c-20260228T0900@tavix Due:2026-02-28T09:00:00 Repeat:None Alert:0"));
}

} // namespace
} // namespace tavix::test
