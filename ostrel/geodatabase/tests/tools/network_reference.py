#!/usr/bin/env python3
"""A reference model of a solve over the town network (Town_ND.json from
network_index_writer.py town): soft factors and prohibitions of its
restrictions, barriers on junctions and on stretches of edges, added costs
and scale factors on junctions and edges, and the continuations at a
junction. It reads only the writer's description and computes with exact
fractions, by other means than the library: an edge's adjusted cost is the
integral of the product of the scales covering each point plus the added
costs at the points inside, and a usable stretch is the gap between the
closed barrier intervals around a position.

    network_reference.py TOWN_ND.json OUT.csv [SEED]

Writes one solve's setting and 10,000 random queries with their answers:

    adjust_edge,<eid>,<from>,<to>,<add|scale>,<value>
    adjust_junction,<junction>,<add|scale>,<value>
    barrier_edge,<eid>,<from>,<to>
    barrier_junction,<junction>
    edge_cost,<eid>,<from>,<to>,<cost>
    junction_cost,<junction>,<cost>
    junction_factor,<junction>,<factor>
    edge_range,<eid>,<position>,<from>,<to>,<from end 0|1>,<to end 0|1>,<factor>
    adjacencies,<junction>,<forward 0|1>,<eid>:<far>:<traversable>:<to or from> ...

All restrictions are in use (Oneway and Closed prohibit, AvoidAvenues 2,
AvoidNorth 3); positions are multiples of 1/20, so that stretches touch,
nest and end at points often.
"""
import json
import random
import sys
from fractions import Fraction

AVENUES, NORTH = Fraction(2), Fraction(3)


def load(path):
    with open(path) as f:
        town = json.load(f)
    edges = {e['eid']: e for e in town['edges']}
    junctions = {j['eid']: j['w'] for j in town['junction_weights']}
    return edges, junctions


def directed(edges, eid):
    """(tail, head, stored cost, edge) of a directed edge."""
    e = edges[(eid + 1) // 2]
    if eid % 2:
        return e['from'], e['to'], Fraction(e['along']), e
    return e['to'], e['from'], Fraction(e['against']), e


def edge_factor(edges, eid):
    _, _, _, e = directed(edges, eid)
    if eid % 2 == 0 and e['one_way']:
        return None
    factor = Fraction(1)
    if e['w']['avoid_avenues'][0]:
        factor *= AVENUES
    if e['w']['avoid_north'][0]:
        factor *= NORTH
    return factor


def junction_factor(junctions, barrier_junctions, j):
    w = junctions[j]
    if w['closed'] or j in barrier_junctions:
        return None
    factor = Fraction(1)
    if w['avoid_avenues']:
        factor *= AVENUES
    if w['avoid_north']:
        factor *= NORTH
    return factor


def edge_cost(stored, adjustments, lo, hi):
    """stored x the integral over [lo, hi] of the scales' product, plus the
    added costs at points in [lo, hi]."""
    scales = [(f, t, v) for f, t, k, v in adjustments if k == 'scale']
    cuts = sorted({lo, hi} | {p for f, t, _ in scales for p in (f, t) if lo < p < hi})
    total = Fraction(0)
    for a, b in zip(cuts, cuts[1:]):
        middle = (a + b) / 2
        factor = Fraction(1)
        for f, t, v in scales:
            if f <= middle <= t:
                factor *= v
        total += (b - a) * stored * factor
    total += sum(v for f, t, k, v in adjustments if k == 'add' and lo <= f <= hi)
    return total


def usable(barriers, q):
    """(from, to, from end, to end) around q, or None where q is blocked."""
    if any(f <= q <= t for f, t in barriers):
        return None
    below = [t for f, t in barriers if t < q]
    above = [f for f, t in barriers if f > q]
    return (max(below, default=Fraction(0)), min(above, default=Fraction(1)),
            not below, not above)


def number(x):
    return repr(float(x))


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    edges, junctions = load(argv[1])
    rng = random.Random(int(argv[3]) if len(argv) == 4 else 153)
    directed_count = 2 * len(edges)
    step = lambda: Fraction(rng.randint(0, 20), 20)
    rows = []

    # The setting: adjustments on 60 edges and 30 junctions, barriers on 30
    # edges and 10 junctions.
    adjusted = rng.sample(range(1, directed_count + 1), 60)
    edge_adjustments = {e: [] for e in adjusted}
    for _ in range(300):
        e = rng.choice(adjusted)
        if rng.random() < 0.4:
            p, value = step(), Fraction(rng.randint(1, 8), 2)
            edge_adjustments[e].append((p, p, 'add', value))
        else:
            a, b = sorted((step(), step()))
            if a == b:
                continue
            value = Fraction(rng.randint(2, 12), 4)
            edge_adjustments[e].append((a, b, 'scale', value))
        f, t, k, v = edge_adjustments[e][-1]
        rows.append('adjust_edge,%d,%s,%s,%s,%s' % (e, number(f), number(t), k, number(v)))
    junction_adjustments = {}
    for j in rng.sample(range(1, len(junctions) + 1), 30):
        added, scale = Fraction(0), Fraction(1)
        for _ in range(rng.randint(1, 3)):
            if rng.random() < 0.5:
                v = Fraction(rng.randint(1, 10))
                added += v
                rows.append('adjust_junction,%d,add,%s' % (j, number(v)))
            else:
                v = Fraction(rng.randint(2, 8), 2)
                scale *= v
                rows.append('adjust_junction,%d,scale,%s' % (j, number(v)))
        junction_adjustments[j] = (added, scale)
    barred = rng.sample(range(1, directed_count + 1), 30)
    edge_barriers = {e: [] for e in barred}
    for _ in range(60):
        e = rng.choice(barred)
        a, b = sorted((step(), step()))
        if rng.random() < 0.3:
            b = a
        edge_barriers[e].append((a, b))
        rows.append('barrier_edge,%d,%s,%s' % (e, number(a), number(b)))
    barrier_junctions = set(rng.sample(range(1, len(junctions) + 1), 10))
    rows += ['barrier_junction,%d' % j for j in sorted(barrier_junctions)]

    # Queries lean on the adjusted and barred elements.
    def some_edge(special):
        return rng.choice(special) if rng.random() < 0.7 else rng.randint(1, directed_count)

    for _ in range(10000):
        kind = rng.random()
        if kind < 0.4:
            e = some_edge(adjusted)
            a, b = sorted((step(), step()))
            _, _, stored, _ = directed(edges, e)
            cost = edge_cost(stored, edge_adjustments.get(e, []), a, b)
            rows.append('edge_cost,%d,%s,%s,%s' % (e, number(a), number(b), number(cost)))
        elif kind < 0.55:
            j = rng.randint(1, len(junctions))
            added, scale = junction_adjustments.get(j, (Fraction(0), Fraction(1)))
            cost = added + Fraction(junctions[j]['minutes']) * scale
            rows.append('junction_cost,%d,%s' % (j, number(cost)))
        elif kind < 0.65:
            j = rng.randint(1, len(junctions))
            factor = junction_factor(junctions, barrier_junctions, j)
            rows.append('junction_factor,%d,%s' % (j, number(-1 if factor is None else factor)))
        elif kind < 0.9:
            e = some_edge(barred)
            q = step()
            factor = edge_factor(edges, e)
            stretch = None if factor is None else usable(edge_barriers.get(e, []), q)
            if stretch is None:
                rows.append('edge_range,%d,%s,%s,%s,0,0,-1.0' % (e, number(q), number(q),
                                                                 number(q)))
            else:
                f, t, at_from, at_to = stretch
                rows.append('edge_range,%d,%s,%s,%s,%d,%d,%s' % (
                    e, number(q), number(f), number(t), at_from, at_to, number(factor)))
        else:
            j = rng.randint(1, len(junctions))
            forward = rng.random() < 0.5
            found = []
            for e in range(1, directed_count + 1):
                tail, head, _, _ = directed(edges, e)
                if (tail if forward else head) != j or edge_factor(edges, e) is None:
                    continue
                # The stretch usable from the junction's end of the edge.
                stretch = usable(edge_barriers.get(e, []), Fraction(0 if forward else 1))
                if stretch is None:
                    continue
                f, t, at_from, at_to = stretch
                far = head if forward else tail
                whole = at_from and at_to
                enter = whole and junction_factor(junctions, barrier_junctions, far) is not None
                found.append('%d:%d:%d:%s' % (e, far, enter, number(t if forward else f)))
            rows.append('adjacencies,%d,%d,%s' % (j, forward, ' '.join(sorted(found))))

    with open(argv[2], 'w') as f:
        f.write('# network_reference.py Town_ND.json network_reference.csv 153\n')
        f.write('\n'.join(rows) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
