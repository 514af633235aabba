#!/usr/bin/env python3
"""Writes partial_cuts.tsv: the parts of single-part source polylines a
route travels, with their measures, for the partial edge geometry tests.

Usage: make_partial_cuts.py > partial_cuts.tsv

The cut points are GEOS's (GEOSInterpolate through libgeos_c, the
distances being the positions times GEOSLength); the vertices between
them are the source's own, a vertex within 1e-6 of a cut point standing
in for it (at the lower end it then also stays the first vertex between,
so it appears twice); measures are interpolated linearly by the distance
walked along the result from its first vertex, m_from there and m_to at
the last. Without measures only the first vertex carries one (m_from);
the others are written nan.

Columns: label, source vertices "x y;x y;...", from, to, with_m (0/1),
m_from, m_to, expected vertices "x y m;...".
"""

import ctypes
import math

geos = ctypes.CDLL('libgeos_c.so.1')
geos.GEOS_init_r.restype = ctypes.c_void_p
geos.GEOSGeomFromWKT_r.restype = ctypes.c_void_p
geos.GEOSGeomFromWKT_r.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
geos.GEOSInterpolate_r.restype = ctypes.c_void_p
geos.GEOSInterpolate_r.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_double]
geos.GEOSLength_r.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
geos.GEOSGeomGetX_r.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
geos.GEOSGeomGetY_r.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
geos.GEOSGeom_destroy_r.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
CONTEXT = geos.GEOS_init_r()

LINES = {
    'corner': [(0, 0), (10, 0), (10, 10), (30, 10)],
    'zigzag': [(1000, 5000), (1003.7, 5004.1), (1010, 5001), (1012.5, 5009.9), (1020, 5010),
               (1021, 5020)],
}

CASES = [
    ('whole', 'corner', 0.0, 1.0, 1, 0.0, 40.0),
    ('whole reversed', 'corner', 1.0, 0.0, 1, 5.0, 45.0),
    ('inside', 'corner', 0.1, 0.6, 1, 0.0, 20.0),
    ('inside reversed', 'corner', 0.6, 0.1, 1, 0.0, 20.0),
    ('lower end on a vertex', 'corner', 0.25, 0.75, 1, 10.0, 30.0),
    ('lower end on a vertex reversed', 'corner', 0.75, 0.25, 1, 10.0, 30.0),
    ('upper end on a vertex', 'corner', 0.125, 0.5, 1, 0.0, 1.0),
    ('upper end on a vertex reversed', 'corner', 0.5, 0.125, 1, 0.0, 1.0),
    ('one segment', 'corner', 0.3, 0.35, 1, 2.0, 4.0),
    ('one segment reversed', 'corner', 0.35, 0.3, 1, 2.0, 4.0),
    ('without measures', 'corner', 0.1, 0.9, 0, 7.0, 9.0),
    ('whole without measures', 'corner', 0.0, 1.0, 0, 3.0, 9.0),
    ('falling measures', 'zigzag', 0.05, 0.93, 1, 100.0, 0.0),
    ('falling measures reversed', 'zigzag', 0.93, 0.05, 1, 100.0, 0.0),
    ('from the start', 'zigzag', 0.0, 0.4, 1, 0.0, 1.0),
    ('to the end reversed', 'zigzag', 1.0, 0.6, 1, 0.0, 1.0),
]


def interpolate(line, distance):
    wkt = 'LINESTRING (%s)' % ', '.join('%r %r' % p for p in line)
    g = geos.GEOSGeomFromWKT_r(CONTEXT, wkt.encode())
    p = geos.GEOSInterpolate_r(CONTEXT, g, distance)
    x, y = ctypes.c_double(), ctypes.c_double()
    geos.GEOSGeomGetX_r(CONTEXT, p, ctypes.byref(x))
    geos.GEOSGeomGetY_r(CONTEXT, p, ctypes.byref(y))
    geos.GEOSGeom_destroy_r(CONTEXT, p)
    geos.GEOSGeom_destroy_r(CONTEXT, g)
    return (x.value, y.value)


def length_of(line):
    wkt = 'LINESTRING (%s)' % ', '.join('%r %r' % p for p in line)
    g = geos.GEOSGeomFromWKT_r(CONTEXT, wkt.encode())
    length = ctypes.c_double()
    geos.GEOSLength_r(CONTEXT, g, ctypes.byref(length))
    geos.GEOSGeom_destroy_r(CONTEXT, g)
    return length.value


def cut(line, lo, hi):
    total = length_of(line)
    d0, d1 = lo * total, hi * total
    along = [0.0]
    for a, b in zip(line, line[1:]):
        along.append(along[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    if lo == 0.0 and hi == 1.0:
        return list(line)
    # The first vertex at or beyond the lower cut, and the last before the
    # upper one.
    first = next(k for k in range(1, len(line)) if along[k] >= d0)
    start = line[first] if along[first] - d0 <= 1e-6 else interpolate(line, d0)
    last_segment = next((k for k in range(1, len(line)) if along[k] >= d1), len(line) - 1)
    end = line[last_segment] if along[last_segment] - d1 <= 1e-6 else interpolate(line, d1)
    return [start] + list(line[first:last_segment]) + [end]


def measures(points, m_from, m_to):
    walked = [0.0]
    for a, b in zip(points, points[1:]):
        walked.append(walked[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    return [m_from + (m_to - m_from) * w / walked[-1] for w in walked]


def main():
    print('# label\tsource\tfrom\tto\twith_m\tm_from\tm_to\texpected (make_partial_cuts.py)')
    for label, name, f, t, with_m, m_from, m_to in CASES:
        line = LINES[name]
        points = cut(line, min(f, t), max(f, t))
        if f > t:
            points.reverse()
        m = measures(points, m_from, m_to) if with_m else [m_from] + [math.nan] * (len(points) - 1)
        print('\t'.join([label, ';'.join('%r %r' % p for p in line), repr(f), repr(t),
                         str(with_m), repr(m_from), repr(m_to),
                         ';'.join('%r %r %r' % (p[0], p[1], v) for p, v in zip(points, m))]))


main()
