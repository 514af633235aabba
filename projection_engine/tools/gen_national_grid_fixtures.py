#!/usr/bin/env python3
"""Writes tests/data/national_grids_reference.csv: Cassini and Hotine (EOV)
grid coordinates at points across each system's area of use, forward and
inverse, computed by PROJ's `cs2cs`, so that a test can hold the engine's
built-in systems to them. The tests never run PROJ themselves.

Run from anywhere:  python3 tools/gen_national_grid_fixtures.py [--out DIR] [--epsg DIR]
Needs proj-bin (cs2cs, with PROJ's database).

Each EPSG case runs `cs2cs -d 12 EPSG:<base> EPSG:<code>` (latitude,
longitude in; easting, northing out) and the reverse; its points are a 5 x 5
grid over the system's area of use in the EPSG extract, edges included. The
plain WGS 84 Cassini case runs the PROJ string named in its comment line.
Rows: case, direction (0 geographic to grid, 1 grid to geographic), the
input (lon, lat or x, y) and PROJ's output (x, y or lon, lat).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_db_names  # noqa: E402
import pe_generated  # noqa: E402

OUTPUT = 'tests/data/national_grids_reference.csv'
EPSG_CASES = ['28191', '28193', '23700']
CASS_WGS84 = ('+proj=cass +lat_0=31.73409694444445 +lon_0=35.21208055555556 +ellps=WGS84', 32.0, 28.0, 38.5, 35.5)
GRID = 5


def epsg_case(code):
    for r in pe_db_names.read_csv('projected_crs.csv'):
        if r['code'] == code:
            box = tuple(float(r[k]) for k in ('west', 'south', 'east', 'north'))
            return r['base_crs_code'], box
    raise SystemExit('EPSG system %s is not in the extract' % code)


def grid(west, south, east, north):
    return [(round(west + (east - west) * j / (GRID - 1), 6), round(south + (north - south) * i / (GRID - 1), 6))
            for i in range(GRID) for j in range(GRID)]


def cs2cs(args, pairs):
    text = ''.join('%r %r\n' % p for p in pairs)
    res = subprocess.run(['cs2cs', '-d', '12'] + args, input=text, check=True, capture_output=True,
                         text=True).stdout
    rows = [line.split() for line in res.splitlines() if line.strip()]
    if len(rows) != len(pairs) or any('*' in r[0] for r in rows):
        raise SystemExit('cs2cs failed on %s' % ' '.join(args))
    return [(float(r[0]), float(r[1])) for r in rows]


def main():
    pe_generated.setup(__doc__.split('\n')[0])
    lines = [pe_generated.banner('gen_national_grid_fixtures.py', 'PROJ\'s cs2cs and the areas of use of the '
                                 'EPSG extract', '#')]
    lines.append('# cass_wgs84: cs2cs -d 12 +proj=longlat +ellps=WGS84 +to %s (and its reverse)\n' % CASS_WGS84[0])
    lines.append('case,direction,in0,in1,out0,out1\n')
    for code in EPSG_CASES:
        base, box = epsg_case(code)
        pts = grid(*box)
        # EPSG axis order: latitude first in, easting first out.
        fwd = cs2cs(['EPSG:' + base, 'EPSG:' + code], [(lat, lon) for lon, lat in pts])
        inv = cs2cs(['EPSG:' + code, 'EPSG:' + base], fwd)
        for (lon, lat), (x, y) in zip(pts, fwd):
            lines.append('%s,0,%r,%r,%.6f,%.6f\n' % (code, lon, lat, x, y))
        for (x, y), (lat, lon) in zip(fwd, inv):
            lines.append('%s,1,%.6f,%.6f,%.12f,%.12f\n' % (code, x, y, lon, lat))
    proj, w, s, e, n = CASS_WGS84
    pts = grid(w, s, e, n)
    latlong = ['+proj=longlat', '+ellps=WGS84', '+to'] + proj.split()
    fwd = cs2cs(latlong, pts)
    inv = cs2cs(proj.split() + ['+to', '+proj=longlat', '+ellps=WGS84'], fwd)
    for (lon, lat), (x, y) in zip(pts, fwd):
        lines.append('cass_wgs84,0,%r,%r,%.6f,%.6f\n' % (lon, lat, x, y))
    for (x, y), (lon, lat) in zip(fwd, inv):
        lines.append('cass_wgs84,1,%.6f,%.6f,%.12f,%.12f\n' % (x, y, lon, lat))
    path = pe_generated.write(OUTPUT, ''.join(lines))
    print('wrote', path)


if __name__ == '__main__':
    main()
