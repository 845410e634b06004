#include "base/base64.h"
#include "ics/component.h"
#include "ics/occurrence_rows.h"
#include "lib/engine.h"
#include "support/rig.h"
#include "support/web_server.h"
#include "windows/labels.h"

#include <gmock/gmock.h>

#include <set>

// One calendar over time, as another program rewrites it after its owner edits it: random_revisions.py beside the
// table makes the revisions and works out what each of them holds. After each revision, by a subscription's
// refresh and by importing the file again, what we hold must be what the independent readers find in that
// revision alone; and the alerts must ring as the revision in force says (but for a 29 February that we say a
// series is kept without), each once, and a snoozed one come back while its event is there.

namespace tavix::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view revisions_script = "random_revisions.py";
constexpr std::array pcs{"UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"};
/// How long after the last revision its alerts are followed.
constexpr auto followed_after = std::chrono::days(45);

Instant instant_of(const std::string& utc)
{
    return zones::utc_instant(must(parse_stored_time(utc.substr(0, 19))));
}

/// A row's fields: times, title, note, place, alarms.
std::vector<std::string> fields_of(const std::string& row)
{
    std::vector<std::string> fields;
    for (const auto field : text::split(row, '|'))
        fields.emplace_back(text::trim(field));
    return fields;
}

struct Revision {
    Instant at;
    std::string bytes;
    json::Value groups;

    std::vector<std::string> rows(const std::string& pc, std::string_view uid = "") const
    {
        std::vector<std::string> all;
        for (const auto& group : *groups.as_array()) {
            if (uid.empty() || group["uid"].text() == uid) {
                const auto some = texts_of(group["pcs"][pc]);
                all.insert(all.end(), some.begin(), some.end());
            }
        }
        std::ranges::sort(all);
        return all;
    }
};

std::vector<Revision> revisions_of(const json::Value& walk)
{
    std::vector<Revision> revisions;
    for (const auto& revision : *walk["revisions"].as_array()) {
        revisions.push_back({.at = instant_of(std::string(revision["at"].text())),
                             .bytes = base64::decode(revision["bytes"].text()).value(),
                             .groups = revision["groups"]});
    }
    return revisions;
}

Kept kept_of_text(const std::string& bytes, zones::Zone pc_zone, Instant at)
{
    const core::Now now{.instant = at, .pc_zone = pc_zone};
    return kept_of(must(ics::parse_calendar(ics::calendar_text(bytes), now)), pc_zone);
}

/// An alarm of an occurrence: its title, when the occurrence begins and ends, and when the alarm rings.
struct Alarm {
    std::string title;
    Instant begins;
    Instant ends;
    Instant rings;
};

/// What alerts the rows of one revision ring: by the moment, the titles.
struct Rings {
    std::map<Instant, std::multiset<std::string>> at;
    /// Titles whose alarms fall at a time that the clock shows twice, which may ring at either reading.
    std::set<std::string> unsure;
    /// By the moment, the titles of occurrences on a 29 February that we keep a series without, which need not ring.
    std::map<Instant, std::multiset<std::string>> may;
    std::vector<Alarm> alarms;
};

/// A row's start or end: an instant in UTC, or a day, which begins at midnight on the PC's clock.
Instant moment_of(std::string_view time, zones::Zone pc_zone)
{
    if (time.size() < 19)
        return pc_zone.instant_of(DateTime(must(parse_date(time)), {}));
    return instant_of(std::string(time));
}

Rings rings_of(const std::vector<std::string>& rows, zones::Zone pc_zone, const Kept& kept)
{
    Rings rings;
    for (const auto& row : rows) {
        const bool lost = !kept.without_leap_days.empty() && kept.on_leap_day(row);
        const auto fields = fields_of(row);
        const auto& title = fields.at(1);
        const auto times = text::split(fields.at(0), ' ');
        if (fields.at(4).empty())
            continue;
        for (const auto alarm : text::split(fields.at(4), ',')) {
            if (alarm == "~" || times.at(1) == "~") {
                rings.unsure.insert(title);
                continue;
            }
            const auto moment = instant_of(std::string(alarm));
            (lost ? rings.may : rings.at)[moment].insert(title);
            rings.alarms.push_back({title, moment_of(times.at(0), pc_zone), moment_of(times.at(1), pc_zone), moment});
        }
    }
    return rings;
}

/// An alert snoozed: the UID of its event, the occurrence that it showed, and the starts of the event then.
struct Snooze {
    std::string uid;
    Instant shown;
    std::multiset<Instant> starts;
};

/// Who answers the alerts: every third is snoozed for ten minutes, the others marked done or dismissed in turn.
struct Person {
    int answered = 0;
    /// By when they end.
    std::multimap<Instant, Snooze> snoozes;
    /// The revision in force.
    const Revision* revision = nullptr;
};

/// An alert that came up: its title, the UID of its event in the file and the start of the occurrence that its
/// window shows.
struct Rung {
    std::string title;
    std::string uid;
    Instant shown;
};

/// The alerts that are up, each answered at once.
std::vector<Rung> answer_alerts(Rig& rig, Person& person)
{
    std::vector<Rung> rung;
    for (const auto& label : rig.desktop().windows.labels()) {
        const auto number = windows::alert_window_number(label);
        if (!number)
            continue;
        const auto at = must(parse_stored_time(must(rig.call("alert", "{}", label))["at"].text()));
        for (const auto& entry : rig.store().lock_items()) {
            if (entry.number == *number) {
                const auto& uid = entry.item.event->uid.value_or("");
                const auto clock =
                    entry.item.zone.value_or(zones::Zone::find(rig.desktop().session.zone_name()).value());
                rung.push_back({entry.item.title, uid.substr(0, uid.find_first_of("/#")), clock.instant_of(at)});
            }
        }
        if (++person.answered % 3 == 0) {
            must(rig.call("alert_snooze", R"({"mode":"minutes","amount":"10","hour":"","minute":"","before":false})",
                          label));
            const auto pc_zone = zones::Zone::find(rig.desktop().session.zone_name()).value();
            Snooze snooze{.uid = rung.back().uid, .shown = rung.back().shown};
            for (const auto& row : person.revision->rows(pc_zone.name(), snooze.uid))
                snooze.starts.insert(moment_of(row.substr(0, row.find(' ')), pc_zone));
            person.snoozes.emplace(rig.clock().now() + 10min, std::move(snooze));
        } else {
            must(rig.call(person.answered % 3 == 1 ? "alert_done" : "alert_dismiss", "{}", label));
        }
    }
    return rung;
}

/// The snoozes that have ended, by the UID of their event.
using Snoozed = std::map<std::string, Snooze>;

/// Lets time pass until then, and answers the alerts that come up. Gives them, and the snoozes that have ended.
std::pair<std::vector<Rung>, Snoozed> tick(Rig& rig, Person& person, Instant when)
{
    rig.advance(std::chrono::duration_cast<std::chrono::milliseconds>(when - rig.clock().now()));
    rig.engine().alerts().tick();
    rig.settle();
    Snoozed snoozed;
    const auto ended = person.snoozes.upper_bound(when);
    for (auto snooze = person.snoozes.begin(); snooze != ended; ++snooze)
        snoozed.insert_or_assign(snooze->second.uid, snooze->second);
    person.snoozes.erase(person.snoozes.begin(), ended);
    return {answer_alerts(rig, person), snoozed};
}

/// Whether the alert is one whose snooze has ended, of an event that the revision still has, showing the occurrence
/// that it showed or one that the revision has moved.
bool returns_from_a_snooze(const Rung& alert, const Snoozed& snoozed, const Revision& revision, zones::Zone pc_zone)
{
    const auto snooze = snoozed.find(alert.uid);
    if (snooze == snoozed.end())
        return false;
    std::multiset<Instant> starts;
    for (const auto& row : revision.rows(pc_zone.name(), alert.uid))
        starts.insert(moment_of(row.substr(0, row.find(' ')), pc_zone));
    return starts.contains(alert.shown) && (alert.shown == snooze->second.shown ||
                                            starts.count(alert.shown) > snooze->second.starts.count(alert.shown));
}

/// The occurrences of the subscribed calendar, or of the person's own events of a UID.
std::vector<std::string> occurrences_held(Rig& rig, zones::Zone pc_zone, std::string_view uid = "")
{
    std::vector<core::Item> items;
    for (const auto& entry : rig.store().lock_items()) {
        const auto& own_uid = entry.item.event && entry.item.event->uid ? *entry.item.event->uid : "";
        if ((uid.empty() && !entry.is_own()) || (!uid.empty() && entry.is_own() && own_uid.starts_with(uid)))
            items.push_back(entry.item);
    }
    return our_occurrences(items, pc_zone);
}

/// Follows the alerts of the revision in force from one moment to the next: each of its alarms rings at its
/// moment, a snooze ends with a ring of its event while the revision has that, and nothing else rings.
void follow_alerts(Rig& rig, Person& person, const Revision& revision, const Rings& rings, bool checked, Instant from,
                   Instant until, const std::string& why)
{
    std::set<Instant> moments;
    for (const auto* some : {&rings.at, &rings.may}) {
        for (auto ring = some->upper_bound(from); ring != some->end() && ring->first < until; ++ring)
            moments.insert(ring->first);
    }
    const auto pc_zone = zones::Zone::find(rig.desktop().session.zone_name()).value();
    while (true) {
        const auto snooze = person.snoozes.upper_bound(from);
        const auto next = moments.upper_bound(from);
        const auto when =
            std::min(next == moments.end() ? until : *next, snooze == person.snoozes.end() ? until : snooze->first);
        if (when >= until)
            return;
        from = when;
        const auto [rung, snoozed] = tick(rig, person, when);
        if (!checked)
            continue;
        const auto found = rings.at.find(when);
        auto expected = found == rings.at.end() ? std::multiset<std::string>() : found->second;
        std::erase_if(expected, [&](const std::string& title) { return rings.unsure.contains(title); });
        const auto may = rings.may.find(when);
        for (const auto& alert : rung) {
            EXPECT_TRUE(expected.contains(alert.title) || rings.unsure.contains(alert.title) ||
                        (may != rings.may.end() && may->second.contains(alert.title)) ||
                        returns_from_a_snooze(alert, snoozed, revision, pc_zone))
                << alert.title << " rang at " << utc_text(when) << "\n"
                << why;
        }
        for (const auto& title : expected) {
            EXPECT_TRUE(std::ranges::any_of(rung, [&](const Rung& one) { return one.title == title; }))
                << title << " didn't ring at " << utc_text(when) << "\n"
                << why;
        }
    }
}

/// The alarms that have rung: by title, the start of their occurrence and when they rang. Another event's alarm at
/// the same moments says nothing of this one's.
using RungBefore = std::set<std::tuple<std::string, Instant, Instant>>;

/// The alerts that may ring as a revision comes: those of its occurrences not yet over whose alarms have passed
/// and did not ring before, and those of its events whose snoozes ended.
void expect_rings_as_it_comes(const std::vector<Rung>& rung, const Snoozed& snoozed, const Revision& revision,
                              const Rings& rings, const RungBefore& rung_before, zones::Zone pc_zone,
                              const std::string& why)
{
    const auto at = revision.at;
    for (const auto& alert : rung) {
        if (rings.unsure.contains(alert.title) || returns_from_a_snooze(alert, snoozed, revision, pc_zone))
            continue;
        const bool may = std::ranges::any_of(rings.alarms, [&](const Alarm& alarm) {
            return alarm.title == alert.title && alarm.rings <= at && alarm.ends > at &&
                   !rung_before.contains({alarm.title, alarm.begins, alarm.rings});
        });
        EXPECT_TRUE(may) << alert.title << " rang again as the revision of " << utc_text(at) << " came\n" << why;
    }
}

void walk_subscription(const json::Value& walk, zones::Zone pc_zone)
{
    const auto& pc = pc_zone.name();
    const auto revisions = revisions_of(walk);
    Rig rig(iso_date_time(pc_zone.clock_at(revisions.front().at)), pc);
    WebServer server;
    Person person;
    RungBefore rung_before;
    for (std::size_t number = 0; number < revisions.size(); ++number) {
        const auto& revision = revisions[number];
        const auto why =
            fmt::format("{}, revision {}, on a PC in {}\n{}", walk["name"].text(), number, pc, revision.bytes);
        if (number > 0) {
            const auto& before = revisions[number - 1];
            person.revision = &before;
            const auto kept_before = kept_of_text(before.bytes, pc_zone, before.at);
            const auto rings = rings_of(before.rows(pc), pc_zone, kept_before);
            const bool checked = !kept_before.refused;
            follow_alerts(rig, person, before, rings, checked, before.at, revision.at, why);
            for (const auto& alarm : rings.alarms) {
                if (alarm.rings > before.at && alarm.rings < revision.at)
                    rung_before.emplace(alarm.title, alarm.begins, alarm.rings);
            }
            tick(rig, person, revision.at);
            // Every other revision is fetched by a program started again on the files, which remember where its
            // alerts stand.
            if (number % 2 == 0)
                rig.restart();
        }
        server.serve("/walk.ics", revision.bytes);
        person.revision = &revision;
        if (number == 0)
            must(rig.call("subscribe", {{"url", server.url("/walk.ics")}}));
        else
            must(rig.call("fetch_calendar", R"({"id":1})"));

        const auto theirs = revision.rows(pc);
        const auto kept = kept_of_text(revision.bytes, pc_zone, revision.at);
        expect_the_same(occurrences_held(rig, pc_zone), theirs, kept, "refreshed to " + why);

        const auto rings = rings_of(theirs, pc_zone, kept);
        const auto [rung, snoozed] = tick(rig, person, revision.at);
        if (!kept.refused)
            expect_rings_as_it_comes(rung, snoozed, revision, rings, rung_before, pc_zone, why);
        for (const auto& alarm : rings.alarms) {
            if (alarm.rings <= revision.at)
                rung_before.emplace(alarm.title, alarm.begins, alarm.rings);
        }
    }
    const auto& last = revisions.back();
    person.revision = &last;
    const auto kept_last = kept_of_text(last.bytes, pc_zone, last.at);
    follow_alerts(rig, person, last, rings_of(last.rows(pc), pc_zone, kept_last), !kept_last.refused, last.at,
                  last.at + followed_after,
                  fmt::format("{}, the last revision, on a PC in {}\n{}", walk["name"].text(), pc, last.bytes));
}

/// How many times each start shows among the rows.
std::map<std::string, int> starts_of(const std::vector<std::string>& rows)
{
    std::map<std::string, int> counts;
    for (const auto& row : rows)
        ++counts[row.substr(0, row.find(' '))];
    return counts;
}

/// Imports each revision in turn. An event new to the file, or one that the file has only taken times out of
/// since it came, shows as the revision says; no time shows more often than a revision had it.
void walk_import(const json::Value& walk, zones::Zone pc_zone)
{
    const auto& pc = pc_zone.name();
    const auto revisions = revisions_of(walk);
    Rig rig(iso_date_time(pc_zone.clock_at(revisions.front().at)), pc);
    // By UID and start, how often a revision had that time at the most.
    std::map<std::string, std::map<std::string, int>> shown;
    for (std::size_t number = 0; number < revisions.size(); ++number) {
        const auto& revision = revisions[number];
        rig.advance(std::chrono::duration_cast<std::chrono::milliseconds>(revision.at - rig.clock().now()));
        const auto imported =
            rig.call("import_ics_text", json::Object{{"name", "walk"}, {"text", ics::calendar_text(revision.bytes)}});
        // A file of no events changes nothing.
        if (!imported && imported.error().text == "That file has no events in it.")
            continue;
        must(imported);
        const auto kept = kept_of_text(revision.bytes, pc_zone, revision.at);
        for (const auto& group : *revision.groups.as_array()) {
            const std::string uid(group["uid"].text());
            const auto why = fmt::format("{} of {}, imported again at revision {}, on a PC in {}\n{}", uid,
                                         walk["name"].text(), number, pc, revision.bytes);
            const auto ours = occurrences_held(rig, pc_zone, uid);
            for (const auto& [start, count] : starts_of(revision.rows(pc, uid)))
                shown[uid][start] = std::max(shown[uid][start], count);
            if (group["new"] == true || group["cut"] == true) {
                expect_the_same(ours, revision.rows(pc, uid), kept, why);
                continue;
            }
            // What the file changed stays as it came, but for what it took out: no time shows more often than
            // one revision had it.
            auto& most = shown[uid];
            for (const auto& [start, count] : starts_of(ours)) {
                const auto found = most.find(start);
                EXPECT_LE(count, std::max(1, found == most.end() ? 0 : found->second))
                    << start << " shows " << count << " times\n"
                    << why;
            }
        }
    }
}

json::Value walks_of(int seed, int count)
{
    auto table = must(json::parse(output_of(fmt::format("{} {} {}", script(revisions_script), seed, count))));
    EXPECT_EQ(table.as_array()->size(), static_cast<std::size_t>(count));
    return table;
}

void walk_on_every_pc(const json::Value& walk)
{
    for (const auto* pc : pcs) {
        const auto pc_zone = zones::Zone::find(pc).value();
        walk_subscription(walk, pc_zone);
        walk_import(walk, pc_zone);
    }
}

TEST(RandomRevisions, FollowACalendarThatAnotherProgramKeepsChangingAsIndependentReadersReadEachRevision)
{
    const auto table = walks_of(number_or("TAVIX_REVISIONS_SEED", 1), number_or("TAVIX_REVISIONS_COUNT", 12));
    for (const auto& walk : *table.as_array())
        walk_on_every_pc(walk);
}

TEST(RandomRevisions, RingNoAlertForA29FebruaryThatAMonthlySeriesIsKeptWithout)
{
    // An all-day series on the 29th of every month, whose alert of 29 February 2024 we say that we cannot keep.
    const auto table = walks_of(9591, 6);
    walk_on_every_pc(table.as_array()->back());
}

TEST(RandomRevisions, RingAnAlarmThatARevisionGaveThoughAnotherEventsRangAtTheSameMoment)
{
    // An all-day series given a reminder an hour before each day as the day has begun: its first alert rings then,
    // though another all-day series rang an hour before that same day.
    const auto table = walks_of(31003, 18);
    walk_on_every_pc(table.as_array()->back());
}

TEST(RandomRevisions, EndAFloatingSeriesWhoseUntilStayedInUtcsFormAtTheTimeWrittenWestOfUtc)
{
    // A daily 23:45 in UTC, cut by UNTIL, then made floating with its end left in UTC's form: on a PC in New York
    // its last time is the evening of the day written, a moment after the one that UNTIL names.
    const auto table = walks_of(9590, 23);
    walk_on_every_pc(table.as_array()->back());
}

} // namespace
} // namespace tavix::test
