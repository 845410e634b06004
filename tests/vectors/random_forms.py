#!/usr/bin/env python3
"""Makes random calendars in the forms that other programs write, beyond the repeats and exceptions of
random_repeats.py and random_exceptions.py, and works out their occurrences with independent readers.

Each case is one calendar, written twice with the same meaning:

- plainly (CR LF, no folds, zones named by their own names), for python3-icalendar, with the reader of
  random_exceptions.py for the occurrences;
- as the program that wrote it may have: a byte-order mark, lines ending in LF, CR LF or
  both, lines folded at any octet (within a UTF-8 character too) with a blank or a tab, zones named in
  quotes or behind a `/`-prefixed path, or named once for the calendar by X-WR-TIMEZONE with floating
  times, and floating times named by a zone that nothing describes. That is the file read by Tavix; libical reads it too, and must find the texts that it finds
  in the plain one, which are the texts compared.

What the cases hold: titles, notes and places with escapes (`\\n`, `\\N`, `\\,`, `\\;`, `\\\\`), letters of
many scripts and parameters whose quoted values hold commas, colons and semicolons; properties beside
them with such parameters; ends by DTEND equal to the start, by DURATION in weeks, days, hours, zero or
negative, and none at all; alarms before or after the start or the end, and at a time in UTC; an event
in a zone that the calendar does not describe, or in one that no reader knows; several events of one
UID without RECURRENCE-ID, of one revision or several; tasks with DUE and without DTSTART; and series
with rules that Tavix may not follow (BYSETPOS with several days, BYYEARDAY, BYWEEKNO with WKST, a
negative BYMONTHDAY, BYHOUR and BYMINUTE) with a count and exclusions, or an UNTIL as a date or on the
series' own clock.

    random_forms.py <seed> <count>             prints random cases as JSON
    random_forms.py --file <pc> <file.ics>...  prints the occurrences of calendar files on that PC

Each case gives the file as written, in base64 ("bytes"), the number of tasks in it, and for each PC zone
the occurrences that start in the years 2024 to 2026: "<start> <end> | title | note | place | alarms",
the start and end as random_repeats.py writes them and the alarms as the instants at which they ring,
in order, or "~" where Tavix and the format may differ by the hour of a change of clocks (an alert kept
on the clock).

How the format is read where readers differ: an event's end is never before its start (a negative
DURATION, or a DTEND before DTSTART, make one of no length), and an all-day event lasts at least its
day; of the events of one UID without RECURRENCE-ID, the newest revision (SEQUENCE, then DTSTAMP) is
kept, and where several share that revision each is an event of its own; an alarm that rings after a
timed event's start, or after an all-day event's first day, is none that a reminder can keep. An alarm
at a time of its own is kept on events that do not repeat; an all-day event's alarms are days and times
of day on the PC's clock.

    TAVIX_FORMS_SEED=<seed> TAVIX_FORMS_COUNT=<count> build/test-ics --gtest_filter='RandomForms*'

runs other seeds through the test.
"""

import base64
import ctypes
import datetime as dt
import os
import sys
import zoneinfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import icalendar  # noqa: E402
import random_exceptions as exceptions  # noqa: E402
import random_repeats as reader  # noqa: E402
from random_repeats import UTC, Start, ical_time  # noqa: E402

PCS = ["UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe"]
ZONES = ["America/New_York", "Europe/Berlin", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe",
         "Pacific/Chatham", "Asia/Kathmandu"]
TIMES = [(0, 0), (1, 30), (2, 30), (9, 0), (13, 15), (23, 45)]

# Words of many scripts, and the escapes of the format with what they stand for.
WORDS = ["Team", "Café", "Zürich", "Ωμέγα", "Встреча", "会議", "ミーティング", "회의", "बैठक", "اجتماع",
         "פגישה", "ประชุม", "🎉", "👩‍👩‍👧", "naïve", "e\u0301", "Ünïcödé", "a:b", "x=y", "50%", "\"quoted\"",
         "'single'", "tab\there", "#1", "(Room)"]
ESCAPES = ["\\n", "\\N", "\\,", "\\;", "\\\\", "\\, ", "\\;\\,"]

# Parameters that other programs put on texts, whose quoted values hold the format's separators.
TEXT_PARAMETERS = ["LANGUAGE=de", 'ALTREP="http://example.com/a,b:c;d"', 'ALTREP="cid:part1.0001@example.org"',
                   'X-NOTE="one, two; three: four"', "LANGUAGE=ja-JP"]
OTHER_LINES = [
    'ORGANIZER;CN="Doe, Jane: the boss":mailto:jane@example.com',
    'ATTENDEE;CN="Smith; John";ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:john@example.com',
    'ATTENDEE;DELEGATED-FROM="mailto:a@example.com","mailto:b@example.com":mailto:c@example.com',
    'X-ALT-DESC;FMTTYPE=text/html:<html><body><p>Hi</p></body></html>',
    'CATEGORIES:Work,Travel\\, far',
    'URL;VALUE=URI:https://example.com/event?a=1&b=2',
    'X-MICROSOFT-CDO-BUSYSTATUS:BUSY',
    'CLASS:PUBLIC',
    'TRANSP:OPAQUE',
    'GEO:48.85;2.35',
]


def random_text(rng):
    """A title, note or place as written, without blanks or escaped line breaks at either end, which
    Tavix trims and libical keeps."""
    pieces = []
    for _ in range(rng.randint(1, 6)):
        roll = rng.random()
        if roll < 0.6:
            pieces.append(rng.choice(WORDS).replace("\t", " "))
        elif roll < 0.9:
            pieces.append(rng.choice(ESCAPES))
        else:
            pieces.append(":")
        pieces.append(rng.choice([" ", " ", ""]))
    text = "".join(pieces).strip(" ")
    while text.endswith(("\\n", "\\N", "\\,", "\\;")) or text.startswith(("\\n", "\\N")):
        text = text[:-2].strip(" ") if text.endswith(("\\n", "\\N", "\\,", "\\;")) else text[2:].strip(" ")
    return text or "Plain"


def text_line(rng, name):
    head = name
    if rng.random() < 0.3:
        head += ";" + rng.choice(TEXT_PARAMETERS)
    return f"{head}:{random_text(rng)}"


def random_start(rng):
    kind = rng.choices(["date", "floating", "utc", "zone"], [20, 15, 15, 50])[0]
    if kind == "zone":
        kind = rng.choice(ZONES)
    # Near the changes of the zone's clocks, or of the PCs' for a start on no zone's clock.
    if kind in ("date", "floating", "utc"):
        changes = exceptions.CHANGES["America/New_York"] + exceptions.CHANGES["Australia/Adelaide"]
    else:
        changes = exceptions.CHANGES.get(kind)
    if changes and rng.random() < 0.3:
        day = dt.date(*rng.choice(changes)) - dt.timedelta(days=rng.choice([0, 1]))
    else:
        day = dt.date(2023, 12, 1) + dt.timedelta(days=rng.randrange(700))
    return Start(kind, dt.datetime.combine(day, dt.time(*rng.choice(TIMES))))


def timing(rng, start):
    """The lines that end the event, or none."""
    if start.kind == "date":
        return rng.choice([
            [], [start.value(start.wall, "DTEND")], [start.value(start.wall + dt.timedelta(days=1), "DTEND")],
            [start.value(start.wall + dt.timedelta(days=3), "DTEND")], ["DURATION:P1D"], ["DURATION:P2D"],
            ["DURATION:P1W"], ["DURATION:P0D"]])
    return rng.choice([
        [], [start.value(start.wall, "DTEND")], ["DURATION:PT0S"], ["DURATION:P0D"], ["DURATION:PT45M"],
        ["DURATION:PT1H30M"], ["DURATION:P1D"], ["DURATION:P1W"], ["DURATION:P1DT2H"], ["DURATION:-PT1H"],
        ["DURATION:+PT15M"], [start.value(start.wall + dt.timedelta(hours=2), "DTEND")],
        [start.value(start.wall - dt.timedelta(hours=1), "DTEND")]])


def random_rule(rng, start):
    """A rule that Tavix follows, or one beyond it that an independent reader still expands."""
    if rng.random() < 0.55:
        return exceptions.random_rule(rng, start)
    frequency, parts = rng.choice([
        ("MONTHLY", [f"BYDAY={rng.choice(['MO,WE', 'TU,TH,SA', 'SA,SU'])}", f"BYSETPOS={rng.choice(['1', '2', '-1', '1,-1'])}"]),
        ("MONTHLY", [f"BYMONTHDAY={rng.choice(['-2', '-3', '-1,-3', '1,-2'])}"]),
        ("YEARLY", [f"BYYEARDAY={rng.choice(['1', '100', '-1', '1,-1', '60'])}"]),
        ("YEARLY", [f"BYWEEKNO={rng.choice(['1', '20', '-1', '53'])}", f"BYDAY={rng.choice(['MO', 'SU', 'TH'])}",
                    f"WKST={rng.choice(['MO', 'SU'])}"]),
        ("DAILY", [f"BYHOUR={rng.choice(['9,17', '8,12,16', '0,23'])}"]),
        ("WEEKLY", [f"BYMINUTE={rng.choice(['0,30', '15,45'])}"]),
        ("DAILY", [f"BYHOUR={rng.choice(['9', '13'])}", f"BYMINUTE={rng.choice(['0,30', '15'])}"]),
    ])
    if start.kind == "date" and any(part.startswith(("BYHOUR", "BYMINUTE")) for part in parts):
        parts = ["BYMONTHDAY=-2"]
        frequency = "MONTHLY"
    return reader.with_random_end(rng, start, [f"FREQ={frequency}"] + parts, (2, 12), (0.5, 0.8))


def random_alarms(rng, start, repeats):
    lines = []
    for _ in range(rng.choice([0, 0, 1, 1, 2, 3])):
        roll = rng.random()
        if roll < 0.15 and not repeats and start.kind != "date":
            at = start.instant(start.wall, "UTC") - dt.timedelta(minutes=rng.choice([5, 90, 1500, -10]))
            trigger = f"TRIGGER;VALUE=DATE-TIME:{ical_time(at.replace(tzinfo=None))}Z"
        elif roll < 0.5:
            trigger = f"TRIGGER;RELATED=END:{rng.choice(['-PT15M', '-PT1H', '-P1D', 'PT0S', 'PT10M', '-PT15H', '-P2DT1H'])}"
        else:
            lead = rng.choice(["-PT15M", "-PT1H", "-P1D", "-P1W", "PT0S", "-P0D", "PT5M", "PT9H", "-PT30M"])
            trigger = rng.choice([f"TRIGGER:{lead}", f"TRIGGER;RELATED=START:{lead}",
                                  f"TRIGGER;VALUE=DURATION:{lead}"])
        lines += ["BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Reminder", trigger, "END:VALARM"]
    return lines


def random_event(rng, uid, start=None):
    start = start or random_start(rng)
    repeats = rng.random() < 0.4
    lines = ["BEGIN:VEVENT", f"UID:{uid}", "DTSTAMP:20240101T000000Z", start.value()]
    lines += timing(rng, start)
    for name in ("SUMMARY", "DESCRIPTION", "LOCATION"):
        if rng.random() < 0.85:
            lines.append(text_line(rng, name))
    lines += rng.sample(OTHER_LINES, rng.randint(0, 3))
    rule = random_rule(rng, start) if repeats else None
    if rule:
        lines.append(f"RRULE:{rule}")
        if rng.random() < 0.3:
            plain = reader.series_of(reader.calendar([lines[:4] + [f"RRULE:{rule}"]]), "UTC")[0]
            walls = [wall for wall in plain.rule_walls() if wall != start.wall]
            if walls:
                lines.append(start.value(rng.choice(walls), "EXDATE"))
    return start, lines + random_alarms(rng, start, repeats)


def random_case(rng, number):
    events = []
    start, event = random_event(rng, f"form-{number}@tavix.test")
    events.append(event)
    roll = rng.random()
    if roll < 0.15:
        # Another event of the same UID and no RECURRENCE-ID: a revision, or one that nothing says
        # replaces it.
        _, other = random_event(rng, f"form-{number}@tavix.test")
        other = [line for line in other if not line.startswith(("RRULE", "EXDATE"))]
        events[0] = [line for line in events[0] if not line.startswith(("RRULE", "EXDATE"))]
        if rng.random() < 0.6:
            other.insert(1, f"SEQUENCE:{rng.choice([1, 2])}")
        events.append(other)
    elif roll < 0.35:
        _, other = random_event(rng, f"form-{number}-b@tavix.test", start if rng.random() < 0.5 else None)
        events.append(other)
    if rng.random() < 0.2:
        due = random_start(rng)
        task = ["BEGIN:VTODO", f"UID:task-{number}@tavix.test", "DTSTAMP:20240101T000000Z", "SUMMARY:Task",
                due.value(due.wall, "DUE")]
        if rng.random() < 0.3:
            task.append("STATUS:CANCELLED")
        events.append(task)
    plain = plain_text(events)
    return plain, as_written(rng, events)


def component_lines(components, head=()):
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tavix//Random forms//EN", *head]
    for component in components:
        lines += component + [f"END:{component[0].split(':')[1]}"]
    lines.append("END:VCALENDAR")
    return lines


def plain_text(components):
    return "\r\n".join(component_lines(components)) + "\r\n"


def zones_named(components):
    named = set()
    for component in components:
        for line in component:
            head = line.split(":", 1)[0]
            for parameter in head.split(";")[1:]:
                if parameter.startswith("TZID="):
                    named.add(parameter[5:])
    return named


def as_written(rng, components):
    """The same calendar as another program may write it, as bytes."""
    head = []
    named = zones_named(components)
    floats = any(line.startswith(("DTSTART:", "DUE:")) and not line.endswith("Z")
                 for component in components for line in component)
    if len(named) == 1 and not floats and rng.random() < 0.3:
        # The calendar names its zone once, and its times in that zone float.
        zone = named.pop()
        head.append(f"X-WR-TIMEZONE:{zone}")
        components = [[line.replace(f";TZID={zone}", "") for line in component] for component in components]
    else:
        way = rng.choice(["own", "quoted", "path"])
        for zone in named:
            written = {"own": zone, "quoted": f'"{zone}"', "path": f"/example.com/20240101_1/{zone}"}[way]
            components = [[line.replace(f";TZID={zone}", f";TZID={written}") for line in component]
                          for component in components]
    if not head and rng.random() < 0.2:
        # A floating time named by a zone that no reader knows, nor the calendar describes.
        components = [[unknown_zone(line) for line in component] for component in components]
    lines = component_lines(components, head)
    ending = rng.choice(["\r\n", "\n", "mixed"])
    fold_at = rng.choice([75, 40, 12, 3, "random"])
    written = bytearray("\ufeff".encode() * rng.choice([0, 0, 1]))
    for line in lines:
        end = rng.choice(["\r\n", "\n"]) if ending == "mixed" else ending
        data = line.encode()
        pieces = []
        while data:
            size = rng.randint(1, 75) if fold_at == "random" else fold_at
            # The first piece holds a name, whatever the fold: a blank at the start of the file would fold
            # nothing.
            pieces.append(data[:max(size, 1 if pieces else 2)])
            data = data[len(pieces[-1]):]
        for index, piece in enumerate(pieces):
            if index:
                written += rng.choice([b" ", b"\t"])
            written += piece + end.encode()
    return bytes(written)


def unknown_zone(line):
    name, _, value = line.partition(":")
    if name in ("DTSTART", "DTEND", "DUE", "EXDATE", "RECURRENCE-ID") and "T" in value and not value.endswith("Z"):
        return f'{name};TZID="Local Time, nowhere":{value}'
    return line


# libical, the second reader of the file as written.
_libical = ctypes.CDLL("libical.so.3")
_libical.icalcomponent_new_from_string.restype = ctypes.c_void_p
_libical.icalcomponent_new_from_string.argtypes = [ctypes.c_char_p]
for _name in ("first", "next"):
    function = getattr(_libical, f"icalcomponent_get_{_name}_component")
    function.restype = ctypes.c_void_p
    function.argtypes = [ctypes.c_void_p, ctypes.c_int]
for _name in ("summary", "description", "location", "uid"):
    function = getattr(_libical, f"icalcomponent_get_{_name}")
    function.restype = ctypes.c_char_p
    function.argtypes = [ctypes.c_void_p]
_libical.icalcomponent_free.argtypes = [ctypes.c_void_p]
VEVENT = 4


def libical_texts(written):
    """The title, note and place of each event of the file, as libical reads them."""
    root = _libical.icalcomponent_new_from_string(written)
    if not root:
        raise ValueError("libical read no calendar")
    texts = []
    event = _libical.icalcomponent_get_first_component(root, VEVENT)
    while event:
        texts.append(tuple((getattr(_libical, f"icalcomponent_get_{name}")(event) or b"").decode()
                           for name in ("summary", "description", "location")))
        event = _libical.icalcomponent_get_next_component(root, VEVENT)
    _libical.icalcomponent_free(root)
    return texts


class Series(exceptions.Series):
    """A series as random_exceptions.py reads it, with ends and alarms read as the module's head says."""

    # Its first time meets a change of clocks, and its length by DTEND is that of its first.
    loose = False

    def length(self, event):
        if self.start.kind == "date":
            if "DTEND" in event:
                days = (event["DTEND"].dt - event["DTSTART"].dt).days
            elif "DURATION" in event:
                days = event["DURATION"].dt.days
            else:
                days = 1
            return dt.timedelta(days=max(days, 1))
        return max(super().length(event), dt.timedelta(0))

    def alarms(self, event, begin, wall):
        end = begin + self.length(event)
        instants = []
        for alarm in event.walk("VALARM"):
            trigger = alarm["TRIGGER"]
            if isinstance(trigger.dt, dt.datetime):
                if trigger.dt <= begin:
                    instants.append((trigger.dt.astimezone(UTC), False))
                continue
            from_end = str(trigger.params.get("RELATED", "START")).upper() == "END"
            if self.start.kind == "date":
                base = dt.datetime.combine((end if from_end else begin).date(), dt.time())
                ring = base + trigger.dt
                # Days and times of day on the PC's clock.
                if ring >= dt.datetime.combine(begin.date() + dt.timedelta(days=1), dt.time()):
                    continue
                instants.append((reader.on_clock(ring, zoneinfo.ZoneInfo(self.pc)), False))
                continue
            if from_end and "DTEND" in event and event["DTEND"].dt < event["DTSTART"].dt:
                # An end before the start: whether such an alarm counts from the one written or from
                # the start, the format leaves open.
                instants.append((begin, True))
                continue
            base_wall = self.wall_of_instant(end) if from_end else wall
            # Whole days on the clock, the rest real time.
            sign = -1 if trigger.dt < dt.timedelta(0) else 1
            days = sign * dt.timedelta(days=abs(trigger.dt).days)
            day_back = self.instant(base_wall + days)
            ring = day_back + (trigger.dt - days)
            # Across a change of clocks, an end by DURATION in days is on the clock and a lead from
            # the end is counted on the clock by Tavix, as is the length of a loose series.
            if from_end and (self.loose or self.start.meets_a_change(min(ring, begin), end, self.pc)):
                instants.append((ring, True))
                continue
            if ring > begin:
                continue
            instants.append((ring, self.changes_between(ring, day_back)))
        if any(unsure for _, unsure in instants):
            return ["~"]
        # Alarms at the same time are one alert.
        return sorted("~" if self.is_repeated(instant) else instant.strftime("%Y-%m-%dT%H:%M:%SZ")
                      for instant in {instant for instant, _ in instants})

    def changes_between(self, earlier, later):
        if self.start.kind == "utc" or earlier == later:
            return False
        zone = zoneinfo.ZoneInfo(self.pc if self.start.kind in ("date", "floating") else self.start.kind)
        return earlier.astimezone(zone).utcoffset() != later.astimezone(zone).utcoffset()


def newest(events):
    """Of the events of one UID without RECURRENCE-ID, those of the newest revision."""
    def revision(event):
        return int(event.get("SEQUENCE", 0)), event["DTSTAMP"].dt

    mains = [event for event in events if "RECURRENCE-ID" not in event]
    if len(mains) < 2:
        return [events]
    last = max(revision(event) for event in mains)
    return [[event] for event in mains if revision(event) == last]


def reader_occurrences(text, pc):
    """The occurrences that start in the window, with the texts that libical reads (python3-icalendar
    reads "\\\\n" as a line break)."""
    calendar = icalendar.Calendar.from_ical(text)
    texts = {}
    by_uid = {}
    for event, of_event in zip(calendar.walk("VEVENT"), libical_texts(text.encode()), strict=True):
        texts[id(event)] = of_event
        by_uid.setdefault(str(event.get("UID")), []).append(event)
    rows = []
    for events in by_uid.values():
        for of_one in newest(events):
            series = Series(of_one, pc)
            rows_of_series = series.rows()
            # A series whose first time meets a change of clocks and ends by DTEND lasts as long in real
            # time as its first for the format, and as long on the clock for Tavix.
            main = series.main
            first = series.instant(series.first)
            series.loose = loose = (main is not None and "RRULE" in main and "DTEND" in main and series.start.kind != "date"
                     and series.start.meets_a_change(first, first + series.length(main), pc))
            for begin, end, event, wall in rows_of_series:
                title, note, place = (text.strip() for text in texts[id(event)])
                alarms = ",".join(series.alarms(event, begin, wall))
                more = f"| {title or '(No title)'} | {note} | {place} | {alarms}"
                if row := reader.occurrence_row(series.start, begin, end, pc, more):
                    rows.append(" ".join([row.split(" ")[0], "~", *row.split(" ")[2:]]) if loose else row)
    return sorted(rows)


def task_count(text):
    tasks = icalendar.Calendar.from_ical(text).walk("VTODO")
    return len({str(task["UID"]) for task in tasks if str(task.get("STATUS", "")).upper() != "CANCELLED"})


def case_row(rng, seed, number):
    plain, written = random_case(rng, number)
    if libical_texts(written) != libical_texts(plain.encode()):
        sys.exit(f"seed {seed} case {number}: libical reads other texts from the file as written\n{plain}")
    return {"name": f"seed {seed} case {number}", "bytes": base64.b64encode(written).decode(),
            "tasks": task_count(plain), "pcs": {pc: reader_occurrences(plain, pc) for pc in PCS}}


if __name__ == "__main__":
    reader.run(reader_occurrences, case_row)
