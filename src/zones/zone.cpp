/*
 * Finds zones by IANA name or Windows id and converts between instants and what a zone's clock
 * shows. The first lookup builds one table of names from tzdata.zi, which lives until the process
 * ends, so the pointer inside a Zone stays valid. A zone's offsets load later, through cctz, when
 * a conversion first asks for them. ICU's ids are looked up in the same table and followed through
 * links, so that two names of one zone end in equal handles.
 */
#include "zones/zone.h"

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"

#include <cctz/time_zone.h>
#include <unicode/locid.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tznames.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tavix::zones {

namespace {

constexpr DateTime unix_epoch(1970, 1, 1, 0, 0, 0);

std::string database_folder()
{
    // An empty TZDIR counts as unset. cctz picks its folder by the same rule, so names and offsets
    // come from one database.
    const char* const chosen = std::getenv("TZDIR");
    return chosen != nullptr && *chosen != '\0' ? chosen : "/usr/share/zoneinfo";
}

/// A name that a line of tzdata.zi defines: "Z <name> ..." a zone, "L <target> <name>" a link.
struct DefinedName {
    std::string_view name;
    /// Empty for a zone.
    std::string_view link_target;
};

std::optional<DefinedName> defined_name(std::string_view line)
{
    const bool is_link = line.starts_with("L ");
    if (!line.starts_with("Z ") && !is_link)
        return std::nullopt;
    const auto columns = text::split(line, ' ');
    if (columns.size() <= (is_link ? 2U : 1U))
        return std::nullopt;
    return is_link ? DefinedName{columns[2], columns[1]} : DefinedName{columns[1], {}};
}

cctz::time_point<cctz::seconds> whole_second(Instant instant)
{
    // Rounds down, also before 1970: 1 ms before the epoch becomes second -1, where a plain cast
    // would cut it to 0 and land after the instant.
    return std::chrono::floor<cctz::seconds>(instant);
}

} // namespace

/// One zone's offsets over time, read from the database when they are first needed.
class Zone::Rules {
public:
    /// An empty name stands for the process's local time.
    explicit Rules(std::string_view name)
        : m_name(name)
    {}

    const std::string& name() const { return m_name; }

    const cctz::time_zone& get() const
    {
        // Threads may ask for one zone at the same time; one loads it and the rest wait. When
        // loading fails cctz sets m_zone to UTC, and as the call still counts as done, the error
        // is logged once per zone.
        std::call_once(m_loaded, [this] {
            if (m_name.empty())
                m_zone = cctz::local_time_zone();
            else if (!cctz::load_time_zone(m_name, &m_zone))
                log::lib.error("the time zone {} cannot be read; UTC serves for it", m_name);
        });
        return m_zone;
    }

private:
    std::string m_name;
    mutable std::once_flag m_loaded;
    mutable cctz::time_zone m_zone;
};

/// The names of the system's zones. cctz would open any path that it is given as a name, so only these reach it.
class Zone::Database {
public:
    static const Database& get()
    {
        // Never destroyed: other threads may still hold zones while the process ends.
        static const auto* const database = new Database;
        return *database;
    }

    const Rules* find(std::string_view name) const
    {
        const auto found = m_by_name.find(name);
        return found == m_by_name.end() ? nullptr : found->second;
    }

    /// The zone that a link names; a zone stands for itself.
    const Rules* target(const Rules& rules) const
    {
        // Follows one link, not a chain. Null when the link's target is not itself in the table.
        const auto link = m_link_targets.find(rules.name());
        return link == m_link_targets.end() ? &rules : find(link->second);
    }

    const Rules& utc() const { return *m_utc; }
    const Rules& local() const { return m_local; }

private:
    // UTC goes in before the file is read, so utc() works and "UTC" is found even when tzdata.zi
    // is missing.
    Database()
        : m_utc(&add("UTC"))
    {
        const auto source = files::read(database_folder() + "/tzdata.zi");
        if (!source) {
            log::lib.error("no time zones: {}", source.error().text);
            return;
        }
        for (const auto line : text::lines(*source)) {
            const auto defined = defined_name(line);
            // The first definition of a name wins. A line that links UTC elsewhere is therefore
            // passed over, and UTC stays its own target.
            if (!defined || find(defined->name) != nullptr)
                continue;
            const auto& rules = add(defined->name);
            // The key is a view of the name that Rules owns and the target is copied, since the
            // file's text ends with this constructor.
            if (!defined->link_target.empty())
                m_link_targets.emplace(rules.name(), defined->link_target);
        }
    }

    const Rules& add(std::string_view name)
    {
        // A deque grows at its end without moving its elements, which the pointers in m_by_name
        // and in Zone handles rely on, as do the keys, which view an element's own m_name.
        const auto& rules = m_rules.emplace_back(name);
        m_by_name.emplace(rules.name(), &rules);
        return rules;
    }

    std::deque<Rules> m_rules;
    std::unordered_map<std::string_view, const Rules*> m_by_name;
    std::unordered_map<std::string_view, std::string> m_link_targets;
    // Must stay below m_rules and m_by_name: members are initialised in order of declaration, and
    // its initialiser calls add(), which fills both.
    const Rules* m_utc;
    Rules m_local{""};
};

std::optional<Zone> Zone::find(std::string_view name)
{
    const auto* const rules = Database::get().find(name);
    return rules != nullptr ? std::optional(Zone(*rules)) : std::nullopt;
}

namespace {

/// Each zone of the table under the Windows id that ICU gives it, read once: some six hundred lookups.
const std::unordered_map<std::string, std::vector<Zone>>& zones_by_windows_id()
{
    static const auto by_windows_id = [] {
        std::unordered_map<std::string, std::vector<Zone>> found;
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::StringEnumeration> ids(
            icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL, nullptr, nullptr, status));
        while (U_SUCCESS(status) && ids) {
            const auto* const zone_id = ids->snext(status);
            if (zone_id == nullptr)
                break;
            icu::UnicodeString windows_id;
            // A status of its own, so that a failed lookup skips one id and does not end the loop.
            UErrorCode lookup = U_ZERO_ERROR;
            icu::TimeZone::getWindowsID(*zone_id, windows_id, lookup);
            std::string name;
            const auto zone = Zone::find(zone_id->toUTF8String(name)).transform(&Zone::target);
            if (U_FAILURE(lookup) || windows_id.isEmpty() || !zone)
                continue;
            std::string windows_name;
            auto& zones = found[windows_id.toUTF8String(windows_name)];
            // Two ICU ids can reach one zone: where the database links Atlantic/Reykjavik to
            // Africa/Abidjan, both give the same pointer, kept once.
            if (std::ranges::find(zones, *zone) == zones.end())
                zones.push_back(*zone);
        }
        return found;
    }();
    return by_windows_id;
}

} // namespace

std::optional<Zone> Zone::of_windows_id(std::string_view id)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString found;
    icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8({id.data(), static_cast<std::int32_t>(id.size())}),
                                     "001", found, status);
    // An id that ICU doesn't know comes back as an empty name without an error, so both are
    // checked.
    if (U_FAILURE(status) || found.isEmpty())
        return std::nullopt;
    std::string name;
    return find(found.toUTF8String(name)).transform(&Zone::target);
}

std::optional<std::string> Zone::windows_id_in_any_case(std::string_view spelled)
{
    if (of_windows_id(spelled))
        return std::string(spelled);
    for (const auto& [windows_id, zones] : zones_by_windows_id()) {
        if (text::equal_ignoring_ascii_case(windows_id, spelled))
            return windows_id;
    }
    return std::nullopt;
}

std::vector<Zone> Zone::all_of_windows_id(std::string_view id)
{
    const auto first = of_windows_id(id);
    if (!first)
        return {};
    std::vector<Zone> zones{*first};
    if (const auto others = zones_by_windows_id().find(std::string(id)); others != zones_by_windows_id().end()) {
        for (const auto zone : others->second) {
            if (zone != *first)
                zones.push_back(zone);
        }
    }
    return zones;
}

const std::vector<Zone>& Zone::references()
{
    static const auto zones = [] {
        std::vector<Zone> found;
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::TimeZoneNames> names(
            icu::TimeZoneNames::createInstance(icu::Locale::getEnglish(), status));
        const std::unique_ptr<icu::StringEnumeration> kinds(U_SUCCESS(status) ? names->getAvailableMetaZoneIDs(status)
                                                                              : nullptr);
        if (U_FAILURE(status) || !kinds)
            return found;
        while (const auto* const kind = kinds->snext(status)) {
            icu::UnicodeString reference;
            names->getReferenceZoneID(*kind, "001", reference);
            std::string name;
            const auto* const rules = Database::get().find(reference.toUTF8String(name));
            const auto* const target = rules != nullptr ? Database::get().target(*rules) : nullptr;
            // Several kinds can lead to one zone, which is listed once; a kind without a reference
            // gives an empty name that the table does not have.
            if (target != nullptr && std::ranges::find(found, Zone(*target)) == found.end())
                found.push_back(Zone(*target));
        }
        return found;
    }();
    return zones;
}

Zone Zone::utc()
{
    return Zone(Database::get().utc());
}

Zone Zone::of_pc(const std::optional<std::string>& name)
{
    // The local rules stand outside the name table, so a missing name, looked up as "", falls
    // through to them like an unknown one.
    return find(name.value_or("")).value_or(Zone(Database::get().local()));
}

const std::string& Zone::name() const
{
    return m_rules->name();
}

Zone Zone::target() const
{
    const auto* const target = Database::get().target(*m_rules);
    return target != nullptr ? Zone(*target) : *this;
}

std::vector<Instant> Zone::changes(Instant from, Instant to) const
{
    std::vector<Instant> found;
    cctz::time_zone::civil_transition change;
    // next_transition looks strictly after its argument, so the search starts a second early to
    // catch a change at `from` itself. `trans` is the moment of the change even for a repeated
    // reading: where clocks go from 02:00 back to 01:00, the `pre` of 01:00 would lie an hour too
    // early.
    for (auto after = whole_second(from) - cctz::seconds(1);
         m_rules->get().next_transition(after, &change) && (after = m_rules->get().lookup(change.to).trans) < to;)
        found.push_back(after);
    return found;
}

int Zone::offset_at(Instant instant) const
{
    return m_rules->get().lookup(whole_second(instant)).offset;
}

bool Zone::is_summer_time(Instant instant) const
{
    return m_rules->get().lookup(whole_second(instant)).is_dst;
}

DateTime Zone::clock_at(Instant instant) const
{
    return m_rules->get().lookup(whole_second(instant)).cs;
}

std::optional<Instant> Zone::first_instant(DateTime time) const
{
    const auto found = m_rules->get().lookup(time);
    if (found.kind == cctz::time_zone::civil_lookup::SKIPPED)
        return std::nullopt;
    return found.pre;
}

Instant Zone::instant_of(DateTime time) const
{
    // With clocks going from 02:00 at +01:00 to 03:00 at +02:00, a skipped 02:30 is read at
    // +01:00: 01:30 UTC, which the clock shows as 03:30.
    return m_rules->get().lookup(time).pre;
}

std::optional<Instant> zone_to_utc(Zone zone, DateTime time)
{
    return zone.instant_of(time);
}

std::vector<Date> days_skipped(Zone zone, Date from, Date to)
{
    std::vector<Date> skipped;
    if (to <= from + 1)
        return skipped;
    for (const auto change : zone.changes(zone.instant_of(DateTime(from + 1)), zone.instant_of(DateTime(to)))) {
        const Date last_shown(zone.clock_at(change - std::chrono::milliseconds(1)));
        // Where the clock goes from the end of 29 December to 31 December, last_shown is the 29th
        // and the loop adds the 30th. An ordinary change of an hour adds nothing, since the new
        // date is at most the day after last_shown.
        for (auto day = std::max(last_shown + 1, from + 1); day < std::min(Date(zone.clock_at(change)), to);
             day = day + 1)
            skipped.push_back(day);
    }
    return skipped;
}

std::string unicode_zone_id(std::string_view name)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString id;
    UBool is_known = false;
    icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8({name.data(), static_cast<std::int32_t>(name.size())}),
                                  id, is_known, status);
    std::string text;
    // ICU also accepts custom ids such as "GMT+5" and returns them in a normal form but not as
    // known, so success alone isn't enough.
    return U_SUCCESS(status) && is_known ? id.toUTF8String(text) : text;
}

DateTime utc_clock(Instant instant)
{
    // Civil seconds carry no zone, so plain addition from 1970 gives the UTC clock without the
    // database; a fraction of a second is dropped.
    return unix_epoch + whole_second(instant).time_since_epoch().count();
}

Instant utc_instant(DateTime time)
{
    // The difference is in seconds and negative before 1970: 1970-01-02 00:00:00 gives 86400.
    return Instant(std::chrono::seconds(time - unix_epoch));
}

} // namespace tavix::zones
