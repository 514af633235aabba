#!/usr/bin/env python3
"""Generate the synonym tables (src/synonyms/synonym_tables.cpp).

Sources, and no others:
- the rows quoted in the engine's definition (QUOTED below);
- the registry's own names and aliases in the EPSG extract (PE_EPSG_DIR):
  each registry name or alias becomes a row with authority "EPSG" that maps
  the registry's spelling to the engine's canonical name (pe_names.canon,
  with the prefixes "GCS_" for geographic systems and "D_" for datums);
  units, spheroids, projections and parameters map by code to the engine's
  own tables;
- supersession records of transformations: the superseded transformation's
  canonical name maps to the replacement's, without authority and with flag
  1 (an old name of the engine's own, not kept as the name as written).

A row is kept only when its written form differs from the canonical name; for
coordinate systems, datums and transformations it must differ under the
engine's name comparison (otherwise the lookup finds the name anyway). Rows
are sorted by (written form, authority) under that comparison, so that the
lookup's bisection finds them, and duplicates under it are dropped.

Run from the projection_engine folder: python3 tools/gen_synonyms.py
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pe_names import canon, ci_key, read_csv  # noqa: E402

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)

KINDS = ['geogcs', 'projcs', 'geoxyzcs', 'vertcs', 'hvcoordsys', 'datum', 'vdatum', 'geogtran',
         'linunit', 'angunit', 'primem', 'spheroid', 'method', 'htmethod', 'projection',
         'parameter', 'verttran', 'vtmethod', 'areaunit']
STRICT = {'geogcs', 'projcs', 'hvcoordsys', 'datum', 'vdatum', 'geogtran'}

ALL_DIALECTS = [None, 'EPSG', 'Oracle', 'PostGIS', 'SpatiaLite', 'Teradata']
QUOTED = [
    ('angunit', 'Decimal_Degree', 'Degree', None, 0),
    ('angunit', 'Decimal Degree', 'Degree', 'Oracle', 0),
    ('angunit', 'Degrees', 'Degree', None, 0),
    ('angunit', 'Grads', 'Grad', None, 0),
    ('angunit', 'Minutes', 'Arcminute', None, 0),
    ('angunit', 'Radians', 'Radian', None, 0),
    ('angunit', 'centesimal minute', 'Minute_Centesimal', None, 0),
    ('angunit', 'centesimal minute', 'Minute_Centesimal', 'EPSG', 0),
    ('areaunit', 'Acres', 'Acre', None, 0),
    ('areaunit', 'Acres_US', 'Acre_US', None, 0),
    ('areaunit', 'Ares', 'Are', None, 0),
    ('areaunit', 'Hectares', 'Hectare', None, 0),
    ('parameter', 'False easting', 'False_Easting', 'EPSG', 0),
    ('parameter', 'false_easting', 'False_Easting', 'PostGIS', 0),
    ('parameter', 'Latitude of natural origin', 'Latitude_Of_Origin', None, 0),
    ('parameter', 'Latitude of natural origin', 'Latitude_Of_Origin', 'EPSG', 0),
    ('primem', 'Greenwich (degree)', 'Greenwich', 'Oracle', 0),
    ('vtmethod', 'EGM96_bl', 'EGM96', None, 0),
    ('vtmethod', 'EGM96_ns', 'EGM96_Natural_Spline', None, 0),
    ('geogcs', 'GCS_Reunion', 'GCS_Reunion_1947', None, 1),
    ('geogtran', 'AGD66 to GDA94 (1)', 'AGD_1966_To_GDA_1994', 'EPSG', 0),
] + [('linunit', 'British chain (Sears 1922)', 'Chain_Sears', a, 0) for a in ALL_DIALECTS] + [
    ('projcs', 'Abidjan 1987 / UTM zone 29N', 'Abidjan_1987_UTM_Zone_29N', a, 0) for a in ALL_DIALECTS[1:]]

# Registry projection methods and parameters -> the engine's names.
PROJECTIONS = {
    1024: 'Mercator_Auxiliary_Sphere', 1027: 'Lambert_Azimuthal_Equal_Area',
    1028: 'Equidistant_Cylindrical', 1029: 'Equidistant_Cylindrical', 1041: 'Krovak',
    1042: 'Krovak', 1043: 'Krovak', 1051: 'Lambert_Conformal_Conic',
    9801: 'Lambert_Conformal_Conic', 9802: 'Lambert_Conformal_Conic', 9803: 'Lambert_Conformal_Conic',
    9804: 'Mercator', 9805: 'Mercator', 9806: 'Cassini', 9807: 'Transverse_Mercator',
    9809: 'Double_Stereographic', 9810: 'Stereographic', 9811: 'New_Zealand_Map_Grid',
    9812: 'Hotine_Oblique_Mercator_Azimuth_Natural_Origin', 9813: 'Laborde_Oblique_Mercator',
    9815: 'Hotine_Oblique_Mercator_Azimuth_Center', 9818: 'Polyconic', 9819: 'Krovak',
    9820: 'Lambert_Azimuthal_Equal_Area', 9822: 'Albers', 9823: 'Equidistant_Cylindrical',
    9829: 'Stereographic', 9830: 'Stereographic', 9834: 'Cylindrical_Equal_Area',
    9835: 'Cylindrical_Equal_Area', 9841: 'Mercator', 9842: 'Equidistant_Cylindrical',
}
PARAMETERS = {
    8801: 'Latitude_Of_Origin', 8802: 'Central_Meridian', 8805: 'Scale_Factor',
    8806: 'False_Easting', 8807: 'False_Northing', 8811: 'Latitude_Of_Center',
    8812: 'Longitude_Of_Center', 8813: 'Azimuth', 8814: 'XY_Plane_Rotation',
    8815: 'Scale_Factor', 8816: 'False_Easting', 8817: 'False_Northing',
    8818: 'Pseudo_Standard_Parallel_1', 8819: 'Scale_Factor', 8821: 'Latitude_Of_Origin',
    8822: 'Central_Meridian', 8823: 'Standard_Parallel_1', 8824: 'Standard_Parallel_2',
    8826: 'False_Easting', 8827: 'False_Northing', 8832: 'Standard_Parallel_1',
    8833: 'Longitude_Of_Origin',
}


def unit_names():
    """Code -> name of the built-in unit tables (src/units/unit_tables.cpp)."""
    text = open(os.path.join(root, 'src', 'units', 'unit_tables.cpp')).read()
    out = {}
    for code, name in re.findall(r'\{(\d+), "([^"]+)"', text):
        out.setdefault(int(code), name)
    return out


rows = {k: [] for k in KINDS}


def add(kind, synonym, actual, authority, flag=0):
    if not synonym or not actual or synonym == actual:
        return
    if kind in STRICT and ci_key(synonym) == ci_key(actual):
        return
    rows[kind].append((synonym, actual[:79], authority, flag))


for kind, syn, act, auth, flag in QUOTED:
    rows[kind].append((syn, act, auth, flag))

units = unit_names()
for r in read_csv('units.csv'):
    code = int(r['code'])
    if code in units and r['type'] in ('length', 'angle'):
        add('linunit' if r['type'] == 'length' else 'angunit', r['name'], units[code], 'EPSG')

sph = {}
for line in open(os.path.join(here, 'data', 'spheroid_codes.txt')):
    name, code = line.split()
    sph.setdefault(int(code), name)
for r in read_csv('ellipsoids.csv'):
    if int(r['code']) in sph:
        add('spheroid', r['name'], sph[int(r['code'])], 'EPSG')

for r in read_csv('conversions_methods.csv'):
    code = int(r['method_code'])
    if code in PROJECTIONS:
        add('projection', r['method_name'], PROJECTIONS[code], 'EPSG')

seen_parm = set()
for r in read_csv('projected_crs.csv'):
    for item in filter(None, r['parameters'].split(';')):
        code, rest = item.split(':', 1)
        name = rest.split('=')[0]
        if int(code) in PARAMETERS and (code, name) not in seen_parm:
            seen_parm.add((code, name))
            add('parameter', name, PARAMETERS[int(code)], 'EPSG')

aliases = {}
for r in read_csv('aliases.csv'):
    aliases.setdefault((r['kind'], int(r['code'])), []).append(r['alias'])


def with_aliases(kind_file, kind, records, make):
    for r in records:
        actual = make(r)
        add(kind, r['name'], actual, 'EPSG')
        for alias in aliases.get((kind_file, int(r['code'])), []):
            add(kind, alias, actual, 'EPSG')


def current_first(records):
    return sorted(records, key=lambda r: (r.get('deprecated', '0') != '0', int(r['code'])))


gcs = {int(r['code']): r for r in read_csv('geographic_crs.csv') if r['type'] == 'geographic 2D'}
gcs_name = {c: 'GCS_' + canon(r['name'], 75) for c, r in gcs.items()}
with_aliases('geographic_crs', 'geogcs', current_first(gcs.values()), lambda r: gcs_name[int(r['code'])])
with_aliases('projected_crs', 'projcs', current_first(read_csv('projected_crs.csv')), lambda r: canon(r['name']))
with_aliases('geodetic_datums', 'datum', current_first(read_csv('geodetic_datums.csv')),
             lambda r: 'D_' + canon(r['name'], 77))
with_aliases('vertical_datums', 'vdatum', current_first(read_csv('vertical_datums.csv')), lambda r: canon(r['name']))
with_aliases('compound_crs', 'hvcoordsys', current_first(read_csv('compound_crs.csv')), lambda r: canon(r['name']))

tran_name = {}
for f in ('helmert_transformations.csv', 'grid_transformations.csv', 'other_transformations.csv'):
    for r in current_first(read_csv(f)):
        src, tgt = int(r['source_crs_code']), int(r['target_crs_code'])
        if src not in gcs or tgt not in gcs:
            continue
        m = re.search(r'\((\d+)\)\s*$', r['name'])
        variant = int(m.group(1)) if m else 1
        actual = '%s_To_%s' % (gcs_name[src][4:], gcs_name[tgt][4:])
        if variant > 1:
            actual += '_%d' % variant
        tran_name[int(r['code'])] = actual[:79]
        add('geogtran', r['name'], actual, 'EPSG')
for r in read_csv('supersessions.csv'):
    old, new = int(r['superseded_code']), int(r['replacement_code'])
    if old in tran_name and new in tran_name:
        add('geogtran', tran_name[old], tran_name[new], None, 1)


def sort_key(row):
    return (ci_key(row[0]), ci_key(row[2] or ''))


out = ['// Generated by tools/gen_synonyms.py: the synonym tables, sorted by',
       '// (written form, authority) under the engine\'s name comparison.',
       '#include "synonyms/synonym_tables.h"', '', 'namespace {', '']
counts = {}
for kind in KINDS:
    seen = set()
    table = []
    for row in sorted(rows[kind], key=sort_key):
        k = sort_key(row)
        if k in seen:
            continue
        seen.add(k)
        table.append(row)
    counts[kind] = len(table)
    if not table:
        continue
    out.append('const pe_synonym_t %s_rows[] = {' % kind)
    for syn, act, auth, flag in table:
        q = lambda s: '"%s"' % s.replace('\\', '\\\\').replace('"', '\\"')
        out.append('    {%s, %s, %s, %d},' % (q(syn), q(act), q(auth) if auth else 'nullptr', flag))
    out.append('};')
out.append('')
out.append('}  // namespace')
out.append('')
out.append('namespace pe_impl {')
for kind in KINDS:
    if counts[kind]:
        out.append('const pe_synonym_tbl_t synonyms_%s = {%s_rows, %d};' % (kind, kind, counts[kind]))
    else:
        out.append('const pe_synonym_tbl_t synonyms_%s = {nullptr, 0};' % kind)
out.append('}  // namespace pe_impl')
open(os.path.join(root, 'src', 'synonyms', 'synonym_tables.cpp'), 'w', encoding='utf-8').write('\n'.join(out) + '\n')
total = 0
for kind in KINDS:
    print('%-11s %6d' % (kind, counts[kind]))
    total += counts[kind]
print('%-11s %6d' % ('total', total))
