#!/usr/bin/env python3
# Writes projected_points.csv: WGS 84 positions the grid tests project,
# with PROJ's answer for each (cs2cs takes EPSG:4326 latitude first).
# Run from this folder: python3 make_projected_points.py (PROJ 9.1.1 made
# the committed file; tools/install-deps.sh --oracles installs proj-bin).
import subprocess


# The UPS references list northing before easting; the file keeps x, y.
NORTHING_FIRST = {32661, 32761}


def project(wkid, points):
    text = "".join(f"{lat!r} {lon!r}\n" for lon, lat in points)
    out = subprocess.run(["cs2cs", "-f", "%.6f", "EPSG:4326", f"EPSG:{wkid}"], input=text,
                         capture_output=True, text=True, check=True).stdout.splitlines()
    rows = []
    for (lon, lat), line in zip(points, out):
        a, b = line.split()[:2]
        rows.append((lon, lat, *((b, a) if wkid in NORTHING_FIRST else (a, b))))
    return rows


rows = {
    3857: [(0, -80), (0, 80), (0, 84), (179.9999, 0), (-179.9999, 0), (45, 30), (-120, -45)],
    # The parallel at 70 S on the grid of longitudes densification halves to.
    3031: [(-180 + k * 360 / 2048, -70) for k in range(2049)] + [(0, -87), (90, -87), (0, -60)],
    32661: [(0, 70), (90, 70), (180 - 0.0001, 70), (0, 87)]
    # The polar grid's lines through the pole at the UTM limits.
    + [(lon, 84) for lon in (0, 180, -90, 90)],
    32761: [(lon, -80) for lon in (0, 180, -90, 90)],
}
rows[3031] += [(lon, -80) for lon in (0, 180, -90, 90)]
with open("projected_points.csv", "w") as f:
    f.write("wkid,lon,lat,x,y\n")
    for wkid, points in rows.items():
        for lon, lat, x, y in project(wkid, points):
            f.write(f"{wkid},{lon!r},{lat!r},{x},{y}\n")
