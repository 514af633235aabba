#!/usr/bin/env python3
"""Turns `ogrinfo -al -q` output into the expected-values table of the shape
file tests: one line per set, feature, key and value. Keys are the attribute
names as written, and for the geometry: paths (rings or parts, not for
multipoints), points, xmin, ymin, xmax, ymax; a null geometry has paths 0.

Usage: ogrinfo -al -q SET.shp | ogrinfo_to_csv.py SET >> expected.csv
"""
import re
import sys

set_name = sys.argv[1]
fid = None
out = []


def geometry(wkt):
    kind = wkt.split("(")[0].strip()
    groups = re.findall(r"\(([^()]*)\)", wkt)
    coords = [[float(v) for v in p.split()] for g in groups for p in g.split(",")]
    rows = []
    if not kind.startswith("MULTIPOINT"):
        rows.append(("paths", str(len(groups))))
    if "POLYGON" not in kind:
        rows.append(("points", str(len(coords))))
    xs = [c[0] for c in coords]
    ys = [c[1] for c in coords]
    rows += [("xmin", repr(min(xs))), ("ymin", repr(min(ys))), ("xmax", repr(max(xs))), ("ymax", repr(max(ys)))]
    return rows


had_geometry = False
for line in sys.stdin:
    m = re.match(r"OGRFeature\([^)]*\):(\d+)", line)
    if m:
        if fid is not None and not had_geometry:
            out.append((fid, "paths", "0"))
        fid, had_geometry = m.group(1), False
        continue
    m = re.match(r"  (\w+) \((\w+)\) = (.*)", line)
    if m and fid is not None:
        out.append((fid, m.group(1), m.group(3)))
        continue
    m = re.match(r"  ((MULTI)?(POINT|LINESTRING|POLYGON).*)", line)
    if m and fid is not None:
        had_geometry = True
        out += [(fid, k, v) for k, v in geometry(m.group(1))]
if fid is not None and not had_geometry:
    out.append((fid, "paths", "0"))
for fid, key, value in out:
    print(f"{set_name},{fid},{key},\"{value}\"")
