#!/usr/bin/env python3
"""Writes the geodesy reference fixtures from GeographicLib's command-line
tools (geographiclib-tools, installed by tools/install-deps.sh --oracles):

  tests/data/geodesic_reference.csv   GeodSolve -i -p 9 (inverse) and
                                      GeodSolve -p 9 (direct), WGS 1984
  tests/data/rhumb_reference.csv      RhumbSolve -i -p 9, WGS 1984
  tests/data/polygon_reference.csv    Planimeter -p 9 (geodesic polygons), WGS 1984

Run from anywhere:  python3 tools/gen_geodesy_fixtures.py [--out DIR]
Each header names the reference command and the engine functions and
spheroid the tests run on the same rows. Cases cover short, long, nearly antipodal, polar, meridional and equatorial
lines. GeodSolve's azi2 is the forward azimuth at the second point.
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_generated  # noqa: E402

SPHEROID = "a=6378137 e2=(2 - 1/298.257223563)/298.257223563 (WGS_1984)"


def run(cmd, lines):
    out = subprocess.run(cmd, input="".join(l + "\n" for l in lines), capture_output=True,
                         text=True, check=True).stdout
    return [l.split() for l in out.splitlines()]


def version(tool):
    return subprocess.run([tool, "--version"], capture_output=True, text=True).stdout.strip()


def inverse_cases(rng):
    cases = []
    def add(kind, la1, lo1, la2, lo2):
        cases.append((kind, la1, lo1, la2, lo2))
    for _ in range(40):
        la, lo = rng.uniform(-89, 89), rng.uniform(-180, 180)
        add("short", la, lo, la + rng.uniform(-0.01, 0.01), lo + rng.uniform(-0.01, 0.01))
    for _ in range(40):
        add("long", rng.uniform(-90, 90), rng.uniform(-180, 180), rng.uniform(-90, 90), rng.uniform(-180, 180))
    for _ in range(30):
        la, lo = rng.uniform(-80, 80), rng.uniform(-180, 180)
        w = rng.choice([0.01, 0.2, 1.0])
        add("antipodal", la, lo, max(-90, min(90, -la + rng.uniform(-w, w))), lo + 180 + rng.uniform(-w, w))
    for _ in range(15):
        add("polar", 90.0 * rng.choice([1, -1]), rng.uniform(-180, 180), rng.uniform(-89, 89), rng.uniform(-180, 180))
        add("polar", rng.uniform(85, 89.999), rng.uniform(-180, 180), rng.uniform(85, 89.999), rng.uniform(-180, 180))
    for _ in range(15):
        lo = rng.uniform(-180, 180)
        add("meridian", rng.uniform(-89, 89), lo, rng.uniform(-89, 89), lo)
        add("equator", 0.0, rng.uniform(-180, 180), 0.0, rng.uniform(-180, 180))
    add("equator", 0.0, 0.0, 0.0, 179.5)
    add("equator", 0.0, 80.0, 0.0, 100.0)
    add("flinders", -37.951033416666665, 144.42486788888888, -37.65282113888889, 143.92649552777777)
    return cases


def header(reference, commands, engine):
    text = pe_generated.banner("gen_geodesy_fixtures.py", reference, "#")
    text += "".join("#   reference: %s\n" % c for c in commands)
    text += "#   engine: %s, %s\n" % (engine, SPHEROID)
    return text


def main():
    pe_generated.setup(__doc__.splitlines()[0], needs_epsg=False)
    rng = random.Random(20240601)
    inv = inverse_cases(rng)
    # Keep the equatorial pair with a 179.5 degree gap out of GeodSolve's
    # meridional-vs-equatorial ambiguity: it is a regular line in both.
    lines = ["%r %r %r %r" % (c[1], c[2], c[3], c[4]) for c in inv]
    res = run(["GeodSolve", "-i", "-p", "9"], lines)
    text = header("GeographicLib's GeodSolve (%s)" % version("GeodSolve"),
                  ["inverse rows: GeodSolve -i -p 9 (lat1 lon1 lat2 lon2 -> azi1 azi2 s12)",
                   "direct rows:  GeodSolve -p 9 (lat1 lon1 azi1 s12 -> lat2 lon2 azi2)"],
                  "pe_geodesic_distance (inverse rows), pe_geodesic_coordinate (direct rows)")
    text += "problem,kind,lat1,lon1,a3,a4,r1,r2,r3\n"
    for c, r in zip(inv, res):
        text += "inverse,%s,%r,%r,%r,%r,%s,%s,%s\n" % (c[0], c[1], c[2], c[3], c[4], r[0], r[1], r[2])
    direct = []
    for _ in range(60):
        direct.append(("direct", rng.uniform(-89, 89), rng.uniform(-180, 180), rng.uniform(-180, 180),
                       rng.choice([10.0, 1e4, 1e6, 5e6, 1.5e7, 1.99e7])))
    dres = run(["GeodSolve", "-p", "9"], ["%r %r %r %r" % d[1:] for d in direct])
    for d, r in zip(direct, dres):
        text += "direct,%s,%r,%r,%r,%r,%s,%s,%s\n" % (d[0], d[1], d[2], d[3], d[4], r[0], r[1], r[2])
    pe_generated.write("tests/data/geodesic_reference.csv", text)

    rh = []
    for _ in range(40):
        rh.append(("rhumb", rng.uniform(-85, 85), rng.uniform(-180, 180), rng.uniform(-85, 85), rng.uniform(-180, 180)))
    for _ in range(10):
        la = rng.uniform(-80, 80)
        rh.append(("parallel", la, rng.uniform(-180, 180), la, rng.uniform(-180, 180)))
    rres = run(["RhumbSolve", "-i", "-p", "9"], ["%r %r %r %r" % r[1:] for r in rh])
    text = header("GeographicLib's RhumbSolve (%s)" % version("RhumbSolve"),
                  ["RhumbSolve -i -p 9 (lat1 lon1 lat2 lon2 -> azi12 s12)"],
                  "pe_loxodrome_distance and pe_loxodrome_coordinate")
    text += "kind,lat1,lon1,lat2,lon2,azi12,s12\n"
    for c, r in zip(rh, rres):
        text += "%s,%r,%r,%r,%r,%s,%s\n" % (c[0], c[1], c[2], c[3], c[4], r[0], r[1])
    pe_generated.write("tests/data/rhumb_reference.csv", text)

    polys = {
        "quad": [(0, 0), (0, 10), (10, 10), (10, 0)],
        "triangle": [(40, -100), (45, -80), (30, -90)],
        "large": [(-60, -170), (-60, 0), (-60, 170), (60, 100), (70, -60)],
        "small": [(48.85, 2.29), (48.86, 2.30), (48.85, 2.31), (48.84, 2.30)],
        "south": [(-80, 0), (-80, 120), (-80, -120)],
    }
    text = header("GeographicLib's Planimeter (%s)" % version("Planimeter"),
                  ["Planimeter -p 9 (one vertex lat lon a line -> area)"],
                  "pe_geodetic_polygon_area")
    text += "# vertices are listed as lat:lon pairs separated by blanks\n"
    text += "name,vertices,area\n"
    for name, pts in polys.items():
        out = run(["Planimeter", "-p", "9"], ["%r %r" % p for p in pts])
        text += "%s,%s,%s\n" % (name, " ".join("%r:%r" % p for p in pts), out[0][2])
    pe_generated.write("tests/data/polygon_reference.csv", text)
    print("geodesy fixtures written")


main()
