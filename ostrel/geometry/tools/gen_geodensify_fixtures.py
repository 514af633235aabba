#!/usr/bin/env python3
"""Reference vertices for geodetic densification on WGS 84, from
GeographicLib's command-line tools (geographiclib-tools): GeodSolve -i and
-L for geodesics, RhumbSolve -i and -L for loxodromes. Each segment is cut
into n equal steps with a maximum length of s/(n - 0.5), so that the step
count is never on a rounding edge. Longitudes are unrolled along each
segment, as the densifier writes them. Run from the repository root:

    python3 ostrel/geometry/tools/gen_geodensify_fixtures.py

The tests read the CSV; they never need the tools."""

import subprocess
import sys

OUT = "ostrel/geometry/tests/data/geodensify_reference.csv"

# (case, curve, lon1, lat1, lon2, lat2, steps), degrees; lon2 may lie past
# the antimeridian to ask for the crossing.
SEGMENTS = [
    ("mid_latitudes", "geodesic", 10.0, 20.0, 60.0, 50.0, 7),
    ("antimeridian", "geodesic", 170.0, 30.0, 190.0, 40.0, 5),
    ("long_haul", "geodesic", -75.0, -30.0, 120.0, 60.0, 12),
    ("mid_latitudes", "loxodrome", 10.0, 20.0, 60.0, 50.0, 6),
    ("antimeridian", "loxodrome", 170.0, -10.0, 200.0, 5.0, 4),
]


def run(args, text):
    done = subprocess.run(args, input=text, capture_output=True, text=True, check=True)
    return [line.split() for line in done.stdout.strip().splitlines()]


def unroll(lon, previous):
    while lon - previous > 180.0:
        lon -= 360.0
    while previous - lon > 180.0:
        lon += 360.0
    return lon


def main():
    tool = {"geodesic": "GeodSolve", "loxodrome": "RhumbSolve"}
    commands = set()
    rows = []
    for case, curve, lon1, lat1, lon2, lat2, steps in SEGMENTS:
        inverse = [tool[curve], "-i", "-p", "10"]
        commands.add(" ".join(inverse))
        out = run(inverse, f"{lat1} {lon1} {lat2} {lon2}\n")[0]
        azi, s = (float(out[0]), float(out[2])) if curve == "geodesic" else (float(out[0]), float(out[1]))
        max_length = s / (steps - 0.5)
        line = [tool[curve], "-L", repr(lat1), repr(lon1), repr(azi), "-p", "10"]
        commands.add(" ".join(line[:2]) + " lat1 lon1 azi1 -p 10")
        distances = "".join(f"{s * i / steps!r}\n" for i in range(1, steps))
        previous = lon1
        rows.append((case, curve, lon1, lat1, lon2, lat2, max_length, 0, lon1, lat1))
        for i, p in enumerate(run(line, distances), start=1):
            lat, lon = float(p[0]), unroll(float(p[1]), previous)
            previous = lon
            rows.append((case, curve, lon1, lat1, lon2, lat2, max_length, i, lon, lat))
        rows.append((case, curve, lon1, lat1, lon2, lat2, max_length, steps, lon2, lat2))
    with open(OUT, "w") as f:
        f.write("# made by: python3 ostrel/geometry/tools/gen_geodensify_fixtures.py, running "
                + "; ".join(sorted(commands)) + " (WGS 84, degrees, metres)\n")
        f.write("case,curve,lon1,lat1,lon2,lat2,max_length,index,lon,lat\n")
        for r in rows:
            f.write(",".join(repr(v) if isinstance(v, float) else str(v) for v in r) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
