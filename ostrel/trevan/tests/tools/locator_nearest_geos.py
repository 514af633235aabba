#!/usr/bin/env python3
"""The nearest feature of the located town to random points inside the
grid, by GEOS (libgeos_c through geos_ctypes.py beside it): over the
avenues (source 0), streets (1) and junctions (2), the least distance,
ties to the smaller source, then the smaller object id; the position is
the fraction of the feature's length to the nearest point (0 for a
junction). Writes x,y,source,object_id,position,distance rows.

    python3 ostrel/trevan/tests/tools/locator_nearest_geos.py 40 > ostrel/trevan/tests/data/locator_nearest.csv
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from geos_ctypes import GRID, avenues, distance, geos, junctions, shape, streets  # noqa: E402


def main(count):
    sources = [list(avenues()), list(streets()), list(junctions())]
    draw = random.Random(155)
    end = 1000.0 + 100.0 * (GRID - 1)
    print('x,y,source,object_id,position,distance')
    for _ in range(count):
        x, y = round(draw.uniform(1000.0, end), 3), round(draw.uniform(5000.0, end + 4000.0), 3)
        point = shape('POINT (%r %r)' % (x, y))
        best = None
        for s, features in enumerate(sources):
            for oid, feature in features:
                d = distance(point, feature)
                if best is None or d < best[0]:
                    best = (d, s, oid, feature)
        d, s, oid, feature = best
        position = 0.0 if s == 2 else geos.GEOSProjectNormalized(feature, point)
        print('%r,%r,%d,%d,%.17g,%.17g' % (x, y, s, oid, position, d))


if __name__ == '__main__':
    main(int(sys.argv[1]))
