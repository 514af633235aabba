"""Name helpers shared by the table generators.

The engine's canonical names are derived from the registry's names: words are
joined by underscores, separators and punctuation become word breaks, and each
word starts with a capital letter ("Abidjan 1987 / UTM zone 29N" becomes
"Abidjan_1987_UTM_Zone_29N").
"""
import csv
import os
import re

EPSG_DIR = os.environ.get('PE_EPSG_DIR', '/work/shared/data/epsg')
INSIGNIFICANT = re.compile(r'[\s\-_()]')


def ci_key(text):
    """Sort and comparison key equal to the engine's case-insensitive rule."""
    return INSIGNIFICANT.sub('', text).lower().encode('utf-8')


def canon(name, limit=79):
    words = re.split(r'[^0-9A-Za-z]+', name.replace(' / ', ' '))
    out = '_'.join(w[:1].upper() + w[1:] for w in words if w)
    return out[:limit]


def read_csv(name):
    with open(os.path.join(EPSG_DIR, name), newline='', encoding='utf-8') as f:
        return list(csv.DictReader(f))
