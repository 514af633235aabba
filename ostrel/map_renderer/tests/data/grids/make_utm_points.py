#!/usr/bin/env python3
# Writes utm_points.csv: WGS 84 positions at growing distances from zone
# 31's central meridian (3° E) out to the widest special zones' 6°, with
# GeographicLib's transverse Mercator coordinates in that zone, written
# without false easting and northing (x east of the meridian, y from the
# equator). TransverseMercatorProj (exact transverse Mercator, scale 0.9996
# on the meridian 3° E) takes latitude first, because GeoConvert -u -z 31
# refuses points beyond the zone's legal eastings; where both answer they
# agree (echo "60 5" | GeoConvert -u -z 31 -p 4 gives 31n 611544.0420
# 6653097.4353). -p 4 prints tenths of millimetres.
# Run from this folder: python3 make_utm_points.py (GeographicLib 2.1.2
# made the committed file; tools/install-deps.sh --oracles installs
# geographiclib-tools).
import subprocess

points = [(3 + dlon, lat) for lat in range(-80, 85, 8) for dlon in (0, 0.5, 1, 2, 3, -3, 4.5, 6, -6)]
text = "".join(f"{lat!r} {lon!r}\n" for lon, lat in points)
out = subprocess.run(["TransverseMercatorProj", "-k", "0.9996", "-l", "3", "-p", "4"], input=text,
                     capture_output=True, text=True, check=True).stdout.splitlines()
with open("utm_points.csv", "w") as f:
    f.write("# python3 make_utm_points.py: TransverseMercatorProj -k 0.9996 -l 3 -p 4"
            " (GeographicLib 2.1.2)\n")
    f.write("lon,lat,x,y\n")
    for (lon, lat), line in zip(points, out):
        x, y = line.split()[:2]
        f.write(f"{lon!r},{lat!r},{x},{y}\n")
