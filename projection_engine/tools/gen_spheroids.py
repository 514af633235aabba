#!/usr/bin/env python3
"""Generate the spheroid validation list (src/geodetic/spheroid_table_generated.cpp).

The row names and their stored order come from tools/data/spheroid_names.txt;
code, axis and flattening from pe_spheroids.py (the fixed rows, else the EPSG
record found by code, name or defining parameters), the same numbers the
built-in spheroid table holds. Names without a source are left out and listed
on standard output.

Run from anywhere: python3 tools/gen_spheroids.py [--epsg DIR] [--out DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_generated  # noqa: E402
from pe_spheroids import validation_rows  # noqa: E402

pe_generated.setup(__doc__.splitlines()[0])
rows, missing = validation_rows()


def flattening_text(invf):
    return '0.0' if invf == 0.0 else '1.0 / %r' % invf


text = pe_generated.banner('gen_spheroids.py', 'tools/data/spheroid_names.txt, the fixed rows of '
                           'tools/pe_spheroids.py and the EPSG extract (ellipsoids.csv)')
text += '// The spheroid validation list, stored in the byte order of the names.\n'
text += '#include "geodetic/spheroid_table.h"\n\n'
text += 'const pe_spheroid_row_t pe_spheroid_tbl[] = {\n'
for r in rows:
    text += '    {%d, "%s", %r, %s},\n' % (r.code, r.name, r.axis, flattening_text(r.inverse_flattening))
text += '};\n\nconst int pe_spheroid_tbl_cnt = %d;\n' % len(rows)
pe_generated.write('src/geodetic/spheroid_table_generated.cpp', text)

print('spheroid rows: %d of %d names' % (len(rows), len(rows) + len(missing)))
for how in ('fixed', 'code', 'name', 'parameters'):
    print('  by %s: %d' % (how, sum(r.how == how for r in rows)))
print('left out (no source): %d' % len(missing))
print(', '.join(missing))
