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
SPHEROIDS = "WGS_1984 a=6378137 1/f=298.257223563, Airy_1830 a=6377563.396 1/f=299.3249646"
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
    for name, definition, engine, _ in CASES:
        text += "#   %s: proj -f %%.9f %s\n" % (name, definition)
        text += "#   %s  engine: %s\n" % (" " * len(name), engine)
    text += "case,lon,lat,x,y\n"
    total = 0
    for name, definition, _, points in CASES:
        for (lon, lat), xy in zip(points, run_proj(definition, points)):
            if len(xy) != 2 or "*" in xy[0] or "inf" in xy[0] + xy[1]:
                continue
            text += "%s,%r,%r,%s,%s\n" % (name, lon, lat, xy[0], xy[1])
            total += 1
    path = pe_generated.write("tests/data/projections_reference.csv", text)
    print("wrote", total, "rows to", path)


main()
