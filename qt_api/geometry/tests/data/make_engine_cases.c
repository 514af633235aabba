/* Writes engine_cases.csv: pairs of polygons on a small integer grid with
 * what GEOS answers for them, for the tests of the public geometry engine.
 * The tests read the CSV only; GEOS is needed just to remake it:
 *
 *   cc -O2 make_engine_cases.c -lgeos_c -o /tmp/make_engine_cases
 *   /tmp/make_engine_cases > engine_cases.csv
 *
 * Each row: wkt_a;wkt_b;contains;crosses;disjoint;equals;touches;within;
 *   intersection area;difference area (a minus b);union area;distance
 * with the six verdicts as 0 or 1 and numbers in %.17g. The shapes are
 * axis-aligned rectangles and right triangles with corners on a 6 x 6 grid,
 * so that touching, equal and disjoint pairs come up often.
 */
#include <geos_c.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

static void notice(const char* fmt, ...) { (void)fmt; }

static int grid(int n) { return rand() % n; }

static void shape(char* wkt, size_t size)
{
  int x0 = grid(5), y0 = grid(5);
  int x1 = x0 + 1 + grid(5 - x0), y1 = y0 + 1 + grid(5 - y0);
  if (rand() % 2)
    snprintf(wkt, size, "POLYGON ((%d %d, %d %d, %d %d, %d %d, %d %d))", x0, y0, x0, y1, x1, y1, x1, y0, x0, y0);
  else
    snprintf(wkt, size, "POLYGON ((%d %d, %d %d, %d %d, %d %d))", x0, y0, x0, y1, x1, y0, x0, y0);
}

static double area_of(GEOSGeometry* g)
{
  double a = 0.0;
  GEOSArea(g, &a);
  GEOSGeom_destroy(g);
  return a;
}

int main(void)
{
  initGEOS(notice, notice);
  srand(97);
  GEOSWKTReader* reader = GEOSWKTReader_create();
  for (int i = 0; i < 300; ++i) {
    char wa[256], wb[256];
    shape(wa, sizeof wa);
    shape(wb, sizeof wb);
    GEOSGeometry* a = GEOSWKTReader_read(reader, wa);
    GEOSGeometry* b = GEOSWKTReader_read(reader, wb);
    double distance = 0.0;
    GEOSDistance(a, b, &distance);
    printf("%s;%s;%d;%d;%d;%d;%d;%d;%.17g;%.17g;%.17g;%.17g\n", wa, wb, GEOSContains(a, b), GEOSCrosses(a, b),
           GEOSDisjoint(a, b), GEOSEquals(a, b), GEOSTouches(a, b), GEOSWithin(a, b), area_of(GEOSIntersection(a, b)),
           area_of(GEOSDifference(a, b)), area_of(GEOSUnion(a, b)), distance);
    GEOSGeom_destroy(a);
    GEOSGeom_destroy(b);
  }
  GEOSWKTReader_destroy(reader);
  finishGEOS();
  return 0;
}
