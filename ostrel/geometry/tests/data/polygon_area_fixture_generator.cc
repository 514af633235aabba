// Prints the expected areas of Geodetic_area.geodesic_rings_match_polygon_area_to_rounding
// (ostrel/geometry/tests/operators/geodetic_area_test.cpp): each ring's geodesic area from
// GeographicLib's PolygonArea, an independent reference. The rings are the test's, as
// "lon lat;lon lat;…" texts; a polygon with a hole prints the outer ring and the hole, the
// test takes their difference.
// Build and run: g++ -std=c++17 polygon_area_fixture_generator.cc -lGeographicLib -o /tmp/gen &&
// /tmp/gen
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ring = std::vector<std::pair<double, double>>; // lon, lat

Ring parse(const std::string& text)
{
  Ring ring;
  std::stringstream points(text);
  std::string point;
  while (std::getline(points, point, ';')) {
    std::stringstream xy(point);
    double x = 0, y = 0;
    xy >> x >> y;
    ring.emplace_back(x, y);
  }
  return ring;
}

double ring_area(const GeographicLib::Geodesic& ellipsoid, const Ring& ring)
{
  GeographicLib::PolygonArea polygon(ellipsoid);
  for (const auto& [lon, lat] : ring)
    polygon.AddPoint(lat, lon);
  double perimeter = 0, area = 0;
  polygon.Compute(false, true, perimeter, area);
  return std::fabs(area);
}

} // namespace

int main()
{
  const GeographicLib::Geodesic wgs84(6378137, 1 / 298.257223563);
  const GeographicLib::Geodesic clarke1866(6378206.4, 0.0033900753039287934);
  const char* const rings[][2] = {
      {"2 km square", "10 50;10 50.02;10.02 50.02;10.02 50"},
      {"edges of 100 m", "10 50;10.001 50.0005;10.002 50;10.001 49.9995"},
      {"mid latitudes", "10 20;10 50;60 50;60 20"},
      {"120 degrees square", "60 -40;-60 -40;-60 60;60 60"},
      {"cap over the pole", "-180 70;-180 90;180 90;180 70;90 72;0 70;-90 72"},
      {"near the south pole", "0 -80;120 -80;60 -85"},
      {"across the equator", "-10 -20;30 10;50 -5"},
      {"170 degrees of equator", "0 0;90 -10;170 0"},
      {"across 180", "170 10;170 20;190 20;190 10"},
      {"with a hole, outer ring", "0 10;0 30;20 30;20 10"},
      {"with a hole, the hole", "10 15;10 20;5 20;5 15"},
  };
  for (const auto& ring : rings)
    std::printf("%s: %.17g\n", ring[0], ring_area(wgs84, parse(ring[1])));
  std::printf("Clarke 1866: %.17g\n",
              ring_area(clarke1866, parse("-100 30;-100 45;-80 45;-80 30")));

  // The test's spiky ring: 2,000 vertices round (-40, -30) at radii 1.8-3 degrees.
  Ring spiky;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    const double t = -2 * M_PI * i / n;
    const double r = 3 * (0.6 + 0.4 * (0.5 + 0.5 * std::sin(7919.0 * i)));
    spiky.emplace_back(-40 + r * std::cos(t) / std::cos(M_PI / 6), -30 + r * std::sin(t));
  }
  std::printf("spiky: %.17g\n", ring_area(wgs84, spiky));
}
