#!/usr/bin/env python3
"""A second opinion on the route search's expected keys: networkx's
dijkstra_path_length over the same edge list as shortest_path_oracle.cpp
(network_index_writer.py grid60 writes it), for the first pairs of the
oracle's output.

    shortest_path_networkx.py Grid60_ND_edges.csv grid60_paths.csv 50 > grid60_networkx.csv

Output, one pair a line: first junction, second junction, the least key
(-1 when unreachable). A node per usable directed edge, a start node per
pair with arcs to the edges leaving its first junction, and an end node
the edges arriving at its second junction lead to.
"""
import sys

import networkx


def main(edges_path, paths_path, count):
    junctions, edges, arcs = {}, {}, []
    with open(edges_path) as f:
        for line in f:
            kind, *fields = line.strip().split(',')
            if kind == 'J':
                junctions[int(fields[0])] = (float(fields[1]), float(fields[2]))
            elif kind == 'E':
                edges[int(fields[0])] = (int(fields[1]), int(fields[2]), float(fields[3]),
                                         float(fields[4]))
            elif kind == 'A':
                arcs.append((int(fields[0]), int(fields[1]), float(fields[3]), float(fields[4])))

    def step(eid, turn_cost=0.0, turn_factor=1.0):
        _, head, cost, factor = edges[eid]
        far_cost, far_factor = junctions[head]
        return turn_cost * turn_factor + cost * factor + far_cost * far_factor

    graph = networkx.DiGraph()
    for a, b, turn_cost, turn_factor in arcs:
        graph.add_edge(a, b, weight=step(b, turn_cost, turn_factor))
    with open(paths_path) as f:
        pairs = [tuple(int(x) for x in line.split(',')[:2]) for line in f][:count]
    for a, b in pairs:
        cost, factor = junctions[a]
        if a == b:
            print('%d,%d,%.17g' % (a, b, cost * factor))
            continue
        g = graph.copy()
        for eid, (tail, head, _, _) in edges.items():
            if tail == a:
                g.add_edge('start', eid, weight=step(eid))
            if head == b:
                g.add_edge(eid, 'end', weight=0.0)
        try:
            key = networkx.dijkstra_path_length(g, 'start', 'end') + cost * factor
        except networkx.NetworkXNoPath:
            key = -1.0
        print('%d,%d,%.17g' % (a, b, key))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
