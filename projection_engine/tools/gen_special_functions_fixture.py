#!/usr/bin/env python3
"""Writes tests/data/special_functions.csv: reference values of the elliptic
integrals and Jacobi elliptic functions computed with mpmath at 40 digits.

Run from anywhere:  python3 tools/gen_special_functions_fixture.py [--out DIR]
Needs python3-mpmath (installed by tools/install-deps.sh --oracles).
The header names, per function, the mpmath call and the engine function the
test compares it with.

Columns: function, a1, a2, a3, a4, value (unused arguments are 0). Conventions: parameter m = k^2;
Pi(n; phi | m) = integral of 1/((1 - n sin^2 t) sqrt(1 - m sin^2 t)).
"""
import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_generated  # noqa: E402

pe_generated.setup(__doc__.splitlines()[0], needs_epsg=False)
# function: (mpmath call, engine function), arguments a1.. in that order.
FUNCTIONS = [
    ("K", "ellipk(m)", "pe_ellint1(m)"), ("E", "ellipe(m)", "pe_ellint2(m)"),
    ("Pi", "ellippi(n, m)", "pe_ellint3(n, m)"), ("F", "ellipf(phi, m)", "pe_iellint1amp(phi, m)"),
    ("Einc", "ellipe(phi, m)", "pe_iellint2amp(phi, m)"),
    ("Piinc", "re(ellippi(n, phi, m))", "pe_iellint3amp(n, phi, m)"),
    ("sn", "ellipfun('sn', u, m)", "pe_sn(u, m)"), ("cn", "ellipfun('cn', u, m)", "pe_cn(u, m)"),
    ("dn", "ellipfun('dn', u, m)", "pe_dn(u, m)"), ("RF", "elliprf(x, y, z)", "pe_rf(x, y, z)"),
    ("RD", "elliprd(x, y, z)", "pe_rd(x, y, z)"), ("RJ", "elliprj(x, y, z, p)", "pe_rj(x, y, z, p)"),
    ("RC", "elliprc(x, y)", "pe_rc(x, y)"),
]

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

text = pe_generated.banner("gen_special_functions_fixture.py", "mpmath %s at 40 digits" % mp.__version__, "#")
text += "# Per function, the reference call (mpmath, parameter m = k^2) and the engine's:\n"
text += "".join("#   %s: %s  engine: %s\n" % f for f in FUNCTIONS)
text += "function,a1,a2,a3,a4,value\n"
for name, a, v in rows:
    text += "%s,%s,%s\n" % (name, ",".join(repr(float(x)) for x in a), mp.nstr(mp.re(v), 25))
out = pe_generated.write("tests/data/special_functions.csv", text)
print("wrote", len(rows), "rows to", out)
