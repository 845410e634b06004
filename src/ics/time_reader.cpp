#include "ics/time_reader.h"

#include "base/text.h"
#include "ics/stamps.h"

namespace tavix::ics {

std::optional<zones::Zone> zone_of_tzid(std::string_view tzid)
{
    if (const auto zone = zones::Zone::find(tzid))
        return zone;

    const auto last_slash = tzid.rfind('/');
    if (last_slash == std::string_view::npos)
        return std::nullopt;
    const auto slash_before = tzid.substr(0, last_slash).rfind('/');
    if (slash_before == std::string_view::npos)
        return std::nullopt;
    return zones::Zone::find(tzid.substr(slash_before + 1));
}

TimeReader::TimeReader(const Property& property, const ZoneTable& table, zones::Zone event_clock)
    : m_event_clock(event_clock)
    , m_dates_only(find_param(property, "VALUE") == "DATE")
{
    const auto tzid = find_param(property, "TZID");
    if (!tzid)
        return;
    m_zone = zone_of_tzid(*tzid);
    if (const auto own = table.find(*tzid); own != table.end())
        m_rules = &own->second;
}

std::optional<When> TimeReader::parse_when(std::string_view value) const
{
    value = text::trim(value);
    if (const auto date = parse_date_stamp(value))
        return When{.local = *date, .written = *date, .is_date = true};
    if (m_dates_only)
        return std::nullopt;

    const bool is_utc = value.ends_with('Z');
    const auto written = parse_time_stamp(value.substr(0, value.find_last_not_of('Z') + 1));
    if (!written)
        return std::nullopt;
    const auto local = to_event_clock(*written, is_utc);
    if (!fits_a_stamp(local))
        return std::nullopt;
    return When{.local = local, .written = *written, .is_utc = is_utc};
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
