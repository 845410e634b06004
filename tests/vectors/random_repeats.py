#!/usr/bin/env python3
"""Makes random repeating events within what Tavix follows, and works out their occurrences with an
independent reader: python3-icalendar for the file, python3-dateutil's rrule for the rule.

Each event is a calendar of its own: a start all day, floating, in UTC or in a zone whose clocks change,
often on a day that tries a rule (29 February, the 31st, the end of a year, a change of clocks); a rule of
every frequency from daily to yearly with its parts; often an end, excluded and extra dates, and an
occurrence moved. A few rules go beyond what Tavix follows, so that its refusals are tried too.

The rule gives the wall times that occur. Their instants are worked out here as the calendar format says:
a repeated time is its first reading, a skipped one is read with the offset from before the change.
Floating times are on the PC's clock. (python3-recurring-ical-events is not used: it expands a zoned
rule on the fixed offset of its first start, so that UNTIL and RDATE meet its later starts an hour off,
and it leaves DTSTART out of COUNT when the rule does not give it.)

    random_repeats.py <seed> <count>          prints random cases as JSON
    random_repeats.py --file <pc> <file.ics>...  prints the occurrences of calendar files on that PC
    random_repeats.py --table                 prints the cases kept below, for the table beside it:

Run it from the top of the tree: python3 tests/vectors/random_repeats.py --table > tests/vectors/repeats.json

Each case gives, for each PC zone, the occurrences that start in the years 2024 to 2026 as
"2024-03-10T07:30:00Z 2024-03-10T08:30:00Z" (start and end, in UTC) or "2024-03-10 2024-03-11" all day.
The end is "~" where the clock changes within the occurrence or skips its start: the format makes an
occurrence last the same real time, Tavix the same time on the clock.
"""

import datetime as dt
import json
import random
import sys
import zoneinfo

import icalendar
from dateutil import rrule

PCS = ["UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"]
ZONES = [
    "America/New_York",
    "Europe/Berlin",
    "Australia/Sydney",
    "Asia/Kolkata",
    "America/Santiago",
    "Pacific/Apia",
    "Europe/London",
    "Asia/Tehran",
]
WINDOW = (dt.datetime(2024, 1, 1), dt.datetime(2027, 1, 1))
WEEKDAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]
UTC = dt.timezone.utc

# Days that try a rule, and the days on which each zone's clocks change near them.
TRYING_DAYS = [
    (2024, 2, 29), (2024, 1, 31), (2024, 3, 31), (2024, 5, 31), (2024, 8, 31), (2024, 10, 31), (2024, 12, 31),
    (2024, 12, 29), (2024, 12, 30), (2025, 12, 29), (2025, 1, 1), (2024, 1, 1), (2024, 2, 28), (2025, 2, 28),
    (2024, 4, 30), (2024, 1, 29), (2025, 1, 30),
]
CHANGES = {
    "America/New_York": [(2024, 3, 10), (2024, 11, 3), (2025, 3, 9)],
    "Europe/Berlin": [(2024, 3, 31), (2024, 10, 27), (2025, 3, 30)],
    "Europe/London": [(2024, 3, 31), (2024, 10, 27)],
    "Australia/Sydney": [(2024, 4, 7), (2024, 10, 6), (2025, 4, 6)],
    "America/Santiago": [(2024, 4, 6), (2024, 9, 7), (2025, 4, 5)],
}
TIMES = [(0, 0), (0, 30), (1, 30), (2, 30), (3, 0), (9, 0), (13, 15), (23, 0), (23, 30)]


def ical_date(day):
    return day.strftime("%Y%m%d")


def ical_time(time):
    return time.strftime("%Y%m%dT%H%M%S")


class Start:
    """The start of an event: its kind ("date", "floating", "utc" or a zone's name) and its wall time."""

    def __init__(self, kind, wall):
        self.kind = kind
        self.wall = wall

    def value(self, wall=None, name="DTSTART"):
        wall = wall or self.wall
        if self.kind == "date":
            return f"{name};VALUE=DATE:{ical_date(wall)}"
        if self.kind == "floating":
            return f"{name}:{ical_time(wall)}"
        if self.kind == "utc":
            return f"{name}:{ical_time(wall)}Z"
        return f"{name};TZID={self.kind}:{ical_time(wall)}"

    def instant(self, wall, pc):
        """A wall time of this start's clock as the format reads it."""
        zone = UTC if self.kind == "utc" else zoneinfo.ZoneInfo(pc if self.kind == "floating" else self.kind)
        return on_clock(wall, zone)

    def meets_a_change(self, begin, end, pc):
        """Whether the clock changes within an occurrence or in the hour before it, where a skipped start
        would have been."""
        if self.kind == "utc":
            return False
        zone = zoneinfo.ZoneInfo(pc if self.kind == "floating" else self.kind)
        return (begin - dt.timedelta(hours=1)).astimezone(zone).utcoffset() != end.astimezone(zone).utcoffset()


def on_clock(wall, zone):
    """The instant of a wall time: a repeated time is its first reading, a skipped one keeps the offset
    from before the change, which is what a first reading (fold 0) of the zone library gives."""
    return wall.replace(tzinfo=zone, fold=0).astimezone(UTC)


def random_start(rng):
    kind = rng.choices(["date", "floating", "utc", "zone"], [25, 20, 15, 40])[0]
    if kind == "zone":
        kind = rng.choice(ZONES)
    roll = rng.random()
    if roll < 0.35:
        day = dt.date(2023, 10, 1) + dt.timedelta(days=rng.randrange(820))
    elif roll < 0.7 or kind not in CHANGES:
        day = dt.date(*rng.choice(TRYING_DAYS))
    else:
        day = dt.date(*rng.choice(CHANGES[kind]))
    hour, minute = rng.choice(TIMES)
    return Start(kind, dt.datetime.combine(day, dt.time(hour, minute)))


def weekday_list(rng, most):
    return rng.sample(WEEKDAYS, rng.randint(1, most))


def month_days(rng):
    """The parts that pick days of a month."""
    shape = rng.choice(["none", "monthday", "monthday", "ordinal", "ordinal", "setpos", "workday"])
    if shape == "monthday":
        days = rng.sample([1, 2, 13, 15, 28, 29, 30, 31, -1, -2, -7], rng.choice([1, 1, 2]))
        return [f"BYMONTHDAY={','.join(map(str, days))}"]
    if shape == "ordinal":
        count = rng.choice([1, 1, 2])
        entries = [f"{rng.choice([1, 2, 3, 4, -1, -2, 5])}{rng.choice(WEEKDAYS)}" for _ in range(count)]
        return [f"BYDAY={','.join(entries)}"]
    if shape == "setpos":
        return [f"BYDAY={rng.choice(WEEKDAYS)}", f"BYSETPOS={rng.choice([1, 2, 3, 4, -1, -2])}"]
    if shape == "workday":
        days = rng.choice([["MO", "TU", "WE", "TH", "FR"], ["SA", "SU"]])
        return [f"BYDAY={','.join(days)}", f"BYSETPOS={rng.choice([1, 2, 5, -1, -2])}"]
    return []


def random_rule(rng, start):
    frequency = rng.choice(["DAILY", "WEEKLY", "MONTHLY", "YEARLY"])
    parts = [f"FREQ={frequency}"]
    if rng.random() < 0.45:
        parts.append(f"INTERVAL={rng.choice([1, 2, 3, 4, 6] if frequency != 'YEARLY' else [1, 2, 4])}")
    if frequency == "DAILY" and rng.random() < 0.3:
        parts.append(f"BYDAY={','.join(weekday_list(rng, 5))}")
    elif frequency == "WEEKLY":
        if rng.random() < 0.6:
            parts.append(f"BYDAY={','.join(weekday_list(rng, 3))}")
        if rng.random() < 0.3:
            parts.append(f"WKST={rng.choice(['MO', 'SU', 'SA'])}")
    elif frequency == "MONTHLY":
        if rng.random() < 0.15:
            parts.append(f"BYMONTH={','.join(map(str, sorted(rng.sample(range(1, 13), rng.randint(1, 3)))))}")
        parts += month_days(rng)
    elif frequency == "YEARLY":
        if rng.random() < 0.5:
            parts.append(f"BYMONTH={','.join(map(str, sorted(rng.sample(range(1, 13), rng.randint(1, 2)))))}")
        parts += month_days(rng)
    if rng.random() < 0.04:
        parts.append(rng.choice(["BYYEARDAY=1,-1", "BYWEEKNO=1", "BYHOUR=9,17"]))

    return with_random_end(rng, start, parts, (1, 30), (0.4, 0.8))


def with_random_end(rng, start, parts, counts, odds):
    """The rule of those parts, with a COUNT in the range of `counts`, an UNTIL or no end, as often as the
    odds give."""
    roll = rng.random()
    if roll < odds[0]:
        parts.append(f"COUNT={rng.randint(*counts)}")
    elif roll < odds[1]:
        parts.append(f"UNTIL={random_until(rng, start)}")
    return ";".join(parts)


def random_until(rng, start):
    day = start.wall.date() + dt.timedelta(days=rng.randrange(0, 900))
    if start.kind == "date":
        # A time of day would be against the format, and readers read it apart.
        return ical_date(day)
    if rng.random() < 0.15:
        return ical_date(day)
    # At the wall time of an occurrence on that day, or a little before it, or at midnight.
    wall = dt.datetime.combine(day, rng.choice([start.wall.time(), dt.time(0, 0), dt.time(23, 59, 59)]))
    # Some programs write a zoned series' end on its own clock, against the format.
    if start.kind == "floating" or (start.kind != "utc" and rng.random() < 0.15):
        return ical_time(wall)
    return ical_time(start.instant(wall, "UTC").replace(tzinfo=None)) + "Z"


def event_lines(start, rule, extra=()):
    lines = ["BEGIN:VEVENT", "UID:random@tavix.test", "DTSTAMP:20240101T000000Z", "SUMMARY:Random", start.value()]
    lines += extra
    lines.append(f"RRULE:{rule}")
    return lines


def calendar(events):
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tavix//Random repeats//EN"]
    for event in events:
        lines += event + ["END:VEVENT"]
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


def wall_of(value):
    """A time as the file wrote it: its wall time and whether that is UTC's."""
    if not isinstance(value, dt.datetime):
        return dt.datetime.combine(value, dt.time()), False
    in_utc = value.tzinfo is not None and value.utcoffset() == dt.timedelta(0) and str(value.tzinfo) in ("UTC", "Z")
    return value.replace(tzinfo=None), in_utc


def dates_of(event, name):
    """The values of every property of that name, each as wall_of gives it."""
    properties = event.get(name, [])
    values = []
    for property in properties if isinstance(properties, list) else [properties]:
        values += [wall_of(value.dt) for value in getattr(property, "dts", [property])]
    return values


class Series:
    """One event's occurrences as the calendar format describes them, with dateutil's rrule for the rule.

    The rule is expanded on wall times, where the format defines it, never on fixed offsets. DTSTART is
    always the first occurrence and counts as one towards COUNT. UNTIL is inclusive and compared as an
    instant (a floating series' end in UTC's form as its later reading); a date bounds the whole of its
    day. EXDATE and RECURRENCE-ID are matched by instant, RDATE adds its starts whatever the rule's end.
    A yearly rule's days of the month without months of its own are in the month of DTSTART, as libical
    and Tavix read it; dateutil takes every month of the year. (The format leaves that open: what a rule
    does not say comes from DTSTART, and BYMONTHDAY expands a year.) The rule of a series of dates ignores the
    times of the day that it picks, as the format says it must, where dateutil repeats each date for each of them."""

    def __init__(self, events, pc):
        """The events that share a UID."""
        self.pc = pc
        self.main = next(event for event in events if "RECURRENCE-ID" not in event)
        self.moved = [event for event in events if "RECURRENCE-ID" in event]
        self.start = start_of(self.main)
        self.first = wall_of(self.main["DTSTART"].dt)[0]

    def instant(self, wall, in_utc=False):
        if self.start.kind == "date":
            return wall
        return on_clock(wall, UTC) if in_utc else self.start.instant(wall, self.pc)

    def length(self, event):
        """The real time from DTSTART to DTEND, each read as the format reads it (python3-icalendar takes
        the second reading of a repeated time), else the DURATION."""
        begin = event["DTSTART"].dt
        if "DTEND" in event:
            return self.instant(*wall_of(event["DTEND"].dt)) - self.instant(*wall_of(begin))
        if "DURATION" in event:
            return event["DURATION"].dt
        return dt.timedelta(days=1) if self.start.kind == "date" else dt.timedelta(0)

    def rule_walls(self):
        if "RRULE" not in self.main:
            return [self.first]
        text = self.main["RRULE"].to_ical().decode()
        parts = dict(part.split("=", 1) for part in text.upper().split(";"))
        until = parts.pop("UNTIL", None)
        count = int(parts.pop("COUNT", 0)) or None
        if self.start.kind == "date":
            for key in ("BYHOUR", "BYMINUTE", "BYSECOND"):
                parts.pop(key, None)
        other_days = {"BYMONTH", "BYDAY", "BYYEARDAY", "BYWEEKNO"}
        if parts["FREQ"] == "YEARLY" and "BYMONTHDAY" in parts and not other_days & set(parts):
            parts["BYMONTH"] = str(self.first.month)
        rule = rrule.rrulestr(";".join(f"{key}={value}" for key, value in parts.items()), dtstart=self.first)
        last = self.bound(until)
        walls = [self.first]
        for wall in rule:
            if (count and len(walls) >= count) or wall.year > 2027:
                break
            if last is not None and self.instant(wall) > last:
                break
            if wall != self.first:
                walls.append(wall)
        return walls

    def bound(self, until):
        if until is None:
            return None
        if "T" not in until:
            day = dt.datetime.strptime(until, "%Y%m%d")
            if self.start.kind == "date":
                return day
            return self.instant(day + dt.timedelta(days=1)) - dt.timedelta(microseconds=1)
        wall = dt.datetime.strptime(until.rstrip("Z"), "%Y%m%dT%H%M%S")
        if self.start.kind == "date":
            return dt.datetime.combine(wall.date(), dt.time())
        if self.start.kind == "floating" and until.endswith("Z"):
            # Against the format, which writes a floating series' end floating too. Both independent readers
            # take the time as written on the PC's clock; files of the format's older form, which wrote every
            # end in UTC, name the moment of the last start on their writer's clock. The series ends at the
            # later of the two, as Tavix ends it, so that neither reading's last time is lost.
            return max(self.instant(wall), self.instant(wall, True))
        return self.instant(wall, until.endswith("Z"))

    def occurrences(self):
        """Start and end of each occurrence, as instants, or as days all day."""
        excluded = {self.instant(*value) for value in dates_of(self.main, "EXDATE")}
        moved = {self.instant(*wall_of(event["RECURRENCE-ID"].dt)): event for event in self.moved}
        found = {}
        length = self.length(self.main)
        starts = [self.instant(wall) for wall in self.rule_walls()]
        starts += [self.instant(*value) for value in dates_of(self.main, "RDATE")]
        for begin in starts:
            if begin not in excluded and begin not in moved:
                found[begin] = begin + length
        # A moved occurrence is one of its own, even where it meets another.
        spans = list(found.items())
        for event in moved.values():
            begin = self.instant(*wall_of(event["DTSTART"].dt))
            spans.append((begin, begin + self.length(event)))
        return sorted(spans)


def series_of(text, pc):
    """The series of a calendar, one for each UID."""
    by_uid = {}
    for event in icalendar.Calendar.from_ical(text).walk("VEVENT"):
        by_uid.setdefault(str(event.get("UID")), []).append(event)
    return [Series(events, pc) for events in by_uid.values()]


def reader_occurrences(text, pc):
    """The occurrences that start in the years of the window."""
    rows = []
    for series in series_of(text, pc):
        rows += series_rows(series, pc)
    return sorted(rows)


def series_rows(series, pc):
    return [row for begin, end in series.occurrences() if (row := occurrence_row(series.start, begin, end, pc))]


def occurrence_row(start, begin, end, pc, more=""):
    """An occurrence as the table writes it, with more after it; none when it starts outside the window."""
    after = f" {more}" if more else ""
    if start.kind == "date":
        if WINDOW[0] <= begin < WINDOW[1]:
            return f"{begin.date().isoformat()} {end.date().isoformat()}{after}"
    elif WINDOW[0].replace(tzinfo=UTC) <= begin < WINDOW[1].replace(tzinfo=UTC):
        ends = "~" if start.meets_a_change(begin, end, pc) else end.strftime("%Y-%m-%dT%H:%M:%SZ")
        return f"{begin.strftime('%Y-%m-%dT%H:%M:%SZ')} {ends}{after}"
    return None


def file_rows(paths, pc, read):
    """The occurrences of calendar files on that PC, as `read` finds them in a text."""
    rows = []
    for path in paths:
        with open(path, encoding="utf-8") as file:
            rows.append({"name": path, "pcs": {pc: read(file.read(), pc)}})
    return rows


def print_rows(rows):
    json.dump(rows, sys.stdout, indent=1)
    sys.stdout.write("\n")


def run(read, case_row):
    """The command of a generator: `--file <pc> <file.ics>...` prints what `read` finds in the files on that
    PC, `<seed> <count>` the rows that `case_row` (a random number generator, the seed and the case's
    number) makes."""
    if sys.argv[1] == "--file":
        print_rows(file_rows(sys.argv[3:], sys.argv[2], read))
        return
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    print_rows([case_row(rng, seed, number) for number in range(count)])


def random_case(rng):
    start = random_start(rng)
    rule = random_rule(rng, start)
    if start.kind == "date":
        length = dt.timedelta(days=rng.choice([1, 1, 1, 2, 3]))
        extra = [start.value(start.wall + length, "DTEND")]
    else:
        # An exact length: a wall time of the end would be another length across a change of clocks.
        length = dt.timedelta(minutes=rng.choice([0, 30, 60, 90, 150, 1500]))
        extra = [f"DURATION:PT{length.seconds // 60 + length.days * 1440}M"]

    # Occurrences of the plain series on the start's own clock, from which to pick dates to leave out or move.
    plain = series_of(calendar([event_lines(start, rule, extra)]), "UTC")[0]
    walls = [wall for wall in plain.rule_walls() if wall != start.wall] or [start.wall]
    rng.shuffle(walls)

    moved = []
    if rng.random() < 0.03:
        extra.append(start.value(start.wall, "EXDATE"))
    elif rng.random() < 0.3:
        if start.kind in ("date", "floating") or rng.random() < 0.6:
            extra.append(start.value(walls[0], "EXDATE"))
        else:
            extra.append(f"EXDATE:{ical_time(start.instant(walls[0], 'UTC').replace(tzinfo=None))}Z")
    if rng.random() < 0.15:
        day = rng.randrange(1, 400)
        extra.append(start.value(start.wall + dt.timedelta(days=day, hours=0 if start.kind == "date" else 1), "RDATE"))
    if rng.random() < 0.2 and len(walls) > 1:
        original = walls[-1]
        if start.kind == "date":
            shift = dt.timedelta(days=rng.choice([-1, 1, 2]))
        else:
            shift = dt.timedelta(hours=rng.choice([2, 26]))
        named = start.value(original, "RECURRENCE-ID")
        if start.kind not in ("date", "floating") and rng.random() < 0.3:
            named = f"RECURRENCE-ID:{ical_time(start.instant(original, 'UTC').replace(tzinfo=None))}Z"
        moved = ["BEGIN:VEVENT", "UID:random@tavix.test", "DTSTAMP:20240101T000000Z", "SUMMARY:Random",
                 named, start.value(original + shift)]
        moved.append(start.value(original + shift + length, "DTEND") if start.kind == "date" else extra[0])
    events = [event_lines(start, rule, extra)] + ([moved] if moved else [])
    return calendar(events)


def start_of(event):
    value = event["DTSTART"]
    begin = value.dt
    if not isinstance(begin, dt.datetime):
        return Start("date", begin)
    wall, in_utc = wall_of(begin)
    if in_utc:
        return Start("utc", wall)
    return Start(value.params.get("TZID", "floating"), wall)


# Cases that once came out wrong, or that another reader gets wrong: the start, the rule and more lines
# of the event, then the lines of a moved occurrence, if any.
CASES = [
    # A yearly rule's BYSETPOS counts through all of its months together.
    ("the first Saturday of March or October", "DTSTART:20250301T003000",
     "FREQ=YEARLY;BYMONTH=3,10;BYDAY=SA;BYSETPOS=1", []),
    ("the last Friday of April or August", "DTSTART;TZID=Europe/Berlin:20240830T090000",
     "FREQ=YEARLY;INTERVAL=2;BYMONTH=4,8;BYDAY=FR;BYSETPOS=-1;COUNT=4", []),
    ("the second work day of September or June", "DTSTART:20240604T130000Z",
     "FREQ=YEARLY;BYMONTH=9,6;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=2", []),
    ("the fourth Sunday of April or June, all day", "DTSTART;VALUE=DATE:20250427",
     "FREQ=YEARLY;BYMONTH=4,6;BYDAY=SU;BYSETPOS=4;UNTIL=20270718", ["DTEND;VALUE=DATE:20250428"]),
    ("the fifth Saturday of March or October, in one month or the other",
     "DTSTART;TZID=America/New_York:20240330T090000",
     "FREQ=YEARLY;BYMONTH=3,10;BYDAY=SA;BYSETPOS=5", []),
    # Written back by us, with the length on the clock of a first occurrence that the clocks going back
    # make an hour longer than the others.
    ("monthly for 25 hours from the night the clocks go back", "DTSTART;TZID=Australia/Sydney:20240407T000000",
     "FREQ=MONTHLY;COUNT=12", ["DURATION:PT1500M"]),
    # Written back by us as its occurrences, from a start that the clock skips.
    ("on three weekdays from a start that the clocks going on skip", "DTSTART;TZID=America/New_York:20250309T023000",
     "FREQ=WEEKLY;BYDAY=TH,MO,WE;COUNT=30", ["DURATION:PT60M"]),
    # Where python3-recurring-ical-events goes wrong.
    ("a count whose start is not the rule's", "DTSTART;TZID=Europe/London:20250223T000000",
     "FREQ=MONTHLY;BYMONTHDAY=13;COUNT=19", ["DURATION:PT30M"]),
    ("an end at the instant of a start in summer time", "DTSTART;TZID=Australia/Sydney:20261001T233000",
     "FREQ=DAILY;UNTIL=20261012T123000Z", []),
    ("an extra date at the instant that the start's offset would give an occurrence",
     "DTSTART;TZID=Europe/Berlin:20231208T233000", "FREQ=WEEKLY;BYDAY=FR;COUNT=30",
     ["DURATION:PT150M", "RDATE;TZID=Europe/Berlin:20240615T003000"]),
    # Floating times name a start that the PC's clock skips by the time it shows then (seed 31006 case 207).
    ("a floating extra date at the moment of a start that the clock skips", "DTSTART:20250402T023000",
     "FREQ=WEEKLY;BYDAY=FR,SU,TH;UNTIL=20260623T235959", ["DURATION:PT90M", "RDATE:20260308T033000"]),
    ("a floating exclusion of a start that the clock skips, named by its reading", "DTSTART:20260301T023000",
     "FREQ=DAILY;COUNT=14", ["DURATION:PT30M", "EXDATE:20260308T033000"]),
    ("a floating start that the clock skips, moved by its reading", "DTSTART:20260301T023000",
     "FREQ=DAILY;COUNT=14", ["DURATION:PT30M"],
     ["RECURRENCE-ID:20260308T033000", "DTSTART:20260308T050000", "DURATION:PT30M"]),
    ("an occurrence moved onto another's day", "DTSTART;VALUE=DATE:20241229", "FREQ=WEEKLY;BYDAY=MO,SU;COUNT=40",
     ["DTEND;VALUE=DATE:20241230"],
     ["RECURRENCE-ID;VALUE=DATE:20250706", "DTSTART;VALUE=DATE:20250707", "DTEND;VALUE=DATE:20250708"]),
]


def case_text(start, rule, more, moved=()):
    head = ["UID:case@tavix.test", "DTSTAMP:20240101T000000Z", "SUMMARY:Case"]
    events = [["BEGIN:VEVENT"] + head + [start] + more + [f"RRULE:{rule}"]]
    if moved:
        events.append(["BEGIN:VEVENT"] + head + moved)
    return calendar(events)


def case_row(name, text):
    return {"name": name, "ics": text, "pcs": {pc: reader_occurrences(text, pc) for pc in PCS}}


def main():
    if sys.argv[1] == "--table":
        rows = []
        for name, start, rule, more, *moved in CASES:
            text = case_text(start, rule, more, *moved)
            rows.append(case_row(name, text))
    elif sys.argv[1] == "--file":
        rows = file_rows(sys.argv[3:], sys.argv[2], reader_occurrences)
    else:
        seed, count = int(sys.argv[1]), int(sys.argv[2])
        rng = random.Random(seed)
        rows = [case_row(f"seed {seed} case {number}", random_case(rng)) for number in range(count)]
    print_rows(rows)


if __name__ == "__main__":
    main()
