#!/usr/bin/env python3
"""Makes bezier_measures.csv, reference measures of cubic Bezier curves at
40 digits with mpmath:

  python3 bezier_fixture_generator.py

Per curve S, C1, C2, E: the whole length and the length to t = 0.3 (the
integral of the speed), the parameter at 40 % of the length, the area term
∫(y − S.y) dx over the curve, and for two query points the parameter of the
closest point on the curve (global minimum of the squared distance)."""
import os

import mpmath

mpmath.mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))

curves = [
    ((0, 0), (1, 2), (3, 2), (4, 0)),          # arch
    ((0, 0), (3, 4), (-1, 4), (2, 0)),         # loop-like
    ((0, 0), (1, 3), (2, -3), (3, 0)),         # S-shape, three crossings of y = 0
    ((0, 0), (0, 0), (2, 1), (3, 3)),          # zero start tangent
    ((1, 1), (1.5, 0.2), (2.5, 1.8), (3, 1)),  # gentle S
    ((-5, 2), (10, 30), (-20, -15), (7, 1)),   # wide swing
    ((0, 0), (1, 0), (1, 1), (1, 1)),          # zero end tangent
]
queries = [(1.7, 0.9), (-0.5, 2.5)]


def bez(c, t):
    s, c1, c2, e = [tuple(map(mpmath.mpf, p)) for p in c]
    u = 1 - t
    return tuple(u**3 * s[i] + 3 * t * u * u * c1[i] + 3 * t * t * u * c2[i] + t**3 * e[i] for i in range(2))


def deriv(c, t):
    return tuple(mpmath.diff(lambda x: bez(c, x)[i], t) for i in range(2))


def speed(c, t):
    s, c1, c2, e = [tuple(map(mpmath.mpf, p)) for p in c]
    u = 1 - t
    d = [3 * (u * u * (c1[i] - s[i]) + 2 * t * u * (c2[i] - c1[i]) + t * t * (e[i] - c2[i])) for i in range(2)]
    return mpmath.sqrt(d[0] ** 2 + d[1] ** 2)


def length(c, t0, t1):
    # Split at a fine grid so that cusps of the speed do not spoil quadrature.
    pts = [t0 + (t1 - t0) * mpmath.mpf(k) / 16 for k in range(17)]
    return mpmath.quad(lambda t: speed(c, t), pts)


def area(c):
    sy = mpmath.mpf(c[0][1])
    return mpmath.quad(lambda t: (bez(c, t)[1] - sy) * deriv(c, t)[0], [0, 0.5, 1])


def closest(c, p):
    p = tuple(map(mpmath.mpf, p))
    f = lambda t: (bez(c, t)[0] - p[0]) ** 2 + (bez(c, t)[1] - p[1]) ** 2
    grid = [mpmath.mpf(k) / 400 for k in range(401)]
    best = min(grid, key=f)
    if 0 < best < 1:
        # The minimum lies between the grid neighbours: bracket the zero of
        # the derivative there.
        g = lambda t: mpmath.diff(f, t)
        a, b = best - mpmath.mpf(1) / 400, best + mpmath.mpf(1) / 400
        best = mpmath.findroot(g, (a, b), solver="illinois", tol=mpmath.mpf(10) ** -35)
    return best


with open(os.path.join(HERE, "bezier_measures.csv"), "w") as out:
    out.write("# python3 bezier_fixture_generator.py (mpmath, 40 digits)\n")
    out.write("sx,sy,c1x,c1y,c2x,c2y,ex,ey,length,length_to_0.3,t_at_40pct,area,t_closest_q1,t_closest_q2\n")
    for c in curves:
        total = length(c, 0, 1)
        target = total * mpmath.mpf("0.4")
        t40 = mpmath.findroot(lambda t: length(c, 0, t) - target, mpmath.mpf("0.4"))
        row = [repr(float(v)) for p in c for v in p]
        row += [mpmath.nstr(v, 20) for v in (total, length(c, 0, mpmath.mpf("0.3")), t40, area(c))]
        row += [mpmath.nstr(closest(c, q), 20) for q in queries]
        out.write(",".join(row) + "\n")
