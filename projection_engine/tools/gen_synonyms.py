#!/usr/bin/env python3
"""Generate the synonym tables (src/synonyms/synonym_tables_generated.cpp).

Every row maps a written form to the name of an object the engine holds, so
the target names are not derived here: they are the names the built-in
definition tables hold, as gen_builtin_tables.py writes them to
tools/data/builtin_names.csv (kind, code, name; the built-in lists of
projections, parameters and methods included). Run gen_builtin_tables.py
first when the names change.

Sources of the rows, and no others:
- the engine's fixed rows (FIXED_SYNONYMS below), kept verbatim; they take
  precedence over generated rows with the same written form and authority;
- the registry's own names and aliases in the EPSG extract (PE_EPSG_DIR):
  each registry name or alias of an object that the built-in tables hold
  becomes a row with authority "EPSG" that maps the registry's spelling to
  the held object's name (found by kind and code); registry projection
  methods and parameters map to the engine's list entries (PROJECTIONS,
  PARAMETERS).

A generated row is kept only when its written form differs from the target
name (for coordinate systems, datums and transformations it must differ under
the engine's name comparison, otherwise the lookup finds the name anyway),
and only when its written form is not itself the name of another held object
of the kind (such a row would rename that object when it is read). Rows are
sorted by (written form, authority) under that comparison, so that the
lookup's bisection finds them, and duplicates under it are dropped: the
first row wins (fixed rows, then current objects before deprecated ones,
lower codes first).

The script fails when a row names an object the built-in tables do not hold.

Run from anywhere: python3 tools/gen_synonyms.py [--epsg DIR] [--out DIR]
"""
import collections
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_generated  # noqa: E402
from pe_db_names import ci_key, read_csv  # noqa: E402

pe_generated.setup(__doc__.splitlines()[0])

KINDS = ['geogcs', 'projcs', 'geoxyzcs', 'vertcs', 'hvcoordsys', 'datum', 'vdatum', 'geogtran',
         'linunit', 'angunit', 'primem', 'spheroid', 'method', 'htmethod', 'projection',
         'parameter', 'verttran', 'vtmethod', 'areaunit']
STRICT = {'geogcs', 'projcs', 'hvcoordsys', 'datum', 'vdatum', 'geogtran'}

ALL_DIALECTS = [None, 'EPSG', 'Oracle', 'PostGIS', 'SpatiaLite', 'Teradata']
FIXED_SYNONYMS = [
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
    ('geogcs', 'Abidjan 1987', 'GCS_Abidjan_1987', 'Oracle', 0),
    ('geogcs', 'Carthage', 'GCS_Carthage', 'Oracle', 0),
    ('geogcs', 'GCS_Carthage_Degree', 'GCS_Carthage', None, 1),
    ('projection', 'Cassini-Soldner', 'Cassini', None, 0),
    ('projection', 'Mercator_1SP', 'Mercator', None, 0),
    ('projection', 'Mercator_1SP', 'Mercator', 'EPSG', 0),
    ('projection', 'Mercator_2SP', 'Mercator', None, 0),
    ('projection', 'Mercator_2SP', 'Mercator', 'EPSG', 0),
    ('geogtran', 'AGD66 to GDA94 (1)', 'AGD_1966_To_GDA_1994', 'EPSG', 0),
] + [('linunit', 'British chain (Sears 1922)', 'Chain_Sears', a, 0) for a in ALL_DIALECTS] + [
    ('projcs', 'Abidjan 1987 / UTM zone 29N', 'Abidjan_1987_UTM_Zone_29N', a, 0) for a in ALL_DIALECTS[1:]]

# Registry projection methods and parameters -> the engine's list entries.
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

# ---------------------------------------------------------------- held names
held = {}                                # (kind, code) -> name
held_keys = collections.defaultdict(dict)  # kind -> {ci key of a name: name}
with open(pe_generated.generated_input('tools/data/builtin_names.csv'), newline='', encoding='utf-8') as f:
    for r in csv.DictReader(line for line in f if not line.startswith('#')):
        held[(r['kind'], int(r['code']))] = r['name']
        held_keys[r['kind']].setdefault(ci_key(r['name']), r['name'])

rows = {k: [] for k in KINDS}
skipped = collections.Counter()


def add(kind, synonym, actual, authority, flag=0):
    if not synonym or not actual or synonym == actual:
        return
    if kind in STRICT and ci_key(synonym) == ci_key(actual):
        return
    other = held_keys[kind].get(ci_key(synonym))
    if other is not None and ci_key(other) != ci_key(actual):
        skipped['%s: written form is the name of another held object' % kind] += 1
        return
    rows[kind].append((synonym, actual, authority, flag))


def add_by_code(kind, code, synonym, authority='EPSG'):
    actual = held.get((kind, code))
    if actual is None:
        skipped['%s: object not held by the built-in tables' % kind] += 1
        return
    add(kind, synonym, actual, authority)


for kind, syn, act, auth, flag in FIXED_SYNONYMS:
    rows[kind].append((syn, act, auth, flag))

for r in read_csv('units.csv'):
    kind = {'length': 'linunit', 'angle': 'angunit'}.get(r['type'])
    if kind and (kind, int(r['code'])) in held:
        add_by_code(kind, int(r['code']), r['name'])

for r in read_csv('ellipsoids.csv'):
    add_by_code('spheroid', int(r['code']), r['name'])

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


def current_first(records):
    return sorted(records, key=lambda r: (r.get('deprecated', '0') != '0', int(r['code'])))


def with_aliases(kind, files, alias_kind=None, keep=lambda r: True):
    records = [r for f in files for r in read_csv(f) if keep(r)]
    for r in current_first(records):
        code = int(r['code'])
        add_by_code(kind, code, r['name'])
        for alias in aliases.get((alias_kind, code), []):
            add_by_code(kind, code, alias)


with_aliases('geogcs', ['geographic_crs.csv'], 'geographic_crs', lambda r: r['type'] == 'geographic 2D')
with_aliases('projcs', ['projected_crs.csv'], 'projected_crs')
with_aliases('datum', ['geodetic_datums.csv'], 'geodetic_datums')
with_aliases('vdatum', ['vertical_datums.csv'], 'vertical_datums')
with_aliases('hvcoordsys', ['compound_crs.csv'], 'compound_crs')
with_aliases('geogtran', ['helmert_transformations.csv', 'grid_transformations.csv',
                          'other_transformations.csv'],
             keep=lambda r: ('geogtran', int(r['code'])) in held)

# ---------------------------------------------------------------- check
missing = [(kind, act) for kind in KINDS for _, act, _, _ in rows[kind] if ci_key(act) not in held_keys[kind]]
if missing:
    sys.exit('synonym rows name objects the built-in tables do not hold: %s' % missing[:20])


# ---------------------------------------------------------------- output
def sort_key(row):
    return (ci_key(row[0]), ci_key(row[2] or ''))


def q(s):
    return '"%s"' % s.replace('\\', '\\\\').replace('"', '\\"')


out = [pe_generated.banner('gen_synonyms.py', 'the EPSG extract (names and aliases), '
                          'tools/data/builtin_names.csv and the fixed rows of the generator').rstrip('\n'),
       '// The synonym tables, sorted by (written form, authority) under the',
       '// engine\'s name comparison.',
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
pe_generated.write('src/synonyms/synonym_tables_generated.cpp', '\n'.join(out) + '\n')
total = 0
for kind in KINDS:
    print('%-11s %6d' % (kind, counts[kind]))
    total += counts[kind]
print('%-11s %6d' % ('total', total))
print('registry names left out:')
for k, c in sorted(skipped.items()):
    print('  %6d  %s' % (c, k))
