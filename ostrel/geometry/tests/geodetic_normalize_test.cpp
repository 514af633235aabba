// Longitudes made continuous along geographic paths: which multipaths come
// back untouched, paths and rings across the antimeridian, edges along a
// pole, attributes, and longitudes far outside any range.
#include "geodesy/geodetic_densify.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "path_vertices.h"
#include "polygon_rings.h"
#include "polyline_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

constexpr double u = 3.141592653589793 / 180; // radians per degree
using Pts = std::vector<Point_2D>;

std::shared_ptr<Multi_path> line(const std::vector<Pts>& paths)
{
  return std::make_shared<Polyline>(polyline(paths));
}

} // namespace

// Narrow multipaths, and wide ones without a jump (an edge along a pole may
// span almost a turn), come back as the very same object.
TEST(Geodetic_normalize, leaves_continuous_multipaths_alone)
{
  const std::vector<std::shared_ptr<Multi_path>> same = {
      line({{{170, 10}, {179, 20}, {175, 25}}}),
      line({{{-170, 0}, {0, 5}, {170, 0}}}),
      line({{{10, 80}, {10, 90}, {350, 90}, {350, 80}}}),
      polygon({{{-100, -10}, {-100, 10}, {60, 10}, {60, -10}}}),
      std::make_shared<Polyline>(),
  };
  for (const auto& mp : same)
    EXPECT_EQ(Geodetic_densify::normalize_multi_path_gcs(u, mp), mp);
}

// Jumps across the antimeridian become steps, path by path and ring by
// ring; vertices that did not move are the original ones, and a ring's
// closing edge is not written twice.
TEST(Geodetic_normalize, steps_across_the_antimeridian)
{
  struct Case {
    const char* name;
    std::shared_ptr<Multi_path> input;
    std::vector<Pts> expected; // per path
  };
  const std::vector<Case> cases = {
      {"polyline",
       line({{{170, 10}, {-170, 20}, {-160, 25}}}),
       {{{170, 10}, {190, 20}, {200, 25}}}},
      {"westwards",
       line({{{-175, 10}, {175, 20}, {178, 25}, {-179, 30}}}),
       {{{-175, 10}, {-185, 20}, {-182, 25}, {-179, 30}}}},
      {"two paths",
       line({{{170, 0}, {-170, 0}}, {{-10, 0}, {10, 1}}, {{-170, 5}, {170, 5}}}),
       {{{170, 0}, {190, 0}}, {{-10, 0}, {10, 1}}, {{-170, 5}, {-190, 5}}}},
      {"ring",
       polygon({{{170, 0}, {170, 10}, {-170, 10}, {-170, 0}}}),
       {{{170, 0}, {170, 10}, {190, 10}, {190, 0}}}},
      {"ring starting east",
       polygon({{{-170, 0}, {170, 0}, {170, 10}, {-170, 10}}}),
       {{{-170, 0}, {-190, 0}, {-190, 10}, {-170, 10}}}},
      {"pole edge wider than a turn",
       line({{{0, 60}, {0, 90}, {400, 90}, {40, 60}}}),
       {{{0, 60}, {0, 90}, {40, 90}, {40, 60}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = Geodetic_densify::normalize_multi_path_gcs(u, c.input);
    ASSERT_NE(out, c.input);
    EXPECT_EQ(out->get_geometry_type(), c.input->get_geometry_type());
    ASSERT_EQ(out->get_path_count(), static_cast<int>(c.expected.size()));
    for (int p = 0; p < out->get_path_count(); ++p) {
      EXPECT_EQ(out->is_closed_path(p), c.input->is_closed_path(p));
      const Pts all = vertices(*out);
      const Pts got(all.begin() + out->get_path_start(p), all.begin() + out->get_path_end(p));
      ASSERT_EQ(got.size(), c.expected[p].size()) << p;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, c.expected[p][i].x, 1e-12) << p << " " << i;
        EXPECT_EQ(got[i].y, c.expected[p][i].y) << p << " " << i;
      }
    }
  }
}

// z and the other attributes travel with their vertices.
TEST(Geodetic_normalize, keeps_attributes)
{
  auto mp = line({{{170, 10}, {-170, 20}, {-160, 25}}});
  mp->add_attribute(Vertex_description::enum_z);
  mp->add_attribute(Vertex_description::enum_id);
  for (int i = 0; i < 3; ++i) {
    mp->set_attribute(Vertex_description::enum_z, i, 0, 100.0 + i);
    mp->set_attribute(Vertex_description::enum_id, i, 0, 7 + i);
  }
  const auto out = Geodetic_densify::normalize_multi_path_gcs(u, mp);
  ASSERT_EQ(out->get_point_count(), 3);
  EXPECT_TRUE(out->has_attribute(Vertex_description::enum_z));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out->get_attribute_as_dbl(Vertex_description::enum_z, i, 0), 100.0 + i);
    EXPECT_EQ(out->get_attribute_as_int(Vertex_description::enum_id, i, 0), 7 + i);
  }
  EXPECT_NEAR(out->get_xy(2).x, 200, 1e-12);
}

// A longitude of 1e300 degrees is folded in one step rather than a turn at
// a time, and an infinite one gives NaN, without hanging either way.
TEST(Geodetic_normalize, far_longitudes_end_promptly)
{
  const double inf = std::numeric_limits<double>::infinity();
  const auto huge =
      Geodetic_densify::normalize_multi_path_gcs(u, line({{{0, 0}, {1e300, 1}, {2, 2}}}));
  ASSERT_EQ(huge->get_point_count(), 3);
  EXPECT_TRUE(std::isfinite(huge->get_xy(1).x));
  EXPECT_LE(std::fabs(huge->get_xy(1).x), 360.0);
  EXPECT_NEAR(std::remainder(huge->get_xy(2).x - 2, 360.0), 0.0, 1e-9);
  EXPECT_EQ(huge->get_xy(2).y, 2);

  const auto infinite =
      Geodetic_densify::normalize_multi_path_gcs(u, line({{{0, 0}, {inf, 1}, {2, 2}}}));
  ASSERT_EQ(infinite->get_point_count(), 3);
  EXPECT_TRUE(std::isnan(infinite->get_xy(1).x));
  EXPECT_EQ(infinite->get_xy(0), Point_2D(0, 0));
}
