#include "base/text.h"
#include "ics/time_reader.h"
#include "ics/values.h"
#include "ics/zone_rules.h"
#include "zones/places.h"

#include <algorithm>

namespace tavix::ics {
namespace {

/// How many years from an event's start its zone must agree with the calendar's description.
constexpr std::int64_t agreeing_years = 10;
/// A calendar far beyond any real one keeps its own descriptions for the rest.
constexpr std::size_t max_matches = 256;

/// A time on a zone's clock, and the instant that a calendar's description gives it.
struct Sample {
    DateTime local;
    Instant instant;
};

/// Times around each change that the description makes, then one a week: a zone that shows the same
/// at all of them changes on the same days, near enough the same hour.
std::vector<Sample> samples_of(const ZoneRules& rules, std::int64_t first_year)
{
    std::vector<DateTime> times;
    for (auto year = first_year; year < first_year + agreeing_years; ++year) {
        for (const auto change : rules.changes_in(year)) {
            times.push_back(change - seconds_per_hour);
            times.push_back(change + seconds_per_hour);
        }
    }
    const auto weeks_from = DateTime(Date(first_year, 1, 1)) + seconds_per_day / 2;
    for (auto time = weeks_from; time.year() < first_year + agreeing_years;
         time = time + days_per_week * seconds_per_day)
        times.push_back(time);

    std::vector<Sample> samples;
    for (const auto time : times) {
        const auto offset = rules.offset_at(time);
        if (!offset)
            return {};
        samples.push_back({time, zones::utc_instant(time - *offset)});
    }
    return samples;
}

bool agrees(zones::Zone zone, const std::vector<Sample>& samples)
{
    return std::ranges::all_of(
        samples, [&](const Sample& sample) { return zone.first_instant(sample.local) == sample.instant; });
}

} // namespace

ZoneTable::ZoneTable(const Component& calendar, zones::Zone pc_zone)
    : m_pc_zone(pc_zone)
{
    for (const auto& child : calendar.children) {
        if (child.name != "VTIMEZONE")
            continue;
        // Here the name is a TEXT value with escapes; the parameters that refer to it have none.
        auto name = text_value(child, "TZID");
        if (!name)
            continue;
        const auto location = text_value(child, "X-LIC-LOCATION");
        m_own.insert_or_assign(std::move(*name),
                               Own{.rules = ZoneRules(child), .location = location.and_then(zone_of_tzid)});
    }
}

const ZoneRules* ZoneTable::rules(std::string_view tzid) const
{
    const auto own = m_own.find(tzid);
    return own == m_own.end() ? nullptr : &own->second.rules;
}

std::optional<zones::Zone> ZoneTable::zone_of(std::string_view tzid, std::int64_t year) const
{
    auto named = m_by_name.find(tzid);
    if (named == m_by_name.end())
        named = m_by_name.emplace(tzid, zone_of_tzid(tzid)).first;
    if (named->second)
        return named->second;

    const auto own = m_own.find(tzid);
    if (own == m_own.end())
        return std::nullopt;
    if (own->second.location)
        return own->second.location;
    auto& by_year = own->second.by_year;
    if (const auto matched = by_year.find(year); matched != by_year.end())
        return matched->second;
    if (m_matches >= max_matches)
        return std::nullopt;
    ++m_matches;
    return by_year[year] = matching_zone(own->second, tzid, year);
}

/// The PC's zone when it agrees, since that is the likeliest, then a zone of the region that the name
/// begins with, then the zone that stands for a common kind of local time (Paris for Central European
/// Time, rather than the first such zone in the table's order), then any zone of the table.
std::optional<zones::Zone> ZoneTable::matching_zone(const Own& own, std::string_view tzid, std::int64_t year) const
{
    const auto samples = samples_of(own.rules, year);
    if (samples.empty())
        return std::nullopt;
    if (zones::zone_country(m_pc_zone.name()) && agrees(m_pc_zone, samples))
        return m_pc_zone;

    const auto name = text::trim(tzid);
    const auto region = name.substr(name.starts_with('/') ? 1 : 0);
    const auto prefix = region.substr(0, region.find('/') + 1);
    const bool has_region = prefix.size() > 1 && prefix.ends_with('/');
    if (has_region) {
        for (const auto& entry : zones::load_zones()) {
            if (!entry.zone.starts_with(prefix))
                continue;
            if (const auto zone = zones::Zone::find(entry.zone); zone && agrees(*zone, samples))
                return zone;
        }
    }
    for (const auto zone : zones::Zone::references()) {
        if (zones::zone_country(zone.name()) && agrees(zone, samples))
            return zone;
    }
    for (const auto& entry : zones::load_zones()) {
        if (const auto zone = zones::Zone::find(entry.zone); zone && agrees(*zone, samples))
            return zone;
    }
    return std::nullopt;
}

} // namespace tavix::ics
