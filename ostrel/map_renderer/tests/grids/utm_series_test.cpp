// The military grid's transverse Mercator series against GeographicLib's
// exact transverse Mercator (tests/data/grids/utm_points.csv), by distance
// from the central meridian, its inverse as a round trip, and the inverse
// that goes on past the antimeridian against GeographicLib's lattice points
// (tests/data/grids/lattice_points.csv).
#include "map_renderer/grids/utm_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid_test_support.h"
#include "test_data_dir.h"

namespace {

using Wexo_ostrel::Geometry::Point_2D;
namespace us = Wexo_ostrel::Map_renderer::Utm_series;

struct Oracle_point {
  double lon, lat, x, y;
};

std::vector<Oracle_point> oracle_points()
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/grids/utm_points.csv");
  std::string line;
  std::getline(in, line); // the command
  std::getline(in, line); // the header
  std::vector<Oracle_point> out;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string f[4];
    for (auto& s : f)
      std::getline(row, s, ',');
    out.push_back({std::stod(f[0]), std::stod(f[1]), std::stod(f[2]), std::stod(f[3])});
  }
  return out;
}

TEST(Utm_series, a_point_on_the_central_meridian_has_no_easting)
{
  const Point_2D on_equator = us::lat_lon_to_utm(31, 0, 3);
  EXPECT_EQ(on_equator.x, 0);
  EXPECT_EQ(on_equator.y, 0);
  const Point_2D east = us::lat_lon_to_utm(31, 0, 9);
  EXPECT_EQ(east.y, 0);
  EXPECT_GT(east.x, 0);
}

TEST(Utm_series, agrees_with_the_exact_projection_by_distance_from_the_meridian)
{
  // Largest errors measured against GeographicLib 2.1.2 (80° S to 80° N):
  // 0.34 mm within 3° of the meridian, 0.32 mm to 4.5° and 0.80 mm out to
  // the 6° that the widened zones 31X, 32V, 33X, 35X and 37X reach.
  struct Band {
    double max_offset, tolerance;
  };
  const Band bands[] = {{3.0, 1e-3}, {4.5, 1e-3}, {6.0, 2e-3}};
  const auto points = oracle_points();
  ASSERT_GT(points.size(), 150u);
  double worst[3] = {0, 0, 0};
  for (const auto& p : points) {
    const double offset = std::fabs(p.lon - 3);
    const Point_2D u = us::lat_lon_to_utm(31, p.lat, p.lon);
    const double error = std::hypot(u.x - p.x, u.y - p.y);
    for (int i = 0; i < 3; ++i)
      if (offset <= bands[i].max_offset + 1e-12) {
        EXPECT_LT(error, bands[i].tolerance) << p.lon << " " << p.lat;
        worst[i] = std::max(worst[i], error);
        break;
      }
  }
  for (int i = 0; i < 3; ++i)
    RecordProperty("worst_error_m_within_" + std::to_string(bands[i].max_offset),
                   std::to_string(worst[i]));
}

TEST(Utm_series, the_inverse_returns_the_point_within_the_zone)
{
  for (double lat = -80; lat <= 84; lat += 4)
    for (double dlon : {0.0, 0.7, 1.5, -2.2, 3.0, -3.0}) {
      const Point_2D u = us::lat_lon_to_utm(31, lat, 3 + dlon);
      double back_lat = 0, back_lon = 0;
      us::utm_to_lat_lon(31, u.x, u.y, back_lat, back_lon);
      EXPECT_NEAR(back_lat, lat, 1e-9) << lat << " " << dlon;
      EXPECT_NEAR(back_lon, 3 + dlon, 1e-9) << lat << " " << dlon;
    }
  // Longitudes are kept off the antimeridian.
  double lat = 0, lon = 0;
  us::utm_to_lat_lon(60, 2000000, 0, lat, lon);
  EXPECT_EQ(lon, 179.9999);
  us::utm_to_lat_lon(1, -2000000, 0, lat, lon);
  EXPECT_EQ(lon, -180);
}

TEST(Utm_series, the_unbounded_inverse_goes_on_past_the_antimeridian)
{
  // Zones 1 and 60 on either side of it; the fixture wraps the longitudes
  // of points past it to the other sign.
  int past = 0;
  for (const auto& p : grid_test::lattice_points()) {
    if (p.kind != "utm" || (p.zone != 1 && p.zone != 60))
      continue;
    const double x = p.easting - 500000, y = p.northing;
    double lat = 0, lon = 0;
    us::utm_to_lat_lon_unbounded(p.zone, x, y, lat, lon);
    const bool beyond = p.zone == 60 ? p.lon < 0 : p.lon > 0;
    const double expected = !beyond ? p.lon : p.zone == 60 ? p.lon + 360 : p.lon - 360;
    // A millimetre is about 1e-8 degrees.
    EXPECT_NEAR(lat, p.lat, 2e-8) << p.zone << " " << p.easting << " " << p.northing;
    EXPECT_NEAR(lon, expected, 3e-8) << p.zone << " " << p.easting << " " << p.northing;
    // The bounded inverse holds such points at the edge.
    double held_lat = 0, held_lon = 0;
    us::utm_to_lat_lon(p.zone, x, y, held_lat, held_lon);
    EXPECT_EQ(held_lat, lat);
    EXPECT_EQ(held_lon, !beyond ? lon : p.zone == 60 ? 179.9999 : -180.0);
    past += beyond;
  }
  EXPECT_GT(past, 50);
}

} // namespace
