#!/usr/bin/env python3
"""Regenerates two fixtures with PROJ (made with PROJ 9.1.1; PROJ is needed
only here).

projinfo_references.tsv: per EPSG code, what projinfo -o PROJJSON says of
it: the authority and code of its id, the kind of coordinate system (as
the engine's text opens: GEOGCS or PROJCS), the ellipsoid's semi-major axis
and inverse flattening, and for projected systems the false easting, false
northing, central meridian and scale factor under the engine's names; "-"
where a system has no such parameter or the engine states it otherwise.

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
# The engine's names of the projection parameters, and the names under
# which PROJ gives them for the methods of these codes.
PARAMETERS = {
    "False_Easting": ["False easting", "Easting at false origin"],
    "False_Northing": ["False northing", "Northing at false origin"],
    "Central_Meridian": ["Longitude of natural origin", "Longitude of origin"],
    "Scale_Factor": ["Scale factor at natural origin", "Scale factor on initial line"],
}
# Methods the engine states with other parameters: it gives a Mercator by
# its standard parallel, so its scale factor is not a parameter to check.
STATED_OTHERWISE = {"Mercator (variant A)": {"Scale_Factor"}}
POINTS = {
    3857: [(10, 0), (15, 52.5), (-73.98, 40.75), (151.25, -33.5), (12.5, -60)],
    32633: [(15, 52.5), (10, 0), (12.5, -60), (18.5, 45.25), (20.9, 69.7)],
}


def projjson(code):
    return json.loads(subprocess.run(["projinfo", "-o", "PROJJSON", "-q", "--single-line",
                                      "EPSG:%d" % code],
                                     check=True, capture_output=True, text=True).stdout)


def ellipsoid_of(crs):
    datum = crs.get("datum") or crs.get("datum_ensemble")
    return datum["ellipsoid"]


def reference_row(code):
    crs = projjson(code)
    ident = crs["id"]
    projected = crs["type"] == "ProjectedCRS"
    ellipsoid = ellipsoid_of(crs["base_crs"] if projected else crs)
    row = [str(code), ident["authority"], str(ident["code"]), "PROJCS" if projected else "GEOGCS",
           repr(float(ellipsoid["semi_major_axis"])), repr(float(ellipsoid["inverse_flattening"]))]
    conversion = crs["conversion"] if projected else {"method": {"name": ""}, "parameters": []}
    given = {p["name"]: p["value"] for p in conversion["parameters"]}
    left_out = STATED_OTHERWISE.get(conversion["method"]["name"], set())
    for parameter, names in PARAMETERS.items():
        found = [given[name] for name in names if name in given]
        row.append(repr(float(found[0])) if found and parameter not in left_out else "-")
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
