#!/usr/bin/env python3
"""Writes tests/data/builtin_transformations_reference.csv: five points of
every current equation-based geographic transformation of the built-in
tables, forward and inverse, computed by PROJ's `cct`, so that a test can
check that each code answers with its own registry record; and
tests/data/position_vector_reference.csv: the position-vector codes among
them once more, in PROJ's own form of that convention. The tests never run
PROJ themselves.

Run from anywhere:  python3 tools/gen_transformation_fixtures.py [--out DIR] [--epsg DIR]
Needs proj-bin (cct and projinfo, with PROJ's database) and the names
written by gen_builtin_tables.py (tools/data/builtin_names.csv).

The codes are the built-in transformations (builtin_names.csv) whose
registry record (helmert_transformations.csv, other_transformations.csv) is
current and uses an equation-based method. Each takes its pipeline from
  projinfo -k operation EPSG:<code> -o PROJ -q --single-line
with `+exact` added to the helmert and molobadekas steps, so that PROJ builds the exact
rotation matrix as the engine does, and a position-vector step written as
the coordinate-frame step with the angles negated, which is how the engine
defines Position_Vector. The points lie inside the transformation's
area of use; they are written in each system's own axis order and angular
unit as longitude, latitude (the engine's order).
"""
import concurrent.futures
import csv
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_db_names  # noqa: E402
import pe_generated  # noqa: E402

OUTPUT = 'tests/data/builtin_transformations_reference.csv'
EQUATION_METHODS = {9601, 9603, 9606, 9607, 9618, 9619, 9636, 1063}
POSITION_VECTOR_METHODS = {9606, 1063}
PV_OUTPUT = 'tests/data/position_vector_reference.csv'
# Fractions of the area of use (east, north) where the points lie.
SPOTS = [(0.5, 0.5), (0.15, 0.15), (0.85, 0.2), (0.2, 0.85), (0.8, 0.8)]
DEGREE_CODES = {9122, 9107, 9108, 9110, 9111, 9115, 9116, 9117, 9118, 9119, 9120, 9121, 9102}


def systems():
    """Per geographic system: (radians per unit, prime meridian in degrees,
    latitude first)."""
    units = {int(r['code']): r for r in pe_db_names.read_csv('units.csv')}
    pms = {int(r['code']): float(r['longitude_deg']) for r in pe_db_names.read_csv('prime_meridians.csv')}
    datums = {int(r['code']): int(r['prime_meridian_code'] or 8901)
              for r in pe_db_names.read_csv('geodetic_datums.csv')}
    out = {}
    for r in pe_db_names.read_csv('geographic_crs.csv'):
        if r['type'] != 'geographic 2D':
            continue
        unit = int(r['angular_unit_code'])
        factor = math.pi / 180 if unit in DEGREE_CODES else float(units[unit]['factor_to_base'])
        out[int(r['code'])] = (factor, pms.get(datums.get(int(r['datum_code']), 8901), 0.0),
                               r['axis_order'] != 'lon_lat')
    return out


def cases():
    names = os.path.join(pe_generated.OUT, 'tools', 'data', 'builtin_names.csv')
    with open(names, encoding='utf-8') as f:
        built = {int(r['code']) for r in csv.DictReader(line for line in f if not line.startswith('#'))
                 if r['kind'] == 'geogtran'}
    out = []
    for fname in ('helmert_transformations.csv', 'other_transformations.csv'):
        for r in pe_db_names.read_csv(fname):
            code = int(r['code'])
            if code in built and r['deprecated'] == '0' and int(r['method_code']) in EQUATION_METHODS:
                out.append(r)
    return sorted(out, key=lambda r: int(r['code']))


def pipeline_of(code, own_position_vector=False):
    """The code's pipeline with every geocentric step in the engine's form,
    or with own_position_vector in PROJ's own (only +exact added)."""
    text = subprocess.run(['projinfo', '-k', 'operation', 'EPSG:%d' % code, '-o', 'PROJ', '-q', '--single-line'],
                          check=True, capture_output=True, text=True).stdout.strip()
    rewrite = exact_step if own_position_vector else helmert_step
    return ' +step '.join(rewrite(s) if s.startswith(('+proj=helmert', '+proj=molobadekas')) else s
                          for s in text.split(' +step '))


def exact_step(step):
    return step + ' +exact'


def helmert_step(step):
    # The engine's Position_Vector is its Coordinate_Frame with the three
    # angles negated; the exact-rotation forms of the two conventions differ
    # by the products of the angles, so the step is rewritten that way.
    words = step.split()
    if '+convention=position_vector' in words:
        words = [('+%s=%r' % (w[1:3], -float(w[4:]))) if w[:4] in ('+rx=', '+ry=', '+rz=') else
                 ('+convention=coordinate_frame' if w == '+convention=position_vector' else w) for w in words]
    return ' '.join(words + ['+exact'])


def spots(r):
    w, s, e, n = (float(r[k]) for k in ('west', 'south', 'east', 'north'))
    if e < w:
        e += 360.0
    return [(w + (e - w) * fx, s + (n - s) * fy) for fx, fy in SPOTS]


def to_system(system, lon, lat):
    # Greenwich degrees to the system's own longitude and latitude.
    factor, pm, _ = system
    lon = (lon - pm + 180.0) % 360.0 - 180.0
    k = math.pi / 180 / factor
    return round(lon * k, 7), round(lat * k, 7)


def cct(pipeline, points, first_lat, out_first_lat, inverse):
    args = ['cct', '-d', '12'] + (['-I'] if inverse else []) + pipeline.split()
    text = ''.join(('%r %r 0 0\n' % ((lat, lon) if first_lat else (lon, lat))) for lon, lat in points)
    res = subprocess.run(args, input=text, check=True, capture_output=True, text=True).stdout
    rows = [line.split() for line in res.splitlines() if line.strip()]
    if len(rows) != len(points):
        raise SystemExit('cct gave %d results for %d points' % (len(rows), len(points)))
    return [(float(b), float(a)) if out_first_lat else (float(a), float(b)) for a, b, *_ in rows]


def one_case(r, gcs, own_position_vector=False):
    code = int(r['code'])
    src, tgt = gcs[int(r['source_crs_code'])], gcs[int(r['target_crs_code'])]
    pipeline = pipeline_of(code, own_position_vector)
    fwd_in = [to_system(src, lon, lat) for lon, lat in spots(r)]
    inv_in = [to_system(tgt, lon, lat) for lon, lat in spots(r)]
    fwd_out = cct(pipeline, fwd_in, src[2], tgt[2], False)
    inv_out = cct(pipeline, inv_in, tgt[2], src[2], True)
    rows = []
    for direction, pts, res in ((0, fwd_in, fwd_out), (1, inv_in, inv_out)):
        for p, q in zip(pts, res):
            rows.append('%d,%d,%r,%r,%.12f,%.12f\n' % ((code, direction) + p + q))
    return rows


def main():
    pe_generated.setup(__doc__.split('\n')[0])
    gcs = systems()
    todo = cases()
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda r: one_case(r, gcs), todo))
    lines = [pe_generated.banner('gen_transformation_fixtures.py', 'PROJ\'s cct and projinfo, the EPSG extract '
                                 'and tools/data/builtin_names.csv', '#')]
    lines.append('# Each code: cct -d 12 [-I] <pipeline>, the pipeline from\n'
                 '#   projinfo -k operation EPSG:<code> -o PROJ -q --single-line\n'
                 '# with +exact added to every +proj=helmert and +proj=molobadekas step and +convention=position_vector\n'
                 '# written as +convention=coordinate_frame with rx, ry, rz negated (the engine\'s\n'
                 '# Position_Vector); direction 1 runs cct -I.\n'
                 '# Coordinates in each system\'s angular unit, longitude first.\n')
    lines.append('code,direction,lon,lat,lon_out,lat_out\n')
    for rows in results:
        lines.extend(rows)
    path = pe_generated.write(OUTPUT, ''.join(lines))
    print('wrote', path, 'with', len(todo), 'transformations')

    # The position-vector codes once more, in PROJ's own form of the
    # convention: its exact rotation is the transpose of the coordinate-frame
    # one, where the engine rotates the other way about the axes in turn.
    pv = [r for r in todo if int(r['method_code']) in POSITION_VECTOR_METHODS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda r: one_case(r, gcs, True), pv))
    lines = [pe_generated.banner('gen_transformation_fixtures.py', 'PROJ\'s cct and projinfo, the EPSG extract '
                                 'and tools/data/builtin_names.csv', '#')]
    lines.append('# Each position-vector code (methods 9606 and 1063): cct -d 12 [-I] <pipeline>,\n'
                 '# the pipeline from projinfo -k operation EPSG:<code> -o PROJ -q --single-line\n'
                 '# with +exact added to its +proj=helmert or +proj=molobadekas step and its\n'
                 '# +convention=position_vector kept; direction 1 runs cct -I.\n'
                 '# Coordinates in each system\'s angular unit, longitude first.\n')
    lines.append('code,direction,lon,lat,lon_out,lat_out\n')
    for rows in results:
        lines.extend(rows)
    path = pe_generated.write(PV_OUTPUT, ''.join(lines))
    print('wrote', path, 'with', len(pv), 'transformations')


if __name__ == '__main__':
    main()
