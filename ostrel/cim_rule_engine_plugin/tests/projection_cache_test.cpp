// The projection cache against PROJ's coordinates of 4326 control points
// in 3857 and 32633 (tests/data, make_projection_fixtures.py): both
// directions and the round trip, the transformation made once per input
// spatial reference, the reference object itself passing geometries
// through untouched, the forms by well-known id, and the point forms.
#include "cim_rule_engine_plugin/projection_cache.h"

#include "geometry/point.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace geo = Wexo_ostrel::Geometry;
namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;

struct Reference_point {
  double lon, lat, x, y;
};

std::vector<Reference_point> read_fixture(const std::string& name)
{
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/" + name);
  std::vector<Reference_point> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'l')
      continue;
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    Reference_point row{};
    fields >> row.lon >> row.lat >> row.x >> row.y;
    rows.push_back(row);
  }
  return rows;
}

std::shared_ptr<geo::Point> point_of(const std::shared_ptr<geo::Geometry>& geometry)
{
  return std::dynamic_pointer_cast<geo::Point>(geometry);
}

TEST(Projection_cache, agrees_with_proj_both_ways_for_each_target)
{
  // The engine's transverse Mercator and PROJ's part by a few micrometres
  // towards the edges of a zone; Web Mercator agrees to the micrometre.
  const struct {
    int wkid;
    double metres;
  } targets[] = {{3857, 1e-6}, {32633, 5e-6}};
  for (const auto& target : targets) {
    const int wkid = target.wkid;
    SCOPED_TRACE(wkid);
    const auto rows = read_fixture("projection_4326_to_" + std::to_string(wkid) + ".csv");
    ASSERT_GE(rows.size(), 200u);
    const auto cache = plugin::Projection_cache::create(geo::Spatial_reference::create(wkid));
    ASSERT_TRUE(cache);
    const auto wgs84 = geo::Spatial_reference::create(4326);
    int checked = 0;
    for (const auto& row : rows) {
      SCOPED_TRACE(std::to_string(row.lon) + " " + std::to_string(row.lat));
      const auto projected =
          point_of(cache->project_to(wgs84, std::make_shared<geo::Point>(row.lon, row.lat)));
      ASSERT_TRUE(projected);
      // On the antimeridian either side of the world is right.
      const bool antimeridian = std::abs(std::abs(row.lon) - 180.0) < 1e-9;
      EXPECT_NEAR(antimeridian ? std::abs(projected->get_x()) : projected->get_x(),
                  antimeridian ? std::abs(row.x) : row.x, target.metres);
      EXPECT_NEAR(projected->get_y(), row.y, target.metres);
      const auto back =
          point_of(cache->project_from(wgs84, std::make_shared<geo::Point>(row.x, row.y)));
      ASSERT_TRUE(back);
      EXPECT_NEAR(back->get_y(), row.lat, 1e-9);
      EXPECT_NEAR(antimeridian ? std::abs(back->get_x()) : back->get_x(),
                  antimeridian ? 180.0 : row.lon, 1e-9);
      const auto round_trip = point_of(cache->project_from(wgs84, projected));
      ASSERT_TRUE(round_trip);
      EXPECT_NEAR(round_trip->get_y(), row.lat, 1e-9);
      ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(rows.size()));
    EXPECT_EQ(cache->transformation_count(), 1u); // made once, reused for every point and both ways
  }
}

TEST(Projection_cache, transformations_are_made_once_per_input_and_only_when_needed)
{
  EXPECT_EQ(plugin::Projection_cache::create(nullptr), nullptr);

  const auto reference = geo::Spatial_reference::create(3857);
  const auto cache = plugin::Projection_cache::create(reference);
  const auto point = std::make_shared<geo::Point>(10.0, 50.0);
  // The reference object itself: the very geometry comes back, nothing made.
  EXPECT_EQ(cache->project_to(reference, point), point);
  EXPECT_EQ(cache->project_from(reference, point), point);
  EXPECT_EQ(cache->project_to(reference, nullptr), nullptr);
  EXPECT_EQ(cache->transformation_count(), 0u);

  // By id, before any transformation from 4326 exists: unprojected.
  EXPECT_EQ(cache->project_to(4326, point), point);
  EXPECT_EQ(cache->project_to(3857, point), point);

  // Two equal spatial references share one transformation, found by
  // equality.
  const auto first = geo::Spatial_reference::create(4326);
  const auto second = geo::Spatial_reference::create(4326);
  const auto a = point_of(cache->project_to(first, point));
  const auto b = point_of(cache->project_to(second, point));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, point);
  EXPECT_EQ(a->get_xy(), b->get_xy());
  EXPECT_EQ(cache->transformation_count(), 1u);
  // Now the id form finds it.
  const auto by_id = point_of(cache->project_to(4326, point));
  ASSERT_TRUE(by_id);
  EXPECT_EQ(by_id->get_xy(), a->get_xy());
  // Another input adds its own.
  ASSERT_TRUE(cache->project_to(geo::Spatial_reference::create(32633), point));
  EXPECT_EQ(cache->transformation_count(), 2u);
}

TEST(Projection_cache, point_forms_answer_false_and_keep_out_when_nothing_comes)
{
  const auto cache = plugin::Projection_cache::create(geo::Spatial_reference::create(3857));
  const auto wgs84 = geo::Spatial_reference::create(4326);
  geo::Point_2D out(-1.0, -1.0);
  // The same reference copies the point.
  EXPECT_TRUE(
      cache->project_to(geo::Spatial_reference::create(3857), geo::Point_2D(5.0, 6.0), out));
  EXPECT_EQ(out, geo::Point_2D(5.0, 6.0));
  EXPECT_TRUE(cache->project_to(3857, geo::Point_2D(7.0, 8.0), out));
  EXPECT_EQ(out, geo::Point_2D(7.0, 8.0));

  ASSERT_TRUE(cache->project_to(wgs84, geo::Point_2D(0.0, 0.0), out));
  EXPECT_NEAR(out.x, 0.0, 1e-9);
  EXPECT_NEAR(out.y, 0.0, 1e-9);
  ASSERT_TRUE(cache->project_to(4326, geo::Point_2D(90.0, 0.0), out));
  EXPECT_NEAR(out.x, 20037508.3427892439 / 2, 1e-6);

  // A point Mercator cannot show: false, and out keeps what it held.
  out = geo::Point_2D(-1.0, -1.0);
  for (const double lat : {90.0, 100.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(cache->project_to(wgs84, geo::Point_2D(0.0, lat), out)) << lat;
    EXPECT_EQ(out, geo::Point_2D(-1.0, -1.0));
  }
}

} // namespace
