"""Prints the starts in 2024 of every event of a calendar, or of each calendar of a file that holds
several, as python3-icalendar with python3-recurring-ical-events finds them, one a line and sorted:
"2024-03-10T08:00:00Z" for a timed start, in UTC, and "2024-03-10" for an all-day one. Floating times
are on the clock of the zone given.

    occurrences.py <file> <zone>
"""

import datetime
import sys
import zoneinfo

import icalendar
import recurring_ical_events

path, zone = sys.argv[1:3]
with open(path, "rb") as file:
    calendars = icalendar.Calendar.from_ical(file.read(), multiple=True)
clock = zoneinfo.ZoneInfo(zone)
starts = []
events = [recurring_ical_events.of(calendar).between((2024, 1, 1), (2025, 1, 1)) for calendar in calendars]
for event in (event for of_one in events for event in of_one):
    start = event["DTSTART"].dt
    if isinstance(start, datetime.datetime):
        if start.tzinfo is None:
            start = start.replace(tzinfo=clock)
        starts.append(start.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"))
    else:
        starts.append(start.isoformat())
print("\n".join(sorted(starts)))
