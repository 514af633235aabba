#!/usr/bin/env python3
# Probe points for the geodesic buffer tests, placed and measured with
# GeographicLib's command-line solvers on WGS84. Each probe lies at a known
# distance from the buffered geometry, a little inside or outside the buffer
# distance, so a test can tell whether the buffer reaches far enough and no
# further. Rhumb-line cases measure along the rhumb line.
# Run from ostrel/geometry:
#   python3 tools/gen_geobuffer_fixtures.py > tests/data/geobuffer_reference.csv
import subprocess

COMMAND = "python3 tools/gen_geobuffer_fixtures.py > tests/data/geobuffer_reference.csv"


def solve(tool, args, lines):
    out = subprocess.run([tool, *args, "-p", "9"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                         check=True).stdout.split("\n")
    return [list(map(float, row.split())) for row in out if row.strip()]


def direct(tool, lat, lon, azimuths_and_distances):
    rows = solve(tool, [], [f"{lat} {lon} {az} {d}" for az, d in azimuths_and_distances])
    return [(r[0], r[1]) for r in rows]


def inverse(tool, pairs):
    rows = solve(tool, ["-i"], [f"{a[1]} {a[0]} {b[1]} {b[0]}" for a, b in pairs])
    if tool == "RhumbSolve":  # azimuth, distance, area: one azimuth all along
        return [(r[0], r[0], r[1]) for r in rows]
    return [(r[0], r[1], r[2]) for r in rows]  # azimuth 1, azimuth 2, distance


rows = []


def point_case(name, lon, lat, distance, margin):
    # Probes at twelve azimuths, margin inside and outside the circle.
    for side, d in (("in", distance - margin), ("out", distance + margin)):
        targets = [(az, d) for az in range(15, 360, 30)]  # none on the antimeridian itself
        for (plat, plon) in direct("GeodSolve", lat, lon, targets):
            s = inverse("GeodSolve", [((lon, lat), (plon, plat))])[0][2]
            rows.append((name, 0, distance, f"{lon} {lat}", plon, plat, side, s))


def line_case(name, curve, tool, vertices, distance, margin):
    # From the middle of every segment (along the segment's own curve),
    # geodesics at right angles to either side, margin inside and outside.
    text = ";".join(f"{x} {y}" for x, y in vertices)
    for a, b in zip(vertices, vertices[1:]):
        az1, _, length = inverse(tool, [(a, b)])[0]
        mlat, mlon = direct(tool, a[1], a[0], [(az1, length / 2)])[0]
        if tool == "GeodSolve":
            az_mid = solve("GeodSolve", [], [f"{a[1]} {a[0]} {az1} {length / 2}"])[0][2]
        else:
            az_mid = az1  # a rhumb line keeps its azimuth
        for side, d in (("in", distance - margin), ("out", distance + margin)):
            for normal in (az_mid - 90.0, az_mid + 90.0):
                plat, plon = direct("GeodSolve", mlat, mlon, [(normal, d)])[0]
                rows.append((name, curve, distance, text, plon, plat, side, d))


point_case("point_equator", 10.0, 0.0, 1000000.0, 5000.0)
point_case("point_north", -30.0, 60.0, 50000.0, 500.0)
point_case("point_antimeridian", 179.9, 10.0, 100000.0, 1000.0)
point_case("point_pole", 0.0, 90.0, 500000.0, 5000.0)
line_case("line_geodesic", 0, "GeodSolve", [(0.0, 0.0), (5.0, 5.0), (10.0, 0.0)], 100000.0, 2000.0)
line_case("line_loxodrome", 1, "RhumbSolve", [(0.0, 40.0), (20.0, 40.0)], 200000.0, 4000.0)

print(f"# {COMMAND}")
print("case,curve,distance,input,probe_lon,probe_lat,side,oracle_distance")
for r in rows:
    print(",".join(f"{v:.9f}" if isinstance(v, float) and not isinstance(v, bool) and v != int(v) else str(v)
                   for v in r))
