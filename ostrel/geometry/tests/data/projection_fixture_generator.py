#!/usr/bin/env python3
# Makes projection_points.csv: seeded grids of points over the valid area of
# each projection, projected by PROJ. Run from this folder:
#   python3 projection_fixture_generator.py > projection_points.csv
import random
import subprocess

CASES = [
    # name, command (input is "lat lon"), lon range, lat range, count
    ("4326_3857", ["cs2cs", "-d", "6", "EPSG:4326", "EPSG:3857"], (-179.9, 179.9), (-84.0, 84.0), 60),
    ("4326_32632", ["cs2cs", "-d", "6", "EPSG:4326", "EPSG:32632"], (3.0, 15.0), (0.0, 84.0), 60),
    ("4267_4326_1172", ["cct", "-d", "12", "urn:ogc:def:coordinateOperation:EPSG::1172"],
     (-125.0, -67.0), (25.0, 49.0), 40),
]

rng = random.Random(41)
print("# made by: python3 projection_fixture_generator.py (cs2cs EPSG:4326 EPSG:3857 / EPSG:32632 -d 6; "
      "cct -d 12 urn:ogc:def:coordinateOperation:EPSG::1172, all with input lat lon)")
print("case,lon,lat,x,y")
for name, cmd, lons, lats, n in CASES:
    pts = [(round(rng.uniform(*lons), 6), round(rng.uniform(*lats), 6)) for _ in range(n)]
    text = "".join(f"{lat} {lon}{' 0' if cmd[0] == 'cct' else ''}\n" for lon, lat in pts)
    out = subprocess.run(cmd, input=text, capture_output=True, text=True, check=True).stdout.split("\n")
    for (lon, lat), line in zip(pts, out):
        f = line.split()
        if cmd[0] == "cct":
            x, y = f[1], f[0]  # lat lon order out
        else:
            x, y = f[0], f[1]
        print(f"{name},{lon},{lat},{x},{y}")
