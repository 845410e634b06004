#pragma once

#include "base/clock.h"
#include "base/language.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Countries and cities: which country a zone lies in, and what both are called in each language.
namespace tavix::zones {

/// One line of the zone table.
struct ZoneEntry {
    std::string_view country; ///< ISO 3166 alpha-2 code
    std::string_view zone;    ///< IANA name
    std::string_view comment; ///< tells a country's zones apart; English only, often empty
};

/// Every zone of the world, by English country name; a country's zones keep the table's order.
std::span<const ZoneEntry> load_zones();

/// The country of a zone of the table. Links such as "US/Eastern", and "UTC", have none.
std::optional<std::string_view> zone_country(std::string_view zone);

/// The place of the table that a zone name stands for: the zone itself when the table has it, else the
/// zone of the table that keeps the same zone in the Unicode zone data ("Iceland" is Atlantic/Reykjavik,
/// though the database links it to Africa/Abidjan), else the zone that the database links the name
/// to. None for a clock that stands for no country, such as "EST" or "Etc/GMT+5" where the database
/// keeps them as zones of their own.
std::optional<ZoneEntry> place_of_zone(std::string_view name);

/// None for a code that is no country's.
std::optional<std::string_view> country_name(std::string_view code, Language language);

/// The country's place in that language's alphabetical order of countries; always 0 in English.
std::size_t country_position(std::string_view code, Language language);

/// The English city of a zone name: "America/Argentina/Buenos_Aires" gives "Buenos Aires".
std::string city_from_zone(std::string_view zone);

/// The city of a zone name in that language; for a clock such as "Etc/GMT+5", its offset ("UTC−05:00").
std::string city_name(std::string_view zone, Language language);

/// The flag of a country code, as regional indicators. Only capital letters count.
std::string flag_emoji(std::string_view code);

/// A place on one line, with the zone's offset at `now`: "🇹🇭 Thailand · Bangkok (UTC+07:00)".
std::string zone_text(const ZoneEntry& place, Language language, Instant now);

} // namespace tavix::zones
