#include "base/text.h"
#include "ics/time_reader.h"
#include "ics/values.h"
#include "ics/zone_rules.h"
#include "zones/places.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace tavix::ics {
namespace {

/// How many different descriptions a calendar may have matched; a calendar far beyond any real one
/// keeps its own descriptions for the rest.
constexpr std::size_t max_matches = 256;
/// How many times a calendar may hold a description against the zones that it matched in other years.
constexpr std::size_t max_rematches = 16 * max_matches;
/// How many starts of counted series a calendar may walk: a thousand series of a hundred starts.
constexpr std::size_t max_counted_starts = 100'000;
/// The longest TZID whose words are searched for cities: the names that programs write are far shorter.
constexpr std::size_t max_named_length = 256;

/// A time on a zone's clock, and the instant that it stands for.
struct Sample {
    DateTime local;
    Instant instant;
};

/// A time to check a description at: one that its clock skips as it goes forward, as the hour after a jump of
/// more than an hour, stands for no instant, so the check is made an hour after the clock shows again. A time
/// that it shows twice as it goes back stands for the first, as for a zone of the database.
DateTime shown_time(const ZoneRules& rules, DateTime time)
{
    const auto shown = rules.skipped_until(time);
    return shown ? *shown + seconds_per_hour : time;
}

/// Times around each change that the description makes, then one a week: a zone that shows the same
/// at all of them changes on the same days, near enough the same hour.
std::vector<Sample> samples_of(const ZoneRules& rules, Years years)
{
    std::vector<DateTime> times;
    for (auto year = years.first; year <= years.last; ++year) {
        for (const auto change : rules.changes_in(year)) {
            times.push_back(change - seconds_per_hour);
            times.push_back(shown_time(rules, change + seconds_per_hour));
        }
    }
    const auto weeks_from = DateTime(Date(years.first, 1, 1)) + seconds_per_day / 2;
    for (auto time = weeks_from; time.year() <= years.last; time = time + days_per_week * seconds_per_day)
        times.push_back(shown_time(rules, time));

    std::vector<Sample> samples;
    for (const auto time : times) {
        const auto offset = rules.offset_at(time);
        if (!offset)
            return {};
        samples.push_back({time, zones::utc_instant(time - *offset)});
    }
    return samples;
}

/// The samples of a description that dates its changes, from an hour before the first change of
/// offset that it makes in those years to an hour after the last: none when it makes none there.
std::vector<Sample> samples_within_changes(const ZoneRules& rules, Years years)
{
    std::optional<DateTime> first;
    std::optional<DateTime> last;
    for (auto year = years.first; year <= years.last; ++year) {
        for (const auto change : rules.changes_in(year)) {
            const auto after = shown_time(rules, change + seconds_per_hour);
            if (rules.offset_at(change - seconds_per_hour) == rules.offset_at(after))
                continue;
            first = std::min(first.value_or(change), change);
            last = std::max(last.value_or(change), change);
        }
    }
    if (!first)
        return {};
    auto samples = samples_of(rules, years);
    const auto after_last = shown_time(rules, *last + seconds_per_hour);
    std::erase_if(samples, [&](const Sample& sample) {
        return sample.local < *first - seconds_per_hour || sample.local > after_last;
    });
    return samples;
}

/// The same of a zone of the database.
std::vector<Sample> samples_of(zones::Zone zone, Years years)
{
    const auto from = zones::utc_instant(DateTime(Date(years.first, 1, 1)));
    const auto to = zones::utc_instant(DateTime(Date(years.last + 1, 1, 1)));
    constexpr std::chrono::hours hour(1);
    std::vector<Instant> instants;
    for (const auto change : zone.changes(from, to)) {
        instants.push_back(change - hour);
        instants.push_back(change + hour);
    }
    constexpr std::chrono::days week(days_per_week);
    for (auto instant = from + std::chrono::hours(hours_per_day / 2); instant < to; instant += week)
        instants.push_back(instant);

    std::vector<Sample> samples;
    samples.reserve(instants.size());
    for (const auto instant : instants)
        samples.push_back({zone.clock_at(instant), instant});
    return samples;
}

bool agrees(zones::Zone zone, const std::vector<Sample>& samples)
{
    return std::ranges::all_of(
        samples, [&](const Sample& sample) { return zone.first_instant(sample.local) == sample.instant; });
}

bool keeps_utc(const std::vector<Sample>& samples)
{
    return agrees(zones::Zone::utc(), samples);
}

/// Whether the samples keep one offset from UTC.
bool keeps_one_offset(const std::vector<Sample>& samples)
{
    const auto offset = [](const Sample& sample) { return sample.local - zones::utc_clock(sample.instant); };
    return !samples.empty() && std::ranges::all_of(samples, [&](const Sample& sample) {
        return offset(sample) == offset(samples.front());
    });
}

/// The offset east of UTC, in seconds, that a TZID such as "UTC+05:30", "GMT+5:30", "GMT-3" or "UTC+0545" gives
/// alone, as the clock of a place reads it. None for any other name.
std::optional<int> offset_named(std::string_view tzid)
{
    const auto name = text::trim(tzid);
    constexpr std::size_t prefix = 3;
    if (name.size() < prefix + 2 || (!text::equal_ignoring_ascii_case(name.substr(0, prefix), "UTC") &&
                                     !text::equal_ignoring_ascii_case(name.substr(0, prefix), "GMT")))
        return std::nullopt;
    const auto sign = name[prefix];
    if (sign != '+' && sign != '-')
        return std::nullopt;
    // Hours alone, hours and minutes, or both with a colon between: "5", "05", "0530", "5:30", "05:30".
    auto hours = name.substr(prefix + 1);
    std::string_view minutes = "00";
    if (const auto colon = hours.find(':'); colon != std::string_view::npos) {
        minutes = hours.substr(colon + 1);
        hours = hours.substr(0, colon);
    } else if (hours.size() == 4) {
        minutes = hours.substr(2);
        hours = hours.substr(0, 2);
    }
    const auto is_digits = [](std::string_view digits) {
        return !digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
    };
    if (hours.size() > 2 || minutes.size() != 2 || !is_digits(hours) || !is_digits(minutes))
        return std::nullopt;
    const auto hour = text::to_number<int>(hours).value_or(0);
    const auto minute = text::to_number<int>(minutes).value_or(0);
    constexpr int most_hours = 14;
    if (hour > most_hours || minute >= minutes_per_hour)
        return std::nullopt;
    return static_cast<int>((sign == '-' ? -1 : 1) * (hour * seconds_per_hour + minute * seconds_per_minute));
}

/// Samples of a clock that keeps one offset, as `samples_of` takes them of a description.
std::vector<Sample> samples_of_offset(int offset, Years years)
{
    std::vector<Sample> samples;
    const auto weeks_from = DateTime(Date(years.first, 1, 1)) + seconds_per_day / 2;
    for (auto time = weeks_from; time.year() <= years.last; time = time + days_per_week * seconds_per_day)
        samples.push_back({time, zones::utc_instant(time - offset)});
    return samples;
}

/// "Europe/" of "/Europe/CUSTOM"; empty for a name without a region.
std::string_view region_of(std::string_view tzid)
{
    const auto name = text::trim(tzid);
    const auto region = name.substr(name.starts_with('/') ? 1 : 0);
    const auto prefix = region.substr(0, region.find('/') + 1);
    return prefix.size() > 1 && prefix.ends_with('/') ? prefix : std::string_view();
}

/// A zone of the table and its city, "tokyo" of "Asia/Tokyo" or "kuala lumpur" of "Asia/Kuala_Lumpur", in lower case.
struct City {
    std::string name;
    std::string_view zone;
};

const std::vector<City>& cities()
{
    static const auto all = [] {
        std::vector<City> found;
        for (const auto& entry : zones::load_zones()) {
            const auto zone = entry.zone;
            found.push_back({text::replace_all(text::ascii_lower(zone.substr(zone.rfind('/') + 1)), "_", " "), zone});
        }
        return found;
    }();
    return all;
}

/// Where a city stands in a name in lower case as a word of its own.
std::optional<std::size_t> city_in(std::string_view lowered_name, std::string_view city)
{
    // Whatever the locale: the bytes of a letter beyond ASCII count too.
    const auto is_letter = [](char byte) {
        const auto code = static_cast<unsigned char>(byte);
        return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || code >= 0x80;
    };
    for (auto at = lowered_name.find(city); at != std::string_view::npos; at = lowered_name.find(city, at + 1)) {
        const auto end = at + city.size();
        if ((at == 0 || !is_letter(lowered_name[at - 1])) &&
            (end == lowered_name.size() || !is_letter(lowered_name[end])))
            return at;
    }
    return std::nullopt;
}

} // namespace

/// What a zone is matched by: a name for its times that is the same wherever they are the same, and
/// the times themselves, taken only when that name has not been matched yet.
struct ZoneTable::Samples {
    std::string_view key;
    Years years;
    std::function<std::vector<Sample>()> take;
};

ZoneTable::ZoneTable(const Component& calendar, zones::Zone pc_zone, std::int64_t this_year)
    : m_matching(std::make_shared<Matching>(max_counted_starts))
    , m_pc_zone(pc_zone)
    , m_this_year(this_year)
{
    read_zones(calendar);
}

ZoneTable::ZoneTable(const Component& calendar, const ZoneTable& before)
    : m_matching(before.m_matching)
    , m_pc_zone(before.m_pc_zone)
    , m_this_year(before.m_this_year)
{
    read_zones(calendar);
}

void ZoneTable::read_zones(const Component& calendar)
{
    m_calendar_tzid = text_value(calendar, "X-WR-TIMEZONE");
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
    const auto own = m_own.find(text::trim(tzid));
    return own == m_own.end() ? nullptr : &own->second.rules;
}

const ZoneTable::Named& ZoneTable::named_zone(std::string_view tzid) const
{
    auto named = m_matching->by_name.find(tzid);
    if (named == m_matching->by_name.end()) {
        const auto windows_id = windows_id_of_tzid(tzid);
        named = m_matching->by_name
                    .emplace(tzid, Named{.zone = zone_of_tzid(tzid),
                                         .windows_zones = windows_id ? zones::Zone::all_of_windows_id(*windows_id)
                                                                     : std::vector<zones::Zone>()})
                    .first;
    }
    return named->second;
}

std::optional<zones::Zone> ZoneTable::zone_of(std::string_view tzid, Years years) const
{
    tzid = text::trim(tzid);
    const auto own = m_own.find(tzid);
    if (const auto& named = named_zone(tzid); named.zone)
        return own == m_own.end() ? *named.zone : windows_zone(own->second, named, years);

    if (own == m_own.end())
        return offset_zone(tzid, years);
    if (own->second.location)
        return own->second.location;
    auto& by_years = own->second.by_years;
    if (const auto matched = by_years.find(years); matched != by_years.end())
        return matched->second;
    return by_years[years] = described_zone(own->second, tzid, years);
}

std::optional<zones::Zone> ZoneTable::calendar_zone(Years years) const
{
    return m_calendar_tzid ? zone_of(*m_calendar_tzid, years) : std::nullopt;
}

bool ZoneTable::is_clock_of_its_own(std::string_view tzid, Years years) const
{
    const auto* own = rules(tzid);
    if (!own || zone_of(tzid, years))
        return false;
    const auto samples = samples_of(*own, years);
    // The PC's clock keeps one offset as well, unless it changes its own.
    return !samples.empty() && (!keeps_one_offset(samples) || !keeps_one_offset(samples_of(m_pc_zone, years)));
}

bool ZoneTable::is_matched(std::string_view tzid) const
{
    tzid = text::trim(tzid);
    const auto own = m_own.find(tzid);
    if (own == m_own.end())
        return !named_zone(tzid).zone && offset_named(tzid).has_value();
    if (own->second.location)
        return false;
    const auto& named = named_zone(tzid);
    return !named.zone || named.windows_zones.size() > 1;
}

/// A TZID that gives only an offset and no description, as some programs write, is on the clock of a zone that keeps
/// that offset over the event's years, as a description of that offset alone would be.
std::optional<zones::Zone> ZoneTable::offset_zone(std::string_view tzid, Years years) const
{
    const auto offset = offset_named(tzid);
    if (!offset)
        return std::nullopt;
    // "UTC+0" names UTC's own clock, not that of a place which keeps it, as Iceland does.
    if (*offset == 0)
        return zones::Zone::utc();
    const auto key = fmt::format("offset {}", *offset);
    if (const auto zone = matching_zone(Samples{key, years, [&] { return samples_of_offset(*offset, years); }}, tzid))
        return zone;
    // No place keeps some offsets, as UTC-12, where deadlines "anywhere on Earth" fall: the database's clock of so
    // many whole hours keeps it, its name's sign turned round.
    if (*offset % seconds_per_hour != 0)
        return std::nullopt;
    return zones::Zone::find(fmt::format("Etc/GMT{:+d}", -*offset / seconds_per_hour));
}

/// A Windows id names a zone by a table that lags behind the places whose clocks have changed: Chihuahua's
/// clock went an hour on for good in 2022, while "Mountain Standard Time (Mexico)" kept Mazatlán's. Where the
/// calendar describes another clock over the event's years, the event is in the zone of that id which keeps it.
/// A description that none of them keeps is the stale one, as programs write whose rules have since changed,
/// and the id's own zone holds.
zones::Zone ZoneTable::windows_zone(const Own& own, const Named& named, Years years) const
{
    if (const auto kept = own.by_years.find(years); kept != own.by_years.end())
        return kept->second.value_or(*named.zone);
    auto zones = named.windows_zones;
    std::optional<zones::Zone> found;
    // A calendar far beyond any real one keeps the ids' own zones for the rest.
    auto& checks = m_matching->windows_checks;
    if (zones.size() > 1 && checks.held < max_rematches) {
        ++checks.held;
        const auto samples = samples_of(own.rules, years);
        if (!samples.empty() && !agrees(*named.zone, samples) && checks.searched++ < max_matches) {
            // The PC's zone first, as for any description, then those of a country.
            std::ranges::stable_partition(
                zones, [](zones::Zone zone) { return zones::zone_country(zone.name()).has_value(); });
            std::ranges::stable_partition(zones, [&](zones::Zone zone) { return zone == m_pc_zone; });
            const auto keeping = std::ranges::find_if(zones, [&](zones::Zone zone) { return agrees(zone, samples); });
            if (keeping != zones.end())
                found = *keeping;
        }
    }
    own.by_years[years] = found;
    return found.value_or(*named.zone);
}

std::size_t ZoneTable::take_counted_starts(std::size_t wanted) const
{
    const auto taken = std::min(wanted, m_matching->counted_starts_left);
    m_matching->counted_starts_left -= taken;
    return taken;
}

/// Descriptions that mail programs write from the year 1601 may give only the present rules, which
/// then fit no zone in the years of an older series. One that dates its changes is exact for the years
/// that it covers, and held against those alone. Calendar servers cut such a description down to the
/// changes around the times of their events, some to a single change in those years, so that past its
/// last change there, or before its first, it need not keep the clock of any zone: it is then held
/// against the stretch between them.
std::optional<zones::Zone> ZoneTable::described_zone(const Own& own, std::string_view tzid, Years years) const
{
    const auto over = [&](Years matched) {
        return Samples{own.rules.key(), matched, [&own, matched] { return samples_of(own.rules, matched); }};
    };
    auto zone = matching_zone(over(years), tzid);
    const bool one_set = own.rules.is_one_set_of_rules();
    if (!zone && (!one_set || own.rules.begins_within(years))) {
        const auto within_changes = own.rules.key() + " within its changes";
        zone = matching_zone(
            Samples{within_changes, years, [&own, years] { return samples_within_changes(own.rules, years); }}, tzid);
    }
    if (!zone && one_set && years.first < m_this_year)
        zone = matching_zone(over({m_this_year, m_this_year + years.last - years.first}), tzid);
    return zone;
}

std::optional<zones::Zone> ZoneTable::series_clock(std::optional<std::string_view> tzid, bool is_utc, Years years) const
{
    if (is_utc)
        return zones::Zone::utc();
    const auto zone = tzid ? zone_of(*tzid, years) : calendar_zone(years);
    if (!zone || zones::zone_country(zone->name()))
        return zone;
    const auto key = std::pair(zone->name(), years);
    if (const auto kept = m_matching->series_clocks.find(key); kept != m_matching->series_clocks.end())
        return kept->second;
    const auto clock = keeps_utc(samples_of(*zone, years)) ? zones::Zone::utc() : *zone;
    return m_matching->series_clocks.emplace(key, clock).first->second;
}

const std::vector<zones::Zone>& ZoneTable::named_cities(std::string_view tzid) const
{
    static const std::vector<zones::Zone> none;
    auto& known = m_matching->named_cities;
    if (const auto found = known.find(tzid); found != known.end())
        return found->second;
    // A calendar far beyond any real one searches no more names.
    if (tzid.size() > max_named_length || m_matching->rematches >= max_rematches)
        return none;
    // "Custom/Kuala_Lumpur" names its city as a zone does.
    const auto name = text::replace_all(text::ascii_lower(tzid), "_", " ");
    // Tried first: the PC's zone, then the zones that stand for a kind of time, then the others.
    const auto rank = [&](zones::Zone zone) {
        if (zone == m_pc_zone)
            return 0;
        return std::ranges::find(zones::Zone::references(), zone) != zones::Zone::references().end() ? 1 : 2;
    };
    std::vector<std::tuple<int, std::size_t, zones::Zone>> named;
    for (const auto& city : cities()) {
        const auto at = city_in(name, city.name);
        const auto zone = at ? zones::Zone::find(city.zone) : std::nullopt;
        if (zone && std::ranges::none_of(named, [&](const auto& seen) { return std::get<2>(seen) == *zone; }))
            named.emplace_back(rank(*zone), *at, *zone);
    }
    std::ranges::sort(named, [](const auto& a, const auto& b) {
        return std::pair(std::get<0>(a), std::get<1>(a)) < std::pair(std::get<0>(b), std::get<1>(b));
    });
    std::vector<zones::Zone> zones;
    for (const auto& [rank_of, at, zone] : named)
        zones.push_back(zone);
    return known.emplace(std::string(tzid), std::move(zones)).first->second;
}

/// A zone whose city the name gives, since the event is there; then a zone that the same description
/// matched in other years, so that its events share one zone; then the PC's zone when it agrees, since
/// that is the likeliest, then a zone of the region that the name begins with, then the zone that stands
/// for a common kind of local time (Paris for Central European Time, rather than the first such zone in
/// the table's order), then any zone of the table. Within a region, too, the zone that stands for its
/// kind of time comes first.
std::optional<zones::Zone> ZoneTable::matching_zone(const Samples& samples, std::string_view tzid) const
{
    const auto region = region_of(tzid);
    const auto& named = named_cities(tzid);
    auto names = std::string(region);
    for (const auto zone : named)
        names += fmt::format(" {}", zone.name());
    const auto key = std::tuple(std::string(samples.key), std::move(names), samples.years);
    if (const auto matched = m_matching->matched.find(key); matched != m_matching->matched.end())
        return matched->second;
    // A calendar far beyond any real one keeps its own descriptions for the rest.
    const bool may_search = m_matching->matches < max_matches;
    auto& found_before = m_matching->found[std::string(samples.key)];
    if ((!may_search && found_before.empty()) || m_matching->rematches >= max_rematches)
        return std::nullopt;
    ++m_matching->rematches;
    const auto times = samples.take();
    if (times.empty())
        return m_matching->matched[key] = std::nullopt;
    for (const auto zone : named) {
        if (agrees(zone, times))
            return m_matching->matched[key] = zone;
    }
    for (const auto zone : found_before) {
        if (agrees(zone, times))
            return m_matching->matched[key] = zone;
    }
    if (!may_search)
        return std::nullopt;
    ++m_matching->matches;

    const auto has_country = [](zones::Zone zone) { return zones::zone_country(zone.name()).has_value(); };
    const auto in_region = [&](std::string_view name) { return !region.empty() && name.starts_with(region); };
    const auto find = [&]() -> std::optional<zones::Zone> {
        if (has_country(m_pc_zone) && agrees(m_pc_zone, times))
            return m_pc_zone;
        for (const auto zone : zones::Zone::references()) {
            if (in_region(zone.name()) && has_country(zone) && agrees(zone, times))
                return zone;
        }
        for (const auto& entry : zones::load_zones()) {
            if (!in_region(entry.zone))
                continue;
            if (const auto zone = zones::Zone::find(entry.zone); zone && agrees(*zone, times))
                return zone;
        }
        for (const auto zone : zones::Zone::references()) {
            if (has_country(zone) && agrees(zone, times))
                return zone;
        }
        for (const auto& entry : zones::load_zones()) {
            if (const auto zone = zones::Zone::find(entry.zone); zone && agrees(*zone, times))
                return zone;
        }
        return std::nullopt;
    };
    const auto found = find();
    if (found)
        found_before.push_back(*found);
    return m_matching->matched[key] = found;
}

} // namespace tavix::ics
