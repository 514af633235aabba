"""Object names of the engine, and the helpers the table generators share.

One rule turns a registry name into the engine's name. gen_builtin_tables.py
applies it (the few names the engine fixes, OVERRIDES there, take
precedence) and writes every held name to data/builtin_names.csv;
the other generators take their names from that file, so that every table
names the objects the built-in tables hold.

The rule, applied to the registry's name of the object:
1. Letters with accents lose them ("Reunion" for the accented spelling) and
   apostrophes are dropped ("M'poraloko" becomes "Mporaloko").
2. Two-digit years written after an abbreviation are spelled out in the part
   that names the geodetic system: "NAD83" becomes "NAD 1983", "ED50" "ED
   1950", "WGS 84" "WGS 1984" (a number of 25 or more is a 1900s year, a
   smaller one a 2000s year). The part is the whole name of a geographic
   system, datum or vertical system, and the part before " / " of a projected
   system, so "RGF93 / CC42" keeps its zone name "CC42".
3. Datums lose the words "Datum" and "ensemble" and a parenthesised prime
   meridian name
   ("Carthage (Paris)" is the datum "Carthage"), and get the prefix "D_".
   Geographic systems get the prefix "GCS_". Vertical systems lose a
   trailing word "height".
4. Every run of characters other than letters and digits becomes one
   underscore; each word starts with a capital letter; the result is cut to
   79 characters.
Transformations are named "<source>_To_<target>" after their two geographic
systems (without "GCS_"), followed by "_<n>" for the registry's variant n > 1.
"""
import csv
import os
import re
import unicodedata

# The EPSG extract: ../shared/data/epsg beside the repository unless
# PE_EPSG_DIR (or a generator's --epsg, see pe_generated.py) names another.
EPSG_DIR = os.environ.get('PE_EPSG_DIR') or os.path.join(
    os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), '..', 'shared', 'data', 'epsg')
INSIGNIFICANT = re.compile(r'[\s\-_()]')


def ci_key(text):
    """Sort and comparison key equal to the engine's case-insensitive rule."""
    return INSIGNIFICANT.sub('', text).lower().encode('utf-8')


def read_csv(name):
    with open(os.path.join(EPSG_DIR, name), newline='', encoding='utf-8') as f:
        return list(csv.DictReader(f))


YEAR = re.compile(r'\b([A-Za-z]{2,})(\d{2})\b')
WGS = re.compile(r'\bWGS (\d{2})\b')
MERIDIANS = ('Paris', 'Jakarta', 'Ferro', 'Rome', 'Bern', 'Brussels', 'Oslo', 'Athens', 'Lisbon',
             'Madrid', 'Stockholm', 'Greenwich', 'Bogota', 'Paris RGS')


def ascii_text(text):
    text = text.replace("'", '').replace('\u2019', '')
    text = unicodedata.normalize('NFKD', text)
    return ''.join(c for c in text if not unicodedata.combining(c)).encode('ascii', 'ignore').decode()


def _century(two):
    n = int(two)
    return ('19' if n >= 25 else '20') + two


def expand_years(text):
    text = WGS.sub(lambda m: 'WGS ' + _century(m.group(1)), text)
    return YEAR.sub(lambda m: m.group(1) + ' ' + _century(m.group(2)), text)


def words(text, limit=79):
    parts = re.split(r'[^0-9A-Za-z]+', text)
    out = '_'.join(w[:1].upper() + w[1:] for w in parts if w)
    return out[:limit]


def gcs_name(name):
    return 'GCS_' + words(expand_years(ascii_text(name)), 75)


def datum_name(name):
    text = ascii_text(name)
    for m in MERIDIANS:
        text = text.replace('(%s)' % m, ' ')
    text = re.sub(r'\b(Datum|ensemble)\b', ' ', text)
    return 'D_' + words(expand_years(text), 77)


def projcs_name(name):
    text = ascii_text(name)
    base, sep, rest = text.partition(' / ')
    return words(expand_years(base) + (' ' + rest if sep else ''))


def vertcs_name(name):
    text = re.sub(r'\s+height$', '', ascii_text(name))
    return words(expand_years(text))


def plain_name(name):
    return words(expand_years(ascii_text(name)))


NOUNS = {'Foot': 'Feet', 'Inch': 'Inches'}
UNIT_WORDS = ('Meter', 'Foot', 'Yard', 'Chain', 'Link', 'Mile', 'Inch', 'Rod', 'Fathom', 'Kilometer',
              'Centimeter', 'Millimeter', 'Decimeter', 'Point', 'Smoot', 'Vara', 'Degree', 'Radian',
              'Grad', 'Gon', 'Arcminute', 'Arcsecond', 'Microradian', 'Mil', 'Milliarcsecond',
              'Minute', 'Second', 'Acre', 'Are', 'Hectare')


def unit_display(name):
    """Display texts of a unit: the name with blanks for underscores, and the
    plural made by pluralising the first unit word ("Foot US" gives "Feet US",
    "Square Meter" gives "Square Meters")."""
    disp = name.replace('_', ' ')
    out = disp.split(' ')
    for i, w in enumerate(out):
        if w in UNIT_WORDS:
            out[i] = NOUNS.get(w, w + 's')
            break
    return disp, ' '.join(out)
