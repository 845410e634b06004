#!/usr/bin/env python3
"""Makes random items as a person makes them in Tavix's form, for Tavix to write as calendars, and reads
what Tavix wrote of them with independent readers.

Each case is the list of items that one calendar holds, in their stored JSON form: a reminder or an event,
timed, all day or over several days, on the PC's clock or in a zone of its own (Lord Howe's half-hour
change and Chatham's 45-minute offset among them); once or by every rule that the form offers (hourly with
and without hours of the day and weekdays, daily, on working days, weekly on several days every few weeks,
monthly and yearly by a day of the month or the n-th weekday or working day, shifted off weekends, with
extra days), ended by a count or a date; occurrences cancelled, and moved (left out of the series, with an item of their
own, as the form's "This one" does); alerts of every kind that the form makes (minutes before, on the day
of an all-day event at a time, days or months before at a time of day); and titles, notes and places with
every kind of character: the format's separators and escapes, line breaks, long lines, emoji, scripts
written right to left.

    random_written.py <seed> <count>             prints random cases as JSON
    random_written.py --file <pc> <file.ics>...  prints what the readers find in calendar files on that PC

For a file, the readers give:

- "pcs": the occurrences that start in the years 2024 to 2026 as random_forms.py reads them
  (python3-icalendar and python3-dateutil for the times and alarms, libical for the texts);
- "starts": the starts in 2025 as python3-recurring-ical-events finds them, which expands a zoned rule
  on its first offset, so only those on the PC's clock or in UTC are compared;
- "problems": where the file breaks the format's rules as libical's checks find them and as the format
  says them: lines of at most 75 octets ending in CR LF, folded between characters, texts escaped, a
  VTIMEZONE for every TZID that gives the zone database's offsets (on the PC in UTC), the properties
  that each component must have and their value types.

    TAVIX_WRITTEN_SEED=<seed> TAVIX_WRITTEN_COUNT=<count> build/test-ics --gtest_filter='RandomWritten*'

runs other seeds through the test.
"""

import ctypes
import datetime as dt
import json
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import icalendar  # noqa: E402
import random_forms as forms  # noqa: E402
import random_repeats as reader  # noqa: E402
import recurring_ical_events  # noqa: E402

ZONES = [None, None, "America/New_York", "Europe/Berlin", "Asia/Kolkata", "Australia/Adelaide", "Australia/Lord_Howe",
         "Pacific/Chatham", "America/St_Johns", "UTC"]
HOURS = [0, 1, 2, 3, 9, 13, 23]
WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]

# Pieces of text as people type them: the format's separators and escapes, quotes, scripts of every
# direction, emoji of several code points, and characters of two to four octets to fold between.
PIECES = ["Team", "Lunch, with Ann", "a;b", "C:\\Users\\ann", "\\n is not a break", "50%", "\"quoted\"",
          "'single'", "x=y", "#1", "(Room 2)", "Café", "Zürich", "naïve", "e\u0301", "Ωμέγα", "Встреча",
          "会議", "ミーティング", "회의", "बैठक", "اجتماع في الساعة ٣", "פגישה", "ประชุม", "🎉", "👩‍👩‍👧",
          "🇩🇪", "1\u00a0000", "tab\there", "\u200fRTL mark", "ñ" * 40, "€" * 30, "😀" * 25]


def random_text(rng, most, breaks):
    pieces = [rng.choice(PIECES) for _ in range(rng.randint(1, most))]
    text = ""
    for piece in pieces:
        text += rng.choice(["\n", "\n\n"]) if breaks and text and rng.random() < 0.3 else (" " if text else "")
        text += piece
    return text


def stamp(wall):
    return wall.strftime("%Y-%m-%dT%H:%M:%S")


def random_alerts(rng, kind):
    """Alerts as the form offers them for the kind of item."""
    alerts = []
    for _ in range(rng.choice([0, 1, 1, 2, 3])):
        choice = rng.random()
        if kind == "all day":
            if choice < 0.5:
                # On the day, at a time of day.
                alerts.append(-rng.choice([0, 9 * 60, 13 * 60 + 30]))
            elif choice < 0.85:
                alerts.append(f"{rng.choice([1, 2, 7, 14, 40])}d {rng.choice(['08:00', '09:00', '18:30'])}")
            else:
                alerts.append(f"{rng.choice([1, 2, 12])}m 09:00")
        elif choice < 0.7:
            alerts.append(rng.choice([0, 5, 10, 15, 30, 60, 90, 120, 1440, 2880, 10080]))
        elif choice < 0.9:
            alerts.append(f"{rng.choice([1, 2, 7])}d {rng.choice(['08:00', '09:00', '21:15'])}")
        else:
            alerts.append(f"{rng.choice([1, 3])}m 09:00")
    return alerts


def random_rule(rng, item, start, kind):
    frequency = rng.choice(["Daily", "Weekdays", "Weekly", "Weekly", "Monthly", "Monthly", "Yearly"] +
                           ([] if kind == "all day" else ["Hourly"]))
    item["Repeat"] = frequency
    if rng.random() < 0.3:
        item["Interval"] = rng.randint(2, 4)
    if frequency == "Hourly":
        item["Interval"] = rng.randint(1, 8)
        item["Times"] = rng.randint(2, 30)
        if rng.random() < 0.5:
            item["Hours"] = {"From": f"{start.hour:02}:00", "To": f"{min(start.hour + rng.randint(1, 8), 23):02}:00"}
        if rng.random() < 0.3:
            item["Days"] = sorted({WEEKDAYS[start.isoweekday() % 7], rng.choice(WEEKDAYS)}, key=WEEKDAYS.index)
        return
    if frequency == "Weekly" and rng.random() < 0.6:
        days = {start.isoweekday() % 7} | {rng.randrange(7) for _ in range(rng.randint(1, 3))}
        item["Days"] = [WEEKDAYS[day] for day in sorted(days)]
    if frequency in ("Monthly", "Yearly"):
        choice = rng.random()
        if choice < 0.5:
            n = rng.choice([1, 2, 3, 4, -1])
            day = rng.choice(WEEKDAYS + ["WorkDay", "Day"])
            nth = {"N": rng.randint(1, 31) if day == "Day" else n, "Day": day, "Offset": 0}
            if day not in ("Day", "WorkDay") and rng.random() < 0.2:
                nth["Offset"] = rng.choice([-2, -1, 1, 2])
            if frequency == "Yearly":
                nth["Month"] = rng.randint(1, 12)
            item["Nth"] = nth
            if rng.random() < 0.2:
                also = {"N": rng.randint(1, 28), "Day": "Day", "Offset": 0}
                if frequency == "Yearly":
                    also["Month"] = nth["Month"]
                item["Also"] = [also]
        elif choice < 0.75:
            item["MonthDay"] = rng.choice([1, 15, 29, 30, 31])
        if rng.random() < 0.25:
            item["Weekend"] = rng.choice(["Before", "After"])
    if rng.random() < 0.35:
        item["Times"] = rng.randint(1, 25)
    elif rng.random() < 0.5:
        item["EndDate"] = (start + dt.timedelta(days=rng.randint(0, 700))).date().isoformat()


def random_item(rng, number):
    kind = rng.choice(["reminder", "timed", "timed", "all day"])
    day = dt.datetime(2024, 1, 1) + dt.timedelta(days=rng.randrange(900))
    start = day if kind == "all day" else day.replace(hour=rng.choice(HOURS), minute=rng.choice([0, 30, 45]))
    item = {"Id": f"item-{number}", "Title": random_text(rng, 4, False),
            "Due": start.date().isoformat() if kind == "all day" else stamp(start)}
    if rng.random() < 0.5:
        item["Description"] = random_text(rng, 12, True)
    if kind != "reminder":
        item["Kind"] = "Event"
        if kind == "all day":
            item["AllDay"] = True
            item["End"] = (start + dt.timedelta(days=rng.choice([0, 0, 1, 2, 6]))).date().isoformat()
        else:
            item["End"] = stamp(start + dt.timedelta(minutes=rng.choice([0, 15, 60, 90, 150, 1500])))
        if rng.random() < 0.4:
            item["Location"] = random_text(rng, 3, False)
    if zone := rng.choice(ZONES):
        item["Zone"] = zone
    if alerts := random_alerts(rng, kind):
        item["Alert"] = alerts
    if rng.random() < 0.6:
        random_rule(rng, item, start, kind)
    return item


def random_case(rng, number):
    item = random_item(rng, number)
    items = [item]
    if item.get("Repeat") in (None, "Hourly") or rng.random() < 0.4:
        return items
    # Occurrences cancelled, and one moved to a time of its own, from the series' first few.
    walls = [reader.wall_of(event["DTSTART"].dt)[0] for event in occurrences_of(item)]
    # A reminder's first time is its current one, which is done or moved on rather than left out.
    if item.get("Kind") != "Event":
        walls = walls[1:]
    rng.shuffle(walls)
    skipped = walls[:rng.randint(1, 3)]
    item["Skip"] = sorted({wall.date().isoformat() for wall in skipped})
    if item.get("Kind") == "Event" and rng.random() < 0.5:
        moved = {key: value for key, value in item.items() if key not in (
            "Repeat", "Interval", "Days", "Nth", "Also", "MonthDay", "Weekend", "Times", "EndDate", "Skip", "Hours")}
        shift = dt.timedelta(days=rng.choice([0, 1, -1]), minutes=rng.choice([0, 30, 90]))
        begin = skipped[0] + shift
        moved["Id"] = f"{item['Id']}-moved"
        moved["Title"] = item["Title"] + " (moved)"
        if item.get("AllDay"):
            length = dt.date.fromisoformat(item["End"]) - dt.date.fromisoformat(item["Due"])
            moved["Due"] = begin.date().isoformat()
            moved["End"] = (begin.date() + length).isoformat()
        else:
            length = dt.datetime.fromisoformat(item["End"]) - dt.datetime.fromisoformat(item["Due"])
            moved["Due"] = stamp(begin)
            moved["End"] = stamp(begin + length)
        items.append(moved)
    return items


def occurrences_of(item):
    """The first few occurrences of a series: a plain rule of its kind, which is all that picking dates to
    leave out needs."""
    start = dt.datetime.fromisoformat(item["Due"])
    step = {"Daily": dt.timedelta(days=1), "Weekdays": dt.timedelta(days=1), "Weekly": dt.timedelta(days=7),
            "Monthly": dt.timedelta(days=31), "Yearly": dt.timedelta(days=366)}[item["Repeat"]]
    return [{"DTSTART": icalendar.vDDDTypes(start + step * n * item.get("Interval", 1))} for n in range(6)]


# libical's own checks of the format's rules, which it adds to the components as X-LIC-ERROR.
_libical = forms._libical
_libical.icalrestriction_check.argtypes = [ctypes.c_void_p]
_libical.icalcomponent_count_errors.argtypes = [ctypes.c_void_p]
_libical.icalcomponent_as_ical_string.restype = ctypes.c_char_p
_libical.icalcomponent_as_ical_string.argtypes = [ctypes.c_void_p]


def libical_problems(written):
    root = _libical.icalcomponent_new_from_string(written)
    if not root:
        return ["libical read no calendar"]
    _libical.icalrestriction_check(root)
    problems = []
    if _libical.icalcomponent_count_errors(root):
        text = _libical.icalcomponent_as_ical_string(root).decode()
        problems = [line for line in text.replace("\r\n ", "").split("\r\n") if line.startswith("X-LIC-ERROR")]
    _libical.icalcomponent_free(root)
    return problems


TEXTS = {"SUMMARY", "DESCRIPTION", "LOCATION", "UID", "X-WR-CALNAME", "TZID"}
ESCAPE = re.compile(r"\\(.)")


def format_problems(written):
    """Where the file breaks the format's rules for lines, texts, zones and components."""
    problems = []
    if not written.endswith(b"\r\n"):
        problems.append("the file does not end with CR LF")
    physical = written.split(b"\r\n")[:-1]
    for number, line in enumerate(physical):
        if b"\r" in line or b"\n" in line:
            problems.append(f"line {number + 1} holds a bare CR or LF")
        if len(line) > 75:
            problems.append(f"line {number + 1} is {len(line)} octets long")
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            problems.append(f"line {number + 1} is folded inside a character")
    lines = []
    for line in physical:
        if line.startswith(b" "):
            lines[-1] += line[1:]
        else:
            lines.append(line)
    stack, zones_named, zones_described = [], set(), set()
    for line in (line.decode("utf-8", "replace") for line in lines):
        if re.search(r"[\x00-\x08\x0a-\x1f\x7f]", line):
            problems.append(f"a control character in {line!r}")
        head, _, value = line.partition(":")
        name, *parameters = head.split(";")
        if name == "BEGIN":
            stack.append((value, set()))
            continue
        if name == "END":
            component, properties = stack.pop()
            problems += missing_properties(component, properties)
            if stack:
                stack[-1][1].add(component)
            continue
        stack[-1][1].add(name)
        for parameter in parameters:
            key, _, given = parameter.partition("=")
            if key == "TZID":
                zones_named.add(given)
        if name == "TZID" and stack[-1][0] == "VTIMEZONE":
            zones_described.add(value)
        if name in TEXTS:
            unescaped = ESCAPE.sub("", value)
            bad = [c for c in ESCAPE.findall(value) if c not in "\\;,nN"]
            if bad or ("," in unescaped and name != "UID") or ";" in unescaped:
                problems.append(f"{name} is escaped wrongly: {value!r}")
    for zone in sorted(zones_named - zones_described):
        problems.append(f"TZID {zone} has no VTIMEZONE")
    problems += value_type_problems(icalendar.Calendar.from_ical(b"\r\n".join(lines) + b"\r\n"))
    return problems


REQUIRED = {"VCALENDAR": {"VERSION", "PRODID"}, "VEVENT": {"UID", "DTSTAMP", "DTSTART"},
            "VALARM": {"ACTION", "TRIGGER", "DESCRIPTION"}, "VTIMEZONE": {"TZID"},
            "STANDARD": {"DTSTART", "TZOFFSETFROM", "TZOFFSETTO"}, "DAYLIGHT": {"DTSTART", "TZOFFSETFROM", "TZOFFSETTO"}}


def missing_properties(component, properties):
    problems = [f"{component} has no {name}" for name in sorted(REQUIRED.get(component, set()) - properties)]
    if component == "VEVENT" and {"DTEND", "DURATION"} <= properties:
        problems.append("VEVENT has both DTEND and DURATION")
    if component == "VTIMEZONE" and not {"STANDARD", "DAYLIGHT"} & properties:
        problems.append("VTIMEZONE has neither STANDARD nor DAYLIGHT")
    return problems


def value_type_problems(calendar):
    """UIDs of their own; DTEND, EXDATE and UNTIL of the same type as DTSTART; a DATE-TIME's UNTIL in UTC;
    ends after starts."""
    problems = []
    uids = [str(event["UID"]) for event in calendar.walk("VEVENT") if "RECURRENCE-ID" not in event]
    problems += [f"two events have the UID {uid}" for uid in sorted({uid for uid in uids if uids.count(uid) > 1})]
    for event in calendar.walk("VEVENT"):
        start = event["DTSTART"].dt
        is_date = not isinstance(start, dt.datetime)
        uid = str(event["UID"])
        if "DTEND" in event:
            end = event["DTEND"].dt
            if isinstance(end, dt.datetime) == is_date:
                problems.append(f"{uid}: DTEND is of another type than DTSTART")
            elif is_date and end <= start or not is_date and (end.tzinfo is None) == (start.tzinfo is None) and end <= start:
                problems.append(f"{uid}: DTEND is not after DTSTART")
        for exdate in forms.exceptions.as_list(event.get("EXDATE", [])):
            if any(isinstance(value.dt, dt.datetime) == is_date for value in exdate.dts):
                problems.append(f"{uid}: EXDATE is of another type than DTSTART")
        if "RRULE" in event:
            rule = event["RRULE"].to_ical().decode()
            until = dict(part.split("=", 1) for part in rule.split(";")).get("UNTIL")
            if until and (("T" in until) == is_date or (not is_date and start.tzinfo is not None
                                                           and not until.endswith("Z"))):
                problems.append(f"{uid}: UNTIL {until} is of another type than DTSTART")
    return problems


def zone_problems(calendar):
    """Where a VTIMEZONE, as python3-icalendar reads it, gives another offset than the zone database, each
    hour from the first start on its clock to 2027."""
    problems = []
    for definition in calendar.walk("VTIMEZONE"):
        name = str(definition["TZID"])
        starts = [event["DTSTART"].dt.replace(tzinfo=None) for event in calendar.walk("VEVENT")
                  if event["DTSTART"].params.get("TZID") == name]
        if not starts:
            continue
        described, real = definition.to_tz(), reader.zoneinfo.ZoneInfo(name)
        first = min(starts)
        at = dt.datetime(first.year, first.month, first.day, tzinfo=reader.UTC)
        while at.year < 2027:
            if at.astimezone(described).utcoffset() != at.astimezone(real).utcoffset():
                problems.append(f"the VTIMEZONE of {name} gives another offset at {at.isoformat()}")
                break
            at += dt.timedelta(hours=1)
    return problems


def recurring_starts(text, pc):
    """The starts in 2025 that python3-recurring-ical-events finds of the events on the PC's clock or in
    UTC."""
    calendar = icalendar.Calendar.from_ical(text)
    clock = reader.zoneinfo.ZoneInfo(pc)
    starts = []
    for event in recurring_ical_events.of(calendar).between((2024, 12, 30), (2026, 1, 3)):
        start = event["DTSTART"].dt
        if isinstance(start, dt.datetime):
            if start.tzinfo is not None and str(start.tzinfo) != "UTC":
                continue
            start = start.replace(tzinfo=clock) if start.tzinfo is None else start
            starts.append(start.astimezone(reader.UTC).strftime("%Y-%m-%dT%H:%M:%SZ"))
        else:
            starts.append(start.isoformat())
    # Those of the year in UTC, rather than of events that meet it.
    return sorted(start for start in starts if start.startswith("2025"))


def file_rows(paths, pc):
    rows = []
    for path in paths:
        with open(path, "rb") as file:
            written = file.read()
        # Folds are undone before the readers decode the text, so that one inside a character shows as a
        # problem rather than stopping the readers.
        text = written.replace(b"\r\n ", b"").replace(b"\r\n\t", b"").decode("utf-8", "replace")
        rows.append({"name": path, "pcs": {pc: forms.reader_occurrences(text, pc)},
                     "starts": recurring_starts(text, pc),
                     "problems": libical_problems(written) + format_problems(written) +
                                 # The zones described are the same on every PC.
                                 (zone_problems(icalendar.Calendar.from_ical(text)) if pc == "UTC" else [])})
    return rows


def main():
    if sys.argv[1] == "--file":
        reader.print_rows(file_rows(sys.argv[3:], sys.argv[2]))
        return
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    reader.print_rows([{"name": f"seed {seed} case {number}", "items": random_case(rng, number)}
                       for number in range(count)])


if __name__ == "__main__":
    main()
