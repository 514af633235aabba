#!/usr/bin/env python3
"""Writes tests/data/datum_methods_reference.csv: datum transformations of
grids of points computed by PROJ's `cct`, used as an independent reference
for the equation-based geographic transformation methods (within 1e-9
degrees and 1 mm). The tests never run PROJ themselves.

Run from anywhere:  python3 tools/gen_datum_fixtures.py [--out DIR] [--epsg DIR]
Needs proj-bin (cct and projinfo, with PROJ's database).

Each EPSG case takes its pipeline from
  projinfo -o PROJ -q --single-line urn:ogc:def:coordinateOperation:EPSG::<code>
with `+exact` added to the helmert and molobadekas steps, so that PROJ builds
the exact rotation matrix as the engine does, and without the push and pop of
the height, so that PROJ reports the transformed ellipsoidal height as the
engine does; its grid comes from the
transformation's area of use in the EPSG extract. The Molodensky cases use
the EPSG guidance-note example (WGS 84 to ED50) on a grid around it, as the
extract has no transformation with those methods. They are forward only: PROJ
inverts the Molodensky formulas with the differences taken on the source
spheroid, while the engine reruns them from the target spheroid, and the
two inverses differ by a few millimetres by design.

Rows: case, epsg (0 for the guidance-note cases), direction (0 forward,
1 inverse), heights (0: the engine runs without a heights array and PROJ with
h = 0; 1: with the heights given), lat, lon, h, then PROJ's lat, lon, h.
"""
import csv
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_db_names  # noqa: E402
import pe_generated  # noqa: E402

OUTPUT = 'tests/data/datum_methods_reference.csv'
HEIGHT = 250.0
GRID = 4

# (case, EPSG transformation code)
EPSG_CASES = [
    ('geocentric_translation_nad27', 1173),
    ('geocentric_translation_ain_el_abd', 1055),
    ('position_vector_osgb36', 1314),
    ('coordinate_frame_mgi', 1024),
    ('molodensky_badekas_amersfoort', 1066),
    ('geographic_2d_offset_greek', 1891),
]

WGS84_A, WGS84_RF = 6378137.0, 298.257223563
INTL_A, INTL_RF = 6378388.0, 297.0
GUIDANCE = '+ellps=WGS84 +da=%r +df=%r +dx=84.87 +dy=96.49 +dz=116.95' % (
    INTL_A - WGS84_A, 1 / INTL_RF - 1 / WGS84_RF)
DEGREE_PIPELINE = ('+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg '
                   '+xy_out=rad +step %s +step +proj=unitconvert +xy_in=rad +xy_out=deg '
                   '+step +proj=axisswap +order=2,1')
# (case, PROJ step, area west, south, east, north)
GUIDANCE_CASES = [
    ('molodensky_guidance', '+proj=molodensky ' + GUIDANCE, -10.0, 35.0, 30.0, 70.0),
    ('molodensky_abridged_guidance', '+proj=molodensky +abridged ' + GUIDANCE, -10.0, 35.0, 30.0, 70.0),
]


def area_of(code):
    for name in ('helmert_transformations.csv', 'other_transformations.csv'):
        with open(os.path.join(pe_db_names.EPSG_DIR, name), encoding='utf-8') as f:
            for row in csv.DictReader(f):
                if int(row['code']) == code:
                    return tuple(float(row[k]) for k in ('west', 'south', 'east', 'north'))
    raise SystemExit('EPSG transformation %d is not in the extract' % code)


def pipeline_of(code):
    text = subprocess.run(['projinfo', '-o', 'PROJ', '-q', '--single-line',
                           'urn:ogc:def:coordinateOperation:EPSG::%d' % code],
                          check=True, capture_output=True, text=True).stdout.strip()
    steps = text.split(' +step ')
    steps = [s + ' +exact' if s.startswith(('+proj=helmert', '+proj=molobadekas')) else s for s in steps
             if s not in ('+proj=push +v_3', '+proj=pop +v_3')]
    return ' +step '.join(steps)


def grid(west, south, east, north):
    # Inset from the edges so that every point lies well inside the area.
    out = []
    for i in range(GRID):
        lat = south + (north - south) * (i + 0.5) / GRID
        for j in range(GRID):
            lon = west + (east - west) * (j + 0.5) / GRID
            out.append((round(lat, 6), round(lon, 6)))
    return out


def cct(pipeline, points, inverse):
    args = ['cct', '-d', '10'] + (['-I'] if inverse else []) + pipeline.split()
    text = ''.join('%r %r %r 0\n' % p for p in points)
    res = subprocess.run(args, input=text, check=True, capture_output=True, text=True).stdout
    rows = [line.split() for line in res.splitlines() if line.strip()]
    if len(rows) != len(points):
        raise SystemExit('cct gave %d results for %d points' % (len(rows), len(points)))
    return [tuple(float(v) for v in r[:3]) for r in rows]


def main():
    pe_generated.setup(__doc__.split('\n')[0])
    cases = [(name, code, pipeline_of(code), area_of(code), (0, 1)) for name, code in EPSG_CASES]
    cases += [(name, 0, DEGREE_PIPELINE % step, (w, s, e, n), (0,)) for name, step, w, s, e, n in GUIDANCE_CASES]
    lines = [pe_generated.banner('gen_datum_fixtures.py', 'PROJ\'s cct and projinfo and the areas of use '
                                 'of the EPSG extract', '#')]
    lines.append('# heights: 0 = the engine runs without heights (PROJ with h = 0), 1 = with the heights given.\n')
    for name, code, pipeline, _, directions in cases:
        lines.append('# %s: cct -d 10%s %s\n' % (name, ' [-I]' if len(directions) > 1 else '', pipeline))
    lines.append('case,epsg,direction,heights,lat,lon,h,lat_out,lon_out,h_out\n')
    for name, code, pipeline, area, directions in cases:
        base = grid(*area)
        for direction in directions:
            for with_h in (0, 1):
                pts = [(lat, lon, HEIGHT if with_h else 0.0) for lat, lon in base]
                for p, r in zip(pts, cct(pipeline, pts, direction == 1)):
                    lines.append('%s,%d,%d,%d,%r,%r,%r,%.10f,%.10f,%.4f\n' % ((name, code, direction, with_h) + p + r))
    path = pe_generated.write(OUTPUT, ''.join(lines))
    print('wrote', path)


if __name__ == '__main__':
    main()
