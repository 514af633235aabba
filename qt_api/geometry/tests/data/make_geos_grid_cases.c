/* Writes geos_grid_cases.csv: random cases on small integer grids with the
 * answers of GEOS, for the envelope and equality tests of the public
 * geometries. The tests read the CSV only; GEOS is needed just to remake it:
 *
 *   cc -O2 make_geos_grid_cases.c -lgeos_c -o /tmp/make_geos_grid_cases
 *   /tmp/make_geos_grid_cases > geos_grid_cases.csv
 *
 * Rows:
 *   envelope,ax0,ay0,ax1,ay1,bx0,by0,bx1,by1,intersects,cx0,cy0,cx1,cy1
 *     GEOSIntersects of the two rectangles, and the bounds of GEOSEnvelope
 *     of their GEOSIntersection ("nan" four times when it is empty).
 *   point,ax,ay,bx,by,equals          GEOSEquals of the two points.
 *   polyline,x y x y ...|x y x y ...,equals
 *     two single-path polylines on a 3 x 3 grid and GEOSEqualsExact with
 *     tolerance 0 (the same vertices in the same order).
 */
#include <geos_c.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

static void notice(const char* fmt, ...) { (void)fmt; }

static int grid(int n) { return rand() % n; }

static GEOSGeometry* box(int x0, int y0, int x1, int y1)
{
  GEOSCoordSequence* s = GEOSCoordSeq_create(5, 2);
  double xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
  for (int i = 0; i < 5; ++i) {
    GEOSCoordSeq_setX(s, i, xs[i]);
    GEOSCoordSeq_setY(s, i, ys[i]);
  }
  return GEOSGeom_createPolygon(GEOSGeom_createLinearRing(s), NULL, 0);
}

static GEOSGeometry* line(int n, const int* xy)
{
  GEOSCoordSequence* s = GEOSCoordSeq_create(n, 2);
  for (int i = 0; i < n; ++i) {
    GEOSCoordSeq_setX(s, i, xy[2 * i]);
    GEOSCoordSeq_setY(s, i, xy[2 * i + 1]);
  }
  return GEOSGeom_createLineString(s);
}

int main(void)
{
  initGEOS(notice, notice);
  srand(20261227);
  for (int k = 0; k < 200; ++k) {
    int a[4], b[4];
    for (int i = 0; i < 2; ++i) {
      int lo = grid(10), hi = grid(10);
      if (lo > hi) {
        int t = lo;
        lo = hi;
        hi = t;
      }
      if (lo == hi)
        ++hi;
      a[i] = lo;
      a[i + 2] = hi;
      lo = grid(10);
      hi = grid(10);
      if (lo > hi) {
        int t = lo;
        lo = hi;
        hi = t;
      }
      if (lo == hi)
        ++hi;
      b[i] = lo;
      b[i + 2] = hi;
    }
    GEOSGeometry* ga = box(a[0], a[1], a[2], a[3]);
    GEOSGeometry* gb = box(b[0], b[1], b[2], b[3]);
    const int hit = GEOSIntersects(ga, gb);
    GEOSGeometry* cut = GEOSIntersection(ga, gb);
    printf("envelope,%d,%d,%d,%d,%d,%d,%d,%d,%d", a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], hit);
    if (GEOSisEmpty(cut)) {
      printf(",nan,nan,nan,nan\n");
    } else {
      double x0, y0, x1, y1;
      GEOSGeom_getXMin(cut, &x0);
      GEOSGeom_getYMin(cut, &y0);
      GEOSGeom_getXMax(cut, &x1);
      GEOSGeom_getYMax(cut, &y1);
      printf(",%g,%g,%g,%g\n", x0, y0, x1, y1);
    }
    GEOSGeom_destroy(cut);
    GEOSGeom_destroy(ga);
    GEOSGeom_destroy(gb);
  }
  for (int k = 0; k < 100; ++k) {
    const int ax = grid(3), ay = grid(3), bx = grid(3), by = grid(3);
    GEOSGeometry* pa = GEOSGeom_createPointFromXY(ax, ay);
    GEOSGeometry* pb = GEOSGeom_createPointFromXY(bx, by);
    printf("point,%d,%d,%d,%d,%d\n", ax, ay, bx, by, GEOSEquals(pa, pb));
    GEOSGeom_destroy(pa);
    GEOSGeom_destroy(pb);
  }
  for (int k = 0; k < 100; ++k) {
    int xa[8], xb[8];
    const int n = 2 + grid(3);
    for (int i = 0; i < 2 * n; ++i)
      xa[i] = grid(3);
    /* Half of the pairs start as copies, then one vertex may move. */
    int m = n;
    for (int i = 0; i < 2 * n; ++i)
      xb[i] = xa[i];
    if (grid(2)) {
      m = 2 + grid(3);
      for (int i = 0; i < 2 * m; ++i)
        xb[i] = grid(3);
    } else if (grid(2)) {
      xb[grid(2 * n)] = grid(3);
    }
    GEOSGeometry* la = line(n, xa);
    GEOSGeometry* lb = line(m, xb);
    printf("polyline,");
    for (int i = 0; i < 2 * n; ++i)
      printf("%s%d", i ? " " : "", xa[i]);
    printf("|");
    for (int i = 0; i < 2 * m; ++i)
      printf("%s%d", i ? " " : "", xb[i]);
    printf(",%d\n", GEOSEqualsExact(la, lb, 0.0));
    GEOSGeom_destroy(la);
    GEOSGeom_destroy(lb);
  }
  finishGEOS();
  return 0;
}
