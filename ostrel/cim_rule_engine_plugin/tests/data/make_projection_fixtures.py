#!/usr/bin/env python3
"""Writes the PROJ reference coordinates of the projection cache tests.

The control points are a grid (every 30 degrees of longitude and 20 of
latitude within +-80) and seeded random points within +-80 degrees of
latitude, 500 in all; each target keeps the points PROJ projects. UTM zone
33N is asked only within its zone (3 degrees either side of its central
meridian), with more random points there, where the transverse Mercator
of both engines is meant to be used; farther out the two series part by
millimetres.

    cd ostrel/cim_rule_engine_plugin/tests/data
    python3 make_projection_fixtures.py

runs, for each target,  cs2cs -f %.10f EPSG:4326 <target>  (input latitude
then longitude, the authority's axis order) and writes
projection_4326_to_<code>.csv with the columns lon,lat,x,y.
"""
import random
import subprocess

TARGETS = {"3857": lambda lon, lat: True, "32633": lambda lon, lat: abs(lon - 15.0) <= 3.0}


def control_points():
    points = [(float(lon), float(lat)) for lon in range(-180, 181, 30) for lat in range(-80, 81, 20)]
    rng = random.Random(20261230)
    while len(points) < 500:
        points.append((round(rng.uniform(-180.0, 180.0), 6), round(rng.uniform(-80.0, 80.0), 6)))
    return points


def main():
    points = control_points()
    for code, keep in TARGETS.items():
        chosen = [p for p in points if keep(*p)]
        if code == "32633":  # enough points near the zone: more random ones there
            rng = random.Random(33)
            while len(chosen) < 200:
                chosen.append((round(rng.uniform(12.0, 18.0), 6), round(rng.uniform(-80.0, 80.0), 6)))
        text = "".join("%r %r\n" % (lat, lon) for lon, lat in chosen)
        result = subprocess.run(["cs2cs", "-f", "%.10f", "EPSG:4326", "EPSG:" + code], input=text,
                                capture_output=True, text=True, check=True)
        with open("projection_4326_to_%s.csv" % code, "w") as out:
            out.write("# cs2cs -f %%.10f EPSG:4326 EPSG:%s (make_projection_fixtures.py)\n" % code)
            out.write("lon,lat,x,y\n")
            for (lon, lat), line in zip(chosen, result.stdout.splitlines()):
                fields = line.split()
                if len(fields) < 2 or "*" in fields[0]:
                    continue
                out.write("%.6f,%.6f,%s,%s\n" % (lon, lat, fields[0], fields[1]))


main()
