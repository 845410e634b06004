#!/usr/bin/env python3
"""Works out, with dateutil's own reading of the zone database, when alerts ring across changes of clocks,
and writes the table that tests/core/alert_test.cpp checks the engine against.

The rule: the whole days of a lead follow the wall clock, the minutes left are real time. A wall time that
the clock skips is moved on by the length of the skip, and a repeated one is its first reading. An item
without a zone is read on the PC's clock; each PC is a run of this script under its own TZ.

Run it from the top of the tree: python3 tests/vectors/alert_times.py > tests/vectors/alert_times.json
"""

import json
import os
import subprocess
import sys
from datetime import datetime, timedelta, timezone

from dateutil import tz
from dateutil.relativedelta import relativedelta

PCS = ["UTC", "America/New_York", "Asia/Kolkata", "Europe/Berlin", "Australia/Sydney", "Europe/London",
       "Australia/Lord_Howe"]

# Each case: the item's stored members and a note. Berlin goes on an hour on 29 March 2026 and back on
# 25 October, New York on 8 March and 1 November, Sydney back on 5 April and on on 4 October, London on
# 29 March and back on 25 October, Lord Howe half an hour back on 5 April and on on 4 October.
CASES = [
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-03-29T03:30:00","Alert":[60]', "an hour before, over the skip"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-03-29T03:10:00","Alert":[30]', "half an hour, over the skip"),
    ('"Zone":"Europe/Berlin","Due":"2026-03-29T04:00:00","Alert":[180]', "a reminder three hours before"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-03-29T09:00:00","Alert":[1440]', "a day keeps the time"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-03-29T09:00:00","Alert":[1470]', "a day and 30 minutes"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-03-30T03:30:00","Alert":[1500]', "a day, then an hour over the skip"),
    ('"Zone":"Europe/Berlin","Due":"2026-03-30T09:00:00","Alert":[2910]', "two days and 30 minutes"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-03-29T02:30:00","Alert":[15]', "a start that the clock skips"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-03-30T10:00:00","Alert":["1d 02:30"]', "a skipped time of day"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-03-29T10:00:00","Alert":["0d 02:30"]', "on the day, skipped"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-04-29T10:00:00","Alert":["1m 09:00"]', "a month before at a time"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-10-25T03:30:00","Alert":[120]', "two hours, over the repeat"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-10-25T03:30:00","Alert":[60]', "into the repeated hour"),
    ('"Kind":"Event","Zone":"Europe/Berlin","Due":"2026-10-25T02:30:00","Alert":["0d 02:15"]', "a repeated time of day"),
    ('"Kind":"Event","Zone":"America/New_York","Due":"2026-11-01T01:30:00","Alert":[120]', "a repeated start"),
    ('"Kind":"Event","Zone":"America/New_York","Due":"2026-11-01T03:00:00","Alert":[180]', "three hours, over the repeat"),
    ('"Kind":"Event","Zone":"America/New_York","Due":"2026-03-08T03:30:00","Alert":[90]', "90 minutes, over the skip"),
    ('"Kind":"Event","Zone":"America/New_York","Due":"2026-03-09T09:00:00","Alert":[1440]', "a day over the skip"),
    ('"Kind":"Event","Zone":"Australia/Sydney","Due":"2026-10-04T03:30:00","Alert":[60]', "an hour, over Sydney's skip"),
    ('"Zone":"Australia/Sydney","Due":"2026-04-05T06:00:00","Alert":[300]', "five hours, over Sydney's repeat"),
    ('"Kind":"Event","Zone":"Asia/Kolkata","Due":"2026-03-29T09:00:00","Alert":[90]', "a zone without changes"),
    ('"Kind":"Event","Due":"2026-03-29T03:30:00","Alert":[60]', "on the PC's clock, Berlin's skip"),
    ('"Kind":"Event","Due":"2026-03-08T03:30:00","Alert":[90]', "on the PC's clock, New York's skip"),
    ('"Due":"2026-10-04T03:30:00","Alert":[60]', "a reminder on the PC's clock, Sydney's skip"),
    ('"Due":"2026-11-01T03:00:00","Alert":[1470]', "a reminder on the PC's clock, a day and 30 minutes"),
    ('"Kind":"Event","Zone":"America/New_York","Due":"2024-11-03T02:30:00","Alert":[90]', "90 minutes, into the second pass"),
    ('"Zone":"America/New_York","Due":"2026-11-01T02:10:00","Alert":[30]', "a reminder, into the second pass"),
    ('"Kind":"Event","Zone":"America/New_York","Due":"2026-11-01T02:00:00","Alert":[60]', "an hour before the change, into the second pass"),
    ('"Kind":"Event","Zone":"Europe/London","Due":"2026-10-25T02:15:00","Alert":[60]', "London's second pass"),
    ('"Kind":"Event","Zone":"Europe/London","Due":"2026-03-30T01:30:00","Alert":[1440]', "a day back into London's skip"),
    ('"Kind":"Event","Zone":"Australia/Lord_Howe","Due":"2026-04-05T02:30:00","Alert":[45]', "Lord Howe's repeated half hour"),
    ('"Kind":"Event","Zone":"Australia/Lord_Howe","Due":"2026-10-05T02:15:00","Alert":[1440]', "a day back into Lord Howe's skip"),
    ('"Kind":"Event","Zone":"Australia/Lord_Howe","Due":"2026-10-04T03:00:00","Alert":[45]', "45 minutes over Lord Howe's skip"),
    ('"Kind":"Event","Zone":"Asia/Kolkata","Due":"2026-11-01T12:00:00","Alert":[90]', "Kolkata's clock, New York's change"),
    ('"Kind":"Event","Due":"2026-11-01T02:30:00","Alert":[90]', "on the PC's clock, New York's second pass"),
    ('"Kind":"Event","Due":"2026-10-25T02:15:00","Alert":[60]', "on the PC's clock, the second pass in Europe"),
    ('"Kind":"Event","Due":"2026-04-05T02:30:00","Alert":[45]', "on the PC's clock, the second pass down under"),
    ('"Kind":"Event","AllDay":true,"Due":"2026-03-29T00:00:00","Alert":[-540]', "all day: on the day at 09:00"),
    ('"Kind":"Event","AllDay":true,"Due":"2026-03-30T00:00:00","Alert":[900]', "all day: the day before at 09:00"),
    ('"Kind":"Event","AllDay":true,"Due":"2026-11-02T00:00:00","Alert":[1440]', "all day: a day before"),
]

UTC = timezone.utc


def on_clock(wall, zone):
    """The instant of a wall time, as the rule reads a skipped or repeated one."""
    return tz.resolve_imaginary(wall.replace(tzinfo=zone, fold=0)).astimezone(UTC)


def rings(item, zone):
    start = datetime.fromisoformat(item["Due"])
    alert = item["Alert"][0]
    if isinstance(alert, int):
        if item.get("AllDay"):
            return on_clock(start - timedelta(minutes=alert), zone)
        days, rest = divmod(alert, 1440)
        return on_clock(start - timedelta(days=days), zone) - timedelta(minutes=rest)
    amount, time = alert.split(" ")
    back = relativedelta(days=int(amount[:-1])) if amount.endswith("d") else relativedelta(months=int(amount[:-1]))
    hour, minute = map(int, time.split(":"))
    wall = datetime.combine(start.date() - back, datetime.min.time()).replace(hour=hour, minute=minute)
    return min(on_clock(start, zone), on_clock(wall, zone))


def rows_for_this_pc(pc):
    rows = []
    for members, note in CASES:
        item = json.loads("{" + members + "}")
        # The PC's own zone, as the process reads TZ.
        zone = tz.gettz(item["Zone"]) if "Zone" in item else tz.gettz()
        instant = rings(item, zone)
        reading = instant.astimezone(zone)
        # A wall reading of the later pass through a repeated hour says the first pass too.
        repeated = tz.datetime_ambiguous(reading.replace(tzinfo=None), zone) and reading.fold == 1
        rows.append({
            "note": note,
            "pc": pc,
            "item": members,
            "rings": instant.strftime("%Y-%m-%dT%H:%M:%SZ"),
            "clock": reading.strftime("%Y-%m-%dT%H:%M:%S"),
            "second_pass": bool(repeated),
        })
    return rows


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--pc":
        json.dump(rows_for_this_pc(os.environ["TZ"]), sys.stdout)
        return
    rows = []
    for pc in PCS:
        out = subprocess.run([sys.executable, __file__, "--pc"], env={**os.environ, "TZ": pc}, check=True,
                             capture_output=True, text=True).stdout
        rows += json.loads(out)
    json.dump(rows, sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
