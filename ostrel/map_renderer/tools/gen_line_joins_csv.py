#!/usr/bin/env python3
"""Expected vertices of stroked lines, worked out with mpmath at 50 digits
from the stroke rules (edge offsets, join extensions and their caps, the
connector wedges, texture u along the line, the split at world edges), for
the line sequence tests.

    python3 ostrel/map_renderer/tools/gen_line_joins_csv.py \
        > ostrel/map_renderer/tests/data/line_joins.csv

Rows: "case,id,len,wid,anchor_y,origin_x,origin_y,world_width,resolution,connectors",
"part,id,closed,x y;x y;...", then the triangle list as
"vertex,id,map_x,map_y,offset_x,offset_y,u,v". The glyph is a pattern of
len x wid pixels anchored anchor_y pixels above its bottom edge, alone in
its mosaic (v 0 at its lower edge, 1 at its upper edge).
"""
import sys
from mpmath import mp, mpf, atan2, sqrt, floor

mp.dps = 50


def sub(a, b): return (a[0] - b[0], a[1] - b[1])
def add(a, b): return (a[0] + b[0], a[1] + b[1])
def mul(k, a): return (k * a[0], k * a[1])
def norm(a):
    l = sqrt(a[0] ** 2 + a[1] ** 2)
    return (a[0] / l, a[1] / l) if l > 0 else (mpf(0), mpf(0))
def length(a): return sqrt(a[0] ** 2 + a[1] ** 2)


class Model:
    def __init__(self, c):
        self.len = mpf(c["len"]); self.wid = mpf(c["wid"])
        self.hi = mpf(c["anchor_y"]); self.lo = self.hi - self.wid
        self.v_lo = mpf(0); self.v_hi = mpf(1)
        self.ox = mpf(c["origin"][0]); self.oy = mpf(c["origin"][1])
        self.W = mpf(c["world_width"]); self.res = mpf(c["resolution"])
        self.out = []

    def emit(self, at, off, u, v):
        self.out.append((at[0], at[1], off[0], off[1], u, v))

    def join(self, i, o):
        cross = i[0] * o[1] - i[1] * o[0]
        dot = i[0] * o[0] + i[1] * o[1]
        h = atan2(cross, dot) / 2
        if h == 0:
            return h, mpf(0)
        div = mpf(1) - mpf("0.999") if dot < mpf("-0.999") else dot + 1
        t = cross / div
        edge = self.hi if h > 0 else self.lo
        return h, abs(edge * t)

    def segment(self, P, a, b, N, hp, hn, dist):
        lo, hi, v_lo, v_hi, wid, ln, res = self.lo, self.hi, self.v_lo, self.v_hi, self.wid, self.len, self.res
        G = length(sub(b, a))
        d = norm(sub(b, a)); n = (-d[1], d[0])
        Elo = mul(lo, n); Ehi = mul(hi, n)
        f = -lo / (hi - lo); v_c = f * v_hi + (1 - f) * v_lo
        hs = he = mpf(0); es = ee = mpf(0)
        p = norm(sub(a, P)); q = norm(sub(N, b))
        if hp:
            hs, es = self.join(p, d)
        if hn:
            he, ee = self.join(d, q)
        R = dist[0]; dist[0] = R + G
        u0 = R / ln; u1 = (R + G) / ln
        if es / wid > mpf("0.5"): es = wid / 2
        if ee / wid > mpf("0.5"): ee = wid / 2
        S = G / res
        if S < es + ee:
            k = S / (es + ee); es *= k; ee *= k
        corners = {}

        def wedge(at, m, h, mhi, mlo, ul, um, which):
            outer_lo = h > 0
            g = -lo / (hi - lo) if outer_lo else hi / (hi - lo)
            z = g * um + (1 - g) * ul
            tip = mul(-lo, m) if outer_lo else mul(hi, m)
            oe, vo, vi = (Elo, v_lo, v_hi) if outer_lo else (Ehi, v_hi, v_lo)
            mo, mi = (mlo, mhi) if outer_lo else (mhi, mlo)
            centre = (mpf(0), mpf(0))
            self.emit(at, tip, ul, vo); self.emit(at, oe, z, vo); self.emit(at, centre, ul, v_c)
            self.emit(at, oe, z, vo); self.emit(at, centre, ul, v_c); self.emit(at, mi, (ul + z) / 2, vi)
            self.emit(at, oe, z, vo); self.emit(at, mo, um, vo); self.emit(at, mi, (um + z) / 2, vi)
            corners[(which, "lo" if outer_lo else "hi")] = (mo, um, vo)

        us, ue = u0, u1
        shi, slo, ehi, elo = Ehi, Elo, Ehi, Elo
        if hs != 0:
            us = u0 + es * res / ln; shi = add(Ehi, mul(es, d)); slo = add(Elo, mul(es, d))
            wedge(a, norm(sub(p, d)), hs, shi, slo, u0, us, "s")
        if he != 0:
            ue = u1 - ee * res / ln; ehi = sub(Ehi, mul(ee, d)); elo = sub(Elo, mul(ee, d))
            wedge(b, norm(sub(d, q)), he, ehi, elo, u1, ue, "e")
        US = (a, shi, us, v_hi); LS = (a, slo, us, v_lo)
        UE = (b, ehi, ue, v_hi); LE = (b, elo, ue, v_lo)
        for key, corner in ((("s", "hi"), "US"), (("s", "lo"), "LS"), (("e", "hi"), "UE"), (("e", "lo"), "LE")):
            if key in corners:
                off, u, v = corners[key]
                base = {"US": a, "LS": a, "UE": b, "LE": b}[corner]
                val = (base, off, u, v)
                if corner == "US": US = val
                elif corner == "LS": LS = val
                elif corner == "UE": UE = val
                else: LE = val
        for c in (US, LS, UE, UE, LS, LE):
            self.emit(*c)

    def line(self, P, a, b, N, hp, hn, dist):
        W, ox, oy = self.W, self.ox, self.oy
        if W > 0:
            k0 = floor((a[0] + W / 2) / W); k1 = floor((b[0] + W / 2) / W)
        else:
            k0 = k1 = mpf(0)
        rel = lambda p, k: (p[0] - ox - k * W, p[1] - oy)
        if k0 == k1:
            self.segment(rel(P, k0), rel(a, k0), rel(b, k0), rel(N, k0), hp, hn, dist)
            return
        s = 1 if k1 > k0 else -1
        pieces = int(abs(k1 - k0)) + 1
        start = rel(a, k0)
        for i in range(pieces):
            k = k0 + s * i
            if i == pieces - 1:
                self.segment(start if i else rel(P, k0), start, rel(b, k1), rel(N, k1),
                             hp and i == 0, hn, dist)
            else:
                ex = k * W + s * W / 2
                y = a[1] + (b[1] - a[1]) * (ex - a[0]) / (b[0] - a[0])
                end = (-ox + s * W / 2, y - oy)
                self.segment(rel(P, k0) if i == 0 else start, start, end, end, hp and i == 0, False, dist)
                start = (-ox - s * W / 2, y - oy)

    def run(self, parts, connectors):
        for pts, closed in parts:
            pts = [(mpf(x), mpf(y)) for x, y in pts]
            n = len(pts)
            dist = [mpf(0)]
            if connectors:
                for i in range(n if closed else n - 1):
                    hp = closed or i > 0
                    hn = closed or i + 2 < n
                    P = pts[(i - 1) % n] if hp else pts[i]
                    N = pts[(i + 2) % n] if hn else pts[(i + 1) % n]
                    self.line(P, pts[i], pts[(i + 1) % n], N, hp, hn, dist)
            else:
                for i in range(n if closed else n - 1):
                    self.line(pts[i], pts[i], pts[(i + 1) % n], pts[(i + 1) % n], False, False, dist)
        return self.out


G4 = dict(len=16, wid=4, anchor_y=2, origin=(0, 0), world_width=0, resolution=1)
CASES = [
    ("collinear", G4, [([(0, 0), (10, 0), (20, 0)], False)], True),
    ("right angle", G4, [([(0, 0), (10, 0), (10, 10)], False)], True),
    ("left turn of an offset glyph", dict(G4, anchor_y=3, wid=5), [([(0, 0), (10, 0), (13, 7)], False)], True),
    ("right turn", dict(G4, resolution=0.5), [([(0, 0), (10, 0), (14, -9)], False)], True),
    ("hairpin", G4, [([(0, 0), (10, 0), (0, 0.1)], False)], True),
    ("hairpin within the cap", G4, [([(0, 0), (10, 0), (0, 0.001)], False)], True),
    ("short segment", dict(G4, wid=8, anchor_y=4), [([(0, 0), (10, 0), (10, 2), (0, 3)], False)], True),
    ("closed square", dict(G4, origin=(5, 5)), [([(0, 0), (10, 0), (10, 10), (0, 10)], True)], True),
    ("two parts", G4, [([(0, 0), (3, 4)], False), ([(1, 1), (2, 5), (6, 2)], False)], True),
    ("without connectors", G4, [([(0, 0), (10, 0), (10, 10)], True)], False),
    ("wrap 170 to 190", dict(G4, world_width=360, resolution=0.1), [([(170, 0), (190, 10)], False)], True),
    ("wrap with joins", dict(G4, world_width=360, resolution=0.1, origin=(10, 0)),
     [([(160, 0), (170, 5), (190, 10), (200, 0)], False)], True),
    ("wrap westwards", dict(G4, world_width=360, resolution=0.1), [([(-170, 0), (-190, 10)], False)], True),
    ("across three frames", dict(G4, world_width=360, resolution=0.1),
     [([(100, 0), (170, 0), (700, 20), (710, 10)], False)], True),
]


def fmt(x):
    return mp.nstr(x, 17, min_fixed=-30, max_fixed=30) if not isinstance(x, int) else str(x)


def main():
    w = sys.stdout.write
    w("# made by ostrel/map_renderer/tools/gen_line_joins_csv.py\n")
    for cid, (name, c, parts, conn) in enumerate(CASES):
        w("case,%d,%s,%s,%s,%s,%s,%s,%s,%d,%s\n" % (cid, c["len"], c["wid"], c["anchor_y"], c["origin"][0],
                                                c["origin"][1], c["world_width"], c["resolution"], int(conn), name))
        for pts, closed in parts:
            w("part,%d,%d,%s\n" % (cid, int(closed), ";".join("%s %s" % p for p in pts)))
        for v in Model(c).run(parts, conn):
            w("vertex,%d,%s\n" % (cid, ",".join(fmt(x) for x in v)))


main()
