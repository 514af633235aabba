#!/usr/bin/env python3
# Writes tests/data/geomeasure_reference.csv: lengths and distances on WGS 84
# from GeographicLib's command-line tools, an independent reference.
#   GeodSolve -i   geodesic distances between two positions
#   GeodSolve -L   positions along one geodesic (a polyline whose vertices
#                  all lie on it measures the distance walked)
#   RhumbSolve -i  loxodrome distances (east-west ones run along a parallel;
#                  straight lines of the Mercator map are loxodromes)
# Columns: kind, input, expected metres. Input positions are "lon lat" in
# degrees joined by ';' (pairs of multipoints joined by '|').
# Kinds:
#   meridian, parallel  segments drawn in geographic coordinates
#   rhumb               two positions and the loxodrome between them
#   geodesic            two positions and the geodesic between them
#   geodesic_line       vertices along one geodesic
#   nearest             two multipoints and their nearest pair's distance
# Run from ostrel/geometry:
#   python3 tools/gen_geomeasure_fixtures.py > tests/data/geomeasure_reference.csv
import subprocess
import sys


def run(args, lines):
    out = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True).stdout
    return [line.split() for line in out.strip().split("\n")]


def geodesic(pairs):
    # GeodSolve takes latitude first.
    rows = run(["GeodSolve", "-i", "-p", "9"], [f"{a[1]!r} {a[0]!r} {b[1]!r} {b[0]!r}" for a, b in pairs])
    return [float(r[2]) for r in rows]


def rhumb(pairs):
    rows = run(["RhumbSolve", "-i", "-p", "9"], [f"{a[1]!r} {a[0]!r} {b[1]!r} {b[0]!r}" for a, b in pairs])
    return [float(r[1]) for r in rows]


def text(points):
    return ";".join(f"{p[0]!r} {p[1]!r}" for p in points)


def main():
    print("# python3 tools/gen_geomeasure_fixtures.py > tests/data/geomeasure_reference.csv "
          "(GeodSolve -i / -L -p 9, RhumbSolve -i -p 9, WGS 84)")
    print("kind,input,expected")

    meridians = [((0.0, 0.0), (0.0, 1.0)), ((10.0, -60.0), (10.0, 30.0)), ((-45.0, 89.0), (-45.0, -89.0)),
                 ((120.0, 12.5), (120.0, 12.5001)), ((0.0, 45.0), (0.0, 90.0)), ((0.0, 0.0), (0.0, 90.0)),
                 ((0.0, 0.0), (0.0, 80.0))]
    for (a, b), d in zip(meridians, geodesic(meridians)):
        print(f"meridian,{text([a, b])},{d!r}")

    parallels = [((0.0, 45.0), (10.0, 45.0)), ((-100.0, -30.0), (60.0, -30.0)), ((5.0, 0.0), (6.0, 0.0)),
                 ((30.0, 80.0), (-30.0, 80.0))]
    for (a, b), d in zip(parallels, rhumb(parallels)):
        print(f"parallel,{text([a, b])},{d!r}")

    rhumbs = [((0.0, 0.0), (10.0, 10.0)), ((-75.0, 40.0), (-5.0, 52.0)), ((140.0, -35.0), (170.0, -10.0)),
              ((20.0, 60.0), (21.0, 60.5)), ((-10.0, -70.0), (60.0, 70.0))]
    for (a, b), d in zip(rhumbs, rhumb(rhumbs)):
        print(f"rhumb,{text([a, b])},{d!r}")

    geodesics = [((0.0, 0.0), (1.0, 0.0)), ((20.0, 10.0), (40.0, 30.0)), ((-0.4, 51.5), (-74.0, 40.7)),
                 ((179.5, 0.0), (-179.5, 0.0)), ((0.0, 0.0), (179.5, 0.0)), ((10.0, -80.0), (-170.0, 85.0)),
                 ((179.0, 0.0), (-179.0, 0.0))]
    for (a, b), d in zip(geodesics, geodesic(geodesics)):
        print(f"geodesic,{text([a, b])},{d!r}")

    # Vertices along the geodesic from (lon, lat) at azimuth azi, every step
    # metres; the last position is reached after steps * step metres.
    for lon, lat, azi, step, steps in [(20.0, 10.0, 30.0, 250000.0, 8), (-60.0, -40.0, 135.0, 1000.0, 5),
                                       (100.0, 70.0, 10.0, 400000.0, 12)]:
        rows = run(["GeodSolve", "-L", repr(lat), repr(lon), repr(azi), "-p", "9"],
                   [repr(step * k) for k in range(1, steps + 1)])
        points = [(lon, lat)] + [(float(r[1]), float(r[0])) for r in rows]
        print(f"geodesic_line,{text(points)},{step * steps!r}")

    # Nearest pairs; the first case is the one a coordinate-space envelope
    # distance used to misjudge across the antimeridian.
    sets = [([(-165.0, 0.0), (179.0, 0.0)], [(-179.0, 0.0), (-170.0, 0.0)]),
            ([(10.0, 45.0), (10.5, 45.2), (11.0, 44.9)], [(10.2, 45.1), (12.0, 46.0)]),
            ([(0.0, 89.5), (120.0, 89.0), (-60.0, 88.0)], [(180.0, 89.9), (60.0, 87.0)]),
            ([(2.35, 48.85)], [(-0.13, 51.51), (13.4, 52.5), (12.5, 41.9)])]
    for outer, inner in sets:
        pairs = [(p, q) for p in outer for q in inner]
        print(f"nearest,{text(outer)}|{text(inner)},{min(geodesic(pairs))!r}")


if __name__ == "__main__":
    sys.exit(main())
