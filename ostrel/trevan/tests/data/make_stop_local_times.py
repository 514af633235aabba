#!/usr/bin/env python3
"""Writes stop_local_times.csv: local times at stops in two of the city
network's zones and the UTC instants they stand for, and back, as Python's
zoneinfo reads the system's compiled tz files.

Usage: make_stop_local_times.py > stop_local_times.csv

The instants are those of a route driven across a daylight-saving change:
every 20 minutes and 123 ms from 22:00 the evening before to 06:00 the
morning after 2026-03-08 and 2026-11-01 (both zones change at 02:00 local
on those days), and a summer and a winter noon.

Rows:
  <zone>,L,<local ms>,<utc ms>   a local clock reading and its UTC, by the
                                 two steps a network converts with: s = the
                                 standard offset at the reading taken as an
                                 instant, u = reading - s, then u less the
                                 daylight saving in force at u
  <zone>,U,<utc ms>,<local ms>   an instant and what it reads as locally
"""

from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

ZONES = [('Eastern Standard Time', 'America/New_York'),
         ('Central Standard Time', 'America/Chicago')]
EPOCH = datetime(1970, 1, 1)


def offsets(zone, t_ms):
    moment = datetime.fromtimestamp(t_ms // 1000, timezone.utc).astimezone(zone)
    total = int(moment.utcoffset().total_seconds()) * 1000
    saving = int(moment.dst().total_seconds()) * 1000
    return total - saving, saving


def readings():
    for day in ((2026, 3, 7), (2026, 10, 31)):
        t = datetime(*day, 22, 0, 0, 123000)
        while t <= datetime(*day, 22) + timedelta(hours=8):
            yield t
            t += timedelta(minutes=20)
    yield datetime(2026, 7, 1, 12, 0, 0, 456000)
    yield datetime(2026, 1, 15, 12, 0, 0, 789000)


def ms(t):
    return (t - EPOCH) // timedelta(milliseconds=1)


def main():
    print('# zone,kind,from ms,to ms (see make_stop_local_times.py)')
    for name, tz in ZONES:
        zone = ZoneInfo(tz)
        for t in readings():
            local = ms(t)
            u = local - offsets(zone, local)[0]
            print('%s,L,%d,%d' % (name, local, u - offsets(zone, u)[1]))
            # The same clock reading taken as an instant.
            standard, saving = offsets(zone, local)
            print('%s,U,%d,%d' % (name, local, local + standard + saving))


main()
