#!/usr/bin/env python3
"""Test-data writer for the locator index storage.

No real locator file is ever used by the tests, so this script writes every
format the storage layer reads, from the layouts the readers follow:
compound index files (directory chain in 4096-byte blocks with 64-bit links
anywhere in the file, file table, allocation table, segment chains in any
order, storages, hidden items, duplicate names), bit streams, number
decoder streams (versions 0 and 1; repeat, end, base and scale flags; trees
and symbol tables), number and string arrays (raw and back-reference
compressed), compressed storages (32- and 64-bit headers), field tables,
relationships (ids, runs and pairs) and reverse relationships (32-bit,
64-bit and text fields), geometry storages (grid-coded blocks with nulls,
single and multiple parts, z and m, the spatial grid; a small town in a
projected and a geographic reference, with the expected geometries and
brute-force answers to near-point and envelope queries) and whole indexes
of the compositions the data manager meets.

The C++ tests link nothing from here: they read the files it writes,
committed under tests/data/ (see tests/data/README.md for the command).

    locator_index_writer.py fixtures OUTDIR
    locator_index_writer.py search OUTDIR    (only the search town's files)
"""

import gzip
import heapq
import os
import random
import struct
import sys


# ---------------------------------------------------------------- bits

class Bit_writer:
    """Bits least significant first, bytes in order (32-bit LE words)."""

    def __init__(self):
        self.bits = []

    def bit(self, b):
        self.bits.append(1 if b else 0)

    def value(self, v, n):
        for k in range(n):
            self.bits.append((v >> k) & 1)

    def group(self, v, width):
        """Group number: width-bit payloads, each followed by a
        continuation bit."""
        while True:
            self.value(v & ((1 << width) - 1), width)
            v >>= width
            self.bit(v != 0)
            if v == 0:
                return

    def uint32(self, v):
        self.value(v & 0xFFFFFFFF, 32)

    def align(self, boundary=8):
        while len(self.bits) % boundary:
            self.bits.append(0)

    def to_bytes(self):
        self.align(8)
        out = bytearray(len(self.bits) // 8)
        for i, b in enumerate(self.bits):
            if b:
                out[i >> 3] |= 1 << (i & 7)
        return bytes(out)


# ------------------------------------------------------- number decoder

def symbol_of(diff, width):
    """The symbol and value bits of a difference (unsigned in width)."""
    mask = (1 << width) - 1
    diff &= mask
    signed = diff - (1 << width) if diff >> (width - 1) else diff
    low = signed & 1
    q = signed >> 1
    neg = 0
    if q < 0:
        q = ~q
        neg = 1
    code_len = q.bit_length()
    rest = q - (1 << (code_len - 1)) if code_len >= 1 else 0
    return (code_len << 2) | (neg << 1) | low, code_len, rest


def tree_layout(leaf_weights):
    """Huffman tree over leaves 0..n-1. Returns (children, codes): children
    of internal node i (numbered breadth first, so children point forward,
    leaf c is nodes + c), codes[leaf] = list of bits from the root."""
    n = len(leaf_weights)
    if n == 1:
        return [], {0: []}
    heap = [(w, i, ('leaf', i)) for i, w in enumerate(leaf_weights)]
    heapq.heapify(heap)
    counter = n
    while len(heap) > 1:
        w1, _, a = heapq.heappop(heap)
        w2, _, b = heapq.heappop(heap)
        heapq.heappush(heap, (w1 + w2, counter, ('node', a, b)))
        counter += 1
    root = heap[0][2]
    order = [root]
    k = 0
    while k < len(order):
        node = order[k]
        k += 1
        for child in node[1:]:
            if child[0] == 'node':
                order.append(child)
    index = {id(node): i for i, node in enumerate(order)}
    nodes = len(order)
    children = []
    codes = {}
    for node in order:
        pair = []
        for child in node[1:]:
            pair.append(index[id(child)] if child[0] == 'node' else nodes + child[1])
        children.append(pair)
    stack = [(root, [])]
    while stack:
        node, path = stack.pop()
        if node[0] == 'leaf':
            codes[node[1]] = path
        else:
            stack.append((node[1], path + [0]))
            stack.append((node[2], path + [1]))
    return children, codes


class Number_encoder:
    """One number-decoder header and its coded values.

    values are the unscaled results; the reader multiplies by scale."""

    def __init__(self, width=32, version=0, repeat=False, end=None, base=None,
                 scale=None, direct=True, variable_table=False,
                 shuffle_table=None, wide_leaves=0):
        self.width = width
        self.version = version
        self.repeat = repeat
        self.end = end
        self.base = base
        self.scale = scale
        self.direct = direct
        self.variable_table = variable_table
        self.shuffle_table = shuffle_table
        self.wide_leaves = wide_leaves

    def _tokens(self, values):
        mask = (1 << self.width) - 1
        previous = 0
        tokens = []
        for v in values:
            v &= mask
            if self.repeat and tokens and v == previous:
                tokens.append(('repeat',))
                continue
            reference = self.base if self.base is not None else previous
            tokens.append(('value',) + symbol_of(v - reference, self.width))
            previous = v
        return tokens

    def encode(self, w, values, extra_symbols=()):
        tokens = self._tokens(values)
        weights = {}
        for t in tokens:
            if t[0] == 'value':
                weights[t[1]] = weights.get(t[1], 0) + 1
        for s in extra_symbols:
            weights.setdefault(s, 1)
        if not weights:
            weights[0] = 1
        symbols = sorted(weights)
        children, codes = tree_layout([weights[s] for s in symbols])
        leafs = len(symbols)
        nodes = leafs - 1
        # Leaf k stands for symbols[k]: directly, or through table entry
        # table_index[k].
        if self.direct:
            leaf_values = list(symbols)
        else:
            table_index = list(range(leafs))
            if self.shuffle_table is not None:
                self.shuffle_table.shuffle(table_index)
            leaf_values = table_index
            table = [0] * leafs
            for k, s in enumerate(symbols):
                table[table_index[k]] = s
        leaf_bit_len = max([v.bit_length() for v in leaf_values] + [self.wide_leaves])
        header_value = lambda v: w.group(v & ((1 << self.width) - 1), 5)
        w.bit(self.repeat)
        w.bit(self.end is not None)
        if self.end is not None:
            header_value(self.end)
        w.bit(self.base is not None)
        if self.base is not None:
            header_value(self.base)
        w.bit(self.scale is not None)
        if self.scale is not None:
            header_value(self.scale)
        w.bit(self.direct)
        if self.version == 0:
            w.uint32(leafs)
            w.uint32(leaf_bit_len)
        else:
            w.group(leafs, 5)
            w.group(leaf_bit_len, 5)
        node_bit_len = 1 if nodes == 0 else (2 * nodes).bit_length()
        for pair in children:
            for c in pair:
                w.value(c, node_bit_len)
        for v in leaf_values:
            w.value(v, leaf_bit_len)
        if not self.direct:
            w.group(len(table), 5)
            variable = self.version == 0 and self.variable_table
            if self.version == 0:
                w.bit(not variable)
            if not variable:
                for e in table:
                    w.group(e, 5)
            else:
                area = sum((e.bit_length() + 7) // 8 for e in table)
                w.group(area, 5)
                length = 0
                for e in table:
                    new = e.bit_length()
                    w.bit(new < length)
                    w.group(abs(new - length), 5)
                    length = new
                    if new:
                        w.value(e, new)
        code_of = {s: codes[k] for k, s in enumerate(symbols)}
        self._code_of = code_of
        for t in tokens:
            self.write_token(w, t)

    def write_token(self, w, t):
        if t[0] == 'repeat':
            w.bit(1)
            return
        if self.repeat:
            w.bit(0)
        symbol, code_len, rest = t[1], t[2], t[3]
        for b in self._code_of[symbol]:
            w.bit(b)
        if code_len >= 2:
            w.value(rest, code_len - 1)

    def write_value(self, w, v, previous):
        """One value against a chosen previous value (for streams that
        interleave two decoders)."""
        reference = self.base if self.base is not None else previous
        t = ('value',) + symbol_of(v - reference, self.width)
        self.write_token(w, t)


def write_array(w, values, width=32, **options):
    """deserialize_array: count, header, values."""
    if width == 32:
        w.group(len(values), 7)
        Number_encoder(32, 0, **options).encode(w, values)
    else:
        w.group(len(values), 15)
        Number_encoder(64, 1, **options).encode(w, values)


def string_data(strings, terminators=None):
    data = bytearray()
    for i, s in enumerate(strings):
        for ch in s:
            data += struct.pack('<H', ord(ch))
        term = terminators[i] if terminators else 0
        data += struct.pack('<H', term)
    return bytes(data)


def lz_tokens(data, min_match=3):
    """Greedy back-references: ('lit', byte) or ('copy', distance, length)."""
    tokens = []
    i = 0
    while i < len(data):
        best = (0, 0)
        for d in range(1, min(i, 64) + 1):
            length = 0
            while i + length < len(data) and length < 300 and data[i + length - d] == data[i + length]:
                length += 1
            if length > best[1]:
                best = (d, length)
        if best[1] >= min_match:
            tokens.append(('copy',) + best)
            i += best[1]
        else:
            tokens.append(('lit', data[i]))
            i += 1
    return tokens


def write_string_array(w, strings, compressed=False, terminators=None, tokens=None,
                       data_size=None):
    data = string_data(strings, terminators)
    w.group(len(strings), 7)
    if not strings:
        return
    w.bit(compressed)
    size = len(data) if data_size is None else data_size
    w.group(size, 5 if compressed else 7)
    if not compressed:
        for b in data:
            w.value(b, 8)
        return
    if tokens is None:
        tokens = lz_tokens(data)
    distances = [t[1] for t in tokens if t[0] == 'copy'] + [0]
    lengths = [t[2] for t in tokens if t[0] == 'copy']
    de = Number_encoder(32, 0, base=0)
    le = Number_encoder(32, 0, base=0)
    de.encode(w, [], extra_symbols=sorted({symbol_of(d, 32)[0] for d in distances}))
    le.encode(w, [], extra_symbols=sorted({symbol_of(l, 32)[0] for l in lengths} or {0}))
    for t in tokens:
        if t[0] == 'lit':
            w.bit(0)
            w.value(t[1], 8)
        else:
            w.bit(1)
            de.write_value(w, t[1], 0)
            le.write_value(w, t[2], 0)
    w.bit(1)
    de.write_value(w, 0, 0)


# ---------------------------------------------------- compressed storage

def compressed_storage(elements, block_size, kind='u32', wide_header=False, lead=b'',
                       index_override=None, header_override=None):
    """Bytes of a compressed storage, preceded by lead (so that it starts at
    byte len(lead) of its stream)."""
    blocks = []
    for first in range(0, len(elements), block_size):
        part = elements[first:first + block_size]
        w = Bit_writer()
        if kind == 'u32':
            write_array(w, part, 32)
        elif kind == 'u64':
            write_array(w, part, 64)
        else:
            write_string_array(w, part, compressed=(first // block_size) % 2 == 1)
        w.align(32)
        blocks.append(w.to_bytes())
    header_size = 24 if wide_header else 12
    offsets = []
    at = header_size
    for b in blocks:
        offsets.append(at)
        at += len(b)
    index_offset = at
    w = Bit_writer()
    index = offsets if index_override is None else index_override
    if elements:
        write_array(w, index, 64 if wide_header else 32)
    w.align(32)
    if header_override is not None:
        header = header_override
    elif wide_header:
        header = struct.pack('<IQQI', 0xFFFFFFFF, index_offset, len(elements), block_size)
    else:
        header = struct.pack('<III', index_offset, len(elements), block_size)
    return lead + header + b''.join(blocks) + w.to_bytes() + b'\0' * 4


# ------------------------------------------------ fields and relationships

def field_table(records):
    """A field table item: (name, type) records as 16-bit units each."""
    out = struct.pack('<II', 0, len(records))
    for name, type_name in records:
        for text in (name, type_name):
            units = [ord(c) for c in text]
            out += struct.pack('<I', len(units)) + b''.join(struct.pack('<H', u) for u in units)
    return out


def link_array(lists):
    """The link array of a relationship: the id count, each id's list
    position, then each list (its word count, then its entry words)."""
    a = [len(lists)] + [0] * len(lists)
    for i, words in enumerate(lists):
        a[1 + i] = len(a)
        a.append(len(words))
        a.extend(words)
    return a


def relationship(field_indexes, array, block_size=50):
    header = struct.pack('<II', 0, len(field_indexes)) + \
        b''.join(struct.pack('<I', f) for f in field_indexes)
    return compressed_storage(array, block_size, 'u32', lead=header)


def decode_links(words):
    """The ids an entry list stands for (the reader's expectation)."""
    ids = []
    k = 0
    while k < len(words):
        w = words[k]
        if w == 0xFFFFFFFF:
            ids.extend(range(words[k + 1], words[k + 1] + words[k + 2]))
            k += 3
        elif w & 0x80000000:
            ids.extend([w & 0x7FFFFFFF, (w & 0x7FFFFFFF) + 1])
            k += 1
        else:
            ids.append(w)
            k += 1
    return ids


def random_links(rng, count):
    """Sorted id lists in all three entry forms."""
    lists = []
    for _ in range(count):
        words = []
        at = rng.randrange(0, 1000)
        for _ in range(rng.randrange(0, 8)):
            form = rng.randrange(3)
            if form == 0:
                words.append(at)
                at += rng.randrange(1, 50)
            elif form == 1:
                n = rng.randrange(1, 300)
                words.extend([0xFFFFFFFF, at, n])
                at += n + rng.randrange(1, 50)
            else:
                words.append(0x80000000 | at)
                at += 2 + rng.randrange(1, 50)
        lists.append(words)
    return lists


def reverse_relationship(field_indexes, columns, block_size=16, storage_count=None, types=None):
    """A reverse relationship: columns are (kind, values) with kind 'u32',
    'u64' or 'str'; each field's storage follows the header."""
    n = len(field_indexes)
    kinds = {'u32': 0, 'u64': 1, 'str': 2}
    codes = types if types is not None else [kinds[kind] for kind, _ in columns]
    records = len(columns[0][1]) if columns else 0
    header_size = 4 * (4 + 3 * n)
    storages = [compressed_storage(values, block_size, kind) for kind, values in columns]
    positions = []
    at = header_size
    for st in storages:
        positions.append(at)
        at += len(st)
    header = struct.pack('<II', 0, n) + b''.join(struct.pack('<I', f) for f in field_indexes)
    header += struct.pack('<II', records, n if storage_count is None else storage_count)
    header += b''.join(struct.pack('<I', c) for c in codes)
    header += b''.join(struct.pack('<I', p) for p in positions)
    return header + b''.join(storages)


def dictionary_words(keys):
    """The word array of a dictionary tree over sorted keys (key id k is
    keys[k]): children before parents, end markers first, root last."""
    out = [0]

    def append(first, last, chars, children):
        at = len(out)
        out.extend([first, last, len(chars)] + chars + children)
        return at

    def char(word, k):
        return ord(keys[word][k]) if k < len(keys[word]) else 0

    def build(first, last, depth):
        f = depth - 1
        chars, children = [], []
        group = first
        if len(keys[first]) < depth:
            chars.append(0)
            children.append(append(first, first, [], []))
            if first == last:
                return first, last, chars, children
            group = first + 1
        elif first == last:
            tail = [ord(c) for c in keys[first][f:]]
            return first, last, tail, [0] * len(tail)
        g = char(group, f)
        for i in range(group + 1, last + 1):
            if len(keys[i]) < depth or char(i, f) == g:
                continue
            chars.append(g)
            children.append(append(*build(group, i - 1, depth + 1)))
            group, g = i, char(i, f)
        chars.append(g)
        children.append(append(*build(group, last, depth + 1)))
        return first, last, chars, children

    out[0] = append(*build(0, len(keys) - 1, 1))
    return out


ANY = 0xFFFFFFFF


def level2(field_indexes, num_keys, array, block_size=50):
    """A level-2 dictionary stream: reserved, key count, fields, then the
    sparse array as a compressed storage."""
    header = struct.pack('<III', 0, num_keys, len(field_indexes)) + \
        b''.join(struct.pack('<I', f) for f in field_indexes)
    return compressed_storage(array, block_size, 'u32', lead=header)


def sparse_array(keys, d, n_first):
    """The sparse array of sorted distinct d-tuples; key id = position."""
    a = [d, n_first] + [0] * n_first
    ids = {k: i for i, k in enumerate(keys)}

    def build(group, i):
        p = len(a)
        if i == d - 1:
            a.extend([ids[group[0]] if group else 0, len(group)] + [k[i] for k in group])
            return p
        values = sorted({k[i] for k in group})
        m = len(values)
        a.extend([m] + values + [0] * m)
        for j, v in enumerate(values):
            a[p + 1 + m + j] = build([k for k in group if k[i] == v], i + 1)
        return p

    for v in range(n_first):
        a[2 + v] = build([k for k in keys if k[0] == v], 1)
    return a


def street_keys(rng, count, parts=6):
    """Sorted distinct street-name-like keys, some prefixes of others."""
    syllables = ['MA', 'IN', 'OAK', 'EL', 'M', 'ST', 'NOR', 'TH', 'PARK', 'AVE', ' ', 'HILL', 'ROSE', 'W']
    keys = set()
    while len(keys) < count:
        keys.add(''.join(rng.choice(syllables) for _ in range(rng.randrange(1, parts))).strip())
    return sorted(keys)



# ---------------------------------------------------- geometry storages

# The cost of one decoded record in a block buffer: a fixed record header,
# then 4 bytes per part size and 8 per point (the reader's accounting).
RECORD_HEADER_BYTES = 40


def record_points(record):
    """All points of a record (a list of parts, each a list of (x, y))."""
    return [p for part in record for p in part]


def record_extent(record, first):
    """(xmin, xmax, ymin, ymax) over the points, or the coded first point
    of a record without points."""
    pts = record_points(record) or [first]
    return (min(p[0] for p in pts), max(p[0] for p in pts),
            min(p[1] for p in pts), max(p[1] for p in pts))


def shape_block(records, first_may_repeat=False, no_carry=False, force_multipart=False,
                start=None, max_points=0, max_parts=0, all_null_bits=None):
    """One block stream. records: None (null) or a list of parts. A record
    without points codes its first point as the previous one. Returns the
    bytes (32-bit aligned) and the first point coded for each record."""
    w = Bit_writer()
    nulls = any(r is None for r in records)
    all_null = bool(records) and all(r is None for r in records)
    w.bit(nulls)
    if nulls:
        w.bit(all_null)
    firsts = [None] * len(records)
    if all_null:
        for _ in records:
            w.bit(1 if all_null_bits is None else all_null_bits)
        w.align(32)
        return w.to_bytes(), firsts
    single = not force_multipart and all(len(r) == 1 for r in records if r is not None)
    present = [r for r in records if r is not None]
    if start is None:
        pts = [p for r in present for p in record_points(r)]
        start = pts[0] if pts else (0, 0)
    w.bit(first_may_repeat)
    w.bit(no_carry)
    w.bit(single)
    w.uint32(start[0])
    w.uint32(start[1])
    w.group(0, 5)
    w.group(max_points, 5)
    if not single:
        w.group(0, 5)
        w.group(max_parts, 5)
    # Values of the three decoders, in stream order, then their headers.
    events = []  # (kind, value) kind: 'bit', 'coord', 'count', 'size'
    previous = start
    for k, r in enumerate(records):
        if nulls:
            events.append(('bit', 1 if r is None else 0))
        if r is None:
            continue
        if not single:
            events.append(('count', len(r)))
        for part in r:
            events.append(('size', len(part)))
        pts = record_points(r) or [previous]
        firsts[k] = pts[0]
        p0 = pts[0]
        if first_may_repeat:
            events.append(('bit', 1 if p0 == previous else 0))
        if not (first_may_repeat and p0 == previous):
            events.append(('coord', p0[0] - previous[0]))
            events.append(('coord', p0[1] - previous[1]))
        for a, b in zip(pts, pts[1:]):
            events.append(('coord', b[0] - a[0]))
            events.append(('coord', b[1] - a[1]))
        if not no_carry:
            previous = pts[-1]
        else:
            previous = start
    encoders = {}
    for kind in ('coord', 'count', 'size'):
        if kind == 'count' and single:
            continue
        enc = Number_encoder(32, 1, base=0)
        symbols = sorted({symbol_of(v, 32)[0] for t, v in events if t == kind})
        enc.encode(w, [], extra_symbols=symbols)
        encoders[kind] = enc
    for kind, v in events:
        if kind == 'bit':
            w.bit(v)
        else:
            encoders[kind].write_value(w, v, 0)
    w.align(32)
    return w.to_bytes(), firsts


def record_bytes(record):
    if record is None:
        return RECORD_HEADER_BYTES
    return RECORD_HEADER_BYTES + 4 * len(record) + 8 * len(record_points(record))


class Shape_set:
    """The records of one geometry storage with its grid and options.
    records[i]: None or a list of parts of (X, Y) in record space;
    zm[i] (with z or m): the same shape of (Z, M)."""

    def __init__(self, records, zm=None, polygon=False, z=False, m=False, unit=1.0,
                 origin=(0.0, 0.0), zm_params=(1.0, 0.0, 1.0, 0.0), shift=(0, 0),
                 per_block=50, blocks=None, text='', field_index=0, cells=(8, 8),
                 block_options=None):
        self.records = records
        self.zm = zm
        self.polygon, self.z, self.m = polygon, z, m
        self.unit, self.origin, self.zm_params, self.shift = unit, origin, zm_params, shift
        # blocks: list of record counts per block (default: per_block each)
        if blocks is None:
            blocks = [min(per_block, len(records) - k) for k in range(0, len(records), per_block)]
        self.blocks = blocks
        self.text = text
        self.field_index = field_index
        self.cells = cells
        self.block_options = block_options or {}
        self.firsts = []
        self.bounds = []

    def geographic(self):
        """Longitudes that wrap at ±180 (a geographic reference text)."""
        return self.text.startswith('GEOGCS')

    def block_ranges(self):
        at = 0
        for n in self.blocks:
            yield at, at + n
            at += n


def geometry_storage(shapes, version=0x10000, max_block_size=None, record_ends=None,
                     grid_override=None, max_points=None, max_parts=None):
    """A ".SHS" item. Returns its bytes; shapes.firsts and shapes.bounds
    are filled with each record's coded first point and each block's
    bounds in grid space."""
    has_zm = shapes.z or shapes.m
    body = bytearray(b'\0' * 4)
    xy_pos, zm_pos, ends, bounds, sizes = [], [], [], [], []
    shapes.firsts = [None] * len(shapes.records)
    sx, sy = shapes.shift
    for b, (lo, hi) in enumerate(shapes.block_ranges()):
        opts = shapes.block_options.get(b, {})
        recs = shapes.records[lo:hi]
        data, firsts = shape_block(recs, **opts)
        xy_pos.append(len(body))
        body += data
        if has_zm:
            zrecs = shapes.zm[lo:hi]
            zopts = {k: v for k, v in opts.items() if k != 'start'}
            zdata, _ = shape_block(zrecs, **zopts)
            zm_pos.append(len(body))
            body += zdata
        shapes.firsts[lo:hi] = firsts
        ends.append(hi)
        ext = [record_extent(r, f) for r, f in zip(recs, firsts) if r is not None]
        if ext:
            bounds.append((min(e[0] for e in ext) + sx, max(e[1] for e in ext) + sx,
                           min(e[2] for e in ext) + sy, max(e[3] for e in ext) + sy))
        else:
            bounds.append((1, 0, 1, 0))  # meets nothing
        sizes.append(sum(record_bytes(r) for r in recs))
    shapes.bounds = bounds
    present = [r for r in shapes.records if r is not None]
    mp = max([len(r) for r in present] + [1])
    mpt = max([len(record_points(r)) for r in present] + [1])
    gx = max([bb[1] for bb in bounds if bb[0] <= bb[1]] + [0])
    gy = max([bb[3] for bb in bounds if bb[0] <= bb[1]] + [0])
    # The spatial grid over [0, gx] x [0, gy].
    nx, ny = shapes.cells
    cw = max(1, -(-(gx + 1) // nx))
    ch = max(1, -(-(gy + 1) // ny))
    cell_lists = []
    for r in range(ny):
        for c in range(nx):
            x0, x1, y0, y1 = c * cw, (c + 1) * cw - 1, r * ch, (r + 1) * ch - 1
            if c == nx - 1:
                x1 = max(x1, 2**31 - 1)
            if r == ny - 1:
                y1 = max(y1, 2**31 - 1)
            if c == 0:
                x0 = -2**31
            if r == 0:
                y0 = -2**31
            cell_lists.append([k for k, bb in enumerate(bounds)
                               if bb[0] <= bb[1] and not (bb[1] < x0 or x1 < bb[0] or bb[3] < y0 or y1 < bb[2])])
    grid = [nx, ny, cw, ch, 0] + [0] * (nx * ny)
    for k, lst in enumerate(cell_lists):
        grid[5 + k] = len(grid)
        grid += [len(lst)] + lst
    if grid_override is not None:
        grid = grid_override(grid)
    if record_ends is not None:
        ends = record_ends
    header_pos = len(body)
    units = [ord(c) for c in shapes.text] if isinstance(shapes.text, str) else list(shapes.text)
    flags = (1 if shapes.polygon else 0) | (2 if shapes.z else 0) | (4 if shapes.m else 0)
    head_fixed = struct.pack('<IIII', version, flags, 0, 0)
    # Positions are patched once known.
    text = struct.pack('<I', len(units)) + b''.join(struct.pack('<H', u) for u in units)
    rest = struct.pack('<5dI', 0, 0, 0, 0, 0, 0)
    rest += struct.pack('<IIIII', max(shapes.blocks + [0]),
                        max(sizes + [0]) if max_block_size is None else max_block_size,
                        len(shapes.records), mp if max_parts is None else max_parts,
                        mpt if max_points is None else max_points)
    rest += struct.pack('<3d', shapes.unit, shapes.origin[0], shapes.origin[1])
    if has_zm:
        rest += struct.pack('<4d', *shapes.zm_params)
    rest += struct.pack('<iiiiI', sx, sy, gx, gy, len(shapes.blocks))
    header_len = len(head_fixed) + 16 + len(text) + len(rest)
    table_pos = header_pos + header_len
    table = b''
    for k in range(len(ends)):
        table += struct.pack('<II', ends[k], xy_pos[k] if k < len(xy_pos) else 0)
        if has_zm:
            table += struct.pack('<I', zm_pos[k])
    bounds_pos = table_pos + len(table)
    bb = b''.join(struct.pack('<iiii', *b) for b in bounds)
    grid_pos = bounds_pos + len(bb)
    head = head_fixed + struct.pack('<IIII', table_pos, bounds_pos, grid_pos, shapes.field_index) + text + rest
    assert len(head) == header_len
    body[0:4] = struct.pack('<I', header_pos)
    lead = bytes(body) + head + table + bb
    return compressed_storage(grid, 64, 'u32', lead=lead)


def world(shapes, i):
    """Expected geometry of record i: ('empty',) or (kind, parts of
    (x, y, z, m)) with exact values from fractions (None for absent z/m)."""
    from fractions import Fraction as F
    r = shapes.records[i]
    if r is None or not record_points(r):
        return ('empty',)
    u, (xo, yo) = F(shapes.unit), (F(shapes.origin[0]), F(shapes.origin[1]))
    zu, zo, mu, mo = (F(v) for v in shapes.zm_params)
    single = len(record_points(r)) == 1
    out = []
    for pi, part in enumerate(r):
        # The geometry model keeps a path from its first line_to on, so a
        # part of one point adds nothing to a line or area.
        if not part or (len(part) == 1 and not single):
            continue
        pts = []
        for k, (x, y) in enumerate(part):
            z = m = None
            if shapes.z or shapes.m:
                Z, M = shapes.zm[i][pi][k]
                z = float(zo + Z * zu) if shapes.z else None
                m = float(mo + M * mu) if shapes.m else None
            pts.append((float(xo + x * u), float(yo + y * u), z, m))
        out.append(pts)
    if len(record_points(r)) == 1:
        return ('point', out)
    return ('polygon' if shapes.polygon else 'polyline', out)


def write_geometries(f, shapes):
    """One line a record: kind, then each part as ';'-separated points of
    space-separated x y [z] [m] (repr of doubles)."""
    for i in range(len(shapes.records)):
        g = world(shapes, i)
        if g[0] == 'empty':
            f.write('empty\n')
            continue
        parts = []
        for part in g[1]:
            parts.append(';'.join(' '.join(repr(v) for v in p if v is not None) for p in part))
        f.write(g[0] + ' | ' + ' | '.join(parts) + '\n')


def near_records(shapes, x, y, radius):
    """The records a search of (x, y, radius) must give: a square test in
    grid units over every record, kept when its block's bounds meet the
    square; in a geographic reference again 360 over when the square
    crosses ±180."""
    def once(x, y):
        if not radius >= 0:
            return []
        r = min(int(radius / shapes.unit), 2**31 - 1)
        X = int((x - shapes.origin[0]) / shapes.unit)
        Y = int((y - shapes.origin[1]) / shapes.unit)
        sx, sy = shapes.shift
        q = (sx + X - r, sx + X + r, sy + Y - r, sy + Y + r)
        out = []
        for b, (lo, hi) in enumerate(shapes.block_ranges()):
            bb = shapes.bounds[b]
            if bb[1] < q[0] or q[1] < bb[0] or bb[3] < q[2] or q[3] < bb[2]:
                continue
            for i in range(lo, hi):
                rec = shapes.records[i]
                if rec is None:
                    continue
                e = record_extent(rec, shapes.firsts[i])
                if e[1] + 1 < X - r or e[3] + 1 < Y - r or e[0] > X + r or e[2] > Y + r:
                    continue
                out.append(i)
        return out
    out = once(x, y)
    if not shapes.geographic():
        return out
    if x - radius < -180:
        out += once(x + 360, y)
    elif x + radius > 180:
        out += once(x - 360, y)
    return out


def envelope_meets(shapes, i, env):
    """The block-bounds test of record i against (xmin, ymin, xmax, ymax)."""
    b = next(k for k, (lo, hi) in enumerate(shapes.block_ranges()) if lo <= i < hi)
    bb = shapes.bounds[b]
    sx, sy = shapes.shift

    def g(v, o, s):
        t = (v - o) / shapes.unit + s
        return max(-2**31, min(2**31 - 1, int(t)))

    def test(x1, x2):
        return bb[1] >= g(x1, shapes.origin[0], sx) and bb[0] <= g(x2, shapes.origin[0], sx) and \
            bb[3] >= g(env[1], shapes.origin[1], sy) and bb[2] <= g(env[3], shapes.origin[1], sy)
    if test(env[0], env[2]):
        return True
    if not shapes.geographic():
        return False
    if env[0] < -180:
        return test(env[0] + 360, env[2] + 360)
    if env[2] > 180:
        return test(env[0] - 360, env[2] - 360)
    return False

# --------------------------------------------------------- compound file

BLOCK = 4096


class Item:
    def __init__(self, name, data=b'', storage=None, first_segment=None):
        self.name = name
        self.data = data
        self.storage = storage  # list of (name, fid) for a storage item
        self.first_segment = first_segment

    def payload(self):
        if self.storage is None:
            return self.data
        out = struct.pack('<i', len(self.storage) if not isinstance(self.storage, tuple)
                          else self.storage[0])
        entries = self.storage if not isinstance(self.storage, tuple) else self.storage[1]
        for name, fid in entries:
            out += name + b'\0' + struct.pack('<i', fid)
        return out


def compound_file(items, segment_size, rng=None, spare_segments=0, header=None,
                  fat_override=None):
    """A compound file. Segments (and directory blocks after the first) are
    placed in shuffled order when rng is given."""
    rng = rng or random.Random(0)
    segments = []  # (item index, bytes)
    chains = []
    for i, item in enumerate(items):
        data = item.payload()
        chain = []
        for k in range(0, len(data), segment_size):
            chain.append(len(segments))
            segments.append((i, data[k:k + segment_size]))
        chains.append(chain)
    segments += [(None, b'')] * spare_segments
    # Number the allocation entries in shuffled order too.
    numbering = list(range(len(segments)))
    rng.shuffle(numbering)
    ftbl = b''
    for i, item in enumerate(items):
        data = item.payload()
        first = numbering[chains[i][0]] if chains[i] else -1
        if item.first_segment is not None:
            first = item.first_segment
        ftbl += struct.pack('<qii', len(data), first, 7) + item.name + b'\0' + \
            struct.pack('<i', 1 if item.storage is not None else 0)
    fat_size = 4 + 16 * len(segments)
    directory_size = 16 + len(ftbl) + fat_size
    blocks = (directory_size + BLOCK - 1) // BLOCK
    # Pieces after the first block: remaining directory blocks and segments.
    pieces = [('dir', k) for k in range(1, blocks)] + [('seg', s) for s in range(len(segments))]
    rng.shuffle(pieces)
    positions = {}
    at = BLOCK + 8
    for p in pieces:
        positions[p] = at
        at += BLOCK + 8 if p[0] == 'dir' else len(segments[p[1]][1]) + rng.randrange(0, 3)
    total = at
    entries = [None] * len(segments)
    for s, (owner, data) in enumerate(segments):
        nxt = -1
        if owner is not None:
            chain = chains[owner]
            k = chain.index(s)
            nxt = numbering[chain[k + 1]] if k + 1 < len(chain) else -1
        entries[numbering[s]] = (nxt, positions[('seg', s)], len(data))
    fat = struct.pack('<i', -1)
    for e in entries:
        fat += struct.pack('<iqi', *e)
    if fat_override is not None:
        fat = fat_override
    head = header if header is not None else struct.pack('<iiii', 0x1234, segment_size, len(items),
                                                          len(segments))
    directory = head + ftbl + fat
    directory += b'\0' * (blocks * BLOCK - len(directory))
    out = bytearray(total)
    starts = [0] + [positions[('dir', k)] for k in range(1, blocks)]
    for k in range(blocks):
        link = starts[k + 1] if k + 1 < blocks else -1
        out[starts[k]:starts[k] + BLOCK] = directory[k * BLOCK:(k + 1) * BLOCK]
        out[starts[k] + BLOCK:starts[k] + BLOCK + 8] = struct.pack('<q', link)
    for s, (owner, data) in enumerate(segments):
        p = positions[('seg', s)]
        out[p:p + len(data)] = data
    return bytes(out)


# ------------------------------------------------ reproducible contents

def xorshift32(state):
    state ^= (state << 13) & 0xFFFFFFFF
    state ^= state >> 17
    state ^= (state << 5) & 0xFFFFFFFF
    return state & 0xFFFFFFFF


def pattern_bytes(seed, count):
    """Item contents the C++ tests recompute: byte k is the low byte of the
    k-th xorshift32 state after seed."""
    state = seed or 1
    out = bytearray(count)
    for k in range(count):
        state = xorshift32(state)
        out[k] = state & 0xFF
    return bytes(out)


def pattern_values(seed, count, width):
    """Array values the C++ tests recompute: runs, small steps and jumps of
    every magnitude, from the xorshift32 sequence after seed."""
    state = seed or 1
    mask = (1 << width) - 1
    values = []
    v = 0
    for _ in range(count):
        state = xorshift32(state)
        kind = state % 4
        state = xorshift32(state)
        if kind == 0:
            pass  # a repeat
        elif kind == 1:
            v = (v + (state % 17) - 8) & mask
        else:
            state2 = xorshift32(state)
            bits = state % (width + 1)
            big = (state2 << 32 | xorshift32(state2)) if width == 64 else state2
            v = (big & ((1 << bits) - 1)) & mask
            state = state2
        values.append(v)
    return values


def random_line(rng, x, y, n, step):
    pts = [(x, y)]
    for _ in range(n - 1):
        x += rng.randrange(-step, step + 1)
        y += rng.randrange(-step, step + 1)
        pts.append((x, y))
    return pts


def town(rng, width, height, shift, straddle=None):
    """Street segments, address points and areas of a small town in
    record space (grid coordinates in [0, width] x [0, height] minus the
    shift). straddle: a street added from that x to that x + 2 * width/50."""
    sx, sy = shift
    streets, addresses, areas = [], [], []
    for _ in range(5000):
        x, y = rng.randrange(0, width), rng.randrange(0, height)
        line = random_line(rng, x, y, rng.randrange(2, 7), width // 200)
        line = [(min(max(a, 0), width) - sx, min(max(b, 0), height) - sy) for a, b in line]
        streets.append([line])
    if straddle is not None:
        streets[4999] = [[(straddle[0] - sx, straddle[1] - sy), (straddle[2] - sx, straddle[1] - sy)]]
    for _ in range(2000):
        addresses.append([[(rng.randrange(0, width) - sx, rng.randrange(0, height) - sy)]])
    for k in range(50):
        rings = []
        for _ in range(1 + (k % 5 == 0)):
            cx, cy, rr = rng.randrange(1000, width - 1000), rng.randrange(1000, height - 1000), rng.randrange(50, 900)
            ring = [(cx - rr - sx, cy - rr - sy), (cx - rr - sx, cy + rr - sy), (cx + rr - sx, cy + rr - sy),
                    (cx + rr - sx, cy - rr - sy)]
            rings.append(ring + [ring[0]])
        areas.append(rings)
    return streets, addresses, areas


def write_queries(path, shapes, rng, world_box, extra=()):
    """Near-point queries 'x y radius | records' and envelope queries
    'record xmin ymin xmax ymax | 0 or 1', from the Python oracles."""
    x0, y0, x1, y1 = world_box
    with open(path, 'w') as f:
        queries = list(extra)
        for _ in range(150):
            queries.append((rng.uniform(x0, x1), rng.uniform(y0, y1), rng.choice([0.0, (x1 - x0) / 400,
                                                                                   (x1 - x0) / 60])))
        queries += [(x0, y0, -1.0), (x0, y0, float('nan')), ((x0 + x1) / 2, (y0 + y1) / 2, 1e300)]
        for x, y, r in queries:
            f.write('near %r %r %r | %s\n' % (x, y, r, ' '.join(str(i) for i in near_records(shapes, x, y, r))))
        n = len(shapes.records)
        envs = []
        for _ in range(150):
            i = rng.randrange(n)
            ax, bx = sorted((rng.uniform(x0 - 400, x1 + 400), rng.uniform(x0 - 400, x1 + 400)))
            ay, by = sorted((rng.uniform(y0, y1), rng.uniform(y0, y1)))
            w = (x1 - x0) / 100
            envs.append((i, (ax, ay, ax + w * rng.random(), ay + w)))
        envs += [(0, (x1 + 1e6, y1 + 1e6, x1 + 2e6, y1 + 2e6)), (n - 1, (-1e300, -1e300, 1e300, 1e300))]
        for i, e in envs:
            f.write('meets %d %r %r %r %r | %d\n' % (i, e[0], e[1], e[2], e[3], envelope_meets(shapes, i, e)))


def geometry_fixtures(out):
    rng = random.Random(104)
    # Twelve blocks of four records with z and m: points, lines, a
    # multipart record, a record without points, nulls, an all-null block,
    # a block without carry and one with repeated first points.
    recs = [[[(10, 20)]], [[(11, 21), (15, 25)]], [[(1, 2), (3, 4), (5, 6)], [(7, 8), (9, 9)]], [[]],
            None, [[(100, 100), (90, 80)]], None, [[(-5, -6), (-7, -8)]],
            None, None, None, None,
            [[(40, 40), (41, 41)]], [[(40, 40)]], [[(40, 40), (42, 40)], [(43, 44)]], [[(0, 0), (0, 0)]]]
    opts = {0: {'first_may_repeat': True}, 3: {'no_carry': True, 'force_multipart': True}}
    for _ in range(8):
        for _ in range(4):
            recs.append([random_line(rng, rng.randrange(0, 500), rng.randrange(0, 500), rng.randrange(2, 5), 9)])
    zm = [None if r is None else [[(rng.randrange(-50, 50), rng.randrange(0, 1000)) for _ in part] for part in r]
          for r in recs]
    shift = (10, 10)
    mixed = Shape_set(recs, zm=zm, z=True, m=True, unit=0.5, origin=(1000.0, 2000.0),
                      zm_params=(0.25, 10.0, 2.0, -4.0), shift=shift, per_block=4, text='', field_index=1,
                      cells=(3, 2), block_options=opts)
    write(os.path.join(out, 'shapes_mixed.shs'), geometry_storage(mixed))
    with open(os.path.join(out, 'shapes_mixed.txt'), 'w') as f:
        write_geometries(f, mixed)
    write_queries(os.path.join(out, 'shapes_mixed_queries.txt'), mixed, rng, (990.0, 1990.0, 1260.0, 2260.0))

    # Damaged storages: a block buffer too small for the first block or
    # even for its record headers, a
    # record-end table that decreases, a present record in an all-null
    # block, a second version, a field index outside the map, more points
    # than the header allows, cell lists past the grid and the blocks, and
    # grid dimensions whose cells lie almost all past the grid storage.
    small = Shape_set([[[(0, 0), (1, 1)]], [[(2, 2), (3, 3), (4, 4)]]], per_block=2)
    write(os.path.join(out, 'shapes_small.shs'), geometry_storage(small))
    write(os.path.join(out, 'shapes_block_too_small.shs'), geometry_storage(small, max_block_size=100))
    write(os.path.join(out, 'shapes_block_below_headers.shs'), geometry_storage(small, max_block_size=79))
    two = Shape_set([[[(0, 0)]], [[(1, 1)]], [[(2, 2)]]], per_block=1)
    write(os.path.join(out, 'shapes_ends_decrease.shs'), geometry_storage(two, record_ends=[2, 1, 3]))
    nulls = Shape_set([None, None], per_block=2, block_options={0: {'all_null_bits': 0}})
    write(os.path.join(out, 'shapes_all_null_zero_bit.shs'), geometry_storage(nulls))
    write(os.path.join(out, 'shapes_version2.shs'), geometry_storage(small, version=0x20000))
    write(os.path.join(out, 'shapes_field_9.shs'), geometry_storage(Shape_set(small.records, field_index=9)))
    write(os.path.join(out, 'shapes_too_many_points.shs'), geometry_storage(small, max_points=2))
    def bad_cells(grid):
        grid = list(grid)
        nx, ny = grid[0], grid[1]
        grid[5] = len(grid) + 50           # a list past the grid storage
        grid.append(3)
        grid += [99, 0, 7]                 # blocks past the last
        grid[5 + nx * ny - 1] = len(grid) - 4
        return grid
    write(os.path.join(out, 'shapes_bad_cells.shs'), geometry_storage(small, grid_override=bad_cells))
    def huge_grid(grid):
        grid = list(grid)
        grid[0] = grid[1] = 2**31         # cells far past the grid storage
        return grid
    write(os.path.join(out, 'shapes_huge_grid.shs'), geometry_storage(small, grid_override=huge_grid))

    # The small town, in a projected reference (unit 1/8 m) and in a
    # geographic one near 180 degrees (unit 2^-20 degrees), each with
    # streets, address points and areas.
    proj_wkt = 'PROJCS["WGS_1984_UTM_Zone_33N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",15.0],PARAMETER["Scale_Factor",0.9996],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]]'
    geo_wkt = 'GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]]'
    kinds = {}
    for name, unit, origin, shift, size, text in (
            ('projected', 0.125, (500000.0, 4000000.0), (100, 200), (80000, 60000), proj_wkt),
            ('geographic', 2.0 ** -20, (170.0, -20.0), (0, 0), (10 * 2**20, 8 * 2**20), geo_wkt)):
        straddle = (int(9.9 * 2**20), 4 * 2**20, int(10.1 * 2**20)) if name == 'geographic' else None
        # The geographic town reaches past 180 degrees for its last street.
        streets, addresses, areas = town(random.Random(105 if name == 'projected' else 106),
                                         size[0], size[1], shift, straddle)
        sets = [('STREETS', Shape_set(streets, unit=unit, origin=origin, shift=shift, per_block=64,
                                      text=text, field_index=0, cells=(16, 12))),
                ('ADDRESSES', Shape_set(addresses, unit=unit, origin=origin, shift=shift, per_block=100,
                                        text=text, field_index=0, cells=(8, 8))),
                ('AREAS', Shape_set(areas, polygon=True, unit=unit, origin=origin, shift=shift, per_block=8,
                                    text=text, field_index=0, cells=(4, 4)))]
        kinds[name] = sets
        box = (origin[0] - shift[0] * unit, origin[1] - shift[1] * unit,
               origin[0] + (size[0] - shift[0]) * unit, origin[1] + (size[1] - shift[1]) * unit)
        for item, shapes in sets:
            data = geometry_storage(shapes)
            base = 'town_%s_%s' % (name, item.lower())
            write(os.path.join(out, base + '.shs'), data)
            with open(os.path.join(out, base + '.txt'), 'w') as f:
                write_geometries(f, shapes)
            extra = [(179.9, -16.0, 0.5), (-180.05, -16.0, 0.2)] if name == 'geographic' else []
            write_queries(os.path.join(out, base + '_queries.txt'), shapes, random.Random(107), box, extra)
    return kinds


def dictionary_item(field, keys):
    """A dictionary item: reserved word, field number, then the tree."""
    return struct.pack('<II', 0, field) + compressed_storage(dictionary_words(keys), 64, 'u32')


def bounds_item(xmin, xmax, ymin, ymax, zmin=0.0, zmax=0.0, mmin=0.0, mmax=0.0):
    return struct.pack('<II8d', 0, 0, xmin, xmax, ymin, ymax, zmin, zmax, mmin, mmax)


def data_manager_fixtures(out, town_sets):
    """Whole indexes for the data manager: every composition its tests
    open, as compound files with 512-byte segments."""
    fields = field_table([('Street', 'string'), ('Zip', 'Int'), ('Shape', 'geometry'), ('City', 'string')])
    streets = ['ELM', 'MAIN', 'MAIN ST', 'OAK', 'PARK AVE']
    words = ['AVE', 'ELM', 'MAIN', 'OAK', 'PARK', 'ST']
    zips = ['01234', '12345', '20500']
    ggd = dictionary_item(0, streets)
    ggw = dictionary_item(0, words)
    wdr = relationship([0], link_array([[1, 3], [0], [1, 2], [3], [4], [2]]))
    zip_ggd = dictionary_item(1, zips)
    rel = relationship([0, 1], link_array([[0], [1, 2], [], [5], [6]]))
    rev = reverse_relationship([0, 1], [('u32', [0, 1, 1, 3, 4, 2, 0]), ('u32', [0, 1, 2, 0, 1, 2, 2])])
    l2_keys = [(0, 1), (1, 2), (2, 0), (4, 1)]
    l2 = level2([0, 1], len(l2_keys), sparse_array(l2_keys, 2, 5))
    l2_three = level2([0, 1, 2], 1, sparse_array([(0, 0, 0)], 3, 1))
    rel_02 = relationship([0, 2], link_array([[0]]))
    shs = {item: geometry_storage(shapes) for item, shapes in town_sets['projected']}
    # Other spellings of Street keys: MAIN STREET -> MAIN ST (2), PARK
    # AVENUE -> PARK AVE (4), SAINT ELM -> ELM (0).
    std = dictionary_item(0, ['MAIN STREET', 'PARK AVENUE', 'SAINT ELM'])
    str_ = relationship([0], link_array([[2], [4], [0]]))

    def lox(name, items):
        write(os.path.join(out, name), compound_file([Item(n, d) for n, d in items], 512, random.Random(121)))

    lox('dm_fields_only.lox', [(b'CITY.FLD', fields)])
    lox('dm_no_fields.lox', [(b'STREET.GGD', ggd), (b'CITY.BOUNDS', bounds_item(0, 1, 0, 1))])
    lox('dm_empty_fields.lox', [(b'CITY.FLD', field_table([])), (b'STREET.GGD', ggd)])
    lox('dm_town.lox', [(b'NOTES.TXT', b'not an index item'), (b'CITY.FLD', fields), (b'STREET.GGD', ggd),
                        (b'STREET.GGW', ggw), (b'STREET.WDR', wdr), (b'ZIP.ggd', zip_ggd), (b'CITY.REL', rel),
                        (b'CITY.rev', rev), (b'CITY.L2D', l2), (b'CITY.BOUNDS', bounds_item(1, 2, 3, 4)),
                        (b'STREETS.SHS', shs['STREETS']), (b'ADDRESSES.SHS', shs['ADDRESSES']),
                        (b'AREAS.shs', shs['AREAS']), (b'NOEXT', b'ignored'), (b'DIR.GGD/PART', b'ignored')])
    lox('dm_two_bounds.lox', [(b'CITY.FLD', fields), (b'A.BOUNDS', bounds_item(1, 2, 3, 4, 5, 6, 7, 8)),
                              (b'B.bounds', bounds_item(-10, 10, -20, 20, -1, 1, 0, 100))])
    lox('dm_missing_wdr.lox', [(b'CITY.FLD', fields), (b'STREET.GGD', ggd), (b'STREET.GGW', ggw)])
    lox('dm_words_without_main.lox', [(b'CITY.FLD', fields), (b'ZIP.GGD', zip_ggd), (b'STREET.GGW', ggw),
                                      (b'STREET.WDR', wdr)])
    lox('dm_wdr_other_field.lox', [(b'CITY.FLD', fields), (b'STREET.GGD', ggd), (b'STREET.GGW', ggw),
                                   (b'ZIP.WDR', relationship([1], link_array([[0]])))])
    # Both internal kinds of Street, the stan relationship listed after the
    # words one, so that only its kind tells them apart.
    lox('dm_standardised.lox', [(b'CITY.FLD', fields), (b'STREET.GGD', ggd), (b'STREET.STD', std),
                                (b'STREET.GGW', ggw), (b'STREET.WDR', wdr), (b'STREET.str', str_)])
    lox('dm_stan_with_word_relationship.lox', [(b'CITY.FLD', fields), (b'STREET.GGD', ggd), (b'STREET.STD', std),
                                               (b'STREET.WDR', wdr)])
    lox('dm_dictionary_field_9.lox', [(b'CITY.FLD', fields), (b'STREET.GGD', dictionary_item(9, streets))])
    lox('dm_redundant_superset.lox', [(b'CITY.FLD', fields), (b'A.REL', rel), (b'B.L2D', l2_three)])
    lox('dm_redundant_equal.lox', [(b'CITY.FLD', fields), (b'A.REL', rel), (b'B.REL', rel)])
    lox('dm_redundant_crossing.lox', [(b'CITY.FLD', fields), (b'A.REL', rel_02), (b'B.L2D', l2)])


# ------------------------------------------------------ search town

SEARCH_FIELDS = [('Street', 'string'), ('City', 'string'), ('Zip', 'string'), ('Shape', 'geometry'),
                 ('Alias', 'string'), ('Side', 'string')]
SEARCH_WKT = ('PROJCS["WGS_1984_UTM_Zone_33N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",'
              '6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],'
              'PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",'
              '0.0],PARAMETER["Central_Meridian",15.0],PARAMETER["Scale_Factor",0.9996],PARAMETER['
              '"Latitude_Of_Origin",0.0],UNIT["Meter",1.0]]')
# The joins of the search town: relationships and level-2 dictionaries by
# their fields, in the order of the index file.
SEARCH_RELATIONSHIPS = [[0], [1], [2], [0, 1], [0, 1, 2], [3]]
SEARCH_L2 = [[0, 1], [0, 1, 2]]


def search_town():
    """The reference table of the search tests: 5000 streets in 30 cities,
    each street in one to three cities with one to three records there, a
    postal code and a side per record, and an address point per record
    (grid coordinates)."""
    rng = random.Random(1370)
    streets = street_keys(random.Random(1371), 5000, parts=7)
    cities = street_keys(random.Random(1372), 30, parts=3)
    zips = ['%05d' % (10000 + 37 * i) for i in range(40)]
    rows = []
    for s in range(len(streets)):
        for c in rng.sample(range(len(cities)), rng.randrange(1, 4)):
            for _ in range(rng.randrange(1, 4)):
                rows.append((s, c, rng.randrange(len(zips)), rng.choice('LR'),
                             rng.randrange(0, 80000), rng.randrange(0, 60000)))
    # Record order from west to east, so that the geometry storage's blocks
    # cover narrow strips and an envelope meets only some of them.
    rows.sort(key=lambda r: (r[4], r[5]))
    return streets, cities, zips, rows


def search_plan(ids):
    """The join the search context chooses for the pushed field ids:
    (relationship, level-2 dictionary or None), or None when nothing
    joins them; the most ids covered, then the fewest fields."""
    def best(joins):
        chosen, cov_best, fields_best = None, 0, 0xFFFFFFFF
        for j, fields in enumerate(joins):
            cov = sum(1 for i in ids if i in fields)
            if cov == len(ids):
                if cov == len(fields):
                    return j
                better = len(fields) < fields_best or cov > cov_best
            else:
                better = cov > 0 and (cov > cov_best or (cov == cov_best and len(fields) < fields_best))
            if better:
                chosen, cov_best, fields_best = j, cov, len(fields)
        return chosen
    r = best(SEARCH_RELATIONSHIPS)
    if r is None:
        return None
    if len(SEARCH_RELATIONSHIPS[r]) < 2:
        return (r, None) if len(ids) == 1 else None
    d = best(SEARCH_L2)
    if d is None or any(i not in SEARCH_L2[d] for i in ids):
        return None
    return (r, d)


def search_batches(rows, items, limit, plan, records_with):
    """The batches of record ids the context yields, each sorted: items
    are (field, weight, [(id, score), ...]) in first-push order. One field:
    the first item's hits in order until one scores below the limit. More:
    every combination of one hit per item (the first item turning fastest),
    the first one always and the others when their weighted score reaches
    the limit, joined with the table; empty joins add to the next batch."""
    def score(state):
        total = 0.0
        for (field, weight, hits), k in zip(items, state):
            total += weight * hits[k][1]
        return total
    out = []
    if plan[1] is None:
        field, weight, hits = items[0]
        for k in range(len(hits)):
            if not limit <= score([k] + [0] * (len(items) - 1)):
                break
            out.append(sorted(records_with[field].get(hits[k][0], ())))
        return [b for b in out if b]
    state = [0] * len(items)
    batch = set()
    first = True
    while True:
        if first or limit <= score(state):
            batch |= set.intersection(*[records_with[field].get(hits[k][0], set())
                                        for (field, _, hits), k in zip(items, state)])
        first = False
        for i in range(len(state)):
            state[i] += 1
            if state[i] < len(items[i][2]):
                break
            state[i] = 0
        else:
            if batch:
                out.append(sorted(batch))
            return out
        if batch:
            out.append(sorted(batch))
            batch = set()


def search_cases(rng, rows, counts):
    """Random pushes (some pushed twice under one field, some pushed and
    popped again), weights and limits, with the join's batches."""
    records_with = [{} for _ in range(3)]
    for i, row in enumerate(rows):
        for field in range(3):
            records_with[field].setdefault(row[field], set()).add(i)
    kinds = [[0]] * 8 + [[0, 1]] * 6 + [[0, 2]] * 2 + [[1, 0]] * 2 + [[0, 1, 2]] * 2 + [[2, 1]] + [[1]]
    for _ in range(2000):
        row = rows[rng.randrange(len(rows))]
        fields = rng.choice(kinds)
        ops = []
        for field in fields:
            for _ in range(1 + (rng.random() < 0.1)):
                hits = [row[field]] + [rng.randrange(counts[field]) for _ in range(rng.randrange(0, 4))]
                rng.shuffle(hits)
                seen = []
                for h in hits:
                    if h not in seen:
                        seen.append(h)
                ops.append(('push', field, [(h, round(rng.uniform(0.4, 1.0), 2)) for h in seen]))
            if rng.random() < 0.15:
                ops.append(('push', rng.randrange(3), [(rng.randrange(counts[0 if field else 1] // 2 + 1), 0.9)]))
                ops.append(('pop',))
        items, undo = [], []
        for op in ops:
            if op[0] == 'push':
                at = next((k for k, it in enumerate(items) if it[0] == op[1]), None)
                undo.append((op[1], None if at is None else len(items[at][2])))
                if at is None:
                    items.append([op[1], 0.0, []])
                    at = len(items) - 1
                items[at][2].extend(op[2])
            else:
                field, size = undo.pop()
                at = next(k for k, it in enumerate(items) if it[0] == field)
                if size is None:
                    del items[at]
                else:
                    del items[at][2][size:]
        for it in items:
            it[1] = round(rng.uniform(0.0, 1.0), 2)
        limit = rng.choice([-1.0, 0.2, 0.4, 0.6])
        plan = search_plan([it[0] for it in items])
        batches = [] if plan is None else search_batches(rows, items, limit, plan, records_with)
        yield ops, [it[1] for it in items], limit, plan is not None, batches


def search_fixtures(out):
    """search_town.lox with its table, 2000 random pushes with the batches
    a join over the table gives, and near-point queries with brute-force
    answers."""
    streets, cities, zips, rows = search_town()
    n = len(rows)
    by = lambda key: sorted({key(row) for row in rows})
    sc_keys, scz_keys = by(lambda r: (r[0], r[1])), by(lambda r: (r[0], r[1], r[2]))
    sc_id = {k: i for i, k in enumerate(sc_keys)}
    scz_id = {k: i for i, k in enumerate(scz_keys)}

    def lists(count, key):
        links = [[] for _ in range(count)]
        for i, row in enumerate(rows):
            links[key(row)].append(i)
        return link_array(links)
    shapes = Shape_set([[[(row[4] - 100, row[5] - 200)]] for row in rows], unit=0.125,
                       origin=(500000.0, 4000000.0), shift=(100, 200), per_block=100, text=SEARCH_WKT,
                       field_index=3, cells=(16, 12))
    shs = geometry_storage(shapes)
    items = [(b'TOWN.FLD', field_table(SEARCH_FIELDS)),
             (b'STREET.GGD', dictionary_item(0, streets)), (b'CITY.GGD', dictionary_item(1, cities)),
             (b'ZIP.GGD', dictionary_item(2, zips)),
             (b'STREET.REL', relationship([0], lists(len(streets), lambda r: r[0]))),
             (b'CITY.REL', relationship([1], lists(len(cities), lambda r: r[1]))),
             (b'ZIP.REL', relationship([2], lists(len(zips), lambda r: r[2]))),
             (b'SC.REL', relationship([0, 1], lists(len(sc_keys), lambda r: sc_id[(r[0], r[1])]))),
             (b'SCZ.REL', relationship([0, 1, 2], lists(len(scz_keys), lambda r: scz_id[r[:3]]))),
             (b'SHAPE.REL', relationship([3], link_array([[i] for i in range(n)]))),
             (b'SC.L2D', level2([0, 1], len(sc_keys), sparse_array(sc_keys, 2, len(streets)))),
             (b'SCZ.L2D', level2([0, 1, 2], len(scz_keys), sparse_array(scz_keys, 3, len(streets)))),
             (b'TOWN.REV', reverse_relationship([0, 1, 2, 3, 5], [
                 ('u32', [r[0] for r in rows]), ('u32', [r[1] for r in rows]), ('u32', [r[2] for r in rows]),
                 ('u32', list(range(n))), ('str', [r[3] for r in rows])])),
             (b'TOWN.SHS', shs)]
    write(os.path.join(out, 'search_town.lox'),
          compound_file([Item(name, data) for name, data in items], 4096, random.Random(1373)))
    world_xy = lambda row: (500000.0 + (row[4] - 100) * 0.125, 4000000.0 + (row[5] - 200) * 0.125)
    with open(os.path.join(out, 'search_town_records.txt'), 'w') as f:
        for row in rows:
            x, y = world_xy(row)
            f.write('%s\t%s\t%s\t%s\t%r\t%r\n' % (streets[row[0]], cities[row[1]], zips[row[2]], row[3], x, y))
    rng = random.Random(1374)
    with open(os.path.join(out, 'search_town_cases.txt'), 'w') as f:
        for ops, weights, limit, prepared, batches in search_cases(rng, rows, [len(streets), len(cities), len(zips)]):
            text = ' ; '.join('pop' if op[0] == 'pop' else 'push %d %s' % (
                op[1], ' '.join('%d/%r' % h for h in op[2])) for op in ops)
            f.write('%s | %s | %r | %d | %s\n' % (text, ' '.join(repr(w) for w in weights), limit, prepared,
                                                  ' / '.join(' '.join(str(i) for i in b) for b in batches)))
    # Near-point queries: the storage's candidates (its square test over
    # block and record extents) and the nearest record by a scan of all.
    with open(os.path.join(out, 'search_town_reverse.txt'), 'w') as f:
        for _ in range(200):
            x, y = rng.uniform(500000.0, 510000.0), rng.uniform(4000000.0, 4007500.0)
            radius = rng.choice([5.0, 40.0, 150.0])
            near = sorted(near_records(shapes, x, y, radius))
            nearest = min(range(n), key=lambda i: (world_xy(rows[i])[0] - x) ** 2 + (world_xy(rows[i])[1] - y) ** 2)
            f.write('%r %r %r | %d | %s\n' % (x, y, radius, nearest, ' '.join(str(i) for i in near)))


# ------------------------------------------------------------ fixtures

def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def fixtures(out):
    os.makedirs(out, exist_ok=True)
    data_manager_fixtures(out, geometry_fixtures(out))
    rng = random.Random(131)

    # A compound file with everything the listing and lookups meet.
    items = [
        Item(b'alpha', pattern_bytes(1, 10000)),
        Item(b'.hidden', pattern_bytes(2, 300)),
        Item(b'dup', b'first'),
        Item(b'empty', b''),
        Item(b'dup', b'second one'),
        Item(b'store', storage=[(b'inner_alpha', 0), (b'.inner_hidden', 1), (b'gone', 99),
                                (b'nested', 8)]),
        Item(b'empty_store', storage=(0, [])),
        Item(b'negative_store', storage=(-3, [])),
        Item(b'nested_store', storage=[(b'deep', 2)]),
        Item(b'exact', pattern_bytes(3, 4000)),
    ]
    write(os.path.join(out, 'compound_mixed.lox'), compound_file(items, 1000, rng))

    # A directory longer than one block, its second block at the end.
    many = [Item(b'item_%04d_' % i + b'x' * 40, pattern_bytes(100 + i, i % 50)) for i in range(150)]
    write(os.path.join(out, 'compound_long_directory.lox'), compound_file(many, 64, rng))

    # 1000 random files in one bundle: segment sizes 1-9000, shuffled
    # chains; item k of file f holds pattern_bytes(f * 16 + k + 1, size).
    bundle = bytearray()
    brng = random.Random(1000)
    bundle += struct.pack('<I', 1000)
    for f in range(1000):
        segment_size = brng.choice([brng.randrange(1, 40), brng.randrange(1, 9001)])
        count = brng.randrange(1, 4)
        its = []
        for k in range(count):
            size = brng.randrange(0, 1000)
            its.append(Item(b'f%d_%d' % (f, k), pattern_bytes(f * 16 + k + 1, size)))
        data = compound_file(its, segment_size, brng, spare_segments=brng.randrange(0, 3))
        bundle += struct.pack('<I', len(data)) + data
    with gzip.GzipFile(os.path.join(out, 'compound_random.bundle.gz'), 'wb', mtime=0) as g:
        g.write(bytes(bundle))

    # Number arrays: one table of streams, each a (name, bytes) case.
    streams = {}
    for version, width in ((0, 32), (1, 64)):
        for count, seed in ((0, 5), (1000, 6), (200000, 7)):
            w = Bit_writer()
            values = pattern_values(seed, count, width)
            # Seed 6 uses direct codes, 5 and 7 symbol tables (7 in the
            # variable form where the version has it).
            write_array(w, values, width, repeat=True, direct=(seed == 6),
                        shuffle_table=random.Random(seed), variable_table=(seed == 7))
            streams['array_v%d_%d' % (version, count)] = w.to_bytes()
    # Base, end and scale flags: the reader gives pattern_values(8, 5000)
    # times 3 (modulo the width).
    for version, width in ((0, 32), (1, 64)):
        w = Bit_writer()
        write_array(w, pattern_values(8, 5000, width), width, base=12345, end=0, scale=3,
                    direct=False, variable_table=True, shuffle_table=random.Random(8))
        streams['array_v%d_flags' % version] = w.to_bytes()
    for name, data in streams.items():
        write(os.path.join(out, name + '.bits'), data)

    # String arrays, raw and compressed (seeds of the string fuzz target).
    words = ['Main Street', 'Main Street North', 'Mainstreet', '', 'Nord\u00e9', 'N'] * 3
    for compressed in (False, True):
        w = Bit_writer()
        write_string_array(w, words, compressed=compressed)
        write(os.path.join(out, 'strings_%s.bits' % ('compressed' if compressed else 'raw')),
              w.to_bytes())

    # Compressed storages over the same kinds of values.
    values = pattern_values(11, 250, 32)
    write(os.path.join(out, 'storage_u32.bin'), compressed_storage(values, 100, 'u32', lead=b'LEAD'))
    write(os.path.join(out, 'storage_u32_wide.bin'),
          compressed_storage(values, 100, 'u32', wide_header=True, lead=b'LEAD'))
    values64 = pattern_values(12, 250, 64)
    write(os.path.join(out, 'storage_u64.bin'), compressed_storage(values64, 100, 'u64', lead=b'LEAD'))
    # The same storages as items of a compound file with a small, odd
    # segment size, so that blocks straddle segments.
    items = [Item(b'.FLD', b'fields'),
             Item(b'CITY.REL', compressed_storage(values, 100, 'u32', lead=b'LEAD')),
             Item(b'CITY.REV', compressed_storage(values64, 100, 'u64', wide_header=True,
                                                  lead=b'LEAD'))]
    write(os.path.join(out, 'compound_storages.lox'), compound_file(items, 97, rng))
    texts = ['', 'Main Street', 'Hauptstra\u00dfe', 'rue de la Paix', 'aaaaaaaaaaaa',
             '\u00c5lesund', 'x'] * 5
    write(os.path.join(out, 'storage_strings.bin'), compressed_storage(texts, 8, 'str', lead=b'LEAD'))

    # Field tables: the first item with the extension .FLD in any case is
    # read, a later one ignored; a surrogate unit inside a name; a field
    # named twice (the later type counts).
    table = field_table([(' Street ', 'string'), ('City', 'Int'), ('Zone', 'int'), ('STREET', 'float'),
                         ('Zi\ud800p', 'oid'), ('\tHouse\r\n', 'geometry')])
    items = [Item(b'NOTES.TXT', b'not a field table'), Item(b'inner', storage=[]),
             Item(b'CITY.fld', table),
             Item(b'LATER.FLD', field_table([('Street', 'uuid')]))]
    write(os.path.join(out, 'fields.lox'), compound_file(items, 64, rng))
    write(os.path.join(out, 'fields_unknown.lox'),
          compound_file([Item(b'X.FLD', field_table([('Street', 'string'), ('Nowhere', 'string')]))], 64, rng))
    write(os.path.join(out, 'fields_huge_count.lox'),
          compound_file([Item(b'H.FLD', struct.pack('<II', 0, 0xFFFFFFFF) + field_table([('Street', 'x')])[8:])],
                        64, rng))

    # Relationships: the lists of a fixed example first, then random lists;
    # the expected ids of every list one line each.
    lrng = random.Random(141)
    lists = [[7, 0xFFFFFFFF, 100, 3, 0x80000010], [], [5], [0xFFFFFFFF, 1000, 250]] + random_links(lrng, 400)
    write(os.path.join(out, 'links.rel'), relationship([2, 0], link_array(lists)))
    with open(os.path.join(out, 'links_expected.txt'), 'w') as f:
        for words in lists:
            f.write(' '.join(str(i) for i in decode_links(words)) + '\n')
    write(os.path.join(out, 'links_no_fields.rel'), relationship([], link_array([[1, 2], [3]])))
    # Damaged link arrays: a run of count 0, a run without its count, a list
    # position past the array, a word count past it, an id count past the
    # positions.
    damaged = {'run_count0': [1, 2, 3, 0xFFFFFFFF, 5, 0], 'run_cut': [1, 2, 2, 0xFFFFFFFF, 5],
               'position_past': [1, 99], 'count_past': [1, 2, 1000, 1], 'ids_past': [5, 2]}
    for name, array in damaged.items():
        write(os.path.join(out, 'links_%s.rel' % name), relationship([], array))

    # A dictionary tree of 3000 keys (seed 160) as a compressed storage of
    # its words after 12 bytes of something else, and its keys one a line.
    keys = street_keys(random.Random(160), 3000)
    write(os.path.join(out, 'dictionary_streets.dic'),
          compressed_storage(dictionary_words(keys), 64, 'u32', lead=b'OTHER ITEMS.'))
    with open(os.path.join(out, 'dictionary_streets.txt'), 'w') as f:
        f.write(''.join(k + '\n' for k in keys))
    # 200,000 street-like keys (seed 161) for the search oracles, one a line.
    with gzip.GzipFile(os.path.join(out, 'dictionary_200000.txt.gz'), 'wb', mtime=0) as g:
        g.write(''.join(k + '\n' for k in street_keys(random.Random(161), 200000, parts=8)).encode())
    assert dictionary_words(['AB', 'ABD', 'B']) == [
        32, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 4, 0, 1, 2, 0, ord('D'), 1, 7, 0, 1, 1, ord('B'), 12,
        2, 2, 0, 2, 2, 1, 0, 24, 0, 2, 2, ord('A'), ord('B'), 19, 27]

    # Level-2 dictionaries: the worked example (d = 2, N = 3), a one-
    # component array, and 3000 random keys of three components (seed 142)
    # with 1000 queries, partly with wildcards, and their expected ids from
    # a dictionary of tuples.
    write(os.path.join(out, 'l2_example.l2d'),
          level2([1, 0], 10, [2, 3, 5, 9, 12, 7, 2, 4, 8, 0, 1, 6, 9, 0], block_size=4))
    write(os.path.join(out, 'l2_one_component.l2d'), level2([0], 2, [1, 2, 4, 5, 0, 0]))
    # Twelve components whose inner nodes both lead to the same next node:
    # a full wildcard lookup would visit 2^10 last nodes over 60 words.
    shared = [12, 1, 3]
    for level in range(1, 11):
        at = len(shared)
        shared += [2, 0, 1, at + 5, at + 5]
    shared += [0, 1, 7]
    write(os.path.join(out, 'l2_shared_nodes.l2d'), level2([0], 1, shared))
    l2rng = random.Random(142)
    tuples = sorted({(l2rng.randrange(40), l2rng.randrange(60), l2rng.randrange(1 << l2rng.randrange(1, 31)))
                     for _ in range(3000)})
    write(os.path.join(out, 'l2_random.l2d'), level2([2, 1, 0], len(tuples), sparse_array(tuples, 3, 42)))
    with open(os.path.join(out, 'l2_random_queries.txt'), 'w') as f:
        for q in range(1000):
            base = list(l2rng.choice(tuples))
            for c in range(3):
                r = l2rng.random()
                if r < 0.15:
                    base[c] = ANY
                elif r < 0.25:
                    base[c] = l2rng.randrange(45) if c == 0 else l2rng.randrange(70)
            want = [i for i, k in enumerate(tuples) if all(b == ANY or b == c for b, c in zip(base, k))]
            f.write(' '.join(str(b) for b in base) + ' | ' + ' '.join(str(i) for i in want) + '\n')

    # Reverse relationships: 120 records of a 32-bit, a 64-bit and a text
    # field (pattern_values seeds 21 and 22; texts "R<record>"), then a
    # storage count that differs from the field count and a compression
    # type 3.
    columns = [('u32', pattern_values(21, 120, 32)), ('u64', pattern_values(22, 120, 64)),
               ('str', ['R%d' % r for r in range(120)])]
    write(os.path.join(out, 'records.rev'), reverse_relationship([1, 0, 2], columns))
    write(os.path.join(out, 'records_largest.rev'),
          reverse_relationship([0, 1], [('u32', [0xFFFFFFFF, 0]), ('u64', [2**64 - 1, 10])]))
    write(os.path.join(out, 'records_count_mismatch.rev'),
          reverse_relationship([1, 0, 2], columns, storage_count=2))
    write(os.path.join(out, 'records_type3.rev'), reverse_relationship([1, 0, 2], columns, types=[0, 3, 2]))


def main(argv):
    if len(argv) == 3 and argv[1] == 'fixtures':
        fixtures(argv[2])
        search_fixtures(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == 'search':
        search_fixtures(argv[2])
        return 0
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
