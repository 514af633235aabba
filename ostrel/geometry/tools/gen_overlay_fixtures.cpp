// Writes tests/data/overlay_reference.csv: seeded random pairs of polygons
// on an integer grid (star-shaped rings, some with a star-shaped hole, some
// sharing vertices and edges through the grid) with the areas of both
// inputs and of their intersection, union, difference and symmetric
// difference as computed by GEOS, an independent reference. Rings are
// written clockwise for exterior rings and counter-clockwise for holes, as
// "x y" vertices joined by ';', rings joined by '|'.
// Build and run from ostrel/geometry:
//   g++ -std=c++17 tools/gen_overlay_fixtures.cpp -lgeos_c -o /tmp/gen_overlay && /tmp/gen_overlay > tests/data/overlay_reference.csv
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Pt {
  double x, y;
};
using Ring = std::vector<Pt>;

Ring star(std::mt19937& rng, double cx, double cy, int n, double rmin, double rmax, bool hole)
{
  std::uniform_real_distribution<double> radius(rmin, rmax);
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = (hole ? 2 : -2) * 3.141592653589793 * i / n;
    const double d = radius(rng);
    r.push_back({std::round(cx + d * std::cos(a)), std::round(cy + d * std::sin(a))});
  }
  return r;
}

// Three vertices on one line make spikes or redundant vertices, which the
// two engines keep or drop differently; such rings are not used.
bool degenerate(const Ring& r)
{
  const std::size_t n = r.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Pt a = r[i], b = r[(i + 1) % n], c = r[(i + 2) % n];
    if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) == 0)
      return true;
  }
  return false;
}

GEOSGeometry* polygon(GEOSContextHandle_t h, const std::vector<Ring>& rings)
{
  std::vector<GEOSGeometry*> linear;
  for (const Ring& r : rings) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size() + 1), 2);
    for (std::size_t i = 0; i <= r.size(); ++i)
      GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), r[i % r.size()].x, r[i % r.size()].y);
    linear.push_back(GEOSGeom_createLinearRing_r(h, seq));
  }
  return GEOSGeom_createPolygon_r(h, linear[0], linear.data() + 1, static_cast<unsigned>(linear.size() - 1));
}

std::string text(const std::vector<Ring>& rings)
{
  std::string out;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    if (k)
      out += '|';
    for (std::size_t i = 0; i < rings[k].size(); ++i) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s%.17g %.17g", i ? ";" : "", rings[k][i].x, rings[k][i].y);
      out += buf;
    }
  }
  return out;
}

double area(GEOSContextHandle_t h, GEOSGeometry* g)
{
  double a = 0;
  GEOSArea_r(h, g, &a);
  GEOSGeom_destroy_r(h, g);
  return a;
}

}  // namespace

int main()
{
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937 rng(46);
  std::uniform_int_distribution<int> count(4, 24), shift(-12, 12);
  std::printf("# made by: g++ -std=c++17 tools/gen_overlay_fixtures.cpp -lgeos_c -o /tmp/gen_overlay && "
              "/tmp/gen_overlay > tests/data/overlay_reference.csv\n");
  std::printf("a,b,area_a,area_b,intersection,union,difference,symmetric_difference\n");
  int written = 0;
  for (int trial = 0; written < 80 && trial < 10000; ++trial) {
    std::vector<Ring> a = {star(rng, 0, 0, count(rng), 6, 20, false)};
    if (trial % 4 == 1)
      a.push_back(star(rng, 0, 0, count(rng), 1.5, 4.5, true));
    std::vector<Ring> b = {star(rng, shift(rng), shift(rng), count(rng), 4, 18, false)};
    bool bad = false;
    for (const Ring& r : a)
      bad = bad || degenerate(r);
    for (const Ring& r : b)
      bad = bad || degenerate(r);
    if (bad)
      continue;
    GEOSGeometry* ga = polygon(h, a);
    GEOSGeometry* gb = polygon(h, b);
    if (GEOSisValid_r(h, ga) == 1 && GEOSisValid_r(h, gb) == 1) {
      double aa = 0, ab = 0;
      GEOSArea_r(h, ga, &aa);
      GEOSArea_r(h, gb, &ab);
      std::printf("%s,%s,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", text(a).c_str(), text(b).c_str(), aa, ab,
                  area(h, GEOSIntersection_r(h, ga, gb)), area(h, GEOSUnion_r(h, ga, gb)),
                  area(h, GEOSDifference_r(h, ga, gb)), area(h, GEOSSymDifference_r(h, ga, gb)));
      ++written;
    }
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  GEOS_finish_r(h);
  return written == 80 ? 0 : 1;
}
