#!/usr/bin/env python3
"""Writes local_route_totals.csv: the least Minutes of routes over the
located town through stops part-way along its streets and avenues, the
Scaled cost those routes accumulate, and the visiting order of the best
sequence, from networkx's Dijkstra over the network writer's description
of the town (Town_ND.json) rather than its index.

    python3 qt_api/network_analysis/tests/data/make_local_route_totals.py \
        ostrel/geodatabase/tests/data/network_index/Town_ND.json \
        > qt_api/network_analysis/tests/data/local_route_totals.csv

Where a stop lands: the nearest feature of the located town (a street from
junction (r, c) to (r, c + 1), an avenue through the junctions of rows 2 k
to 2 k + 2), at the fraction of the feature's length its nearest point
lies at; the feature's edge holding that fraction, at its share of the
edge's part of the feature (an avenue's first edge spans 0 to 0.375 of the
feature). That edge is split at the stop: the part from the edge's start
costs the fraction of its along cost, the part back towards the start the
fraction of its against cost, and a one-way street is not travelled
against its direction. Entering a junction costs its Minutes; Oneway and
Closed prohibit, no hierarchy. Where AvoidAvenues is in use too, it
scales by 2 what the search orders by on the avenues and junctions it
flags, while the Minutes written are the unscaled cost of the path found
(a case is left out where paths of equal order differ in Minutes).

Scaled is Minutes x 2 on avenues, Minutes / 4 on streets and 10 at each
junction passed; it is written only where every least-Minutes path of
every leg gives the same Scaled. A best sequence is written only where one
order alone is least.

Rows: name, restrictions in use (space-separated), best sequence (0/1),
preserve first, preserve last, stops as x:y pairs (Web Mercator metres)
separated by spaces, Total_Minutes,
Total_Scaled (empty when the paths disagree), and each input stop's place
in the visiting order (1 based, spaces between).
"""
import itertools
import json
import math
import random
import sys
from fractions import Fraction

import networkx

SIZE = 20
# The hyperedge's avenue feature (column 4, rows 0 to 2) gets no stop: a
# stop there could be taken on the hyperedge as well.
HYPEREDGE_FEATURE = (0, 5)
AVOID = Fraction(2)


def junction_rc(j):
    return divmod(j - 1, SIZE)


class Town:
    def __init__(self, description):
        self.edges = {e['eid']: e for e in description['edges'] if not e['hyperedge']}
        self.junction = {j['eid']: j for j in description['junction_weights']}
        self.features = [f for f in description['features']
                         if (f['source'], f['oid']) != HYPEREDGE_FEATURE]

    def closed(self, j):
        return self.junction[j]['w']['closed']

    def minutes(self, j):
        return Fraction(self.junction[j]['w']['minutes'])

    def xy(self, j):
        w = self.junction[j]
        return Fraction(w['x']), Fraction(w['y'])

    def locate(self, x, y):
        """The edge and the fraction along it (from the edge's start) of
        the feature nearest the point, with the distance to it."""
        best = None
        for f in self.features:
            points = [self.xy(j) for j in f['junctions']]
            lengths = [math.dist(a, b) for a, b in zip(points, points[1:])]
            total = sum(lengths)
            walked = 0.0
            for (a, b), length in zip(zip(points, points[1:]), lengths):
                dx, dy = float(b[0] - a[0]), float(b[1] - a[1])
                t = ((x - float(a[0])) * dx + (y - float(a[1])) * dy) / (length * length)
                t = min(max(t, 0.0), 1.0)
                d = math.hypot(x - float(a[0]) - t * dx, y - float(a[1]) - t * dy)
                if best is None or d < best[0]:
                    best = (d, f, (walked + t * length) / total)
                walked += length
        d, f, p = best
        positions = f['positions']
        for k, eid in enumerate(f['edges']):
            lo, hi = positions[k], positions[k + 1]
            if lo <= p <= hi:
                return eid, Fraction(p - lo) / Fraction(hi - lo), d
        raise ValueError('no edge at %r of feature %r' % (p, f['oid']))

    def graph(self, stops, soft):
        """The town's arcs with the stops' edges split at the stops;
        stop i is node ('stop', i). Each arc has the key the search orders
        by, its Minutes and its Scaled."""
        on_edge = {}
        for i, (eid, fraction) in enumerate(stops):
            on_edge.setdefault(eid, []).append((fraction, ('stop', i)))
        g = networkx.DiGraph()

        def add(tail, head, minutes, scaled, factor):
            if any(isinstance(n, int) and self.closed(n) for n in (tail, head)):
                return
            key = minutes * factor
            if isinstance(head, int):
                junction = self.minutes(head)
                avoided = soft and self.junction[head]['w']['avoid_avenues']
                key += junction * (AVOID if avoided else 1)
                minutes += junction
                scaled += 10
            known = g.get_edge_data(tail, head)
            if known is None or key < known['key']:
                g.add_edge(tail, head, key=key, minutes=minutes, scaled=scaled)

        for e in self.edges.values():
            along, against = Fraction(e['along']), Fraction(e['against'])
            # Scaled per Minute of the edge: avenues double, streets
            # divide by the Divisor default.
            factor = Fraction(2) if e['source'] == 0 else Fraction(1, 4)
            avoided = AVOID if soft and e['w']['avoid_avenues'][0] else 1
            chain = [(Fraction(0), e['from'])] + sorted(on_edge.get(e['eid'], []))
            chain.append((Fraction(1), e['to']))
            for (fu, u), (fv, v) in zip(chain, chain[1:]):
                add(u, v, (fv - fu) * along, (fv - fu) * along * factor, avoided)
                if not e['one_way']:
                    add(v, u, (fv - fu) * against, (fv - fu) * against * factor, avoided)
        return g


class Ambiguous(Exception):
    pass


def leg(g, a, b, cache):
    """The Minutes of the least-key paths from stop a to stop b, and their
    Scaled (None when they differ); None when no path."""
    if (a, b) not in cache:
        if not networkx.has_path(g, ('stop', a), ('stop', b)):
            cache[(a, b)] = None
            return None
        minutes, scaled = set(), set()
        for path in networkx.all_shortest_paths(g, ('stop', a), ('stop', b), weight='key'):
            arcs = list(zip(path, path[1:]))
            minutes.add(sum(g[u][v]['minutes'] for u, v in arcs))
            scaled.add(sum(g[u][v]['scaled'] for u, v in arcs))
        if len(minutes) != 1:
            raise Ambiguous()
        cache[(a, b)] = (minutes.pop(), scaled.pop() if len(scaled) == 1 else None)
    return cache[(a, b)]


def route(g, order, cache):
    minutes, scaled = Fraction(0), Fraction(0)
    for a, b in zip(order, order[1:]):
        found = leg(g, a, b, cache)
        if found is None:
            return None
        minutes += found[0]
        scaled = None if scaled is None or found[1] is None else scaled + found[1]
    return minutes, scaled


def solve(town, points, soft, best, first, last):
    stops = []
    for x, y in points:
        eid, fraction, distance = town.locate(x, y)
        assert distance < 15.0, (x, y)
        stops.append((eid, fraction))
    g = town.graph(stops, soft)
    cache = {}
    n = len(points)
    if not best:
        orders = [tuple(range(n))]
    else:
        inner = list(range(n))
        head = [inner.pop(0)] if first else []
        tail = [inner.pop()] if last else []
        orders = [tuple(head + list(p) + tail) for p in itertools.permutations(inner)]
    totals = [(route(g, order, cache), order) for order in orders]
    totals = [(t, order) for t, order in totals if t is not None]
    least = min(t[0] for t, _ in totals)
    winners = [(t, order) for t, order in totals if t[0] == least]
    if len(winners) != 1:
        return None
    (minutes, scaled), order = winners[0]
    places = [0] * n
    for place, stop in enumerate(order, 1):
        places[stop] = place
    return minutes, scaled, places


def random_point(town, rng):
    """A point beside a random feature, 20 m or more from its junctions,
    on no edge that meets a closed junction."""
    while True:
        f = rng.choice(town.features)
        if any(town.closed(j) for j in f['junctions']):
            continue
        k = rng.randrange(len(f['junctions']) - 1)
        (ax, ay), (bx, by) = town.xy(f['junctions'][k]), town.xy(f['junctions'][k + 1])
        t = Fraction(rng.randint(20, 80), 100)
        side = rng.choice([-1, 1]) * rng.randint(2, 9)
        x, y = ax + t * (bx - ax), ay + t * (by - ay)
        # Streets run east, avenues north: the offset is across them.
        if ay == by:
            y += side
        else:
            x += side
        return float(x), float(y)


def at(r, c, dx=0.0, dy=0.0):
    return 1000.0 + 100.0 * c + dx, 5000.0 + 100.0 * r + dy


# Chosen cases: (name, AvoidAvenues in use, best, preserve first, preserve
# last, points).
CHOSEN = [
    # Both ways along one two-way street, the second stop behind the first.
    ('one_street_back', 0, 0, 0, 0, [at(1, 5, 70, 4), at(1, 5, 30, -4)]),
    # The same on a one-way street (row 3): round the block.
    ('one_way_back', 0, 0, 0, 0, [at(3, 5, 70, 4), at(3, 5, 30, -4)]),
    ('one_way_forward', 0, 0, 0, 0, [at(3, 5, 30, 4), at(3, 5, 70, -4)]),
    # Both halves of avenue features, split at 0.375 of their length.
    ('avenue_halves', 0, 0, 0, 0, [at(2, 7, 5, 40), at(3, 7, -5, 60), at(6, 11, 3, 25), at(7, 3, 6, 80)]),
    # Row 18's avenue is a feature of one edge.
    ('avenue_alone', 0, 0, 0, 0, [at(18, 2, 5, 50), at(11, 9, 40, 5), at(18, 13, -5, 35)]),
    # A two-way street ending at a closed junction (50) is left the other
    # way; a one-way street leaving one (250) is reached by no path.
    ('beside_closed', 0, 0, 0, 0, [at(2, 8, 60, 5), at(5, 12, 50, -3)]),
    # Up an avoided avenue (column 5) and across avoided junctions.
    ('avoided_avenue', 1, 0, 0, 0, [at(2, 5, 4, 30), at(7, 5, -4, 70), at(4, 1, 3, 50), at(10, 9, 60, 4)]),
]


def main(path):
    with open(path) as f:
        town = Town(json.load(f))
    rng = random.Random(205)
    cases = list(CHOSEN)
    for i in range(4):
        cases.append(('random_%d' % i, 0, 0, 0, 0, [random_point(town, rng) for _ in range(5)]))
    for i, (first, last) in enumerate([(1, 0), (1, 0), (1, 1), (0, 0), (1, 1)]):
        cases.append(('sequence_%d' % i, 0, 1, first, last, [random_point(town, rng) for _ in range(6)]))
    for i in range(3):
        cases.append(('avoided_%d' % i, 1, 0, 0, 0, [random_point(town, rng) for _ in range(5)]))
    out = sys.stdout
    for name, soft, best, first, last, points in cases:
        try:
            solved = solve(town, points, soft, best, first, last)
        except Ambiguous:
            solved = None
        if solved is None:
            sys.stderr.write('%s: no single least route, left out\n' % name)
            continue
        minutes, scaled, places = solved
        restrictions = 'Oneway Closed AvoidAvenues' if soft else 'Oneway Closed'
        stops = ' '.join('%r:%r' % p for p in points)
        scaled_text = '' if scaled is None else repr(float(scaled))
        out.write('%s,%s,%d,%d,%d,%s,%r,%s,%s\n' % (name, restrictions, best, first, last, stops,
                                                    float(minutes), scaled_text,
                                                    ' '.join(map(str, places))))


if __name__ == '__main__':
    main(sys.argv[1])
