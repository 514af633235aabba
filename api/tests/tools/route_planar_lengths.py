#!/usr/bin/python3
"""Writes route_planar_lengths.tsv: the planar length of every route shape
in the network-analysis tests' recorded solve answers, measured by GEOS
(through shapely) in the units of the answer's own coordinates.

Each row names the answer file, the route graphic's "ObjectID", the
well-known id of the routes' spatial reference (0 when the answer gives
none) and the length, so that the results test measures projected and
unreferenced shapes against GEOS and geographic ones against GeodSolve.

Usage: /usr/bin/python3 route_planar_lengths.py ANSWER.json... > route_planar_lengths.tsv
"""
import json
import os
import sys

import shapely.geos
from shapely.geometry import MultiLineString


def main(paths):
    print("# Planar lengths of the route shapes of the recorded solve answers, from")
    print("# GEOS %s through shapely; written by" % shapely.geos.geos_version_string)
    print("#   /usr/bin/python3 api/tests/tools/route_planar_lengths.py %s" % " ".join(os.path.basename(p) for p in paths))
    print("# (the answers in qt_api/network_analysis/tests/data; the command is in api/tests/data/README.md)")
    print("reply\tobject_id\twkid\tlength")
    for path in paths:
        with open(path, encoding="utf-8") as answer:
            routes = json.load(answer).get("routes")
        if not routes:
            continue
        wkid = routes.get("spatialReference", {}).get("wkid", 0)
        for feature in routes.get("features", []):
            shape = MultiLineString(feature["geometry"]["paths"])
            print("%s\t%d\t%d\t%.15g" % (os.path.basename(path), feature["attributes"]["ObjectID"], wkid, shape.length))


if __name__ == "__main__":
    main(sys.argv[1:])
