#!/usr/bin/env python3
"""Writes tests/data/network_local_times.csv.gz: local and UTC times of 20
zones of a network's time-zone table at 10,000 instants each, as Python's
zoneinfo reads the system's compiled tz files.

Usage: network_time_oracle.py [--out FILE]

The instants come from a 64-bit linear congruential generator seeded with
the zone's object id (1 to 20), so the file holds no instants: instant k of
a zone is the k-th draw x = x * 6364136223846793005 + 1442695040888963407
(mod 2**64), taken as (x >> 33), a second from 1970 to early 2038.

For every instant t a row "local,utc" gives, in seconds from t:
  local = what t reads as in the zone, less t: the offset astimezone
          applies at t
  utc   = t read as the zone's local clock and turned back into UTC in two
          steps, less t: s = the standard offset (utcoffset - dst) at t
          taken as an instant, then u = t - s, and the result is u - dst at
          u. (Not zoneinfo's fold: a network converts with these two steps.)
Each zone starts with a line "# <object id>,<table name>,<tz name>".
"""

import argparse
import gzip
import os
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
MODULE = os.path.dirname(os.path.dirname(HERE))

# (name in a network's time-zone table, tz database zone it stands for).
ZONES = [
    ('Eastern Standard Time', 'America/New_York'),
    ('Central Standard Time', 'America/Chicago'),
    ('Mountain Standard Time', 'America/Denver'),
    ('Pacific Standard Time', 'America/Los_Angeles'),
    ('US Mountain Standard Time', 'America/Phoenix'),
    ('Hawaiian Standard Time', 'Pacific/Honolulu'),
    ('Alaskan Standard Time', 'America/Anchorage'),
    ('Atlantic Standard Time', 'America/Halifax'),
    ('Newfoundland Standard Time', 'America/St_Johns'),
    ('E. South America Standard Time', 'America/Sao_Paulo'),
    ('Pacific SA Standard Time', 'America/Santiago'),
    ('GMT Standard Time', 'Europe/London'),
    ('W. Europe Standard Time', 'Europe/Berlin'),
    ('Israel Standard Time', 'Asia/Jerusalem'),
    ('Iran Standard Time', 'Asia/Tehran'),
    ('India Standard Time', 'Asia/Kolkata'),
    ('Nepal Standard Time', 'Asia/Kathmandu'),
    ('Tokyo Standard Time', 'Asia/Tokyo'),
    ('AUS Eastern Standard Time', 'Australia/Sydney'),
    ('New Zealand Standard Time', 'Pacific/Auckland'),
]
INSTANTS = 10000


def instants(seed):
    x = seed
    for _ in range(INSTANTS):
        x = (x * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        yield x >> 33


def offsets(zone, t):
    moment = datetime.fromtimestamp(t, timezone.utc).astimezone(zone)
    total = int(moment.utcoffset().total_seconds())
    saving = int(moment.dst().total_seconds())
    return total - saving, saving


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', default=os.path.join(MODULE, 'tests', 'data',
                                                      'network_local_times.csv.gz'))
    args = parser.parse_args()
    lines = []
    for object_id, (table_name, tz_name) in enumerate(ZONES, 1):
        zone = ZoneInfo(tz_name)
        lines.append('# %d,%s,%s' % (object_id, table_name, tz_name))
        for t in instants(object_id):
            standard, saving = offsets(zone, t)
            local = t + standard + saving
            u = t - offsets(zone, t)[0]
            utc = u - offsets(zone, u)[1]
            lines.append('%d,%d' % (local - t, utc - t))
    # A fixed modification time keeps a rerun byte for byte the same.
    with gzip.GzipFile(args.out, 'wb', mtime=0) as out:
        out.write(('\n'.join(lines) + '\n').encode())


if __name__ == '__main__':
    main()
