#!/usr/bin/env python3
"""Writes tests/data/mgrs_reference.csv: MGRS strings of a grid of points at
every precision (0 to 8 digits per coordinate) from GeographicLib's GeoConvert
(geographiclib-tools, installed by tools/install-deps.sh --oracles), WGS 1984.

Run from anywhere:  python3 tools/gen_notation_fixtures.py [--out DIR]
Command per precision d:  GeoConvert -m -p (d - 5); the engine's side is
pe_geog_to_mgrs_extended without a geographic system (WGS 1984), d digits,
mode 0x100 (standard lettering), no rounding. The header lists both.
The grid covers zone and band edges, the Norway and Svalbard zones and both
polar caps. Latitude 84 exactly and longitude 180 are left out: there the
engine's rules (band X up to 84 inclusive, +180 in zone 60) differ from the
reference's by design and are tested on their own.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_generated  # noqa: E402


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
    pe_generated.setup(__doc__.splitlines()[0], needs_epsg=False)
    pts = points()
    lines = "".join("%r %r\n" % p for p in pts)
    version = subprocess.run(["GeoConvert", "--version"], capture_output=True, text=True).stdout.strip()
    text = pe_generated.banner("gen_notation_fixtures.py", "GeographicLib's GeoConvert (%s)" % version, "#")
    text += "#   reference: GeoConvert -m -p digits-5 (lat lon -> MGRS), WGS 1984\n"
    text += ("#   engine: pe_geog_to_mgrs_extended (no geographic system: WGS_1984 a=6378137 "
             "1/f=298.257223563), digits, rounding 0, mode 0x100 (standard lettering)\n")
    text += "lat,lon,digits,mgrs\n"
    for digits in range(0, 9):
        out = subprocess.run(["GeoConvert", "-m", "-p", str(digits - 5)], input=lines,
                             capture_output=True, text=True, check=True).stdout.split()
        for (la, lo), s in zip(pts, out):
            text += "%r,%r,%d,%s\n" % (la, lo, digits, s)
    path = pe_generated.write("tests/data/mgrs_reference.csv", text)
    print("wrote", 9 * len(pts), "rows to", path)


main()
