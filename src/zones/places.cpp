/*
 * Turns the embedded tables of countries, zones and translations into names, flags and whole lines
 * of text for places. Each table is parsed at its first use and kept in a static for the rest of
 * the run; rows hold views into the embedded text, which must therefore stay where it is. Names
 * come from a translation where there is one, and otherwise from the English table or the zone's
 * own name.
 */
#include "zones/places.h"

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "embedded/places.h"
#include "zones/zone.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

namespace tavix::zones {

namespace {

/// For each country code, zone name and "#order": its text in every language but English.
using Names = std::map<std::string, std::vector<std::string>, std::less<>>;
using CountryNames = std::map<std::string_view, std::string_view>;

std::string_view table_text(std::string_view file)
{
    // A file that is not embedded reads as empty text, so its table has no rows.
    return embedded::places().find(file).value_or("");
}

/// The lines of a tab-separated table that have at least that many columns.
std::vector<std::vector<std::string_view>> table_rows(std::string_view file, std::size_t columns)
{
    std::vector<std::vector<std::string_view>> rows;
    for (const auto line : text::lines(table_text(file))) {
        // Lines that start with "#" are left out. Columns beyond the number asked for are kept,
        // which is how a zone's optional comment in the fourth gets through.
        if (auto row = text::split(line, '\t'); !line.starts_with('#') && row.size() >= columns)
            rows.push_back(std::move(row));
    }
    return rows;
}

const CountryNames& english_countries()
{
    static const auto countries = [] {
        CountryNames names;
        for (const auto& row : table_rows("iso3166.tab", 2))
            names[row[0]] = row[1];
        return names;
    }();
    return countries;
}

const Names& translated_names()
{
    static const auto names = [] {
        auto parsed = json::from_text<Names>(table_text("names.json"));
        // A throw leaves the static unset, so the next call parses again.
        if (!parsed)
            throw std::logic_error("names.json: " + parsed.error().text);
        return *std::move(parsed);
    }();
    return names;
}

/// None where the English name serves.
std::optional<std::string_view> translated_name(std::string_view key, Language language)
{
    if (language == Language::English)
        return std::nullopt;
    const auto& names = translated_names();
    const auto found = names.find(key);
    // The columns leave out English, so the language of value 1 reads column 0. The order of the
    // enum must therefore match that of the columns.
    const auto column = static_cast<std::size_t>(language) - 1;
    // A missing key, a row that is too short and an empty cell all fall back to English.
    if (found == names.end() || column >= found->second.size() || found->second[column].empty())
        return std::nullopt;
    return found->second[column];
}

std::string offset_text(std::string_view zone_name, Instant now)
{
    const auto zone = Zone::find(zone_name);
    if (!zone)
        return {};
    const auto offset = zone->offset_at(now);
    // The sign is written apart, so hours and minutes are worked out from the absolute value:
    // −12600 seconds are 210 minutes, which gives "UTC−03:30". An unknown zone gives an empty
    // text.
    const auto minutes = std::abs(offset) / seconds_per_minute;
    return fmt::format("UTC{}{:02}:{:02}", offset < 0 ? "−" : "+", minutes / minutes_per_hour,
                       minutes % minutes_per_hour);
}

} // namespace

std::span<const ZoneEntry> load_zones()
{
    static const auto zones = [] {
        std::vector<ZoneEntry> entries;
        for (const auto& row : table_rows("zone.tab", 3))
            entries.push_back({.country = row[0], .zone = row[2], .comment = row.size() > 3 ? row[3] : ""});
        // The sort is stable, so the zones of one country keep the table's order. A code without a
        // name sorts by the code itself.
        std::ranges::stable_sort(entries, {}, [](const ZoneEntry& entry) {
            return country_name(entry.country, Language::English).value_or(entry.country);
        });
        return entries;
    }();
    return zones;
}

// Knows only names that stand in the table; `place_of_zone` also follows other names for the same
// zone.
std::optional<std::string_view> zone_country(std::string_view zone)
{
    const auto zones = load_zones();
    const auto found = std::ranges::find(zones, zone, &ZoneEntry::zone);
    return found == zones.end() ? std::nullopt : std::optional(found->country);
}

// Tries the exact name first, then an entry with the same Unicode id, and last the zone that the
// name is a link to.
std::optional<ZoneEntry> place_of_zone(std::string_view name)
{
    const auto zones = load_zones();
    const auto entry_of = [&](std::string_view zone) {
        const auto found = std::ranges::find(zones, zone, &ZoneEntry::zone);
        return found == zones.end() ? std::nullopt : std::optional(*found);
    };
    if (const auto entry = entry_of(name))
        return entry;

    static const auto by_unicode_id = [] {
        std::map<std::string, ZoneEntry, std::less<>> entries;
        for (const auto& entry : load_zones()) {
            // Where zones share an id, `try_emplace` keeps the first in the sorted list. Zones
            // without an id are left out, or a name that has none would match one of them.
            if (auto id = unicode_zone_id(entry.zone); !id.empty())
                entries.try_emplace(std::move(id), entry);
        }
        return entries;
    }();
    if (const auto same = by_unicode_id.find(unicode_zone_id(name)); same != by_unicode_id.end())
        return same->second;

    const auto zone = Zone::find(name);
    return zone ? entry_of(zone->target().name()) : std::nullopt;
}

std::optional<std::string_view> country_name(std::string_view code, Language language)
{
    // The English table decides which codes exist: one that is missing there gives none, even if
    // it has a translation.
    const auto found = english_countries().find(code);
    if (found == english_countries().end())
        return std::nullopt;
    return translated_name(code, language).value_or(found->second);
}

// The "#order" text lists country codes, parted by spaces, in the order for that language. A code
// that is not listed gives 0, the same as the first one, and English, which has no such text,
// gives 0 for every code.
std::size_t country_position(std::string_view code, Language language)
{
    const auto codes = text::split(translated_name("#order", language).value_or(""), ' ');
    const auto found = std::ranges::find(codes, code);
    return found == codes.end() ? 0 : static_cast<std::size_t>(found - codes.begin());
}

std::string city_from_zone(std::string_view zone)
{
    // "America/Argentina/Buenos_Aires" gives "Buenos Aires"; a name without a slash is kept whole.
    std::string city(zone.substr(zone.rfind('/') + 1)); // npos + 1 is 0
    std::ranges::replace(city, '_', ' ');
    return city;
}

std::string city_name(std::string_view zone, Language language)
{
    // "Etc/GMT+5" keeps the clock five hours behind UTC, as POSIX writes it: what it stands for is
    // told as an offset.
    constexpr std::string_view fixed_clock = "Etc/GMT";
    // Any instant serves, as such a zone never changes its offset: "Etc/GMT+5" gives "UTC−05:00".
    // Without a sign, as in "Etc/GMT", the name takes the usual way below.
    if (zone.starts_with(fixed_clock) && zone.size() > fixed_clock.size() &&
        (zone[fixed_clock.size()] == '+' || zone[fixed_clock.size()] == '-'))
        return offset_text(zone, Instant{});

    const auto name = translated_name(zone, language);
    return name ? std::string(*name) : city_from_zone(zone);
}

std::string flag_emoji(std::string_view code)
{
    constexpr char32_t regional_indicator_a = 0x1F1E6;
    std::string flag;
    for (const char letter : code) {
        // "F" is 5 after "A", so it becomes 0x1F1E6 + 5 = 0x1F1EB; a pair of such characters is
        // shown as one flag. Anything but a capital letter is dropped, so a lower-case code gives
        // an empty text.
        if (letter >= 'A' && letter <= 'Z')
            utf8::append(flag, regional_indicator_a + static_cast<char32_t>(letter - 'A'));
    }
    return flag;
}

std::string zone_text(const ZoneEntry& place, Language language, Instant now)
{
    auto city = city_name(place.zone, language);
    // The table's comments are in English, so other languages go without them.
    if (language == Language::English && !place.comment.empty())
        city.append(", ").append(place.comment);
    // In winter, Paris reads in English as its flag and then "France · Paris (UTC+01:00)".
    return fmt::format("{} {} · {} ({})", flag_emoji(place.country),
                       country_name(place.country, language).value_or(place.country), city,
                       offset_text(place.zone, now));
}

} // namespace tavix::zones
