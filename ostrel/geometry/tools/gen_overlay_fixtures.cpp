// Writes the overlay reference tables, computed by GEOS, an independent
// reference.
//
// Without an argument: tests/data/overlay_reference.csv, seeded random pairs
// of polygons on an integer grid (star-shaped rings, some with a
// star-shaped hole, some sharing vertices and edges through the grid) with
// the areas of both inputs and of their intersection, union, difference and
// symmetric difference. Rings are written clockwise for exterior rings and
// counter-clockwise for holes, as "x y" vertices joined by ';', rings
// joined by '|'.
//
// With "cases": tests/data/overlay_cases.csv, hand-written pairs given as
// WKT (shared edges, touching vertices, holes, nested shells, collinear
// lines, slivers) and seeded random pairs on an integer grid (WKT with ';'
// for ','), each with the
// measure of the four overlays and of the first operand's intersection with
// a rectangle as a polygon (GEOS's own rectangle clip treats boundaries
// differently). The measure is the area, and the length for the
// intersection and difference of a line with an area. The last row is the
// union of 1,000 random squares ("x y size" joined by ';') by
// GEOSUnaryUnion.
//
// Build and run from ostrel/geometry:
//   g++ -std=c++17 tools/gen_overlay_fixtures.cpp -lgeos_c -o /tmp/gen_overlay && /tmp/gen_overlay
//   > tests/data/overlay_reference.csv /tmp/gen_overlay cases > tests/data/overlay_cases.csv
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <cstring>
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
  return GEOSGeom_createPolygon_r(h, linear[0], linear.data() + 1,
                                  static_cast<unsigned>(linear.size() - 1));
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

} // namespace

int polygons_table()
{
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937 rng(46);
  std::uniform_int_distribution<int> count(4, 24), shift(-12, 12);
  std::printf(
      "# made by: g++ -std=c++17 tools/gen_overlay_fixtures.cpp -lgeos_c -o /tmp/gen_overlay && "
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
      std::printf("%s,%s,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", text(a).c_str(), text(b).c_str(),
                  aa, ab, area(h, GEOSIntersection_r(h, ga, gb)), area(h, GEOSUnion_r(h, ga, gb)),
                  area(h, GEOSDifference_r(h, ga, gb)), area(h, GEOSSymDifference_r(h, ga, gb)));
      ++written;
    }
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  GEOS_finish_r(h);
  return written == 80 ? 0 : 1;
}

namespace {

GEOSGeometry* read_wkt(GEOSContextHandle_t h, const char* text)
{
  GEOSWKTReader* r = GEOSWKTReader_create_r(h);
  GEOSGeometry* g = GEOSWKTReader_read_r(h, r, text);
  GEOSWKTReader_destroy_r(h, r);
  return g;
}

std::string wkt(GEOSContextHandle_t h, const GEOSGeometry* g)
{
  GEOSWKTWriter* w = GEOSWKTWriter_create_r(h);
  GEOSWKTWriter_setTrim_r(h, w, 1);
  char* text = GEOSWKTWriter_write_r(h, w, g);
  std::string out(text);
  GEOSFree_r(h, text);
  GEOSWKTWriter_destroy_r(h, w);
  // The table's cells are separated by commas: WKT's commas become ';'.
  for (char& c : out)
    if (c == ',')
      c = ';';
  return out;
}

// Area, or length for a result that has no area.
double measure(GEOSContextHandle_t h, GEOSGeometry* g, bool lines)
{
  double m = 0;
  if (lines)
    GEOSLength_r(h, g, &m);
  else
    GEOSArea_r(h, g, &m);
  GEOSGeom_destroy_r(h, g);
  return m;
}

void case_row(GEOSContextHandle_t h, const char* name, const std::string& a_text,
              const std::string& b_text, double x0, double y0, double x1, double y1)
{
  GEOSGeometry* a = read_wkt(h, a_text.c_str());
  GEOSGeometry* b = read_wkt(h, b_text.c_str());
  const bool line = GEOSGeom_getDimensions_r(h, a) == 1;
  char rect[300];
  std::snprintf(rect, sizeof rect,
                "POLYGON((%.17g %.17g,%.17g %.17g,%.17g %.17g,%.17g %.17g,%.17g %.17g))", x0, y0,
                x0, y1, x1, y1, x1, y0, x0, y0);
  GEOSGeometry* r = read_wkt(h, rect);
  std::printf("%s,%s,%s,%.17g,%.17g,%.17g,%.17g,%.17g %.17g %.17g %.17g,%.17g\n", name,
              wkt(h, a).c_str(), wkt(h, b).c_str(), measure(h, GEOSIntersection_r(h, a, b), line),
              measure(h, GEOSUnion_r(h, a, b), false), measure(h, GEOSDifference_r(h, a, b), line),
              measure(h, GEOSSymDifference_r(h, a, b), false), x0, y0, x1, y1,
              measure(h, GEOSIntersection_r(h, a, r), line));
  GEOSGeom_destroy_r(h, a);
  GEOSGeom_destroy_r(h, b);
  GEOSGeom_destroy_r(h, r);
}

std::string ring_wkt(const Ring& r)
{
  std::string out = "(";
  for (std::size_t i = 0; i <= r.size(); ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%.17g %.17g", i ? "," : "", r[i % r.size()].x,
                  r[i % r.size()].y);
    out += buf;
  }
  return out + ")";
}

int cases_table()
{
  GEOSContextHandle_t h = GEOS_init_r();
  std::printf(
      "# made by: g++ -std=c++17 tools/gen_overlay_fixtures.cpp -lgeos_c -o /tmp/gen_overlay && "
      "/tmp/gen_overlay cases > tests/data/overlay_cases.csv\n");
  std::printf("name,a,b,intersection,union,difference,symmetric_difference,clip_rect,clip\n");
  struct Hand {
    const char *name, *a, *b;
  };
  const Hand hand[] = {
      {"shared_edge", "POLYGON((0 0,0 10,10 10,10 0,0 0))",
       "POLYGON((10 0,10 10,20 10,20 0,10 0))"},
      {"shared_part_of_edge", "POLYGON((0 0,0 10,10 10,10 0,0 0))",
       "POLYGON((10 2,10 6,14 6,14 2,10 2))"},
      {"touching_vertex", "POLYGON((0 0,0 10,10 10,10 0,0 0))",
       "POLYGON((10 10,10 20,20 20,20 10,10 10))"},
      {"vertex_on_edge", "POLYGON((0 0,0 10,10 10,10 0,0 0))", "POLYGON((10 5,15 10,15 0,10 5))"},
      {"hole_overlapped", "POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2))",
       "POLYGON((5 5,5 15,15 15,15 5,5 5))"},
      {"inside_hole", "POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2))",
       "POLYGON((3 3,3 7,7 7,7 3,3 3))"},
      {"fills_hole", "POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2))",
       "POLYGON((2 2,2 8,8 8,8 2,2 2))"},
      {"nested_shells", "POLYGON((0 0,0 20,20 20,20 0,0 0))", "POLYGON((5 5,5 15,15 15,15 5,5 5))"},
      {"equal", "POLYGON((0 0,0 10,10 10,10 0,0 0))", "POLYGON((0 0,0 10,10 10,10 0,0 0))"},
      {"sliver", "POLYGON((0 0,0 10,10 10,10 0,0 0))", "POLYGON((0 10,10 10.001,10 10,0 10))"},
      {"thin_overlap", "POLYGON((0 0,0 10,10 10,10 0,0 0))",
       "POLYGON((9.999 0,9.999 10,20 10,20 0,9.999 0))"},
      {"comb", "POLYGON((0 0,0 10,1 10,1 1,2 1,2 10,3 10,3 1,4 1,4 10,5 10,5 0,0 0))",
       "POLYGON((-1 5,-1 6,6 6,6 5,-1 5))"},
      {"line_crossing", "LINESTRING(-5 5,15 5)", "POLYGON((0 0,0 10,10 10,10 0,0 0))"},
      {"line_on_boundary", "LINESTRING(0 0,10 0)", "POLYGON((0 0,0 5,10 5,10 0,0 0))"},
      {"line_partly_on_boundary", "LINESTRING(-5 0,5 0,5 5)", "POLYGON((0 0,0 5,10 5,10 0,0 0))"},
      {"line_collinear_through_hole", "LINESTRING(-1 5,11 5)",
       "POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2))"},
      {"line_zigzag", "LINESTRING(-2 -2,3 12,6 -3,9 13,12 4)",
       "POLYGON((0 0,0 10,10 10,10 0,0 0))"},
  };
  for (const Hand& c : hand)
    case_row(h, c.name, c.a, c.b, 1, 1, 9, 7);

  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> count(4, 14), shift(-8, 8), corner(-10, 4), size(3, 12);
  int written = 0;
  for (int trial = 0; written < 20 && trial < 1000; ++trial) {
    std::vector<Ring> a = {star(rng, 0, 0, count(rng), 5, 14, false)};
    if (trial % 3 == 0)
      a.push_back(star(rng, 0, 0, count(rng), 1, 3, true));
    const Ring b = star(rng, shift(rng), shift(rng), count(rng), 4, 12, false);
    bool bad = degenerate(b);
    for (const Ring& r : a)
      bad = bad || degenerate(r);
    if (bad)
      continue;
    std::string at = "POLYGON(";
    for (std::size_t k = 0; k < a.size(); ++k)
      at += (k ? "," : "") + ring_wkt(a[k]);
    at += ")";
    const std::string bt = "POLYGON(" + ring_wkt(b) + ")";
    GEOSGeometry* ga = read_wkt(h, at.c_str());
    GEOSGeometry* gb = read_wkt(h, bt.c_str());
    const bool valid = GEOSisValid_r(h, ga) == 1 && GEOSisValid_r(h, gb) == 1;
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
    if (!valid)
      continue;
    const double x0 = corner(rng), y0 = corner(rng);
    char name[32];
    std::snprintf(name, sizeof name, "random_%d", written);
    case_row(h, name, at, bt, x0, y0, x0 + size(rng), y0 + size(rng));
    ++written;
  }

  // The union of many squares.
  std::uniform_int_distribution<int> place(0, 300), side(1, 12);
  std::string squares;
  std::vector<GEOSGeometry*> parts;
  for (int i = 0; i < 1000; ++i) {
    const int x = place(rng), y = place(rng), s = side(rng);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d %d %d", i ? ";" : "", x, y, s);
    squares += buf;
    std::snprintf(buf, sizeof buf, "POLYGON((%d %d,%d %d,%d %d,%d %d,%d %d))", x, y, x, y + s,
                  x + s, y + s, x + s, y, x, y);
    parts.push_back(read_wkt(h, buf));
  }
  GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, parts.data(), 1000);
  std::printf("squares,%s,,,%.17g,,,,\n", squares.c_str(),
              measure(h, GEOSUnaryUnion_r(h, all), false));
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
  return written == 20 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc > 1 && std::strcmp(argv[1], "cases") == 0)
    return cases_table();
  return polygons_table();
}
