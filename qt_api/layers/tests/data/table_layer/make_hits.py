#!/usr/bin/env python3
# Writes stops_rows.json (the rows of the stops layer) and hits.csv (which
# rows a circular hit test meets), the second through GEOS's C library:
# GEOSIntersects of each row's point with the test circle, built as the
# hit test builds it, in map coordinates.
#
#   python3 make_hits.py     (in this folder; needs libgeos_c)
#
# The view is fixed: a 200 x 150 pixel map showing (0, 0) ... (2000, 1500)
# at 10 map units a pixel, device ratio 1. Every row lies at least 2 pixels
# off every test circle, so that the one-point markers of the drawn layer
# meet a circle exactly when their points do.
import ctypes
import ctypes.util
import json
import math
import sys

UNITS_PER_PIXEL = 10.0
VIEW_TOP = 1500.0


def to_map(px, py):
    return (px * UNITS_PER_PIXEL, VIEW_TOP - py * UNITS_PER_PIXEL)


# Rows as pixel positions: a tight cluster of twelve around (40, 40), four
# at known distances around (120, 80) (one diagonal, inside the square of a
# tolerance but outside its circle), and two far away.
cluster = [(0, 0), (1, 0), (0, 1), (-1, 0), (0, -1), (2, 1), (1, 2), (-2, 1), (-1, -2), (2, -2), (-2, -1), (1, -1)]
rows = [(40 + dx, 40 + dy) for dx, dy in cluster]
rows += [(121, 80), (120, 86), (102, 80), (128, 88)]
rows += [(180, 130), (10, 140)]

# (name, x, y, tolerance)
cases = [
    ("cluster", 40, 40, 6),
    ("near_one", 120, 80, 3),
    ("near_two", 120, 80, 9),
    ("diagonal_in", 120, 80, 14),
    ("all_four", 120, 80, 21),
    ("nothing", 100, 20, 5),
]


def circle_wkt(x, y, radius):
    # The hit test's ring: n vertices, chords of about 4 pixels, running
    # from angle 0 through decreasing angles; pixel y grows downwards.
    circumference = 2.0 * radius * 3.1415927
    n = 8
    if circumference / 8.0 > 4.0:
        n = 128
        for candidate in (16, 32, 64):
            if circumference / candidate <= 4.0:
                n = candidate
                break
    step = 6.2831855 / n
    ring = [(x + radius, y)]
    for k in range(n - 1, 0, -1):
        ring.append((x + radius * math.cos(k * step), y + radius * math.sin(k * step)))
    ring.append(ring[0])
    points = [to_map(px, py) for px, py in ring]
    return "POLYGON((" + ", ".join("%.6f %.6f" % p for p in points) + "))"


def main():
    geos = ctypes.CDLL(ctypes.util.find_library("geos_c") or "libgeos_c.so")
    geos.GEOS_init_r.restype = ctypes.c_void_p
    geos.GEOSGeomFromWKT_r.restype = ctypes.c_void_p
    geos.GEOSGeomFromWKT_r.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    geos.GEOSIntersects_r.restype = ctypes.c_char
    geos.GEOSIntersects_r.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    geos.GEOSGeom_destroy_r.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    context = geos.GEOS_init_r()

    features = []
    for i, (px, py) in enumerate(rows, start=1):
        mx, my = to_map(px, py)
        features.append({"attributes": {"OBJECTID": i, "Name": "stop %d" % i, "Kind": 1 + i % 2},
                         "geometry": {"x": mx, "y": my}})
    with open("stops_rows.json", "w") as out:
        json.dump({"objectIdFieldName": "OBJECTID", "spatialReference": {"wkid": 3857}, "features": features},
                  out, indent=1)
        out.write("\n")

    lines = ["case,x,y,tolerance,ids"]
    for name, x, y, tolerance in cases:
        circle = geos.GEOSGeomFromWKT_r(context, circle_wkt(x, y, tolerance).encode())
        hits = []
        for i, (px, py) in enumerate(rows, start=1):
            if abs(math.hypot(px - x, py - y) - tolerance) < 2.0:
                sys.exit("row %d lies within 2 pixels of the circle of case %s" % (i, name))
            point = geos.GEOSGeomFromWKT_r(context, ("POINT(%.6f %.6f)" % to_map(px, py)).encode())
            if geos.GEOSIntersects_r(context, point, circle) == b"\x01":
                hits.append(i)
            geos.GEOSGeom_destroy_r(context, point)
        geos.GEOSGeom_destroy_r(context, circle)
        # Topmost first: the layer draws higher ids over lower ones.
        lines.append("%s,%d,%d,%d,%s" % (name, x, y, tolerance, " ".join(str(i) for i in sorted(hits, reverse=True))))
    with open("hits.csv", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
