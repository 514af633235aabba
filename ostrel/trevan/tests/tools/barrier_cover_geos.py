#!/usr/bin/env python3
"""What each barrier of barrier_geometries.tsv covers of the located
town's streets, by GEOS (libgeos_c through ctypes): the intersection of
the barrier with each street's segment, every piece as the fractions of
its ends along the street's digitized (west to east) direction, a point
as one fraction twice. Writes barrier,street,from,to rows.

    python3 ostrel/trevan/tests/tools/barrier_cover_geos.py \
        ostrel/trevan/tests/data/barrier_geometries.tsv > ostrel/trevan/tests/data/barrier_cover.csv
"""
import ctypes
import ctypes.util
import json
import sys

geos = ctypes.CDLL(ctypes.util.find_library('geos_c'))
geos.initGEOS.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
geos.GEOSGeomFromWKT.restype = ctypes.c_void_p
geos.GEOSGeomFromWKT.argtypes = [ctypes.c_char_p]
geos.GEOSIntersection.restype = ctypes.c_void_p
geos.GEOSIntersection.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
geos.GEOSIntersects.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
geos.GEOSIntersects.restype = ctypes.c_ubyte  # char: 0, 1 or 2 on error
geos.GEOSGetNumGeometries.argtypes = [ctypes.c_void_p]
geos.GEOSGetGeometryN.restype = ctypes.c_void_p
geos.GEOSGetGeometryN.argtypes = [ctypes.c_void_p, ctypes.c_int]
geos.GEOSGeomTypeId.argtypes = [ctypes.c_void_p]
geos.GEOSisEmpty.argtypes = [ctypes.c_void_p]
geos.GEOSisEmpty.restype = ctypes.c_ubyte
geos.GEOSProjectNormalized.restype = ctypes.c_double
geos.GEOSProjectNormalized.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
for name in ('GEOSGeomGetStartPoint', 'GEOSGeomGetEndPoint'):
    getattr(geos, name).restype = ctypes.c_void_p
    getattr(geos, name).argtypes = [ctypes.c_void_p]
geos.initGEOS(None, None)

GRID = 20


def wkt_of(shape):
    ring = lambda r: '(' + ', '.join('%r %r' % (x, y) for x, y in r) + ')'
    if 'paths' in shape:
        return 'MULTILINESTRING (' + ', '.join(ring(p) for p in shape['paths']) + ')'
    return 'POLYGON (' + ', '.join(ring(r) for r in shape['rings']) + ')'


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
        barrier = geos.GEOSGeomFromWKT(wkt_of(json.loads(text)).encode())
        for r in range(GRID):
            for c in range(GRID - 1):
                x, y = 1000.0 + 100.0 * c, 5000.0 + 100.0 * r
                street = geos.GEOSGeomFromWKT(
                    ('LINESTRING (%r %r, %r %r)' % (x, y, x + 100.0, y)).encode())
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
                    print('%s,%d,%.17g,%.17g' % (name, r * (GRID - 1) + c + 1, f, t))


if __name__ == '__main__':
    main(sys.argv[1])
