#!/usr/bin/env python3
"""Writes tests/data/projections_reference.csv: forward projections of grids of
points computed by PROJ's `proj` command-line tool, used as an independent
reference for the projection modules (forward within 1 mm, inverse within
1e-9 degrees). The tests never run PROJ themselves.

Run from anywhere:  python3 tools/gen_projection_fixtures.py [--out DIR]
Needs proj-bin (installed by tools/install-deps.sh --oracles).

Each case names the PROJ definition used and the engine's projection and
parameters that tests/projections/proj_reference_test.cpp runs for the same
case; the header lists both. Rows: case, lon, lat (degrees), x, y (meters).
"""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_generated  # noqa: E402

WGS84_A = 6378137.0
WGS84_E2 = (2 - 1 / 298.257223563) / 298.257223563


def authalic_radius(a, e2):
    e = math.sqrt(e2)
    return a * math.sqrt((1 - (1 - e2) / (2 * e) * math.log((1 - e) / (1 + e))) / 2)



def grid(lons, lats):
    return [(lo, la) for la in lats for lo in lons]


def frange(a, b, step):
    out, v = [], a
    while v <= b + 1e-9:
        out.append(round(v, 6))
        v += step
    return out


# The engine's side of each case: projection, spheroid and the parameters
# that differ from the test's defaults (every parameter 0, Scale_Factor 1).
WGS84 = "WGS_1984"
AIRY = "Airy_1830"
INTL = "International_1924"
BESSEL = "Bessel_1841"
GRS80 = "GRS_1980"
KRASS = "Krasovsky_1940"
SPHEROIDS = ("WGS_1984 a=6378137 1/f=298.257223563, Airy_1830 a=6377563.396 1/f=299.3249646, "
             "International_1924 a=6378388 1/f=297, Bessel_1841 a=6377397.155 1/f=299.1528128, "
             "GRS_1980 a=6378137 1/f=298.257222101, Krasovsky_1940 a=6378245 1/f=298.3")


# Reference outputs turned into the engine's frame where the two differ only
# by a fixed step: NZMG's built-in false origin, Krovak's axis order, and the
# azimuth and scale that PROJ's orthographic does not apply to the local
# tangent plane.
def minus_nzmg_false_origin(x, y):
    return x - 2510000.0, y - 6023150.0


def swap_axes(x, y):
    return y, x


def turned_and_scaled(alpha_deg, k0):
    ca, sa = math.cos(math.radians(alpha_deg)), math.sin(math.radians(alpha_deg))

    def post(e, n):
        return k0 * (e * ca - n * sa), k0 * (n * ca + e * sa)
    return post
CASES = [
    ("merc_sphere", "+proj=merc +R=6378137 +lon_0=0",
     "Mercator a=6378137 e2=0",
     grid(frange(-180, 180, 40), frange(-85, 85, 10))),
    ("merc_wgs84_ts30", "+proj=merc +ellps=WGS84 +lon_0=10 +lat_ts=30",
     "Mercator %s Central_Meridian=10 Standard_Parallel_1=30" % WGS84,
     grid(frange(-170, 190, 40), frange(-85, 85, 10))),
    ("webmerc", "+proj=webmerc +ellps=WGS84",
     "Mercator_Auxiliary_Sphere %s Auxiliary_Sphere_Type=0" % WGS84,
     grid(frange(-180, 180, 40), frange(-85, 85, 8.5))),
    ("merc_aux_minor", "+proj=merc +R=6356752.314245179 +lon_0=-30",
     "Mercator_Auxiliary_Sphere %s Auxiliary_Sphere_Type=1 Central_Meridian=-30" % WGS84,
     grid(frange(-180, 180, 45), frange(-80, 80, 20))),
    ("merc_aux_authalic_radius", "+proj=merc +R=%r" % authalic_radius(WGS84_A, WGS84_E2),
     "Mercator_Auxiliary_Sphere %s Auxiliary_Sphere_Type=2" % WGS84,
     grid(frange(-180, 180, 45), frange(-80, 80, 20))),
    ("utm33n", "+proj=tmerc +ellps=WGS84 +lon_0=15 +k_0=0.9996",
     "Transverse_Mercator %s Central_Meridian=15 Scale_Factor=0.9996" % WGS84,
     grid(frange(9, 21, 1.5), frange(-80, 84, 8))),
    ("tm_airy_lat0", "+proj=tmerc +ellps=airy +lat_0=49 +lon_0=-2 +k_0=0.9996012717",
     "Gauss_Kruger %s Central_Meridian=-2 Latitude_Of_Origin=49 Scale_Factor=0.9996012717" % AIRY,
     grid(frange(-8, 4, 2), frange(40, 62, 2))),
    ("tm_sphere", "+proj=tmerc +R=6371000 +lon_0=0 +k_0=1",
     "Transverse_Mercator a=6371000 e2=0",
     grid(frange(-60, 60, 15), frange(-80, 80, 20))),
    ("ups_north", "+proj=stere +lat_0=90 +lon_0=0 +k_0=0.994 +ellps=WGS84",
     "Stereographic %s Latitude_Of_Origin=90 Scale_Factor=0.994" % WGS84,
     grid(frange(-180, 150, 30), frange(60, 90, 5))),
    ("stere_oblique", "+proj=stere +lat_0=52 +lon_0=5 +k_0=0.9999 +ellps=WGS84",
     "Stereographic %s Latitude_Of_Origin=52 Central_Meridian=5 Scale_Factor=0.9999" % WGS84,
     grid(frange(-35, 45, 10), frange(12, 88, 8))),
    ("stere_equatorial", "+proj=stere +lat_0=0 +lon_0=-60 +k_0=1 +ellps=WGS84",
     "Stereographic %s Central_Meridian=-60" % WGS84,
     grid(frange(-120, 0, 15), frange(-60, 60, 15))),
    ("stere_sphere_oblique", "+proj=stere +R=6371000 +lat_0=40 +lon_0=10 +k_0=1",
     "Stereographic a=6371000 e2=0 Latitude_Of_Origin=40 Central_Meridian=10",
     grid(frange(-40, 60, 10), frange(0, 80, 10))),
    ("stere_north_ts71", "+proj=stere +lat_0=90 +lat_ts=71 +lon_0=-45 +ellps=WGS84",
     "Stereographic_North_Pole %s Standard_Parallel_1=71 Central_Meridian=-45" % WGS84,
     grid(frange(-180, 150, 30), frange(50, 90, 5))),
    ("stere_south_ts71", "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=0 +ellps=WGS84",
     "Stereographic_South_Pole %s Standard_Parallel_1=-71" % WGS84,
     grid(frange(-180, 150, 30), frange(-90, -50, 5))),
    ("tpeqd", "+proj=tpeqd +lat_1=40 +lon_1=-100 +lat_2=50 +lon_2=10 +R=6378137",
     "Two_Point_Equidistant %s Latitude_Of_1st_Point=40 Longitude_Of_1st_Point=-100 "
     "Latitude_Of_2nd_Point=50 Longitude_Of_2nd_Point=10 (spherical on a, so on the ellipsoid too)" % WGS84,
     grid(frange(-165, 55, 20), frange(-25, 75, 10))),
    ("labrd_madagascar", "+proj=labrd +lat_0=-18.9 +lon_0=46.4372291 +azi=18.9 +k_0=0.9995 +ellps=intl",
     "Laborde_Oblique_Mercator %s Latitude_Of_Center=-18.9 Longitude_Of_Center=46.4372291 Azimuth=18.9 "
     "Scale_Factor=0.9995" % INTL,
     # Within 2 degrees of the centre: farther out PROJ's labrd, a series in
     # the longitude, parts from the closed form by millimetres.
     grid(frange(44.5, 48.5, 1), frange(-26, -12, 1))),
    ("krovak_czech", "+proj=krovak +czech +ellps=bessel",
     "Krovak %s Latitude_Of_Center=49.5 Longitude_Of_Center=24.83333333333333 Azimuth=30.28813975277795 "
     "(PROJ's built-in co-latitude of the cone axis, 1.04216856380474 rad; it reads no +alpha) "
     "Pseudo_Standard_Parallel_1=78.5 Scale_Factor=0.9999 (PROJ's (Yp, Xp) written as (Xp, Yp))" % BESSEL,
     grid(frange(12, 23, 1), frange(47.5, 51.5, 0.5)), swap_axes),
    ("krovak_north", "+proj=krovak +ellps=bessel",
     "Krovak %s as krovak_czech with X_Scale=-1 Y_Scale=1 XY_Plane_Rotation=90" % BESSEL,
     grid(frange(12, 23, 1), frange(47.5, 51.5, 0.5))),
    ("nzmg", "+proj=nzmg +ellps=intl",
     "New_Zealand_Map_Grid %s Longitude_Of_Origin=173 Latitude_Of_Origin=-41 (PROJ's false origin "
     "2510000 6023150 taken off)" % INTL,
     grid(frange(166, 179, 1), frange(-47, -34, 1)), minus_nzmg_false_origin),
    ("sterea_rd", "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k_0=0.9999079 +ellps=bessel",
     "Double_Stereographic %s Latitude_Of_Origin=52.15616055555555 Central_Meridian=5.38763888888889 "
     "Scale_Factor=0.9999079" % BESSEL,
     grid(frange(3, 7.5, 0.5), frange(50.5, 53.75, 0.25))),
    ("sterea_stereo70", "+proj=sterea +lat_0=46 +lon_0=25 +k_0=0.99975 +ellps=krass",
     "Double_Stereographic %s Latitude_Of_Origin=46 Central_Meridian=25 Scale_Factor=0.99975" % KRASS,
     grid(frange(20, 30, 1), frange(43.5, 48.5, 0.5))),
    ("col_urban_bogota", "+proj=col_urban +lat_0=4.680486111111 +lon_0=-74.146591666667 +h_0=2550 +ellps=GRS80",
     "IGAC_Plano_Cartesiano %s Latitude_Of_Center=4.680486111111 Longitude_Of_Center=-74.146591666667 "
     "Height=2550" % GRS80,
     grid(frange(-74.4, -73.9, 0.05), frange(4.4, 4.95, 0.05))),
    ("nsper_sphere", "+proj=nsper +lat_0=40 +lon_0=-100 +h=35786000 +R=6378137",
     "Vertical_Near_Side_Perspective a=6378137 e2=0 Latitude_Of_Center=40 Longitude_Of_Center=-100 "
     "Height=35786000",
     grid(frange(-150, -50, 10), frange(-20, 80, 10))),
    ("local_wgs84", "+proj=ortho +lat_0=45 +lon_0=10 +ellps=WGS84",
     "Local %s Latitude_Of_Center=45 Longitude_Of_Center=10" % WGS84,
     grid(frange(0, 20, 2), frange(36, 54, 2))),
    ("local_turned", "+proj=ortho +lat_0=-33 +lon_0=151 +ellps=WGS84",
     "Local %s Latitude_Of_Center=-33 Longitude_Of_Center=151 Azimuth=30 Scale_Factor=0.9996 (PROJ's "
     "east and north turned by 30 degrees and scaled by 0.9996)" % WGS84,
     grid(frange(145, 157, 2), frange(-39, -27, 2)), turned_and_scaled(30.0, 0.9996)),
]


def run_proj(definition, points):
    text = "".join("%r %r\n" % p for p in points)
    out = subprocess.run(["proj", "-f", "%.9f"] + definition.split(), input=text,
                         capture_output=True, text=True, check=True).stdout
    return [line.split() for line in out.splitlines()]


def main():
    pe_generated.setup(__doc__.splitlines()[0], needs_epsg=False)
    version = subprocess.run(["proj"], capture_output=True, text=True).stderr.splitlines()[0]
    text = pe_generated.banner("gen_projection_fixtures.py", "PROJ's proj, %s" % version.strip(), "#")
    text += "# Per case, the reference command and the engine's projection and parameters\n"
    text += "# (spheroids: %s; spheres a=R e2=0):\n" % SPHEROIDS
    for name, definition, engine, *_ in CASES:
        text += "#   %s: proj -f %%.9f %s\n" % (name, definition)
        text += "#   %s  engine: %s\n" % (" " * len(name), engine)
    text += "case,lon,lat,x,y\n"
    total = 0
    for name, definition, _, points, *post in CASES:
        for (lon, lat), xy in zip(points, run_proj(definition, points)):
            if len(xy) != 2 or "*" in xy[0] or "inf" in xy[0] + xy[1]:
                continue
            if post:
                xy = ["%.9f" % v for v in post[0](float(xy[0]), float(xy[1]))]
            text += "%s,%r,%r,%s,%s\n" % (name, lon, lat, xy[0], xy[1])
            total += 1
    path = pe_generated.write("tests/data/projections_reference.csv", text)
    print("wrote", total, "rows to", path)


main()
