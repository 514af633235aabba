/* Regenerates relations.csv: random pairs of small geometries on an integer
 * grid (row geometry a, search polygon b) with the verdicts of GEOS's
 * predicates and of GEOSRelatePattern for two patterns. GEOS is needed only
 * here:
 *   cc make_relations.c -lgeos_c -o /tmp/make_relations && /tmp/make_relations > relations.csv
 */
#include <geos_c.h>
#include <stdio.h>
#include <stdlib.h>

static int grid(void)
{
  return rand() % 7;
}

static void random_a(char* out, size_t size)
{
  int x = grid(), y = grid(), w = 1 + rand() % 3, h = 1 + rand() % 3;
  switch (rand() % 4) {
  case 0:
    snprintf(out, size, "POINT (%d %d)", x, y);
    break;
  case 1:
    snprintf(out, size, "LINESTRING (%d %d, %d %d)", x, y, grid(), grid());
    break;
  case 2:
    snprintf(out, size, "POLYGON ((%d %d, %d %d, %d %d, %d %d, %d %d))", x, y, x, y + h, x + w,
             y + h, x + w, y, x, y);
    break;
  default:
    snprintf(out, size, "POLYGON ((%d %d, %d %d, %d %d, %d %d))", x, y, x + w, y + h, x + w, y, x,
             y);
  }
}

int main(void)
{
  const char* patterns[2] = {"T********", "FF*FF****"};
  GEOSContextHandle_t ctx = GEOS_init_r();
  srand(102);
  printf("# a|b|equals|disjoint|intersects|touches|crosses|within|contains|overlaps|"
         "relate T********|relate FF*FF****; made by make_relations.c\n");
  for (int i = 0; i < 300; ++i) {
    char a_text[200], b_text[200];
    random_a(a_text, sizeof a_text);
    int x = grid(), y = grid(), w = 1 + rand() % 4, h = 1 + rand() % 4;
    snprintf(b_text, sizeof b_text, "POLYGON ((%d %d, %d %d, %d %d, %d %d, %d %d))", x, y, x, y + h,
             x + w, y + h, x + w, y, x, y);
    GEOSGeometry* a = GEOSGeomFromWKT_r(ctx, a_text);
    GEOSGeometry* b = GEOSGeomFromWKT_r(ctx, b_text);
    double length = 0;
    GEOSLength_r(ctx, a, &length);
    if (GEOSGeomTypeId_r(ctx, a) == GEOS_LINESTRING && length == 0) {
      GEOSGeom_destroy_r(ctx, a);
      GEOSGeom_destroy_r(ctx, b);
      continue; /* a line of one point is no line */
    }
    printf("%s|%s|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d\n", a_text, b_text, GEOSEquals_r(ctx, a, b),
           GEOSDisjoint_r(ctx, a, b), GEOSIntersects_r(ctx, a, b), GEOSTouches_r(ctx, a, b),
           GEOSCrosses_r(ctx, a, b), GEOSWithin_r(ctx, a, b), GEOSContains_r(ctx, a, b),
           GEOSOverlaps_r(ctx, a, b), GEOSRelatePattern_r(ctx, a, b, patterns[0]),
           GEOSRelatePattern_r(ctx, a, b, patterns[1]));
    GEOSGeom_destroy_r(ctx, a);
    GEOSGeom_destroy_r(ctx, b);
  }
  GEOS_finish_r(ctx);
  return 0;
}
