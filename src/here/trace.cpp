/*
 * Turns a trace answer into a country and a zone in it: the country is read from the text, then
 * matched against the PC's zone and, failing that, the zone table.
 */
#include "here/trace.h"

#include "base/text.h"
#include "zones/places.h"

#include <algorithm>

namespace tavix::here {
namespace {

std::optional<std::string_view> country_in(std::string_view trace)
{
    constexpr std::string_view key = "loc=";
    // The first line with the key wins, and "loc= TH" gives "TH".
    for (const auto line : text::lines(trace)) {
        if (line.starts_with(key))
            return text::trim(line.substr(key.size()));
    }
    return std::nullopt;
}

std::optional<std::string_view> zone_for_country(std::string_view country)
{
    const auto zones = zones::load_zones();
    const auto found = std::ranges::find(zones, country, &zones::ZoneEntry::country);
    return found == zones.end() ? std::nullopt : std::optional(found->zone);
}

} // namespace

std::optional<store::Spot> place_from_trace(std::string_view trace, std::string_view pc_zone)
{
    const auto country = country_in(trace);
    if (!country)
        return std::nullopt;
    // With "TH", a PC in Asia/Bangkok keeps its zone; one in Europe/Berlin gets the first listed
    // for TH.
    const auto zone = zones::zone_country(pc_zone) == country ? pc_zone : zone_for_country(*country);
    if (!zone)
        return std::nullopt;
    return store::Spot{.country = std::string(*country), .zone = std::string(*zone)};
}

} // namespace tavix::here
