# Hatch lines of a polygon clipped to it, as shapely computes them: lines
# at every multiple of the spacing across the rotation, each intersected
# with the polygon. For each case: how many lines meet the inside, their
# across values, and the total length inside. Values written with repr.
#   /usr/bin/python3 make_hatch_clips.py <folder with hatch_cases.txt> > hatch_clips.tsv
import math
import os
import sys

from shapely.geometry import LineString, Polygon

folder = sys.argv[1]
print("# name\tseparation\trotation\tunits\tring\tline count\tacross values (space separated)\tlength inside")
with open(os.path.join(folder, "hatch_cases.txt")) as cases:
    for line in cases:
        if line.startswith("#") or not line.strip():
            continue
        name, sep, rot, units, ring = line.rstrip("\n").split("\t")
        coords = [tuple(float(v) for v in p.split()) for p in ring.split(",")]
        polygon = Polygon(coords)
        s = abs(float(sep) * float(units))
        theta = math.radians(float(rot) % 180.0)
        c, n = math.cos(theta), math.sin(theta)
        # across a = c*y - n*x, along b = n*y + c*x; a point is (c*b - n*a, n*b + c*a).
        across = [c * y - n * x for x, y in polygon.exterior.coords]
        along = [n * y + c * x for x, y in polygon.exterior.coords]
        reach = max(along) - min(along) + 1.0
        b0, b1 = min(along) - reach, max(along) + reach
        values, total = [], 0.0
        for m in range(math.floor(min(across) / s) - 1, math.ceil(max(across) / s) + 2):
            a = m * s
            hatch = LineString([(c * b0 - n * a, n * b0 + c * a), (c * b1 - n * a, n * b1 + c * a)])
            inside = hatch.intersection(polygon).length
            if inside > 1e-9:
                values.append(a)
                total += inside
        print("\t".join([name, sep, rot, units, ring, str(len(values)), " ".join(repr(v) for v in values), repr(total)]))
