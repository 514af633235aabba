#!/usr/bin/env python3
"""What each barrier of barrier_geometries.tsv covers of the located
town's streets, by GEOS (libgeos_c through geos_ctypes.py beside it):
the intersection of the barrier with each street's segment, every piece
as the fractions of its ends along the street's digitized (west to east)
direction, a point as one fraction twice. Writes barrier,street,from,to rows.

    python3 ostrel/trevan/tests/tools/barrier_cover_geos.py \
        ostrel/trevan/tests/data/barrier_geometries.tsv > ostrel/trevan/tests/data/barrier_cover.csv
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from geos_ctypes import geos, shape, streets  # noqa: E402


def wkt_of(geometry):
    ring = lambda r: '(' + ', '.join('%r %r' % (x, y) for x, y in r) + ')'
    if 'paths' in geometry:
        return 'MULTILINESTRING (' + ', '.join(ring(p) for p in geometry['paths']) + ')'
    return 'POLYGON (' + ', '.join(ring(r) for r in geometry['rings']) + ')'


def pieces(g):
    """Points and lines of an intersection, collections opened."""
    kind = geos.GEOSGeomTypeId(g)
    if kind in (4, 5, 7):  # multi point, multi line string, collection
        for i in range(geos.GEOSGetNumGeometries(g)):
            yield from pieces(geos.GEOSGetGeometryN(g, i))
    elif not geos.GEOSisEmpty(g):
        yield kind, g


def main(path):
    print('barrier,street,from,to')
    for line in open(path):
        name, text = line.rstrip('\n').split('\t')
        barrier = shape(wkt_of(json.loads(text)))
        for oid, street in streets():
            if geos.GEOSIntersects(barrier, street) != 1:
                continue
            rows = []
            for kind, piece in pieces(geos.GEOSIntersection(barrier, street)):
                if kind == 0:
                    f = t = geos.GEOSProjectNormalized(street, piece)
                else:
                    f = geos.GEOSProjectNormalized(street, geos.GEOSGeomGetStartPoint(piece))
                    t = geos.GEOSProjectNormalized(street, geos.GEOSGeomGetEndPoint(piece))
                rows.append((min(f, t), max(f, t)))
            for f, t in sorted(rows):
                print('%s,%d,%.17g,%.17g' % (name, oid, f, t))


if __name__ == '__main__':
    main(sys.argv[1])
