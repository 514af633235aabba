#!/usr/bin/env python3
"""Writes tests/data/geoarea_reference.csv: polygon areas on the ellipsoid
from GeographicLib's Planimeter, an independent reference. Columns: kind
(geodesic: edges are geodesics; rhumb: edges are loxodromes, Planimeter -R),
semi-major axis, flattening, rings as "lon lat" pairs joined by ';' (rings
joined by '|', each ring listed as the engine stores it: clockwise outer
rings), and Planimeter's area in square metres, counter-clockwise positive.
Run from ostrel/geometry:
  python3 tools/gen_geoarea_fixtures.py > tests/data/geoarea_reference.csv
"""
import math
import subprocess

WGS84 = (6378137.0, 1 / 298.257223563)
CLARKE_1866 = (6378206.4, 1 / 294.978698213898)  # NAD 1927

RECT = lambda x0, y0, x1, y1: [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]  # clockwise


def circle(lon0, lat0, radius, n):
    """A clockwise ring of n vertices about (lon0, lat0), radius in degrees
    of latitude, rounded to 1e-9 degrees."""
    return [(round(lon0 + radius * math.cos(-2 * math.pi * i / n) / math.cos(math.radians(lat0)), 9),
             round(lat0 + radius * math.sin(-2 * math.pi * i / n), 9)) for i in range(n)]


def densified_rectangle(x0, y0, x1, y1, step):
    """RECT with its northern edge split every step degrees of longitude."""
    n = int(round((x1 - x0) / step))
    top = [(round(x0 + i * step, 9), y1) for i in range(1, n)]
    return [(x0, y0), (x0, y1)] + top + [(x1, y1), (x1, y0)]

CASES = [
    # (name, rings, kinds, spheroid)
    ("one_degree_at_equator", [RECT(0, 0, 1, 1)], ("geodesic", "rhumb"), WGS84),
    ("mid_latitudes", [RECT(10, 20, 60, 50)], ("geodesic", "rhumb"), WGS84),
    ("north_of_45", [RECT(-30, 60, 40, 80)], ("geodesic", "rhumb"), WGS84),
    ("south_of_45", [RECT(100, -70, 150, -50)], ("geodesic", "rhumb"), WGS84),
    ("across_the_equator", [[(-10, -20), (30, 10), (50, -5)]], ("geodesic", "rhumb"), WGS84),
    ("with_a_hole", [RECT(0, 10, 20, 30), list(reversed(RECT(5, 15, 10, 20)))], ("geodesic", "rhumb"), WGS84),
    ("beyond_180", [RECT(170, 10, 190, 20)], ("geodesic",), WGS84),
    # A geodesic between equator points 179.5 degrees apart leaves the
    # equator: GeodSolve -i 0 0 0 179.5 starts at azimuth 55.97.
    ("long_equator_edge", [[(0, 0), (179.5, 0), (90, -10)]], ("geodesic",), WGS84),
    ("nad27_mid_latitudes", [RECT(-100, 30, -90, 40)], ("geodesic", "rhumb"), CLARKE_1866),
    # Edges at the pole run along its meridians.
    ("to_the_pole", [[(0, 80), (0, 90), (90, 90), (90, 80)]], ("rhumb",), WGS84),
    # Lon/lat rectangles, whose map edges on a geographic or Mercator map
    # are loxodromes, in the polar and the southern cells of the
    # shape-preserving measure and across the 180th meridian.
    ("reaching_88_north", [RECT(0, 80, 30, 88)], ("rhumb",), WGS84),
    ("reaching_70_south", [RECT(20, -70, 50, -50)], ("rhumb",), WGS84),
    ("rhumb_beyond_180", [RECT(170, 10, 190, 20)], ("rhumb",), WGS84),
    # Edges of some hundred metres, whose slivers the measure takes from
    # their curves' midpoints, alone and beside long edges.
    ("short_edges_at_70_north", [circle(20, 70, 0.2, 240)], ("geodesic",), WGS84),
    ("short_edges_at_the_equator", [circle(-40, 0, 0.3, 300)], ("geodesic",), WGS84),
    ("short_edges_south", [circle(150, -55, 0.25, 250)], ("geodesic",), CLARKE_1866),
    ("short_and_long_edges", [densified_rectangle(0, 50, 10, 55, 0.01)], ("geodesic",), WGS84),
]


def planimeter(rings, kind, spheroid):
    total = 0.0
    for ring in rings:
        args = ["Planimeter", "-e", repr(spheroid[0]), repr(spheroid[1])]
        if kind == "rhumb":
            args.append("-R")
        text = "".join("%.17g %.17g\n" % (lat, lon) for lon, lat in ring)
        out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout.split()
        total += float(out[2])
    return total, " ".join(args)


def main():
    print("# made by tools/gen_geoarea_fixtures.py: Planimeter -e a f [-R] per ring, lat lon on stdin")
    print("name,kind,a,f,rings,area_ccw")
    for name, rings, kinds, spheroid in CASES:
        for kind in kinds:
            area, _ = planimeter(rings, kind, spheroid)
            text = "|".join(";".join("%.17g %.17g" % p for p in ring) for ring in rings)
            print("%s,%s,%.17g,%.17g,%s,%.17g" % (name, kind, spheroid[0], spheroid[1], text, area))


main()
