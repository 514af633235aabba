#!/usr/bin/env python3
"""Writes geodesic_cases.txt: random WGS 84 lines and rings with what
GeographicLib's tools answer for them, for the geodesic tests of the public
geometry engine. The tests read the file only; the tools (geographiclib-tools)
are needed just to remake it:

    python3 make_geodesic_cases.py > geodesic_cases.txt

Rows (fields separated by ';', points as "lon lat" pairs separated by ','):
    length;points;meters            Planimeter -l -p 9 (a polyline)
    area;points;square meters       Planimeter -p 9 (a polygon; counter-
                                    clockwise rings give a positive area,
                                    rows keep the absolute value)
    direct;lon lat;azimuth;meters;lon lat      GeodSolve -p 9
    inverse;lon lat;lon lat;meters;azi1;azi2   GeodSolve -i -p 9 (azi2 is
                                    the forward azimuth at point 2; the
                                    azimuth from 2 to 1 is azi2 + 180)
Seeded, with antimeridian and polar cases added by hand.
"""
import random
import subprocess


def run(args, text):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout.split()


def pts(points):
    return ",".join(f"{lon!r} {lat!r}" for lon, lat in points)


def walk(rng, n, lon, lat, step):
    out = [(lon, lat)]
    for _ in range(n - 1):
        lon = lon + rng.uniform(-step, step)
        lat = max(-89.0, min(89.0, lat + rng.uniform(-step, step)))
        out.append((round(lon, 6), round(lat, 6)))
    return out


def ring(rng, lon, lat, radius, n):
    import math
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        r = radius * rng.uniform(0.5, 1.0)
        out.append((round(lon + r * math.cos(a), 6), round(lat + 0.5 * r * math.sin(a), 6)))
    return out


def main():
    rng = random.Random(97)
    lines = [walk(rng, rng.randint(2, 12), rng.uniform(-170, 170), rng.uniform(-70, 70), 3.0) for _ in range(12)]
    lines.append([(179.5, 10.0), (-179.5, 10.5), (-178.0, 11.0)])  # across the antimeridian
    lines.append([(0.0, 89.0), (120.0, 89.0), (-120.0, 89.0)])  # around the pole
    for line in lines:
        text = "".join(f"{lat!r} {lon!r}\n" for lon, lat in line)
        out = run(["Planimeter", "-l", "-p", "9"], text)
        print(f"length;{pts(line)};{out[1]}")
    rings = [ring(rng, rng.uniform(-170, 170), rng.uniform(-60, 60), rng.uniform(0.5, 5.0), rng.randint(3, 16))
             for _ in range(12)]
    # Across the antimeridian, written continuously (a ring's coordinates
    # decide which way round it goes).
    rings.append([(179.0, -1.0), (181.0, -1.0), (181.0, 1.0), (179.0, 1.0)])
    for r in rings:
        text = "".join(f"{lat!r} {lon!r}\n" for lon, lat in r)
        out = run(["Planimeter", "-p", "9"], text)
        print(f"area;{pts(r)};{abs(float(out[2]))!r}")
    for _ in range(20):
        lon, lat = round(rng.uniform(-180, 180), 6), round(rng.uniform(-85, 85), 6)
        azimuth, distance = round(rng.uniform(-180, 180), 6), round(rng.uniform(1, 5e6), 3)
        out = run(["GeodSolve", "-p", "9"], f"{lat!r} {lon!r} {azimuth!r} {distance!r}\n")
        print(f"direct;{lon!r} {lat!r};{azimuth!r};{distance!r};{out[1]} {out[0]}")
    for _ in range(20):
        a = (round(rng.uniform(-180, 180), 6), round(rng.uniform(-85, 85), 6))
        b = (round(rng.uniform(-180, 180), 6), round(rng.uniform(-85, 85), 6))
        out = run(["GeodSolve", "-i", "-p", "9"], f"{a[1]!r} {a[0]!r} {b[1]!r} {b[0]!r}\n")
        print(f"inverse;{a[0]!r} {a[1]!r};{b[0]!r} {b[1]!r};{out[2]};{out[0]};{out[1]}")


main()
