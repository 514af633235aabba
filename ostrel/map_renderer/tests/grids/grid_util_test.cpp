// The grid geometry: longitudes kept off the antimeridian, straight lines
// on wrap-around maps and densified ones elsewhere (checked against PROJ's
// positions of every chord's midpoint), label axes on turned and wrapping
// views.
#include "map_renderer/grids/grid_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "grid_test_support.h"

namespace {

using grid_test::cache_over;
using grid_test::proj;
using grid_test::sr;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;
namespace gu = Wexo_ostrel::Map_renderer::Grid_util;

TEST(Grid_util, longitudes_stay_off_the_antimeridian)
{
  auto cache = cache_over(3857);
  struct Case {
    double lon, expected_lon;
  };
  for (const Case& c : {Case{180, 179.9999}, Case{-180, -179.9999}, Case{500, 179.9999},
                        Case{-179.99999, -179.9999}}) {
    Point_2D out;
    ASSERT_TRUE(gu::from_wgs84(c.lon, 0, out, *cache)) << c.lon;
    const Point_2D expected = proj(3857, c.expected_lon, 0);
    EXPECT_NEAR(out.x, expected.x, 1e-3) << c.lon;
    EXPECT_NEAR(out.y, expected.y, 1e-3) << c.lon;
  }
}

TEST(Grid_util, a_web_mercator_meridian_is_two_points)
{
  auto cache = cache_over(3857);
  std::vector<Point_2D> points;
  gu::project_and_densify_line_from_wgs84(Point_2D(0, -80), Point_2D(0, 80), 0.001, *cache, points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].y, proj(3857, 0, -80).y, 1e-3);
  EXPECT_NEAR(points[1].y, proj(3857, 0, 80).y, 1e-3);
  EXPECT_TRUE(
      gu::project_and_densify_line_from_wgs84(Point_2D(0, -80), Point_2D(0, 80), 0.001, *cache));
}

// Lines projected together on a wrap-around map share their longitudes and
// latitudes; each must come out exactly as its ends projected one by one,
// including a line whose end cannot be projected (and the lines beside it)
// and on maps where a datum step stands between the grid and the map.
TEST(Grid_util, lines_projected_together_match_their_ends_one_by_one)
{
  struct Case {
    int wkid;
    bool cylindrical;
  };
  const Case cases[] = {{3857, true}, {3395, true}, {4087, true}, {4267, false}, {3031, false}};
  const std::vector<Point_2D> ends = {{-179.9999, -60}, {-179.9999, 60}, {-0.5, -60}, {-0.5, 60},
                                      {0, -60},         {0, 60},         {180, -60},  {180, 60},
                                      {-180, -0.5},     {180, -0.5},     {-180, 0},   {180, 0},
                                      {-180, 45.25},    {180, 45.25},    {-0.5, 60},  {0, 60},
                                      {-0.5, -60},      {0, -60},        {-0.0, -60}, {-0.0, 60}};
  // Bit for bit: a zero's sign reaches the line's vertices.
  const auto same_bits = [](const std::vector<Point_2D>& a, const std::vector<Point_2D>& b) {
    if (a.size() != b.size())
      return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i]) || std::signbit(a[i].x) != std::signbit(b[i].x) ||
          std::signbit(a[i].y) != std::signbit(b[i].y))
        return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wkid);
    auto cache = cache_over(c.wkid);
    EXPECT_EQ(cache->is_cylindrical_from(4326), c.cylindrical);
    for (const bool with_pole : {false, true}) {
      std::vector<Point_2D> lines = ends;
      if (with_pole) {
        // No Mercator reaches the pole: this line is lost alone.
        lines.insert(lines.begin() + 2, {Point_2D(10, 0), Point_2D(10, 90)});
      }
      std::vector<std::vector<Point_2D>> projected;
      gu::project_and_densify_lines_from_wgs84(lines, 0.001, *cache, projected);
      ASSERT_EQ(projected.size(), lines.size() / 2);
      for (std::size_t i = 0; i < projected.size(); ++i) {
        std::vector<Point_2D> alone;
        gu::project_and_densify_line_from_wgs84(lines[2 * i], lines[2 * i + 1], 0.001, *cache,
                                                alone);
        EXPECT_TRUE(same_bits(projected[i], alone)) << "line " << i << " pole " << with_pole;
      }
      if (c.wkid == 3857) {
        EXPECT_EQ(projected[1].size(), with_pole ? 0u : 2u);
      }
    }
  }
}

// A quarter of the parallel at 70 S on a south polar map: every final chord's midpoint,
// as PROJ projects it, lies within 0.1 % of the chord's length from it.
TEST(Grid_util, a_polar_parallel_is_densified_until_each_chord_follows_it)
{
  auto cache = cache_over(3031);
  std::vector<Point_2D> points;
  gu::project_and_densify_line_from_wgs84(Point_2D(-45, -70), Point_2D(45, -70), 0.001, *cache,
                                          points);
  ASSERT_GT(points.size(), 8u);
  // Each point is one of PROJ's on the grid of halved longitudes.
  std::vector<double> lons;
  for (const Point_2D& p : points) {
    double found = NAN;
    for (int k = 0; k <= 2048; ++k) {
      const double lon = -180 + k * 360.0 / 2048;
      if (Point_2D::distance(p, proj(3031, lon, -70)) < 0.01) {
        found = lon;
        break;
      }
    }
    ASSERT_FALSE(std::isnan(found)) << "a point off the parallel: " << p.x << " " << p.y;
    lons.push_back(found);
  }
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double mid = (lons[i] + lons[i + 1]) / 2;
    const Point_2D m = proj(3031, mid, -70);
    const Point_2D a = points[i], b = points[i + 1];
    const double chord = Point_2D::distance(a, b);
    const double off = std::fabs((b.x - a.x) * (m.y - a.y) - (b.y - a.y) * (m.x - a.x)) / chord;
    EXPECT_LE(off, 0.001 * chord) << "chord " << i << " from " << lons[i];
  }
}

TEST(Grid_util, turning_the_map_by_90_degrees_swaps_the_axes)
{
  for (const double rotation : {0.0, 90.0}) {
    auto d = grid_test::view(Point_2D(0, 0), 10, 800, 600, rotation);
    std::vector<gu::Label_axis> first, second;
    bool swapped = false;
    gu::construct_screen_axis_lines(mr::axes_bottom_edge, *d, 40.0f, first, second, swapped);
    EXPECT_EQ(swapped, rotation == 90.0);
    // The bottom edge axis labels meridians upright, parallels when turned.
    EXPECT_EQ(first.size(), rotation == 90.0 ? 0u : 1u);
    EXPECT_EQ(second.size(), rotation == 90.0 ? 1u : 0u);
  }
}

TEST(Grid_util, axes_are_inset_from_the_screen_edges)
{
  auto d = grid_test::view(Point_2D(0, 0), 10, 800, 600);
  std::vector<gu::Label_axis> first, second;
  bool swapped = true;
  gu::construct_screen_axis_lines(18, *d, 40.0f, first, second, swapped);
  EXPECT_FALSE(swapped);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // 40 pixels in from the bottom (y = -3000 + 400) and from the left edge.
  EXPECT_DOUBLE_EQ(first[0].first_start.y, -2600);
  EXPECT_DOUBLE_EQ(first[0].first_end.y, -2600);
  EXPECT_DOUBLE_EQ(second[0].first_start.x, -3600);
  EXPECT_TRUE(first[0].second_start.is_NAN());
  Point_2D at;
  EXPECT_TRUE(first[0].intersect(Point_2D(100, -5000), Point_2D(100, 5000), at, false));
  EXPECT_DOUBLE_EQ(at.x, 100);
  EXPECT_DOUBLE_EQ(at.y, -2600);
  EXPECT_FALSE(first[0].intersect(Point_2D(100, 0), Point_2D(100, 5000), at, false));
  EXPECT_TRUE(first[0].intersect(Point_2D(100, 0), Point_2D(100, 5000), at, true));
}

TEST(Grid_util, an_axis_across_worlds_meets_the_antimeridian)
{
  const double w = grid_test::mercator_world;
  // Centred on the antimeridian: the bottom edge runs from the west world's
  // east end into the central world's west end.
  for (const double centre : {w / 2, -w / 2}) {
    auto d = grid_test::wrapping(grid_test::view(Point_2D(centre, 0), 1000, 800, 600), w);
    const auto axis = gu::Label_axis::construct(Point_2D(0, 0), Point_2D(800, 0), 0, 0, *d);
    ASSERT_FALSE(axis.second_start.is_NAN()) << centre;
    const double e = w / 2 - 1e-8;
    EXPECT_DOUBLE_EQ(axis.first_end.x, e);
    EXPECT_DOUBLE_EQ(axis.second_end.x, -e);
    EXPECT_DOUBLE_EQ(axis.first_end.y, -300000);
    EXPECT_NEAR(axis.first_start.x, w / 2 - 400000, 1e-6);
    EXPECT_NEAR(axis.second_start.x, -w / 2 + 400000, 1e-6);
  }
}

TEST(Grid_util, cylindrical_labels_follow_the_screen_on_wrapping_maps)
{
  const double w = grid_test::mercator_world;
  auto d = grid_test::wrapping(grid_test::view(Point_2D(0, 0), 1000, 800, 600), w);
  const std::vector<Point_2D> parallel = {Point_2D(-w / 2, 500), Point_2D(w / 2, 500)};
  const Point_2D at = gu::position_cylindrical_label(*d, parallel, Envelope_2D(), 0.5);
  EXPECT_DOUBLE_EQ(at.x, 0);
  EXPECT_DOUBLE_EQ(at.y, 500);
  const std::vector<Point_2D> meridian = {Point_2D(100, -w / 2), Point_2D(100, w / 2)};
  const Point_2D m = gu::position_cylindrical_label(*d, meridian, Envelope_2D(), 0.7);
  EXPECT_DOUBLE_EQ(m.x, 100);
  EXPECT_NEAR(m.y, 0.2 * 600 * 1000, 1e-6);
  // Without wrap-around: along the part inside the clip.
  auto plain = grid_test::view(Point_2D(0, 0), 1000, 800, 600);
  const Point_2D p =
      gu::position_cylindrical_label(*plain, parallel, Envelope_2D(-1000, 0, 3000, 1000), 0.5);
  EXPECT_DOUBLE_EQ(p.x, 1000);
  EXPECT_TRUE(
      gu::position_cylindrical_label(*plain, parallel, Envelope_2D(0, 600, 10, 700), 0.5).is_NAN());
}

} // namespace
