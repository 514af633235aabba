#!/usr/bin/env python3
"""Street grids for the intersection plugins and their expected answers.

    python3 tools/intersection_cases.py | gzip -9n > data/intersection_cases.txt.gz

The "join" section: two streets of 500 segments each on a grid of shared
points (polylines of 2 to 4 vertices, some closed rings, some ends off the
grid), and every pair of segment ends at one point, found by grouping the
ends by their coordinates: ordered by point (x, then y), then by the first
street's segment and end (first vertex before last), then by the second's.
The last "Pct_along" each segment is given follows from that order.

The "reverse" section: geographic street segments carrying names from a small
pool, and queries (location, search distance). The expected answer is a
brute-force search over every segment end: the nearest point, within the
distance, where the ends of two segments with different names coincide,
with x differences scaled by the cosine of the query's latitude. Its two
segments are the first end fed at that point and the first end fed after
it there under another name. Queries whose nearest distance is tied
between two points are left out.
"""
import math
import random

rng = random.Random(150)


def fmt(v):
    return repr(float(v))


def grid_point(step=0.5):
    return (100.0 + rng.randrange(0, 40) * step, 200.0 + rng.randrange(0, 40) * step)


def make_street(count):
    segments = []
    for _ in range(count):
        kind = rng.random()
        start = grid_point()
        if kind < 0.05:
            # a closed ring through two points off the grid
            pts = [start, (start[0] + 0.123, start[1]), (start[0], start[1] + 0.321), start]
        else:
            pts = [start]
            for _ in range(rng.randrange(0, 3)):
                pts.append((pts[-1][0] + rng.random(), pts[-1][1] + rng.random()))
            end = grid_point() if rng.random() < 0.8 else (start[0] + 0.77, start[1] + 0.11)
            pts.append(end)
        segments.append(pts)
    return segments


def ends(street):
    out = []
    for i, pts in enumerate(street):
        out.append((pts[0], i, 1))
        out.append((pts[-1], i, 0))
    return out


def join(a, b):
    ga = {}
    for p, i, flag in ends(a):
        ga.setdefault(p, []).append((i, flag))
    gb = {}
    for p, i, flag in ends(b):
        gb.setdefault(p, []).append((i, flag))
    pairs = []
    pct_a = {}
    pct_b = {}
    for p in sorted(set(ga) & set(gb)):
        for i, fi in ga[p]:
            for j, fj in gb[p]:
                pairs.append((p, i, j))
                pct_a[i] = 0.0 if fi else 100.0
                pct_b[j] = 0.0 if fj else 100.0
    return pairs, pct_a, pct_b


def write_street(tag, street):
    print(tag, len(street))
    for pts in street:
        print(len(pts), " ".join(fmt(c) for p in pts for c in p))


a = make_street(500)
b = make_street(500)
pairs, pct_a, pct_b = join(a, b)
print("join")
write_street("first", a)
write_street("second", b)
print("pairs", len(pairs))
for p, i, j in pairs:
    print(fmt(p[0]), fmt(p[1]), i, j)
print("pct_first", len(pct_a))
for i in sorted(pct_a):
    print(i, fmt(pct_a[i]))
print("pct_second", len(pct_b))
for j in sorted(pct_b):
    print(j, fmt(pct_b[j]))

# Reverse: names from a pool, so that many ends meet a segment of the same
# street.
names = ["Main St", "Oak Ave", "Pine Rd", "Elm St", "Cedar Ln", "Birch Way"]
step = 0.0005
street = []
for _ in range(2000):
    x0 = -122.45 + rng.randrange(0, 80) * step
    y0 = 37.75 + rng.randrange(0, 80) * step
    if rng.random() < 0.5:
        x1, y1 = x0 + step * rng.choice([1, 2]), y0
    else:
        x1, y1 = x0, y0 + step * rng.choice([1, 2])
    mid = ((x0 + x1) / 2 + rng.random() * 1e-5, (y0 + y1) / 2)
    street.append((rng.choice(names), [(x0, y0), mid, (x1, y1)]))
print("reverse", len(street))
for name, pts in street:
    print(name.replace(" ", "_"), len(pts), " ".join(fmt(c) for p in pts for c in p))

queries = []
while len(queries) < 60:
    qx = -122.45 + rng.random() * 80 * step
    qy = 37.75 + rng.random() * 80 * step
    max_d = rng.choice([0.0004, 0.001, 0.003])
    scale = math.cos(qy * 0.017453292519943295)
    at = {}
    for k, (name, pts) in enumerate(street):
        for v in (pts[0], pts[-1]):
            at.setdefault(v, []).append((k, name))
    best = None
    distances = []
    for v, entries in at.items():
        d = math.sqrt(((v[0] - qx) * scale) ** 2 + (v[1] - qy) ** 2)
        if d > max_d or len({n for _, n in entries}) < 2:
            continue
        distances.append(d)
        if best is None or d < best[0]:
            first_k, first_name = entries[0]
            second_k = next(k for k, n in entries if n != first_name)
            best = (d, v, first_k, second_k)
    distances.sort()
    if len(distances) > 1 and distances[1] - distances[0] < 1e-12:
        continue
    queries.append((qx, qy, max_d, best))
print("queries", len(queries))
for qx, qy, max_d, best in queries:
    if best is None:
        print(fmt(qx), fmt(qy), fmt(max_d), "none")
    else:
        print(fmt(qx), fmt(qy), fmt(max_d), fmt(best[1][0]), fmt(best[1][1]), best[2], best[3])
