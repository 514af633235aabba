#!/usr/bin/env python3
"""Writes tests/data/zone_reference.csv: MGRS and UTM references of points on
and beside the edges of the UTM grid zones and latitude bands, from
GeographicLib's GeoConvert (geographiclib-tools, installed by
tools/install-deps.sh --oracles), WGS 1984.

Run from anywhere:  python3 tools/gen_zone_fixtures.py [--out DIR]
Commands: GeoConvert -m -p 0 (MGRS at 1 m) and GeoConvert -u -p 3 (UTM to the
millimetre, so that the test can check the engine's truncation to the metre
cell; GeoConvert -p 0 would round). Points: seeded random ones, every zone
meridian exactly and 1e-9 degrees either side of it, every band parallel, the
Norway and Svalbard blocks, and UPS latitudes beyond 84 N and 80 S. Longitude
+180 and latitude 84 exactly are left out: there the engine's rules (+180 in
zone 60, band X up to 84 inclusive) differ from the reference's by design and
are tested on their own.
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_generated  # noqa: E402


def points():
    rng = random.Random(20261219)
    pts = []
    for _ in range(2000):
        pts.append((round(rng.uniform(-90.0, 90.0), 9), round(rng.uniform(-180.0, 180.0), 9)))
    meridian_lats = [-79.5, -45.25, -0.5, 0.5, 12.0, 40.628950453453, 55.5, 63.5, 71.5, 83.5]
    for k in range(60):
        lon = -180 + 6 * k
        for d in (0.0, -1e-9, 1e-9):
            if lon + d <= -180.0:
                continue
            for lat in meridian_lats:
                pts.append((lat, lon + d))
    band_lons = [-177.0, -114.0, -96.5, 0.0, 4.5, 100.25, 179.0]
    for b in range(-80, 80, 8):
        for d in (0.0, -1e-9, 1e-9):
            if b + d < -80.0:
                continue
            for lon in band_lons:
                pts.append((b + d, lon))
    for lat in (56.0, 60.0, 63.999999999, 64.0, 72.0, 75.0, 83.999999999):
        for lon in (3.0, 6.0, 9.0, 12.0, 21.0, 33.0, 42.0):
            for d in (0.0, -1e-9, 1e-9):
                pts.append((lat, lon + d))
    for lat in (84.000000001, 84.5, 87.0, 89.999, -80.000000001, -80.5, -85.0, -89.999):
        for lon in (-180.0 + 1e-9, -90.0, 0.0, 45.0, 135.0):
            pts.append((lat, lon))
    return pts


def fmt(x):
    """Shortest round-trip text of x without an exponent: GeoConvert reads the
    e of 1e-09 as a hemisphere letter."""
    s = repr(x)
    if 'e' in s:
        s = ('%.25f' % x).rstrip('0')
        assert float(s) == x
    return s


def main():
    pe_generated.setup(__doc__.splitlines()[0], needs_epsg=False)
    pts = points()
    lines = "".join("%s %s\n" % (fmt(la), fmt(lo)) for la, lo in pts)
    version = subprocess.run(["GeoConvert", "--version"], capture_output=True, text=True).stdout.strip()

    def convert(args):
        out = subprocess.run(["GeoConvert"] + args, input=lines, capture_output=True, text=True,
                             check=True).stdout.splitlines()
        assert len(out) == len(pts)
        return out

    mgrs = convert(["-m", "-p", "0"])
    utm = convert(["-u", "-p", "3"])
    text = pe_generated.banner("gen_zone_fixtures.py", "GeographicLib's GeoConvert (%s)" % version, "#")
    text += "#   mgrs: GeoConvert -m -p 0; utm: GeoConvert -u -p 3 (zone+hemisphere easting northing, UPS as n/s)\n"
    text += "lat,lon,mgrs,utm\n"
    for (la, lo), m, u in zip(pts, mgrs, utm):
        text += "%s,%s,%s,%s\n" % (fmt(la), fmt(lo), m.strip(), u.strip())
    path = pe_generated.write("tests/data/zone_reference.csv", text)
    print("wrote", len(pts), "rows to", path)


main()
