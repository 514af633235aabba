#!/usr/bin/python3
"""The address town: 50,000 house addresses (house number, prefix, street
name, street type, city, postal code) on 2,500 streets, each house the
segment of its street in front of it, written as a locator index by the
module's own index writer, with queries and the answers a brute-force
geocoder and a brute-force nearest-segment scan give over the same table.

    /usr/bin/python3 tools/address_town.py data     (from ostrel/geocoding/tests/)
    /usr/bin/python3 tools/address_town.py --city <folder>
    /usr/bin/python3 tools/address_town.py --town-records <folder>

The second form writes the forward benchmark's city of 1,000,000 houses
instead (see city()); the third only the town's table, one record a line
as the city's (address_town_records.txt), for the benchmark's FTS5 table
of the town. The benchmark runs both itself.

Needs python3-levenshtein (Debian 12). Writes into the given folder:

- address_town.lox: the index (fields Name, Prefix, Type, City, Zip as
  dictionaries, House as text, Shape as two-point lines in a metre
  projection with a unit of 1/8 m; relationships over each dictionary field
  and over all five, a level-2 dictionary over the five, a reverse
  relationship of every field);
- address_town_forward.txt: 2,000 queries "house prefix name type city
  zip", the name misspelled by one edit in 15 % of them and the city in
  10 % (independently), each with every record whose five indexed
  components are each equal to or one edit away from the query's,
  best first by the matcher's score, sum of weight * (3q - 2) over sum of
  weights, q = 1 for an equal component and 0 otherwise (weights House 1,
  Prefix 0.5, Name 2, Type 0.5, City 1, Zip 1), then by record number,
  the first 200, each with the q of its six components;
- address_town_fuzzy.txt: the misspelled queries again, answered with the
  fuzzy lookup of index_admits in place of the exact one;
- address_town_reverse.txt: 2,000 points with a search distance and every
  record whose segment lies nearest (distance within 1e-9 of the best),
  from a scan over all segments in exact rational arithmetic.
"""

import os
import random
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import locator_index_writer as w  # noqa: E402

FIELDS = [('Name', 'string'), ('Prefix', 'string'), ('Type', 'string'), ('City', 'string'),
          ('Zip', 'string'), ('House', 'string'), ('Shape', 'geometry')]
WEIGHTS = {'House': 1.0, 'Prefix': 0.5, 'Name': 2.0, 'Type': 0.5, 'City': 1.0, 'Zip': 1.0}
ORDER = ['House', 'Prefix', 'Name', 'Type', 'City', 'Zip']
PREFIXES = ['E', 'N', 'S', 'W']
TYPES = sorted(['ST', 'AVE', 'RD', 'LN', 'DR', 'CT', 'PL', 'WAY'])
SYLLABLES = ['AL', 'BER', 'CAR', 'DEN', 'EL', 'FOR', 'GRA', 'HAM', 'IV', 'JOR', 'KEN', 'LIN', 'MOR',
             'NEL', 'OR', 'PEN', 'QUIN', 'ROS', 'SAL', 'TOR', 'VAN', 'WIL', 'YOR', 'ZE']
UNIT = 0.125
ORIGIN = (500000.0, 4000000.0)
STREETS, HOUSES = 2500, 20
# seed, streets, street names, cities, postal codes, width and height in
# grid units: the tests' town, and the city of 1,000,000 houses the forward
# benchmark reads (40 times the streets on 16 times the area).
TOWN = (1390, STREETS, 900, 40, 60, 320000, 240000)
CITY = (1393, 50000, 9000, 400, 600, 1280000, 960000)
HOUSE_LENGTH = 160          # grid units (20 m) of street per house
NAME_RATE, CITY_RATE = 0.15, 0.10


def words(rng, count, low, high):
    out = set()
    while len(out) < count:
        out.add(''.join(rng.choice(SYLLABLES) for _ in range(rng.randrange(low, high + 1))))
    return sorted(out)


def town(size=None):
    """Streets (prefix, name, type, city, zip) with their houses: rows of
    (name, prefix, type, city, zip, house text, segment in grid units).
    size: the town's shape (TOWN unless given)."""
    seed, street_count, name_count, city_count, zip_count, width, height = size or TOWN
    rng = random.Random(seed)
    names = words(rng, name_count, 2, 3)
    cities = words(rng, city_count, 2, 2)
    zips = ['%05d' % (20000 + 113 * i) for i in range(zip_count)]
    streets = set()
    while len(streets) < street_count:
        streets.add((rng.randrange(len(names)), rng.randrange(len(PREFIXES)), rng.randrange(len(TYPES)),
                     rng.randrange(len(cities)), rng.randrange(len(zips))))
    rows = []
    for street in sorted(streets):
        x, y = rng.randrange(0, width), rng.randrange(0, height)
        horizontal = rng.random() < 0.5
        first = rng.randrange(1, 50) * 2
        for k in range(HOUSES):
            a = k * HOUSE_LENGTH
            if horizontal:
                seg = ((x + a, y), (x + a + HOUSE_LENGTH, y))
            else:
                seg = ((x, y + a), (x, y + a + HOUSE_LENGTH))
            rows.append(street + (str(first + 2 * k), seg))
    # West to east, so that a geometry block covers a narrow strip.
    rows.sort(key=lambda r: (r[6][0], r[6][1]))
    return names, cities, zips, rows


def misspell(rng, word):
    """One substitution, insertion or deletion, never the word itself."""
    while True:
        at = rng.randrange(len(word) + 1)
        kind = rng.randrange(3)
        letter = chr(ord('A') + rng.randrange(26))
        if kind == 0 and at < len(word):
            out = word[:at] + letter + word[at + 1:]
        elif kind == 1:
            out = word[:at] + letter + word[at:]
        elif at < len(word) and len(word) > 3:
            out = word[:at] + word[at + 1:]
        else:
            continue
        if out != word:
            return out


SHIFT = (100, 200)


def stored(p):
    """A grid point as the storage codes it (less the shift it adds back)."""
    return (p[0] - SHIFT[0], p[1] - SHIFT[1])


def world(p):
    """The metre coordinates the storage gives for a grid point, exact."""
    x, y = stored(p)
    return (Fraction(ORIGIN[0]) + Fraction(x) * Fraction(UNIT), Fraction(ORIGIN[1]) + Fraction(y) * Fraction(UNIT))


def segment_distance2(q, a, b):
    """Squared distance from q to the segment a-b, exact."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = ((q[0] - a[0]) * dx + (q[1] - a[1]) * dy) / (dx * dx + dy * dy)
    t = min(max(t, Fraction(0)), Fraction(1))
    px, py = a[0] + t * dx, a[1] + t * dy
    return (q[0] - px) ** 2 + (q[1] - py) ** 2


def index_items(names, cities, zips, rows, cells=(32, 24)):
    n = len(rows)
    counts = [len(names), len(PREFIXES), len(TYPES), len(cities), len(zips)]

    def lists(count, key):
        links = [[] for _ in range(count)]
        for i, row in enumerate(rows):
            links[key(row)].append(i)
        return w.link_array(links)
    keys = sorted({r[:5] for r in rows})
    key_id = {k: i for i, k in enumerate(keys)}
    shapes = w.Shape_set([[[stored(r[6][0]), stored(r[6][1])]] for r in rows], unit=UNIT, origin=ORIGIN,
                         shift=SHIFT, per_block=100,
                         text=w.SEARCH_WKT, field_index=6, cells=cells)
    items = [(b'TOWN.FLD', w.field_table(FIELDS)),
             (b'NAME.GGD', w.dictionary_item(0, names)),
             (b'PREFIX.GGD', w.dictionary_item(1, PREFIXES)),
             (b'TYPE.GGD', w.dictionary_item(2, TYPES)),
             (b'CITY.GGD', w.dictionary_item(3, cities)),
             (b'ZIP.GGD', w.dictionary_item(4, zips))]
    for f, name in enumerate([b'NAME', b'PREFIX', b'TYPE', b'CITY', b'ZIP']):
        items.append((name + b'.REL', w.relationship([f], lists(counts[f], lambda r, f=f: r[f]))))
    items += [(b'STREET.REL', w.relationship([0, 1, 2, 3, 4], lists(len(keys), lambda r: key_id[r[:5]]))),
              (b'SHAPE.REL', w.relationship([6], w.link_array([[i] for i in range(n)]))),
              (b'STREET.L2D', w.level2([0, 1, 2, 3, 4], len(keys), w.sparse_array(keys, 5, len(names)))),
              (b'TOWN.REV', w.reverse_relationship([0, 1, 2, 3, 4, 5, 6], [
                  ('u32', [r[0] for r in rows]), ('u32', [r[1] for r in rows]), ('u32', [r[2] for r in rows]),
                  ('u32', [r[3] for r in rows]), ('u32', [r[4] for r in rows]), ('str', [r[5] for r in rows]),
                  ('u32', list(range(n)))])),
              (b'TOWN.SHS', w.geometry_storage(shapes))]
    return items


def index_admits(query, key):
    """Whether the index's fuzzy lookup, with a search table that lets any
    letter or digit stand for any other, be dropped, be inserted or end a
    key unread, at one penalised edit at most, finds key for the query
    word: equal, or one edit apart, except a character added before the
    first of the query (an insertion needs a query character before it)."""
    import Levenshtein  # only the answers need edit distances
    if query == key:
        return True
    if Levenshtein.distance(query, key) != 1:
        return False
    return not (len(key) == len(query) + 1 and key[1:] == query)


def forward_cases(rng, names, cities, zips, rows):
    """The queries and the brute-force geocoder's answers: with exact
    lookups (every component within one edit, as python3-levenshtein
    counts) and with the fuzzy lookup of index_admits."""
    import Levenshtein  # only the answers need edit distances
    text = lambda r: [r[5], PREFIXES[r[1]], names[r[0]], TYPES[r[2]], cities[r[3]], zips[r[4]]]
    table = [text(r) for r in rows]
    total = sum(WEIGHTS.values())
    # Records by street (the five indexed components), in record order.
    streets = {}
    for i, rec in enumerate(table):
        streets.setdefault(tuple(rec[1:]), []).append(i)
    for _ in range(2000):
        query = list(table[rng.randrange(len(rows))])
        marks = []
        if rng.random() < NAME_RATE:
            query[2] = misspell(rng, query[2])
            marks.append('name')
        if rng.random() < CITY_RATE:
            query[4] = misspell(rng, query[4])
            marks.append('city')
        def answers(admits):
            found = []
            for street, ids in streets.items():
                if not all(admits(query[c], street[c - 1]) for c in range(1, 6)):
                    continue
                for i in ids:
                    rec = table[i]
                    qs = ''.join('1' if query[c] == rec[c] else '0' for c in range(6))
                    score = sum(WEIGHTS[ORDER[c]] * (3 * int(q) - 2) for c, q in enumerate(qs)) / total
                    found.append((-score, i, qs))
            found.sort()
            # The parser returns at most "MaxCandidates" (200).
            return [(i, -s, qs) for s, i, qs in found[:200]]
        yield (query, marks, answers(lambda a, b: Levenshtein.distance(a, b) <= 1),
               answers(index_admits))


def reverse_cases(rng, rows):
    segs = [(world(r[6][0]), world(r[6][1])) for r in rows]
    # A coarse grid of segments by their world cells, to keep the scan exact
    # but not quadratic: a cell holds every segment that comes within it.
    cell = 400.0
    grid = {}
    for i, (a, b) in enumerate(segs):
        for cx in range(int(min(a[0], b[0]) // cell), int(max(a[0], b[0]) // cell) + 1):
            for cy in range(int(min(a[1], b[1]) // cell), int(max(a[1], b[1]) // cell) + 1):
                grid.setdefault((cx, cy), []).append(i)
    for _ in range(2000):
        r = rows[rng.randrange(len(rows))]
        a = world(r[6][0])
        qx = float(a[0]) + rng.uniform(-60.0, 60.0)
        qy = float(a[1]) + rng.uniform(-60.0, 60.0)
        distance = rng.choice([25.0, 80.0, 150.0])
        q = (Fraction(qx), Fraction(qy))
        cx, cy = int(qx // cell), int(qy // cell)
        near = set()
        for dx in range(-1, 2):
            for dy in range(-1, 2):
                near.update(grid.get((cx + dx, cy + dy), ()))
        # The nearest segment of the neighbourhood lies within 400 m, so
        # nothing outside the nine cells can be nearer than it.
        ranked = sorted((segment_distance2(q, *segs[i]), i) for i in near)
        best = ranked[0][0]
        assert best < Fraction(cell) ** 2
        ties = [i for d2, i in ranked if float(d2) ** 0.5 - float(best) ** 0.5 <= 1e-9]
        yield qx, qy, distance, float(best) ** 0.5, ties


def record_text(names, cities, zips, r):
    """A row's six components: house, prefix, name, type, city, zip."""
    return [r[5], PREFIXES[r[1]], names[r[0]], TYPES[r[2]], cities[r[3]], zips[r[4]]]


def write_records(path, names, cities, zips, rows):
    """The table one record a line, tab-separated, in record order."""
    with open(path, 'w') as f:
        for r in rows:
            f.write('\t'.join(record_text(names, cities, zips, r)) + '\n')


def city(out):
    """The benchmark's city: address_city.lox, the town's index over
    1,000,000 houses; address_city_records.txt, its table one record a
    line (house, prefix, name, type, city, zip, tab-separated, in record
    order); address_city_queries.txt, 1,000 clean addresses "house prefix
    name type city zip" with the record each names. Nothing is committed:
    the benchmark's build target writes them (about two minutes and 1 GB
    of memory)."""
    names, cities, zips, rows = town(CITY)
    items = index_items(names, cities, zips, rows, cells=(128, 96))
    w.write(os.path.join(out, 'address_city.lox'),
            w.compound_file([w.Item(name, data) for name, data in items], 4096, random.Random(1394)))
    text = lambda r: record_text(names, cities, zips, r)
    write_records(os.path.join(out, 'address_city_records.txt'), names, cities, zips, rows)
    rng = random.Random(1395)
    with open(os.path.join(out, 'address_city_queries.txt'), 'w') as f:
        f.write('# generated by tools/address_town.py --city <folder>\n')
        f.write('# house prefix name type city zip | record\n')
        for _ in range(1000):
            i = rng.randrange(len(rows))
            f.write('%s | %d\n' % (' '.join(text(rows[i])), i))


def main(argv):
    if len(argv) == 3 and argv[1] == '--city':
        city(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == '--town-records':
        names, cities, zips, rows = town()
        write_records(os.path.join(argv[2], 'address_town_records.txt'), names, cities, zips, rows)
        return 0
    if len(argv) != 2:
        print(__doc__)
        return 2
    out = argv[1]
    names, cities, zips, rows = town()
    items = index_items(names, cities, zips, rows)
    w.write(os.path.join(out, 'address_town.lox'),
            w.compound_file([w.Item(name, data) for name, data in items], 4096, random.Random(1391)))
    header = '# generated by tools/address_town.py (/usr/bin/python3 tools/address_town.py data)\n'
    rng = random.Random(1392)
    with open(os.path.join(out, 'address_town_forward.txt'), 'w') as f:
        f.write(header)
        f.write('# query | misspelled components | record:score:q of house prefix name type city zip ... best first\n')
        cases = list(forward_cases(rng, names, cities, zips, rows))
        for query, marks, found, _ in cases:
            f.write('%s | %s | %s\n' % (' '.join(query), ','.join(marks),
                                        ' '.join('%d:%r:%s' % hit for hit in found)))
    with open(os.path.join(out, 'address_town_fuzzy.txt'), 'w') as f:
        f.write(header)
        f.write('# the misspelled queries of address_town_forward.txt, answered with the fuzzy lookup\n')
        f.write('# query | misspelled components | record:score:q ... best first\n')
        for query, marks, _, found in cases:
            if marks:
                f.write('%s | %s | %s\n' % (' '.join(query), ','.join(marks),
                                            ' '.join('%d:%r:%s' % hit for hit in found)))
    with open(os.path.join(out, 'address_town_reverse.txt'), 'w') as f:
        f.write(header)
        f.write('# x y search_distance | nearest distance | nearest records\n')
        for qx, qy, distance, best, ties in reverse_cases(rng, rows):
            f.write('%r %r %r | %r | %s\n' % (qx, qy, distance, best, ' '.join(str(i) for i in ties)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
