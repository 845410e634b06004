/*
 * Checks how time zones are found by name and how they are told to a person as a country, a city
 * and an offset. The zone tests accept exact database names and Windows ids. The place tests build
 * on the table of zones, which gives a zone its country, and lead old names back to an entry of
 * it. Offsets are taken at one fixed instant, so the results do not depend on the day of the run.
 */
#include "zones/places.h"
#include "zones/zone.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

namespace tavix::zones {
namespace {

// In January New York is on its winter time, hence UTC−05:00 in the texts below; in July it would
// be −04:00.
const auto january = utc_instant(DateTime(2026, 1, 15));

TEST(Zone, KnowsOnlyTheDatabasesExactNames)
{
    // An old name is still accepted: 19,800 seconds are five and a half hours.
    EXPECT_EQ(Zone::find("Asia/Calcutta").value().offset_at(january), 19'800);
    // None of these may pass: wrong case, a folder, other files of the database, paths that lead
    // out of it, and a name made up from an offset.
    for (const auto* name : {"", "europe/berlin", "Europe", "tzdata.zi", "localtime", "/etc/localtime",
                             "../zoneinfo/UTC", "Fixed/UTC+01:00:00"})
        EXPECT_FALSE(Zone::find(name)) << name;
}

TEST(Zone, KnowsWindowsZoneIdsByTheNamesOfTheZoneTable)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"W. Europe Standard Time", "Europe/Berlin"},
        {"Pacific Standard Time", "America/Los_Angeles"},
        {"India Standard Time", "Asia/Kolkata"},
        {"FLE Standard Time", "Europe/Kyiv"},
        {"pacific standard time", ""},
        {"Europe/Berlin", ""},
        {"", ""},
    };
    // An id that is not known reads as an empty name here, so both kinds of case share one
    // comparison.
    for (const auto& [id, zone] : cases)
        EXPECT_EQ(Zone::of_windows_id(id).transform([](Zone found) { return found.name(); }).value_or(""), zone) << id;
}

TEST(Places, AreToldWithFlagCountryCityAndOffset)
{
    const ZoneEntry new_york{"US", "America/New_York", "Eastern (most areas)"};
    EXPECT_EQ(zone_text(new_york, Language::English, january),
              "🇺🇸 United States · New York, Eastern (most areas) (UTC−05:00)");
    // The remark on the area is English, so the German text leaves it out.
    EXPECT_EQ(zone_text(new_york, Language::German, january), "🇺🇸 Vereinigte Staaten · New York (UTC−05:00)");
    EXPECT_EQ(zone_text({"TH", "Asia/Bangkok"}, Language::Japanese, january), "🇹🇭 タイ · バンコク (UTC+07:00)");
    EXPECT_EQ(zone_text({"CA", "America/St_Johns"}, Language::English, january), "🇨🇦 Canada · St Johns (UTC−03:30)");
    // Unknown input still gives a text: no flag, the code in place of the country, the city from
    // the zone's name with its underscore as a space, and an empty offset.
    EXPECT_EQ(zone_text({"xx", "No/Such_Place"}, Language::Thai, january), " xx · Such Place ()");
}

TEST(Places, OnlyZonesOfTheTableHaveACountry)
{
    EXPECT_EQ(zone_country("America/New_York"), "US");
    // The table lists current names, so an old one has no country here; finding its place is the
    // work of place_of_zone.
    EXPECT_FALSE(zone_country("US/Eastern"));
    EXPECT_EQ(load_zones().front().zone, "Asia/Kabul");
    EXPECT_EQ(load_zones().back().country, "AX");
}

TEST(Places, OfAnOldNameAreThoseOfTheCountryThatItNames)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Europe/Berlin", "DE Europe/Berlin"},
        {"US/Eastern", "US America/New_York"},
        {"Asia/Calcutta", "IN Asia/Kolkata"},
        // The database links these to a zone of another country that keeps the same clock.
        {"Iceland", "IS Atlantic/Reykjavik"},
        {"Pacific/Yap", "FM Pacific/Chuuk"},
        {"Atlantic/Jan_Mayen", "SJ Arctic/Longyearbyen"},
        {"America/Coral_Harbour", "CA America/Atikokan"},
        // Clocks of no country, which this database keeps as zones of their own.
        {"Etc/GMT+5", ""},
        {"EST", ""},
        {"MST", ""},
        {"UTC", ""},
        {"No/Such_Place", ""},
    };
    // No place reads as an empty text, which is what the clocks without a country expect.
    for (const auto& [name, place] : cases) {
        const auto found = place_of_zone(name);
        EXPECT_EQ(found ? fmt::format("{} {}", found->country, found->zone) : "", place) << name;
    }
    // POSIX writes the clock five hours behind UTC as "GMT+5".
    EXPECT_EQ(city_name("Etc/GMT+5", Language::English), "UTC−05:00");
    // The sign is turned the other way too: "GMT-14" is ahead of UTC. A name without such an
    // offset, like EST below, stays as it is.
    EXPECT_EQ(city_name("Etc/GMT-14", Language::German), "UTC+14:00");
    EXPECT_EQ(city_name("EST", Language::English), "EST");
}

TEST(Places, EveryCountryHasANameAndAPlaceOfItsOwnInTheOrder)
{
    std::set<std::string_view> countries;
    std::set<std::size_t> positions;
    for (const auto& entry : load_zones()) {
        // A country with several zones counts once, at its first entry.
        if (!countries.insert(entry.country).second)
            continue;
        EXPECT_NE(country_name(entry.country, Language::Arabic), country_name(entry.country, Language::English));
        positions.insert(country_position(entry.country, Language::Arabic));
    }
    // Two countries at one position would leave fewer positions than countries.
    EXPECT_EQ(positions.size(), countries.size());
}

} // namespace
} // namespace tavix::zones
