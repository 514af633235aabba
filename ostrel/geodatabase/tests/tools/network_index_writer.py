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
"""
import json
import os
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


def grid_city():
    size = 20
    junction = lambda r, c: r * size + c + 1
    avenues, streets = [], []
    for r in range(size):
        for c in range(size):
            if r + 1 < size:
                avenues.append((junction(r, c), junction(r + 1, c), False))
            if c + 1 < size:
                streets.append((junction(r, c), junction(r, c + 1), r % 3 == 0))
    edges = []
    for source, kind in ((1, avenues), (2, streets)):
        for oid, (a, b, one_way) in enumerate(kind, 1):
            eid = len(edges) + 1
            edges.append({'eid': eid, 'from': a, 'to': b, 'one_way': one_way,
                          'along': 1.0 + (eid * 37 % 100) / 8.0,
                          'against': 2.0 + (eid * 53 % 100) / 8.0,
                          'source': source, 'oid': oid,
                          'level': 1 if source == 1 else 2})
    return {'name': 'Grid_ND', 'junctions': size * size, 'edges': edges,
            'sources': [[0, 1, size * size], [1, 1, len(avenues)], [1, 1, len(streets)]]}


def write(network, out_dir):
    junctions = network['junctions']
    edges = network['edges']
    sources = network['sources']
    # Entries of each junction in edge order: (edge, other junction, at_from, one-way).
    incident = {j: [] for j in range(1, junctions + 1)}
    for e in edges:
        incident[e['from']].append((e['eid'], e['to'], True, e['one_way']))
        incident[e['to']].append((e['eid'], e['from'], False, e['one_way']))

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
        records += record
        offsets.append(len(records))
        valence = max(valence, len(entries))
        longest = max(longest, len(record))
        answers.append('A %d %s' % (j, ' '.join(forward)))
        answers.append('B %d %s' % (j, ' '.join(backward)))

    weights = b''.join(double(e['along']) + double(e['against']) for e in edges)
    # Source object handles: objects of one element type numbered over its
    # sources in order.
    first_handle, handle = {}, {0: 0, 1: 0, 2: 0}
    for index, (element_type, first, last) in enumerate(sources):
        first_handle[index] = handle[element_type]
        handle[element_type] += last - first + 1
    chains, chain_offsets, chain_eid_by_handle = b'', [], {}
    for e in edges:
        h = first_handle[e['source']] + e['oid'] - sources[e['source']][1]
        chain_offsets.append(len(chains))
        chain_eid_by_handle[h] = e['eid']
        ends = relative([e['from'], e['to']])
        chains += int32(h) + bytes([0x03 | 1 << 2]) + varint(e['eid']) + varint(ends[0]) + varint(ends[1])
        answers.append('W %d %r %r' % (e['eid'], e['along'], e['against']))
        answers.append('S %d %d %d' % (e['eid'], e['source'], e['oid']))
    junction_handles = [j - 1 for j in range(1, junctions + 1)]
    junction_by_handle = [j for j in range(1, junctions + 1)]

    sections = [records, b''.join(int32(o) for o in offsets), b'', weights, b'', b'', b'', b'',
                chains, b''.join(int32(o) for o in chain_offsets),
                b''.join(int32(h) for h in junction_handles),
                b''.join(int32(e) for e in junction_by_handle),
                b''.join(int32(chain_eid_by_handle[h]) for h in range(len(chain_eid_by_handle))),
                b'', b'', b'']

    level_one = max(e['eid'] for e in edges if e['level'] == 1)
    schema = int32(3) + int32(junctions) + int32(len(edges)) + int32(0) + int32(valence)
    schema += int32(2) + int32(junctions // 2) + int32(1) + int32(junctions) + int32(2)
    schema += int32(2) + int32(level_one) + int32(1) + int32(len(edges)) + int32(2)
    schema += int32(2)
    for definition in (weight_def_none(), weight_def_none(),
                       weight_def_float64_range(0, 100), weight_def_float64_range(0, 100),
                       weight_def_none(), weight_def_none()):
        schema += int32(len(definition)) + definition
    schema += int32(0) + int32(1) + int32(1) + int32(0)
    schema += int32(0) * 3 + bytes([0, 0, 0])
    schema += int32(len(sources))
    for element_type, first, last in sources:
        schema += bytes([element_type]) + int32(first) + int32(last)
    schema += int32(-1) + double(-1.0) + int32(16)
    schema += b''.join(int32(len(s)) for s in sections)
    schema += int32(longest) + int32(24) + int32(len(records)) + int32(0) + int32(len(chains) // 2)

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
    with open(base + '_answers.txt', 'w') as f:
        f.write('\n'.join(answers) + '\n')


def main(argv):
    if len(argv) == 3 and argv[1] == 'grid':
        network = grid_city()
        os.makedirs(argv[2], exist_ok=True)
        with open(os.path.join(argv[2], network['name'] + '.json'), 'w') as f:
            json.dump(network, f, separators=(',', ':'))
        write(network, argv[2])
    elif len(argv) == 4 and argv[1] == 'write':
        with open(argv[2]) as f:
            write(json.load(f), argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
