#!/usr/bin/python3
"""Landmarks near a drawn route and which of them the landmark browser must
match, computed apart from the browser: nearest points of each section in
the plane with shapely, distances and azimuths on the WGS 84 ellipsoid with
GeographicLib (Web Mercator metres are brought to degrees by the sphere's
inverse formulas first).

Writes landmarks.csv (the landmark rows the test stores), segments.csv (the
route segments it searches) and matches.csv (per search, every landmark
matched, in row order). Run from anywhere:

    python3 make_landmark_matches.py OUT_DIR
"""
import csv
import math
import sys

from geographiclib.geodesic import Geodesic
from shapely.geometry import LineString, Point

GEOD = Geodesic.WGS84
R = 6378137.0


def to_degrees(srid, x, y):
    if srid == 4326:
        return x, y
    lon = math.degrees(x / R)
    lat = math.degrees(2.0 * math.atan(math.exp(y / R)) - math.pi / 2.0)
    return lon, lat


def inverse(srid, p, q):
    lon1, lat1 = to_degrees(srid, *p)
    lon2, lat2 = to_degrees(srid, *q)
    g = GEOD.Inverse(lat1, lon1, lat2, lon2)
    return g["s12"], g["azi1"]


def direct(srid, p, azimuth, distance):
    """p moved along the geodesic; Web Mercator results go back to metres."""
    lon, lat = to_degrees(srid, *p)
    g = GEOD.Direct(lat, lon, azimuth, distance)
    if srid == 4326:
        return g["lon2"], g["lat2"]
    x = math.radians(g["lon2"]) * R
    y = math.log(math.tan(math.pi / 4.0 + math.radians(g["lat2"]) / 2.0)) * R
    return x, y


def nearest(a, b, p):
    line = LineString([a, b])
    if line.length == 0.0:
        return a
    q = line.interpolate(line.project(Point(p)))
    return q.x, q.y


# Per spatial reference: an origin and a step of about a metre, and the
# decimals the geodatabase keeps of a coordinate (its storage grid: 1e-9
# degrees, 1e-4 metres). Landmarks are put on the grid before anything is
# measured, so that the stored rows are the ones measured here.
FRAMES = {4326: ((-117.2, 34.05), 1e-5, 9), 3857: ((-13046000.0, 4035000.0), 1.0, 4)}
# The searches' tolerance; landmarks 4 and 5 lie 20 m and 20.001 m from
# the route, for the test's search with a tolerance of exactly landmark
# 4's distance.
TOLERANCE = 25.0
EDGE = 20.0


def frame(srid):
    (ox, oy), step, _ = FRAMES[srid]
    return lambda u, v: (ox + u * step, oy + v * step)


def snap(srid, point):
    decimals = FRAMES[srid][2]
    return round(point[0], decimals), round(point[1], decimals)


def segments_of(srid):
    at = frame(srid)
    # Record 0 runs east, then north (a corner at its second vertex), on
    # level 0; record 1 goes on east on level -1.
    return [
        {"record": 0, "level": 0, "points": [at(0, 0), at(100, 0), at(100, 100)]},
        {"record": 1, "level": -1, "points": [at(100, 100), at(200, 100)]},
    ]


def landmarks_of(srid, segments):
    at = frame(srid)
    rows = []

    def add(oid, point, label="Mark", level=0):
        point = snap(srid, point) if point else None
        rows.append({"oid": oid, "x": point[0] if point else None, "y": point[1] if point else None,
                     "label": label, "level": level})

    add(1, at(50, 10))                        # beside section 0, left
    add(2, at(110, -10))                      # outside the corner: both sections as near
    add(3, at(205, 100), level=-1)            # beyond the end of record 1
    # 20 m south of section 0 (its nearest point measured as the browser
    # does), then a millimetre farther on the same line.
    foot = at(30, 0)
    edge = direct(srid, foot, 180.0, EDGE)
    add(4, edge)
    d, _ = inverse(srid, nearest(segments[0]["points"][0], segments[0]["points"][1], edge), edge)
    scale = (d + 0.001) / d
    farther = (foot[0] + (edge[0] - foot[0]) * scale, foot[1] + (edge[1] - foot[1]) * scale)
    add(5, farther)
    add(6, at(150, 110), label=None, level=None)  # no label, no level
    add(7, at(150, 90), level=0)              # near record 1, on another level
    add(8, at(50, 200))                       # far from everything
    add(9, None)                              # no shape
    add(10, at(3, 4))                         # near the first vertex
    return rows


def search(srid, segments, landmarks, use_level, point):
    matches = []
    for row in landmarks:
        if row["x"] is None:
            continue
        p = (row["x"], row["y"])
        level = -1 if (row["level"] is None or not use_level) else row["level"]
        best = None
        for index, segment in enumerate(segments):
            if use_level and segment["level"] != level:
                continue
            vertices = segment["points"]
            if point:
                d, azimuth = inverse(srid, vertices[0], p)
                if d <= TOLERANCE and (best is None or d < best[3]):
                    best = (index, 0, vertices[0], d, azimuth)
                continue
            for k in range(len(vertices) - 1):
                q = nearest(vertices[k], vertices[k + 1], p)
                d, _ = inverse(srid, p, q)
                if d <= TOLERANCE and (best is None or d < best[3]):
                    best = (index, k, q, d, None)
        if best is not None:
            matches.append((row["oid"], best))
    return matches


def main(out):
    with open(f"{out}/landmarks.csv", "w", newline="") as f:
        landmark_rows = csv.writer(f, lineterminator="\n")
        landmark_rows.writerow(["srid", "oid", "x", "y", "label", "level"])
        segment_file = open(f"{out}/segments.csv", "w", newline="")
        segment_rows = csv.writer(segment_file, lineterminator="\n")
        segment_rows.writerow(["srid", "record", "level", "vertices"])
        match_file = open(f"{out}/matches.csv", "w", newline="")
        match_rows = csv.writer(match_file, lineterminator="\n")
        match_rows.writerow(["srid", "search", "oid", "segment", "section", "nearest_x",
                             "nearest_y", "distance", "azimuth"])
        for srid in (4326, 3857):
            segments = segments_of(srid)
            landmarks = landmarks_of(srid, segments)
            for row in landmarks:
                shape = ["", ""] if row["x"] is None else [repr(row["x"]), repr(row["y"])]
                landmark_rows.writerow([srid, row["oid"], *shape,
                                        "" if row["label"] is None else row["label"],
                                        "" if row["level"] is None else row["level"]])
            for s in segments:
                segment_rows.writerow([srid, s["record"], s["level"],
                                       " ".join(f"{x!r}:{y!r}" for x, y in s["points"])])
            point_segments = [{"record": 0, "level": 0, "points": [segments[0]["points"][0]]}]
            for name, use_level, segs, point in (("lines", False, segments, False),
                                                 ("lines_by_level", True, segments, False),
                                                 ("point", False, point_segments, True)):
                for oid, (index, k, q, d, azimuth) in search(srid, segs, landmarks, use_level,
                                                             point):
                    match_rows.writerow([srid, name, oid, index, k, repr(q[0]), repr(q[1]),
                                         repr(d), "" if azimuth is None else repr(azimuth)])
        segment_file.close()
        match_file.close()


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
