#!/usr/bin/env python3
"""A small geographic index of address points far from the equator, for the
reverse search where a degree of longitude is much shorter than a degree of
latitude: near 60 degrees north, across the antimeridian at 70 north, on
either side of the north pole, beside the south pole, and at the farthest
longitude a great circle of one degree reaches from 60 north.

    python3 tools/reverse_high_latitudes.py data

Writes data/reverse_high_latitudes.lox (fields Street and Shape, one
record per point, the points in a geographic reference at a grid step of
one millionth of a degree).
"""
import os
import random
import sys

from locator_index_writer import (Item, Shape_set, compound_file, field_table, geometry_storage, link_array,
                                  relationship, reverse_relationship, write)

GEO_WKT = ('GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],'
           'PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]]')

# (longitude, latitude) of each record, by record id.
POINTS = [
    (10.15, 60.0),     # 0: due east of (10, 60)
    (10.0, 60.12),     # 1: due north of (10, 60)
    (-179.95, 70.0),   # 2: across the antimeridian from (179.85, 70)
    (180.0, 89.99),    # 3: across the pole from (0, 89.99)
    (20.0, 40.0),      # 4: far from all of them
    (-100.0, -89.99),  # 5: 170 degrees of longitude round the south pole from (90, -89.99)
    (90.0, -89.965),   # 6: due north of (90, -89.99), farther than 5 but fewer degrees away
    (-57.999695, 60.01512),  # 7: one degree of great circle from (-60, 60), at its widest
]
UNIT = 1e-6
ORIGIN = (-180.0, -90.0)


def main(out):
    grid = [[[(round((x - ORIGIN[0]) / UNIT), round((y - ORIGIN[1]) / UNIT))]] for x, y in POINTS]
    shapes = Shape_set(grid, unit=UNIT, origin=ORIGIN, per_block=2, text=GEO_WKT, field_index=1, cells=(4, 4))
    n = len(POINTS)
    items = [(b'POINTS.FLD', field_table([('Street', 'string'), ('Shape', 'geometry')])),
             (b'SHAPE.REL', relationship([1], link_array([[i] for i in range(n)]))),
             (b'POINTS.REV', reverse_relationship([1], [('u32', list(range(n)))])),
             (b'POINTS.SHS', geometry_storage(shapes))]
    write(os.path.join(out, 'reverse_high_latitudes.lox'),
          compound_file([Item(name, data) for name, data in items], 512, random.Random(7)))


if __name__ == '__main__':
    main(sys.argv[1])
