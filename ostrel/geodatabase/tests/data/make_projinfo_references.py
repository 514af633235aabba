#!/usr/bin/env python3
"""Regenerates two fixtures with PROJ (made with PROJ 9.1.1; PROJ is needed
only here).

projinfo_references.tsv: per EPSG code, what projinfo says of it: the
authority and code of its id (-o PROJJSON), the kind of coordinate system,
the ellipsoid's semi-major axis and inverse flattening, and for projected
systems the false easting, false northing, central meridian and scale
factor (-o WKT1_ESRI); "-" where a system has no such parameter.

projected_query_points.tsv: WGS 84 points and their coordinates in Web
Mercator anywhere and in UTM zone 33 N near its meridian (15 E), by
cs2cs -f %.9f EPSG:4326 EPSG:code (which takes latitude first).
"""
import json
import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
CODES = [4326, 4269, 4258, 4283, 3857, 3395, 32633, 32756, 27700, 2193]
PARAMETERS = ["False_Easting", "False_Northing", "Central_Meridian", "Scale_Factor"]
POINTS = {
    3857: [(10, 0), (15, 52.5), (-73.98, 40.75), (151.25, -33.5), (12.5, -60)],
    32633: [(15, 52.5), (10, 0), (12.5, -60), (18.5, 45.25), (20.9, 69.7)],
}


def projinfo(code, form):
    return subprocess.run(["projinfo", "-o", form, "-q", "--single-line", "EPSG:%d" % code],
                          check=True, capture_output=True, text=True).stdout.strip()


def reference_row(code):
    ident = json.loads(projinfo(code, "PROJJSON"))["id"]
    wkt = projinfo(code, "WKT1_ESRI")
    kind = wkt.split("[", 1)[0]
    spheroid = re.search(r'SPHEROID\["[^"]*",([^,\]]+),([^,\]]+)\]', wkt)
    row = [str(code), ident["authority"], str(ident["code"]), kind, spheroid.group(1),
           spheroid.group(2)]
    for name in PARAMETERS:
        found = re.search(r'PARAMETER\["%s",([^\]]+)\]' % name, wkt)
        row.append(found.group(1) if found else "-")
    return row


def main():
    with open(os.path.join(HERE, "projinfo_references.tsv"), "w") as out:
        out.write("# code, authority, id, kind, semi-major axis, inverse flattening, "
                  + ", ".join(PARAMETERS) + "; made by make_projinfo_references.py\n")
        for code in CODES:
            out.write("\t".join(reference_row(code)) + "\n")
    with open(os.path.join(HERE, "projected_query_points.tsv"), "w") as out:
        out.write("# code, lon, lat, x, y; made by make_projinfo_references.py\n")
        for code, points in POINTS.items():
            text = "".join("%s %s\n" % (lat, lon) for lon, lat in points)
            result = subprocess.run(["cs2cs", "-f", "%.9f", "EPSG:4326", "EPSG:%d" % code],
                                    input=text, check=True, capture_output=True, text=True)
            for (lon, lat), line in zip(points, result.stdout.splitlines()):
                x, y = line.split()[:2]
                out.write("\t".join([str(code), str(lon), str(lat), x, y]) + "\n")


if __name__ == "__main__":
    main()
