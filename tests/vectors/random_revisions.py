#!/usr/bin/env python3
"""Makes random walks of one calendar over time, as another program rewrites it after its owner edits it,
and works out the occurrences of each revision with the independent readers of random_forms.py.

Each case is a calendar of a few events and series, then revisions of it. Each revision makes one to
three edits, as a calendar program writes them:

- an event or series moved, lengthened or renamed, its zone changed, its alarms added, changed or
  removed;
- an occurrence moved, lengthened, renamed or cancelled with RECURRENCE-ID, or moved again or cancelled
  later; the rest of a series changed with RANGE=THISANDFUTURE;
- a series cut with an earlier UNTIL or a lower COUNT, or given another EXDATE;
- an event deleted (gone from the file), a new one added, a deleted one's UID used again for another;

with SEQUENCE raised or not and DTSTAMP changed or not, by the edit and by the server. The file names its
zones in one of four ways, which a revision may change: by the zone's own name, with or without a
VTIMEZONE that describes it, by a Windows id, or by a name of the file's own that only its VTIMEZONE
describes. A revision comes some days after the one before, or, as often, minutes after one of its alerts
rang, and then mostly changes that occurrence or its event: so an edit meets an alert that is done, up or
snoozed before its event begins.

    random_revisions.py <seed> <count>

prints random cases as JSON. Each gives its revisions in order, each with the file as written, in base64
("bytes"), the moment at which it is fetched ("at"), and for each UID of the file its occurrences on each
PC ("groups", each with "uid" and "pcs", as random_forms.py writes them), with "new" when no earlier
revision held that UID and "cut" when, since the UID came, the file has only taken times out of it (by
EXDATE, an earlier end, or an occurrence written apart once and not changed again), so that a file
imported again shows exactly what the file says of it.

    TAVIX_REVISIONS_SEED=<seed> TAVIX_REVISIONS_COUNT=<count> build/test-calendars --gtest_filter='RandomRevisions*'

runs other seeds through the test.
"""

import base64
import datetime as dt
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import random_exceptions as exceptions  # noqa: E402
import random_forms as forms  # noqa: E402
import random_repeats as reader  # noqa: E402
from random_repeats import UTC, Start, ical_time  # noqa: E402

PCS = ["UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"]
ZONES = ["America/New_York", "Europe/Berlin", "Asia/Kolkata", "Australia/Adelaide", "Asia/Kathmandu",
         "Australia/Lord_Howe"]
TIMES = [(0, 30), (2, 30), (9, 0), (13, 15), (18, 0), (23, 45)]
LEADS = ["-PT15M", "-PT1H", "-P1D", "-PT30M"]
TITLES = ["Standup", "Dentist", "Café", "Review", "Yoga", "Call Ben", "Board", "Lunch"]
FIRST_FETCH = dt.datetime(2024, 1, 3, 8, 0, tzinfo=UTC)

WINDOWS_IDS = {"America/New_York": "Eastern Standard Time", "Europe/Berlin": "W. Europe Standard Time",
               "Asia/Kolkata": "India Standard Time", "Australia/Adelaide": "Cen. Australia Standard Time",
               "Asia/Kathmandu": "Nepal Standard Time", "Australia/Lord_Howe": "Lord Howe Standard Time"}
# Each zone's present rules: (name, offset from, offset to, first onset, rule) for each block.
ZONE_BLOCKS = {
    "America/New_York": [("DAYLIGHT", "-0500", "-0400", "20070311T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU"),
                         ("STANDARD", "-0400", "-0500", "20071104T020000", "FREQ=YEARLY;BYMONTH=11;BYDAY=1SU")],
    "Europe/Berlin": [("DAYLIGHT", "+0100", "+0200", "19810329T020000", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"),
                      ("STANDARD", "+0200", "+0100", "19961027T030000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU")],
    "Asia/Kolkata": [("STANDARD", "+0530", "+0530", "19700101T000000", None)],
    "Australia/Adelaide": [("STANDARD", "+1030", "+0930", "20080406T030000", "FREQ=YEARLY;BYMONTH=4;BYDAY=1SU"),
                           ("DAYLIGHT", "+0930", "+1030", "20081005T020000", "FREQ=YEARLY;BYMONTH=10;BYDAY=1SU")],
    "Asia/Kathmandu": [("STANDARD", "+0545", "+0545", "19860101T000000", None)],
    "Australia/Lord_Howe": [("STANDARD", "+1100", "+1030", "20080406T020000", "FREQ=YEARLY;BYMONTH=4;BYDAY=1SU"),
                            ("DAYLIGHT", "+1030", "+1100", "20081005T020000", "FREQ=YEARLY;BYMONTH=10;BYDAY=1SU")],
}
CHANGES = {**exceptions.CHANGES, "Australia/Adelaide": [(2024, 4, 7), (2024, 10, 6)],
           "Australia/Lord_Howe": [(2024, 4, 7), (2024, 10, 6)]}


class Override:
    """An occurrence written apart: the start it replaces, and what it is now."""

    def __init__(self, rid, begin, length, title, cancelled=False, future=False):
        self.rid = rid
        self.begin = begin
        self.length = length
        self.title = title
        self.cancelled = cancelled
        self.future = future
        self.alarms = []
        self.sequence = 0
        self.stamp = FIRST_FETCH
        # Changed again after it was first written.
        self.edited = False


class Event:
    def __init__(self, rng, uid, stamp):
        self.uid = uid
        self.start = random_start(rng)
        self.length = (dt.timedelta(days=rng.choice([1, 1, 2])) if self.start.kind == "date"
                       else dt.timedelta(minutes=rng.choice([30, 60, 90])))
        self.title = rng.choice(TITLES)
        self.rule = exceptions.random_rule(rng, self.start) if rng.random() < 0.6 else None
        self.exdates = []
        self.alarms = rng.sample(LEADS, rng.choice([0, 1, 1, 2]))
        self.sequence = 0
        self.stamp = stamp
        self.overrides = []
        self.cut_only = True

    def frequency(self):
        return self.rule.split(";")[0].split("=")[1] if self.rule else None

    def walls(self):
        """The wall times that the rule gives, as the plain series would have them."""
        lines = ["BEGIN:VEVENT", f"UID:{self.uid}", "DTSTAMP:20240101T000000Z", self.start.value()]
        if self.rule:
            lines.append(f"RRULE:{self.rule}")
        return reader.series_of(reader.calendar([lines]), "UTC")[0].rule_walls()

    def taken(self):
        """The starts that exclusions and occurrences written apart already name."""
        return set(self.exdates) | {override.rid for override in self.overrides}

    def free_walls(self):
        future = self.future()
        return [wall for wall in self.walls() if wall != self.start.wall and wall not in self.taken()
                and (future is None or wall < future.rid)]

    def future(self):
        return next((override for override in self.overrides if override.future), None)

    def components(self):
        lines = ["BEGIN:VEVENT", f"UID:{self.uid}", f"DTSTAMP:{stamp_of(self.stamp)}"]
        if self.sequence:
            lines.append(f"SEQUENCE:{self.sequence}")
        lines += [self.start.value(), *timing(self.start, self.start.wall, self.length), f"SUMMARY:{self.title}"]
        if self.rule:
            lines.append(f"RRULE:{self.rule}")
        for wall in self.exdates:
            lines.append(self.start.value(wall, "EXDATE"))
        lines += alarm_lines(self.alarms)
        events = [lines]
        for override in self.overrides:
            named = self.start.value(override.rid, "RECURRENCE-ID")
            if override.future:
                head, value = named.split(":")
                named = f"{head};RANGE=THISANDFUTURE:{value}"
            lines = ["BEGIN:VEVENT", f"UID:{self.uid}", f"DTSTAMP:{stamp_of(override.stamp)}"]
            if override.sequence:
                lines.append(f"SEQUENCE:{override.sequence}")
            lines += [named, self.start.value(override.begin), *timing(self.start, override.begin, override.length),
                      f"SUMMARY:{override.title}"]
            if override.cancelled:
                lines.append("STATUS:CANCELLED")
            events.append(lines + alarm_lines(override.alarms))
        return events


def stamp_of(moment):
    return ical_time(moment.astimezone(UTC).replace(tzinfo=None)) + "Z"


def timing(start, wall, length):
    if start.kind == "date":
        return [start.value(wall + length, "DTEND")]
    return [f"DURATION:PT{int(length.total_seconds()) // 60}M"]


def alarm_lines(leads):
    lines = []
    for lead in leads:
        lines += ["BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Reminder", f"TRIGGER:{lead}", "END:VALARM"]
    return lines


def random_start(rng):
    kind = rng.choices(["date", "floating", "utc", "zone"], [20, 10, 15, 55])[0]
    if kind == "zone":
        kind = rng.choice(ZONES)
    changes = CHANGES.get(kind) or CHANGES["America/New_York"]
    if rng.random() < 0.25:
        day = dt.date(*rng.choice(changes)) - dt.timedelta(days=rng.choice([0, 1, 7]))
    else:
        day = dt.date(2024, 1, 2) + dt.timedelta(days=rng.randrange(300))
    return Start(kind, dt.datetime.combine(day, dt.time(*rng.choice(TIMES))))


def shift_days(rule, days):
    """The rule with its weekdays moved along with a start that moved by so many days."""
    parts = rule.split(";")
    for index, part in enumerate(parts):
        if part.startswith("BYDAY="):
            moved = {reader.WEEKDAYS[(reader.WEEKDAYS.index(day) + days) % 7] for day in part[6:].split(",")}
            parts[index] = "BYDAY=" + ",".join(day for day in reader.WEEKDAYS if day in moved)
    return ";".join(parts)


def move(rng, event):
    """Moves the whole event, its exclusions and occurrences written apart with it."""
    if event.start.kind == "date":
        shift = dt.timedelta(days=rng.choice([-2, -1, 1, 3]))
    else:
        shift = rng.choice([dt.timedelta(hours=rng.choice([-3, -1, 1, 2])), dt.timedelta(days=rng.choice([-1, 1, 7])),
                            dt.timedelta(minutes=30)])
    days = (event.start.wall + shift).date() - event.start.wall.date()
    if event.rule:
        event.rule = shift_days(event.rule, days.days)
    event.start = Start(event.start.kind, event.start.wall + shift)
    event.exdates = [wall + shift for wall in event.exdates]
    for override in event.overrides:
        override.rid += shift
        override.begin += shift
    event.cut_only = False
    keep_to_the_rule(event)


def keep_to_the_rule(event):
    """Drops what the event writes of starts that its rule no longer makes, where an end in UTC stayed as the rest
    moved, as a program does."""
    if not event.rule:
        return
    walls = set(event.walls())
    event.exdates = [wall for wall in event.exdates if wall in walls]
    event.overrides = [override for override in event.overrides if override.rid in walls]


def write_apart(rng, event, wall=None):
    """An occurrence of the series moved, made longer, renamed or cancelled."""
    walls = event.free_walls()
    if not walls or (wall is not None and wall not in walls):
        return False
    wall = wall or rng.choice(walls)
    kind = rng.choice(["moved", "longer", "renamed", "cancelled"])
    override = Override(wall, wall, event.length, event.title)
    if kind == "moved":
        override.begin = wall + exceptions.shift_of(rng, event.start, event.frequency())
    elif kind == "longer":
        override.length += dt.timedelta(days=1) if event.start.kind == "date" else dt.timedelta(minutes=45)
    elif kind == "renamed":
        override.title = rng.choice(TITLES) + " (moved)"
    else:
        override.cancelled = True
    # Most programs copy the series' alarms into the time they write apart.
    override.alarms = list(event.alarms) if rng.random() < 0.6 else rng.sample(LEADS, rng.choice([0, 1]))
    event.overrides.append(override)
    return True


def change_apart(rng, event):
    """An occurrence written apart, changed again: moved on, renamed or cancelled."""
    overrides = [override for override in event.overrides if not override.future and not override.cancelled]
    if not overrides:
        return False
    override = rng.choice(overrides)
    roll = rng.random()
    if roll < 0.4:
        override.begin = override.rid + exceptions.shift_of(rng, event.start, event.frequency())
    elif roll < 0.7:
        override.title = rng.choice(TITLES) + " (again)"
    else:
        override.cancelled = True
    override.edited = True
    override.sequence += rng.choice([0, 1])
    event.cut_only = False
    return True


def change_rest(rng, event, wall=None):
    """The rest of a daily or weekly series from a later start on, changed in its time of day, or not, and its
    length."""
    if event.frequency() not in ("DAILY", "WEEKLY") or event.future() or event.start.kind == "date":
        return False
    taken = event.taken()
    walls = [wall for wall in event.walls() if wall != event.start.wall and all(wall > other for other in taken)]
    if len(walls) < 2 or (wall is not None and wall not in walls[1:]):
        return False
    wall = wall or rng.choice(walls[1:])
    override = Override(wall, wall + dt.timedelta(hours=rng.choice([-2, 0, 1, 3])), event.length,
                        event.title + " (from now on)", future=True)
    if rng.random() < 0.5:
        override.length += dt.timedelta(hours=1)
    override.alarms = list(event.alarms)
    event.overrides.append(override)
    return True


def cut(rng, event):
    """Ends the series earlier, by UNTIL or COUNT, and drops what it wrote of the times after the end."""
    walls = event.walls()
    if len(walls) < 3:
        return False
    keep = rng.randrange(1, len(walls) - 1)
    parts = [part for part in event.rule.split(";") if not part.startswith(("UNTIL", "COUNT"))]
    if rng.random() < 0.5 or event.future():
        last = walls[keep]
        if event.start.kind == "date":
            parts.append(f"UNTIL={reader.ical_date(last)}")
        elif event.start.kind == "floating":
            parts.append(f"UNTIL={ical_time(last)}")
        else:
            parts.append(f"UNTIL={ical_time(event.start.instant(last, 'UTC').replace(tzinfo=None))}Z")
    else:
        parts.append(f"COUNT={keep + 1}")
    event.rule = ";".join(parts)
    end = walls[keep]
    event.exdates = [wall for wall in event.exdates if wall <= end]
    kept = [override for override in event.overrides if override.rid <= end]
    # An occurrence written apart that a file imported before held stays.
    event.cut_only = event.cut_only and len(kept) == len(event.overrides)
    event.overrides = kept
    return True


def exclude(rng, event):
    walls = event.free_walls()
    if not walls:
        return False
    event.exdates.append(rng.choice(walls))
    return True


def change_zone(rng, event):
    """Puts the event on another clock at the same time of day, as a person who sets its zone does."""
    if event.start.kind == "date":
        return False
    kinds = [kind for kind in ZONES + ["utc", "floating"] if kind != event.start.kind]
    event.start = Start(rng.choice(kinds), event.start.wall)
    event.cut_only = False
    keep_to_the_rule(event)
    return True


def change_alarms(rng, event):
    roll = rng.random()
    if roll < 0.4 or not event.alarms:
        event.alarms = sorted(set(event.alarms) | {rng.choice(LEADS)})
    elif roll < 0.7:
        event.alarms = event.alarms[1:]
    else:
        event.alarms = [rng.choice(LEADS)]
    event.cut_only = False
    return True


def edit_rung(rng, walk, rung, when):
    """An edit of the occurrence whose alert has just rung, or of its event; gives whether it made one."""
    uid, begins = rung
    event = next((event for event in walk["events"] if event.uid == uid), None)
    if event is None:
        return False
    wall = next((wall for wall in event.walls() if occurrence_start(event, wall) == begins), None)
    if wall is None:
        return False
    choices = [lambda: rename(rng, event), lambda: change_alarms(rng, event)]
    if event.rule:
        choices += [lambda: write_apart(rng, event, wall)] * 3 + [lambda: change_rest(rng, event, wall)] * 2
    if not rng.choice(choices)():
        return False
    event.sequence += rng.choice([0, 1])
    event.stamp = rng.choice([event.stamp, when])
    return True


def occurrence_start(event, wall):
    """An occurrence's start as the table writes it: a day, or an instant in UTC."""
    if event.start.kind == "date":
        return wall.date().isoformat()
    return event.start.instant(wall, "UTC").strftime("%Y-%m-%dT%H:%M:%SZ")


def edit(rng, walk, when):
    """One edit of the calendar; gives whether it made one."""
    events = walk["events"]
    roll = rng.random()
    if roll < 0.08 or not events:
        events.append(Event(rng, f"walk-{walk['number']}-{walk['next']}@tavix.test", when))
        walk["next"] += 1
        return True
    if roll < 0.14 and len(events) > 1:
        gone = events.pop(rng.randrange(len(events)))
        walk["deleted"].append(gone.uid)
        return True
    if roll < 0.18 and walk["deleted"]:
        # Another event under the UID of one deleted before.
        uid = walk["deleted"].pop(rng.randrange(len(walk["deleted"])))
        events.append(Event(rng, uid, when))
        events[-1].cut_only = False
        return True
    event = rng.choice(events)
    series = [lambda: write_apart(rng, event), lambda: change_apart(rng, event), lambda: change_rest(rng, event),
              lambda: cut(rng, event), lambda: exclude(rng, event)] if event.rule else []
    changes = [lambda: move(rng, event) or True, lambda: lengthen(rng, event), lambda: rename(rng, event),
               lambda: change_zone(rng, event), lambda: change_alarms(rng, event)]
    if not rng.choice(rng.choice([changes, series] if series else [changes]))():
        return False
    if rng.random() < 0.6:
        event.sequence += 1
    if rng.random() < 0.7:
        event.stamp = when
    return True


def lengthen(rng, event):
    event.length += dt.timedelta(days=1) if event.start.kind == "date" else dt.timedelta(minutes=rng.choice([15, 60]))
    event.cut_only = False
    return True


def rename(rng, event):
    event.title = rng.choice([title for title in TITLES if title != event.title])
    event.cut_only = False
    return True


def vtimezone(zone, tzid):
    lines = ["BEGIN:VTIMEZONE", f"TZID:{tzid}"]
    for name, before, after, onset, rule in ZONE_BLOCKS[zone]:
        lines += [f"BEGIN:{name}", f"TZOFFSETFROM:{before}", f"TZOFFSETTO:{after}", f"DTSTART:{onset}"]
        if rule:
            lines.append(f"RRULE:{rule}")
        lines.append(f"END:{name}")
    return lines + ["END:VTIMEZONE"]


def as_written(components, way):
    """The revision as the program writes it, its zones named in its way."""
    named = sorted(forms.zones_named(components))
    head = []
    for number, zone in enumerate(named):
        tzid = {"own": zone, "described": zone, "windows": WINDOWS_IDS[zone], "custom": f"Zone {number + 1}"}[way]
        if way in ("described", "custom"):
            head += vtimezone(zone, tzid)
        components = [[line.replace(f";TZID={zone}:", f";TZID={tzid}:") for line in component]
                      for component in components]
    return "\r\n".join(forms.component_lines(components, head)) + "\r\n"


def group_rows(components):
    text = forms.plain_text(components)
    return {pc: forms.reader_occurrences(text, pc) for pc in PCS}


def next_fetch(rng, when, groups):
    """Some days later, or, as often, minutes after one of the alerts of the revision before rang, so that the next
    may change the occurrence or the event whose alert is done before it begins. Gives the moment, and that
    occurrence as its UID and start."""
    rings = []
    for group in groups:
        for row in group["pcs"]["UTC"]:
            for moment in row.split(" | ")[-1].split(","):
                if moment in ("", "~"):
                    continue
                at = dt.datetime.strptime(moment, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=UTC)
                if when < at < when + dt.timedelta(days=60):
                    rings.append((at, group["uid"], row.split(" ")[0]))
    if rings and rng.random() < 0.5:
        at, uid, begins = rng.choice(sorted(rings)[:6])
        return at + dt.timedelta(minutes=rng.randint(1, 14)), (uid, begins)
    return when + dt.timedelta(days=rng.randint(5, 60), hours=rng.randint(0, 23), minutes=rng.choice([0, 7, 30])), None


def random_walk(rng, seed, number):
    walk = {"number": number, "next": 0, "events": [], "deleted": []}
    when = FIRST_FETCH
    for _ in range(rng.randint(2, 4)):
        walk["events"].append(Event(rng, f"walk-{number}-{walk['next']}@tavix.test", when))
        walk["next"] += 1
    way = rng.choice(["own", "described", "windows", "custom"])
    seen = set()
    revisions = []
    for revision in range(rng.randint(3, 6)):
        if revision:
            when, rung = next_fetch(rng, when, revisions[-1]["groups"])
            if rung and rng.random() < 0.8:
                edit_rung(rng, walk, rung, when)
            for _ in range(rng.randint(0 if rung else 1, 2 if rung else 3)):
                for _ in range(5):
                    if edit(rng, walk, when):
                        break
            if rng.random() < 0.25:
                way = rng.choice(["own", "described", "windows", "custom"])
            if rng.random() < 0.2:
                # A server that stamps every event with the time of the fetch.
                for event in walk["events"]:
                    event.stamp = when
        components = [lines for event in walk["events"] for lines in event.components()]
        groups = []
        for event in walk["events"]:
            cut_only = event.cut_only and not any(override.edited or override.future for override in event.overrides)
            groups.append({"uid": event.uid, "new": event.uid not in seen, "cut": cut_only,
                           "pcs": group_rows(event.components())})
        seen |= {event.uid for event in walk["events"]}
        revisions.append({"at": when.strftime("%Y-%m-%dT%H:%M:%SZ"),
                          "bytes": base64.b64encode(as_written(components, way).encode()).decode(),
                          "groups": groups})
    return {"name": f"seed {seed} case {number}", "revisions": revisions}


if __name__ == "__main__":
    reader.run(forms.reader_occurrences, random_walk)
