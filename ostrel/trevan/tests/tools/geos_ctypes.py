"""libgeos_c through ctypes, for the oracle scripts beside it: the few
functions they call, with their argument and result types, and the
located town's street, avenue and junction shapes (the grid of
located_network_fixture.h)."""
import ctypes
import ctypes.util

geos = ctypes.CDLL(ctypes.util.find_library('geos_c'))
_p, _char, _double = ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_double
for name, result, arguments in [
        ('GEOSGeomFromWKT', _p, [ctypes.c_char_p]),
        ('GEOSIntersection', _p, [_p, _p]),
        ('GEOSIntersects', _char, [_p, _p]),  # 0, 1 or 2 on error
        ('GEOSisEmpty', _char, [_p]),
        ('GEOSGetNumGeometries', ctypes.c_int, [_p]),
        ('GEOSGetGeometryN', _p, [_p, ctypes.c_int]),
        ('GEOSGeomTypeId', ctypes.c_int, [_p]),
        ('GEOSProjectNormalized', _double, [_p, _p]),
        ('GEOSDistance', ctypes.c_int, [_p, _p, ctypes.POINTER(_double)]),
        ('GEOSGeomGetStartPoint', _p, [_p]),
        ('GEOSGeomGetEndPoint', _p, [_p])]:
    getattr(geos, name).restype = result
    getattr(geos, name).argtypes = arguments
geos.initGEOS.argtypes = [_p, _p]
geos.initGEOS(None, None)

GRID = 20


def shape(wkt):
    return geos.GEOSGeomFromWKT(wkt.encode())


def xy(r, c):
    return 1000.0 + 100.0 * c, 5000.0 + 100.0 * r


def line(points):
    return shape('LINESTRING (' + ', '.join('%r %r' % p for p in points) + ')')


def streets():
    """(object id, shape) of each street, west to east."""
    for r in range(GRID):
        for c in range(GRID - 1):
            yield r * (GRID - 1) + c + 1, line([xy(r, c), xy(r, c + 1)])


def avenues():
    """(object id, shape) of each avenue feature, south to north over two
    blocks (the last row alone)."""
    oid = 0
    for k in range(0, GRID - 1, 2):
        for c in range(GRID):
            oid += 1
            yield oid, line([xy(r, c) for r in range(k, min(k + 2, GRID - 1) + 1)])


def junctions():
    for j in range(GRID * GRID):
        r, c = divmod(j, GRID)
        yield j + 1, shape('POINT (%r %r)' % xy(r, c))


def distance(a, b):
    d = _double()
    geos.GEOSDistance(a, b, ctypes.byref(d))
    return d.value
