#!/usr/bin/env python3
"""Generate the built-in definition tables of the projection engine's built-in
database (src/tables/tbl_*_generated.cpp, row types in src/tables/builtin_tables.h)
and tools/data/builtin_names.csv (every name the tables hold).

Sources, and no others:
- the EPSG extract (--epsg, else PE_EPSG_DIR, else ../shared/data/epsg beside
  the repository): units are matched by code, every other object comes from
  its registry record;
- the engine's own unit tables (src/unitlist/unit_tables.cpp: codes, names and
  factors of the linear, angular and area units);
- the spheroids of pe_spheroids.py: the names and numbers the spheroid
  validation list holds, so that both tables agree on every spheroid;
- the engine's fixed rows (OVERRIDES and the FIXED_* / ENGINE_* tables below).

Names follow tools/pe_db_names.py. Where the rule gives one name to two
objects of a kind, both keep it; the definition-string macro goes to the
current (not deprecated) object with the lowest code.

What is derived, and how:
- Code changes: the registry's supersession records of deprecated
  transformations (a current code keeps its own record); for
  every other kind a deprecated object is replaced by the one current object
  of the same kind with the same engine name, or (geographic systems) with
  the same datum. Linear units whose name appears twice in the unit table
  change from the engine's code to the registry's code of that name.
- Deprecated entries: every deprecated registry object; status 64 (dead)
  when it has a code change, else 32 (discontinued).
- Areas: each distinct bounding box of use becomes one area row. The world
  and the boxes of FIXED_AREAS keep their registry area codes; the others are
  numbered from 180001 upwards as the engine's own areas, without a name.
- Accuracy: the registry's accuracy of a transformation in metres, 999 when
  none is recorded; 0 for coordinate systems.
- Descriptions: the object's name without "GCS_" or "D_", underscores as
  blanks (the engine's own rows excepted).
- Catalogue folders (areainfo): "UTM/<geographic system>" or
  "Gauss Kruger/<geographic system>" for projected systems named so, else the
  region of the centre of the bounding box (REGIONS, a coarse partition of
  the globe).
- Parameters are stored in the units of the system: linear parameters in
  the projected system's unit, angles in the geographic system's unit.
  Registry methods map to the engine's projections in PROJECTION_METHODS; a
  projected system whose method has none is left out (counted on output).

Run from anywhere: python3 tools/gen_builtin_tables.py [--epsg DIR] [--out DIR]
"""
import collections
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_generated  # noqa: E402
from pe_db_names import (datum_name, gcs_name, plain_name, projcs_name,  # noqa: E402
                         read_csv, unit_display, vertcs_name)
from pe_spheroids import builtin_spheroids  # noqa: E402

pe_generated.setup(__doc__.splitlines()[0])


# ---------------------------------------------------------------- constants
T_GEOGCS, T_PROJCS, T_GEOXYZCS, T_VERTCS, T_HVCOORDSYS = 0x1, 0x2, 0x4, 0x8, 0x10
T_DATUM, T_VDATUM, T_GEOGTRAN, T_LINUNIT, T_ANGUNIT = 0x20, 0x40, 0x80, 0x100, 0x200
T_PRIMEM, T_SPHEROID, T_METHOD, T_HTMETHOD, T_PROJECTION = 0x400, 0x800, 0x1000, 0x2000, 0x4000
T_PARAMETER, T_VERTTRAN, T_VTMETHOD, T_AREAUNIT = 0x8000, 0x80000, 0x100000, 0x4000000

# Code ranges of the registry's authority (the engine's own ranges are not
# filled from the registry).
EPSG_RANGES = {
    'geogcs': [(1024, 6999)], 'projcs': [(1024, 6999), (20000, 32799)],
    'vertcs': [(1024, 6999)], 'hvcoordsys': [(5000, 7599)],
    'datum': [(1024, 1200), (6000, 6999)], 'vdatum': [(1024, 1999), (5100, 5299)],
    'geogtran': [(1024, 1999), (3800, 8899), (10085, 10099), (15483, 15486), (15493, 15497),
                 (15698, 15780), (15782, 15999)],
    'verttran': [(1024, 1999), (4400, 4499), (5100, 5599), (10000, 10084), (15781, 15781)],
    'spheroid': [(1024, 1999), (7000, 7399), (7600, 7999)], 'primem': [(8900, 8999)],
}


def in_ranges(kind, code):
    return any(lo <= code <= hi for lo, hi in EPSG_RANGES[kind])


# The engine's compiled lists (projection list, method lists, parameter list):
# only their codes and names are needed here, for macro names and
# descriptions. A test checks that they agree with the compiled lists.
PROJECTIONS = [
    (43043, 'Aitoff'), (43007, 'Albers'), (43032, 'Azimuthal_Equidistant'),
    (43132, 'Azimuthal_Equidistant_Auxiliary_Sphere'), (43017, 'Behrmann'),
    (43060, 'Berghaus_Star'), (43024, 'Bonne'), (43028, 'Cassini'), (43046, 'Craster_Parabolic'),
    (43055, 'Cube'), (43034, 'Cylindrical_Equal_Area'), (43038, 'Double_Stereographic'),
    (43015, 'Eckert_I'), (43014, 'Eckert_II'), (43013, 'Eckert_III'), (43012, 'Eckert_IV'),
    (43112, 'Eckert_IV_Auxiliary_Sphere'), (43011, 'Eckert_V'), (43010, 'Eckert_VI'),
    (43110, 'Eckert_VI_Auxiliary_Sphere'), (43027, 'Equidistant_Conic'),
    (43002, 'Equidistant_Cylindrical'), (43102, 'Equidistant_Cylindrical_Auxiliary_Sphere'),
    (43061, 'Equidistant_Cylindrical_Ellipsoidal'), (43045, 'Flat_Polar_Quartic'),
    (43052, 'Fuller'), (43016, 'Gall_Stereographic'), (43005, 'Gauss_Kruger'),
    (43047, 'Gnomonic'), (43147, 'Gnomonic_Auxiliary_Sphere'), (43059, 'Goode_Homolosine'),
    (43044, 'Hammer_Aitoff'), (43037, 'Hotine_Oblique_Mercator_Azimuth_Center'),
    (43036, 'Hotine_Oblique_Mercator_Azimuth_Natural_Origin'),
    (43035, 'Hotine_Oblique_Mercator_Two_Point_Center'),
    (43025, 'Hotine_Oblique_Mercator_Two_Point_Natural_Origin'), (43064, 'IGAC_Plano_Cartesiano'),
    (43039, 'Krovak'), (43063, 'Laborde_Oblique_Mercator'), (43033, 'Lambert_Azimuthal_Equal_Area'),
    (43133, 'Lambert_Azimuthal_Equal_Area_Auxiliary_Sphere'), (43020, 'Lambert_Conformal_Conic'),
    (43058, 'Local'), (43023, 'Loximuthal'), (43004, 'Mercator'), (43104, 'Mercator_Auxiliary_Sphere'),
    (43003, 'Miller_Cylindrical'), (43103, 'Miller_Cylindrical_Auxiliary_Sphere'), (43009, 'Mollweide'),
    (43109, 'Mollweide_Auxiliary_Sphere'), (43040, 'New_Zealand_Map_Grid'),
    (43062, 'Ney_Modified_Conic'), (43041, 'Orthographic'), (43141, 'Orthographic_Auxiliary_Sphere'),
    (43001, 'Plate_Carree'), (43021, 'Polyconic'), (43022, 'Quartic_Authalic'),
    (43054, 'Rectified_Skew_Orthomorphic_Center'), (43053, 'Rectified_Skew_Orthomorphic_Natural_Origin'),
    (43030, 'Robinson'), (43057, 'Robinson_KORVANE'), (43008, 'Sinusoidal'), (43026, 'Stereographic'),
    (43126, 'Stereographic_Auxiliary_Sphere'), (43050, 'Stereographic_North_Pole'),
    (43051, 'Stereographic_South_Pole'), (43048, 'Times'), (43006, 'Transverse_Mercator'),
    (43056, 'Transverse_Mercator_Complex'), (43031, 'Two_Point_Equidistant'),
    (43029, 'Van_der_Grinten_I'), (43129, 'Van_der_Grinten_I_Auxiliary_Sphere'),
    (43049, 'Vertical_Near_Side_Perspective'), (43018, 'Winkel_I'), (43019, 'Winkel_II'),
    (43042, 'Winkel_Tripel'),
]
METHODS = [(109607, 'Bursa_Wolf'), (9607, 'Coordinate_Frame'), (9603, 'Geocentric_Translation'),
           (9619, 'Geographic_2D_Offset'), (109613, 'HARN'), (9601, 'Longitude_Rotation'),
           (9604, 'Molodensky'), (9605, 'Molodensky_Abridged'), (9636, 'Molodensky_Badekas'),
           (9613, 'NADCON'), (9615, 'NTv2'), (109600, 'Null'), (9606, 'Position_Vector'),
           (109601, 'Unit_Change')]
HTMETHODS = [(119625, '2D_Projective_Parametric'), (119624, 'Affine_Parametric')]
VTMETHODS = [(129861, 'EGM84'), (129961, 'EGM84_Natural_Spline'), (129661, 'EGM96'),
             (129761, 'EGM96_Natural_Spline'), (129665, 'GEOID'), (129658, 'VERTCON'),
             (129600, 'VTGridFile'), (129616, 'Vertical_Offset'), (129657, 'Vertical_Offset_and_Slope')]
PARAMETERS_WITH_SLOTS = [
    (100001, 'False_Easting', 0), (100002, 'False_Northing', 1), (100003, 'Scale_Factor', 5),
    (100004, 'Azimuth', 7), (100005, 'Height', 15), (100006, 'Vertical_Shift', 0),
    (100007, 'Direction', 1), (100010, 'Central_Meridian', 2), (100011, 'Longitude_Of_Origin', 2),
    (100012, 'Longitude_Of_Center', 10), (100013, 'Longitude_Of_1st_Point', 8),
    (100014, 'Longitude_Of_2nd_Point', 9), (100020, 'Central_Parallel', 6),
    (100021, 'Latitude_Of_Origin', 6), (100022, 'Latitude_Of_Center', 11),
    (100023, 'Latitude_Of_1st_Point', 3), (100024, 'Latitude_Of_2nd_Point', 4),
    (100025, 'Standard_Parallel_1', 3), (100026, 'Standard_Parallel_2', 4),
    (100027, 'Pseudo_Standard_Parallel_1', 3), (100035, 'Auxiliary_Sphere_Type', 12),
    (100036, 'Option', 15), (100037, 'X_Scale', 12), (100038, 'Y_Scale', 13),
    (100039, 'XY_Plane_Rotation', 14), (100040, 'X_Axis_Translation', 0),
    (100041, 'Y_Axis_Translation', 1), (100042, 'Z_Axis_Translation', 2),
    (100043, 'X_Axis_Rotation', 3), (100044, 'Y_Axis_Rotation', 4), (100045, 'Z_Axis_Rotation', 5),
    (100046, 'Scale_Difference', 6), (100047, 'Dataset_', 15),
    (100048, 'X_Coordinate_of_Rotation_Origin', 7), (100049, 'Y_Coordinate_of_Rotation_Origin', 8),
    (100050, 'Z_Coordinate_of_Rotation_Origin', 9), (100051, 'Longitude_Offset', 10),
    (100052, 'Latitude_Offset', 11), (100060, 'Vertical_Offset', 0),
    (100061, 'Latitude_Of_Evaluation', 6), (100062, 'Longitude_Of_Evaluation', 2),
    (100063, 'Inclination_North', 13), (100064, 'Inclination_East', 14),
    (100065, 'Interpolation_Type', 12),
]
PARAMETERS = [(c, n) for c, n, _ in PARAMETERS_WITH_SLOTS]
SLOT = {c: s for c, _, s in PARAMETERS_WITH_SLOTS}
PARM = {name: code for code, name in PARAMETERS}
# Parameter kinds, for unit conversion.
LINEAR_PARMS = {'False_Easting', 'False_Northing', 'Height'}
ANGULAR_PARMS = {'Azimuth', 'Central_Meridian', 'Longitude_Of_Origin', 'Longitude_Of_Center',
                 'Latitude_Of_Origin', 'Latitude_Of_Center', 'Standard_Parallel_1',
                 'Standard_Parallel_2', 'Pseudo_Standard_Parallel_1', 'XY_Plane_Rotation'}

# ---------------------------------------------------------------- overrides
OVERRIDES = {
    ('geogcs', 4326): 'GCS_WGS_1984',
    ('datum', 6326): 'D_WGS_1984',
    ('datum', 6713): 'D_Ayabelle',
    ('datum', 6282): 'D_Pointe_Noire',
    ('projcs', 3857): 'WGS_1984_Web_Mercator_Auxiliary_Sphere',
}
MACRO_OVERRIDES = {('projcs', 3857): 'PE_PCS_WGS_1984_WEB_MERCATOR_AUXSPHERE'}
DESC_OVERRIDES = {}
PRIMEM_VALUES = {8903: 2.337229166666667}
# The engine's own transformations (codes outside the registry's ranges).
ENGINE_GEOGTRANS = [(108472, 'RGNC_1991_To_NEA74_Noumea_NTv2', 4645, 4644, 9615,
                     'Dataset_france/RGNC1991_NEA74Noumea', [])]
# The engine's own projected systems replaced by registry codes.
ENGINE_CODECHANGES = {'projcs': [(102100, 3857)]}
# Older macro names accepted when reading (never written).
LEGACY_MACRO_ALIASES = [('geogcs', 'PE_GCS_CARTHAGE_DEGREE', 4223), ('geogcs', 'PE_GCS_REUNION', 4626),
                  ('angunit', 'PE_U_MINUTE', 9103)]
# Boxes of use that keep their registry area code and name.
FIXED_AREAS = {(-90.0, 90.0, -180.0, 180.0): (1262, 'World'),
                (0.0, 84.0, 12.0, 18.0): (2064, 'World - N hemisphere - 12~E to 18~E - by country')}
# Display texts and abbreviations of the units that have fixed ones; the
# others are derived from their names (unit_display). An area unit paired
# with a linear unit takes "Square " and "sq " before the linear unit's texts.
FIXED_UNIT_TEXTS = {
    # angular
    'Milliarcsecond': ('Milliarcsecond', 'Milliarcseconds', 'msec'),
    'Radian': ('Radian', 'Radians', 'rad'),
    'Degree': ('Degree', 'Degrees', 'deg'),
    'Arcminute': ('Arcminute', 'Arcminutes', 'min'),
    'Arcsecond': ('Arcsecond', 'Arcseconds', 'sec'),
    'Grad': ('Grad', 'Grads', 'gr'),
    'Gon': ('Gon', 'Gons', 'g'),
    'Microradian': ('Microradian', 'Microradians', 'urad'),
    'Minute_Centesimal': ('Centesimal Minute', 'Centesimal Minutes', 'c'),
    'Second_Centesimal': ('Centesimal Second', 'Centesimal Seconds', 'cc'),
    'Mil_6400': ('Mil 6400', 'Mils 6400', 'mil6400'),
    # linear
    'Millimeter': ('Millimeter', 'Millimeters', 'mm'),
    'Meter': ('Meter', 'Meters', 'm'),
    'Foot': ('Foot', 'Feet', 'ft'),
    'Foot_US': ('US Survey Foot', 'US Survey Feet', 'ftUS'),
    'Nautical_Mile': ('Nautical Mile', 'Nautical Miles', 'NM'),
    'Kilometer': ('Kilometer', 'Kilometers', 'km'),
    '150_Kilometers': ('150-Kilometer', '150-Kilometers', '150km'),
    # area units without a linear counterpart
    'Hectare': ('Hectare', 'Hectares', 'ha'),
    'Acre': ('Acre', 'Acres', 'ac'),
    'Acre_US': ('US Acre', 'US Acres', 'acUS'),
    'Are': ('Are', 'Ares', 'a'),
}
# Abbreviations of further linear units, where the name alone does not give one.
UNIT_ABBR = {'Centimeter': 'cm', 'Decimeter': 'dm', 'Yard': 'yd', 'Statute_Mile': 'mi', 'Inch': 'in'}
AUX_SPHERE_MERCATOR = 0.0

# ---------------------------------------------------------------- utilities
dropped = collections.Counter()


def num(x):
    if x is None or x == '':
        return None
    return float(x)


def cstr(text):
    if text is None:
        return 'nullptr'
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def dbl(x):
    r = repr(float(x))
    return r if ('.' in r or 'e' in r or 'inf' in r or 'nan' in r) else r + '.0'


def parse_parms(text):
    out = []
    for item in filter(None, text.split(';')):
        code, rest = item.split(':', 1)
        name_value, unit = rest.rsplit(':', 1)
        _, value = name_value.rsplit('=', 1)
        out.append((int(code), float(value), int(unit) if unit else 0))
    return out


# ---------------------------------------------------------------- units
def engine_units():
    with open(pe_generated.source_input('src/unitlist/unit_tables.cpp'), encoding='utf-8') as f:
        text = f.read()
    tables = {}
    for kind in ('angunit', 'linunit', 'areaunit'):
        body = text[text.index(kind + '_table[] = {'):]
        body = body[:body.index('{0, nullptr')]
        rows = []
        for code, name, factor in re.findall(r'\{(\d+), "([^"]+)", ([^}]+?)\}', body):
            factor = factor.strip()
            m = re.match(r'SQ\((.+)\)$', factor)
            value = float(m.group(1)) ** 2 if m else float(factor)
            rows.append((int(code), name, value))
        tables[kind] = rows
    return tables


UNITS = engine_units()
unit_factor = {}
for kind in ('angunit', 'linunit'):
    for code, name, f in UNITS[kind]:
        unit_factor[code] = f
ANG_DEGREE_CODES = {9122, 9107, 9108, 9110, 9111, 9115, 9116, 9117, 9118, 9119, 9120, 9121}
reg_units = {int(r['code']): r for r in read_csv('units.csv')}


def factor_of(code):
    if code in ANG_DEGREE_CODES:
        return unit_factor[9102]
    if code in unit_factor:
        return unit_factor[code]
    r = reg_units.get(code)
    return float(r['factor_to_base']) if r and r['factor_to_base'] else None


objects = {k: {} for k in ('geogcs', 'projcs', 'vertcs', 'hvcoordsys', 'datum', 'vdatum', 'geogtran',
                           'verttran', 'angunit', 'linunit', 'areaunit', 'primem', 'spheroid')}
deprecated = {k: set() for k in objects}
codechanges = {k: [] for k in objects}
extents = {}   # (kind, code) -> (w, s, e, n)
accuracy = {}  # (kind, code) -> metres

# Units: one data row per code. A name that stands twice keeps both rows, each
# found by its own code; a search by name finds the first.
for kind in ('angunit', 'linunit', 'areaunit'):
    for code, name, f in UNITS[kind]:
        if name in FIXED_UNIT_TEXTS:
            disp, plural, abbr = FIXED_UNIT_TEXTS[name]
        else:
            disp, plural = unit_display(name)
            abbr = UNIT_ABBR.get(name, '')
        objects[kind][code] = {'name': name, 'display': disp, 'plural': plural,
                               'abbr': abbr, 'factor': f, 'related': 0}
lin_by_name = {}
for c, o in objects['linunit'].items():
    lin_by_name.setdefault(o['name'], c)
area_by_name = {}
for c, o in objects['areaunit'].items():
    area_by_name.setdefault(o['name'], c)
for code, o in objects['linunit'].items():
    o['related'] = area_by_name.get('Square_' + o['name'], 0)
for code, o in objects['areaunit'].items():
    n = o['name']
    lin = lin_by_name.get(n[len('Square_'):], 0) if n.startswith('Square_') else 0
    o['related'] = lin
    if lin and n not in FIXED_UNIT_TEXTS:
        base = objects['linunit'][lin]
        o['display'] = 'Square ' + base['display']
        o['plural'] = 'Square ' + base['plural']
        o['abbr'] = 'sq ' + base['abbr'] if base['abbr'] else ''

# ---------------------------------------------------------------- spheroids
ellipsoid_records = {int(r['code']): r for r in read_csv('ellipsoids.csv')}
for code, sph in builtin_spheroids().items():
    r = ellipsoid_records.get(code)
    if r and not in_ranges('spheroid', code):
        dropped['spheroid: code outside the registry ranges'] += 1
        continue
    invf = sph.inverse_flattening
    objects['spheroid'][code] = {'name': sph.name or plain_name(r['name']), 'axis': sph.axis,
                                 'flat': 0.0 if invf == 0 else 1.0 / invf}
    if r and r['deprecated'] != '0':
        deprecated['spheroid'].add(code)

for r in read_csv('prime_meridians.csv'):
    code = int(r['code'])
    objects['primem'][code] = {'name': plain_name(r['name']),
                               'lon': PRIMEM_VALUES.get(code, float(r['longitude_deg']))}
    if r['deprecated'] != '0':
        deprecated['primem'].add(code)

# ---------------------------------------------------------------- datums
datum_primem = {}
for r in read_csv('geodetic_datums.csv'):
    code = int(r['code'])
    if not in_ranges('datum', code):
        dropped['datum: code outside the registry ranges'] += 1
        continue
    sph = int(r['ellipsoid_code'])
    if sph not in objects['spheroid']:
        dropped['datum: spheroid not in the tables'] += 1
        continue
    objects['datum'][code] = {'name': OVERRIDES.get(('datum', code)) or datum_name(r['name']),
                              'spheroid': sph}
    datum_primem[code] = int(r['prime_meridian_code'] or 8901)
    if r['deprecated'] != '0':
        deprecated['datum'].add(code)

for r in read_csv('vertical_datums.csv'):
    code = int(r['code'])
    if not in_ranges('vdatum', code):
        dropped['vdatum: code outside the registry ranges'] += 1
        continue
    objects['vdatum'][code] = {'name': plain_name(r['name'])}
    if r['deprecated'] != '0':
        deprecated['vdatum'].add(code)


def box(r):
    vals = [num(r.get(k)) for k in ('west', 'south', 'east', 'north')]
    return None if None in vals else tuple(vals)


# ---------------------------------------------------------------- geographic
for r in read_csv('geographic_crs.csv'):
    if r['type'] != 'geographic 2D':
        continue
    code = int(r['code'])
    if not in_ranges('geogcs', code):
        dropped['geogcs: code outside the registry ranges'] += 1
        continue
    datum = int(r['datum_code'])
    if datum not in objects['datum']:
        dropped['geogcs: datum not in the tables'] += 1
        continue
    unit = int(r['angular_unit_code'])
    unit = 9102 if unit in ANG_DEGREE_CODES else unit
    if unit not in objects['angunit']:
        dropped['geogcs: angular unit not in the tables'] += 1
        continue
    objects['geogcs'][code] = {'name': OVERRIDES.get(('geogcs', code)) or gcs_name(r['name']),
                               'datum': datum, 'primem': datum_primem[datum], 'unit': unit,
                               'reg_name': r['name']}
    if r['deprecated'] != '0':
        deprecated['geogcs'].add(code)
    if box(r):
        extents[('geogcs', code)] = box(r)

# ---------------------------------------------------------------- projected
def lat_ts_from_k0(k0, e2):
    s2 = (1.0 - k0 * k0) / (1.0 - k0 * k0 * e2)
    return math.degrees(math.asin(math.sqrt(max(0.0, s2))))


def map_projection(method, p, e2):
    """(projection code, {engine parameter name: (value, registry unit)}) or None."""
    g = lambda c: p.get(c)  # noqa: E731
    out = {}

    def put(name, code):
        if code in p:
            out[name] = p[code]

    put('False_Easting', 8806)
    put('False_Northing', 8807)
    if method in (9807, 1111):
        put('Central_Meridian', 8802); put('Scale_Factor', 8805); put('Latitude_Of_Origin', 8801)
        return 43006, out
    if method in (9801,):
        put('Central_Meridian', 8802)
        out['Standard_Parallel_1'] = p[8801]
        put('Scale_Factor', 8805); put('Latitude_Of_Origin', 8801)
        return 43020, out
    if method in (9802, 1051):
        put('False_Easting', 8826); put('False_Northing', 8827)
        put('Central_Meridian', 8822); put('Standard_Parallel_1', 8823)
        put('Standard_Parallel_2', 8824)
        out['Scale_Factor'] = p[1038] if 1038 in p else (1.0, 9201)
        put('Latitude_Of_Origin', 8821)
        return 43020, out
    if method in (9804, 9841):
        if g(8801) and g(8801)[0] != 0.0:
            return None
        put('Central_Meridian', 8802)
        k0 = p[8805][0] if 8805 in p else 1.0
        out['Standard_Parallel_1'] = (lat_ts_from_k0(k0, e2 if method == 9804 else 0.0), 9102)
        return 43004, out
    if method == 9805:
        put('Central_Meridian', 8802); put('Standard_Parallel_1', 8823)
        return 43004, out
    if method == 1024:
        put('Central_Meridian', 8802)
        out['Standard_Parallel_1'] = p.get(8801, (0.0, 9102))
        out['Auxiliary_Sphere_Type'] = (AUX_SPHERE_MERCATOR, 9201)
        return 43104, out
    if method == 9806:
        put('Central_Meridian', 8802); out['Scale_Factor'] = (1.0, 9201)
        put('Latitude_Of_Origin', 8801)
        return 43028, out
    if method == 9809:
        put('Central_Meridian', 8802); put('Scale_Factor', 8805); put('Latitude_Of_Origin', 8801)
        return 43038, out
    if method == 9810:
        put('Central_Meridian', 8802); put('Scale_Factor', 8805); put('Latitude_Of_Origin', 8801)
        return 43026, out
    if method == 9829:
        put('Central_Meridian', 8833); put('Standard_Parallel_1', 8832)
        return (43050 if p[8832][0] > 0 else 43051), out
    if method == 9811:
        put('Longitude_Of_Origin', 8802); put('Latitude_Of_Origin', 8801)
        return 43040, out
    if method in (9812, 9815):
        if method == 9815:
            put('False_Easting', 8816); put('False_Northing', 8817)
        put('Scale_Factor', 8815); put('Azimuth', 8813)
        put('Longitude_Of_Center', 8812); put('Latitude_Of_Center', 8811)
        rectified = p.get(8814)
        skew = rectified is not None and abs(rectified[0] - p[8813][0]) > 1e-12
        if skew:
            out['XY_Plane_Rotation'] = rectified
            return (43053 if method == 9812 else 43054), out
        return (43036 if method == 9812 else 43037), out
    if method == 9813:
        put('Scale_Factor', 8815); put('Azimuth', 8813)
        put('Longitude_Of_Center', 8812); put('Latitude_Of_Center', 8811)
        return 43063, out
    if method in (9819, 1041):
        put('Pseudo_Standard_Parallel_1', 8818); put('Scale_Factor', 8819)
        put('Azimuth', 1036); put('Longitude_Of_Center', 8833); put('Latitude_Of_Center', 8811)
        north = method == 1041
        out['X_Scale'] = (-1.0 if north else 1.0, 9201)
        out['Y_Scale'] = (1.0, 9201)
        out['XY_Plane_Rotation'] = (90.0 if north else 0.0, 9102)
        return 43039, out
    if method == 1052:
        put('Longitude_Of_Center', 8802); put('Latitude_Of_Center', 8801); put('Height', 1039)
        return 43064, out
    if method == 9818:
        put('Central_Meridian', 8802); put('Latitude_Of_Origin', 8801)
        return 43021, out
    if method in (9820, 1027):
        put('Central_Meridian', 8802); put('Latitude_Of_Origin', 8801)
        return 43033, out
    if method == 9822:
        put('False_Easting', 8826); put('False_Northing', 8827)
        put('Central_Meridian', 8822); put('Standard_Parallel_1', 8823)
        put('Standard_Parallel_2', 8824); put('Latitude_Of_Origin', 8821)
        return 43007, out
    if method in (1029, 9823):
        put('Central_Meridian', 8802)
        out['Standard_Parallel_1'] = p.get(8823, p.get(8801, (0.0, 9102)))
        return 43002, out
    if method in (1028, 9842):
        out['Central_Meridian'] = p.get(8802, p.get(8822, (0.0, 9102)))
        out['Standard_Parallel_1'] = p.get(8823, p.get(8801, (0.0, 9102)))
        return 43061, out
    if method in (9834, 9835):
        put('Central_Meridian', 8802); put('Standard_Parallel_1', 8823)
        return 43034, out
    return None


method_names = {}
left_out_methods = collections.Counter()
projcs_parms = {}
for r in read_csv('projected_crs.csv'):
    code = int(r['code'])
    method = int(r['method_code'])
    method_names[method] = r['method_name']
    if not in_ranges('projcs', code):
        dropped['projcs: code outside the registry ranges'] += 1
        continue
    base = int(r['base_crs_code'])
    if base not in objects['geogcs']:
        dropped['projcs: base geographic system not in the tables'] += 1
        continue
    unit = int(r['linear_unit_code'])
    if unit not in objects['linunit']:
        dropped['projcs: linear unit not in the tables'] += 1
        continue
    gcs = objects['geogcs'][base]
    sph = objects['spheroid'][objects['datum'][gcs['datum']]['spheroid']]
    e2 = (2.0 - sph['flat']) * sph['flat']
    p = {c: (v, u) for c, v, u in parse_parms(r['parameters'])}
    mapped = map_projection(method, p, e2)
    if mapped is None:
        left_out_methods[(method, r['method_name'])] += 1
        continue
    prj, parms = mapped
    entries = []
    ang = factor_of(gcs['unit'])
    lin = factor_of(unit)
    for pname, (value, vunit) in parms.items():
        if pname in LINEAR_PARMS:
            value = value * factor_of(vunit) / lin if vunit else value
        elif pname in ANGULAR_PARMS:
            value = value * factor_of(vunit) / ang if vunit else value
        entries.append((PARM[pname], value))
    entries.sort(key=lambda e: SLOT[e[0]])
    objects['projcs'][code] = {'name': OVERRIDES.get(('projcs', code)) or projcs_name(r['name']),
                               'geogcs': base, 'projection': prj, 'unit': unit}
    projcs_parms[code] = entries
    if r['deprecated'] != '0':
        deprecated['projcs'].add(code)
    if box(r):
        extents[('projcs', code)] = box(r)

# ---------------------------------------------------------------- vertical
for r in read_csv('vertical_crs.csv'):
    code = int(r['code'])
    if not in_ranges('vertcs', code):
        dropped['vertcs: code outside the registry ranges'] += 1
        continue
    datum = int(r['datum_code'])
    unit = int(r['linear_unit_code'])
    if datum not in objects['vdatum']:
        dropped['vertcs: vertical datum not in the tables'] += 1
        continue
    if unit not in objects['linunit']:
        dropped['vertcs: linear unit not in the tables'] += 1
        continue
    objects['vertcs'][code] = {'name': vertcs_name(r['name']), 'datum': datum, 'unit': unit,
                               'shift': 0.0, 'direction': -1.0 if r['axis_direction'] == 'down' else 1.0}
    if r['deprecated'] != '0':
        deprecated['vertcs'].add(code)
    if box(r):
        extents[('vertcs', code)] = box(r)

for r in read_csv('compound_crs.csv'):
    code = int(r['code'])
    if not in_ranges('hvcoordsys', code):
        dropped['hvcoordsys: code outside the registry ranges'] += 1
        continue
    h, v = int(r['horizontal_crs_code']), int(r['vertical_crs_code'])
    hkind = 'geogcs' if h in objects['geogcs'] else 'projcs' if h in objects['projcs'] else None
    if hkind is None or v not in objects['vertcs']:
        dropped['hvcoordsys: component not in the tables'] += 1
        continue
    objects['hvcoordsys'][code] = {'name': projcs_name(r['name']), 'hcs': h, 'vcs': v}
    if r['deprecated'] != '0':
        deprecated['hvcoordsys'].add(code)
    if (hkind, h) in extents:
        extents[('hvcoordsys', code)] = extents[(hkind, h)]

# ---------------------------------------------------------------- transformations
# The registry's position-vector Molodensky-Badekas (1063) becomes the
# engine's one Molodensky_Badekas, whose rotations are coordinate-frame: its
# angles are negated, as Position_Vector negates them.
GEOG_METHODS = {9603: 9603, 9606: 9606, 9607: 9607, 9604: 9604, 9605: 9605, 9613: 9613, 9615: 9615,
                9601: 9601, 9619: 9619, 9618: 9619, 9636: 9636, 1063: 9636}
VERT_METHODS = {9616: 129616, 1046: 129657, 9658: 129658}
geogtran_parms = {}
verttran_parms = {}
left_out_trans = collections.Counter()


def variant(name):
    m = re.search(r'\((\d+)\)\s*$', name)
    return int(m.group(1)) if m else 1


def dataset(grid):
    first = grid.split(';')[0].strip()
    return 'Dataset_' + re.sub(r'\.[^./]*$', '', os.path.basename(first))


def tran_name(src, tgt, reg):
    name = '%s_To_%s' % (objects['geogcs'][src]['name'][4:], objects['geogcs'][tgt]['name'][4:])
    n = variant(reg)
    return (name + ('_%d' % n if n > 1 else ''))[:79]


def vert_tran_name(src, tgt, reg):
    name = '%s_To_%s' % (objects['vertcs'][src]['name'], objects['vertcs'][tgt]['name'])
    n = variant(reg)
    return (name + ('_%d' % n if n > 1 else ''))[:79]


def add_geogtran(r, method, entries, ds):
    code = int(r['code'])
    src, tgt = int(r['source_crs_code']), int(r['target_crs_code'])
    objects['geogtran'][code] = {'name': tran_name(src, tgt, r['name']), 'gcs1': src, 'gcs2': tgt,
                                 'method': method, 'dataset': ds}
    geogtran_parms[code] = entries
    acc = num(r.get('accuracy_m'))
    accuracy[('geogtran', code)] = acc if acc is not None else 999.0
    if r['deprecated'] != '0':
        deprecated['geogtran'].add(code)
    if box(r):
        extents[('geogtran', code)] = box(r)


def add_verttran(r, method, entries, ds):
    code = int(r['code'])
    src, tgt = int(r['source_crs_code']), int(r['target_crs_code'])
    objects['verttran'][code] = {'name': vert_tran_name(src, tgt, r['name']), 'gcs': 0, 'vcs1': src,
                                 'vcs2': tgt, 'method': method, 'dataset': ds}
    verttran_parms[code] = entries
    acc = num(r.get('accuracy_m'))
    accuracy[('verttran', code)] = acc if acc is not None else 999.0
    if r['deprecated'] != '0':
        deprecated['verttran'].add(code)
    if box(r):
        extents[('verttran', code)] = box(r)


ARCSEC = {9104: 1.0, 9102: 3600.0, 9101: 3600.0 * 180.0 / math.pi}


def helmert_entries(r, method):
    """The parameters of a geocentric method: method is the engine's, the
    record's own method code tells a position-vector Molodensky-Badekas."""
    out = []
    for key, pname in (('tx', 'X_Axis_Translation'), ('ty', 'Y_Axis_Translation'),
                       ('tz', 'Z_Axis_Translation')):
        out.append((PARM[pname], float(r[key] or 0.0)))
    if method in (9606, 9607, 9636):
        sign = -1.0 if int(r['method_code']) == 1063 else 1.0
        for key, pname in (('rx', 'X_Axis_Rotation'), ('ry', 'Y_Axis_Rotation'), ('rz', 'Z_Axis_Rotation')):
            out.append((PARM[pname], sign * float(r[key] or 0.0) + 0.0))
        out.append((PARM['Scale_Difference'], float(r['scale_ppm'] or 0.0)))
    if method == 9636:
        for key, pname in (('px', 'X_Coordinate_of_Rotation_Origin'), ('py', 'Y_Coordinate_of_Rotation_Origin'),
                           ('pz', 'Z_Coordinate_of_Rotation_Origin')):
            out.append((PARM[pname], float(r[key])))
    return out


def rotation_rest(r):
    """Degrees a registry longitude rotation adds beyond the difference of
    the two systems' prime meridians."""
    (pc, v, u), = [p for p in parse_parms(r['parameters']) if p[0] == 8602]
    offset = math.degrees(v * factor_of(u))
    g1, g2 = objects['geogcs'][int(r['source_crs_code'])], objects['geogcs'][int(r['target_crs_code'])]
    return offset - (objects['primem'][g1['primem']]['lon'] - objects['primem'][g2['primem']]['lon'])


def plain_rotation(r):
    """Longitude_Rotation takes its offset from the two prime meridians and
    joins the two systems of one datum only; a registry rotation that is not
    that (an offset of its own, or two datums) becomes a geographic offset
    of the rest, which converts it exactly."""
    g1, g2 = objects['geogcs'][int(r['source_crs_code'])], objects['geogcs'][int(r['target_crs_code'])]
    same_datum = objects['datum'][g1['datum']]['name'] == objects['datum'][g2['datum']]['name']
    return same_datum and abs(rotation_rest(r)) <= 1e-8


for fname in ('helmert_transformations.csv', 'grid_transformations.csv', 'other_transformations.csv'):
    for r in read_csv(fname):
        code = int(r['code'])
        method = int(r['method_code'])
        src, tgt = int(r['source_crs_code']), int(r['target_crs_code'])
        if method in VERT_METHODS:
            if not in_ranges('verttran', code):
                dropped['verttran: code outside the registry ranges'] += 1
                continue
            if src not in objects['vertcs'] or tgt not in objects['vertcs']:
                dropped['verttran: vertical system not in the tables'] += 1
                continue
            entries, ds = [], ''
            if method == 9658:
                ds = dataset(r['grid_name'])
            else:
                for pc, v, u in parse_parms(r['parameters']):
                    if pc == 8603:
                        entries.append((PARM['Vertical_Offset'], v * (factor_of(u) or 1.0)))
                    elif pc == 8730:
                        entries.append((PARM['Inclination_North'], v))
                    elif pc == 8731:
                        entries.append((PARM['Inclination_East'], v))
                    elif pc == 8617:
                        entries.append((PARM['Latitude_Of_Evaluation'], v))
                    elif pc == 8618:
                        entries.append((PARM['Longitude_Of_Evaluation'], v))
            entries.sort(key=lambda e: SLOT[e[0]])
            add_verttran(r, VERT_METHODS[method], entries, ds)
            continue
        if src not in objects['geogcs'] or tgt not in objects['geogcs']:
            left_out_trans['not between two geographic 2D systems of the tables'] += 1
            continue
        if method in (9636, 1063) and not (r['px'] and r['py'] and r['pz']):
            left_out_trans['Molodensky-Badekas without its rotation origin'] += 1
            continue
        if method not in GEOG_METHODS:
            left_out_trans['method %d %s' % (method, r['method_name'])] += 1
            continue
        if not in_ranges('geogtran', code):
            dropped['geogtran: code outside the registry ranges'] += 1
            continue
        m = GEOG_METHODS[method]
        if m == 9601 and not plain_rotation(r):
            m = 9619
        entries, ds = [], ''
        if m in (9603, 9606, 9607, 9604, 9605, 9636):
            entries = helmert_entries(r, m)
        elif m in (9613, 9615):
            ds = dataset(r['grid_name'])
        else:
            for pc, v, u in parse_parms(r['parameters']):
                if pc == 8601:
                    entries.append((PARM['Latitude_Offset'], v * ARCSEC.get(u, 1.0)))
                elif pc == 8602:
                    if method == 9601 and m == 9619:
                        entries.append((PARM['Latitude_Offset'], 0.0))
                        entries.append((PARM['Longitude_Offset'], rotation_rest(r) * 3600.0))
                    elif m == 9619:
                        entries.append((PARM['Longitude_Offset'], v * ARCSEC.get(u, 1.0)))
                    else:
                        gunit = objects['geogcs'][src]['unit']
                        entries.append((PARM['Longitude_Offset'], v * factor_of(u) / factor_of(gunit)))
        entries.sort(key=lambda e: SLOT[e[0]])
        add_geogtran(r, m, entries, ds)
for r in read_csv('concatenated_operations.csv'):
    left_out_trans['concatenated operation'] += 1

for code, name, g1, g2, method, ds, entries in ENGINE_GEOGTRANS:
    objects['geogtran'][code] = {'name': name, 'gcs1': g1, 'gcs2': g2, 'method': method, 'dataset': ds}
    geogtran_parms[code] = entries

# The Molodensky-Badekas records joined the tables after every other kind:
# one whose name another transformation already answers to takes its code
# instead, so that no name held before changes.
held = collections.Counter(o['name'].lower() for o in objects['geogtran'].values() if o['method'] != 9636)
for code, o in objects['geogtran'].items():
    if o['method'] == 9636 and held[o['name'].lower()] > 0:
        o['name'] = ('%s_%d' % (o['name'], code))[:79]

# Transformation names must tell the rows apart: a repeated name gets the code.
for kind in ('geogtran', 'verttran'):
    seen = collections.Counter(o['name'].lower() for o in objects[kind].values())
    for code, o in objects[kind].items():
        if seen[o['name'].lower()] > 1:
            o['name'] = ('%s_%d' % (o['name'], code))[:79]

# ---------------------------------------------------------------- code changes
for r in read_csv('supersessions.csv'):
    old, new = int(r['superseded_code']), int(r['replacement_code'])
    for kind in ('geogtran', 'verttran'):
        # A supersession only says a better transformation exists; a current
        # code keeps answering with its own record.
        if old in objects[kind] and new in objects[kind] and old != new and old in deprecated[kind]:
            codechanges[kind].append((old, new))
for kind in ('geogcs', 'projcs', 'vertcs', 'hvcoordsys', 'datum', 'vdatum', 'spheroid'):
    current = collections.defaultdict(list)
    by_datum = collections.defaultdict(list)
    for code, o in objects[kind].items():
        if code not in deprecated[kind]:
            current[o['name'].lower()].append(code)
            if kind == 'geogcs':
                by_datum[(o['datum'], o['unit'])].append(code)
    for code in sorted(deprecated[kind]):
        o = objects[kind][code]
        cands = current.get(o['name'].lower(), [])
        if not cands and kind == 'geogcs':
            cands = by_datum.get((o['datum'], o['unit']), [])
        if len(cands) == 1:
            codechanges[kind].append((code, cands[0]))
for kind, rows in ENGINE_CODECHANGES.items():
    codechanges[kind].extend(rows)
for kind in codechanges:
    seen = {}
    for old, new in codechanges[kind]:
        seen.setdefault(old, new)
    codechanges[kind] = sorted(seen.items())

dep_rows = {}
for kind in objects:
    changed = {old for old, _ in codechanges[kind]}
    dep_rows[kind] = sorted((c, 64 if c in changed else 32) for c in deprecated[kind] if c in objects[kind])

# ---------------------------------------------------------------- areas and metadata
areas = {}
next_area = [180001]
for key, (code, name) in FIXED_AREAS.items():
    areas[key] = (code, name)


def area_of(b):
    w, s, e, n = b
    key = (s, n, w, e)
    if key not in areas:
        areas[key] = (next_area[0], None)
        next_area[0] += 1
    return areas[key][0]


META_KINDS = ['geogcs', 'projcs', 'vertcs', 'geoxyzcs', 'hvcoordsys', 'geogtran', 'verttran']
metadata = {k: [] for k in META_KINDS}
for kind in META_KINDS:
    for code in sorted(objects.get(kind, {})):
        b = extents.get((kind, code))
        if b is None:
            continue
        acc = accuracy.get((kind, code), 0.0)
        metadata[kind].append((code, area_of(b), acc))

# ---------------------------------------------------------------- macros and descriptions
DEF_KINDS = [('geogcs', 'PE_GCS_'), ('projcs', 'PE_PCS_'), ('vertcs', 'PE_VCS_'), ('geoxyzcs', 'PE_XYZ_'),
             ('hvcoordsys', 'PE_HVC_'), ('datum', 'PE_D_'), ('vdatum', 'PE_VERTD_'), ('geogtran', 'PE_GT_'),
             ('verttran', 'PE_VT_'), ('linunit', 'PE_U_'), ('angunit', 'PE_U_'), ('areaunit', 'PE_AU_'),
             ('primem', 'PE_PM_'), ('spheroid', 'PE_S_'), ('method', 'PE_MTH_'), ('htmethod', 'PE_HTMTH_'),
             ('vtmethod', 'PE_VTMTH_'), ('projection', 'PE_PRJ_'), ('parameter', 'PE_PAR_')]
TYPE_OF = {'geogcs': T_GEOGCS, 'projcs': T_PROJCS, 'vertcs': T_VERTCS, 'geoxyzcs': T_GEOXYZCS,
           'hvcoordsys': T_HVCOORDSYS, 'datum': T_DATUM, 'vdatum': T_VDATUM, 'geogtran': T_GEOGTRAN,
           'verttran': T_VERTTRAN, 'linunit': T_LINUNIT, 'angunit': T_ANGUNIT, 'areaunit': T_AREAUNIT,
           'primem': T_PRIMEM, 'spheroid': T_SPHEROID, 'method': T_METHOD, 'htmethod': T_HTMETHOD,
           'vtmethod': T_VTMETHOD, 'projection': T_PROJECTION, 'parameter': T_PARAMETER}
LISTS = {'method': METHODS, 'htmethod': HTMETHODS, 'vtmethod': VTMETHODS, 'projection': PROJECTIONS,
         'parameter': PARAMETERS}


def names_of(kind):
    if kind in LISTS:
        return {c: n for c, n in LISTS[kind]}
    return {c: o['name'] for c, o in objects.get(kind, {}).items()}


def macro_stem(kind, name):
    # "GCS_WGS_1984" has the macro "PE_GCS_WGS_1984", "D_WGS_1984" "PE_D_WGS_1984".
    for k, p in (('geogcs', 'GCS_'), ('datum', 'D_')):
        if kind == k and name.startswith(p):
            return name[len(p):]
    return name


def macro_key(m):
    return m.upper().replace('-', '_')


defstrings = {}
for kind, prefix in DEF_KINDS:
    names = names_of(kind)
    chosen = {}
    for code in sorted(names, key=lambda c: (c in deprecated.get(kind, ()), c)):
        macro = MACRO_OVERRIDES.get((kind, code)) or prefix + macro_stem(kind, names[code]).upper()
        chosen.setdefault(macro_key(macro), (code, macro))
    rows = sorted(chosen.values(), key=lambda r: macro_key(r[1]))
    aliases = sorted(((c, m) for k, m, c in LEGACY_MACRO_ALIASES if k == kind and c in names),
                     key=lambda r: macro_key(r[1]))
    defstrings[kind] = (rows, aliases)


def description(kind, name):
    for p in ('GCS_', 'D_'):
        if kind in ('geogcs', 'datum') and name.startswith(p):
            name = name[len(p):]
    return name.replace('_', ' ')[:168]


descs = []
for kind, _ in DEF_KINDS:
    for code, name in names_of(kind).items():
        descs.append((TYPE_OF[kind], code, DESC_OVERRIDES.get((kind, code), description(kind, name))))
descs.sort()
desc_text = {(t, c): d for t, c, d in descs}
descs = [d for d in descs if True]
descs_by_type = {}
desc_text = {}
for t, c, d in descs:
    desc_text[(t, c)] = d
desc_text[(T_GEOGCS, 4326)] = 'WGS 1984'

# ---------------------------------------------------------------- catalogue folders
REGIONS = [  # (name, south, north, west, east) tested in order on the centre
    ('Antarctica', -90, -60, -180, 180), ('Arctic', 75, 90, -180, 180),
    ('Europe', 35, 75, -25, 45), ('Middle East', 12, 42, 34, 63), ('Africa', -36, 38, -26, 55),
    ('Asia', -11, 75, 45, 180), ('Australia and New Zealand', -50, -10, 110, 180),
    ('North America', 7, 75, -170, -50), ('South America', -56, 13, -82, -34),
]


def region(b, world=False):
    w, s, e, n = b
    if (e - w) % 360 >= 350 or (w <= -179.9 and e >= 179.9):
        return 'World'
    if w > e:
        e += 360
    cx, cy = ((w + e) / 2 + 180) % 360 - 180, (s + n) / 2
    for name, lo, hi, west, east in REGIONS:
        if lo <= cy <= hi and west <= cx <= east:
            return name
    return 'Oceans and Islands'


prjs = []
for kind, t, top in (('geogcs', 1, ''), ('projcs', 2, ''), ('vertcs', 8, '')):
    for code, o in objects[kind].items():
        b = extents.get((kind, code))
        if b is None:
            continue
        disp = desc_text[(TYPE_OF[kind], code)][:67]
        if kind == 'projcs' and ('UTM' in o['name'].split('_') or 'Gauss_Kruger' in o['name']):
            base = desc_text[(T_GEOGCS, o['geogcs'])][:28]
            folder = ('UTM/' if 'UTM' in o['name'].split('_') else 'Gauss Kruger/') + base
        else:
            folder = region(b)
        prjs.append((t, code, folder[:41], disp))
prjs.sort(key=lambda r: (r[0], r[2].encode(), r[3].encode()))

# ---------------------------------------------------------------- output
HEADER = pe_generated.banner('gen_builtin_tables.py', 'the EPSG extract, src/unitlist/unit_tables.cpp '
                             'and the spheroids of tools/pe_spheroids.py')
files = {}


def emit(fname, text):
    files[fname] = files.get(fname, HEADER + '#include "tables/builtin_tables.h"\n\n') + text


def emit_dep_chg(fname, kind):
    rows = dep_rows[kind]
    body = ''
    if rows:
        body += 'static const pe_db_builtin_dep_t %s_dep[] = {\n' % kind
        body += ''.join('    {%d, %d},\n' % r for r in rows) + '};\n'
    body += 'const pe_db_builtin_deptbl_t pe_obj_%s_deprecated_tbl = {%s, %d};\n' % (
        kind, kind + '_dep' if rows else 'nullptr', len(rows))
    rows = codechanges[kind]
    if rows:
        body += 'static const pe_db_builtin_chg_t %s_chg[] = {\n' % kind
        body += ''.join('    {%d, %d},\n' % r for r in rows) + '};\n'
    body += 'const pe_db_builtin_chgtbl_t pe_obj_%s_codechange_tbl = {%s, %d};\n\n' % (
        kind, kind + '_chg' if rows else 'nullptr', len(rows))
    emit(fname, body)


def emit_data(fname, kind, rowtype, fmt, parms=None):
    codes = sorted(objects.get(kind, {}))
    body = ''
    first = {}
    if parms is not None:
        pc, pv = [], []
        for c in codes:
            first[c] = (len(pc), len(parms[c]))
            for code, value in parms[c]:
                pc.append(code)
                pv.append(value)
        pfile = fname if len(pc) < 8000 else fname.replace('_generated.cpp', '_parms_generated.cpp')
        text = 'const int32_t pe_obj_%s_parm_macros[] = {\n' % kind
        for i in range(0, len(pc), 12):
            text += '    ' + ', '.join(str(x) for x in pc[i:i + 12]) + ',\n'
        text += '    0};\nconst double pe_obj_%s_parm_values[] = {\n' % kind
        for i in range(0, len(pv), 6):
            text += '    ' + ', '.join(dbl(x) for x in pv[i:i + 6]) + ',\n'
        text += '    0.0};\nconst int32_t pe_obj_%s_parm_count = %d;\n\n' % (kind, len(pc))
        emit(pfile, text)
        parm_ref = 'pe_obj_%s_parm_macros, pe_obj_%s_parm_values, %d' % (kind, kind, len(pc))
    else:
        parm_ref = 'nullptr, nullptr, 0'
    if codes:
        body += 'static const %s %s_rows[] = {\n' % (rowtype, kind)
        for c in codes:
            body += '    {' + fmt(c, objects[kind][c], first.get(c)) + '},\n'
        body += '};\n'
    body += 'const pe_db_builtin_datatbl_t pe_obj_%s_data_tbl = {%s, %d, (int32_t)sizeof(%s), %s};\n\n' % (
        kind, kind + '_rows' if codes else 'nullptr', len(codes), rowtype, parm_ref)
    emit(fname, body)


F_CRS = 'tbl_crs_generated.cpp'
emit_data(F_CRS, 'geogcs', 'pe_db_builtin_geogcs_row_t',
          lambda c, o, f: '%s, %d, %d, %d, %d' % (cstr(o['name']), c, o['datum'], o['primem'], o['unit']))
emit_dep_chg(F_CRS, 'geogcs')
emit_data(F_CRS, 'vertcs', 'pe_db_builtin_vertcs_row_t',
          lambda c, o, f: '%s, %d, %d, %d, %s, %s' % (cstr(o['name']), c, o['datum'], o['unit'],
                                                      dbl(o['shift']), dbl(o['direction'])))
emit_dep_chg(F_CRS, 'vertcs')
emit(F_CRS, 'const pe_db_builtin_datatbl_t pe_obj_geoxyzcs_data_tbl = {nullptr, 0, '
     '(int32_t)sizeof(pe_db_builtin_geoxyzcs_row_t), nullptr, nullptr, 0};\n'
     'const pe_db_builtin_deptbl_t pe_obj_geoxyzcs_deprecated_tbl = {nullptr, 0};\n'
     'const pe_db_builtin_chgtbl_t pe_obj_geoxyzcs_codechange_tbl = {nullptr, 0};\n\n')
emit_data(F_CRS, 'hvcoordsys', 'pe_db_builtin_hvcoordsys_row_t',
          lambda c, o, f: '%s, %d, %d, %d' % (cstr(o['name']), c, o['hcs'], o['vcs']))
emit_dep_chg(F_CRS, 'hvcoordsys')

F_GEO = 'tbl_geodetic_generated.cpp'
emit_data(F_GEO, 'datum', 'pe_db_builtin_datum_row_t',
          lambda c, o, f: '%s, %d, %d' % (cstr(o['name']), c, o['spheroid']))
emit_dep_chg(F_GEO, 'datum')
emit_data(F_GEO, 'vdatum', 'pe_db_builtin_vdatum_row_t', lambda c, o, f: '%s, %d' % (cstr(o['name']), c))
emit_dep_chg(F_GEO, 'vdatum')
emit_data(F_GEO, 'spheroid', 'pe_db_builtin_spheroid_row_t',
          lambda c, o, f: '%s, %d, %s, %s' % (cstr(o['name']), c, dbl(o['axis']), dbl(o['flat'])))
emit_dep_chg(F_GEO, 'spheroid')
emit_data(F_GEO, 'primem', 'pe_db_builtin_primem_row_t',
          lambda c, o, f: '%s, %d, %s' % (cstr(o['name']), c, dbl(o['lon'])))
emit_dep_chg(F_GEO, 'primem')
emit_data(F_GEO, 'angunit', 'pe_db_builtin_angunit_row_t',
          lambda c, o, f: '%s, %d, %s, %s, %s, 0, %s' % (cstr(o['name']), c, cstr(o['display']),
                                                         cstr(o['plural']), cstr(o['abbr']), dbl(o['factor'])))
emit_dep_chg(F_GEO, 'angunit')
for kind in ('linunit', 'areaunit'):
    emit_data(F_GEO, kind, 'pe_db_builtin_linunit_row_t',
              lambda c, o, f: '%s, %d, %s, %s, %s, 0, %s, %d, 0' % (
                  cstr(o['name']), c, cstr(o['display']), cstr(o['plural']), cstr(o['abbr']),
                  dbl(o['factor']), o['related']))
    emit_dep_chg(F_GEO, kind)

F_PCS = 'tbl_projcs_generated.cpp'
emit_data(F_PCS, 'projcs', 'pe_db_builtin_projcs_row_t',
          lambda c, o, f: '%s, %d, %d, %d, %d, %d, %d' % (cstr(o['name']), c, o['geogcs'], o['projection'],
                                                          o['unit'], f[0], f[1]), projcs_parms)
emit_dep_chg(F_PCS, 'projcs')

F_TRAN = 'tbl_transformations_generated.cpp'
emit_data(F_TRAN, 'geogtran', 'pe_db_builtin_geogtran_row_t',
          lambda c, o, f: '%s, %d, %d, %d, %d, %s, %d, %d' % (
              cstr(o['name']), c, o['gcs1'], o['gcs2'], o['method'],
              cstr(o['dataset']) if o['dataset'] else 'nullptr', f[0], f[1]), geogtran_parms)
emit_dep_chg(F_TRAN, 'geogtran')
emit_data(F_TRAN, 'verttran', 'pe_db_builtin_verttran_row_t',
          lambda c, o, f: '%s, %d, %d, %d, %d, %d, %s, %d, %d' % (
              cstr(o['name']), c, o['gcs'], o['vcs1'], o['vcs2'], o['method'],
              cstr(o['dataset']) if o['dataset'] else 'nullptr', f[0], f[1]), verttran_parms)
emit_dep_chg(F_TRAN, 'verttran')

F_META = 'tbl_metadata_generated.cpp'
total_mda = 0
for kind in META_KINDS:
    rows = metadata[kind]
    total_mda += len(rows)
    body = ''
    if rows:
        body += 'static const pe_db_builtin_mda_row_t %s_mda[] = {\n' % kind
        body += ''.join('    {%d, %d, %s},\n' % (c, a, dbl(acc)) for c, a, acc in rows) + '};\n'
    body += 'const pe_db_builtin_mdatbl_t pe_obj_%s_mda_tbl = {%s, %d};\n\n' % (
        kind, kind + '_mda' if rows else 'nullptr', len(rows))
    emit(F_META, body)
area_rows = sorted((code, name, key) for key, (code, name) in areas.items())
body = 'static const pe_db_builtin_area_row_t area_rows[] = {\n'
for code, name, (s, n, w, e) in area_rows:
    body += '    {%d, %s, %s, %s, %s, %s},\n' % (code, cstr(name), dbl(s), dbl(n), dbl(w), dbl(e))
body += '};\nconst pe_db_builtin_areatbl_t pe_obj_areacode_tbl = {area_rows, %d};\n' % len(area_rows)
emit(F_META, body)

F_DESC = 'tbl_descriptions_generated.cpp'
desc_rows = sorted(desc_text.items())
body = 'static const pe_db_builtin_desc_row_t desc_rows[] = {\n'
body += ''.join('    {%d, %d, %s},\n' % (c, t, cstr(d)) for (t, c), d in desc_rows)
body += '};\nconst pe_db_builtin_desctbl_t pe_obj_desc_tbl = {desc_rows, %d};\n\n' % len(desc_rows)
body += 'static const pe_db_builtin_prjs_row_t prjs_rows[] = {\n'
body += ''.join('    {%d, %d, %s, %s},\n' % (t, c, cstr(f), cstr(d)) for t, c, f, d in prjs)
body += '};\nconst pe_db_builtin_prjstbl_t pe_obj_prjs_tbl = {prjs_rows, %d};\n' % len(prjs)
emit(F_DESC, body)

F_DEF = 'tbl_defstrings_generated.cpp'
total_macros = 0
for kind, prefix in DEF_KINDS:
    rows, aliases = defstrings[kind]
    total_macros += len(rows)
    body = ''
    if rows:
        body += 'static const pe_db_builtin_def_row_t %s_def[] = {\n' % kind
        body += ''.join('    {%d, %s},\n' % (c, cstr(m)) for c, m in rows) + '};\n'
    if aliases:
        body += 'static const pe_db_builtin_def_row_t %s_alias[] = {\n' % kind
        body += ''.join('    {%d, %s},\n' % (c, cstr(m)) for c, m in aliases) + '};\n'
    body += 'const pe_db_builtin_deftbl_t pe_obj_%s_defstring_tbl = {%s, %d, %s, %d};\n\n' % (
        kind, kind + '_def' if rows else 'nullptr', len(rows), kind + '_alias' if aliases else 'nullptr',
        len(aliases))
    emit(F_DEF, body)

for fname, text in files.items():
    pe_generated.write('src/tables/' + fname, text)

# Names for the other generators (synonym tables): kind, code, name of every
# object the tables and the built-in lists hold.
text = pe_generated.banner('gen_builtin_tables.py', 'the same inputs as src/tables/tbl_*_generated.cpp', '#')
text += 'kind,code,name\n'
for kind in list(objects) + list(LISTS):
    names = names_of(kind)
    for code in sorted(names):
        text += '%s,%d,"%s"\n' % (kind, code, names[code])
pe_generated.write('tools/data/builtin_names.csv', text)

# ---------------------------------------------------------------- report
print('data rows:', ', '.join('%s %d' % (k, len(v)) for k, v in objects.items()))
print('deprecated:', ', '.join('%s %d' % (k, len(v)) for k, v in dep_rows.items() if v))
print('code changes:', ', '.join('%s %d' % (k, len(v)) for k, v in codechanges.items() if v))
print('parameters: projcs %d, geogtran %d, verttran %d' % (
    sum(len(v) for v in projcs_parms.values()), sum(len(v) for v in geogtran_parms.values()),
    sum(len(v) for v in verttran_parms.values())))
print('metadata rows %d, areas %d, descriptions %d, areainfo %d (folders %d), macros %d' % (
    total_mda, len(areas), len(desc_rows), len(prjs), len({p[2] for p in prjs}), total_macros))
print('projected systems left out (method without projection):')
for (m, n), c in sorted(left_out_methods.items()):
    print('  %5d  %d %s' % (c, m, n))
print('transformations left out:')
for k, c in sorted(left_out_trans.items()):
    print('  %5d  %s' % (c, k))
print('other rows left out:')
for k, c in sorted(dropped.items()):
    print('  %5d  %s' % (c, k))
