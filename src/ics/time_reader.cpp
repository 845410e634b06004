#include "ics/time_reader.h"

#include "base/text.h"
#include "ics/stamps.h"
#include "zones/places.h"

namespace tavix::ics {

namespace {

/// What follows the `parts`-th "/" from the end, when there are that many.
std::optional<std::string_view> last_parts(std::string_view tzid, int parts)
{
    auto slash = tzid.size();
    for (int part = 0; part < parts; ++part) {
        slash = slash == 0 ? std::string_view::npos : tzid.rfind('/', slash - 1);
        if (slash == std::string_view::npos)
            return std::nullopt;
    }
    return tzid.substr(slash + 1);
}

/// A link such as "US/Eastern", "Asia/Calcutta" or "Iceland" keeps the clock of the zone that it
/// stands for, and that zone is the one that the zone table places in a country. A clock of no
/// country, such as "EST", stays as it is.
zones::Zone in_its_country(zones::Zone zone)
{
    const auto place = zones::place_of_zone(zone.name());
    return place.and_then([](const zones::ZoneEntry& entry) { return zones::Zone::find(entry.zone); }).value_or(zone);
}

/// The zone of the database that a TZID names as a whole or by its last parts.
std::optional<zones::Zone> database_zone_of(std::string_view tzid)
{
    if (const auto zone = zones::Zone::find(tzid))
        return in_its_country(*zone);
    // "America/Argentina/Buenos_Aires" has three parts.
    for (const int parts : {3, 2}) {
        if (const auto zone = last_parts(tzid, parts).and_then(zones::Zone::find))
            return in_its_country(*zone);
    }
    return std::nullopt;
}

/// The Windows id that a TZID spells: as a whole, or as its last part in any case.
std::optional<std::string> windows_id_named(std::string_view tzid)
{
    if (zones::Zone::of_windows_id(tzid))
        return std::string(tzid);
    // "tzone://Microsoft/Eastern Standard Time" and "tzone://Microsoft/Utc", as some mail servers write a Windows id.
    return last_parts(tzid, 1).and_then(zones::Zone::windows_id_in_any_case);
}

} // namespace

std::optional<zones::Zone> zone_of_tzid(std::string_view tzid)
{
    tzid = text::trim(tzid);
    if (const auto zone = database_zone_of(tzid))
        return zone;
    return windows_id_named(tzid).and_then(zones::Zone::of_windows_id);
}

std::optional<std::string> windows_id_of_tzid(std::string_view tzid)
{
    tzid = text::trim(tzid);
    return database_zone_of(tzid) ? std::nullopt : windows_id_named(tzid);
}

std::optional<std::string_view> tzid_of(const Property& property)
{
    return find_param(property, "TZID").transform([](std::string_view tzid) { return text::trim(tzid); });
}

std::int64_t written_year(std::string_view value)
{
    value = text::trim(value);
    return parse_date_stamp(value.substr(0, std::min<std::size_t>(value.size(), 8)))
        .transform([](Date date) { return date.year(); })
        .value_or(0);
}

TimeReader::TimeReader(const Property& property, const ZoneTable& table, zones::Zone event_clock, Years years)
    : m_event_clock(event_clock)
{
    const auto tzid = tzid_of(property);
    if (!tzid) {
        m_zone = table.calendar_zone(years);
        return;
    }
    m_zone = table.zone_of(*tzid, years);
    m_rules = table.rules(*tzid);
}

std::optional<When> TimeReader::parse_when(std::string_view value) const
{
    value = text::trim(value);
    if (const auto date = parse_date_stamp(value))
        return When{.local = *date, .written = *date, .is_date = true};
    const bool is_utc = is_utc_stamp(value);
    const auto written = parse_time_stamp(without_utc_mark(value));
    if (!written)
        return std::nullopt;
    const auto local = to_event_clock(*written, is_utc);
    if (!fits_a_stamp(local))
        return std::nullopt;
    return When{.local = local, .written = *written, .is_utc = is_utc};
}

std::optional<Instant> TimeReader::instant_at(std::string_view value) const
{
    const auto when = parse_when(value);
    if (!when || when->is_date)
        return std::nullopt;
    if (when->is_utc)
        return zones::utc_instant(when->written);
    if (const auto instant = instant_of(when->written))
        return instant;
    return zones::zone_to_utc(m_event_clock, when->local);
}

std::optional<Instant> TimeReader::instant_as_written(DateTime written, bool is_utc) const
{
    if (is_utc)
        return zones::utc_instant(written);
    if (const auto instant = instant_of(written))
        return instant;
    return zones::zone_to_utc(m_event_clock, written);
}

bool TimeReader::is_on_event_clock(bool is_utc) const
{
    if (is_utc)
        return m_event_clock == zones::Zone::utc();
    return m_zone ? *m_zone == m_event_clock : m_rules == nullptr;
}

std::optional<DateTime> TimeReader::as_written(DateTime local, bool is_utc) const
{
    if (is_on_event_clock(is_utc))
        return local;
    const auto instant = zones::zone_to_utc(m_event_clock, local);
    if (!instant)
        return std::nullopt;
    if (is_utc)
        return zones::utc_clock(*instant);
    return m_zone ? std::optional(m_zone->clock_at(*instant)) : std::nullopt;
}

DateTime TimeReader::to_event_clock(DateTime written, bool is_utc) const
{
    if (!is_utc && m_zone == m_event_clock)
        return written;
    const auto instant = is_utc ? zones::utc_instant(written) : instant_of(written);
    return instant ? m_event_clock.clock_at(*instant) : written;
}

std::optional<Instant> TimeReader::instant_of(DateTime written) const
{
    if (m_zone)
        return m_zone->first_instant(written);
    const auto offset = m_rules ? m_rules->offset_at(written) : std::nullopt;
    return offset.transform([&](int seconds) { return zones::utc_instant(written - seconds); });
}

} // namespace tavix::ics
