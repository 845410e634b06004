/*
 * Runs the import and export commands by name through a test rig and compares their answers, in
 * most tests word for word, with the list they leave behind. Calendar text goes in through a file
 * that the dialogs hand over or straight as a JSON argument, and an answer is a summary, counts or
 * an error sentence. The calendar tests mostly import one text, then a changed or repeated one,
 * and walk the stored items to see which starts remain. The export tests pass text from one list
 * to the same or another one, and the last group tries the file dialogs with links, pipes and full
 * disks. Paths given to the dialogs are used up in order, one per command, so the order of the
 * calls in a test matters.
 */
#include "base/files.h"
#include "commands/alerts/alert_rig.h"
#include "core/occurrences.h"
#include "ics/component.h"
#include "support/file_faults.h"
#include "support/items.h"
#include "support/paths.h"
#include "support/rig.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

namespace tavix::test {
namespace {

using testing::StartsWith;

// One list goes through four file imports and two text imports, so each answer depends on what the
// calls before it left there.
TEST(ImportIcs, AddsEachEventOnceInThePcsZone)
{
    Rig rig("2026-03-02T12:00:00", "Asia/Bangkok");
    const TempFolder folder;
    // The first event has a UID and a title ending in the byte 0xFF, which is not valid UTF-8. The
    // second has no UID, an all-day start and a rule by week number, which is the repeat that the
    // summary says is kept as its first time.
    must(files::write(folder / "a.ics", "BEGIN:VEVENT\nUID:a\nSUMMARY:T\xFF\nDTSTART:20260310T020000Z\nEND:VEVENT\n"
                                        "BEGIN:VEVENT\nDTSTART:20260311\nRRULE:FREQ=YEARLY;BYWEEKNO=11\nEND:VEVENT\n"));
    // Each import_ics takes the next path: the file, the same file again, then one that doesn't
    // exist. The fourth call finds no path left.
    rig.desktop().dialogs.files = {folder / "a.ics", folder / "a.ics", folder / "missing.ics"};
    EXPECT_EQ(must(rig.call("import_ics")),
              "2 events imported; 1 with a repeat Tavix can't follow, kept as its first time.");
    // A screen reader names the dialog by its title, which says what the file is for.
    EXPECT_EQ(rig.desktop().dialogs.last_title, "Import a calendar file");
    // The event with UID a is recognised. The one without a UID has nothing to be known by, so it
    // is added a second time, and its repeat is reported again.
    EXPECT_THAT(must(rig.call("import_ics")).text(), StartsWith("1 event imported, 1 there already; 1 with"));
    EXPECT_THAT(error_of(rig.call("import_ics")),
                testing::AllOf(StartsWith(fmt::format("Couldn't import it: {}: ", (folder / "missing.ics").string())),
                               testing::EndsWith(".")));
    // With no path left the dialog gives no file, and the command answers null rather than an
    // error.
    EXPECT_TRUE(must(rig.call("import_ics")).is_null());
    EXPECT_EQ(error_of(rig.call("import_ics_text", R"({"name":"x","text":"hello"})")),
              "That file has no events in it.");
    // The text starts on 29 January 2026 and repeats monthly, and February 2026 has 28 days, so
    // the summary tells of the gap. Inside the raw strings, \n is a JSON escape, which becomes a
    // line end when the arguments are parsed.
    EXPECT_EQ(must(rig.call("import_ics_text", R"({"name":"x","text":"BEGIN:VEVENT\nDTSTART:20260129T090000\n)"
                                               R"(RRULE:FREQ=MONTHLY\nEND:VEVENT"})")),
              "1 event imported; 1 repeating on the 29th, kept without 29 February.");

    // The items are looked at after a restart, so what is checked has to outlive the running
    // program.
    rig.restart();
    const auto timed = rig.item(ItemNumber(1));
    // The lone byte 0xFF comes out as ÿ, U+00FF, so a title that isn't UTF-8 is read byte by byte
    // instead of being refused.
    EXPECT_EQ(timed.title, "Tÿ");
    // 02:00 UTC is 09:00 in Bangkok, seven hours ahead. The item keeps the local reading in due
    // and the zone beside it.
    EXPECT_EQ(timed.due, at("2026-03-10T09:00"));
    EXPECT_EQ(timed.zone, zones::Zone::find("Asia/Bangkok"));
    // A new item counts as alerted up to the moment of its import, which is the time the rig's
    // clock was set to.
    EXPECT_EQ(timed.alerted, at("2026-03-02T12:00"));
    // An all-day start belongs to a date and not to a moment, so it gets no zone. The country
    // still follows from the PC's zone, Bangkok giving TH.
    EXPECT_EQ(rig.item(ItemNumber(2)).zone, std::nullopt);
    EXPECT_EQ(rig.item(ItemNumber(2)).country, "TH");
}

// Three ways to be too much: an endless device, a file one byte over the limit and text nested too
// deeply. Each has to end in a sentence for the person, and neither of the first two may be read
// to its end first.
TEST(ImportIcs, ReadsNoFurtherThanACalendarCanBeAndSaysWhyInASentence)
{
    Rig rig;
    const TempFolder folder;
    // A device behind a calendar's name claims no size and never ends.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.ics");
    // One byte more than the most that is allowed, so a limit that is off by one would let this
    // file through.
    must(files::write(folder / "large.ics", std::string(ics::max_calendar_bytes + 1, '\n')));
    rig.desktop().dialogs.files = {folder / "zero.ics", folder / "large.ics"};
    EXPECT_EQ(error_of(rig.call("import_ics")), "Couldn't import it: that calendar is too large to read.");
    EXPECT_EQ(error_of(rig.call("import_ics")), "Couldn't import it: that calendar is too large to read.");
    std::string nested;
    // Counting from 0 to 100 opens 101 components, none of them closed.
    for (int level = 0; level <= 100; ++level)
        nested += "BEGIN:X\n";
    EXPECT_EQ(error_of(rig.call("import_ics_text", {{"name", "x"}, {"text", nested}})),
              "Couldn't import it: that calendar is nested too deeply to read.");
}

// All steps share one list, so each brings UIDs that no earlier step has imported. A UID used
// twice would be counted as there already and change the summary.
TEST(ImportIcs, SaysWhatOfTheFileItLeftOut)
{
    Rig rig;
    const auto import = [&](std::string_view events) {
        return std::string(
            must(rig.call("import_ics_text", json::Object{{"name", "x"}, {"text", std::string(events)}})).text());
    };
    // Event a is kept. The start of b is written with dashes and colons and c has none, which
    // makes the 2 without a readable start. Tasks t and u make the 2 tasks, finished or not. The
    // cancelled event d and the cancelled task v are not counted at all.
    EXPECT_EQ(import("BEGIN:VEVENT\nUID:a\nDTSTART:20260310T090000Z\nEND:VEVENT\n"
                     "BEGIN:VEVENT\nUID:b\nDTSTART:2026-03-11T09:00:00Z\nEND:VEVENT\n"
                     "BEGIN:VEVENT\nUID:c\nSUMMARY:No start\nEND:VEVENT\n"
                     "BEGIN:VEVENT\nUID:d\nSTATUS:CANCELLED\nEND:VEVENT\n"
                     "BEGIN:VTODO\nUID:t\nDUE:20260312T090000Z\nEND:VTODO\n"
                     "BEGIN:VTODO\nUID:u\nSTATUS:COMPLETED\nEND:VTODO\n"
                     "BEGIN:VTODO\nUID:v\nSTATUS:CANCELLED\nEND:VTODO\n"),
              "1 event imported; 2 without a start that Tavix can read, not kept; 2 tasks not imported: Tavix "
              "imports only events.");
    // A time of four digits, without seconds, is not a readable start. The answer is still a
    // summary with 0 events and not the error for a file without events, since an event was found.
    EXPECT_EQ(import("BEGIN:VEVENT\nUID:e\nDTSTART:20260311T0900Z\nEND:VEVENT\n"),
              "0 events imported; 1 without a start that Tavix can read, not kept.");
    // A task is one whatever its revisions and the occurrences that it writes apart, and none once it
    // is cancelled whole.
    EXPECT_EQ(import("BEGIN:VEVENT\nUID:f\nDTSTART:20260310T090000Z\nEND:VEVENT\n"
                     "BEGIN:VTODO\nUID:w\nDTSTART:20260301T080000\nDUE:20260301T090000\nRRULE:FREQ=WEEKLY\nEND:VTODO\n"
                     "BEGIN:VTODO\nUID:w\nRECURRENCE-ID:20260301T080000\nSTATUS:COMPLETED\nEND:VTODO\n"
                     "BEGIN:VTODO\nUID:w\nRECURRENCE-ID:20260308T080000\nSTATUS:CANCELLED\nEND:VTODO\n"
                     "BEGIN:VTODO\nUID:r\nSEQUENCE:1\nDUE;VALUE=DATE:20260320\nEND:VTODO\n"
                     "BEGIN:VTODO\nUID:r\nSEQUENCE:2\nPERCENT-COMPLETE:100\nEND:VTODO\n"
                     "BEGIN:VTODO\nUID:c\nRRULE:FREQ=DAILY\nSTATUS:CANCELLED\nEND:VTODO\n"
                     "BEGIN:VTODO\nUID:c\nRECURRENCE-ID:20260302T080000\nEND:VTODO\n"
                     "BEGIN:VTODO\nSUMMARY:No UID\nEND:VTODO\nBEGIN:VTODO\nSUMMARY:No UID\nEND:VTODO\n"),
              "1 event imported; 4 tasks not imported: Tavix imports only events.");
    // A change from one time on that the series can't follow changes that time alone, which is told
    // where later times keep theirs.
    EXPECT_EQ(import("BEGIN:VEVENT\nUID:m\nDTSTART:20260128T090000Z\nRRULE:FREQ=MONTHLY;COUNT=3\nEND:VEVENT\n"
                     "BEGIN:VEVENT\nUID:m\nRECURRENCE-ID;RANGE=THISANDFUTURE:20260228T090000Z\n"
                     "DTSTART:20260301T090000Z\nEND:VEVENT\n"
                     "BEGIN:VEVENT\nUID:n\nDTSTART:20260128T090000Z\nRRULE:FREQ=MONTHLY;COUNT=2\nEND:VEVENT\n"
                     "BEGIN:VEVENT\nUID:n\nRECURRENCE-ID;RANGE=THISANDFUTURE:20260228T090000Z\n"
                     "DTSTART:20260301T090000Z\nEND:VEVENT\n"),
              "4 events imported; 1 change meant for all later times of a series made to one time only.");
    // The event runs from 09:00 to 10:00. Ten minutes before its end is 09:50, after the start, so
    // that alarm goes. Ten minutes before its start is 08:50, and that one stays.
    EXPECT_EQ(import("BEGIN:VEVENT\nUID:g\nDTSTART:20260310T090000Z\nDTEND:20260310T100000Z\nBEGIN:VALARM\n"
                     "TRIGGER;RELATED=END:-PT10M\nEND:VALARM\nBEGIN:VALARM\nTRIGGER:-PT10M\nEND:VALARM\nEND:VEVENT\n"),
              "1 event imported; 1 alert after its event's start not kept.");
    // A form lists an event's every alert: of a file's thousands, those nearest its start are kept.
    const auto alarms = [](std::string_view uid, std::string_view start, int count) {
        // Builds an event with one alarm for each minute from count down to 1 before the start.
        auto event = fmt::format("BEGIN:VEVENT\nUID:{}\nDTSTART:{}\n", uid, start);
        // The farthest alarm is written first, so keeping the first 100 of the file would keep the
        // wrong ones: of 150 those would be 150 to 51 minutes before, not 100 to 1.
        for (int minutes = count; minutes > 0; --minutes)
            event += fmt::format("BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT{}M\nEND:VALARM\n", minutes);
        return event + "END:VEVENT\n";
    };
    // 150 alarms lose 50 and 101 lose 1, which makes the 51 of the summary. It gives one sum over
    // both events.
    EXPECT_EQ(import(alarms("j", "20260320T090000Z", 150) + alarms("k", "20260321T090000Z", 101)),
              "2 events imported; 51 alerts of events with over 100 alerts not kept.");
    for (const auto& entry : rig.store().lock_items()) {
        // Every item in this list came from a calendar text, so each has the event data that is
        // read here without a check.
        if (entry.item.event->uid != "j")
            continue;
        ASSERT_EQ(entry.item.alerts.size(), 100U);
        // The kept alerts are stored nearest first, the reverse of the order in the file: 1 minute
        // before at the front and 100 at the back.
        EXPECT_EQ(entry.item.alerts.front(), core::AlertOffset::minutes_before(1));
        EXPECT_EQ(entry.item.alerts.back(), core::AlertOffset::minutes_before(100));
    }
    // A file copied while it was being written, or a download broken off, holds only what came before the cut.
    EXPECT_EQ(import("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:h\nDTSTART:20260310T090000Z\nEND:VEVENT\n"
                     "BEGIN:VEVENT\nUID:i\nDTSTART:20260311T090000Z\nSUMM"),
              "2 events imported; the file is cut short, so events after these may be missing.");
    // This cancels event a as a whole, with no RECURRENCE-ID. Although a is in the list since the
    // first step, the answer is the same as for a file without events.
    EXPECT_EQ(error_of(rig.call("import_ics_text", R"({"name":"x","text":"BEGIN:VCALENDAR\nMETHOD:CANCEL\n)"
                                                   R"(BEGIN:VEVENT\nUID:a\nEND:VEVENT"})")),
              "That file has no events in it.");
}

// The line break and the space after it must be taken out before the bytes are decoded. Decoded
// line by line, each half of a character would be invalid by itself.
TEST(ImportIcs, JoinsACharacterThatAFoldSplits)
{
    Rig rig;
    const TempFolder folder;
    // Folding counts octets, so a line may be cut inside a character, as some mail programs do.
    must(files::write(folder / "a.ics", "BEGIN:VEVENT\nSUMMARY:R\xC3\n \xA9union \xE2\x80\n \x94 \xE2\n \x80\x94\n"
                                        "DTSTART:20260310T020000Z\nEND:VEVENT\n"));
    rig.desktop().dialogs.files = {folder / "a.ics"};
    must(rig.call("import_ics"));
    // The é is C3 A9, cut after its first byte. The dash is E2 80 94, cut once after two bytes and
    // once after one, so both places where it can split are tried.
    EXPECT_EQ(rig.item(ItemNumber(1)).title, "Réunion — —");
}

TEST(ImportIcs, RingsAnAlarmWhereItsFilePutsIt)
{
    // New York's clocks go on an hour on 14 March 2027. The start is in UTC, where a day is 24 hours, so
    // "2 days before" rings at 09:00 on the 13th, not at 10:00 as on the PC's clock.
    AlertRig rig("2027-03-13T08:00:00", "America/New_York");
    // 14:00 UTC on 15 March is 10:00 in New York on summer time. 48 hours earlier is 14:00 UTC on
    // the 13th, which is 09:00 there on standard time.
    must(rig.call("import_ics_text", {{"name", "x"},
                                      {"text", "BEGIN:VEVENT\nUID:a\nDTSTART:20270315T140000Z\nBEGIN:VALARM\n"
                                               "TRIGGER:-P2D\nEND:VALARM\nEND:VEVENT\n"}}));
    // The two ticks, a minute apart, pin the alert to 09:00 exactly: an alert that came early
    // would already ring at the first.
    EXPECT_EQ(rig.tick_at("2027-03-13T08:59"), 0);
    EXPECT_EQ(rig.tick_at("2027-03-13T09:00"), 1);
}

/// The starts of every event of the list, with its title.
std::vector<std::string> all_starts(Rig& rig)
{
    // The starts come item by item in the list's order, and by time only within an item. A moved
    // time is an item of its own, so it stands after its series even where its date is earlier.
    // The walk goes on until no start is left, and the series used with it all end by a count.
    std::vector<std::string> starts;
    for (const auto& entry : rig.store().lock_items()) {
        core::Occurrences walk(entry.item, entry.item.due);
        for (auto start = walk.next(); start; start = walk.next())
            starts.push_back(fmt::format("{} {}", entry.item.title, iso_date_time(*start)));
    }
    return starts;
}

TEST(ImportIcs, TakesWhatAnotherProgramTookOutOfASeriesWhenItsFileComesAgain)
{
    // Weekly on Mondays. Another program then leaves one Monday out, moves another to the Tuesday and
    // changes the rest from 13 April on; the same file imported again adds nothing.
    Rig rig("2026-03-02T12:00:00", "Europe/Berlin");
    // Left open, without END:VEVENT, so that the changed text can add its EXDATE inside the same
    // event.
    const std::string series = "BEGIN:VEVENT\nUID:s\nSUMMARY:Weekly\nDTSTART;TZID=Europe/Berlin:20260309T090000\n"
                               "RRULE:FREQ=WEEKLY;COUNT=6\n";
    // The six Mondays are 9, 16, 23 and 30 March and 6 and 13 April. The 30th is left out, the
    // 16th is named as 08:00 UTC, which is 09:00 in Berlin before summer time, and the RANGE moves
    // both April dates to 11:00.
    const auto changed = series + "EXDATE;TZID=Europe/Berlin:20260330T090000\nEND:VEVENT\n"
                                  "BEGIN:VEVENT\nUID:s\nSUMMARY:Moved\nRECURRENCE-ID:20260316T080000Z\n"
                                  "DTSTART;TZID=Europe/Berlin:20260317T100000\nEND:VEVENT\n"
                                  "BEGIN:VEVENT\nUID:s\nSUMMARY:Later\nDTSTART;TZID=Europe/Berlin:20260406T110000\n"
                                  "RECURRENCE-ID;TZID=Europe/Berlin;RANGE=THISANDFUTURE:20260406T090000\nEND:VEVENT\n";
    EXPECT_EQ(must(rig.call("import_ics_text", {{"name", "x"}, {"text", series + "END:VEVENT\n"}})),
              "1 event imported.");
    // The first round takes the changes over: the moved time and the later part are new, and the
    // series itself is there already. The second round must find all three in place and leave the
    // same starts.
    for (int times = 0; times < 2; ++times) {
        const auto summary = must(rig.call("import_ics_text", {{"name", "x"}, {"text", changed}}));
        EXPECT_EQ(summary, times == 0 ? "2 events imported, 1 there already." : "0 events imported, 3 there already.");
        rig.restart();
        EXPECT_THAT(all_starts(rig), testing::ElementsAre("Weekly 2026-03-09T09:00:00", "Weekly 2026-03-23T09:00:00",
                                                          "Later 2026-04-06T11:00:00", "Later 2026-04-13T11:00:00",
                                                          "Moved 2026-03-17T10:00:00"));
    }
}

// Each case gives what a list shows after a first text and then a second one imported twice. The
// second round would bring out a time that is added anew whenever the file comes.
TEST(ImportIcs, ShowsEachTimeOnceWhenTheFileComesAgainWithItsSeriesChangedOrEmptied)
{
    // Weekly on two Mondays, then changed by another program: the time moved apart must not show twice.
    const auto series = [](std::string_view zone, std::string_view more) {
        // The extra lines are written with | for a line end, so a case can pass several properties
        // in one short string.
        return fmt::format("BEGIN:VEVENT\nUID:s\nSUMMARY:Weekly\nDTSTART;TZID={}:20260309T090000\n"
                           "RRULE:FREQ=WEEKLY;COUNT=2\n{}END:VEVENT\n",
                           zone, text::replace_all(more, "|", "\n"));
    };
    // The replaced start and the new one use the same zone: the second Monday at 09:00 moves to
    // Tuesday the 17th at 10:00.
    const auto moved = [](std::string_view zone) {
        return fmt::format("BEGIN:VEVENT\nUID:s\nSUMMARY:Moved\nRECURRENCE-ID;TZID={0}:20260316T090000\n"
                           "DTSTART;TZID={0}:20260317T100000\nEND:VEVENT\n",
                           zone);
    };
    // Berlin's clock described by the file under a name of its own, which a PC in New York knows as Paris's.
    const std::string described = "BEGIN:VTIMEZONE\nTZID:Office\nBEGIN:DAYLIGHT\nTZOFFSETFROM:+0100\n"
                                  "TZOFFSETTO:+0200\nDTSTART:19810329T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\n"
                                  "END:DAYLIGHT\nBEGIN:STANDARD\nTZOFFSETFROM:+0200\nTZOFFSETTO:+0100\n"
                                  "DTSTART:19961027T030000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\nEND:STANDARD\n"
                                  "END:VTIMEZONE\n";
    const std::string berlin = "Europe/Berlin";
    struct Case {
        std::string_view why;
        std::string first;
        std::string again;
        std::vector<std::string> starts;
    };
    // The series has two starts, 9 and 16 March. In the first two cases none of them is left and
    // the series vanishes from the starts. In the third the file's series is at 10:00 while the
    // list keeps 09:00, so its moved time names no start here, and adding it would show that
    // meeting twice. In the last, a clock first described by its rules and then named must count
    // as the same one.
    const Case cases[] = {
        {"every time of its own left out or moved apart",
         series(berlin, ""),
         series(berlin, "EXDATE;TZID=Europe/Berlin:20260309T090000|") + moved(berlin),
         {"Moved 2026-03-17T10:00:00"}},
        {"every time left out, beside another event",
         series(berlin, ""),
         series(berlin, "EXDATE;TZID=Europe/Berlin:20260309T090000,20260316T090000|") +
             "BEGIN:VEVENT\nUID:o\nSUMMARY:Other\nDTSTART;TZID=Europe/Berlin:20260320T090000\nEND:VEVENT\n",
         {"Other 2026-03-20T09:00:00"}},
        {"moved by an hour, then a time moved apart: the series stays as it came",
         series(berlin, ""),
         fmt::format("BEGIN:VEVENT\nUID:s\nSUMMARY:Weekly\nDTSTART;TZID={}:20260309T100000\nRRULE:FREQ=WEEKLY;COUNT=2\n"
                     "END:VEVENT\nBEGIN:VEVENT\nUID:s\nSUMMARY:Moved\nRECURRENCE-ID;TZID={}:20260316T100000\n"
                     "DTSTART;TZID={}:20260317T100000\nEND:VEVENT\n",
                     berlin, berlin, berlin),
         {"Weekly 2026-03-09T09:00:00", "Weekly 2026-03-16T09:00:00"}},
        {"its zone described, then named",
         described + series("Office", ""),
         series(berlin, "") + moved(berlin),
         {"Weekly 2026-03-09T09:00:00", "Moved 2026-03-17T10:00:00"}},
    };
    for (const auto& [why, first, again, starts] : cases) {
        // The PC is in New York while the events are in Berlin, so a start read on the PC's clock
        // by mistake would show another hour than 09:00.
        Rig rig("2026-03-02T12:00:00", "America/New_York");
        must(rig.call("import_ics_text", {{"name", "x"}, {"text", "BEGIN:VCALENDAR\n" + first + "END:VCALENDAR\n"}}));
        // Imported twice on purpose: the outcome has to be the same when nothing in the file has
        // changed since.
        for (int times = 0; times < 2; ++times)
            must(rig.call("import_ics_text",
                          {{"name", "x"}, {"text", "BEGIN:VCALENDAR\n" + again + "END:VCALENDAR\n"}}));
        rig.restart();
        EXPECT_EQ(all_starts(rig), starts) << why;
    }
}

TEST(ImportIcs, MovesOrCancelsATimeOfASeriesHereWhenAFileWritesThatTimeApartAlone)
{
    // A weekly meeting on Mondays at 09:00 in Berlin, then a file with only the change or the cancellation of
    // one Monday, as a calendar program sends it: the Monday it replaces is no longer shown, whichever clock
    // names it.
    const std::string series = "BEGIN:VEVENT\nUID:m\nSUMMARY:Meeting\nDTSTART;TZID=Europe/Berlin:20260309T090000\n"
                               "RRULE:FREQ=WEEKLY;COUNT=3\nEND:VEVENT\n";
    // The text for the replaced time follows RECURRENCE-ID directly, so it has to begin with a
    // colon, or with a semicolon when it has parameters. SEQUENCE:1 marks the change as newer than
    // the series, which has no SEQUENCE and so counts as 0.
    const auto apart = [](std::string_view method, std::string_view replaced, std::string_view what) {
        return fmt::format("BEGIN:VCALENDAR\nMETHOD:{}\nBEGIN:VEVENT\nUID:m\nSEQUENCE:1\nRECURRENCE-ID{}\n{}\n"
                           "END:VEVENT\nEND:VCALENDAR\n",
                           method, replaced, what);
    };
    const auto moved = [&](std::string_view replaced) {
        return apart("REQUEST", replaced, "SUMMARY:Moved\nDTSTART;TZID=Europe/Berlin:20260317T150000");
    };
    // Needs no DTSTART: the RECURRENCE-ID alone says which time is dropped.
    const auto cancelled = [&](std::string_view replaced) { return apart("CANCEL", replaced, "STATUS:CANCELLED"); };
    const std::string all_day =
        "BEGIN:VEVENT\nUID:m\nSUMMARY:Bins\nDTSTART;VALUE=DATE:20260309\nRRULE:FREQ=WEEKLY;COUNT=3\nEND:VEVENT\n";
    const auto moved_day = [&](std::string_view replaced) {
        return apart("REQUEST", replaced, "SUMMARY:Moved\nDTSTART;VALUE=DATE:20260317");
    };
    const std::string one_imported = "1 event imported.";
    // A cancellation adds no item, so the first import of one already gives this summary, as does
    // the repeat of any file in the cases.
    const std::string there_already = "0 events imported, 1 there already.";
    struct Case {
        std::string_view why;
        std::string first;
        std::string again;
        std::string summary;
        std::vector<std::string> starts;
    };
    // The series stands on 9, 16 and 23 March, and each file is about the 16th. 08:00 UTC is 09:00
    // in Berlin on that day, as summer time begins there on the 29th. Named as 10:00 it fits no
    // start, so all three meetings stay and the moved one is added beside them.
    const Case cases[] = {
        {"moved, named on its own clock",
         series,
         moved(";TZID=Europe/Berlin:20260316T090000"),
         one_imported,
         {"Meeting 2026-03-09T09:00:00", "Meeting 2026-03-23T09:00:00", "Moved 2026-03-17T15:00:00"}},
        {"moved, named in UTC",
         series,
         moved(":20260316T080000Z"),
         one_imported,
         {"Meeting 2026-03-09T09:00:00", "Meeting 2026-03-23T09:00:00", "Moved 2026-03-17T15:00:00"}},
        // The series here no longer has a time there: the change is added beside it, as before.
        {"moved, naming no time of the series here",
         series,
         moved(";TZID=Europe/Berlin:20260316T100000"),
         one_imported,
         {"Meeting 2026-03-09T09:00:00", "Meeting 2026-03-16T09:00:00", "Meeting 2026-03-23T09:00:00",
          "Moved 2026-03-17T15:00:00"}},
        {"moved, of a series that isn't here",
         "BEGIN:VEVENT\nUID:other\nSUMMARY:Other\nDTSTART;TZID=Europe/Berlin:20260316T090000\nEND:VEVENT\n",
         moved(";TZID=Europe/Berlin:20260316T090000"),
         one_imported,
         {"Other 2026-03-16T09:00:00", "Moved 2026-03-17T15:00:00"}},
        {"cancelled, named on its own clock",
         series,
         cancelled(";TZID=Europe/Berlin:20260316T090000"),
         there_already,
         {"Meeting 2026-03-09T09:00:00", "Meeting 2026-03-23T09:00:00"}},
        {"cancelled, named in UTC",
         series,
         cancelled(":20260316T080000Z"),
         there_already,
         {"Meeting 2026-03-09T09:00:00", "Meeting 2026-03-23T09:00:00"}},
        // A mail program names the day of an all-day series by its midnight in a zone of its own.
        {"all day, moved, named by its midnight",
         all_day,
         moved_day(";TZID=W. Europe Standard Time:20260316T000000"),
         one_imported,
         {"Bins 2026-03-09T00:00:00", "Bins 2026-03-23T00:00:00", "Moved 2026-03-17T00:00:00"}},
        {"all day, cancelled",
         all_day,
         cancelled(";VALUE=DATE:20260316"),
         there_already,
         {"Bins 2026-03-09T00:00:00", "Bins 2026-03-23T00:00:00"}},
    };
    for (const auto& [why, first, again, summary, starts] : cases) {
        Rig rig("2026-03-02T12:00:00", "America/New_York");
        must(rig.call("import_ics_text", {{"name", "x"}, {"text", first}}));
        EXPECT_EQ(must(rig.call("import_ics_text", {{"name", "x"}, {"text", again}})), summary) << why;
        // The same file once more must find its change or cancellation in place, in every case,
        // though the start it names is no longer among those of the series.
        EXPECT_EQ(must(rig.call("import_ics_text", {{"name", "x"}, {"text", again}})), there_already) << why;
        rig.restart();
        EXPECT_EQ(all_starts(rig), starts) << why;
    }

    // A cancelled time of no series here changes nothing, as before.
    Rig rig("2026-03-02T12:00:00", "America/New_York");
    must(rig.call("import_ics_text", {{"name", "x"}, {"text", series}}));
    // Neither names a start of the series: on the 16th the meeting is at 09:00 and not 10:00, and
    // the third and last Monday is the 23rd, a week before the 30th. With nothing to cancel, the
    // file counts as one without events.
    for (const auto* replaced : {";TZID=Europe/Berlin:20260316T100000", ";TZID=Europe/Berlin:20260330T090000"}) {
        EXPECT_EQ(error_of(rig.call("import_ics_text", {{"name", "x"}, {"text", cancelled(replaced)}})),
                  "That file has no events in it.")
            << replaced;
    }
    EXPECT_EQ(all_starts(rig).size(), 3U);
}

// Taken as a moment, 09:00 UTC on 16 March is 05:00 in New York and 14:30 in Kolkata, where the
// series has no start. The cancellation can only be matched by its reading, 09:00, on the clock
// that the series follows. On a PC in UTC the two come to the same.
TEST(ImportIcs, CancelsATimeOfASeriesHereOnThePcsClockThatAFileNamesInUtcsForm)
{
    // A weekly meeting at 09:00 on each PC's clock, and a file whose program writes its floating times in UTC's form.
    for (const auto* pc_zone : {"America/New_York", "Asia/Kolkata", "UTC"}) {
        Rig rig("2026-03-02T12:00:00", pc_zone);
        // Added without a zone, so the meeting is at 09:00 on the PC's own clock.
        rig.add(R"({"Title":"Meeting","Due":"2026-03-09T09:00:00","Kind":"Event","Uid":"m","Repeat":"Weekly",)"
                R"("Times":3})");
        EXPECT_EQ(
            must(rig.call("import_ics_text",
                          {{"name", "x"},
                           {"text", "BEGIN:VCALENDAR\nMETHOD:CANCEL\nBEGIN:VEVENT\nUID:m\n"
                                    "RECURRENCE-ID:20260316T090000Z\nSTATUS:CANCELLED\nEND:VEVENT\nEND:VCALENDAR\n"}})),
            "0 events imported, 1 there already.")
            << pc_zone;
        EXPECT_EQ(all_starts(rig),
                  (std::vector<std::string>{"Meeting 2026-03-09T09:00:00", "Meeting 2026-03-23T09:00:00"}))
            << pc_zone;
    }
}

// A floating time belongs to no zone, so the import has to settle on one. The first import takes
// the PC's, and later files about the series must be read on that clock and not on the PC's
// present one. 09:00 in Kolkata on 16 March is 23:30 on the 15th in New York, which would match no
// meeting.
TEST(ImportIcs, ReadsAFloatingFileOnTheClockThatItsSeriesWasFirstImportedOnAfterThePcsZoneChanged)
{
    // A weekly meeting at 09:00 on no zone's clock, imported before the PC moves to another zone, and then what the
    // file's program writes of it since.
    const std::string series = "BEGIN:VEVENT\nUID:m\nSUMMARY:Meeting\nDTSTART:20260309T090000\n"
                               "DTEND:20260309T100000\nRRULE:FREQ=WEEKLY;COUNT=3\n";
    const std::string moved = "BEGIN:VEVENT\nUID:m\nRECURRENCE-ID:20260323T090000\nSUMMARY:Moved\n"
                              "DTSTART:20260324T150000\nDTEND:20260324T160000\nEND:VEVENT\n";
    // The starts are 9, 16 and 23 March. The first case drops the 16th, the second moves the 23rd
    // to the 24th, and the third does both in one file, with the series itself counted as there
    // already.
    const struct {
        const char* why;
        std::string file;
        const char* summary;
        std::vector<std::string> starts;
    } cases[] = {
        {"cancelled alone",
         "BEGIN:VCALENDAR\nMETHOD:CANCEL\nBEGIN:VEVENT\nUID:m\nRECURRENCE-ID:20260316T090000\nSTATUS:CANCELLED\n"
         "END:VEVENT\nEND:VCALENDAR\n",
         "0 events imported, 1 there already.",
         {"Meeting 2026-03-09T09:00:00", "Meeting 2026-03-23T09:00:00"}},
        {"moved alone",
         moved,
         "1 event imported.",
         {"Meeting 2026-03-09T09:00:00", "Meeting 2026-03-16T09:00:00", "Moved 2026-03-24T15:00:00"}},
        {"the whole file again",
         series + "EXDATE:20260316T090000\nEND:VEVENT\n" + moved,
         "1 event imported, 1 there already.",
         {"Meeting 2026-03-09T09:00:00", "Moved 2026-03-24T15:00:00"}},
    };
    for (const auto& [from, to] : {std::pair{"America/New_York", "Asia/Kolkata"},
                                   {"Asia/Kolkata", "America/New_York"},
                                   {"UTC", "America/New_York"}}) {
        for (const auto& [why, file, summary, starts] : cases) {
            Rig rig("2026-03-02T12:00:00", from);
            must(rig.call("import_ics_text", {{"name", "x"}, {"text", series + "END:VEVENT\n"}}));
            // The PC changes zone between the two imports while the list stays as it is.
            rig.desktop().session.zone = to;
            const auto said = rig.call("import_ics_text", {{"name", "x"}, {"text", file}});
            // The error's text is taken where the call fails, so a refusal shows up as a
            // difference in the summary, with the zones and the case named.
            EXPECT_EQ(said ? std::string(said->text()) : said.error().text, summary)
                << from << " to " << to << ", " << why;
            EXPECT_EQ(all_starts(rig), starts) << from << " to " << to << ", " << why;
            // The item added by the second file must have the zone of the first import too, or it
            // would stand on another clock than its series.
            for (const auto& entry : rig.store().lock_items())
                EXPECT_EQ(entry.item.zone, zones::Zone::find(from)) << entry.item.title << ", " << why;
        }
    }
}

// 02:30 on 8 March doesn't exist in New York, where the clocks jump from 02:00 to 03:00, and that
// start falls at 03:30. The same file therefore means different things on the two clocks, and the
// clock of the first import decides for good.
TEST(ImportIcs, NamesAFloatingStartThatTheClocksSkipOnTheClockThatItsSeriesKeepsHere)
{
    // Daily at 02:30 on no zone's clock, which New York skips on 8 March; the file names that start by the reading
    // New York's clock shows then. Each file is imported on one PC, and again after the PC moves to the other zone.
    const auto file = [](std::string_view named) {
        return fmt::format("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:d\nSUMMARY:Daily\nDTSTART:20260307T023000\n"
                           "DURATION:PT30M\nRRULE:FREQ=DAILY;COUNT=3\n{}\nEND:VEVENT\nEND:VCALENDAR\n",
                           named);
    };
    // In New York 03:30 is the skipped start itself, so EXDATE removes the 8th and RDATE adds
    // nothing new. In Kolkata 02:30 exists and 03:30 is another time, so EXDATE removes nothing
    // and RDATE adds a fourth start, listed last.
    const struct {
        const char* named;
        const char* first_on;
        std::vector<std::string> starts;
    } cases[] = {
        {"EXDATE:20260308T033000", "America/New_York", {"Daily 2026-03-07T02:30:00", "Daily 2026-03-09T02:30:00"}},
        {"EXDATE:20260308T033000",
         "Asia/Kolkata",
         {"Daily 2026-03-07T02:30:00", "Daily 2026-03-08T02:30:00", "Daily 2026-03-09T02:30:00"}},
        {"RDATE:20260308T033000",
         "America/New_York",
         {"Daily 2026-03-07T02:30:00", "Daily 2026-03-08T02:30:00", "Daily 2026-03-09T02:30:00"}},
        {"RDATE:20260308T033000",
         "Asia/Kolkata",
         {"Daily 2026-03-07T02:30:00", "Daily 2026-03-08T02:30:00", "Daily 2026-03-09T02:30:00",
          "Daily 2026-03-08T03:30:00"}},
    };
    for (const auto& [named, first_on, starts] : cases) {
        Rig rig("2026-03-02T12:00:00", first_on);
        must(rig.call("import_ics_text", {{"name", "x"}, {"text", file(named)}}));
        EXPECT_EQ(all_starts(rig), starts) << named << " on " << first_on;
        // Switches to the other of the two zones. The string_view makes this compare the text; two
        // plain pointers would be compared by address.
        rig.desktop().session.zone = first_on == std::string_view("Asia/Kolkata") ? "America/New_York" : "Asia/Kolkata";
        must(rig.call("import_ics_text", {{"name", "x"}, {"text", file(named)}}));
        EXPECT_EQ(all_starts(rig), starts) << named << " on " << first_on << ", again after the PC moved";
    }
}

/// The moments of every event of the list, with its title, in order.
std::vector<std::string> all_moments(Rig& rig, zones::Zone pc_zone)
{
    // Unlike all_starts this compares moments and not clock readings, so items that keep different
    // zones can be checked against one list. A reading that can't be turned into a moment is shown
    // as none.
    std::vector<std::string> moments;
    for (const auto& entry : rig.store().lock_items()) {
        core::Occurrences walk(entry.item, entry.item.due);
        for (auto start = walk.next(); start; start = walk.next()) {
            // The PC's zone counts only for an item that has none of its own, so the caller must
            // pass the zone that the PC is in at that point.
            const auto at = zones::zone_to_utc(entry.item.zone.value_or(pc_zone), *start);
            moments.push_back(
                fmt::format("{} {}Z", entry.item.title, at ? iso_date_time(zones::utc_clock(*at)) : "none"));
        }
    }
    // Sorted as text, by title and then by time, which makes the result independent of the order
    // of the items in the list.
    std::ranges::sort(moments);
    return moments;
}

TEST(ImportIcs, KeepsTheMomentOfATimeMovedApartWhenTheFileComesAgainInAnyFormOrOnAnyPc)
{
    // Weekly at 00:30 UTC, then one time moved an hour later, as the file writes it in UTC, and then what comes of
    // the same file again: written in floating times, which read on the clock that the series here keeps, or on a
    // PC that has moved since.
    const auto file = [](std::string_view utc, bool moved) {
        // The argument goes right after each time: Z writes it in UTC, and an empty one leaves it
        // floating.
        auto text = fmt::format("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:w\nSUMMARY:Weekly\nDTSTART:20241103T003000{0}\n"
                                "RRULE:FREQ=WEEKLY;COUNT=3\nEND:VEVENT\n",
                                utc);
        if (moved)
            text += fmt::format("BEGIN:VEVENT\nUID:w\nSUMMARY:Moved\nRECURRENCE-ID:20241110T003000{0}\n"
                                "DTSTART:20241110T013000{0}\nEND:VEVENT\n",
                                utc);
        return text + "END:VCALENDAR\n";
    };
    // New York's clocks go back on 3 November 2024, after the first start. A series kept there at
    // 20:30 would move from 00:30 to 01:30 UTC the week after, so the unchanged 00:30 on the 17th
    // shows that it is kept by UTC.
    const std::vector<std::string> moments{"Moved 2024-11-10T01:30:00Z", "Weekly 2024-11-03T00:30:00Z",
                                           "Weekly 2024-11-17T00:30:00Z"};
    for (const auto* pc : {"America/New_York", "Asia/Kolkata", "UTC"}) {
        // Each entry gives the zone the PC is in for the last import and the text it gets: the
        // floating form on the same PC, or the UTC form after a move. The move is none where the
        // PC was in that zone to begin with.
        for (const auto& [why, then_on, again] : {std::tuple{"in floating times", pc, file("", true)},
                                                  {"on a PC moved to Kolkata", "Asia/Kolkata", file("Z", true)},
                                                  {"on a PC moved to New York", "America/New_York", file("Z", true)}}) {
            Rig rig("2024-01-03T08:00:00", pc);
            must(rig.call("import_ics_text", {{"name", "x"}, {"text", file("Z", false)}}));
            EXPECT_EQ(must(rig.call("import_ics_text", {{"name", "x"}, {"text", file("Z", true)}})),
                      "1 event imported, 1 there already.")
                << pc;
            // Checked before the last import as well, so a moment that is wrong later can be put
            // down to that import and not to the change before it.
            EXPECT_EQ(all_moments(rig, zones::Zone::find(pc).value()), moments) << pc;
            rig.desktop().session.zone = then_on;
            EXPECT_EQ(must(rig.call("import_ics_text", {{"name", "x"}, {"text", again}})),
                      "0 events imported, 2 there already.")
                << pc << ", " << why;
            EXPECT_EQ(all_moments(rig, zones::Zone::find(then_on).value()), moments) << pc << ", " << why;
        }
    }
}

TEST(ImportIcs, LeavesASeriesSharedToViewOnlyAsItIs)
{
    // Bo's weekly meeting, in a label Bo shares to view only, and the file it came from, changed since.
    Rig rig("2026-03-02T12:00:00", "Europe/Berlin");
    // The label's mode is view, which is what has to keep both files below from changing the
    // meeting.
    must(rig.store().change_sync_state([](store::State& state) {
        state.shares.push_back({.id = "seen", .owner = "Bo", .mode = "view", .name = "Team"});
    }));
    // Uid, start, zone and repeat agree with the series in the files, so the files do find this
    // item and only the share can hold them back.
    rig.add(R"({"Title":"Meeting","Due":"2026-03-09T09:00:00","Kind":"Event","Uid":"m","Share":"seen",)"
            R"("Repeat":"Weekly","Times":3,"Zone":"Europe/Berlin"})");
    const auto before = all_starts(rig);
    // The first file leaves out the 16th within the series and the second cancels the 23rd by
    // itself. Either would remove a start from an item of one's own.
    for (const auto* file :
         {"BEGIN:VEVENT\nUID:m\nSUMMARY:Meeting\nDTSTART;TZID=Europe/Berlin:20260309T090000\n"
          "RRULE:FREQ=WEEKLY;COUNT=3\nEXDATE;TZID=Europe/Berlin:20260316T090000\nEND:VEVENT\n",
          "BEGIN:VCALENDAR\nMETHOD:CANCEL\nBEGIN:VEVENT\nUID:m\nRECURRENCE-ID;TZID=Europe/Berlin:20260323T090000\n"
          "STATUS:CANCELLED\nEND:VEVENT\nEND:VCALENDAR\n"}) {
        (void)rig.call("import_ics_text", {{"name", "x"}, {"text", file}});
        // The answer of the command is left open here; only the starts must be as before, after
        // each file.
        EXPECT_EQ(all_starts(rig), before) << file;
    }
}

void set_labels(Rig& rig, std::string_view labels)
{
    // Replaces the whole list of labels; none of the earlier ones is kept.
    must(rig.store().change_settings([&](store::Settings& settings) {
        settings.labels = must(json::from_text<std::vector<store::Label>>(labels));
    }));
}

std::string import_text(Rig& rig, std::string_view text)
{
    // Gives the counts as JSON, or the error's sentence when the import is refused, so a test can
    // compare either with one string.
    const auto counts = rig.call("import_items", {{"text", text}});
    return counts ? json::to_text(*counts) : counts.error().text;
}

TEST(Export, HoldsTheChosenLabelsOwnItemsAndImportsAsTheSame)
{
    Rig rig;
    set_labels(rig, R"([{"Id":1,"Name":"Home","Color":"sky"},{"Id":2,"Name":"Work"}])");
    // Due at 11:00, an hour before the time that the last check expects as alerted, and already
    // marked as due: the state that must not travel with the export.
    rig.add(R"({"Title":"Tea","Due":"2026-03-02T11:00:00","Status":"Due","Label":1,"Id":"t","Repeat":"Daily"})");
    // This item has a label that isn't asked for below, and the next one belongs to a share.
    // Neither belongs in an export of one's own items from labels 0 and 1.
    rig.add(R"({"Title":"Other label","Due":"2026-03-03","Label":2})");
    rig.add(R"({"Title":"Not mine","Due":"2026-03-03","Share":"s"})");
    must(rig.call("import_ics_text", {{"name", ""}, {"text", must(files::read(test_file("fuzz/seeds/team.ics")))}}));

    // Label 0 is the default one. It is asked for, yet the labels at the end of the text list only
    // Home.
    const std::string text(must(rig.call("export_items", R"({"labels":[0,1]})")).text());
    EXPECT_THAT(text, StartsWith(R"({"Items":[{"Due":"2026-03-02T11:00:00","Id":"t","Label":1,)"));
    EXPECT_THAT(text, testing::EndsWith(R"("Labels":[{"Color":"sky","Id":1,"Name":"Home","Tint":true}],"Tavix":1})"));

    // The stored file is compared byte for byte, so an import that only rewrites equal items with
    // another time of change would be noticed.
    const auto before = must(files::read(rig.store().items_path()));
    // The text starts with a byte order mark, as some editors write one, and must be read as if it
    // weren't there.
    EXPECT_EQ(import_text(rig, "\uFEFF" + text), R"({"added":0,"kept":0,"made":[],"same":6,"total":6,"updated":0})");
    EXPECT_EQ(must(files::read(rig.store().items_path())), before);

    // A list without labels makes Home from the export. The reminder comes in as pending, with the
    // time of the import as alerted.
    Rig other;
    EXPECT_EQ(import_text(other, text), R"({"added":6,"kept":0,"made":["Home"],"same":0,"total":6,"updated":0})");
    EXPECT_EQ(other.item(ItemNumber(1)).status, core::Status::Pending);
    EXPECT_EQ(other.item(ItemNumber(1)).alerted, at("2026-03-02T12:00"));
}

// The six items come to 1 updated, 2 kept, 2 added and 1 the same. Ids of labels mean something
// only within the file, so each one is translated by its name first.
TEST(Import, MatchesLabelsByNameAndReplacesOnlyOlderOwnItems)
{
    Rig rig;
    set_labels(rig, R"([{"Id":1,"Name":"Été"}])");
    // Label 4 is carried by this item although the settings list no such label.
    const auto older = rig.add(R"({"Id":"older","Due":"2026-03-03","Label":4})");
    const auto newer = rig.add(R"({"Id":"newer","Due":"2026-03-03"})");
    const auto shared = rig.add(R"({"Id":"shared","Due":"2026-03-03","Share":"s"})");

    // Label 7 is Été once spaces and case are set aside, and 8 and 9 are both Gym, so one label is
    // made. The older item is replaced, while the newer one and the shared one stay. The second
    // item with the id twice equals the first, once both labels are Gym and the share is dropped.
    EXPECT_EQ(import_text(rig, R"({"Tavix":1,
        "Labels":[{"Id":7,"Name":" ÉTÉ "},{"Id":8,"Name":"Gym","Color":"red"},{"Id":9,"Name":"gym"}],
        "Items":[{"Id":"older","Title":"x","Due":"2026-03-03","Updated":9000000000000,"Label":7},
                 {"Id":"newer","Title":"x","Due":"2026-03-03","Updated":1},
                 {"Id":"shared","Title":"x","Due":"2026-03-03","Updated":9000000000000},
                 {"Id":"twice","Due":"2026-03-03","Label":9,"Share":"s"},
                 {"Id":"twice","Due":"2026-03-03","Label":8},
                 {"Due":"2026-03-03","Label":1}]})"),
              R"({"added":2,"kept":2,"made":["Gym"],"same":1,"total":6,"updated":1})");

    EXPECT_EQ(rig.item(older).label, core::LabelId(1));
    EXPECT_EQ(rig.item(newer).title, "");
    EXPECT_EQ(rig.item(shared).title, "");
    EXPECT_EQ(rig.item(ItemNumber(4)).share, std::nullopt);
    // Gym gets id 5 and not 2: past the 4 that an item had, so that item couldn't land in Gym by
    // accident.
    EXPECT_EQ(rig.item(ItemNumber(4)).label, core::LabelId(5));
    // The file gives this item label 1 but lists no such label. It goes to the default one, and
    // not to Été, which only happens to have that id here.
    EXPECT_EQ(rig.item(ItemNumber(5)).label, core::default_label);
    // The colour red isn't taken over; the new label's last field is empty.
    EXPECT_EQ(rig.store().settings().labels.back(), (store::Label{core::LabelId(5), "Gym", ""}));
}

// Which side wins depends on the time of the deletion against the time of the item's last change
// in the file.
TEST(Import, BringsBackNoItemThatWasDeletedHereAfterTheExportedVersion)
{
    Rig rig;
    const auto titles = [&] {
        std::vector<std::string> listed;
        for (const auto& entry : rig.store().lock_items())
            listed.push_back(entry.item.title);
        std::ranges::sort(listed);
        return listed;
    };
    rig.add(R"({"Title":"Tea","Due":"2026-03-03","Id":"tea"})");
    rig.add(R"({"Title":"Swim","Due":"2026-03-04","Id":"swim"})");
    rig.add(R"({"Title":"Kept","Due":"2026-03-05","Id":"kept"})");
    const std::string old_export(must(rig.call("export_items", R"({"labels":[0]})")).text());
    // Puts an hour between the items' last change and their deletion. Without it the two would
    // carry the same time.
    rig.advance(std::chrono::hours(1));
    // Changed on another device after the deletion here, and exported from there.
    auto changed = must(json::parse(old_export));
    // Refers into the parsed export, where the items stand in the order they were added, so index
    // 1 is Swim. Its change is set a minute, 60,000 ms, after the deletion that follows at the
    // present time.
    auto& swim = (*(*changed.as_object())["Items"].as_array())[1];
    (*swim.as_object())["Title"] = "Swim at eight";
    (*swim.as_object())["Updated"] = to_unix_ms(rig.clock().now()) + 60'000;
    must(rig.call("delete", R"({"ids":[1,2]})"));

    // Tea and Swim were deleted after the exported version, so both count as kept and stay
    // deleted. The third item is the same.
    EXPECT_EQ(import_text(rig, old_export), R"({"added":0,"kept":2,"made":[],"same":1,"total":3,"updated":0})");
    EXPECT_EQ(titles(), std::vector<std::string>{"Kept"});
    EXPECT_THAT(json::to_text(must(rig.call("deleted"))), testing::HasSubstr("Tea"));

    // Only Swim was changed after its deletion, so it alone returns, with its new title. Tea is as
    // old as before.
    EXPECT_EQ(import_text(rig, json::to_text(changed)),
              R"({"added":1,"kept":1,"made":[],"same":1,"total":3,"updated":0})");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Kept", "Swim at eight"}));
}

TEST(Import, ChangesNothingWhenItRefuses)
{
    Rig rig;
    // Refused in turn: no text, an array, an object without items, a key given twice, a label
    // without a name, and text after the end of the JSON.
    for (const auto* text : {"", "[[],[],1]", R"({"Tavix":1})", R"({"Tavix":1,"Items":[],"Items":[]})",
                             R"({"Tavix":1,"Items":[],"Labels":[{"Id":1}]})", R"({"Tavix":1,"Items":[]} x)"})
        EXPECT_EQ(import_text(rig, text), "That isn't a Tavix export.") << text;
    // The version is looked at before the items. Otherwise the 7, which is no item, would be
    // reported instead of the advice to update.
    EXPECT_EQ(import_text(rig, R"({"Tavix":2,"Items":[7]})"),
              "That export comes from a newer Tavix: update this one first.");
    EXPECT_EQ(import_text(rig, R"({"Tavix":1,"Labels":[{"Id":1,"Name":"A"}],"Items":[{"Due":"2026-03-03"},{}]})"),
              "That export has an item Tavix can't read (item 2 of 2).");
    // The last export had a readable first item and a good label. Neither is here, so the whole
    // file is read before anything is stored.
    EXPECT_TRUE(rig.store().lock_items().entries().empty());
    EXPECT_TRUE(rig.store().settings().labels.empty());
}

TEST(Import, NamesTheItemThatItCantReadInThePersonsWords)
{
    // The reader's own account ("invalid type: integer `5`, expected a string") is for the log.
    const auto export_of = [](std::string_view items) { return fmt::format(R"({{"Tavix":1,"Items":{}}})", items); };
    // 1,233 readable items and an empty one after them, so the answer has to write 1234 with the
    // separator of its language, in German 1.234.
    std::string many = "[";
    for (int at = 0; at < 1233; ++at)
        many += R"({"Title":"a","Due":"2026-03-03"},)";
    many = export_of(many + "{}]");
    // An item is named by its title, without the spaces around it and cut to 80 characters with an
    // ellipsis. Where the title is missing or no text, its place in the list is used, counted from
    // 1. Quotation marks and the order of the two numbers follow the language.
    const struct {
        std::string language;
        std::string text;
        std::string answer;
    } cases[] = {
        {"en", export_of(R"([{"Title":"Dentist","Due":"soon"}])"),
         "That export has an item Tavix can't read (“Dentist”)."},
        {"de", export_of(R"([{"Title":" Zahnarzt ","Due":"2026-03-03","Status":7}])"),
         "Dieser Export enthält einen Eintrag, den Tavix nicht lesen kann („Zahnarzt“)."},
        {"de", export_of(R"([{"Due":"2026-03-03"},{"Title":5,"Due":"2026-03-03"}])"),
         "Dieser Export enthält einen Eintrag, den Tavix nicht lesen kann (Eintrag 2 von 2)."},
        {"de", many, "Dieser Export enthält einen Eintrag, den Tavix nicht lesen kann (Eintrag 1.234 von 1.234)."},
        {"ja", export_of("[7]"), "エクスポートデータにTavixが読み込めない項目があります（1件中1件目）。"},
        {"fr", export_of(fmt::format(R"([{{"Title":"{}","Due":"x"}}])", std::string(100, 'a'))),
         fmt::format("Cet export contient un élément que Tavix ne peut pas lire («\u00a0{}…\u00a0»).",
                     std::string(80, 'a'))},
    };
    for (const auto& [language, text, answer] : cases) {
        SCOPED_TRACE(answer);
        Rig rig;
        must(rig.call("set_language", json::Object{{"language", language}}));
        EXPECT_EQ(import_text(rig, text), answer);
        EXPECT_TRUE(rig.store().lock_items().entries().empty());
    }
}

// The name passed to save_export picks the kind of file offered, and the path comes from the
// dialog, whatever that name is.
TEST(ExportFiles, AreSavedAndOpenedThroughTheDialogs)
{
    Rig rig;
    const TempFolder folder;
    auto& dialogs = rig.desktop().dialogs;
    dialogs.files = {folder / "out", folder / "out"};
    EXPECT_EQ(must(rig.call("save_export", R"({"name":"Tea.ics","text":"é"})")), true);
    EXPECT_EQ(dialogs.last_filter, (desktop::FileFilter{"Calendar file", "ics"}));
    EXPECT_EQ(must(rig.call("open_export")), "é");
    EXPECT_EQ(dialogs.last_title, "Import from a file");

    // No path is left, so nothing is saved and the answer is false, not an error. The ending in
    // capitals isn't taken for a calendar, and the filter becomes json.
    EXPECT_EQ(must(rig.call("save_export", R"({"name":"Tea.ICS","text":""})")), false);
    EXPECT_EQ(dialogs.last_filter.extension, "json");
    // A dialog closed without a file gives empty text, which the caller has to tell from a file's
    // contents.
    EXPECT_EQ(must(rig.call("open_export")), "");

    dialogs.files = {folder / "gone" / "out"};
    EXPECT_EQ(error_of(rig.call("save_export", R"({"name":"Tavix export.json","text":"{}"})")),
              fmt::format("Couldn't save the file: {}: there is no such file or folder.",
                          (folder / "gone" / "out").string()));
}

TEST(ExportFiles, SavedOverAnEarlierOneLeaveItWholeWhenTheyCantBeWritten)
{
    Rig rig;
    const TempFolder folder;
    // 222 bytes, longer than the 100 allowed below, so a save that cut the old file short or wrote
    // over its start would show.
    const auto earlier = fmt::format("{{\"Tavix\":1,\"Items\":[{}]}}", std::string(200, ' '));
    must(files::write(folder / "backup.json", earlier));
    // The link's target is relative, so it leads to the file beside it in the same folder.
    std::filesystem::create_symlink("backup.json", folder / "linked.json");
    auto& dialogs = rig.desktop().dialogs;
    for (const auto* picked : {"backup.json", "linked.json"}) {
        dialogs.files = {folder / picked};
        const auto later = json::to_text(json::Object{{"name", "Tea.json"}, {"text", std::string(300, 'x')}});
        {
            // Lasts only for this block, so the save after the loop has the disk to itself again.
            // The 300 characters of the new text don't fit into 100 bytes.
            const test::FullDisk full(100);
            EXPECT_THAT(error_of(rig.call("save_export", later)),
                        testing::HasSubstr("the file is too large for the disk"));
        }
        EXPECT_EQ(must(files::read(folder / "backup.json")), earlier) << picked;
    }
    // Just the file and the link: a failed save must not leave a half-written file behind in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);

    // Saved, a link still leads to the file, which now holds the new text.
    dialogs.files = {folder / "linked.json"};
    EXPECT_EQ(must(rig.call("save_export", R"({"name":"Tea.json","text":"{}"})")), true);
    // Writing a new file and renaming it over the picked path would replace the link itself, so
    // the save has to go to the file that the link leads to.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "linked.json"));
    EXPECT_EQ(must(files::read(folder / "backup.json")), "{}");
}

TEST(ExportFiles, OpenNoFileThatCantBeAnExportAndSayWhy)
{
    Rig rig;
    const TempFolder folder;
    std::filesystem::create_symlink("/dev/zero", folder / "zero.json");
    must(files::write(folder / "large.json", ""));
    // Sets the size to 129 MiB without writing that much text.
    std::filesystem::resize_file(folder / "large.json", std::uintmax_t{129} * 1024 * 1024);
    must(files::write(folder / "empty.json", ""));
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
    // The order is that of the calls below. The path of pipe.ics is listed before the pipe is
    // made, which is fine as long as it exists when its command runs.
    rig.desktop().dialogs.files = {folder / "zero.json", folder / "large.json", folder / "empty.json",
                                   folder / "pipe.json", folder / "pipe.ics"};
    for (const auto* file : {"zero", "large"})
        EXPECT_EQ(error_of(rig.call("open_export")), "That file is too large to be a Tavix export.") << file;
    EXPECT_EQ(error_of(rig.call("open_export")), "That isn't a Tavix export.");

    // A pipe that nobody writes to answers at once, rather than holding the command for good.
    ASSERT_EQ(::mkfifo((folder / "pipe.ics").c_str(), 0600), 0);
    for (const auto* command : {"open_export", "import_ics"}) {
        // Runs on a thread of its own, so that a command stuck on the pipe fails the test instead
        // of stopping the whole run.
        auto answer = std::async(std::launch::async, [&] { return rig.call(command); });
        if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << command << " waits for a writer";
            // Opening the pipe for writing and closing it lets a waiting reader go on; otherwise
            // get() below would wait for ever. Both are tried, whichever the command is stuck on.
            // O_NONBLOCK keeps the open from waiting itself where nobody reads.
            for (const auto* name : {"pipe.json", "pipe.ics"})
                ::close(::open((folder / name).c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_FALSE(answer.get().has_value()) << command;
    }
}

} // namespace
} // namespace tavix::test
