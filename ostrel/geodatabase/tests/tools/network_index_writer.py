#!/usr/bin/env python3
"""Writes a network dataset's index files, and the answers a reader must
give for them, from a network description in JSON.

Nothing in the library writes these files (it only reads them), so the
tests take their networks from here; the answers file is the oracle the
tests compare their queries with. The encodings follow the index file and
record layouts as the readers expect them: schema version 3, sixteen
sections over five data files, variable-length integers most significant
byte first, eids of one list stored relative to the list's largest.

    network_index_writer.py grid OUT_DIR        # the 20 x 20 grid city
    network_index_writer.py city OUT_DIR [SIZE] # the grid city as a network dataset (SIZE x SIZE)
    network_index_writer.py town OUT_DIR        # the city with restrictions, for solves
    network_index_writer.py turns OUT_DIR       # the town with turn features
    network_index_writer.py plain OUT_DIR       # the town with no edge taking part in a turn
    network_index_writer.py grid60 OUT_DIR      # the same on 60 x 60, and its edge list
    network_index_writer.py deadends OUT_DIR    # the same on 20 x 20 with dead ends
    network_index_writer.py random OUT_DIR SEED # a 16 x 16 town with random gaps and no turns, and its edge list
    network_index_writer.py empty OUT_DIR       # the town's schema with no elements
    network_index_writer.py walks OUT_DIR       # the directions tests' small areas
    network_index_writer.py walkgrid OUT_DIR N  # Walks_ND's attributes over an N x N street grid
    network_index_writer.py loops OUT_DIR       # Walks_ND's attributes with a loop feature
    network_index_writer.py write NETWORK.json OUT_DIR

The grid city: 400 junctions, horizontal streets (one source) and vertical
avenues (another source, hierarchy level 1, their eids first), every third
street one-way eastbound (edge restriction 1), two costs per edge (along and
against). OUT_DIR receives Grid_ND_schema and the five data files, the
description as Grid_ND.json and the answers as Grid_ND_answers.txt:

    A <junction> <edge>:<junction>:<along> ...   forward adjacencies, restriction 1 in use
    B <junction> <edge>:<junction>:<along> ...   the same, backward
    W <edge> <along cost> <against cost>         edge weights 0 and 1
    S <edge> <source index> <object id>          edge source objects

The city (City_ND) is the same grid as a network dataset carries it: the
avenues joined two blocks to a feature (split at 0.375 of its length), two
attributes (the costs, and a time zone per junction and edge by column
band), the eight weights every dataset adds after its attributes (junction
coordinates, edge azimuths in 256 steps, the partial-feature, hyperedge and
two turn participation flags) and historical traffic on every fifth edge
along its direction. Its description City_ND.json lists every feature with
its edge chain and junction positions and every edge with its weights and
profile, which the dataset tests compare the query view with; OUT_DIR
receives its index files as well.

The town (Town_ND) is the city without time zones, with eight attributes
whose weights a solve reads: 0 Minutes (a cost on edges and junctions),
1 Oneway (the restriction the adjacency records carry), 2 AvoidAvenues and
3 AvoidNorth (restrictions on avenues of every fourth column, junctions
where row + column is a multiple of 6, and everything from row 10 north),
4 Closed (every fiftieth junction; its edge weights constant false),
5 Level (the hierarchy, nothing stored), 6 TravelTime (Minutes plus one)
and 7 Scaled (nothing stored: the definition computes it), and one
hyperedge (761) over the two edges of an avenue feature. Each element's
weights are in Town_ND.json under 'w'.

Turns_ND is the town with turn features of a fourth source (element type
2): two-edge turns at scattered junctions and a few three-edge turns over
a middle edge, two turns to a feature. Their weights are those of the
town's attributes where a turn has one: Minutes and TravelTime (costs),
Oneway (a turn prohibition the turn records carry as turn restriction 1),
AvoidAvenues and AvoidNorth (soft) and Closed (a prohibition the records
do not carry). Each turn is listed under 'turns' in Turns_ND.json with its
directed edges in travel order, the junctions it passes and 'w'.

Grid60_ND is the town with turns on a 60 x 60 grid in three road classes
(see grid_city), with two-edge turns only, so that a directed edge alone
says which turns may follow it. Beside
its index files (no description: it is large) it writes
Grid60_ND_edges.csv, the graph a solve sees with Oneway in use (also on
turns), AvoidAvenues soft at 2.0 and no U-turns, with the turns expanded
to arcs between directed edges:

    J,<junction>,<cost>,<factor>                       every junction
    E,<eid>,<tail>,<head>,<cost>,<factor>              every usable directed edge
    A,<eid>,<next eid>,<turn eid or -1>,<turn cost>,<turn factor>
                                                       every continuation at the head

    R,<eid>,<tail>,<head>,<cost>,<factor>              every directed edge Oneway forbids
    P,<eid>,<next eid>,<turn eid or -1>,<turn cost>,<turn factor>
                                                       every continuation Oneway forbids

Costs are Minutes, factors the soft-restriction factors (1 when none holds).
E and A make the graph with Oneway in use; adding R and P makes it without.
U-turns (back along the arrival edge) are not listed: whether one is allowed
depends on the U-turn policy and the number of edges at the junction.

Deadends_ND is Grid60_ND's kind of network on a 20 x 20 grid with
cul-de-sacs (see cul_de_sacs): dead ends, half of them at the end of a
two-edge spur through a junction of two edges, the rest of the grid
junctions of three and four edges, and forbidden turns (Oneway) where a
spur meets its street, so that a path may have to turn back. It writes
Deadends_ND_edges.csv as above.

Walks_ND is a small network of separate areas drawn for the directions
tests (its description Walks_ND.json lists every junction with its x, y,
z and time zone, and every edge with its points, name, road class and
one-way flag, with the name's base (without its street type); see
walks): five attributes, 0 Minutes (a cost, one minute
per 100 m), 1 Oneway, 2 RoadClass (an edge descriptor), 3 TimeZoneID
(junctions and edges) and 4 Meters (the edges' planar lengths), then the
eight built-in weights; one edge source of one feature per edge and one
junction source. Loops_ND (see loops) has Walks_ND's attributes over a
street and a loop, a feature that starts and ends at one junction.
"""
import json
import math
import os
import random
import struct
import sys


def int32(v):
    return struct.pack('<i', v)


def double(v):
    return struct.pack('<d', v)


def varint(v):
    assert 0 <= v < 1 << 29
    if v < 0x80:
        return bytes([v])
    if v < 0x4000:
        return bytes([0x80 | v >> 8, v & 0xFF])
    if v < 0x200000:
        return bytes([0xC0 | v >> 16, v >> 8 & 0xFF, v & 0xFF])
    return bytes([0xE0 | v >> 24, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF])


def relative(values):
    """The values of one list as stored: the largest as it is, the others
    as their distance below it."""
    top = max(values)
    return [v if v == top else top - v for v in values]


def weight_def_float64_range(low, high):
    return bytes([4]) + int32(2) + double(low) + double(high)


def weight_def_none():
    return bytes([0])


def weight_def_byte():
    return bytes([2]) + int32(2) + int32(0) + int32(255)


def weight_def_boolean():
    # Both values occur: stored as one bit.
    return bytes([1 | 0x40])


def lossy(value, power):
    """The 16-bit form of a travel time: four exponent bits, twelve of
    mantissa, scaled by 2**power; exact for the values the city uses."""
    fraction, exponent = math.frexp(value)
    stored = exponent - power
    mantissa = round((fraction - 0.5) * 8192)
    assert 1 <= stored < 16 and 0 <= mantissa < 4096
    assert math.ldexp(0.5 + mantissa / 8192, stored + power) == value
    return struct.pack('<H', stored << 12 | mantissa)


def chain_record(handle, eids, junctions, positions, hyperedge=None):
    """An edge chain of leaf edges: the handle, the element codes (plain,
    the last one marked) with the junction count in the spare bits, the
    eids and junction eids max-relative, the inner junction positions. A
    hyperedge over all the leaves (two of them) comes last, the leaves
    marked as the opening and closing ones it spans."""
    codes, count = [0] * (len(eids) - 1) + [3], len(eids) + 1
    if hyperedge is not None:
        assert len(eids) == 2
        codes, eids = [1, 2, 3], eids + [hyperedge]
    head = 0
    for slot, code in enumerate(codes):
        head |= code << 2 * slot
    assert len(codes) <= 3 and 1 << (count - 2) << 2 * len(codes) < 256
    head |= 1 << (count - 2) << 2 * len(codes)
    record = int32(handle) + bytes([head])
    record += b''.join(varint(v) for v in relative(eids))
    record += b''.join(varint(v) for v in relative(junctions))
    record += b''.join(struct.pack('<f', p) for p in positions)
    return record


def grid_city(size=20, major_every=0, removed=None):
    """With major_every, the avenues of every major_every-th column and the
    (two-way) streets of every major_every-th row from row 1 are a road
    class of their own (level 1), the other avenues level 2 and the other
    streets level 3; the eids run by level, each level's avenues first.
    removed('avenue' or 'street', r, c), when given, leaves out the avenue
    north of junction (r, c) or the street east of it where it is true."""
    removed = removed or (lambda kind, r, c: False)
    junction = lambda r, c: r * size + c + 1
    avenues, streets = [], []
    for r in range(size):
        for c in range(size):
            major = major_every and c % major_every == 0
            if r + 1 < size and not removed('avenue', r, c):
                avenues.append((junction(r, c), junction(r + 1, c), False,
                                (1 if major else 2) if major_every else 1))
            major = major_every and r % major_every == 1
            if c + 1 < size and not removed('street', r, c):
                streets.append((junction(r, c), junction(r, c + 1), r % 3 == 0,
                                (1 if major else 3) if major_every else 2))
    kinds = [(1, oid, a) for oid, a in enumerate(avenues, 1)]
    kinds += [(2, oid, a) for oid, a in enumerate(streets, 1)]
    kinds.sort(key=lambda k: k[2][3])
    edges = []
    for source, oid, (a, b, one_way, level) in kinds:
        eid = len(edges) + 1
        edges.append({'eid': eid, 'from': a, 'to': b, 'one_way': one_way,
                      'along': 1.0 + (eid * 37 % 100) / 8.0,
                      'against': 2.0 + (eid * 53 % 100) / 8.0,
                      'source': source, 'oid': oid, 'level': level})
    return {'name': 'Grid_ND', 'junctions': size * size, 'edges': edges,
            'sources': [[0, 1, size * size], [1, 1, len(avenues)], [1, 1, len(streets)]]}


# The time zones of the city, object ids of its time-zone table: three
# column bands, and a north-eastern corner whose zone name no table lists.
def city_zone(r, c):
    if r >= 15 and c >= 14:
        return 4
    return 1 if c < 7 else 2 if c < 14 else 3


def city(size=20, major_every=0, removed=None):
    network = grid_city(size, major_every, removed)
    network['name'] = 'City_ND'
    edges = network['edges']
    rc = lambda j: divmod(j - 1, size)
    # Avenue features (source 1 until the end): rows 2k and 2k + 1 of a
    # column joined, row 18 alone (and a row whose partner was left out).
    features, oid = [], 0
    avenue_feature = {}
    for e in edges:
        if e['source'] != 1:
            continue
        r, c = rc(e['from'])
        if r % 2 == 0 or (r - 1, c) not in avenue_feature:
            oid += 1
            features.append({'source': 1, 'oid': oid, 'edges': [e['eid']],
                             'junctions': [e['from'], e['to']], 'positions': [0.0, 1.0]})
            avenue_feature[(r, c)] = features[-1]
        else:
            f = avenue_feature[(r - 1, c)]
            f['edges'].append(e['eid'])
            f['junctions'].append(e['to'])
            f['positions'] = [0.0, 0.375, 1.0]
    for f in features:
        for k, eid in enumerate(f['edges']):
            e = edges[eid - 1]
            e['oid'] = f['oid']
            e['from_position'], e['to_position'] = f['positions'][k], f['positions'][k + 1]
            e['partial'] = len(f['edges']) > 1
    for e in edges:
        if e['source'] == 2:
            features.append({'source': 2, 'oid': e['oid'], 'edges': [e['eid']],
                             'junctions': [e['from'], e['to']], 'positions': [0.0, 1.0]})
            e['from_position'], e['to_position'], e['partial'] = 0.0, 1.0, False
    # Sources in the order a stored definition lists them: the edge
    # sources, then the junctions.
    for item in edges + features:
        item['source'] -= 1
    network['features'] = features
    network['sources'] = [[1, 1, oid], network['sources'][2], network['sources'][0]]

    junctions = []
    for j in range(1, size * size + 1):
        r, c = rc(j)
        junctions.append({'eid': j, 'x': 1000.0 + 100.0 * c, 'y': 5000.0 + 100.0 * r,
                          'zone': city_zone(r, c)})
    network['junction_weights'] = junctions
    for e in edges:
        eid = e['eid']
        r, c = rc(e['from'])
        e['zone'] = city_zone(r, c)
        e['from_azimuth'] = eid * 7 % 256
        e['to_azimuth'] = eid * 11 % 256
        # Both halves of the circle, and the half turn itself.
        if eid in (1, 2):
            e['from_azimuth'], e['to_azimuth'] = ((0, 200), (128, 64))[eid - 1]
        e['hyperedge'] = False
        e['turn_participation'] = eid % 3
        # Every fifth edge has a profile along its direction: the same one
        # every day on most, one per day on every twentieth.
        if eid % 5 == 0:
            base = 60.0 * (eid // 5 % 12 + 5)
            days = [eid % 3 + 1] * 7 if eid % 20 else [1 + (eid + d) % 3 for d in range(7)]
            e['profile'] = {'base_seconds': base, 'profile_ids': days}
    network['profiles'] = 3
    network['max_base_seconds'] = 3600.0
    return network


def town(size=20, major_every=0, removed=None):
    network = city(size, major_every, removed)
    network['name'] = 'Town_ND'
    rc = lambda j: divmod(j - 1, size)
    for j in network['junction_weights']:
        r, c = rc(j['eid'])
        j['w'] = {'minutes': (j['eid'] % 5) * 5.0, 'avoid_avenues': (r + c) % 6 == 0,
                  'avoid_north': r >= 10, 'closed': j['eid'] % 50 == 0}
    # A hyperedge over the avenue feature of the first two rows of column
    # 4 (in the town edges 5 and 25, both with traffic along), stored
    # last, at the streets' level.
    edges = network['edges']
    a = next(e for e in edges if e['source'] == 0 and e['from'] == 5)
    b = next(e for e in edges if e['source'] == 0 and e['from'] == a['to'])
    hyperedge = dict(a)
    hyperedge.update({'eid': len(edges) + 1, 'to': b['to'], 'along': a['along'] + b['along'],
                      'against': a['against'] + b['against'], 'level': edges[-1]['level'],
                      'from_position': 0.0, 'to_position': 1.0, 'partial': False,
                      'hyperedge': True, 'turn_participation': 0, 'to_azimuth': b['to_azimuth']})
    hyperedge.pop('profile', None)
    edges.append(hyperedge)
    for f in network['features']:
        if f['source'] == 0 and f['edges'] == [a['eid'], b['eid']]:
            f['hyperedges'] = [hyperedge['eid']]
    for e in network['edges']:
        r, c = rc(e['from'])
        avenue = e['source'] == 0 and c % 4 == 1
        e['w'] = {'oneway': [False, e['one_way']], 'avoid_avenues': [avenue, avenue],
                  'avoid_north': [r >= 10, r >= 10],
                  'travel_time': [e['along'] + 1.0, e['against'] + 1.0]}
    none, flag, false = weight_def_none(), weight_def_boolean(), bytes([1])
    f64, coordinate = weight_def_float64_range(0, 100), weight_def_float64_range(0, 10000)
    byte = weight_def_byte()
    j = lambda key: lambda x: x['w'][key]
    e = lambda key, k: lambda x: x['w'][key][k]
    # (weight definition, storage, value of an element) per weight, in
    # weight order: two per attribute, then the eight built-in ones.
    network['weight_columns'] = {
        'junction': [(f64, 'f64', j('minutes')), (none,), (false,), (none,),
                     (flag, 'bit', j('avoid_avenues')), (none,),
                     (flag, 'bit', j('avoid_north')), (none,), (flag, 'bit', j('closed')),
                     (none,)] + [(none,)] * 6 +
                    [(coordinate, 'f64', lambda x: x['x']), (coordinate, 'f64', lambda x: x['y'])] +
                    [(none,)] * 6,
        'edge': [(f64, 'f64', lambda x: x['along']), (f64, 'f64', lambda x: x['against']),
                 (flag, 'bit', e('oneway', 0)), (flag, 'bit', e('oneway', 1)),
                 (flag, 'bit', e('avoid_avenues', 0)), (flag, 'bit', e('avoid_avenues', 1)),
                 (flag, 'bit', e('avoid_north', 0)), (flag, 'bit', e('avoid_north', 1)),
                 (false,), (false,), (none,), (none,),
                 (f64, 'f64', e('travel_time', 0)), (f64, 'f64', e('travel_time', 1)),
                 (none,), (none,), (none,), (none,),
                 (byte, 'byte', lambda x: x['from_azimuth']), (byte, 'byte', lambda x: x['to_azimuth']),
                 (flag, 'bit', lambda x: x['partial']), (flag, 'bit', lambda x: x['hyperedge']),
                 (flag, 'bit', lambda x: x['turn_participation'] > 0),
                 (flag, 'bit', lambda x: x['turn_participation'] == 2)],
        'turn': [(none,)] * 24}
    return network


# The areas of Walks_ND, each apart from the others (x in metres, y, z,
# time zone) and its edges (from, to, name, road class, one-way along its
# digitized direction, inner points). Road classes: 1 street, 2 highway,
# 3 ramp, 5 roundabout, 10 walkway, 12 stairs, 13 escalator, 14 elevator.
# Junction names (the door) are listed apart.
WALK_JUNCTIONS = [
    # Ramp run: a street, three one-way ramp edges, a highway; both ends
    # dead ends (junctions 1 to 6).
    (1000, 1000, 0, 1), (1100, 1000, 0, 1), (1200, 1050, 0, 1), (1300, 1100, 0, 1),
    (1400, 1100, 0, 1), (1500, 1100, 0, 1),
    # Roundabout: an entry from the south, four one-way edges turning
    # counter-clockwise, exits north and east (junctions 7 to 13).
    (2000, 900, 0, 1), (2000, 1000, 0, 1), (2100, 1100, 0, 1), (2000, 1200, 0, 1),
    (1900, 1100, 0, 1), (2000, 1300, 0, 1), (2200, 1100, 0, 1),
    # Fork: a street from the south splitting into three branches, 30
    # degrees left, straight on and 30 degrees right (junctions 14 to 18).
    (3000, 800, 0, 1), (3000, 1000, 0, 1), (2950, 1000 + 50 * math.sqrt(3), 0, 1),
    (3000, 1100, 0, 1), (3050, 1000 + 50 * math.sqrt(3), 0, 1),
    # U-turn loop: a divided road, one-way east on its south carriageway
    # and west on its north one, with a 20 m connector running north
    # between them 200 m from the west end (junctions 19 to 24).
    (4000, 1000, 0, 1), (4200, 1000, 0, 1), (4200, 1020, 0, 1), (4000, 1020, 0, 1),
    (4300, 1000, 0, 1), (4300, 1020, 0, 1),
    # Time-zone border: a road running east out of the Eastern zone
    # (1) into the Central zone (2) at junction 26 (junctions 25 to 28).
    (5000, 1000, 0, 1), (5100, 1000, 0, 2), (5200, 1000, 0, 2), (5300, 1000, 0, 2),
    # Indoor: a hall through a door (junction 30), two flights of stairs
    # up 3 m, an escalator up 3 m, a hall, an elevator up 6 m and a last
    # hall (junctions 29 to 37).
    (6000, 1000, 0, 1), (6050, 1000, 0, 1), (6100, 1000, 0, 1), (6120, 1000, 1.5, 1),
    (6140, 1000, 3, 1), (6180, 1000, 6, 1), (6200, 1000, 6, 1), (6201, 1000, 12, 1),
    (6300, 1000, 12, 1),
]
WALK_JUNCTION_NAMES = {30: 'Door 1'}
WALK_EDGES = [
    (1, 2, 'Elm St', 1, False), (2, 3, '', 3, True), (3, 4, '', 3, True), (4, 5, '', 3, True),
    (5, 6, 'I 5', 2, False),
    (7, 8, 'Pine St', 1, False), (8, 9, 'Circle', 5, True), (9, 10, 'Circle', 5, True),
    (10, 11, 'Circle', 5, True), (11, 8, 'Circle', 5, True), (10, 12, 'Pine St', 1, False),
    (9, 13, 'Bay St', 1, False),
    (14, 15, 'Oak St', 1, False), (15, 16, 'Oak Left', 1, True), (15, 17, 'Oak St', 1, True),
    (15, 18, 'Oak Right', 1, True),
    (19, 20, 'Main St', 1, True), (20, 21, '', 1, False), (21, 22, 'Main St', 1, True),
    (20, 23, 'Main St', 1, True), (24, 21, 'Main St', 1, True),
    (25, 26, 'Line Rd', 1, False), (26, 27, 'Line Rd', 1, False), (27, 28, 'Line Rd', 1, False),
    (29, 30, 'Hall A', 10, False), (30, 31, 'Hall B', 10, False), (31, 32, '', 12, False),
    (32, 33, '', 12, False), (33, 34, '', 13, False), (34, 35, 'Hall C', 10, False),
    (35, 36, '', 14, False), (36, 37, 'Hall D', 10, False),
]


def base_name(name):
    """The street name without its street type ("Main" of "Main St")."""
    words = name.split()
    return ' '.join(words[:-1]) if len(words) > 1 and words[-1] in ('St', 'Rd') else name


def walks():
    """Walks_ND from the tables above."""
    return walks_network('Walks_ND', WALK_JUNCTIONS, WALK_JUNCTION_NAMES, WALK_EDGES)


def walk_grid(size):
    """Walk_grid_ND: Walks_ND's attributes over a size x size grid of
    two-way streets 100 m apart (rows "Row R St" east, columns "Col C Rd"
    north), all in the Eastern zone, for the directions of long legs."""
    junctions = [(1000 + 100 * c, 1000 + 100 * r, 0, 1) for r in range(size) for c in range(size)]
    at = lambda r, c: r * size + c + 1
    edges = [(at(r, c), at(r, c + 1), 'Row %d St' % r, 1, False)
             for r in range(size) for c in range(size - 1)]
    edges += [(at(r, c), at(r + 1, c), 'Col %d Rd' % c, 1, False)
              for c in range(size) for r in range(size - 1)]
    return walks_network('Walk_grid_ND', junctions, {}, edges)


def walks_network(name, junction_rows, junction_names, edge_rows):
    """A network of Walks_ND's attributes: one feature per edge, its points
    the end junctions', costs and stored azimuths (256 steps) from its
    planar length and bearing, its zone the from junction's."""
    azimuth = lambda x, y: round(math.degrees(math.atan2(x, y)) % 360.0 / 360.0 * 256) % 256
    junctions = [{'eid': j, 'x': float(x), 'y': float(y), 'z': float(z), 'zone': zone,
                  'name': junction_names.get(j, '')}
                 for j, (x, y, z, zone) in enumerate(junction_rows, 1)]
    edges = []
    for eid, (a, b, name_, road_class, one_way) in enumerate(edge_rows, 1):
        ja, jb = junctions[a - 1], junctions[b - 1]
        dx, dy = jb['x'] - ja['x'], jb['y'] - ja['y']
        metres = math.hypot(dx, dy)
        edges.append({'eid': eid, 'from': a, 'to': b, 'one_way': one_way,
                      'along': metres / 100.0, 'against': metres / 100.0, 'metres': metres,
                      'source': 0, 'oid': eid, 'level': 1, 'name': name_,
                      'base_name': base_name(name_),
                      'road_class': road_class, 'zone': ja['zone'],
                      'points': [[ja['x'], ja['y'], ja['z']], [jb['x'], jb['y'], jb['z']]],
                      'from_azimuth': azimuth(dx, dy), 'to_azimuth': azimuth(dx, dy)})
    network = {'name': name, 'junctions': len(junctions), 'edges': edges,
               'junction_weights': junctions,
               'sources': [[1, 1, len(edges)], [0, 1, len(junctions)]]}
    none, flag, byte = weight_def_none(), weight_def_boolean(), weight_def_byte()
    f64, coordinate = weight_def_float64_range(0, 100), weight_def_float64_range(0, 10000)
    false = bytes([1])
    network['weight_columns'] = {
        'junction': [(none,)] * 6 + [(byte, 'byte', lambda x: x['zone']), (none,)] +
                    [(none,)] * 2 +
                    [(coordinate, 'f64', lambda x: x['x']), (coordinate, 'f64', lambda x: x['y'])] +
                    [(none,)] * 6,
        'edge': [(f64, 'f64', lambda x: x['along']), (f64, 'f64', lambda x: x['against']),
                 (false,), (flag, 'bit', lambda x: x['one_way']),
                 (byte, 'byte', lambda x: x['road_class']),
                 (byte, 'byte', lambda x: x['road_class']),
                 (byte, 'byte', lambda x: x['zone']), (byte, 'byte', lambda x: x['zone']),
                 (coordinate, 'f64', lambda x: x['metres']),
                 (coordinate, 'f64', lambda x: x['metres']),
                 (none,), (none,),
                 (byte, 'byte', lambda x: x['from_azimuth']),
                 (byte, 'byte', lambda x: x['to_azimuth']),
                 # No partial features, hyperedges or turns.
                 (false,), (false,), (false,), (false,)],
        'turn': [(none,)] * 18}
    return network


def loops():
    """Loops_ND: Walks_ND's attributes over a street (edge 1) running east
    100 m from the dead end 1 to junction 2, where a loop (edge 2, a
    feature that starts and ends at junction 2) runs east 80 m, back north-
    west 100 m and south 60 m to it: 240 m, its positions 0 to 1/3 on the
    first side, 1/3 to 0.75 on the second, 0.75 to 1 on the third."""
    network = walks_network('Loops_ND', [(1000, 1000, 0, 1), (1100, 1000, 0, 1)], {},
                            [(1, 2, 'Elm St', 1, False), (2, 2, 'Loop Rd', 1, False)])
    loop = network['edges'][1]
    loop['points'] = [[1100.0, 1000.0, 0.0], [1180.0, 1000.0, 0.0], [1100.0, 1060.0, 0.0],
                      [1100.0, 1000.0, 0.0]]
    loop['metres'] = 240.0
    loop['along'] = loop['against'] = 2.4
    loop['from_azimuth'], loop['to_azimuth'] = 64, 128
    return network


def cul_de_sacs(size):
    """The edges Deadends_ND leaves out, and the junctions where its spurs
    meet a street. At junctions (r, c) of every third row from 4 and every
    fifth column, away from the border and from the town's hyperedge, the
    avenue north and both streets go, so that only the avenue south is
    left; at every second one also the streets of the junction south of it,
    which then only continues the way. Going on along the street where a
    spur meets it is forbidden, so that a path may turn at the spur's dead
    end (or junction of two edges) rather than round a block, as the U-turn
    policy allows."""
    removed, meets = set(), []
    ends = [(r, c) for r in range(4, size - 1, 3) for c in range(1 + r % 4, size - 1, 5)]
    for k, (r, c) in enumerate(ends):
        removed |= {('avenue', r, c), ('street', r, c), ('street', r, c - 1)}
        if k % 2:
            removed |= {('street', r - 1, c), ('street', r - 1, c - 1)}
        meets.append((r - 1 - k % 2) * size + c + 1)
    return (lambda kind, r, c: (kind, r, c) in removed), meets


def random_town(seed, size=16):
    """Random<seed>_ND: the town with turn features' schema on a size x
    size grid where a random eighth of the avenues and streets is left out
    (dead ends, junctions of two edges, parts cut off) and a random sixth
    of the edges left is one-way, with no turn at all, so that every state
    into a junction goes on alike."""
    rng = random.Random(seed)
    gaps = set()
    for kind in ('avenue', 'street'):
        for r in range(size):
            for c in range(size):
                # The hyperedge runs over the feature of the avenues north
                # of junctions 5 and 5 + size: their column stays whole, so
                # that they stay one feature.
                if not (kind == 'avenue' and c == 4) and rng.random() < 0.125:
                    gaps.add((kind, r, c))
    network = turns(size, long_turns=0, major_every=6,
                    removed=lambda kind, r, c: (kind, r, c) in gaps)
    network['name'] = 'Random%d_ND' % seed
    network['turns'] = []
    network['sources'][-1] = [2, 1, 0]
    for e in network['edges']:
        e['turn_participation'] = 0
        if not e.get('hyperedge') and rng.random() < 1 / 6:
            e['one_way'] = True
            e['w']['oneway'][1] = True
    return network


def incident_entries(network):
    """Entries of each junction in edge order, as the adjacency records
    list them: (edge, other junction, at_from, one-way)."""
    incident = {j: [] for j in range(1, network['junctions'] + 1)}
    for e in network['edges']:
        incident[e['from']].append((e['eid'], e['to'], True, e['one_way']))
        incident[e['to']].append((e['eid'], e['from'], False, e['one_way']))
    return incident


def turns(size=20, long_turns=6, major_every=0, removed=None, no_straight_on=()):
    """The town with turn features; see the module's comment. At the
    junctions no_straight_on lists, two turns (Oneway) forbid going on
    along the street, either way."""
    network = town(size, major_every, removed)
    network['name'] = 'Turns_ND'
    edges = network['edges']
    incident = incident_entries(network)
    hyperedge = edges[-1]['eid']

    def arriving(b, at_from):
        return 2 * b if at_from else 2 * b - 1

    def leaving(b, at_from):
        return 2 * b - 1 if at_from else 2 * b

    # Three-edge turns: in at a junction, along a street to the next
    # junction east, out there by its first other entry.
    long_paths = []
    for j1 in (23, 87, 150, 214, 278, 342)[:long_turns]:
        street = next(x for x in incident[j1] if x[2] and edges[x[0] - 1]['source'] == 1)
        j2 = street[1]
        a = next(x for x in incident[j1] if x[0] != street[0] and x[0] != hyperedge)
        d = next(x for x in incident[j2] if x[0] != street[0] and x[0] != hyperedge)
        long_paths.append(([arriving(a[0], a[2]), leaving(street[0], True), leaving(d[0], d[2])],
                           [j1, j2]))
    middle = {(path[1] + 1) // 2 for path, _ in long_paths}
    # Two-edge turns at scattered junctions; none starts or ends on the
    # middle edge of a longer turn, which only continues turns.
    paths = []
    for j in range(1, network['junctions'] + 1):
        entries = [x for x in incident[j] if x[0] != hyperedge and x[0] not in middle]
        for a in entries:
            for d in entries:
                if a[0] != d[0] and (j * 7 + a[0] * 3 + d[0] * 5) % 23 == 0:
                    paths.append(([arriving(a[0], a[2]), leaving(d[0], d[2])], [j]))
    paths += long_paths
    straight_on = []
    for j in no_straight_on:
        west, east = (next(x for x in incident[j] if edges[x[0] - 1]['source'] == 1 and
                           x[2] == at_from) for at_from in (False, True))
        straight_on += [([arriving(west[0], west[2]), leaving(east[0], east[2])], [j]),
                        ([arriving(east[0], east[2]), leaving(west[0], west[2])], [j])]
    forbidden = {tuple(path) for path, _ in straight_on}
    paths = [p for p in paths if tuple(p[0]) not in forbidden] + straight_on
    # Turn participation as a search follows it: the end edges of turns
    # start them (1), the middle edges continue them (2), no other edge
    # takes part.
    for e in edges:
        e['turn_participation'] = 0
    for path, _ in paths:
        for k, eid in enumerate(path):
            inner = 0 < k < len(path) - 1
            assert inner == ((eid + 1) // 2 in middle)
            edges[(eid + 1) // 2 - 1]['turn_participation'] = 2 if inner else 1
    turn_list = []
    for eid, (path, junctions) in enumerate(paths, 1):
        prohibited = tuple(path) in forbidden
        r = (junctions[-1] - 1) // size
        minutes = 0.25 * (eid % 4) + 0.5
        turn_list.append({'eid': eid, 'edges': path, 'junctions': junctions,
                          'source': 3, 'oid': (eid + 1) // 2,
                          'w': {'minutes': minutes, 'oneway': eid % 5 == 0 or prohibited,
                                'avoid_avenues': eid % 3 == 0, 'avoid_north': r >= 10,
                                'closed': eid % 7 == 0, 'travel_time': minutes + 1.0}})
    network['turns'] = turn_list
    network['turn_restriction_ids'] = [1]
    network['sources'].append([2, 1, (len(turn_list) + 1) // 2])
    none, flag = weight_def_none(), weight_def_boolean()
    f64 = weight_def_float64_range(0, 100)
    t = lambda key: lambda x: x['w'][key]
    network['weight_columns']['turn'] = (
        [(f64, 'f64', t('minutes')), (none,), (flag, 'bit', t('oneway')), (none,),
         (flag, 'bit', t('avoid_avenues')), (none,), (flag, 'bit', t('avoid_north')), (none,),
         (flag, 'bit', t('closed')), (none,), (none,), (none,),
         (f64, 'f64', t('travel_time'))] + [(none,)] * 11)
    return network


def turn_records(network, incident):
    """The turn records of each junction: a two-edge turn where it turns,
    its edges as positions in the junction's list; a longer one forward
    where its last edge leaves (the first edge by eid) and reverse where
    its first edge arrives (the last edge by eid)."""
    restriction_ids = network.get('turn_restriction_ids', [])
    flag_bytes = (3 + len(restriction_ids) + 7) // 8
    records = {}

    def position(j, eid):
        return next(k for k, x in enumerate(incident[j]) if x[0] == (eid + 1) // 2)

    def record(turn, first, last, two_part, reverse, first_along):
        flags = int(two_part) | int(reverse) << 1 | int(first_along) << 2
        for k, c in enumerate(restriction_ids):
            # Turn restriction ids are attribute indexes; the town's turns
            # carry Oneway (attribute 1) only.
            assert c == 1
            flags |= int(turn['w']['oneway']) << (3 + k)
        return (varint(turn['eid']) + varint(first) + varint(last) +
                flags.to_bytes(flag_bytes, 'little'))

    for turn in network.get('turns', []):
        path, junctions = turn['edges'], turn['junctions']
        if len(path) == 2:
            j = junctions[0]
            records.setdefault(j, b'')
            records[j] += record(turn, position(j, path[0]), position(j, path[1]), True, False,
                                 False)
        else:
            first, last = path[0], path[-1]
            j = junctions[-1]
            records[j] = records.get(j, b'') + record(
                turn, (first + 1) // 2, position(j, last), False, False, first % 2 == 1)
            j = junctions[0]
            records[j] = records.get(j, b'') + record(
                turn, (last + 1) // 2, position(j, first), False, True, last % 2 == 1)
    return records


def write_edge_list(network, path):
    """The solve's graph of a town with two-edge turns; see the module's
    comment."""
    edges = {e['eid']: e for e in network['edges']}
    avoid = lambda restricted: 2.0 if restricted else 1.0
    stored = lambda d: edges[(d + 1) // 2]
    tail = lambda d: stored(d)['from'] if d % 2 else stored(d)['to']
    head = lambda d: stored(d)['to'] if d % 2 else stored(d)['from']
    turns = {}
    for t in network['turns']:
        assert len(t['edges']) == 2
        turns[tuple(t['edges'])] = t
    directed = range(1, 2 * len(edges) + 1)
    one_way = lambda d: d % 2 == 0 and stored(d)['one_way']
    usable = [d for d in directed if not one_way(d)]
    leaving = {}
    for d in directed:
        leaving.setdefault(tail(d), []).append(d)
    lines = []
    for j in network['junction_weights']:
        lines.append('J,%d,%r,%r' % (j['eid'], j['w']['minutes'], avoid(j['w']['avoid_avenues'])))
    for kind, ds in (('E', usable), ('R', [d for d in directed if one_way(d)])):
        for d in ds:
            e = stored(d)
            lines.append('%s,%d,%d,%d,%r,%r' % (kind, d, tail(d), head(d),
                                                e['along' if d % 2 else 'against'],
                                                avoid(e['w']['avoid_avenues'][0])))
    # With Oneway in use first (A), then what only its absence adds (P).
    for oneway_in_use in (True, False):
        for d in directed:
            for n in leaving.get(head(d), []):
                if (n + 1) // 2 == (d + 1) // 2:
                    continue
                t = turns.get((d, n))
                allowed = not (one_way(d) or one_way(n) or (t is not None and t['w']['oneway']))
                if allowed != oneway_in_use:
                    continue
                kind = 'A' if oneway_in_use else 'P'
                if t is None:
                    lines.append('%s,%d,%d,-1,0.0,1.0' % (kind, d, n))
                else:
                    lines.append('%s,%d,%d,%d,%r,%r' % (kind, d, n, t['eid'], t['w']['minutes'],
                                                       avoid(t['w']['avoid_avenues'])))
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def weight_records(columns, elements):
    """Each element's record as the readers lay it out: the bits of the
    boolean weights in weight order, then the bytes, then the doubles."""
    out = b''
    for x in elements:
        bits = [c[2](x) for c in columns if len(c) > 1 and c[1] == 'bit']
        record = bytes(sum(int(b) << (k % 8) for k, b in enumerate(bits) if k // 8 == n)
                       for n in range((len(bits) + 7) // 8))
        record += bytes(c[2](x) for c in columns if len(c) > 1 and c[1] == 'byte')
        record += b''.join(double(c[2](x)) for c in columns if len(c) > 1 and c[1] == 'f64')
        out += record
    return out


def write(network, out_dir, with_answers=True):
    junctions = network['junctions']
    edges = network['edges']
    sources = network['sources']
    incident = incident_entries(network)
    turns_at = turn_records(network, incident)

    records, offsets, answers = b'', [0], []
    valence, longest = 0, 0
    for j in range(1, junctions + 1):
        entries = incident[j]
        edge_values = relative([e for e, _, _, _ in entries]) if entries else []
        junction_values = relative([o for _, o, _, _ in entries]) if entries else []
        record = b''
        forward, backward = [], []
        for k, (edge, other, at_from, one_way) in enumerate(entries):
            # Bits: 0 from-junction, 1 ends a group, 2 last entry; edge
            # restriction 1 at bit 5 (forward set) and bit 6 (backward set).
            # A one-way edge may only be travelled along its direction.
            restricted_forward = one_way and not at_from
            restricted_backward = one_way and at_from
            flags = (1 if at_from else 0) | 2 | (4 if k + 1 == len(entries) else 0)
            flags |= (0x20 if restricted_forward else 0) | (0x40 if restricted_backward else 0)
            record += varint(edge_values[k]) + varint(junction_values[k]) + bytes([flags])
            if not restricted_forward:
                forward.append('%d:%d:%d' % (edge, other, 1 if at_from else 0))
            if not restricted_backward:
                backward.append('%d:%d:%d' % (edge, other, 0 if at_from else 1))
        record += turns_at.get(j, b'')
        records += record
        offsets.append(len(records))
        valence = max(valence, len(entries))
        longest = max(longest, len(record))
        answers.append('A %d %s' % (j, ' '.join(forward)))
        answers.append('B %d %s' % (j, ' '.join(backward)))

    columns = network.get('weight_columns')
    city_weights = 'junction_weights' in network
    if columns:
        junction_weights = weight_records(columns['junction'], network['junction_weights'])
        weights = weight_records(columns['edge'], edges)
    elif city_weights:
        # Junctions: the zone (a byte), then x and y. Edges: the four flags
        # in one byte, then the zones along and against and the two
        # azimuths (bytes), then the two costs.
        junction_weights = b''.join(bytes([j['zone']]) + double(j['x']) + double(j['y'])
                                    for j in network['junction_weights'])
        weights = b''.join(
            bytes([int(e['partial']) | int(e['hyperedge']) << 1 |
                   int(e['turn_participation'] > 0) << 2 | int(e['turn_participation'] == 2) << 3,
                   e['zone'], e['zone'], e['from_azimuth'], e['to_azimuth']]) +
            double(e['along']) + double(e['against']) for e in edges)
    else:
        junction_weights = b''
        weights = b''.join(double(e['along']) + double(e['against']) for e in edges)

    profile_records, block_offsets, edge_profile_offsets = b'', [], bytearray(2 * len(edges))
    if 'profiles' in network:
        power = math.frexp(network['max_base_seconds'])[1] - 15
        for block in range(0, len(edges), 8):
            block_offsets.append(len(profile_records) - 1)
            start = len(profile_records)
            for e in edges[block:block + 8]:
                profile = e.get('profile')
                if not profile:
                    continue
                edge_profile_offsets[2 * (e['eid'] - 1)] = len(profile_records) - start + 1
                ids = profile['profile_ids']
                profile_records += lossy(profile['base_seconds'], power)
                if len(set(ids)) == 1:
                    profile_records += struct.pack('<H', 0x8000 | ids[0])
                else:
                    profile_records += b''.join(struct.pack('<H', i) for i in ids)
            assert len(profile_records) - start < 255
    # Source object handles: objects of one element type numbered over its
    # sources in order.
    first_handle, handle = {}, {0: 0, 1: 0, 2: 0}
    for index, (element_type, first, last) in enumerate(sources):
        first_handle[index] = handle[element_type]
        handle[element_type] += last - first + 1
    chains, chain_offsets, chain_eid_by_handle = b'', {}, {}
    features = network.get('features') or [
        {'source': e['source'], 'oid': e['oid'], 'edges': [e['eid']],
         'junctions': [e['from'], e['to']], 'positions': [0.0, 1.0]} for e in edges]
    for f in features:
        h = first_handle[f['source']] + f['oid'] - sources[f['source']][1]
        for eid in f['edges'] + f.get('hyperedges', []):
            chain_offsets[eid] = len(chains)
        chain_eid_by_handle[h] = f['edges'][0]
        chains += chain_record(h, f['edges'], f['junctions'], f['positions'][1:-1],
                               (f.get('hyperedges') or [None])[0])
    chain_offsets = [chain_offsets[e['eid']] for e in edges]
    for e in edges:
        answers.append('W %d %r %r' % (e['eid'], e['along'], e['against']))
        answers.append('S %d %d %d' % (e['eid'], e['source'], e['oid']))
    junction_handles = [j - 1 for j in range(1, junctions + 1)]
    junction_by_handle = [j for j in range(1, junctions + 1)]
    # Turns: a weight record and a source handle per turn, and the turn
    # eids of each turn feature by handle (the dense form: list k runs
    # from start k to start k + 1).
    turn_list = network.get('turns', [])
    turn_weights = weight_records(columns['turn'], turn_list) if turn_list else b''
    turn_handles = [first_handle[t['source']] + t['oid'] - sources[t['source']][1]
                    for t in turn_list]
    turn_lists, turn_starts = [], [0]
    for h in range(max(turn_handles) + 1 if turn_handles else 0):
        turn_lists += [t['eid'] for t, th in zip(turn_list, turn_handles) if th == h]
        turn_starts.append(len(turn_lists))
    if not turn_list:
        turn_starts = []

    sections = [records, b''.join(int32(o) for o in offsets), junction_weights, weights,
                turn_weights,
                profile_records, b''.join(int32(o) for o in block_offsets),
                bytes(edge_profile_offsets) if profile_records else b'',
                chains, b''.join(int32(o) for o in chain_offsets),
                b''.join(int32(h) for h in junction_handles),
                b''.join(int32(e) for e in junction_by_handle),
                b''.join(int32(chain_eid_by_handle[h]) for h in range(len(chain_eid_by_handle))),
                b''.join(int32(h) for h in turn_handles), b''.join(int32(e) for e in turn_lists),
                b''.join(int32(s) for s in turn_starts)]

    # Edge hierarchy ranges: (last eid, level) of each run of one level.
    level_runs = []
    for e in edges:
        if level_runs and level_runs[-1][1] == e['level']:
            level_runs[-1][0] = e['eid']
        else:
            level_runs.append([e['eid'], e['level']])
    schema = int32(3) + int32(junctions) + int32(len(edges)) + int32(len(turn_list))
    schema += int32(valence)
    schema += int32(2) + int32(junctions // 2) + int32(1) + int32(junctions) + int32(2)
    schema += int32(len(level_runs)) + b''.join(int32(last) + int32(level)
                                                for last, level in level_runs)
    f64, none, byte, flag = (weight_def_float64_range(0, 100), weight_def_none(),
                             weight_def_byte(), weight_def_boolean())
    if columns:
        definitions = tuple([c[0] for c in columns[kind]] for kind in ('junction', 'edge', 'turn'))
    elif city_weights:
        coordinate = weight_def_float64_range(0, 10000)
        definitions = ([none, none, byte, none, coordinate, coordinate] + [none] * 6,
                       [f64, f64, byte, byte, none, none, byte, byte, flag, flag, flag, flag],
                       [none] * 12)
    else:
        definitions = ([none, none], [f64, f64], [none, none])
    schema += int32(len(definitions[0]))
    for definition in definitions[0] + definitions[1] + definitions[2]:
        schema += int32(len(definition)) + definition
    turn_restriction_ids = network.get('turn_restriction_ids', [])
    schema += int32(0) + int32(1) + int32(1) + int32(len(turn_restriction_ids))
    schema += b''.join(int32(c) for c in turn_restriction_ids)
    schema += int32(0) * 3 + bytes([0, 0, 0])
    schema += int32(len(sources))
    for element_type, first, last in sources:
        schema += bytes([element_type]) + int32(first) + int32(last)
    if profile_records:
        schema += int32(network['profiles']) + double(network['max_base_seconds']) + int32(16)
    else:
        schema += int32(-1) + double(-1.0) + int32(16)
    schema += b''.join(int32(len(s)) for s in sections)
    schema += int32(longest) + int32(24) + int32(len(records)) + int32(len(profile_records))
    schema += int32(len(chains) // 2)

    os.makedirs(out_dir, exist_ok=True)
    base = os.path.join(out_dir, network['name'])
    with open(base + '_schema', 'wb') as f:
        f.write(schema)
    files = {'_adjacencies': (0, 1), '_weight_values': (2, 3, 4), '_historical_traffic': (5, 6, 7),
             '_edge_chains': (8, 9), '_source_data': (10, 11, 12, 13, 14, 15)}
    for suffix, numbers in files.items():
        with open(base + suffix, 'wb') as f:
            for n in numbers:
                f.write(sections[n])
    if with_answers:
        with open(base + '_answers.txt', 'w') as f:
            f.write('\n'.join(answers) + '\n')


def main(argv):
    if len(argv) == 3 and argv[1] == 'grid':
        network = grid_city()
        os.makedirs(argv[2], exist_ok=True)
        with open(os.path.join(argv[2], network['name'] + '.json'), 'w') as f:
            json.dump(network, f, separators=(',', ':'))
        write(network, argv[2])
    elif len(argv) in (3, 4) and argv[1] == 'city':
        network = city(int(argv[3]) if len(argv) == 4 else 20)
        os.makedirs(argv[2], exist_ok=True)
        with open(os.path.join(argv[2], network['name'] + '.json'), 'w') as f:
            json.dump(network, f, separators=(',', ':'))
        write(network, argv[2], with_answers=False)
    elif len(argv) == 3 and argv[1] in ('town', 'turns', 'walks', 'loops'):
        network = {'town': town, 'turns': turns, 'walks': walks, 'loops': loops}[argv[1]]()
        columns = network.pop('weight_columns')
        os.makedirs(argv[2], exist_ok=True)
        with open(os.path.join(argv[2], network['name'] + '.json'), 'w') as f:
            json.dump(network, f, separators=(',', ':'))
        network['weight_columns'] = columns
        write(network, argv[2], with_answers=False)
    elif len(argv) == 4 and argv[1] == 'walkgrid':
        network = walk_grid(int(argv[3]))
        columns = network.pop('weight_columns')
        os.makedirs(argv[2], exist_ok=True)
        with open(os.path.join(argv[2], network['name'] + '.json'), 'w') as f:
            json.dump(network, f, separators=(',', ':'))
        network['weight_columns'] = columns
        write(network, argv[2], with_answers=False)
    elif len(argv) == 3 and argv[1] == 'plain':
        # The town with no edge taking part in a turn: every state into a
        # junction goes on alike there.
        network = town()
        network['name'] = 'Plain_ND'
        for e in network['edges']:
            e['turn_participation'] = 0
        os.makedirs(argv[2], exist_ok=True)
        write(network, argv[2], with_answers=False)
    elif len(argv) == 3 and argv[1] == 'grid60':
        network = turns(60, long_turns=0, major_every=6)
        network['name'] = 'Grid60_ND'
        os.makedirs(argv[2], exist_ok=True)
        write_edge_list(network, os.path.join(argv[2], 'Grid60_ND_edges.csv'))
        write(network, argv[2], with_answers=False)
    elif len(argv) == 3 and argv[1] == 'deadends':
        removed, meets = cul_de_sacs(20)
        network = turns(20, long_turns=0, major_every=6, removed=removed, no_straight_on=meets)
        network['name'] = 'Deadends_ND'
        os.makedirs(argv[2], exist_ok=True)
        write_edge_list(network, os.path.join(argv[2], 'Deadends_ND_edges.csv'))
        write(network, argv[2], with_answers=False)
    elif len(argv) == 4 and argv[1] == 'random':
        network = random_town(int(argv[3]))
        os.makedirs(argv[2], exist_ok=True)
        write_edge_list(network, os.path.join(argv[2], network['name'] + '_edges.csv'))
        write(network, argv[2], with_answers=False)
    elif len(argv) == 3 and argv[1] == 'empty':
        # The town's sources, attributes and weights without one element:
        # what a solve must refuse before it builds anything.
        network = town(6)
        network.update({'name': 'Empty_ND', 'junctions': 0, 'edges': [], 'features': [],
                        'junction_weights': []})
        network['sources'] = [[s[0], 1, 0] for s in network['sources']]
        os.makedirs(argv[2], exist_ok=True)
        write(network, argv[2], with_answers=False)
    elif len(argv) == 4 and argv[1] == 'write':
        with open(argv[2]) as f:
            write(json.load(f), argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
