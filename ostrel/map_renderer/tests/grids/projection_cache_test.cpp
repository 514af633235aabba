// The projection cache against PROJ's coordinates: a transformation from
// WGS 84 is found only once made, the reference itself passes points
// through untouched, and a null reference makes no cache.
#include "map_renderer/grids/projection_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/multi_path.h"
#include "geometry/polygon.h"

#include "grid_test_support.h"

namespace {

using grid_test::proj;
using grid_test::sr;
using Wexo_ostrel::Geometry::Point_2D;
namespace mr = Wexo_ostrel::Map_renderer;

TEST(Projection_cache, a_null_reference_makes_no_cache)
{
  EXPECT_EQ(mr::Projection_cache::create(nullptr), nullptr);
}

TEST(Projection_cache, points_from_wgs84_need_the_transformation_made_first)
{
  auto cache = mr::Projection_cache::create(sr(3857));
  ASSERT_TRUE(cache);
  Point_2D out;
  // Nothing made yet: the point comes back as it was.
  EXPECT_TRUE(cache->project_to(4326, Point_2D(45, 30), out));
  EXPECT_EQ(out, Point_2D(45, 30));

  ASSERT_TRUE(cache->get_or_create_transformation_(sr(4326)));
  EXPECT_EQ(cache->get_or_create_transformation_(sr(4326)), cache->get_transformation_(4326))
      << "made once and found again";
  for (const Point_2D& p : {Point_2D(45, 30), Point_2D(-120, -45), Point_2D(0, 80)}) {
    ASSERT_TRUE(cache->project_to(4326, p, out));
    const Point_2D expected = proj(3857, p.x, p.y);
    EXPECT_NEAR(out.x, expected.x, 1e-3);
    EXPECT_NEAR(out.y, expected.y, 1e-3);
    // And back through the inverse.
    Point_2D back;
    ASSERT_TRUE(cache->project_from(sr(4326), out, back));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
  }
}

TEST(Projection_cache, the_reference_itself_passes_through_untouched)
{
  const auto reference = sr(3031);
  auto cache = mr::Projection_cache::create(reference);
  const Point_2D p(1234.5678, -98765.4321);
  Point_2D out;
  EXPECT_TRUE(cache->project_to(reference, p, out));
  EXPECT_EQ(out, p);
  EXPECT_TRUE(cache->project_to(3031, p, out));
  EXPECT_EQ(out, p);
  EXPECT_EQ(cache->get_transformation_(3031), nullptr) << "no transformation was made for it";
}

TEST(Projection_cache, an_unprojectable_point_is_nan_not_an_exception)
{
  auto cache = mr::Projection_cache::create(sr(3031));
  cache->get_or_create_transformation_(sr(4326));
  Point_2D out;
  // The north pole lies at infinity on a south polar map.
  EXPECT_NO_THROW(cache->project_to(4326, Point_2D(0, 90), out));
  EXPECT_TRUE(out.is_NAN() || !std::isfinite(out.x) || !std::isfinite(out.y) ||
              std::hypot(out.x, out.y) > 1e9);
  EXPECT_TRUE(cache->project_to(4326, Point_2D(0, -87), out));
  const Point_2D expected = proj(3031, 0, -87);
  EXPECT_NEAR(out.x, expected.x, 1e-3);
  EXPECT_NEAR(out.y, expected.y, 1e-3);
}

TEST(Projection_cache, points_projected_together_come_out_as_one_by_one)
{
  // Both directions, on a wrap-around and a polar map; a point that cannot
  // be projected becomes NaN alone, the others as if projected singly, also
  // when projected in place (the operator packs the points it projects to
  // the front of its output, over the input still to be retried).
  struct Case {
    int wkid;
    std::vector<Point_2D> geographic;
  };
  const Case cases[] = {
      {3857, {Point_2D(45, 30), Point_2D(-179.9999, -60), Point_2D(179.9999, 80), Point_2D(0, 0)}},
      {3031, {Point_2D(0, -87), Point_2D(120, -60), Point_2D(0, 90), Point_2D(-45, -30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wkid);
    auto cache = mr::Projection_cache::create(sr(c.wkid));
    const auto wgs84 = sr(4326);
    ASSERT_TRUE(cache->get_or_create_transformation_(wgs84));
    const int n = int(c.geographic.size());
    std::vector<Point_2D> projected(c.geographic.size()), back(c.geographic.size());
    cache->project_to(4326, c.geographic.data(), n, projected.data());
    std::vector<Point_2D> in_place = c.geographic;
    cache->project_to(4326, in_place.data(), n, in_place.data());
    std::vector<Point_2D> projectable;
    for (int i = 0; i < n; ++i) {
      Point_2D one;
      cache->project_to(4326, c.geographic[std::size_t(i)], one);
      EXPECT_EQ(projected[std::size_t(i)].is_NAN(), one.is_NAN()) << i;
      EXPECT_EQ(in_place[std::size_t(i)].is_NAN(), one.is_NAN()) << i;
      if (one.is_NAN())
        continue;
      EXPECT_EQ(projected[std::size_t(i)], one) << i;
      EXPECT_EQ(in_place[std::size_t(i)], one) << i;
      if (std::isfinite(one.x) && std::isfinite(one.y))
        projectable.push_back(one);
    }
    ASSERT_GE(projectable.size(), 3u);
    back.resize(projectable.size());
    EXPECT_TRUE(
        cache->project_from(wgs84, projectable.data(), int(projectable.size()), back.data()));
    for (std::size_t i = 0; i < projectable.size(); ++i) {
      Point_2D one;
      ASSERT_TRUE(cache->project_from(wgs84, projectable[i], one));
      EXPECT_EQ(back[i], one) << i;
    }
  }
}

} // namespace

namespace {

// Each part's geographic envelope, in order of their western edges.
std::vector<Wexo_ostrel::Geometry::Envelope_2D>
part_envelopes(const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& g)
{
  namespace geo = Wexo_ostrel::Geometry;
  std::vector<geo::Envelope_2D> out;
  const auto paths = std::dynamic_pointer_cast<geo::Multi_path>(g);
  if (!paths)
    return out;
  for (int path = 0; path < paths->get_path_count(); ++path) {
    geo::Envelope_2D e;
    e.set_empty();
    for (int i = paths->get_path_start(path); i < paths->get_path_end(path); ++i)
      e.merge(paths->get_xy(i));
    out.push_back(e);
  }
  std::sort(out.begin(), out.end(), [](const geo::Envelope_2D& a, const geo::Envelope_2D& b) {
    return a.xmin < b.xmin || (a.xmin == b.xmin && a.ymin < b.ymin);
  });
  return out;
}

} // namespace

TEST(Projection_cache, an_outline_inside_the_valid_area_unprojects_as_when_clipped)
{
  // View outlines on a south polar map: round the pole (every longitude),
  // beside it, and across the antimeridian (two parts); each must cover the
  // same geographic ranges with or without the clip it does not need.
  struct Case {
    double cx, cy, half_w, half_h;
  };
  const Case cases[] = {{0, 0, 6e6, 3.4e6}, {1.5e6, 1e6, 3e5, 2e5}, {0, -2e6, 4e5, 3e5}};
  const auto wgs84 = sr(4326);
  auto cache = mr::Projection_cache::create(sr(3031));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cy);
    const Wexo_ostrel::Geometry::Envelope_2D e(c.cx - c.half_w, c.cy - c.half_h, c.cx + c.half_w,
                                               c.cy + c.half_h);
    ASSERT_TRUE(cache->spatial_reference()->valid_area_holds_clear(e));
    const Point_2D ring[8] = {{e.xmin, e.ymin}, {e.xmin, c.cy}, {e.xmin, e.ymax}, {c.cx, e.ymax},
                              {e.xmax, e.ymax}, {e.xmax, c.cy}, {e.xmax, e.ymin}, {c.cx, e.ymin}};
    auto outline = std::make_shared<Wexo_ostrel::Geometry::Polygon>();
    outline->add_path(ring, 8, true);
    const auto clipped = part_envelopes(cache->project_from(wgs84, outline));
    const auto inside = part_envelopes(cache->project_from_inside(wgs84, outline));
    ASSERT_FALSE(clipped.empty());
    ASSERT_EQ(inside.size(), clipped.size());
    for (std::size_t i = 0; i < clipped.size(); ++i)
      EXPECT_TRUE(inside[i].equals(clipped[i], 1e-9))
          << i << ": " << inside[i].xmin << " " << inside[i].ymin << " " << inside[i].xmax << " "
          << inside[i].ymax << " against " << clipped[i].xmin << " " << clipped[i].ymin << " "
          << clipped[i].xmax << " " << clipped[i].ymax;
  }
}
