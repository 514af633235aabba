#!/usr/bin/env python3
"""Least Minutes between junctions of the town, from networkx's Dijkstra
over the writer's description (Town_ND.json from network_index_writer.py
town) rather than the network index: one arc per traversable direction of
every edge, costing the edge and the junction it enters. Oneway and Closed
prohibit; AvoidAvenues scales by 2 what the search orders by, while the
cost written is the unscaled cost of the path found.

    python3 ostrel/geodatabase/tests/tools/network_index_writer.py town OUT
    python3 ostrel/trevan/tests/data/make_od_town_costs.py OUT/Town_ND.json \
        > ostrel/trevan/tests/data/od_town_costs.csv

Rows: origin junction, destination junction, cost (empty when no path).
"""
import json
import sys
from fractions import Fraction

import networkx

JUNCTIONS = [1, 2, 7, 45, 77, 133, 200, 210, 251, 305, 388, 398]
AVOID = Fraction(2)


def main(path):
    with open(path) as f:
        town = json.load(f)
    weights = {j['eid']: j['w'] for j in town['junction_weights']}

    def junction_factor(j):
        w = weights[j]
        if w['closed']:
            return None
        return AVOID if w['avoid_avenues'] else Fraction(1)

    graph = networkx.DiGraph()
    for e in town['edges']:
        factor = AVOID if e['w']['avoid_avenues'][0] else Fraction(1)
        arcs = [(e['from'], e['to'], Fraction(e['along']))]
        if not e['one_way']:
            arcs.append((e['to'], e['from'], Fraction(e['against'])))
        for tail, head, cost in arcs:
            if junction_factor(head) is None or junction_factor(tail) is None:
                continue
            junction = Fraction(weights[head]['minutes'])
            key = cost * factor + junction * junction_factor(head)
            total = cost + junction
            known = graph.get_edge_data(tail, head)
            if known is None or key < known['key']:
                graph.add_edge(tail, head, key=key, cost=total)

    out = sys.stdout
    for a in JUNCTIONS:
        for b in JUNCTIONS:
            if a == b:
                continue
            if junction_factor(a) is None or junction_factor(b) is None or a not in graph:
                out.write(f'{a},{b},\n')
                continue
            try:
                nodes = networkx.dijkstra_path(graph, a, b, weight='key')
            except networkx.NetworkXNoPath:
                out.write(f'{a},{b},\n')
                continue
            cost = Fraction(weights[a]['minutes'])
            for tail, head in zip(nodes, nodes[1:]):
                cost += graph[tail][head]['cost']
            out.write(f'{a},{b},{float(cost)!r}\n')


if __name__ == '__main__':
    main(sys.argv[1])
