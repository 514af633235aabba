#!/usr/bin/env python3
"""Writes the spatial query fixture of table_query_test.cpp.

table_query_points.csv: a 30 x 30 grid of WGS 84 points (longitude -10 to 19,
latitude 30 to 59, whole degrees) as Web Mercator coordinates, made with
    cs2cs -f %.4f EPSG:4326 EPSG:3857
(four decimals: the table's coordinate grid, so a point is stored as given)
and those coordinates taken back with
    cs2cs -f %.9f EPSG:3857 EPSG:4326
(cs2cs reads and writes EPSG:4326 as latitude, longitude). Rows 901 to 903
have no geometry.

table_query_cases.tsv: per search area and spatial relation the object ids a
brute-force test of each point against the area finds. Area "grid" is a
Web Mercator rectangle whose corners are grid points (so grid points lie on
its boundary); area "wgs84" a WGS 84 rectangle between grid lines, which the
query projects into the table's reference (its corners projected with
cs2cs as above, a rectangle again: Web Mercator keeps meridians and
parallels straight).

Run in this folder: python3 make_table_query_fixture.py
"""
import subprocess

def cs2cs(source, target, pairs, precision):
    text = "".join("%r %r\n" % p for p in pairs)
    out = subprocess.run(["cs2cs", "-f", precision, source, target], input=text,
                         capture_output=True, text=True, check=True).stdout
    return [tuple(float(v) for v in line.split()[:2]) for line in out.splitlines()]

grid = [(lon, lat) for lat in range(30, 60) for lon in range(-10, 20)]
# EPSG:4326 in cs2cs order: latitude, longitude.
mercator = cs2cs("EPSG:4326", "EPSG:3857", [(lat, lon) for lon, lat in grid], "%.4f")
back = cs2cs("EPSG:3857", "EPSG:4326", mercator, "%.9f")

with open("table_query_points.csv", "w") as out:
    out.write("# oid,x,y,lat,lon; see make_table_query_fixture.py\n")
    for oid, ((x, y), (lat, lon)) in enumerate(zip(mercator, back), start=1):
        out.write("%d,%.4f,%.4f,%.9f,%.9f\n" % (oid, x, y, lat, lon))

def corner(lon, lat):
    return mercator[grid.index((lon, lat))]

(gx0, gy0), (gx1, gy1) = corner(2, 40), corner(6, 45)
(wx0, wy0), (wx1, wy1) = cs2cs("EPSG:4326", "EPSG:3857", [(44.5, 4.5), (52.5, 12.5)], "%.4f")

def classify(x, y, x0, y0, x1, y1):
    if x0 < x < x1 and y0 < y < y1:
        return "interior"
    if x0 <= x <= x1 and y0 <= y <= y1:
        return "boundary"
    return "exterior"

# Which classes each relation of a point row to an area finds.
relations = [
    (1, "relate T********", {"interior"}),
    (2, "equals", set()),
    (3, "disjoint", {"exterior"}),
    (4, "intersects", {"interior", "boundary"}),
    (5, "touches", {"boundary"}),
    (6, "crosses", set()),
    (7, "within", {"interior"}),
    (8, "contains", set()),
    (9, "overlaps", set()),
    (10, "envelope_intersects", {"interior", "boundary"}),
    (11, "index_intersects", {"interior", "boundary"}),
]

with open("table_query_cases.tsv", "w") as out:
    out.write("# area\trelation code\trelation\tids; see make_table_query_fixture.py\n")
    for area, box in (("grid", (gx0, gy0, gx1, gy1)), ("wgs84", (wx0, wy0, wx1, wy1))):
        classes = [classify(x, y, *box) for x, y in mercator]
        if area == "wgs84":
            assert "boundary" not in classes
        for code, name, wanted in relations:
            ids = [str(i + 1) for i, c in enumerate(classes) if c in wanted]
            out.write("%s\t%d\t%s\t%s\n" % (area, code, name, ",".join(ids)))
    out.write("# grid corners %.4f %.4f %.4f %.4f\n" % (gx0, gy0, gx1, gy1))
