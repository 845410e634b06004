#include "base/civil_text.h"
#include "base/text.h"
#include "core/occurrences.h"
#include "support/paths.h"
#include "support/results.h"
#include "support/rig.h"

#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

// Calendar files as other programs write them, whose occurrences must be those that an independent
// reader finds: python3-icalendar with python3-recurring-ical-events.

namespace tavix::test {
namespace {

const auto year_start = zones::utc_instant(DateTime(2024, 1, 1, 0, 0, 0));
const auto year_end = zones::utc_instant(DateTime(2025, 1, 1, 0, 0, 0));

std::string producer_file(std::string_view name)
{
    return test_file(fmt::format("ics/producers/{}.ics", name)).string();
}

/// What an import of a file says, the place of each event as stored ("Title: country zone"), and the
/// starts in 2024 of the events that it gives, read back after a restart and written as occurrences.py
/// writes them.
struct Imported {
    std::string summary;
    std::vector<std::string> places;
    std::vector<std::string> starts;

    bool operator==(const Imported&) const = default;
};

void set_first_day(Rig& rig, std::optional<std::string_view> day)
{
    if (day)
        must(rig.call("set_first_day", json::Object{{"day", std::string(*day)}}));
}

/// The file imported on a PC in that zone, its week starting on `first_day` before the import and on
/// `then` once it is done. The import is years later, as it often is, so that the present rules are not
/// those of the events' years.
Imported import_file(std::string_view name, zones::Zone pc_zone, std::optional<std::string_view> first_day = {},
                     std::optional<std::string_view> then = {})
{
    Rig rig("2026-12-30T12:00:00", pc_zone.name());
    set_first_day(rig, first_day);
    rig.desktop().dialogs.files = {producer_file(name)};
    Imported imported{.summary = std::string(must(rig.call("import_ics")).text())};
    set_first_day(rig, then);
    rig.restart();

    auto& starts = imported.starts;
    for (const auto& entry : rig.store().lock_items()) {
        const auto& item = entry.item;
        imported.places.push_back(
            fmt::format("{}: {} {}", item.title, item.country.value_or(""), item.zone ? item.zone->name() : ""));
        const auto zone = item.zone.value_or(pc_zone);
        core::Occurrences walk(item, item.due);
        for (auto start = walk.next(); start && start->year() < 2026; start = walk.next()) {
            if (item.is_all_day()) {
                if (start->year() == 2024)
                    starts.push_back(iso_date(Date(*start)));
                continue;
            }
            const auto instant = zones::zone_to_utc(zone, *start).value();
            if (instant >= year_start && instant < year_end)
                starts.push_back(iso_date_time(zones::utc_clock(instant)) + "Z");
        }
    }
    std::ranges::sort(starts);
    return imported;
}

/// The starts of a file whose every repeat our items follow.
std::vector<std::string> our_starts(std::string_view name, zones::Zone pc_zone)
{
    auto imported = import_file(name, pc_zone);
    EXPECT_THAT(imported.summary, testing::Not(testing::HasSubstr(";"))) << name;
    return std::move(imported.starts);
}

std::vector<std::string> independent_starts(std::string_view name, zones::Zone pc_zone)
{
    const auto command = fmt::format("/usr/bin/python3 '{}' '{}' '{}'", test_file("ics/occurrences.py").string(),
                                     producer_file(name), pc_zone.name());
    const std::unique_ptr<FILE, decltype(&pclose)> reader(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (reader && std::fgets(buffer.data(), buffer.size(), reader.get()) != nullptr)
        output += buffer.data();
    std::vector<std::string> starts;
    for (const auto line : text::lines(output)) {
        if (!line.empty())
            starts.emplace_back(line);
    }
    return starts;
}

/// The starts that only one of two sorted lists has.
std::string differences(const std::vector<std::string>& ours, const std::vector<std::string>& expected)
{
    std::vector<std::string> only_ours;
    std::vector<std::string> only_expected;
    std::ranges::set_difference(ours, expected, std::back_inserter(only_ours));
    std::ranges::set_difference(expected, ours, std::back_inserter(only_expected));
    return fmt::format("\nonly ours: {}\nonly the independent reader's: {}", fmt::join(only_ours, " "),
                       fmt::join(only_expected, " "));
}
const std::vector<std::string_view> pc_zones{"UTC", "America/New_York", "Asia/Kolkata", "Europe/Berlin"};

struct Producer {
    std::string_view file;
    std::vector<std::string_view> pc_zones;
    /// The same calendar written in the plainest form, where the independent reader misreads the file.
    std::string_view plain = "";
};

TEST(Producers, GiveTheOccurrencesThatTheirMakersMeant)
{
    // A series must keep its own clock wherever the PC is, and floating times take the PC's.
    const auto& around_the_world = pc_zones;
    const auto and_around_the_world = [&](std::string_view pc_zone) {
        auto zones = around_the_world;
        zones.push_back(pc_zone);
        return zones;
    };
    const Producer producers[] = {
        // The independent reader misses the last start, which UNTIL names, across a change of clocks.
        {"exchange_zone", around_the_world, "exchange_zone.plain"},
        {"windows_zone_missing", and_around_the_world("Asia/Tokyo")},
        {"custom_zone", and_around_the_world("America/Los_Angeles")},
        {"vendor_prefix", around_the_world},
        {"all_day_series", and_around_the_world("America/Los_Angeles")},
        {"revisions", and_around_the_world("Asia/Tokyo"), "revisions.plain"},
        {"rules", and_around_the_world("Asia/Tokyo"), "rules.plain"},
        {"old_zone_names", around_the_world},
        {"clocks_without_country", around_the_world},
        // The independent reader finds no zone for a TZID with blanks around it.
        {"blanks_around_zone", around_the_world, "blanks_around_zone.plain"},
        {"reused_uid", around_the_world},
        {"old_zone_places", around_the_world},
        // Descriptions of changes on dates of their own, and of a real zone's changes in some years only.
        {"dated_zone_changes", and_around_the_world("Australia/Lord_Howe")},
        {"changes_of_some_years", and_around_the_world("Australia/Lord_Howe")},
        {"other_weeks", around_the_world},
        // The independent reader fails on a PERIOD.
        {"extra_dates", around_the_world, "extra_dates.plain"},
        // Times that Lord Howe's clocks skip when they go on half an hour.
        {"half_hour_change", and_around_the_world("Australia/Lord_Howe")},
        // An exclusion and a moved occurrence that name such a start by its instant, in UTC. The
        // independent reader takes the moved one for another day's.
        {"skipped_time_named", and_around_the_world("Australia/Lord_Howe"), "skipped_time_named.plain"},
        // Calendars one after the other in one file, each with its own zone "Custom", and the last
        // cancelling an occurrence by its method alone. The independent reader takes the first zone of a
        // name for all and reads no method.
        {"several_calendars", around_the_world, "several_calendars.plain"},
        // Lines that end in a carriage return alone, which the independent reader does not read.
        {"carriage_returns", around_the_world, "carriage_returns.plain"},
        // Files joined with the byte-order mark of each, and a file in UTF-16, which the independent
        // reader does not read.
        {"joined_files", around_the_world, "joined_files.plain"},
        {"utf16", around_the_world, "utf16.plain"},
        // Names, parameters and rules in lower case. The independent reader takes no "tzid" parameter.
        {"lower_case", around_the_world, "lower_case.plain"},
        // A calendar that names the zone of its floating times once; its series in UTC still repeats
        // on UTC's clock. The independent reader takes that zone for UTC's too, and misses the last
        // start that UNTIL names across a change of clocks.
        {"calendar_zone", and_around_the_world("Australia/Sydney"), "calendar_zone.plain"},
        // Yearly rules without a month, whose numbered weekdays count through the year.
        {"days_of_the_year", and_around_the_world("Asia/Kathmandu")},
        // Times of series written apart without a start, cancelled or renamed, in a feed that says what
        // it is for. The independent reader fails on them.
        {"times_apart_without_start", around_the_world, "times_apart_without_start.plain"},
        // A file joined to one whose last line has no line end, whose first event has no END. The
        // independent reader does not read them.
        {"joined_without_line_ends", around_the_world, "joined_without_line_ends.plain"},
        // Series on the PC's clock whose ends and the times left out or moved apart are written in UTC's form or
        // in a zone. The independent reader then puts the whole series on that clock.
        {"floating_times_on_other_clocks", and_around_the_world("Australia/Adelaide"),
         "floating_times_on_other_clocks.plain"},
        // Zones described under the names that mail programs give them: an offset and some cities.
        {"zones_named_by_cities", and_around_the_world("Asia/Tokyo")},
        // Dates and times whose VALUE says the other kind, which every reader takes by their form.
        {"values_against_their_forms", around_the_world},
        // Zones described by a calendar server only from their changes around the times of the events,
        // so that past the last of them in the series' last year they keep no zone's clock. The
        // independent reader takes the offset after a description's only change for the times before it.
        {"zones_cut_to_their_events", around_the_world, "zones_cut_to_their_events.plain"},
        // Windows ids whose clocks are described as they are now, which the independent reader takes by a
        // table of its own that gives them the zones they stood for before those clocks changed; and descriptions
        // of rules since changed, which the zones of the ids hold against.
        {"windows_zones_moved", and_around_the_world("Asia/Urumqi"), "windows_zones_moved.plain"},
        // Windows ids after the scheme that some mail servers write before them, with no description: "Utc"
        // among them, which is the id "UTC". The independent reader takes them for floating times.
        {"prefixed_windows_zones", around_the_world, "prefixed_windows_zones.plain"},
        // TZIDs that give an offset from UTC alone and no description. The independent reader takes them for
        // floating times.
        {"offsets_for_zones", around_the_world, "offsets_for_zones.plain"},
        // Calendars that name the zone of their floating times by an offset alone, and by a Windows id whose clock
        // they describe as it is now. The independent reader reads no such name.
        {"calendar_zones_described", around_the_world, "calendar_zones_described.plain"},
        // Clocks that go forward by more than an hour, described by a program that names them as it likes.
        {"zones_that_jump_hours", around_the_world, "zones_that_jump_hours.plain"},
    };
    for (const auto& [file, pc_zones, plain] : producers) {
        for (const auto pc_zone_name : pc_zones) {
            const auto pc_zone = zones::Zone::find(pc_zone_name).value();
            const auto expected = independent_starts(plain.empty() ? file : plain, pc_zone);
            EXPECT_FALSE(expected.empty()) << file;
            const auto ours = our_starts(file, pc_zone);
            EXPECT_EQ(ours, expected) << file << " on a PC in " << pc_zone_name << differences(ours, expected);
        }
    }
}

TEST(Producers, PlaceAnOldZoneNameInTheCountryThatItNames)
{
    // "Iceland" and "Pacific/Yap" are linked to zones of other countries that keep the same clock.
    // A clock of no country has no country's place, and a single event in one is on the PC's clock.
    for (const auto* pc_zone_name : {"UTC", "Asia/Kolkata"}) {
        EXPECT_THAT(import_file("old_zone_places", zones::Zone::find(pc_zone_name).value()).places,
                    testing::ElementsAre("Weekly in Iceland: IS Atlantic/Reykjavik",
                                         "Once in Iceland: IS Atlantic/Reykjavik", "Weekly in EST:  EST",
                                         "Weekly in Etc/GMT+5:  Etc/GMT+5", "Weekly in MST:  MST",
                                         "Weekly in Pacific/Yap: FM Pacific/Chuuk"))
            << "on a PC in " << pc_zone_name;
    }
}

TEST(Producers, PlaceAZoneThatTheyDescribeInACityThatItsNameGives)
{
    // Where no city of the name keeps the clock, the zone that stands for its kind of time.
    EXPECT_THAT(
        import_file("zones_named_by_cities", zones::Zone::find("America/New_York").value()).places,
        testing::ElementsAre(
            "Osaka, Sapporo, Tokyo: JP Asia/Tokyo", "Seoul: KR Asia/Seoul",
            "Beijing, Chongqing, Hong Kong, Urumqi: HK Asia/Hong_Kong", "Kuala Lumpur, Singapore: MY Asia/Kuala_Lumpur",
            "Bogota, Lima, Quito, Rio Branco: CO America/Bogota", "Moscow, St. Petersburg: RU Europe/Moscow",
            "Abu Dhabi, Muscat: OM Asia/Muscat", "Nairobi: KE Africa/Nairobi",
            "Bangkok, Hanoi, Jakarta: TH Asia/Bangkok", "Customized Time Zone: AU Australia/Perth",
            "Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna: NL Europe/Amsterdam",
            "Brussels, Copenhagen, Madrid, Paris: FR Europe/Paris",
            "Dublin, Edinburgh, Lisbon, London: IE Europe/Dublin", "Central Time (US & Canada): US America/Chicago",
            "Pacific Time (US & Canada): US America/Los_Angeles", "Canberra, Melbourne, Sydney: AU Australia/Sydney"));
}

TEST(Producers, PlaceAnOffsetInAZoneThatKeptItOverTheEventsYears)
{
    // "GMT+5" is east of UTC. Caracas kept UTC-04:30 from 2007 to 2016 only, over the weeks of a series there; no
    // place keeps UTC-12, whose single event is on the PC's clock. "UTC+0" is UTC itself, though Iceland keeps it.
    EXPECT_THAT(import_file("offsets_for_zones", zones::Zone::find("UTC").value()).places,
                testing::ElementsAre("Visa interview: IN Asia/Kolkata", "Support rota: KZ Asia/Aqtobe",
                                     "Webinar: AR America/Argentina/Buenos_Aires", "Trek briefing: NP Asia/Kathmandu",
                                     "Consultation: IN Asia/Kolkata", "Paper deadline:  UTC",
                                     "Evening class: VE America/Caracas", "Stand-up:  UTC"));
}

TEST(Producers, PlaceAZoneThatTheyDescribeWhoseClockJumpsMoreThanAnHour)
{
    // Casey went from UTC+8 to UTC+11 in October 2016, and Troll goes from UTC to UTC+2 each March: the hour
    // after such a change is one that the clock skips.
    for (const auto* pc_zone_name : {"UTC", "America/Santiago"}) {
        EXPECT_THAT(
            import_file("zones_that_jump_hours", zones::Zone::find(pc_zone_name).value()).places,
            testing::ElementsAre("Resupply flight: AQ Antarctica/Casey", "Weather briefing: AQ Antarctica/Troll"))
            << "on a PC in " << pc_zone_name;
    }
}

TEST(Producers, PlaceAZoneNamedByWindowsWhereTheClockThatTheyDescribeIsKept)
{
    // Chihuahua and Almaty are the zones of their ids world-wide; their clocks have since changed. Of the
    // zones of an id, the PC's comes first where it keeps the clock too.
    const std::pair<std::string_view, std::string_view> astana[] = {{"UTC", "KG Asia/Bishkek"},
                                                                    {"Asia/Urumqi", "CN Asia/Urumqi"}};
    for (const auto& [pc_zone_name, place] : astana) {
        EXPECT_THAT(import_file("windows_zones_moved", zones::Zone::find(pc_zone_name).value()).places,
                    testing::ElementsAre("Clinic rounds: MX America/Mazatlan", "Port visit: MX America/Mazatlan",
                                         fmt::format("Supplier call: {}", place), "Board meeting: US America/New_York",
                                         "Town hall: MX America/Mexico_City", "Harbour tour: MX America/Mazatlan"))
            << "on a PC in " << pc_zone_name;
    }
}

TEST(Producers, FollowAUtcSeriesOnUtcsClockOrKeepItsFirstTimeWhereverThePcIs)
{
    // Series at UTC hours that fall on other dates east of UTC: on the 29th, the 30th and the 31st,
    // of which UTC's clock cannot follow those of 29 February and every fifth month on the 30th.
    std::optional<Imported> on_utc;
    for (const auto* pc_zone_name : {"UTC", "America/New_York", "Asia/Kolkata", "Europe/Berlin"}) {
        const auto pc_zone = zones::Zone::find(pc_zone_name).value();
        auto imported = import_file("utc_series_on_other_dates", pc_zone);
        imported.places.clear(); // of single events on the PC's clock
        EXPECT_EQ(imported.summary, "5 events imported; 3 with a repeat Tavix can't follow, kept as their first time.")
            << "on a PC in " << pc_zone_name;
        const auto expected = independent_starts("utc_series_on_other_dates", pc_zone);
        for (const auto& start : imported.starts)
            EXPECT_THAT(expected, testing::Contains(start)) << "on a PC in " << pc_zone_name;
        if (on_utc)
            EXPECT_EQ(imported, *on_utc) << "on a PC in " << pc_zone_name;
        else
            on_utc = std::move(imported);
    }
}

TEST(Producers, KeepTheWeeksOfTheirFileWhicheverDayTheWeekStartsOn)
{
    for (const auto pc_zone_name : pc_zones) {
        const auto pc_zone = zones::Zone::find(pc_zone_name).value();
        const auto expected = independent_starts("other_weeks", pc_zone);
        for (const auto* before : {"Sunday", "Monday"}) {
            for (const auto* after : {"Monday", "Sunday"}) {
                const auto context =
                    fmt::format("on a PC in {}, the week from {} then {}", pc_zone_name, before, after);
                const auto followed = import_file("other_weeks", pc_zone, before, after);
                EXPECT_EQ(followed.summary, "4 events imported.") << context;
                EXPECT_EQ(followed.starts, expected) << context;

                // Every other weekend, whose Saturday and Sunday share a week only when it starts on a
                // Monday, and every other Monday, Wednesday and Friday: each keeps the weeks of its file.
                const auto weekends = import_file("other_weekends", pc_zone, before, after);
                EXPECT_EQ(weekends.summary, "3 events imported.") << context;
                EXPECT_EQ(weekends.starts, independent_starts("other_weekends", pc_zone)) << context;
            }
        }
    }
}

TEST(Producers, SayWhatTheirItemsCannotHold)
{
    struct Case {
        std::string_view file;
        std::string_view summary;
        std::vector<std::string> only_ours;
        std::vector<std::string> only_theirs;
    };
    const Case cases[] = {
        // An hourly series keeps the time that the file leaves out of a day with others.
        {"exclusions", "3 events imported; 1 time left out by the file still shown.", {"2024-03-02T15:00:00Z"}, {}},
        // The series end with the file's, whose 29 Februaries count.
        {"count_on_the_29th",
         "4 events imported; 4 repeating on the 29th, kept without 29 February.",
         {},
         {"2024-02-29T08:00:00Z", "2024-02-29T12:00:00Z", "2024-02-29T23:00:00Z"}},
        // Events whose first start the file leaves out: one whose other starts are extra dates, one
        // left out altogether, and a series kept as its first time, which would then have none.
        {"first_time_left_out",
         "2 events imported; 1 with a repeat Tavix can't follow and its first time left out, not kept.",
         {},
         {"2024-07-18T05:00:00Z", "2024-08-22T05:00:00Z", "2024-09-19T05:00:00Z", "2024-10-24T05:00:00Z"}},
        // A description of changes of half an hour that no zone makes: no clock of ours follows its
        // series across them.
        {"clocks_of_their_own",
         "1 event imported; 1 with a repeat Tavix can't follow, kept as its first time.",
         {},
         {"2024-04-03T22:30:00Z", "2024-04-10T23:00:00Z", "2024-04-17T23:00:00Z"}},
    };
    for (const auto& [file, summary, only_ours, only_theirs] : cases) {
        for (const auto pc_zone_name : pc_zones) {
            const auto pc_zone = zones::Zone::find(pc_zone_name).value();
            auto expected = independent_starts(file, pc_zone);
            std::erase_if(expected, [&](const std::string& start) {
                return std::ranges::find(only_theirs, start) != only_theirs.end();
            });
            expected.insert(expected.end(), only_ours.begin(), only_ours.end());
            std::ranges::sort(expected);

            const auto imported = import_file(file, pc_zone);
            EXPECT_EQ(imported.summary, summary) << file << " on a PC in " << pc_zone_name;
            EXPECT_EQ(imported.starts, expected) << file << " on a PC in " << pc_zone_name;
        }
    }
}

/// What the Month view shows of the year 2025, one "2025-01-06 15:00" for each chip, in order.
std::vector<std::string> month_view_of_2025(Rig& rig)
{
    std::vector<std::string> shown;
    for (int month = 1; month <= months_per_year; ++month) {
        const auto grid =
            must(rig.call("calendar", json::Object{{"view", "month"}, {"day", fmt::format("2025-{:02}-01", month)}}));
        for (const auto& day : *grid["days"].as_array()) {
            if (day["other"] == true)
                continue;
            for (const auto& chip : *day["chips"].as_array())
                shown.push_back(fmt::format("{} {}", *day["date"].as_string(), *chip["time"].as_string()));
        }
    }
    return shown;
}

TEST(Producers, RepeatEverySeriesOnTheClockThatItsFileNames)
{
    // A weekly series at 15:00 through 2025, on the clock of the zone that the TZID names.
    const std::pair<std::string_view, std::string_view> clocks[] = {
        {";TZID=US/Eastern", "America/New_York"},
        {";TZID=US/Pacific", "America/Los_Angeles"},
        {";TZID=Asia/Calcutta", "Asia/Kolkata"},
        {";TZID=Europe/Kiev", "Europe/Kyiv"},
        {";TZID=GB", "Europe/London"},
        {";TZID=CET", "CET"},
        {";TZID=EST5EDT", "EST5EDT"},
        {";TZID=Etc/GMT-3", "Etc/GMT-3"},
        {";TZID= Europe/Paris ", "Europe/Paris"},
        {"", "UTC"},
    };
    for (const auto pc_zone_name : {"America/New_York", "Europe/Berlin"}) {
        for (const auto& [tzid, clock_name] : clocks) {
            const auto start = tzid.empty() ? "20250106T150000Z" : "20250106T150000";
            const auto file =
                fmt::format("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:weekly\r\nSUMMARY:Weekly\r\n"
                            "DTSTART{}:{}\r\nRRULE:FREQ=WEEKLY;COUNT=52\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                            tzid, start);
            Rig rig("2025-01-01T00:00:00", pc_zone_name);
            must(rig.call("import_ics_text", json::Object{{"name", "weekly.ics"}, {"text", file}}));

            const auto pc_zone = zones::Zone::find(pc_zone_name).value();
            const auto clock = zones::Zone::find(clock_name).value();
            std::vector<std::string> meant;
            for (int week = 0; week < 52; ++week) {
                const auto here = pc_zone.clock_at(
                    zones::zone_to_utc(clock, DateTime(2025, 1, 6, 15, 0, 0) + week * days_per_week * seconds_per_day)
                        .value());
                meant.push_back(fmt::format("{} {:02}:{:02}", iso_date(Date(here)), here.hour(), here.minute()));
            }
            EXPECT_EQ(month_view_of_2025(rig), meant) << "DTSTART" << tzid << " on a PC in " << pc_zone_name;
        }
    }
}

} // namespace
} // namespace tavix::test
