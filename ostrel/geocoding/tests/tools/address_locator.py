#!/usr/bin/python3
"""A complete on-device locator over a small address town: the locator
description (.loc), the binary configuration with its grammar (.locb) and
the index (.lox), so that tests open it by path as an application does,
with the table of every record beside it as the ground truth.

    /usr/bin/python3 tools/address_locator.py data     (from ostrel/geocoding/tests/)
    python3 tools/address_locator.py --check data     (fails when data differs
                                                       from what this writes)

The town is the address town's (tools/address_town.py) at a smaller
size: 150 streets of twenty houses (3,000 records), each house the 20 m
segment of its street in front of it, in UTM zone 33 north. The index is
written by the address town's index writer; the configuration by the
configuration writer of data/make_locb.py, with this grammar:

    Top  = <Address input> Addr        (the multi-line form)
    Line = Addr | Lat Lon | Words      (the single-line form)
    Addr = House Prefix Name Type City Zip
    House = `[0-9]+`
    Lat  = `[-+0-9.NSns°'"]+`          Lon = `[-+0-9.EWew°'"]+`
    Words = Word Words | Word          Word = `[0-9A-Za-z]+`

Prefix, Name, Type, City and Zip are the index's dictionary symbols.
Addr's states weigh House 1, Prefix 0.5, Name 2, Type 0.5, City 1 and
Zip 1; both forms evaluate the named search "S" as a "StreetAddress", and
a latitude and longitude typed on the single line give the LatLongPlugin's
candidate (a "LatLong") at that position, in the locator's coordinates.
Words gives no candidate: it reads any run of words, one parse level a
word, so that a long enough text reaches the parse's depth limit.
The "default" equivalency table lets any letter or digit stand for any
other, be dropped or be inserted, one penalised edit a word at most, so
that a misspelled name still finds its street (with a score below a
perfect one). Candidates carry Score and the six address fields; the reverse mode
"Address" searches the index and carries the same fields.

Writes into the given folder:

- address_locator.loc, address_locator.locb, address_locator.lox;
- address_locator_records.txt: one record a line in record order,
  tab-separated: house, prefix, name, type, city, zip and the segment's
  two ends in metres (x0 y0 x1 y1, exact: the storage's unit is 1/8 m).
"""

import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'data'))
import address_town as town  # noqa: E402
import locator_index_writer as w  # noqa: E402
import make_locb as c  # noqa: E402

# seed, streets, street names, cities, postal codes, width and height in
# grid units (5 km by 3.75 km)
SIZE = (1400, 150, 90, 8, 12, 40000, 30000)
NAME = 'address_locator'

# Symbols, one-based as the grammar section numbers them.
TOP, LINE, ADDR, HOUSE, PREFIX, STREET_NAME, TYPE, CITY, ZIP, LAT, LON, WORDS, WORD = range(1, 14)
# The index's fields, in its field table's order, with their symbols.
FIELDS = [('Name', STREET_NAME), ('Prefix', PREFIX), ('Type', TYPE), ('City', CITY), ('Zip', ZIP),
          ('House', HOUSE), ('Shape', 0)]
WEIGHTS = [(HOUSE, 1.0), (PREFIX, 0.5), (STREET_NAME, 2.0), (TYPE, 0.5), (CITY, 1.0), (ZIP, 1.0)]


def evaluator():
    return {"flags": 0x02, "name": "StreetAddress", "value": ("search", "S", False)}


def coordinates():
    """The plugin reads the longitude (the second symbol), a separator and
    the latitude (the first)."""
    params = [("component", "_2", 0, ""), ("variant", 0, " "), ("component", "_1", 0, "")]
    return {"flags": 0x02, "name": "LatLong", "value": ("method", {"plugin": "LatLongPlugin", "params": params})}


def pattern(name, literal):
    return {"flags": 0, "name": name, "alternatives": [{"flags": 0, "states": [{"flags": 0x0400, "literal": literal}]}]}


def grammar():
    addr_states = [{"flags": 0x0001 | 0x0080, "x": s, "weight": weight} for s, weight in WEIGHTS]
    dictionary = lambda name: {"flags": 0, "name": name, "alternatives": []}
    symbols = [
        {"flags": 0, "name": "Top", "alternatives": [{"flags": 0x1000, "evaluator": evaluator(), "states": [
            {"flags": 0x0100 | 0x0001, "x": 1},
            {"flags": 0x0001 | 0x0040, "x": ADDR, "name": "S"}]}]},
        {"flags": 0, "name": "Line", "alternatives": [
            {"flags": 0x1000, "evaluator": evaluator(), "states": [
                {"flags": 0x0001 | 0x0040, "x": ADDR, "name": "S"}]},
            {"flags": 0x1000, "evaluator": coordinates(), "states": [
                {"flags": 0x0001, "x": LAT}, {"flags": 0x0001, "x": LON}]},
            {"flags": 0x0001, "single": WORDS}]},
        {"flags": 0, "name": "Addr", "alternatives": [{"flags": 0, "states": addr_states}]},
        pattern("House", "`[0-9]+`"),
        dictionary("Prefix"), dictionary("Name"), dictionary("Type"), dictionary("City"), dictionary("Zip"),
        pattern("Lat", "`[-+0-9.NSns\u00b0'\"]+`"), pattern("Lon", "`[-+0-9.EWew\u00b0'\"]+`"),
        {"flags": 0, "name": "Words", "alternatives": [
            {"flags": 0, "states": [{"flags": 0x0001, "x": WORD}, {"flags": 0x0001, "x": WORDS}]},
            {"flags": 0x0001, "single": WORD}]},
        pattern("Word", "`[0-9A-Za-z]+`"),
    ]
    return {"start": TOP, "symbols": symbols}


def outputs():
    fields = [{"code": 4, "source": 1, "name": "Score", "alias": "Score", "component": "Score"}]
    for index, (name, _) in enumerate(FIELDS[:6]):
        fields.append({"code": 0, "source": 2, "name": name, "alias": name, "index": index})
    return fields


ANY = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def equivalency_tables():
    table = {"name": "default",
             "insignificant": [(ANY, 1.0, 100.0, False)],
             "last_skip": [(ANY, 1.0, 100.0, False)],
             "penalties": [([1], 100.0)],
             "transitions": [(ANY, ANY, 1, 1.0, 100.0, False, False)]}
    return c.u16(1) + c.equivalency_table(table)


def configuration():
    inputs = [
        {"multi": True, "name": "Address", "alias": "Street Address", "required": True},
        {"multi": False, "name": "SingleLine", "alias": "Full Address", "symbol": LINE},
    ]
    schema = {
        "geometry": 2,
        "fields": [{"name": name, "flag": True, "symbol": symbol} for name, symbol in FIELDS],
        "outputs": outputs(),
        "dictionaries": [(f, 0, 1, "", "", 0) for f in range(5)],
        "reverse": [{"name": "Address", "flag": True, "outputs": outputs()[1:]}],
    }
    properties = c.properties_block([("Description", ["Address town locator"]),
                                     ("MaxCandidates", ["200"]), ("MaxPerfectCandidates", ["20"])])
    return c.container([(1, properties),
                        (2, c.u16(len(inputs)) + b"".join(c.address_input(i) for i in inputs)),
                        (3, c.mapping_schema(schema)),
                        (5, c.grammar_section(grammar())),
                        (7, equivalency_tables())])


OUTPUTS = [NAME + '.loc', NAME + '.locb', NAME + '.lox', NAME + '_records.txt']


def check(folder):
    import filecmp
    import tempfile
    with tempfile.TemporaryDirectory() as fresh:
        write(fresh)
        _, mismatch, errors = filecmp.cmpfiles(folder, fresh, OUTPUTS, shallow=False)
        for name in mismatch + errors:
            print('differs from address_locator.py\'s output: %s' % name)
        return 1 if mismatch or errors else 0


def main(argv):
    if len(argv) == 3 and argv[1] == '--check':
        return check(argv[2])
    if len(argv) != 2:
        print(__doc__)
        return 2
    write(argv[1])
    return 0


def write(out):
    names, cities, zips, rows = town.town(SIZE)
    items = town.index_items(names, cities, zips, rows, cells=(16, 12))
    w.write(os.path.join(out, NAME + '.lox'),
            w.compound_file([w.Item(name, data) for name, data in items], 4096, random.Random(1401)))
    w.write(os.path.join(out, NAME + '.locb'), configuration())
    with open(os.path.join(out, NAME + '.loc'), 'w') as f:
        f.write('; the address town locator (tools/address_locator.py)\nDescription = Address town locator\n')
    with open(os.path.join(out, NAME + '_records.txt'), 'w') as f:
        for r in rows:
            ends = [float(v) for p in r[6] for v in town.world(p)]
            text = [r[5], town.PREFIXES[r[1]], names[r[0]], town.TYPES[r[2]], cities[r[3]], zips[r[4]]]
            f.write('\t'.join(text + ['%r' % v for v in ends]) + '\n')


if __name__ == '__main__':
    sys.exit(main(sys.argv))
