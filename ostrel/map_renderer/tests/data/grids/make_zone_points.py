#!/usr/bin/env python3
# Writes zone_points.csv: positions just inside each edge of UTM cells
# around the Norway and Svalbard exceptions and at the grid's ends, with
# the zone and band GeographicLib gives them (GeoConvert takes latitude
# first; -m -p -5 prints the zone, band and 100 km square).
# Run from this folder: python3 make_zone_points.py (GeographicLib 2.1.2
# made the committed file; tools/install-deps.sh --oracles installs
# geographiclib-tools).
import subprocess

INSIDE = 0.001


def band_edges(band):
    letters = "CDEFGHJKLMNPQRSTUVWX"
    i = letters.index(band)
    return 8 * i - 80, 8 * i - 72 + (4 if band == "X" else 0)


points = []
for band in "CHJUVWX":
    south, north = band_edges(band)
    mid_lat = (south + north) / 2
    for west in list(range(-180, -168, 3)) + list(range(-12, 48, 3)) + list(range(168, 180, 3)):
        for lon in (west + INSIDE, west + 3 - INSIDE):
            points.append((lon, mid_lat))
        for lat in (south + INSIDE, north - INSIDE):
            points.append((west + 1.5, lat))

text = "".join(f"{lat!r} {lon!r}\n" for lon, lat in points)
out = subprocess.run(["GeoConvert", "-m", "-p", "-5"], input=text, capture_output=True,
                     text=True, check=True).stdout.split()
with open("zone_points.csv", "w") as f:
    f.write("# python3 make_zone_points.py: GeoConvert -m -p -5 (GeographicLib 2.1.2)\n")
    f.write("lon,lat,zone,band\n")
    for (lon, lat), mgrs in zip(points, out):
        f.write(f"{round(lon, 6)!r},{round(lat, 6)!r},{int(mgrs[:-3])},{mgrs[-3]}\n")
