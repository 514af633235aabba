#!/usr/bin/python3
# Writes tests/data/mercator_tiles.csv: web mercator tile bounds and the
# tiles under view corners, as GDAL's gdal2tiles computes them (an
# independent oracle for the tile layers' arithmetic). Needs python3-gdal;
# the tests only read the committed CSV.
#   /usr/bin/python3 tools/gen_mercator_tiles_csv.py > tests/data/mercator_tiles.csv
# Rows are counted from the top here (gdal2tiles counts TMS rows from the
# bottom): row = 2^zoom - 1 - ty.
from osgeo_utils.gdal2tiles import GlobalMercator

g = GlobalMercator(256)
print("kind,zoom,column,row,xmin,ymin,xmax,ymax")
cases = [(0, 0, 0), (1, 1, 0), (3, 2, 5), (5, 17, 9), (8, 200, 31), (12, 4095, 0), (12, 0, 4095)]
for z, tx, row in cases:
    ty = 2 ** z - 1 - row
    b = g.TileBounds(tx, ty, z)
    print("bounds,%d,%d,%d,%.17g,%.17g,%.17g,%.17g" % (z, tx, row, b[0], b[1], b[2], b[3]))
# Views (xmin, ymin, xmax, ymax) in metres; the tiles under each corner.
views = [(-1.0e6, -5.0e5, 2.5e6, 3.0e6), (1.0e7, 4.0e6, 1.9e7, 9.0e6), (-1.9e7, -1.9e7, -1.8e7, -1.7e7)]
for z in (2, 5, 9):
    for (x0, y0, x1, y1) in views:
        for (mx, my) in ((x0, y1), (x1, y1), (x1, y0), (x0, y0)):
            tx, ty = g.MetersToTile(mx, my, z)
            print("corner,%d,%d,%d,%.17g,%.17g,0,0" % (z, tx, 2 ** z - 1 - ty, mx, my))
