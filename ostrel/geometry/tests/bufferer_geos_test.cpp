// Planar buffers against GEOS's buffer with 24 segments per quarter circle
// (only built when GEOS is found): concave polygons with holes, joined and
// disjoint lines and multipoints at distances of ±0.5, ±5 and ±50. Vertices
// differ between the two; the shapes must not: our result is valid, lies
// within twice the arcs' deviation of GEOS's (Hausdorff distance), and the
// areas differ by at most the perimeter times that. A long walk that crosses
// itself again and again is checked by area.
#include "construct/bufferer.h"

#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_wkt.h"
#include "geos_handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Wexo_ostrel::Geometry;

#if GAVLIN_HAVE_GEOS

namespace {

constexpr double pi = 3.14159265358979323846;

// A comb: a base with teeth of different widths and gaps, so that dents
// close at some distances and stay open at others.
std::string comb()
{
  std::string s = "POLYGON((0 0, 0 30";
  double x = 0.0;
  for (int i = 0; i < 6; ++i) {
    const double w = 1.3 + i, gap = 0.65 * (i + 1);
    s += ", " + std::to_string(x + w) + " 30, " + std::to_string(x + w) + " 12, " +
         std::to_string(x + w + gap) + " 12, " + std::to_string(x + w + gap) + " 30";
    x += w + gap;
  }
  s += ", " + std::to_string(x + 3.0) + " 30, " + std::to_string(x + 3.0) + " 0, 0 0))";
  return s;
}

// A wiggly line long enough to be generalized and cracked first.
std::string wiggle()
{
  std::string s = "LINESTRING(";
  for (int i = 0; i < 80; ++i) {
    const double t = i * 0.25;
    s += (i ? ", " : "") + std::to_string(t * 3.0) + " " +
         std::to_string(4.0 * std::sin(t) + 0.3 * std::cos(7 * t));
  }
  return s + ")";
}

} // namespace

TEST(Bufferer_geos, shapes_match_geos_buffer)
{
  const std::vector<std::string> inputs = {
      // a C shape with a hole in its back
      "POLYGON((0 0, 0 60, 60 60, 60 40, 20 40, 20 20, 60 20, 60 0, 0 0),(4 3, 16 3, 16 16, 4 16, "
      "4 3))",
      comb(),
      // V dents and a shallow box dent of widths from 0.02 to 5 in one top
      // edge: the dent filter drops some, keeps one vertex of others, and
      // leaves the widest alone
      "POLYGON((0 0, 0 10, 4 10, 4.01 7, 4.02 10, 8 10, 8.075 7, 8.15 10, 12 10, 12.5 7, 13 10, 16 "
      "10, "
      "16 9, 17.5 9, 17.5 10, 20 10, 21.75 7, 23.5 10, 28 10, 30.5 7, 33 10, 40 10, 40 0, 0 0))",
      // a star: concave at every other vertex
      "POLYGON((0 20, 6 6, 20 0, 6 -6, 0 -20, -6 -6, -20 0, -6 6, 0 20))",
      // a hole 10 from two edges: at -5 the offsets of those edges coincide
      "POLYGON((0 0, 0 100, 100 100, 100 0, 0 0),(10 10, 50 10, 50 50, 10 50, 10 10))",
      // two polygons, one with two holes
      "MULTIPOLYGON(((0 0, 0 100, 100 100, 100 0, 0 0),(12 12, 40 12, 40 40, 12 40, 12 12),(60 60, "
      "90 60, 90 60.7, "
      "60 60.7, 60 60)),((120 0, 120 9, 200 9, 200 0, 120 0)))",
      // joined paths
      "MULTILINESTRING((0 0, 10 0),(10 0, 10 10, 0 20),(0 20, -5 5))",
      // disjoint paths, one crossing itself
      "MULTILINESTRING((0 0, 20 5),(30 0, 40 10, 50 0, 60 10, 35 10, 45 -2))",
      "LINESTRING(0 0, 0 10, 10 10, 10 0, 0 0)",
      wiggle(),
      "MULTIPOINT((0 0),(3 0),(20 20),(100 -5),(3.5 0.5))",
  };
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  GEOSBufferParams* params = GEOSBufferParams_create_r(geos.h);
  GEOSBufferParams_setQuadrantSegments_r(geos.h, params, 24);
  for (const std::string& wkt : inputs) {
    const std::shared_ptr<Geometry> ours_in =
        Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, wkt, nullptr);
    Geos_geometry geos_in{geos.h, GEOSWKTReader_read_r(geos.h, reader, wkt.c_str())};
    ASSERT_NE(geos_in.g, nullptr) << wkt;
    for (double d : {0.5, -0.5, 5.0, -5.0, 50.0, -50.0}) {
      SCOPED_TRACE(wkt.substr(0, 60) + " at " + std::to_string(d));
      const std::shared_ptr<Geometry> ours = Bufferer::Buffer(
          ours_in, d, nullptr, std::numeric_limits<double>::quiet_NaN(), 96, nullptr);
      ASSERT_EQ(ours->get_geometry_type(), Geometry::enum_polygon);
      Geos_geometry theirs{geos.h, GEOSBufferWithParams_r(geos.h, geos_in.g, params, d)};
      const std::string ours_wkt = Operator_export_to_WKT::local()->execute(0, *ours, nullptr);
      Geos_geometry ours_geos{geos.h, GEOSWKTReader_read_r(geos.h, reader, ours_wkt.c_str())};
      ASSERT_NE(ours_geos.g, nullptr) << ours_wkt;
      if (GEOSisEmpty_r(geos.h, theirs.g)) {
        EXPECT_TRUE(ours->is_empty()) << ours_wkt;
        continue;
      }
      ASSERT_FALSE(ours->is_empty());
      EXPECT_EQ(GEOSisValid_r(geos.h, ours_geos.g), 1) << ours_wkt;
      // The deviation of a 96-gon arc of radius |d|; both sides keep their
      // vertices on the true arcs.
      const double deviation = std::fabs(d) * (1.0 - std::cos(pi / 96.0));
      const double tolerance = 1e-9 * (1.0 + std::fabs(d));
      double hausdorff = 0.0;
      ASSERT_EQ(GEOSHausdorffDistanceDensify_r(geos.h, ours_geos.g, theirs.g, 0.05, &hausdorff), 1);
      EXPECT_LE(hausdorff, 2.0 * deviation + tolerance);
      double our_area = 0.0, their_area = 0.0, perimeter = 0.0;
      GEOSArea_r(geos.h, ours_geos.g, &our_area);
      GEOSArea_r(geos.h, theirs.g, &their_area);
      GEOSLength_r(geos.h, theirs.g, &perimeter);
      EXPECT_NEAR(ours->calculate_area_2D(), our_area, 1e-9 * our_area);
      EXPECT_LE(std::fabs(our_area - their_area), perimeter * 2.0 * deviation + tolerance);
    }
  }
  GEOSBufferParams_destroy_r(geos.h, params);
  GEOSWKTReader_destroy_r(geos.h, reader);
}

// Random lines of 8 to 64 vertices strewn over a box and random
// multipoints, at 1e6, buffered by 5 to 46 snapping tolerances (t = 3.6e-7
// there). GEOS buffers the same shapes moved to the origin, where its
// noding keeps full precision; at 1e6 it falls back to a coarse grid. Our
// cleanup had snapped such thin bands at the full small tolerance and lost
// more than the perimeter times the tolerance for about one line in twenty
// and one multipoint in six.
TEST(Bufferer_geos, thin_bands_of_random_lines_and_multipoints_keep_their_area)
{
  const double base = 1e6;
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * (4.0 * base + 1.0);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  auto pair = [](double x, double y) {
    char text[80];
    std::snprintf(text, sizeof text, "%.17g %.17g", x, y);
    return std::string(text);
  };
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  for (int i = 0; i < 48; ++i) {
    const bool line = i % 2 == 0;
    const double k = 5.0 * std::pow(46.0 / 5.0, u(rng));
    const double d = k * t;
    const int n = static_cast<int>(8.0 * std::pow(8.0, u(rng)));
    const double box = d * (0.2 + 10.0 * u(rng)) * std::sqrt(static_cast<double>(n));
    std::string ours = line ? "LINESTRING(" : "MULTIPOINT(";
    std::string theirs = ours;
    for (int v = 0; v < n; ++v) {
      // Both near 1e6, so that the shift to the origin is exact.
      const double x = base + box * u(rng), y = base + box * u(rng);
      const char* sep = v == 0 ? "" : ", ";
      ours += sep + (line ? pair(x, y) : "(" + pair(x, y) + ")");
      theirs += sep + (line ? pair(x - base, y - base) : "(" + pair(x - base, y - base) + ")");
    }
    ours += ")";
    theirs += ")";
    SCOPED_TRACE(ours.substr(0, 80) + " at " + std::to_string(k) + " tolerances");
    const std::shared_ptr<Geometry> grown = Bufferer::Buffer(
        Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, ours, nullptr), d,
        nullptr, std::numeric_limits<double>::quiet_NaN(), 96, nullptr);
    ASSERT_EQ(grown->get_geometry_type(), Geometry::enum_polygon);
    Geos_geometry geos_in{geos.h, GEOSWKTReader_read_r(geos.h, reader, theirs.c_str())};
    ASSERT_NE(geos_in.g, nullptr);
    Geos_geometry exact{geos.h, GEOSBuffer_r(geos.h, geos_in.g, d, 24)};
    double area = 0.0, perimeter = 0.0;
    GEOSArea_r(geos.h, exact.g, &area);
    GEOSLength_r(geos.h, exact.g, &perimeter);
    EXPECT_NEAR(grown->calculate_area_2D(), area, perimeter * t);
  }
  GEOSWKTReader_destroy_r(geos.h, reader);
}

// Polygons whose points, teeth, walls and gaps lie a few tolerances apart
// at 1e6 (t = 3.6e-7 there), grown or shrunk by 2 to 10 tolerances, each
// within its perimeter times the tolerance of GEOS's buffer of the same
// shape at the origin. Their simplify, cleanup and merge had snapped at the
// full small tolerance: the stars' inner vertices clustered and took most
// points with them (half the area gone), the combs' narrow teeth and gaps
// closed up (a fifth of the area, or a shrunk comb's base), two stars
// merged lost their points alike, and the walls between a rectangle's
// holes were lost.
TEST(Bufferer_geos, thin_bands_of_polygons_keep_their_area)
{
  const double base = 1e6;
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * (4.0 * base + 1.0);
  using Ring = std::vector<std::pair<double, double>>;
  // A clockwise star of m points about (cx, 0), in tolerances.
  auto star = [](int m, double outer, double inner, double cx, double turn) {
    Ring ring;
    for (int i = 2 * m - 1; i >= 0; --i) {
      const double a = pi * i / m + turn, r = i % 2 ? inner : outer;
      ring.emplace_back(cx + r * std::cos(a), r * std::sin(a));
    }
    return ring;
  };
  // A clockwise comb: teeth of width w, gaps g wide, on a base b high, all
  // 20 tolerances higher at the top.
  auto comb = [](int teeth, double w, double g, double b) {
    Ring ring = {{0.0, 0.0}, {0.0, b + 20.0}};
    double x = 0.0;
    for (int i = 0; i < teeth; ++i, x += w + g) {
      ring.insert(ring.end(),
                  {{x + w, b + 20.0}, {x + w, b}, {x + w + g, b}, {x + w + g, b + 20.0}});
    }
    ring.insert(ring.end(), {{x + w, b + 20.0}, {x + w, 0.0}});
    return ring;
  };
  auto rectangle = [](double x0, double y0, double x1, double y1, bool clockwise) {
    return clockwise ? Ring{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}
                     : Ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  };
  struct Shape {
    const char* what;
    // Polygons of an outer ring and its holes.
    std::vector<std::vector<Ring>> parts;
    double k;
  };
  const std::vector<Ring> holes = {
      rectangle(0.0, 0.0, 60.0, 30.0, true), rectangle(2.5, 2.5, 18.75, 27.5, false),
      rectangle(21.25, 2.5, 38.75, 27.5, false), rectangle(41.25, 2.5, 57.5, 27.5, false)};
  const Shape shapes[] = {
      {"star of 11 points grown by 2", {{star(11, 18.0, 4.0, 0.0, 0.0)}}, 2.0},
      {"star of 7 points grown by 5", {{star(7, 15.0, 3.0, 0.0, 0.0)}}, 5.0},
      {"two stars grown by 5 into one",
       {{star(11, 18.0, 4.0, 0.0, 0.0)}, {star(11, 18.0, 4.0, 38.0, pi / 11)}},
       5.0},
      {"comb of teeth 1.5 wide grown by 2", {{comb(4, 1.5, 3.0, 3.0)}}, 2.0},
      {"comb of teeth 1.5 wide grown by 10", {{comb(6, 1.5, 3.0, 5.0)}}, 10.0},
      {"comb of gaps 1.5 wide shrunk by 2", {{comb(4, 3.0, 1.5, 5.0)}}, -2.0},
      {"comb shrunk by 5 to its base", {{comb(4, 6.0, 3.0, 12.0)}}, -5.0},
      {"walls 2.5 wide round three holes grown by 5", {holes}, 5.0},
  };
  auto text = [](const std::vector<std::vector<Ring>>& parts, double x0, double scale,
                 double shift) {
    std::string s = "MULTIPOLYGON(";
    for (std::size_t p = 0; p < parts.size(); ++p) {
      s += p ? ",(" : "(";
      for (std::size_t r = 0; r < parts[p].size(); ++r) {
        s += r ? ",(" : "(";
        const Ring& ring = parts[p][r];
        for (std::size_t i = 0; i <= ring.size(); ++i) {
          const auto& v = ring[i % ring.size()];
          char pair[80];
          // The same doubles on both sides, shifted exactly.
          std::snprintf(pair, sizeof pair, "%s%.17g %.17g", i ? ", " : "",
                        (x0 + v.first * scale) - shift, (x0 + v.second * scale) - shift);
          s += pair;
        }
        s += ")";
      }
      s += ")";
    }
    return s + ")";
  };
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    const double d = shape.k * t;
    const std::shared_ptr<Geometry> buffered =
        Bufferer::Buffer(Operator_import_from_WKT::local()->execute(
                             0, Geometry::enum_unknown, text(shape.parts, base, t, 0.0), nullptr),
                         d, nullptr, std::numeric_limits<double>::quiet_NaN(), 96, nullptr);
    ASSERT_EQ(buffered->get_geometry_type(), Geometry::enum_polygon);
    Geos_geometry geos_in{
        geos.h, GEOSWKTReader_read_r(geos.h, reader, text(shape.parts, base, t, base).c_str())};
    ASSERT_NE(geos_in.g, nullptr);
    Geos_geometry exact{geos.h, GEOSBuffer_r(geos.h, geos_in.g, d, 24)};
    double area = 0.0, perimeter = 0.0;
    GEOSArea_r(geos.h, exact.g, &area);
    GEOSLength_r(geos.h, exact.g, &perimeter);
    ASSERT_GT(area, 0.0);
    EXPECT_NEAR(buffered->calculate_area_2D(), area, perimeter * t);
  }
  GEOSWKTReader_destroy_r(geos.h, reader);
}

// Square lattices of points half a tolerance to three tolerances
// apart at 1e6, grown by 50 and 200 tolerances: their nearly coinciding
// circles are merged as the hull they cover, and the buffer keeps GEOS's
// area within its perimeter times the tolerance, where merging the
// circles themselves took seconds to minutes and pulled the 5 × 5 and
// 10 × 10 lattices in by about 1.6 tolerances all round.
TEST(Bufferer_geos, dense_lattices_keep_their_area)
{
  const double base = 1e6;
  const double t = 400.0 * std::numeric_limits<double>::epsilon() * (4.0 * base + 1.0);
  auto pair = [](double x, double y) {
    char text[80];
    std::snprintf(text, sizeof text, "%.17g %.17g", x, y);
    return std::string(text);
  };
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  for (int side : {5, 10}) {
    for (double spacing : {0.5, 1.5, 3.0}) {
      for (double k : {50.0, 200.0}) {
        std::string ours = "MULTIPOINT(", theirs = ours;
        for (int i = 0; i < side; ++i) {
          for (int j = 0; j < side; ++j) {
            const double x = base + i * spacing * t, y = base + j * spacing * t;
            const char* sep = i == 0 && j == 0 ? "" : ", ";
            ours += sep + ("(" + pair(x, y) + ")");
            theirs += sep + ("(" + pair(x - base, y - base) + ")");
          }
        }
        ours += ")";
        theirs += ")";
        SCOPED_TRACE(std::to_string(side) + " x " + std::to_string(side) + ", " +
                     std::to_string(spacing) + " tolerances apart, at " + std::to_string(k) +
                     " tolerances");
        const double d = k * t;
        const std::shared_ptr<Geometry> grown = Bufferer::Buffer(
            Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, ours, nullptr), d,
            nullptr, std::numeric_limits<double>::quiet_NaN(), 96, nullptr);
        ASSERT_EQ(grown->get_geometry_type(), Geometry::enum_polygon);
        Geos_geometry geos_in{geos.h, GEOSWKTReader_read_r(geos.h, reader, theirs.c_str())};
        ASSERT_NE(geos_in.g, nullptr);
        Geos_geometry exact{geos.h, GEOSBuffer_r(geos.h, geos_in.g, d, 24)};
        double area = 0.0, perimeter = 0.0;
        GEOSArea_r(geos.h, exact.g, &area);
        GEOSLength_r(geos.h, exact.g, &perimeter);
        EXPECT_NEAR(grown->calculate_area_2D(), area, perimeter * t);
      }
    }
  }
  GEOSWKTReader_destroy_r(geos.h, reader);
}

// A 10,000-vertex walk that doubles back on itself all the time: its
// preparation splits it into many pieces, closed loops among them, each of
// which the offset builds away from the origin and shifts back.
TEST(Bufferer_geos, long_self_crossing_walk_matches_geos)
{
  std::mt19937 rng(65);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::string wkt = "LINESTRING(";
  double x = 0.0, y = 0.0;
  for (int i = 0; i < 10000; ++i) {
    wkt += (i ? ", " : "") + std::to_string(x) + " " + std::to_string(y);
    x += 0.3 + 1.5 * u(rng);
    y += 2.0 * u(rng);
  }
  wkt += ")";
  const double d = 2.0;
  std::shared_ptr<Geometry> ours;
  ASSERT_NO_THROW(
      ours = Bufferer::Buffer(
          Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, wkt, nullptr), d,
          nullptr, std::numeric_limits<double>::quiet_NaN(), 96, nullptr));
  ASSERT_EQ(ours->get_geometry_type(), Geometry::enum_polygon);
  EXPECT_TRUE(Operator_simplify_OGC::local()->is_simple(*ours, nullptr, true, nullptr, nullptr));
  Geos_context geos;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(geos.h);
  Geos_geometry geos_in{geos.h, GEOSWKTReader_read_r(geos.h, reader, wkt.c_str())};
  Geos_geometry theirs{geos.h, GEOSBuffer_r(geos.h, geos_in.g, d, 24)};
  double their_area = 0.0;
  GEOSArea_r(geos.h, theirs.g, &their_area);
  const double deviation = d * (1.0 - std::cos(pi / 96.0));
  EXPECT_NEAR(ours->calculate_area_2D(), their_area, ours->calculate_length_2D() * 2.0 * deviation);
  GEOSWKTReader_destroy_r(geos.h, reader);
}

#endif
