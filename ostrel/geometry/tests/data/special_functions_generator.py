#!/usr/bin/env python3
"""Makes special_functions.csv, reference values of the elliptic integrals
of the second kind and the dilogarithm at 40 digits with mpmath:

  python3 special_functions_generator.py

Rows: function, first argument, second argument (or empty), value."""
import os

import mpmath

mpmath.mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))

rows = []
for m in ["0", "0.1", "0.5", "0.9", "0.999999", "-2", "0.9999999999999998"]:
    rows.append(("complete_ellipticE", m, "", mpmath.ellipe(mpmath.mpf(m))))
for phi, m in [("0.3", "0.5"), ("1.2", "0.5"), ("1.5707963267948966", "0.7"), ("2.5", "0.3"),
               ("-4", "0.95"), ("7.9", "0.2"), ("0.001", "0.99"), ("3.0", "-1.5"), ("1.0", "1")]:
    rows.append(("ellipticE", phi, m, mpmath.ellipe(mpmath.mpf(phi), mpmath.mpf(m))))
for x in ["-5", "-1", "-0.3", "1e-9", "0.25", "0.5", "0.7", "0.999"]:
    rows.append(("dilogarithm", x, "", mpmath.polylog(2, mpmath.mpf(x))))
for u in ["1e-5", "0.1", "0.2", "-0.24", "0.6", "-0.9"]:
    rows.append(("atanh_u_over_u", u, "", mpmath.atanh(mpmath.mpf(u)) / mpmath.mpf(u)))

with open(os.path.join(HERE, "special_functions.csv"), "w") as out:
    out.write("# python3 special_functions_generator.py (mpmath, 40 digits)\n")
    out.write("function,a,b,value\n")
    for f, a, b, v in rows:
        out.write("%s,%s,%s,%s\n" % (f, a, b, mpmath.nstr(v, 20)))
