#!/usr/bin/env python3
"""Writes tests/data/projections_reference.csv: forward projections of grids of
points computed by PROJ's `proj` command-line tool (and, where PROJ has no
equal, by GeographicLib's TransverseMercatorProj and GeodSolve), used as an
independent reference for the projection modules (forward within 1 mm,
inverse within 1e-9 degrees). The tests never run these tools themselves.

Run from anywhere:  python3 tools/gen_projection_fixtures.py [--out DIR]
Needs proj-bin and geographiclib-tools (installed by tools/install-deps.sh
--oracles).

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


def run_proj(definition, points):
    text = "".join("%r %r\n" % p for p in points)
    out = subprocess.run(["proj", "-f", "%.9f"] + definition.split(), input=text,
                         capture_output=True, text=True, check=True).stdout
    return [line.split() for line in out.splitlines()]


def run_tool(command, lines):
    out = subprocess.run(command, input="".join(line + "\n" for line in lines),
                         capture_output=True, text=True, check=True).stdout
    return [line.split() for line in out.splitlines()]


# Cases whose reference is not one `proj` run. Each: name, the command text
# for the header, the engine's side, points, and the function that computes
# the (x, y) strings of the points.
def exact_tmerc(k0, lon0):
    command = ["TransverseMercatorProj", "-k", repr(k0), "-l", repr(lon0)]

    def compute(points):
        out = run_tool(command, ["%r %r" % (lat, lon) for lon, lat in points])
        return [["%.9f" % float(r[0]), "%.9f" % float(r[1])] for r in out]
    return " ".join(command), compute


def eqc_ellipsoidal(a, e2, lat_ts, lon0):
    """y: the meridian arc from GeodSolve; x = a m(phi1) dlambda."""
    command = ["GeodSolve", "-i", "-p", "9"]
    m1 = math.cos(math.radians(lat_ts)) / math.sqrt(1 - e2 * math.sin(math.radians(lat_ts)) ** 2)

    def compute(points):
        out = run_tool(command, ["0 0 %r 0" % abs(lat) for lon, lat in points])
        rows = []
        for (lon, lat), r in zip(points, out):
            y = math.copysign(float(r[2]), lat)
            rows.append(["%.9f" % (a * m1 * math.radians(lon - lon0)), "%.9f" % y])
        return rows
    return ("%s 0 0 |lat| 0 (y: s12 signed as lat); x = a m(%r) (lon - %r) in radians"
            % (" ".join(command), lat_ts, lon0), compute)


def times(a, e2, lon0):
    """The module's formulas on the mean of the semi-axes: PROJ's times uses
    other constants for x (0.74482/0.34588 against 2.33246/pi and
    1.086778/pi, about 0.3 % apart) and 1.70711 for y (2 ppm apart), so its y
    only checks these values here, to 3 ppm."""
    r = (a + a * math.sqrt(1 - e2)) / 2
    definition = "+proj=times +R=%r +lon_0=%r" % (r, lon0)

    def compute(points):
        rows = []
        for (lon, lat), xy in zip(points, run_proj(definition, points)):
            big_s = math.tan(math.radians(lat) / 2)
            s = math.sin(math.pi / 4 * big_s)
            x = (r / math.pi * 2.33246 - r / math.pi * 1.086778 * s * s) * math.radians(lon - lon0)
            y = r * 1.7071067811865475 * big_s
            if abs(y - float(xy[1])) > 3e-6 * abs(y) + 1e-6:
                sys.exit("times: PROJ's y %s is not within 3 ppm of %r" % (xy[1], y))
            rows.append(["%.9f" % x, "%.9f" % y])
        return rows
    return ("x = (R/pi)(2.33246 - 1.086778 sin^2(pi/4 S)) dlambda, y = R 1.7071067811865475 S, "
            "S = tan(phi/2), R = (a + b)/2; y checked to 3 ppm against proj -f %%.9f %s" % definition, compute)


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
    # Conics, azimuthals, oblique and other cylinders.
    ("lcc_wgs84_2sp", "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +ellps=WGS84",
     "Lambert_Conformal_Conic %s Standard_Parallel_1=33 Standard_Parallel_2=45 "
     "Latitude_Of_Origin=23 Central_Meridian=-96" % WGS84,
     grid(frange(-140, -50, 15), frange(5, 75, 10))),
    ("lcc_wgs84_1sp", "+proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=2.5 +k_0=0.99987742 +ellps=WGS84",
     "Lambert_Conformal_Conic %s Standard_Parallel_1=46.8 Standard_Parallel_2=46.8 "
     "Latitude_Of_Origin=46.8 Central_Meridian=2.5 Scale_Factor=0.99987742" % WGS84,
     grid(frange(-10, 15, 5), frange(38, 56, 3))),
    ("lcc_south_sphere", "+proj=lcc +lat_1=-20 +lat_2=-40 +lat_0=-30 +lon_0=135 +R=6371000",
     "Lambert_Conformal_Conic a=6371000 e2=0 Standard_Parallel_1=-20 Standard_Parallel_2=-40 "
     "Latitude_Of_Origin=-30 Central_Meridian=135",
     grid(frange(100, 170, 10), frange(-70, 0, 10))),
    ("aea_conus", "+proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 +ellps=WGS84",
     "Albers %s Standard_Parallel_1=29.5 Standard_Parallel_2=45.5 Latitude_Of_Origin=23 "
     "Central_Meridian=-96" % WGS84,
     grid(frange(-140, -50, 15), frange(-10, 80, 10))),
    ("aea_sphere_south", "+proj=aea +lat_1=-18 +lat_2=-36 +lat_0=0 +lon_0=132 +R=6371000",
     "Albers a=6371000 e2=0 Standard_Parallel_1=-18 Standard_Parallel_2=-36 Central_Meridian=132",
     grid(frange(100, 170, 10), frange(-60, 0, 10))),
    ("eqdc_wgs84", "+proj=eqdc +lat_1=20 +lat_2=60 +lat_0=40 +lon_0=10 +ellps=WGS84",
     "Equidistant_Conic %s Standard_Parallel_1=20 Standard_Parallel_2=60 Latitude_Of_Origin=40 "
     "Central_Meridian=10" % WGS84,
     grid(frange(-40, 60, 20), frange(-20, 80, 10))),
    ("eqdc_sphere", "+proj=eqdc +lat_1=15 +lat_2=65 +lat_0=30 +lon_0=0 +R=6371000",
     "Equidistant_Conic a=6371000 e2=0 Standard_Parallel_1=15 Standard_Parallel_2=65 "
     "Latitude_Of_Origin=30",
     grid(frange(-90, 90, 30), frange(-30, 80, 10))),
    ("laea_europe", "+proj=laea +lat_0=52 +lon_0=10 +ellps=WGS84",
     "Lambert_Azimuthal_Equal_Area %s Latitude_Of_Origin=52 Central_Meridian=10" % WGS84,
     grid(frange(-50, 70, 15), frange(0, 85, 10))),
    ("laea_north", "+proj=laea +lat_0=90 +lon_0=-150 +ellps=WGS84",
     "Lambert_Azimuthal_Equal_Area %s Latitude_Of_Origin=90 Central_Meridian=-150" % WGS84,
     grid(frange(-180, 150, 30), frange(0, 85, 10))),
    ("laea_equatorial", "+proj=laea +lat_0=0 +lon_0=-30 +ellps=WGS84",
     "Lambert_Azimuthal_Equal_Area %s Central_Meridian=-30" % WGS84,
     grid(frange(-110, 50, 20), frange(-80, 80, 20))),
    ("laea_sphere", "+proj=laea +lat_0=-35 +lon_0=20 +R=6371000",
     "Lambert_Azimuthal_Equal_Area a=6371000 e2=0 Latitude_Of_Origin=-35 Central_Meridian=20",
     grid(frange(-60, 100, 20), frange(-80, 40, 15))),
    ("laea_aux_authalic_radius", "+proj=laea +lat_0=45 +lon_0=0 +R=%r" % authalic_radius(WGS84_A, WGS84_E2),
     "Lambert_Azimuthal_Equal_Area_Auxiliary_Sphere %s Auxiliary_Sphere_Type=2 Latitude_Of_Origin=45" % WGS84,
     grid(frange(-80, 80, 20), frange(-30, 85, 15))),
    ("aeqd_oblique", "+proj=aeqd +lat_0=40 +lon_0=-100 +ellps=WGS84",
     "Azimuthal_Equidistant %s Latitude_Of_Origin=40 Central_Meridian=-100" % WGS84,
     grid(frange(-170, -30, 20), frange(-30, 85, 15))),
    ("aeqd_north", "+proj=aeqd +lat_0=90 +lon_0=0 +ellps=WGS84",
     "Azimuthal_Equidistant %s Latitude_Of_Origin=90" % WGS84,
     grid(frange(-180, 150, 30), frange(-80, 85, 15))),
    ("aeqd_sphere", "+proj=aeqd +lat_0=-20 +lon_0=30 +R=6371000",
     "Azimuthal_Equidistant a=6371000 e2=0 Latitude_Of_Origin=-20 Central_Meridian=30",
     grid(frange(-150, 180, 30), frange(-80, 80, 20))),
    ("aeqd_aux_minor", "+proj=aeqd +lat_0=10 +lon_0=0 +R=%r" % (WGS84_A * math.sqrt(1 - WGS84_E2)),
     "Azimuthal_Equidistant_Auxiliary_Sphere %s Auxiliary_Sphere_Type=1 Latitude_Of_Origin=10" % WGS84,
     grid(frange(-150, 150, 30), frange(-60, 80, 20))),
    ("omerc_natorigin", "+proj=omerc +no_uoff +lonc=115 +lat_0=4 +alpha=53.31582 +k_0=0.99984 +ellps=WGS84",
     "Hotine_Oblique_Mercator_Azimuth_Natural_Origin %s Longitude_Of_Center=115 Latitude_Of_Center=4 "
     "Azimuth=53.31582 Scale_Factor=0.99984" % WGS84,
     grid(frange(105, 125, 4), frange(-4, 12, 4))),
    ("omerc_center", "+proj=omerc +lonc=-133.66666666666666 +lat_0=57 +alpha=-36.86989764583333 "
     "+k_0=0.9999 +ellps=WGS84",
     "Hotine_Oblique_Mercator_Azimuth_Center %s Longitude_Of_Center=-133.66666666666666 "
     "Latitude_Of_Center=57 Azimuth=-36.86989764583333 Scale_Factor=0.9999" % WGS84,
     grid(frange(-145, -125, 4), frange(50, 64, 3))),
    ("rso_natorigin", "+proj=omerc +no_uoff +lonc=115 +lat_0=4 +alpha=53.31582 +gamma=53.13010236 "
     "+k_0=0.99984 +ellps=WGS84",
     "Rectified_Skew_Orthomorphic_Natural_Origin %s Longitude_Of_Center=115 Latitude_Of_Center=4 "
     "Azimuth=53.31582 XY_Plane_Rotation=53.13010236 Scale_Factor=0.99984" % WGS84,
     grid(frange(105, 125, 4), frange(-4, 12, 4))),
    # The engine's azimuth 120 is the line of azimuth -60 (PROJ keeps 120 and
    # turns the u axis round).
    ("rso_center_sphere", "+proj=omerc +lonc=30 +lat_0=-45 +alpha=-60 +gamma=10 +R=6371000",
     "Rectified_Skew_Orthomorphic_Center a=6371000 e2=0 Longitude_Of_Center=30 Latitude_Of_Center=-45 "
     "Azimuth=120 XY_Plane_Rotation=10",
     grid(frange(10, 50, 8), frange(-60, -30, 6))),
    ("omerc_two_point_center", "+proj=omerc +lat_1=40 +lon_1=-100 +lat_2=45 +lon_2=-85 +lat_0=42 "
     "+k_0=0.9996 +ellps=WGS84",
     "Hotine_Oblique_Mercator_Two_Point_Center %s Latitude_Of_1st_Point=40 Longitude_Of_1st_Point=-100 "
     "Latitude_Of_2nd_Point=45 Longitude_Of_2nd_Point=-85 Latitude_Of_Center=42 Scale_Factor=0.9996" % WGS84,
     grid(frange(-110, -75, 5), frange(30, 55, 5))),
    # PROJ measures u from the centre in its two-point form even with +no_uoff,
    # so only the centre variant has a reference.
    ("omerc_two_point_south", "+proj=omerc +lat_1=-30 +lon_1=150 +lat_2=-40 +lon_2=140 +lat_0=-35 "
     "+ellps=WGS84",
     "Hotine_Oblique_Mercator_Two_Point_Center %s Latitude_Of_1st_Point=-30 "
     "Longitude_Of_1st_Point=150 Latitude_Of_2nd_Point=-40 Longitude_Of_2nd_Point=140 "
     "Latitude_Of_Center=-35" % WGS84,
     grid(frange(130, 160, 5), frange(-50, -20, 5))),
    # The ellipsoidal Cassini is a fifth-order series: within 0.75 degrees of
    # its meridian it round-trips to 1e-9 degrees.
    ("cass_wgs84", "+proj=cass +lat_0=31.73409694444445 +lon_0=35.21208055555556 +ellps=WGS84",
     "Cassini %s Latitude_Of_Origin=31.73409694444445 Central_Meridian=35.21208055555556" % WGS84,
     grid(frange(34.5, 36, 0.25), frange(30, 33.5, 0.5))),
    ("cass_sphere", "+proj=cass +lat_0=10 +lon_0=-60 +R=6371000",
     "Cassini a=6371000 e2=0 Latitude_Of_Origin=10 Central_Meridian=-60",
     grid(frange(-140, 20, 20), frange(-80, 80, 20))),
    ("cea_wgs84_ts30", "+proj=cea +lat_ts=30 +lon_0=-20 +ellps=WGS84",
     "Cylindrical_Equal_Area %s Standard_Parallel_1=30 Central_Meridian=-20" % WGS84,
     grid(frange(-180, 180, 30), frange(-85, 85, 10))),
    ("behrmann_wgs84", "+proj=cea +lat_ts=30 +lon_0=0 +ellps=WGS84",
     "Behrmann %s" % WGS84,
     grid(frange(-180, 180, 30), frange(-85, 85, 10))),
    ("behrmann_sphere", "+proj=cea +lat_ts=30 +lon_0=60 +R=6371000",
     "Behrmann a=6371000 e2=0 Central_Meridian=60",
     grid(frange(-110, 230, 40), frange(-80, 80, 20))),
    ("eqc_ts30", "+proj=eqc +lat_ts=30 +lon_0=10 +R=6378137",
     "Equidistant_Cylindrical %s Standard_Parallel_1=30 Central_Meridian=10" % WGS84,
     grid(frange(-170, 190, 40), frange(-80, 80, 20))),
    ("plate_carree", "+proj=eqc +lon_0=0 +R=6378137",
     "Plate_Carree %s" % WGS84,
     grid(frange(-180, 180, 40), frange(-80, 80, 20))),
    ("eqc_aux_minor_ts20", "+proj=eqc +lat_ts=20 +lon_0=0 +R=%r" % (WGS84_A * math.sqrt(1 - WGS84_E2)),
     "Equidistant_Cylindrical_Auxiliary_Sphere %s Auxiliary_Sphere_Type=1 Standard_Parallel_1=20" % WGS84,
     grid(frange(-180, 180, 45), frange(-80, 80, 20))),
    ("eqc_ellipsoidal_ts40", eqc_ellipsoidal(WGS84_A, WGS84_E2, 40, -5),
     "Equidistant_Cylindrical_Ellipsoidal %s Standard_Parallel_1=40 Central_Meridian=-5" % WGS84,
     grid(frange(-175, 175, 35), frange(-80, 80, 10))),
    ("mill_wgs84", "+proj=mill +R=6378137 +lon_0=20",
     "Miller_Cylindrical %s Central_Meridian=20" % WGS84,
     grid(frange(-150, 190, 40), frange(-80, 80, 10))),
    ("mill_aux_authalic_radius", "+proj=mill +R=%r" % authalic_radius(WGS84_A, WGS84_E2),
     "Miller_Cylindrical_Auxiliary_Sphere %s Auxiliary_Sphere_Type=2" % WGS84,
     grid(frange(-180, 180, 45), frange(-80, 80, 20))),
    ("gall_wgs84", "+proj=gall +R=6378137 +lon_0=-40",
     "Gall_Stereographic %s Central_Meridian=-40" % WGS84,
     grid(frange(-200, 120, 40), frange(-80, 80, 10))),
    ("times_wgs84", times(WGS84_A, WGS84_E2, 15),
     "Times %s Central_Meridian=15" % WGS84,
     grid(frange(-160, 190, 35), frange(-80, 80, 10))),
    ("tmc_near", "+proj=tmerc +lat_0=49 +lon_0=-2 +k_0=0.9996012717 +ellps=WGS84",
     "Transverse_Mercator_Complex %s Central_Meridian=-2 Latitude_Of_Origin=49 "
     "Scale_Factor=0.9996012717" % WGS84,
     grid(frange(-26, 22, 6), frange(-40, 84, 8))),
    ("tmc_far", exact_tmerc(0.9996, 9),
     "Transverse_Mercator_Complex %s Central_Meridian=9 Scale_Factor=0.9996" % WGS84,
     grid(frange(-71, 89, 20), frange(-80, 80, 10))),
    ("poly_wgs84", "+proj=poly +lat_0=30 +lon_0=-96 +ellps=WGS84",
     "Polyconic %s Latitude_Of_Origin=30 Central_Meridian=-96" % WGS84,
     grid(frange(-156, -36, 20), frange(-60, 80, 10))),
    ("poly_sphere", "+proj=poly +lat_0=0 +lon_0=10 +R=6371000",
     "Polyconic a=6371000 e2=0 Central_Meridian=10",
     grid(frange(-80, 100, 30), frange(-80, 80, 20))),
    ("bonne_wgs84", "+proj=bonne +lat_1=45 +lon_0=0 +ellps=WGS84",
     "Bonne %s Standard_Parallel_1=45" % WGS84,
     grid(frange(-170, 170, 34), frange(-80, 85, 15))),
    ("bonne_sphere_south", "+proj=bonne +lat_1=-30 +lon_0=20 +R=6371000",
     "Bonne a=6371000 e2=0 Standard_Parallel_1=-30 Central_Meridian=20",
     grid(frange(-150, 190, 34), frange(-85, 80, 15))),
    ("gnom_wgs84", "+proj=gnom +lat_0=40 +lon_0=-100 +R=6378137",
     "Gnomonic %s Latitude_Of_Center=40 Longitude_Of_Center=-100" % WGS84,
     grid(frange(-150, -50, 20), frange(0, 85, 10))),
    ("ortho_wgs84", "+proj=ortho +lat_0=40 +lon_0=10 +R=6378137",
     "Orthographic %s Latitude_Of_Center=40 Longitude_Of_Center=10" % WGS84,
     grid(frange(-60, 80, 20), frange(-30, 85, 15))),
    ("gnom_aux_semi_major", "+proj=gnom +lat_0=-60 +lon_0=140 +R=6378137",
     "Gnomonic_Auxiliary_Sphere %s Auxiliary_Sphere_Type=0 Latitude_Of_Center=-60 "
     "Longitude_Of_Center=140" % WGS84,
     grid(frange(100, 180, 20), frange(-85, -30, 10))),
    ("ortho_aux_authalic_radius", "+proj=ortho +lat_0=90 +lon_0=0 +R=%r" % authalic_radius(WGS84_A, WGS84_E2),
     "Orthographic_Auxiliary_Sphere %s Auxiliary_Sphere_Type=2 Latitude_Of_Center=90" % WGS84,
     grid(frange(-180, 150, 30), frange(5, 85, 10))),
    # World projections. Spheres of radius R stand for the modules that never
    # read e2; the auxiliary-sphere modules name their sphere's radius.
    ("sinu_sphere", "+proj=sinu +R=6371000 +lon_0=10",
     "Sinusoidal a=6371000 e2=0 Central_Meridian=10",
     grid(frange(-165, 185, 35), frange(-85, 85, 10))),
    ("sinu_wgs84", "+proj=sinu +ellps=WGS84 +lon_0=-20",
     "Sinusoidal %s Central_Meridian=-20" % WGS84,
     grid(frange(-195, 155, 35), frange(-85, 85, 10))),
    ("moll", "+proj=moll +R=6378137 +lon_0=30",
     "Mollweide a=6378137 e2=0 Central_Meridian=30",
     grid(frange(-145, 205, 35), frange(-85, 85, 10))),
    ("moll_aux_minor", "+proj=moll +R=%r" % (WGS84_A * math.sqrt(1 - WGS84_E2)),
     "Mollweide_Auxiliary_Sphere %s Auxiliary_Sphere_Type=1" % WGS84,
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("moll_aux_authalic_radius", "+proj=moll +R=%r" % authalic_radius(WGS84_A, WGS84_E2),
     "Mollweide_Auxiliary_Sphere %s Auxiliary_Sphere_Type=2" % WGS84,
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    # Robinson at the table's latitudes only (between them the reference
    # interpolates otherwise); its northings carry the reference's pole
    # factor 1.3523 in place of 0.8487 * 0.5072 * pi, which the test applies.
    ("robin", "+proj=robin +R=%r +lon_0=15" % authalic_radius(WGS84_A, WGS84_E2),
     "Robinson %s Central_Meridian=15" % WGS84,
     grid(frange(-160, 190, 35), frange(-85, 85, 5))),
    ("eck1", "+proj=eck1 +R=6371000 +lon_0=-40",
     "Eckert_I a=6371000 e2=0 Central_Meridian=-40",
     grid(frange(-215, 135, 35), frange(-85, 85, 10))),
    ("eck2", "+proj=eck2 +R=6371000",
     "Eckert_II a=6371000 e2=0",
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("eck3", "+proj=eck3 +R=6371000 +lon_0=100",
     "Eckert_III a=6371000 e2=0 Central_Meridian=100",
     grid(frange(-75, 275, 35), frange(-85, 85, 10))),
    ("eck4", "+proj=eck4 +R=6371000",
     "Eckert_IV a=6371000 e2=0",
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("eck5", "+proj=eck5 +R=6371000 +lon_0=-120",
     "Eckert_V a=6371000 e2=0 Central_Meridian=-120",
     grid(frange(-295, 55, 35), frange(-85, 85, 10))),
    ("eck6", "+proj=eck6 +R=6371000",
     "Eckert_VI a=6371000 e2=0",
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("eck4_aux_minor", "+proj=eck4 +R=%r" % (WGS84_A * math.sqrt(1 - WGS84_E2)),
     "Eckert_IV_Auxiliary_Sphere %s Auxiliary_Sphere_Type=1" % WGS84,
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("eck6_aux_authalic_radius", "+proj=eck6 +R=%r" % authalic_radius(WGS84_A, WGS84_E2),
     "Eckert_VI_Auxiliary_Sphere %s Auxiliary_Sphere_Type=2" % WGS84,
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("wintri", "+proj=wintri +R=6371000 +lat_1=50.459776252189805",
     "Winkel_Tripel a=6371000 e2=0 Standard_Parallel_1=50.459776252189805",
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("wintri_lat40", "+proj=wintri +R=6378137 +lat_1=40 +lon_0=20",
     "Winkel_Tripel a=6378137 e2=0 Central_Meridian=20 Standard_Parallel_1=40",
     grid(frange(-155, 195, 35), frange(-85, 85, 10))),
    ("igh", "+proj=igh +R=6378137",
     "Goode_Homolosine a=6378137 e2=0 Option=1",
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    # The uninterrupted Goode in its sinusoidal zone only: beyond it the
    # reference rounds the shift of the Mollweide zones.
    ("goode_sinusoidal_zone", "+proj=goode +R=6378137 +lon_0=-30",
     "Goode_Homolosine a=6378137 e2=0 Central_Meridian=-30",
     grid(frange(-205, 145, 35), frange(-35, 35, 10))),
    ("aitoff", "+proj=aitoff +R=6371000 +lon_0=5",
     "Aitoff a=6371000 e2=0 Central_Meridian=5",
     grid(frange(-170, 180, 35), frange(-85, 85, 10))),
    ("hammer", "+proj=hammer +R=6371000",
     "Hammer_Aitoff a=6371000 e2=0",
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("wink1", "+proj=wink1 +R=6371000 +lat_ts=50.467",
     "Winkel_I a=6371000 e2=0 Standard_Parallel_1=50.467",
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("vandg", "+proj=vandg +R=6371000 +lon_0=-90",
     "Van_der_Grinten_I a=6371000 e2=0 Central_Meridian=-90",
     grid(frange(-265, 85, 35), frange(-85, 85, 10))),
    ("vandg_aux_minor", "+proj=vandg +R=%r" % (WGS84_A * math.sqrt(1 - WGS84_E2)),
     "Van_der_Grinten_I_Auxiliary_Sphere %s Auxiliary_Sphere_Type=1" % WGS84,
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("qua_aut", "+proj=qua_aut +R=6371000 +lon_0=60",
     "Quartic_Authalic a=6371000 e2=0 Central_Meridian=60",
     grid(frange(-115, 235, 35), frange(-85, 85, 10))),
    ("mbtfpq", "+proj=mbtfpq +R=6371000",
     "Flat_Polar_Quartic a=6371000 e2=0",
     grid(frange(-175, 175, 35), frange(-85, 85, 10))),
    ("crast", "+proj=crast +R=6371000 +lon_0=-10",
     "Craster_Parabolic a=6371000 e2=0 Central_Meridian=-10",
     grid(frange(-185, 165, 35), frange(-85, 85, 10))),
    ("loxim", "+proj=loxim +R=6371000 +lat_1=40 +lon_0=10",
     "Loximuthal a=6371000 e2=0 Central_Meridian=10 Central_Parallel=40",
     grid(frange(-165, 185, 35), frange(-85, 85, 10))),
]


def main():
    pe_generated.setup(__doc__.splitlines()[0], needs_epsg=False)
    version = subprocess.run(["proj"], capture_output=True, text=True).stderr.splitlines()[0]
    text = pe_generated.banner("gen_projection_fixtures.py", "PROJ's proj, %s" % version.strip(), "#")
    text += "# Per case, the reference command and the engine's projection and parameters\n"
    text += "# (spheroids: %s; spheres a=R e2=0):\n" % SPHEROIDS
    for name, definition, engine, *_ in CASES:
        command = definition[0] if isinstance(definition, tuple) else "proj -f %%.9f %s" % definition
        text += "#   %s: %s\n" % (name, command)
        text += "#   %s  engine: %s\n" % (" " * len(name), engine)
    text += "case,lon,lat,x,y\n"
    total = 0
    for name, definition, _, points, *post in CASES:
        if isinstance(definition, tuple):
            results = definition[1](points)
        else:
            results = run_proj(definition, points)
        for (lon, lat), xy in zip(points, results):
            if len(xy) != 2 or "*" in xy[0] or "inf" in xy[0] + xy[1]:
                continue
            if post:
                xy = ["%.9f" % v for v in post[0](float(xy[0]), float(xy[1]))]
            text += "%s,%r,%r,%s,%s\n" % (name, lon, lat, xy[0], xy[1])
            total += 1
    path = pe_generated.write("tests/data/projections_reference.csv", text)
    print("wrote", total, "rows to", path)


main()
