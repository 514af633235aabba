#!/usr/bin/env python3
"""Writes notation_cases.txt: random WGS 84 points with their MGRS, UTM and
degree notations as GeographicLib's GeoConvert writes them, for the
coordinate conversion tests. The tests read the file only; GeoConvert
(geographiclib-tools) is needed just to remake it:

    python3 make_notation_cases.py > notation_cases.txt

Rows: lon lat;mgrs;utm;dms;dd   (fields separated by ';')
    mgrs  GeoConvert -m -p 0: 1 m, five digits per coordinate, truncated
    utm   GeoConvert -u -p 0: zone and hemisphere letter, easting and
          northing rounded to the metre
    dms   GeoConvert -d -p 1: degrees, minutes and seconds to 0.1"
    dd    GeoConvert -g -p 3: decimal degrees to 1e-8, latitude first
Seeded; points near the zone edges and the poles of UTM's range included.
"""
import random
import subprocess


def convert(flag, precision, lat, lon):
    out = subprocess.run(["GeoConvert", flag, "-p", str(precision)], input=f"{lat!r} {lon!r}\n",
                         capture_output=True, text=True, check=True).stdout
    return out.strip()


def main():
    rng = random.Random(143)
    points = [(round(rng.uniform(-179.9, 179.9), 6), round(rng.uniform(-79.5, 83.5), 6)) for _ in range(40)]
    points += [(5.999999, 59.5), (6.000001, 59.5), (-0.000001, 0.000001), (179.999, -79.9), (12.5, 83.9)]
    for lon, lat in points:
        try:
            convert("-m", 0, lat, lon)
        except subprocess.CalledProcessError:
            continue  # outside MGRS's range for GeoConvert
        print(";".join([f"{lon!r} {lat!r}", convert("-m", 0, lat, lon), convert("-u", 0, lat, lon),
                        convert("-d", 1, lat, lon), convert("-g", 3, lat, lon)]))


main()
