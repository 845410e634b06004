#!/usr/bin/env python3
"""Makes random series with their exceptions, as other programs write them, and works out their
occurrences and titles with the independent reader of random_repeats.py beside it (python3-icalendar
for the file, python3-dateutil's rrule for the rule).

Each case is a calendar of one series or two: its start all day, floating, in UTC or in a zone (one with
a 45-minute offset and one with half-hour changes among them); a plain rule with a count or an end (an
end in UTC against a start on a zone's clock, too); then what other programs add to it:

- EXDATE on the series' clock, in another zone, in UTC or as a date, several on a line and several lines,
  some naming no occurrence;
- RDATE as a date-time, a date of an all-day series or a PERIOD, several on a line;
- occurrences written apart with RECURRENCE-ID (on the series' clock, in UTC or in another zone): moved,
  made longer, renamed, cancelled with STATUS:CANCELLED, changing the rest of the series with
  RANGE=THISANDFUTURE, written before their series, of a start that the rule does not make;
- a series whose own event is missing, only its occurrences written apart;
- a task that repeats, with DUE, which is not an event and adds none;
- alarms of the series and of its occurrences written apart (an occurrence has only its own).

    random_exceptions.py <seed> <count>          prints random cases as JSON
    random_exceptions.py --file <pc> <file.ics>...  prints the occurrences of calendar files on that PC

Each case gives, for each PC zone, the occurrences that start in the years 2024 to 2026 as random_repeats.py
writes them, each with its title and the instants of its alarms after it:
"2024-03-10T07:30:00Z 2024-03-10T08:30:00Z Moved alarms 2024-03-10T07:15:00Z". An alarm at a time that the
clock shows twice is "~": we keep alarms by the time that the clock shows.

How the format is read where programs differ: an occurrence written apart replaces the start that its
RECURRENCE-ID names as an instant, or as a date in an all-day series; one that names no start of the rule
is an occurrence of its own. An EXDATE that is a date leaves out every start of the series on that day of
its clock. RANGE=THISANDFUTURE moves each later start as its own start moved (on the series' clock) and
gives it its length, title and alarms; the starts that RDATE adds after it too. COUNT counts the starts that
EXDATE leaves out, not those that RDATE adds. An alarm's whole days before go on the clock of the start, the
rest is real time.

The generator keeps away from what the format leaves open: an EXDATE and an occurrence written apart that
name one start, an RDATE at the instant of a skipped start, a change of the rest of a monthly or yearly
series to another day of the month.

    TAVIX_REPEAT_SEED=<seed> TAVIX_REPEAT_COUNT=<count> build/test-ics --gtest_filter='*Exceptions*'

runs other seeds through the test.
"""

import datetime as dt
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import icalendar  # noqa: E402
import random_repeats as reader  # noqa: E402
from random_repeats import Start, ical_date, ical_time, wall_of  # noqa: E402

PCS = ["UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"]
ZONES = ["America/New_York", "Europe/Berlin", "Asia/Kolkata", "Asia/Kathmandu", "Australia/Adelaide",
         "Australia/Sydney"]
# What a zone's start may have its exclusions and occurrences named in instead.
OTHER_ZONES = ["Asia/Tokyo", "America/Los_Angeles", "Asia/Kathmandu", "Europe/London"]
CHANGES = {
    "America/New_York": [(2024, 3, 10), (2024, 11, 3)],
    "Europe/Berlin": [(2024, 3, 31), (2024, 10, 27)],
    "Australia/Adelaide": [(2024, 4, 7), (2024, 10, 6)],
    "Australia/Sydney": [(2024, 4, 7), (2024, 10, 6)],
}
TIMES = [(0, 0), (0, 30), (2, 30), (9, 0), (13, 15), (22, 0), (23, 45)]


def property_value(name, start, wall):
    """A property's value as the start writes it: "NAME;TZID=...:value"."""
    return start.value(wall, name)


def in_zone(name, start, wall, zone):
    """The same instant as a wall time of the start, written on another zone's clock."""
    instant = start.instant(wall, "UTC").astimezone(reader.zoneinfo.ZoneInfo(zone))
    return f"{name};TZID={zone}:{ical_time(instant.replace(tzinfo=None))}"


def in_utc(name, start, wall):
    return f"{name}:{ical_time(start.instant(wall, 'UTC').replace(tzinfo=None))}Z"


def random_start(rng):
    kind = rng.choices(["date", "floating", "utc", "zone"], [25, 10, 15, 50])[0]
    if kind == "zone":
        kind = rng.choice(ZONES)
    if kind in CHANGES and rng.random() < 0.4:
        day = dt.date(*rng.choice(CHANGES[kind])) - dt.timedelta(days=rng.choice([0, 7, 14]))
    else:
        day = dt.date(2023, 11, 1) + dt.timedelta(days=rng.randrange(700))
    return Start(kind, dt.datetime.combine(day, dt.time(*rng.choice(TIMES))))


def random_rule(rng, start):
    frequency = rng.choice(["DAILY", "DAILY", "WEEKLY", "WEEKLY", "MONTHLY", "YEARLY"])
    parts = [f"FREQ={frequency}"]
    if rng.random() < 0.3:
        parts.append(f"INTERVAL={rng.choice([2, 3])}")
    if frequency == "WEEKLY" and rng.random() < 0.4:
        days = {reader.WEEKDAYS[start.wall.weekday()], *rng.sample(reader.WEEKDAYS, rng.randint(1, 2))}
        parts.append("BYDAY=" + ",".join(day for day in reader.WEEKDAYS if day in days))
    return reader.with_random_end(rng, start, parts, (2, 25), (0.45, 0.85))


def some_walls(walls, rng, most):
    return rng.sample(walls, min(len(walls), rng.randint(1, most)))


def exclusions(rng, start, walls):
    """EXDATE lines: several values on a line, several lines, each named in its own way."""
    lines = []
    for _ in range(rng.choice([1, 1, 2, 3])):
        named = some_walls(walls, rng, 3)
        if rng.random() < 0.15:
            # A time that the rule does not make.
            # (Minutes after a start: an hour after a skipped one would be at its instant, which we don't
            # read as naming it.)
            later = dt.timedelta(minutes=7) if start.kind != "date" else dt.timedelta(days=1)
            named = [wall + later for wall in named]
        way = rng.choice(["own", "own", "utc", "zone", "date"])
        if start.kind == "date" or way == "date":
            lines.append("EXDATE;VALUE=DATE:" + ",".join(ical_date(wall) for wall in named))
        elif way == "own" or start.kind == "floating":
            lines.append(start.value(named[0], "EXDATE").split(":")[0] + ":" +
                         ",".join(start.value(wall).split(":")[1] for wall in named))
        elif way == "utc":
            lines.append("EXDATE:" + ",".join(in_utc("X", start, wall).split(":")[1] for wall in named))
        else:
            zone = rng.choice(OTHER_ZONES)
            lines += [in_zone("EXDATE", start, wall, zone) for wall in named]
    return lines


def extra_dates(rng, start, length):
    """RDATE lines: date-times on the series' clock, dates of an all-day series, or periods."""
    days = [rng.randrange(1, 500) for _ in range(rng.randint(1, 3))]
    walls = [start.wall + dt.timedelta(days=day, hours=0 if start.kind == "date" else rng.choice([0, 5]))
             for day in days]
    if start.kind == "date":
        return ["RDATE;VALUE=DATE:" + ",".join(ical_date(wall) for wall in walls)]
    if rng.random() < 0.5 and start.kind != "floating":
        head = start.value(walls[0], "RDATE").split(":")[0] + ";VALUE=PERIOD"
        periods = []
        for wall in walls:
            begin = start.value(wall).split(":")[1]
            if rng.random() < 0.5:
                periods.append(f"{begin}/PT{rng.choice([45, 120, 200])}M")
            else:
                end = wall + length + dt.timedelta(minutes=rng.choice([0, 30]))
                periods.append(f"{begin}/{start.value(end).split(':')[1]}")
        return [f"{head}:{','.join(periods)}"]
    return [start.value(walls[0], "RDATE").split(":")[0] + ":" +
            ",".join(start.value(wall).split(":")[1] for wall in walls)]


def recurrence_id(rng, start, wall, extra=""):
    if start.kind in ("date", "floating") or rng.random() < 0.5:
        head, value = start.value(wall, "RECURRENCE-ID").split(":")
        return f"{head}{extra}:{value}"
    if rng.random() < 0.5:
        head, value = in_utc("RECURRENCE-ID", start, wall).split(":")
    else:
        head, value = in_zone("RECURRENCE-ID", start, wall, rng.choice(OTHER_ZONES)).split(":")
    return f"{head}{extra}:{value}"


LEADS = ["-PT15M", "-PT1H", "-P1D", "-PT90M"]


def alarms(rng, most):
    """VALARM components with random leads, none to `most` of them."""
    lines = []
    for lead in rng.sample(LEADS, rng.randint(0, most)):
        lines += ["BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Reminder", f"TRIGGER:{lead}", "END:VALARM"]
    return lines


def occurrence_event(rng, uid, start, named, begin, length, title, more=()):
    """An occurrence written apart, with alarms of its own or none."""
    lines = ["BEGIN:VEVENT", f"UID:{uid}", "DTSTAMP:20240101T000000Z", f"SUMMARY:{title}", named,
             start.value(begin)]
    if start.kind == "date":
        lines.append(start.value(begin + length, "DTEND"))
    else:
        lines.append(f"DURATION:PT{int(length.total_seconds()) // 60}M")
    return lines + list(more) + alarms(rng, 1)


def shift_of(rng, start, frequency, future=False):
    """How far an occurrence moves. A change of the rest of a monthly or yearly series moves no days: we
    keep it to its own time where a month lacks the day that it moves to, and say so."""
    if future and frequency in ("MONTHLY", "YEARLY") and (start.kind == "date" or rng.random() < 0.5):
        return dt.timedelta(hours=0 if start.kind == "date" else rng.choice([-2, 1, 3]))
    if start.kind == "date":
        return dt.timedelta(days=rng.choice([-1, 1, 2]))
    if frequency in ("DAILY", "WEEKLY") and rng.random() < 0.3:
        return dt.timedelta(days=1, hours=rng.choice([0, 2]))
    return dt.timedelta(hours=rng.choice([-2, 1, 3]), minutes=rng.choice([0, 30]))


def random_case(rng, number):
    uid = f"series-{number}@tavix.test"
    start = random_start(rng)
    rule = random_rule(rng, start)
    frequency = rule.split(";")[0].split("=")[1]
    if start.kind == "date":
        length = dt.timedelta(days=rng.choice([1, 1, 2]))
        timing = [start.value(start.wall + length, "DTEND")]
    else:
        length = dt.timedelta(minutes=rng.choice([30, 60, 90]))
        timing = [f"DURATION:PT{int(length.total_seconds()) // 60}M"]
    head = ["BEGIN:VEVENT", f"UID:{uid}", "DTSTAMP:20240101T000000Z", "SUMMARY:Series", start.value()]
    plain = reader.series_of(reader.calendar([head + timing + [f"RRULE:{rule}"]]), "UTC")[0]
    walls = [wall for wall in plain.rule_walls() if wall != start.wall] or [start.wall]
    rng.shuffle(walls)

    # The first few starts are for the occurrences written apart, the rest for EXDATE: where both name
    # one start, readers differ on whether the occurrence is left out.
    named_apart, left = walls[:4], walls[4:]
    more = list(timing)
    if left and rng.random() < 0.7:
        more += exclusions(rng, start, left)
    if rng.random() < 0.35:
        more += extra_dates(rng, start, length)
    series = head + more + [f"RRULE:{rule}"] + alarms(rng, 2)

    occurrences = []
    future = None
    if len(named_apart) > 2 and rng.random() < 0.3:
        # The rest of the series changed from a later start on.
        future = max(named_apart)
        if rng.random() < 0.2:
            named = recurrence_id(rng, start, future, ";RANGE=THISANDFUTURE")
            occurrences.append(occurrence_event(rng, uid, start, named, future, length, "Ended", ["STATUS:CANCELLED"]))
        else:
            shift = shift_of(rng, start, frequency, True) if rng.random() < 0.7 else dt.timedelta(0)
            if frequency in ("MONTHLY", "YEARLY") and (future + shift).date() != future.date():
                shift = dt.timedelta(0)
            longer = length
            if rng.random() < 0.5 and start.kind != "date":
                longer += dt.timedelta(hours=1)
            named = recurrence_id(rng, start, future, ";RANGE=THISANDFUTURE")
            occurrences.append(occurrence_event(rng, uid, start, named, future + shift, longer, "Following"))
    earlier = [wall for wall in named_apart if future is None or wall < future]
    for wall in earlier[:rng.choice([0, 1, 1, 2, 3])]:
        kind = rng.choice(["moved", "longer", "renamed", "cancelled"])
        if kind == "moved":
            occurrences.append(occurrence_event(rng, uid, start, recurrence_id(rng, start, wall),
                                                wall + shift_of(rng, start, frequency), length, "Moved"))
        elif kind == "longer":
            occurrences.append(occurrence_event(rng, uid, start, recurrence_id(rng, start, wall), wall,
                                                length + (dt.timedelta(days=1) if start.kind == "date"
                                                          else dt.timedelta(minutes=45)), "Longer"))
        elif kind == "renamed":
            occurrences.append(occurrence_event(rng, uid, start, recurrence_id(rng, start, wall), wall, length,
                                                "Renamed"))
        else:
            occurrences.append(occurrence_event(rng, uid, start, recurrence_id(rng, start, wall), wall, length,
                                                "Cancelled", ["STATUS:CANCELLED"]))
    if rng.random() < 0.1:
        # An occurrence of a start that the rule does not make. After a change of the rest of the series
        # it could name a start as the change made it, which is what we read it as.
        made = {wall.date() if start.kind == "date" else wall for wall in plain.rule_walls()}
        other = next((wall for days in range(1, 30)
                      if (wall := start.wall + dt.timedelta(days=days, hours=0 if start.kind == "date" else 2))
                      not in made and wall.date() not in made), None)
        if other and (future is None or other < future):
            occurrences.append(occurrence_event(rng, uid, start, start.value(other, "RECURRENCE-ID"), other, length,
                                                "Stray"))

    events = [series] + occurrences
    if rng.random() < 0.3:
        # Some programs write the occurrences before their series.
        events = occurrences + [series]
    if rng.random() < 0.1:
        # A series that only the occurrences it moved are left of.
        events = occurrences or [series]
    if rng.random() < 0.1:
        due = start.value(start.wall, "DUE")
        events.append(["BEGIN:VTODO", f"UID:task-{number}@tavix.test", "DTSTAMP:20240101T000000Z",
                       "SUMMARY:Task", due, "RRULE:FREQ=WEEKLY;COUNT=5"])
    return text_of(events)


def text_of(components):
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tavix//Random exceptions//EN"]
    for component in components:
        lines += component + [f"END:{component[0].split(':')[1]}"]
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


class Series(reader.Series):
    """A series with everything that other programs add to it, read as the module's head says."""

    def __init__(self, events, pc):
        self.pc = pc
        mains = [event for event in events if "RECURRENCE-ID" not in event]
        self.main = mains[0] if mains else None
        self.moved = [event for event in events if "RECURRENCE-ID" in event]
        self.start = reader.start_of(self.main or self.moved[0])
        self.first = wall_of((self.main or self.moved[0])["DTSTART"].dt)[0]

    def instant(self, wall, in_utc=False):
        if self.start.kind == "date":
            return dt.datetime.combine(wall.date(), dt.time()) if isinstance(wall, dt.datetime) else wall
        return super().instant(wall, in_utc)

    def named(self, value):
        """The instant that a RECURRENCE-ID or EXDATE names, and whether it names a whole day."""
        wall, utc = wall_of(value)
        if not isinstance(value, dt.datetime):
            return wall, True
        if value.tzinfo is not None and not utc:
            # A zone's clock, read as the format reads it: a repeated time is its first reading.
            return reader.on_clock(wall, reader.zoneinfo.ZoneInfo(str(value.tzinfo))), False
        return self.instant(wall, utc), False

    def day_of(self, begin):
        """The day of the series' clock on which an instant falls."""
        if self.start.kind == "date":
            return begin.date()
        return self.wall_of_instant(begin).date()

    def rows(self):
        """Each occurrence as its start and end, the event that it takes its title and alarms from, and
        its wall time."""
        if self.main is None:
            self.walls = {}
            return [self.span(event) for event in self.moved if not cancelled(event)]
        length = self.length(self.main)
        # The wall time of each start as the rule or RDATE gives it, which a skipped time's instant would
        # not give back.
        self.walls = {self.instant(wall): wall for wall in self.rule_walls()}
        occurrences = {begin: begin + length for begin in self.walls}
        for property in as_list(self.main.get("RDATE", [])):
            for value in property.dts:
                written = value.dt[0] if isinstance(value.dt, tuple) else value.dt
                begin = self.instant(*wall_of(written))
                end = begin + length
                if isinstance(value.dt, tuple):
                    other = value.dt[1]
                    end = begin + other if isinstance(other, dt.timedelta) else self.instant(*wall_of(other))
                occurrences.setdefault(begin, end)
                self.walls.setdefault(begin, wall_of(written)[0])
        excluded_instants, excluded_days = set(), set()
        for property in as_list(self.main.get("EXDATE", [])):
            for value in property.dts:
                instant, whole_day = self.named(value.dt)
                (excluded_days if whole_day else excluded_instants).add(instant.date() if whole_day else instant)
        for begin in list(occurrences):
            if begin in excluded_instants or self.day_of(begin) in excluded_days:
                del occurrences[begin]

        # Each change of the rest of the series takes the starts from its own on, those that RDATE adds
        # too, up to the next change.
        moved = []
        futures = sorted((self.named_start(event), event) for event in self.moved if is_future(event))
        for number, (named, event) in enumerate(futures):
            until = futures[number + 1][0] if number + 1 < len(futures) else None
            for begin in sorted(begin for begin in occurrences if begin >= named and (until is None or begin < until)):
                del occurrences[begin]
                if cancelled(event):
                    continue
                wall = self.wall_at(begin) + self.wall_shift(event, named)
                new = self.instant(wall)
                moved.append((new, new + self.length(event), event, wall))
        for event in self.moved:
            if is_future(event):
                continue
            occurrences.pop(self.named_start(event), None)
            if not cancelled(event):
                moved.append(self.span(event))
        own = [(begin, end, self.main, self.wall_at(begin)) for begin, end in occurrences.items()]
        return sorted(own + moved, key=lambda row: (row[0], row[1], str(row[2].get("SUMMARY", ""))))

    def alarms(self, event, begin, wall):
        """The instants of the event's alarms for an occurrence: whole days before on the clock of its
        start, the rest real time, as random_zones_test reads them."""
        instants = []
        for alarm in event.walk("VALARM"):
            before = -alarm["TRIGGER"].dt
            days = dt.timedelta(days=before.days)
            instants.append(self.on_own_clock(wall - days) - (before - days))
        return sorted("~" if self.is_repeated(instant) else instant.strftime("%Y-%m-%dT%H:%M:%SZ")
                      for instant in instants)

    def is_repeated(self, instant):
        """Whether the clock shows the instant twice, where we keep alarms by the time that it shows (and
        read such a time as the first of the two)."""
        if self.start.kind == "utc":
            return False
        zone = reader.zoneinfo.ZoneInfo(self.pc if self.start.kind in ("date", "floating") else self.start.kind)
        wall = instant.astimezone(zone).replace(tzinfo=None)
        return wall.replace(tzinfo=zone, fold=0).utcoffset() != wall.replace(tzinfo=zone, fold=1).utcoffset()

    def on_own_clock(self, wall):
        """A wall time of the series' clock; an all-day one's is the PC's."""
        if self.start.kind == "date":
            return reader.on_clock(wall, reader.zoneinfo.ZoneInfo(self.pc))
        return self.instant(wall)

    def named_start(self, event):
        instant, whole_day = self.named(event["RECURRENCE-ID"].dt)
        return dt.datetime.combine(instant, dt.time()) if whole_day and self.start.kind == "date" else instant

    def wall_of_instant(self, begin):
        if self.start.kind in ("date", "utc"):
            return begin.replace(tzinfo=None)
        zone = reader.zoneinfo.ZoneInfo(self.pc if self.start.kind == "floating" else self.start.kind)
        return begin.astimezone(zone).replace(tzinfo=None)

    def wall_at(self, begin):
        return self.walls.get(begin) or self.wall_of_instant(begin)

    def wall_shift(self, event, named):
        return wall_of(event["DTSTART"].dt)[0] - self.wall_at(named)

    def span(self, event):
        wall = wall_of(event["DTSTART"].dt)[0]
        begin = self.instant(*wall_of(event["DTSTART"].dt))
        return begin, begin + self.length(event), event, wall


def as_list(properties):
    return properties if isinstance(properties, list) else [properties]


def cancelled(event):
    return str(event.get("STATUS", "")).upper() == "CANCELLED"


def is_future(event):
    return str(event["RECURRENCE-ID"].params.get("RANGE", "")).upper() == "THISANDFUTURE"


def reader_occurrences(text, pc):
    by_uid = {}
    for event in icalendar.Calendar.from_ical(text).walk("VEVENT"):
        by_uid.setdefault(str(event.get("UID")), []).append(event)
    rows = []
    for events in by_uid.values():
        series = Series(events, pc)
        for begin, end, event, wall in series.rows():
            more = str(event.get("SUMMARY", ""))
            if alarms := series.alarms(event, begin, wall):
                more += " alarms " + ",".join(alarms)
            if row := reader.occurrence_row(series.start, begin, end, pc, more):
                rows.append(row)
    return sorted(rows)


def case_row(rng, seed, number):
    text = random_case(rng, number)
    return {"name": f"seed {seed} case {number}", "ics": text, "pcs": {pc: reader_occurrences(text, pc) for pc in PCS}}


if __name__ == "__main__":
    reader.run(reader_occurrences, case_row)
