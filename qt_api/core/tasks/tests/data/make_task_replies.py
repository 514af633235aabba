#!/usr/bin/env python3
"""Writes the recorded service answers the task tests serve, and the points
the tests expect, read back from the written text by Python's own JSON
reader (an independent reading of the same bytes). Run from this folder:
    python3 make_task_replies.py
"""
import json
import random

random.seed(130)
features = []
for i in range(2000):
    x = round(random.uniform(-179.9, 179.9), 7)
    y = round(random.uniform(-84.9, 84.9), 7)
    features.append({"attributes": {"OBJECTID": i + 1, "NAME": f"site {i}",
                                    "DEPTH": round(random.uniform(0, 500), 3)},
                     "geometry": {"x": x, "y": y}})
answer = {
    "displayFieldName": "NAME",
    "geometryType": "wexoGeometryPoint",
    "spatialReference": {"wkid": 4326},
    "fields": [
        {"name": "OBJECTID", "type": "wexoFieldTypeOID", "alias": "OBJECTID"},
        {"name": "NAME", "type": "wexoFieldTypeString", "alias": "Name", "length": 32},
        {"name": "DEPTH", "type": "wexoFieldTypeDouble", "alias": "Depth"},
    ],
    "features": features,
}
with open("query_2000.json", "w") as out:
    json.dump(answer, out, separators=(",", ":"))

with open("query_2000.json") as text:
    read = json.load(text)
with open("query_2000_points.csv", "w") as out:
    out.write("OBJECTID,x,y\n")
    for f in read["features"]:
        g = f["geometry"]
        out.write(f'{f["attributes"]["OBJECTID"]},{g["x"]!r},{g["y"]!r}\n')
