#!/usr/bin/env python3
"""Writes tests/data/zone_offsets.csv.gz: the standard offset and saving of
every zone the compiled-in rules know, as Python's zoneinfo reads them from
the system's compiled tz files.

Usage: zone_oracle.py [--out FILE] [--workers N]

zoneinfo reads the compiled files, the generator reads tzdata.zi: two
readers of one tz database release, which the first line of the output
names. For every zone the file holds each change of its offset or saving
from 1970 to 2100 as the instants t - 1 and t, and 2,000 random instants of
the same years (seeded per zone, so a rerun writes the same file).

Rows: code,instant,standard_offset,saving (seconds). The standard offset is
utcoffset - dst. A zone whose compiled data has a negative saving (a winter
time below its standard time) is rewritten the way the tables write it:
from its first negative saving to the end of its last one, negative savings
become 0 with the standard offset lowered, and the other savings rise by the
same amount over that lower standard offset.
"""

import argparse
import gzip
import multiprocessing
import os
import random
import re
import sys
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
MODULE = os.path.dirname(os.path.dirname(HERE))

START = int(datetime(1970, 1, 1, tzinfo=timezone.utc).timestamp())
END = int(datetime(2101, 1, 1, tzinfo=timezone.utc).timestamp())
# Scanned beyond the written years so that negative savings that go on
# past 2100 are known to.
SCAN_START = int(datetime(1960, 1, 1, tzinfo=timezone.utc).timestamp())
SCAN_END = int(datetime(2111, 1, 1, tzinfo=timezone.utc).timestamp())
STEP = 6 * 3600
RANDOM_PER_ZONE = 100


def zones():
    text = open(os.path.join(MODULE, "src", "time_zone_names.cpp"), encoding="utf-8").read()
    listed = re.search(r"// zone list begins(.*)// zone list ends", text, re.S).group(1)
    extra = re.search(r"// extra zones begin(.*)// extra zones end", text, re.S).group(1)
    names = re.findall(r'"([^"]+)"', listed)
    out = [(i + 1, n) for i, n in enumerate(names)]
    out += [(int(c), n) for n, c in re.findall(r'\{"([^"]+)",\s*(\d+)\}', extra)
            if int(c) > len(names)]
    return out


def reading(zone, t):
    d = datetime.fromtimestamp(t, tz=zone)
    return int(d.utcoffset().total_seconds()), int(d.dst().total_seconds())


def changes(zone):
    """[(t, (utcoffset, dst))]: the state from SCAN_START and each change."""
    state = reading(zone, SCAN_START)
    out = [(SCAN_START, state)]
    t = SCAN_START
    while t < SCAN_END:
        nxt = min(t + STEP, SCAN_END)
        s = reading(zone, nxt)
        if s != state:
            lo, hi = t, nxt   # reading(lo) == state, reading(hi) != state
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if reading(zone, mid) == state:
                    lo = mid
                else:
                    hi = mid
            state = reading(zone, hi)
            out.append((hi, state))
            nxt = hi
        t = nxt
    return out


def rewriter(timeline):
    """A function (utcoffset, dst, t) -> (standard, saving) with negative
    savings rewritten as the module docstring says."""
    negative = [i for i, (_, (_, dst)) in enumerate(timeline) if dst < 0]
    if not negative:
        return lambda off, dst, t: (off - dst, dst)
    low = min(timeline[i][1][1] for i in negative)
    first = timeline[negative[0]][0]
    last = negative[-1]
    last_end = timeline[last + 1][0] if last + 1 < len(timeline) else None
    # Negative savings still in the last scanned decade go on for good.
    if last_end is None or last_end > END:
        last_end = None

    def rewrite(off, dst, t):
        if t >= first and (last_end is None or t < last_end):
            if dst < 0:
                return off, 0
            return off - dst + low, dst - low
        return off - dst, dst
    return rewrite


def zone_rows(entry):
    code, name = entry
    zone = ZoneInfo(name)
    timeline = changes(zone)
    rewrite = rewriter(timeline)
    instants = set()
    for t, _ in timeline[1:]:
        if START <= t < END:
            instants.update((t - 1, t))
    rng = random.Random(f"{code}:{name}")
    instants.update(rng.randrange(START, END) for _ in range(RANDOM_PER_ZONE))
    rows = []
    for t in sorted(instants):
        off, dst = reading(zone, t)
        standard, saving = rewrite(off, dst, t)
        rows.append(f"{code},{t},{standard},{saving}\n")
    return rows


def tzdata_version():
    with open("/usr/share/zoneinfo/tzdata.zi", encoding="utf-8") as f:
        return f.readline().split()[2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(MODULE, "tests", "data", "zone_offsets.csv.gz"))
    parser.add_argument("--workers", type=int, default=3)
    args = parser.parse_args()
    entries = zones()
    with multiprocessing.Pool(args.workers) as pool:
        results = pool.map(zone_rows, entries, chunksize=4)
    # mtime 0: the same input gives the same bytes.
    with open(args.out, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", mtime=0,
                                                    filename="") as f:
        f.write(f"# tzdata {tzdata_version()}, Python {sys.version.split()[0]} zoneinfo; "
                f"made by tests/tools/zone_oracle.py\n".encode())
        f.write(b"code,instant,standard_offset,saving\n")
        for rows in results:
            f.write("".join(rows).encode())
    print(f"{args.out}: {sum(len(r) for r in results)} rows, {len(entries)} zones")


if __name__ == "__main__":
    main()
