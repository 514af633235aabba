"""The numbers of every spheroid the engine knows, from one place.

The spheroid validation list (gen_spheroids.py) snaps the numbers of a
spheroid read from WKT to its row; the built-in spheroid table
(gen_builtin_tables.py) gives the numbers of the spheroids that built-in
systems are made from. Both take their numbers from here, so that a built-in
system written as WKT reads back with the very same numbers.

Each name of tools/data/spheroid_names.txt is matched, in this order:
1. FIXED_SPHEROIDS: the engine's fixed rows (code, axis, inverse flattening),
   used as they stand even where the EPSG record gives more digits;
2. by EPSG code: ELLIPSOID_CODES pairs an engine name with the code of the
   EPSG record where the two spell the name differently;
3. by name: the EPSG record whose name equals the engine's name under the
   engine's name comparison (current records before deprecated ones);
4. by the defining parameters: DEFINING_PARAMETERS holds the published axis
   and inverse flattening of bodies that EPSG records under another name; the
   EPSG record with that axis and that inverse flattening (or semi-minor
   axis) gives code and numbers.
A name matched by none of these has no source and is left out.
"""
import collections
import os

from pe_db_names import ci_key, read_csv

HERE = os.path.dirname(os.path.abspath(__file__))

# name -> (code, semi-major axis in metres, inverse flattening; 0 for a sphere)
FIXED_SPHEROIDS = {
    'WGS_1984': (7030, 6378137.0, 298.257223563),
    'GRS_1980': (7019, 6378137.0, 298.257222101),
    'International_1924': (7022, 6378388.0, 297.0),
    'Airy_1830': (7001, 6377563.396, 299.3249646),
    'Bessel_1841': (7004, 6377397.155, 299.1528128),
    'Clarke_1866': (7008, 6378206.4, 294.9786982),
    'Sphere': (7035, 6371000.0, 0.0),
    'Sphere_KORVANE': (107008, 6370997.0, 0.0),
    'WGS_1984_Major_Auxiliary_Sphere': (7059, 6378137.0, 0.0),
}

# Engine name -> EPSG code where EPSG writes the same ellipsoid's name
# differently.
ELLIPSOID_CODES = {
    'ATS_1977': 7041,
    'Airy_Modified': 7002,
    'Australian': 7003,
    'Clarke_1880_Intl_Ft': 7055,
    'Clarke_1880_SGA': 7014,
    'Everest_1830': 7042,
    'Everest_Adjustment_1937': 7015,
    'Everest_Definition_1962': 7044,
    'Everest_Definition_1967': 7016,
    'Everest_Definition_1975': 7045,
    'Everest_Modified_1969': 7056,
    'GRS_1967_Truncated': 7050,
    'Indonesian': 7021,
    'Krasovsky_1940': 7024,
    'PZ_1990': 7054,
    'Sphere_Clarke_1866_Authalic': 7052,
    'Sphere_GRS_1980_Authalic': 7048,
    'Sphere_International_1924_Authalic': 7057,
    'WGS_1972': 7043,
}

# Engine name -> published (semi-major axis, inverse flattening) of bodies that
# EPSG records under another name or not at all. These numbers only identify
# the EPSG record; the numbers written come from that record.
DEFINING_PARAMETERS = {
    'International_1967': (6378160.0, 298.247167427),
    'NWL_10D': (6378135.0, 298.26),
    'WGS_1966': (6378145.0, 298.25),
    'Xian_1980': (6378140.0, 298.257),
    'Fischer_1960': (6378166.0, 298.3),
    'Fischer_1968': (6378150.0, 298.3),
    'Fischer_Modified': (6378155.0, 298.3),
    'Walbeck': (6376896.0, 302.78),
    'Sphere_EMEP': (6370000.0, 0.0),
}

Spheroid = collections.namedtuple('Spheroid', 'code name axis inverse_flattening how')


def flattening(inverse_flattening):
    return 0.0 if inverse_flattening == 0.0 else 1.0 / inverse_flattening


def spheroid_names():
    with open(os.path.join(HERE, 'data', 'spheroid_names.txt'), encoding='utf-8') as f:
        return [n.strip() for n in f if n.strip()]


def ellipsoids():
    """The EPSG ellipsoid records by code, current records first."""
    records = {int(r['code']): r for r in read_csv('ellipsoids.csv')}
    return dict(sorted(records.items(), key=lambda kv: (kv[1]['deprecated'] != '0', kv[0])))


def _same(x, y, tolerance):
    return abs(x - y) <= tolerance * max(1.0, abs(x), abs(y))


def _by_parameters(records, axis, inverse_flattening):
    for code, r in records.items():
        if not _same(float(r['semi_major_m']), axis, 1e-12):
            continue
        invf = float(r['inverse_flattening'])
        if inverse_flattening == 0.0 or invf == 0.0:
            if invf == inverse_flattening:
                return code
            continue
        b = axis * (1.0 - 1.0 / inverse_flattening)
        if _same(invf, inverse_flattening, 1e-12) or _same(float(r['semi_minor_m']), b, 1e-12):
            return code
    return None


def validation_rows(records=None):
    """(rows, missing): the spheroid validation list in the stored order of
    the names, and the names that no source gives numbers for."""
    records = ellipsoids() if records is None else records
    by_name = {}
    for code, r in records.items():
        by_name.setdefault(ci_key(r['name']), code)
    rows, missing = [], []
    for name in spheroid_names():
        if name in FIXED_SPHEROIDS:
            code, axis, invf = FIXED_SPHEROIDS[name]
            rows.append(Spheroid(code, name, axis, invf, 'fixed'))
            continue
        code, how = ELLIPSOID_CODES.get(name), 'code'
        if code is None:
            code, how = by_name.get(ci_key(name)), 'name'
        if code is None and name in DEFINING_PARAMETERS:
            code, how = _by_parameters(records, *DEFINING_PARAMETERS[name]), 'parameters'
        if code is None:
            missing.append(name)
            continue
        r = records[code]
        rows.append(Spheroid(code, name, float(r['semi_major_m']), float(r['inverse_flattening']), how))
    return rows, missing


def builtin_spheroids(records=None):
    """The built-in spheroid table: code -> Spheroid, one per EPSG record and
    one per fixed row that EPSG lacks. A record gets the name of the
    validation row matched to it by code or name (else None: the caller names
    it) and the numbers of that row, so both tables agree on every spheroid."""
    records = ellipsoids() if records is None else records
    rows, _ = validation_rows(records)
    direct = {}
    for row in rows:
        if row.how != 'parameters':
            direct.setdefault(row.code, row)
    out = {}
    for code, r in records.items():
        out[code] = direct.get(code) or Spheroid(code, None, float(r['semi_major_m']),
                                                 float(r['inverse_flattening']), 'name')
    for row in rows:
        if row.code not in out:
            out[row.code] = row
    return out
