#!/usr/bin/env python3
"""Makes the exact-arithmetic fixtures of the robust predicate and the
polynomial solver tests:

  python3 robust_fixture_generator.py

writes orientation_cases.csv (near-degenerate triples with the exact sign of
the orientation determinant, by Python fractions) and cubic_roots.csv (cubics
with double coefficients and their real roots in [0, 1], by mpmath polyroots
at 60 digits). Coordinates and coefficients are written as hex floats so that
the tests read back exactly the doubles that were evaluated. Seeded: running
it again gives the same files. Tests never need mpmath."""
import math
import os
import random
from fractions import Fraction

import mpmath

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(37)


def exact_sign(p, q, r):
    px, py = map(Fraction, p)
    qx, qy = map(Fraction, q)
    rx, ry = map(Fraction, r)
    det = (qx - px) * (ry - py) - (qy - py) * (rx - px)
    return (det > 0) - (det < 0)


def nudge(x, ulps):
    for _ in range(abs(ulps)):
        x = math.nextafter(x, math.inf if ulps > 0 else -math.inf)
    return x


def near_collinear(scale):
    """p, q random; r a rounded point of the line through them, nudged by a
    few ulps, so that the double determinant is dominated by rounding."""
    p = (rng.uniform(-1, 1) * scale, rng.uniform(-1, 1) * scale)
    q = (rng.uniform(-1, 1) * scale, rng.uniform(-1, 1) * scale)
    t = rng.uniform(-2, 3)
    r = (p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]))
    r = (nudge(r[0], rng.randint(-2, 2)), nudge(r[1], rng.randint(-2, 2)))
    return p, q, r


def orientation_cases():
    cases = []
    # The underflow and overflow triples, and exactly collinear large ones.
    cases.append(((0.0, 0.0), (1e-170, 1e-170), (1e-170, 2e-170)))
    cases.append(((0.0, 0.0), (1e200, 1e200), (1e200, 2e200)))
    cases.append(((0.0, 0.0), (1e200, 1e200), (2e200, 2e200)))
    cases.append(((-1e308, 0.0), (1e308, 1.0), (0.0, 2.0)))
    cases.append(((0.0, 0.0), (5e-324, 5e-324), (1e-323, 5e-324)))
    cases.append(((1e15, 1e15), (1e15 + 2, 1e15 + 2), (1e15 + 4, 1e15 + 4)))
    cases.append(((1e15 + 0.125, 3e15), (3e15 + 0.375, 9e15 + 0.125), (2e15 + 0.25, 6e15 + 0.125)))
    for scale in (1.0, 1e-3, 1e6, 1e15, 1e100, 1e-150, 1e-160, 1e300):
        for _ in range(40):
            cases.append(near_collinear(scale))
    # Exactly collinear on lines through dyadic points: x, y in a few bits.
    for _ in range(40):
        a = rng.randint(-2**20, 2**20) * 2.0**30
        b = rng.randint(-2**20, 2**20) * 2.0**30
        k = [rng.randint(-2**10, 2**10) for _ in range(3)]
        cases.append(tuple((ki * a + 7 * 2.0**30, ki * b - 3 * 2.0**30) for ki in k))
    with open(os.path.join(HERE, "orientation_cases.csv"), "w") as out:
        out.write("# python3 robust_fixture_generator.py (exact signs by fractions)\n")
        out.write("px,py,qx,qy,rx,ry,sign\n")
        for p, q, r in cases:
            vals = [float(v).hex() for v in (*p, *q, *r)]
            out.write(",".join(vals) + ",%d\n" % exact_sign(p, q, r))
    # The grid of near-equal points against the diagonal through (12, 12)
    # and (24, 24): the determinant is exactly 12·(py − px), which the tests
    # use in closed form. Check that here once, for both grids.
    for q, r in (((12.0, 12.0), (24.0, 24.0)), ((24.0, 24.0), (12.0, 12.0))):
        for i in range(256):
            for j in range(256):
                p = (0.5 + i * 2.0**-53, 0.5 + j * 2.0**-53)
                expected = (j > i) - (j < i)
                if q[0] > r[0]:
                    expected = -expected
                assert exact_sign(p, q, r) == expected


def cubic_cases():
    mpmath.mp.dps = 60
    rows = []
    shapes = ["three", "three", "three", "one", "double", "edge"]
    for n in range(60):
        shape = shapes[n % len(shapes)]
        if shape == "three":
            rs = sorted(rng.uniform(0.02, 0.98) for _ in range(3))
        elif shape == "double":
            x = rng.uniform(0.1, 0.9)
            rs = [x, x, rng.uniform(-0.5, 1.5)]
        elif shape == "edge":
            rs = [0.0, rng.uniform(0.1, 0.9), rng.uniform(1.2, 2.0)]
        else:
            rs = [rng.uniform(0.05, 0.95)]
        scale = 2.0 ** rng.randint(-10, 10)
        if len(rs) == 3:
            a = scale
            b = -scale * (rs[0] + rs[1] + rs[2])
            c = scale * (rs[0] * rs[1] + rs[0] * rs[2] + rs[1] * rs[2])
            d = -scale * rs[0] * rs[1] * rs[2]
        else:
            # (t − r)(t² + 1): one real root.
            r0 = rs[0]
            a, b, c, d = scale, -scale * r0, scale, -scale * r0
        roots = mpmath.polyroots([mpmath.mpf(v) for v in (a, b, c, d)], maxsteps=400, extraprec=400)
        real = sorted(float(mpmath.re(z)) for z in roots if abs(mpmath.im(z)) < mpmath.mpf(10) ** -25)
        if shape == "double":
            # A double root of the rounded coefficients may split into a
            # close pair or a complex pair: those cases only test for no crash.
            continue
        inside = [v for v in real if -1e-12 <= v <= 1 + 1e-12]
        rows.append(([a, b, c, d], inside))
    with open(os.path.join(HERE, "cubic_roots.csv"), "w") as out:
        out.write("# python3 robust_fixture_generator.py (roots in [0, 1] by mpmath polyroots, 60 digits)\n")
        out.write("a,b,c,d,count,root0,root1,root2\n")
        for coefs, inside in rows:
            cells = [float(v).hex() for v in coefs] + [str(len(inside))]
            cells += [repr(v) for v in inside] + ["nan"] * (3 - len(inside))
            out.write(",".join(cells) + "\n")


orientation_cases()
cubic_cases()
