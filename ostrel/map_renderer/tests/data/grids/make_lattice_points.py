#!/usr/bin/env python3
# Writes lattice_points.csv: military grid lattice points and 100 km square
# names as GeographicLib gives them, for the square levels' tests.
# - kind "utm": the WGS 84 position (GeoConvert -g -p 6) of UTM zone
#   coordinates (false easting 500000 included) on the 100 km lines of
#   zones 1 to 5, 25 and 26 (either side of -30°, where a map centred on
#   150° E has its edge), 30 to 34 and 57 to 60 between 4600 km and 5400 km
#   north, on those of zones 26 and 59 between 6400 km and 7300 km north
#   (views near 62° N that reach just into a zone on its central
#   meridian's side), on the 10 km lines of zones 31 and 32 around 60° N,
#   and on the 10 km lines of zones 1 and 60 either side of the
#   antimeridian around 45° N (a zone's coordinates go on past its edge),
#   and on the 10 m lines of the same zones within 50 m of the
#   antimeridian at 45° N;
# - kind "square": the square letters (GeoConvert -m -p -5; "-p 0" would
#   print metres) of the centres of the 100 km squares of zones 31 and 32
#   between 6000 km and 7200 km north, and of points 20 km either side of
#   the central meridian in the squares of zones 38 and 39 in band X
#   (towards 84° N a zone grows narrower than the two squares it cuts, and
#   their centres fall outside it);
# - kind "ups": the UPS easting and northing (GeoConvert -u -z 0 -p 3) of
#   the polar limits 84° N and 80° S on the 0° meridian, whose distance
#   from the pole (2000000, 2000000) is the limit circle's radius.
# Run from this folder: python3 make_lattice_points.py (GeographicLib 2.1.2
# made the committed file; tools/install-deps.sh --oracles installs
# geographiclib-tools). The tests never run GeographicLib.
import subprocess


def geoconvert(args, lines):
    text = "".join(line + "\n" for line in lines)
    out = subprocess.run(["GeoConvert"] + args, input=text, capture_output=True, text=True,
                         check=True).stdout.splitlines()
    assert len(out) == len(lines)
    return out


rows = []
utm = [(z, e, n) for z in [*range(1, 6), 25, 26, *range(30, 35), *range(57, 61)]
       for e in range(100000, 1000000, 100000)
       for n in range(4600000, 5500000, 100000)]
utm += [(z, e, n) for z in (26, 59) for e in range(100000, 1000000, 100000)
        for n in range(6400000, 7400000, 100000)]
utm += [(z, e, n) for z in (31, 32) for e in range(100000, 710000, 10000)
        for n in range(6600000, 6730000, 10000)]
utm += [(z, e, n) for z, eastings in ((1, range(220000, 310000, 10000)), (60, range(700000, 790000, 10000)))
        for e in eastings for n in range(4940000, 5050000, 10000) if e % 100000 or n % 100000]
utm += [(z, e, n) for z, eastings in ((1, range(263500, 263610, 10)), (60, range(736400, 736510, 10)))
        for e in eastings for n in range(4987300, 4987370, 10)]
for (z, e, n), line in zip(utm, geoconvert(["-g", "-p", "6"], [f"{z}n {e} {n}" for z, e, n in utm])):
    lat, lon = line.split()
    rows.append(f"utm,{z},{e},{n},{lat},{lon},")
squares = [(z, e, n) for z in (31, 32) for e in range(150000, 900000, 100000)
           for n in range(6050000, 7200000, 100000)]
squares += [(z, e, n) for z in (38, 39) for e in (480000, 520000)
            for n in range(8850000, 9350000, 100000)]
for (z, e, n), line in zip(squares, geoconvert(["-m", "-p", "-5"],
                                               [f"{z}n {e} {n}" for z, e, n in squares])):
    rows.append(f"square,{z},{e},{n},,,{line.strip()}")
for lat, line in zip((84, -80), geoconvert(["-u", "-z", "0", "-p", "3"], ["84 0", "-80 0"])):
    _, x, y = line.split()
    rows.append(f"ups,0,{x},{y},{lat},0,")
with open("lattice_points.csv", "w") as f:
    f.write("# python3 make_lattice_points.py: GeoConvert -g -p 6, -m -p -5, -u -z 0 -p 3"
            " (GeographicLib 2.1.2)\n")
    f.write("kind,zone,easting,northing,lat,lon,name\n")
    f.write("\n".join(rows) + "\n")
