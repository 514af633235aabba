#!/usr/bin/env python3
"""Writes tests/data/special_functions.csv: reference values of the elliptic
integrals and Jacobi elliptic functions computed with mpmath at 40 digits.

Run from projection_engine/:  python3 tools/gen_special_functions_fixture.py
Needs python3-mpmath (installed by tools/install-deps.sh --oracles).

Columns: function, a1, a2, a3, a4, value (unused arguments are 0). Conventions: parameter m = k^2;
Pi(n; phi | m) = integral of 1/((1 - n sin^2 t) sqrt(1 - m sin^2 t)).
"""
import os
import mpmath as mp

mp.mp.dps = 40
rows = []


def add(name, args, value):
    rows.append((name, list(args) + [0.0] * (4 - len(args)), value))


ms = [0.0, 0.1, 0.5, 0.006694379990141317, 0.9, 0.99, -0.5]
for m in ms:
    add("K", [m], mp.ellipk(m))
    add("E", [m], mp.ellipe(m))
for n, m in [(0.3, 0.5), (-0.7, 0.2), (0.9, 0.1), (0.5, 0.006694379990141317), (-2.0, 0.8)]:
    add("Pi", [n, m], mp.ellippi(n, m))

phis = [0.3, 1.2, 2.0, 3.5, -2.7, 7.0]
for m in [0.0, 0.3, 0.8, 0.006694379990141317, 0.01]:
    for phi in phis:
        add("F", [phi, m], mp.ellipf(phi, m))
        add("Einc", [phi, m], mp.ellipe(phi, m))
for n, phi, m in [(0.4, 0.7, 0.3), (-0.6, 1.4, 0.5), (0.4, 2.5, 0.3), (-0.6, -4.0, 0.5),
                  (0.006694379990141317, 1.0, 0.006694379990141317), (0.9, 0.5, 0.2),
                  (1.0, 0.6, 0.3), (2.0, 0.5, 0.3), (3.0, -0.4, 0.6)]:
    add("Piinc", [n, phi, m], mp.re(mp.ellippi(n, phi, m)))

for u, m in [(0.5, 0.3), (1.7, 0.8), (-3.1, 0.5), (10.0, 0.2), (0.9, 0.999), (2.0, 1.5),
             (0.8, -0.4)]:
    add("sn", [u, m], mp.ellipfun("sn", u, m))
    add("cn", [u, m], mp.ellipfun("cn", u, m))
    add("dn", [u, m], mp.ellipfun("dn", u, m))

for x, y, z in [(1.0, 2.0, 3.0), (0.0, 0.5, 1.0), (0.2, 0.2, 4.0), (1e-3, 7.0, 0.4)]:
    add("RF", [x, y, z], mp.elliprf(x, y, z))
    add("RD", [x, y, z], mp.elliprd(x, y, z))
for x, y, z, p in [(1.0, 2.0, 3.0, 4.0), (0.0, 0.5, 1.0, 0.7), (0.5, 1.0, 2.0, 0.1)]:
    add("RJ", [x, y, z, p], mp.elliprj(x, y, z, p))
for x, y in [(0.5, 1.0), (2.0, 1.0), (0.0, 0.25), (1.0, 1.0)]:
    add("RC", [x, y], mp.elliprc(x, y))

out = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "special_functions.csv")
with open(out, "w") as f:
    f.write("# Reference values from mpmath %s at 40 digits; made by "
            "tools/gen_special_functions_fixture.py\n" % mp.__version__)
    f.write("function,a1,a2,a3,a4,value\n")
    for name, a, v in rows:
        f.write("%s,%s,%s\n" % (name, ",".join(repr(float(x)) for x in a), mp.nstr(mp.re(v), 25)))
print("wrote", len(rows), "rows to", out)
