#!/usr/bin/env python3
"""Writes tests/data/mgrs_reference.csv: MGRS strings of a grid of points at
every precision (0 to 8 digits per coordinate) from GeographicLib's GeoConvert
(geographiclib-tools, installed by tools/install-deps.sh --oracles), WGS 1984.

Run from projection_engine/:  python3 tools/gen_notation_fixtures.py
Command per precision d:  GeoConvert -m -p (d - 5)
The grid covers zone and band edges, the Norway and Svalbard zones and both
polar caps. Latitude 84 exactly and longitude 180 are left out: there the
engine's rules (band X up to 84 inclusive, +180 in zone 60) differ from the
reference's by design and are tested on their own.
"""
import os
import subprocess

HERE = os.path.dirname(__file__)
OUT = os.path.join(HERE, "..", "tests", "data", "mgrs_reference.csv")


def points():
    pts = []
    lats = [-89.9, -80.0, -79.99, -56.5, -8.0, -0.1, 0.0, 7.99, 8.0, 55.99, 56.0, 63.99, 64.0, 71.99,
            72.0, 75.0, 83.99, 84.01, 89.99]
    lons = [-179.5, -6.0, 0.0, 2.99, 3.0, 3.5, 8.99, 9.0, 21.0, 33.0, 41.5, 179.99]
    for la in lats:
        for lo in lons:
            pts.append((la, lo))
    return pts


def main():
    pts = points()
    lines = "".join("%r %r\n" % p for p in pts)
    version = subprocess.run(["GeoConvert", "--version"], capture_output=True, text=True).stdout.strip()
    with open(OUT, "w") as f:
        f.write("# Made by tools/gen_notation_fixtures.py with %s (GeoConvert -m -p digits-5), WGS 1984\n"
                % version)
        f.write("lat,lon,digits,mgrs\n")
        for digits in range(0, 9):
            out = subprocess.run(["GeoConvert", "-m", "-p", str(digits - 5)], input=lines,
                                 capture_output=True, text=True, check=True).stdout.split()
            for (la, lo), s in zip(pts, out):
                f.write("%r,%r,%d,%s\n" % (la, lo, digits, s))
    print("wrote", 9 * len(pts), "rows to", OUT)


main()
