// Writes tests/data/constructive_reference.csv: seeded random polylines and
// point sets with what GEOS, an independent reference, makes of them:
// densified lines (GEOSDensify), Douglas-Peucker simplifications
// (GEOSSimplify), convex hulls (GEOSConvexHull, vertices as a set) and
// distances between two lines (GEOSDistance). Columns: kind, parameter,
// input, expected; coordinates as "x y" joined by ';', the two lines of a
// distance row joined by '|'.
// Build and run from ostrel/geometry:
//   g++ -std=c++17 tools/gen_constructive_fixtures.cpp -lgeos_c -o /tmp/gen_constructive &&
//   /tmp/gen_constructive > tests/data/constructive_reference.csv
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Prints a reference table to standard output in three blocks of trials: densify and simplify,
// convex hull, and distance. Each trial draws random points, converts them to GEOS geometries,
// runs the operation and prints input and result as one row. A single generator feeds all blocks,
// so adding, removing or reordering a draw changes the rows that follow. Geometries are freed
// within their trial, before the shared context is closed.
struct Pt {
  double x, y;
};

std::string text(const std::vector<Pt>& pts)
{
  std::string s;
  char buf[64];
  for (std::size_t i = 0; i < pts.size(); ++i) {
    // 17 significant digits let a double be read back exactly. Two such numbers take at most 24
    // characters each, so with separators they fit the buffer.
    std::snprintf(buf, sizeof buf, "%s%.17g %.17g", i ? ";" : "", pts[i].x, pts[i].y);
    s += buf;
  }
  return s;
}

GEOSGeometry* line(GEOSContextHandle_t h, const std::vector<Pt>& pts)
{
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
  for (unsigned i = 0; i < pts.size(); ++i)
    GEOSCoordSeq_setXY_r(h, s, i, pts[i].x, pts[i].y);
  // The line string takes ownership of the sequence, so it must not be destroyed separately.
  return GEOSGeom_createLineString_r(h, s);
}

std::vector<Pt> coords(GEOSContextHandle_t h, const GEOSGeometry* g)
{
  // The sequence still belongs to g, so its values are copied out while g is alive. This works for
  // lines and rings but not for a polygon, which is why the hull passes its exterior ring.
  const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h, g);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(h, s, &n);
  std::vector<Pt> out(n);
  for (unsigned i = 0; i < n; ++i)
    GEOSCoordSeq_getXY_r(h, s, i, &out[i].x, &out[i].y);
  return out;
}

std::vector<Pt> walk(std::mt19937& rng, int n, double y0)
{
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Pt> v;
  Pt p{0.0, y0};
  for (int i = 0; i < n; ++i) {
    v.push_back(p);
    // x grows by 0.5 to 1.5 per step, so the line runs rightwards and cannot cross itself. Braces
    // fix the evaluation order: x is drawn before y.
    p = Pt{p.x + 1.0 + 0.5 * u(rng), p.y + 2.0 * u(rng)};
  }
  return v;
}

} // namespace

int main()
{
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937 rng(20261219);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::printf(
      "# g++ -std=c++17 tools/gen_constructive_fixtures.cpp -lgeos_c -o /tmp/gen_constructive && "
      "/tmp/gen_constructive > tests/data/constructive_reference.csv\n");
  std::printf("kind,parameter,input,expected\n");
  for (int i = 0; i < 20; ++i) {
    const std::vector<Pt> in = walk(rng, 3 + i % 8, 0.0);
    const double max = 0.2 + unit(rng);
    GEOSGeometry* g = line(h, in);
    GEOSGeometry* r = GEOSDensify_r(h, g, max);
    std::printf("densify,%.17g,%s,%s\n", max, text(in).c_str(), text(coords(h, r)).c_str());
    GEOSGeom_destroy_r(h, r);
    const double tol = 0.1 + 2.0 * unit(rng);
    r = GEOSSimplify_r(h, g, tol);
    std::printf("simplify,%.17g,%s,%s\n", tol, text(in).c_str(), text(coords(h, r)).c_str());
    GEOSGeom_destroy_r(h, r);
    GEOSGeom_destroy_r(h, g);
  }
  for (int i = 0; i < 20; ++i) {
    std::vector<Pt> in;
    std::vector<GEOSGeometry*> parts;
    for (int k = 0; k < 5 + 3 * i; ++k) {
      // Whole coordinates from 0 to 19 make repeated and collinear points likely.
      in.push_back(Pt{std::floor(20.0 * unit(rng)), std::floor(20.0 * unit(rng))});
      parts.push_back(GEOSGeom_createPointFromXY_r(h, in.back().x, in.back().y));
    }
    // The collection takes over the points, so destroying g frees them as well.
    GEOSGeometry* g = GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(),
                                                  static_cast<unsigned>(parts.size()));
    GEOSGeometry* r = GEOSConvexHull_r(h, g);
    // Points all on one line give a hull that is not a polygon; such a trial writes no row.
    if (GEOSGeomTypeId_r(h, r) == GEOS_POLYGON) {
      std::vector<Pt> ring = coords(h, GEOSGetExteriorRing_r(h, r));
      // GEOS repeats the first vertex to close a ring, and the table lists each vertex once.
      ring.pop_back();
      std::printf("hull,0,%s,%s\n", text(in).c_str(), text(ring).c_str());
    }
    GEOSGeom_destroy_r(h, r);
    GEOSGeom_destroy_r(h, g);
  }
  for (int i = 0; i < 20; ++i) {
    // b starts 3 to 7 above a, but both wander in y, so they may cross and give distance 0.
    const std::vector<Pt> a = walk(rng, 4 + i % 10, 0.0),
                          b = walk(rng, 3 + i % 7, 3.0 + 4.0 * unit(rng));
    GEOSGeometry* ga = line(h, a);
    GEOSGeometry* gb = line(h, b);
    double d = 0.0;
    GEOSDistance_r(h, ga, gb, &d);
    std::printf("distance,0,%s|%s,%.17g\n", text(a).c_str(), text(b).c_str(), d);
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  GEOS_finish_r(h);
  return 0;
}
