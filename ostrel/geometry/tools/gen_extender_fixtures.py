#!/usr/bin/env python3
"""Writes tests/data/extender_reference.csv: what GeographicLib's command-line
tools, an independent reference, say about moves on WGS84 (GeodSolve, the
direct problem), distances and azimuths (GeodSolve -i), and the vertices of
geodesic ellipses and sectors (GeodesicProj -z -r: the figure laid out in
metres in the azimuthal equidistant plane about its centre, taken back to
latitude and longitude). Angles in degrees.

Rows (the first cell names the kind):
  move,lat1,lon1,azi1,s12,lat2,lon2
  inverse,lat1,lon1,lat2,lon2,s12,azi1,azi2
  ellipse,type,lat0,lon0,semi1,semi2,axis_deg,count,vertices
  sector,type,lat0,lon0,semi1,semi2,axis_deg,start_deg,angle_deg,k,r,vertices
where vertices are "lat lon" pairs joined by ';' and type is polygon,
polyline or multipoint.

Run from ostrel/geometry:
  python3 tools/gen_extender_fixtures.py > tests/data/extender_reference.csv
"""
import math
import subprocess


def run(args, lines):
    out = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True).stdout
    return [l.split() for l in out.strip().splitlines()]


def rotated(x, y, t):
    return (x * math.cos(t) - y * math.sin(t), x * math.sin(t) + y * math.cos(t))


def ellipse_plane(kind, a, b, theta, n):
    n = max(n, 10)
    pts = [rotated(a * math.cos(-2 * math.pi * j / n), b * math.sin(-2 * math.pi * j / n), theta) for j in range(n)]
    if kind == "polyline":
        pts.append(pts[0])
    return pts


def sector_plane(kind, a, b, theta, sigma, phi, k, r):
    k, r = max(k, 10), max(r, 10)
    sweep = min(abs(phi), 2 * math.pi)

    def param(d):
        return math.atan2(a * math.sin(d), b * math.cos(d))

    ts = param(sigma - theta)
    te = param(sigma - sweep - theta)
    if te - ts > 0 or sweep - abs(te - ts) > math.pi:
        te -= 2 * math.pi
    arc = [rotated(a * math.cos(ts + i * (te - ts) / (k - 1)), b * math.sin(ts + i * (te - ts) / (k - 1)), theta)
           for i in range(k - 1)]
    arc.append(rotated(a * math.cos(te), b * math.sin(te), theta))
    last, first = arc[-1], arc[0]
    pts = list(arc)
    pts += [(last[0] * j / (r - 1), last[1] * j / (r - 1)) for j in range(r - 2, -1, -1)]
    end = r if kind == "polyline" else r - 1
    pts += [(first[0] * i / (r - 1), first[1] * i / (r - 1)) for i in range(1, end)]
    return pts


def unproject(lat0, lon0, pts):
    rows = run(["GeodesicProj", "-z", repr(lat0), repr(lon0), "-r", "-p", "12"], ["%.17g %.17g" % p for p in pts])
    return ";".join("%s %s" % (r[0], r[1]) for r in rows)


def main():
    print("# python3 tools/gen_extender_fixtures.py > tests/data/extender_reference.csv"
          " (GeographicLib GeodSolve, GeodSolve -i, GeodesicProj -z -r; WGS84)")
    moves = [(40, -75, 30, 1000), (0, 0, 90, 111319.49079327357), (-33.9, 18.4, 200.5, 500000),
             (60, 179.9, 45, 20000), (89.5, 10, 0, 100000), (-89, -120, 180, 200000), (12, 34, -60, 3e6)]
    for (lat, lon, az, s), r in zip(moves, run(["GeodSolve", "-p", "12"], ["%r %r %r %r" % m for m in moves])):
        print("move,%r,%r,%r,%r,%s,%s" % (lat, lon, az, s, r[0], r[1]))
    pairs = [(40, -75, 41, -74), (0, 0, 0, 1), (-10, 170, 20, -170), (51.5, -0.1, 40.7, -74.0), (5, 5, 5, 5)]
    for (a, b, c, d), r in zip(pairs, run(["GeodSolve", "-i", "-p", "12"], ["%r %r %r %r" % p for p in pairs])):
        print("inverse,%r,%r,%r,%r,%s,%s,%s" % (a, b, c, d, r[2], r[0], r[1]))
    ellipses = [("polygon", 40, -75, 1000, 500, 0, 126), ("polyline", 10, 20, 50000, 20000, 30, 40),
                ("multipoint", -60, 100, 20000, 20000, 0, 12), ("multipoint", 0, 179.99, 800, 3000, -45, 24)]
    for kind, lat0, lon0, s1, s2, axis, n in ellipses:
        a, b = max(abs(s1), abs(s2)), min(abs(s1), abs(s2))
        pts = ellipse_plane(kind, a, b, math.radians(axis), n)
        print("ellipse,%s,%r,%r,%r,%r,%r,%d,%s" % (kind, lat0, lon0, s1, s2, axis, n, unproject(lat0, lon0, pts)))
    sectors = [("polygon", 40, -75, 2000, 1000, 0, 45, 90, 12, 10), ("polyline", 0, 0, 30000, 10000, 20, -30, 400, 20, 10),
               ("multipoint", 45, 7, 5000, 5000, 90, 180, 30, 10, 12)]
    for kind, lat0, lon0, s1, s2, axis, start, angle, k, r in sectors:
        a, b = max(abs(s1), abs(s2)), min(abs(s1), abs(s2))
        pts = sector_plane(kind, a, b, math.radians(axis), math.radians(start), math.radians(angle), k, r)
        print("sector,%s,%r,%r,%r,%r,%r,%r,%r,%d,%d,%s" % (kind, lat0, lon0, s1, s2, axis, start, angle, k, r,
                                                           unproject(lat0, lon0, pts)))


main()
