// Areas, lengths, points along paths and point-in-polygon classes checked
// against GEOS on random polygons with holes and random polylines, and on
// the committed hard cases of tests/data/point_in_polygon_cases.csv.
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "csv_fixture.h"
#include "model/multi_path_impl.h"
#include "topology/polygon_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if GAVLIN_HAVE_GEOS
#include "geos_handles.h"
#endif

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

using Ring = std::vector<Point_2D>;

Polygon polygon_of(const std::vector<Ring>& rings)
{
  Polygon g;
  for (const Ring& r : rings)
    g.add_path(r.data(), static_cast<int>(r.size()), true);
  return g;
}

Polygon accelerated(const Polygon& g)
{
  Polygon fast = g;
  static_cast<Multi_path_impl&>(*fast.get_impl_()).build_quad_tree_accelerator_(Acceleration_high);
  return fast;
}

// "x y;x y|x y;..." as in the fixture.
std::vector<Ring> parse_rings(const std::string& text)
{
  std::vector<Ring> rings;
  std::stringstream rs(text);
  std::string ring;
  while (std::getline(rs, ring, '|')) {
    rings.emplace_back();
    std::stringstream vs(ring);
    std::string v;
    while (std::getline(vs, v, ';')) {
      std::stringstream xy(v);
      Point_2D p;
      xy >> p.x >> p.y;
      rings.back().push_back(p);
    }
  }
  return rings;
}

} // namespace

#if GAVLIN_HAVE_GEOS

namespace {

GEOSCoordSequence* sequence(GEOSContextHandle_t h, const Ring& r, bool close)
{
  const unsigned n = static_cast<unsigned>(r.size() + (close ? 1 : 0));
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n, 2);
  for (unsigned i = 0; i < n; ++i)
    GEOSCoordSeq_setXY_r(h, seq, i, r[i % r.size()].x, r[i % r.size()].y);
  return seq;
}

// One shell with its holes.
GEOSGeometry* geos_polygon(GEOSContextHandle_t h, const std::vector<Ring>& rings)
{
  std::vector<GEOSGeometry*> holes;
  for (std::size_t i = 1; i < rings.size(); ++i)
    holes.push_back(GEOSGeom_createLinearRing_r(h, sequence(h, rings[i], true)));
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, sequence(h, rings[0], true)),
                                  holes.data(), static_cast<unsigned>(holes.size()));
}

// A star around the origin, clockwise, with two counter-clockwise star
// holes inside its inner radius.
std::vector<Ring> random_holed_star(std::mt19937_64& rng)
{
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int n = 8 + static_cast<int>(u(rng) * 40);
  Ring shell, hole_a, hole_b;
  for (int i = 0; i < n; ++i) {
    const double a = -i * 2 * M_PI / n;
    const double r = 6.5 + 4 * u(rng);
    shell.push_back({r * std::cos(a), r * std::sin(a)});
  }
  for (int i = 0; i < 7; ++i) {
    const double a = i * 2 * M_PI / 7;
    const double r = 0.6 + 0.8 * u(rng);
    hole_a.push_back({-3 + r * std::cos(a), r * std::sin(a)});
    hole_b.push_back({3 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  return {shell, hole_a, hole_b};
}

} // namespace

TEST(Path_measures_geos, areas_lengths_and_classes_of_random_holed_polygons)
{
  Geos_context context;
  const GEOSContextHandle_t h = context.h;
  std::mt19937_64 rng(39);
  std::uniform_real_distribution<double> u(-11.0, 11.0);
  for (int shape = 0; shape < 30; ++shape) {
    const std::vector<Ring> rings = random_holed_star(rng);
    const Polygon g = polygon_of(rings);
    const Polygon fast = accelerated(g);
    Geos_geometry gg{h, geos_polygon(h, rings)};
    Geos_geometry boundary{h, GEOSBoundary_r(h, gg.g)};
    double area = 0, length = 0;
    ASSERT_EQ(GEOSArea_r(h, gg.g, &area), 1);
    ASSERT_EQ(GEOSLength_r(h, gg.g, &length), 1);
    // Exterior rings are clockwise here, so the signed area is GEOS's.
    EXPECT_NEAR(g.calculate_area_2D(), area, 1e-12 * area);
    EXPECT_NEAR(g.calculate_length_2D(), length, 1e-12 * length);
    for (int i = 0; i < 200; ++i) {
      const Point_2D p(u(rng), u(rng));
      const double tolerance = i % 2 ? 0.2 : 0.0;
      Geos_geometry point{h, GEOSGeom_createPointFromXY_r(h, p.x, p.y)};
      double d = 0;
      GEOSDistance_r(h, point.g, boundary.g, &d);
      if (std::fabs(d - tolerance) < 1e-9)
        continue; // on the edge of the band: either answer is right
      const auto expected =
          d <= tolerance ? Polygon_utils::pi_p_boundary
                         : (GEOSContains_r(h, gg.g, point.g) == 1 ? Polygon_utils::pi_p_inside
                                                                  : Polygon_utils::pi_p_outside);
      ASSERT_EQ(Polygon_utils::is_point_in_polygon_2D(g, p, tolerance), expected)
          << "shape " << shape << " point " << p.x << ", " << p.y << " tolerance " << tolerance;
      ASSERT_EQ(Polygon_utils::is_point_in_polygon_2D(fast, p, tolerance), expected);
    }
  }
}

TEST(Path_measures_geos, lengths_and_points_along_random_polylines)
{
  Geos_context context;
  const GEOSContextHandle_t h = context.h;
  std::mt19937_64 rng(1939);
  std::uniform_real_distribution<double> u(-50.0, 50.0);
  for (int shape = 0; shape < 40; ++shape) {
    Ring path;
    const int n = 2 + static_cast<int>(std::fabs(u(rng)) / 2);
    for (int i = 0; i < n; ++i)
      path.push_back({u(rng), u(rng)});
    Polyline line;
    line.add_path(path.data(), n, true);
    const auto& m = static_cast<const Multi_path_impl&>(*line.get_impl_());
    Geos_geometry gl{h, GEOSGeom_createLineString_r(h, sequence(h, path, false))};
    double length = 0;
    ASSERT_EQ(GEOSLength_r(h, gl.g, &length), 1);
    EXPECT_NEAR(line.calculate_length_2D(), length, 1e-12 * length);
    // The distance along the path to each vertex, and back to the vertex.
    for (int k = 0; k < n; ++k) {
      Geos_geometry vertex{h, GEOSGeom_createPointFromXY_r(h, path[k].x, path[k].y)};
      const double along = GEOSProject_r(h, gl.g, vertex.g);
      EXPECT_NEAR(m.calculate_sub_length_2D(0, 0, k), along, 1e-9 * length)
          << shape << " vertex " << k;
      EXPECT_NEAR(m.calculate_sub_length_2D(0, 0, 0, k), along, 1e-9 * length);
    }
    for (double f : {0.0, 0.13, 0.5, 0.77, 1.0, 1.5}) {
      Geos_geometry at{h, GEOSInterpolate_r(h, gl.g, f * length)};
      double x = 0, y = 0;
      GEOSGeomGetX_r(h, at.g, &x);
      GEOSGeomGetY_r(h, at.g, &y);
      Point out;
      ASSERT_GE(line.query_point_along_path(0, f * length, out), 0);
      EXPECT_NEAR(out.get_x(), x, 1e-9 * length) << shape << " at " << f;
      EXPECT_NEAR(out.get_y(), y, 1e-9 * length) << shape << " at " << f;
    }
  }
}

#else

TEST(Path_measures_geos, needs_geos)
{
  GTEST_SKIP() << "GEOS (libgeos-dev) not found: the oracle tests are not built";
}

#endif

// The hard cases, with GEOS's verdicts committed beside the test.
TEST(Path_measures_geos, committed_hard_cases)
{
  const auto rows = csv_fixture::read("point_in_polygon_cases.csv");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 7u);
    const Polygon g = polygon_of(parse_rings(row[1]));
    const Point_2D p(std::stod(row[2]), std::stod(row[3]));
    const double tolerance = std::stod(row[4]);
    const auto expected = static_cast<Polygon_utils::Pi_p_result>(std::stoi(row[5]));
    SCOPED_TRACE(row[0] + " " + row[2] + ", " + row[3] + " tolerance " + row[4]);
    EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(g, p, tolerance), expected);
    EXPECT_EQ(Polygon_utils::is_point_in_polygon_2D(accelerated(g), p, tolerance), expected);
    EXPECT_NEAR(g.calculate_area_2D(), std::stod(row[6]), 1e-12 * std::stod(row[6]));
  }
}
