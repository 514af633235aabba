#!/usr/bin/env python3
"""Military grid references of random points, made by GeographicLib.

    python3 tools/mgrs_cases.py | gzip -9n > data/mgrs_cases.txt.gz

Needs GeoConvert (Debian 12 geographiclib-tools). Each line: longitude and
latitude of a random point (940 in the UTM area, 60 in the polar areas),
its reference at 1 m precision (GeoConvert -m -p 0), and the longitude and
latitude GeoConvert reads back from that reference (the centre of its 1 m
square).
"""
import random
import subprocess

rng = random.Random(153)
points = []
for _ in range(940):
    points.append((rng.uniform(-179.999, 179.999), rng.uniform(-79.9, 83.9)))
for _ in range(60):
    lat = rng.uniform(84.5, 89.5) if rng.random() < 0.5 else rng.uniform(-89.5, -80.5)
    points.append((rng.uniform(-179.999, 179.999), lat))


def geoconvert(args, lines):
    out = subprocess.run(["GeoConvert"] + args, input="\n".join(lines) + "\n",
                         capture_output=True, text=True, check=True).stdout
    return out.split("\n")[: len(lines)]


refs = geoconvert(["-m", "-p", "0"], [f"{lat!r} {lon!r}" for lon, lat in points])
back = geoconvert(["-p", "6"], refs)
for (lon, lat), ref, b in zip(points, refs, back):
    blat, blon = b.split()
    print(repr(lon), repr(lat), ref, blon, blat)
