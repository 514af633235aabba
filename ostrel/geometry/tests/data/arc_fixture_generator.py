#!/usr/bin/env python3
"""Makes arc_measures.csv, reference measures of elliptic arcs at 40 digits
with mpmath:

  python3 arc_fixture_generator.py

Each arc is given by semi-major axis a, ratio b/a, center, start angle,
sweep and axis rotation: P(theta) = c + R(rot)(a cos theta, b sin theta),
theta = start + t * sweep. Per arc: the length (the integral of the speed),
the length to t = 0.3, the parameter at 40 % of the length, the area term
the integral of (y - y_start) dx along the arc, and for two query points the
parameter of the closest arc point (minimum of the squared distance)."""
import os

import mpmath

mpmath.mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))

# a, ratio, cx, cy, start, sweep, rotation, query 1, query 2
arcs = [
    (3, 0.5, 1, -2, 0.3, 2.1, 0.4, (2.0, 0.5), (4.5, -1.0)),
    (2, 0.25, 0, 0, -1.0, -2.5, 1.2, (0.3, -1.5), (0.9, 0.1)),
    (5, 0.9, 10, 10, 2.0, 3.5, -0.7, (6.0, 11.0), (8.0, 7.0)),
    (1, 0.001, 0, 0, 0.2, 2.7, 0.0, (0.2, 0.3), (-0.6, 0.01)),
    (4, 0.6, -3, 1, 0.0, 6.283185307179586, 2.5, (-1.0, 2.0), (-6.0, -1.0)),
    (1e-3, 0.75, 0.5, -0.25, 1.0, -1.0, 0.25, (0.5, -0.25 + 8e-4), (0.5 - 5e-4, -0.25)),
]


def point(arc, theta):
    a, k, cx, cy, _, _, rot = arc[:7]
    a, k = mpmath.mpf(a), mpmath.mpf(k)
    c, s = mpmath.cos(rot), mpmath.sin(rot)
    x, y = a * mpmath.cos(theta), a * k * mpmath.sin(theta)
    return cx + x * c - y * s, cy + x * s + y * c


def theta(arc, t):
    return mpmath.mpf(arc[4]) + t * mpmath.mpf(arc[5])


def speed(arc, t):
    h = mpmath.mpf(arc[5])
    dx, dy = mpmath.diff(lambda u: point(arc, theta(arc, u))[0], t), mpmath.diff(
        lambda u: point(arc, theta(arc, u))[1], t)
    return mpmath.sqrt(dx * dx + dy * dy)


def length(arc, t):
    a, k = mpmath.mpf(arc[0]), mpmath.mpf(arc[1])
    h = abs(mpmath.mpf(arc[5]))
    # |dP/dt| = |sweep| * a * sqrt(sin^2 + k^2 cos^2)
    f = lambda u: h * a * mpmath.sqrt(mpmath.sin(theta(arc, u)) ** 2 + (k * mpmath.cos(theta(arc, u))) ** 2)
    pts = [mpmath.mpf(0)] + [mpmath.mpf(i) / 16 * t for i in range(1, 16)] + [mpmath.mpf(t)]
    return mpmath.quad(f, pts)


def area(arc):
    ys = point(arc, theta(arc, 0))[1]
    f = lambda u: (point(arc, theta(arc, u))[1] - ys) * mpmath.diff(lambda v: point(arc, theta(arc, v))[0], u)
    return mpmath.quad(f, [mpmath.mpf(i) / 16 for i in range(17)])


def closest(arc, q):
    d2 = lambda u: (point(arc, theta(arc, u))[0] - q[0]) ** 2 + (point(arc, theta(arc, u))[1] - q[1]) ** 2
    best = min((d2(mpmath.mpf(i) / 400), mpmath.mpf(i) / 400) for i in range(401))[1]
    if best in (0, 1):
        return best
    return mpmath.findroot(lambda u: mpmath.diff(d2, u), best)


rows = []
for arc in arcs:
    total = length(arc, 1)
    t40 = mpmath.findroot(lambda u: length(arc, u) - total * mpmath.mpf('0.4'), mpmath.mpf('0.4'))
    rows.append([arc[0], arc[1], arc[2], arc[3], arc[4], arc[5], arc[6], arc[7][0], arc[7][1], arc[8][0],
                 arc[8][1]] + [mpmath.nstr(v, 20) for v in
                               (total, length(arc, mpmath.mpf('0.3')), t40, area(arc), closest(arc, arc[7]),
                                closest(arc, arc[8]))])

with open(os.path.join(HERE, 'arc_measures.csv'), 'w') as out:
    out.write('# python3 arc_fixture_generator.py (mpmath, 40 digits)\n')
    out.write('a,ratio,cx,cy,start,sweep,rotation,q1x,q1y,q2x,q2y,length,length_to_0.3,t_at_40pct,area,'
              't_closest_q1,t_closest_q2\n')
    for r in rows:
        out.write(','.join(repr(v) if isinstance(v, float) else str(v) for v in r) + '\n')
