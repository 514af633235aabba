// Geodetic distance: nearest pairs against GeographicLib (GeodSolve,
// RhumbSolve), the pruning of rows across the antimeridian, the curve kinds
// on a sphere and on WGS 84, empty operands, wrong geometry kinds and bad
// references, and projected maps folded before they are measured.
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_geodetic_distance.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "geodesy/geodetic_distance_calculator.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "../thrown_message.h"
#include "geomeasure_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

double distance(const Geom& a, const Geom& b, const std::shared_ptr<Spatial_reference>& sr,
                Geodetic_curve::Type type = Geodetic_curve::geodesic)
{
  return Operator_geodetic_distance::local()->execute(a, b, sr, type, nullptr);
}

Multi_point multi_point(const std::vector<Point_2D>& points)
{
  Multi_point mp;
  for (const Point_2D& p : points)
    mp.add(Point(p.x, p.y));
  return mp;
}

} // namespace

TEST(Geodetic_distance, nearest_pairs_match_the_reference_whichever_set_comes_first)
{
  auto wgs84 = Spatial_reference::create(4326);
  auto rows = geomeasure_fixture::rows("nearest");
  ASSERT_GE(rows.size(), 4u);
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.points[0].x) + " " + std::to_string(r.points[0].y));
    const Multi_point a = multi_point(r.points), b = multi_point(r.second);
    EXPECT_NEAR(distance(a, b, wgs84), r.expected, 1e-9 * r.expected);
    EXPECT_NEAR(distance(b, a, wgs84), r.expected, 1e-9 * r.expected);
  }
}

TEST(Geodetic_distance, rows_are_pruned_only_by_a_true_lower_bound)
{
  // In coordinates the inner set's envelope is 5 degrees from (-165, 0) and
  // 349 from (179, 0); on the spheroid (179, 0) is 2 degrees from
  // (-179, 0). Pruning with the coordinate distance answered 556597 m.
  auto wgs84 = Spatial_reference::create(4326);
  const Multi_point outer = multi_point({{-165, 0}, {179, 0}});
  const Multi_point inner = multi_point({{-179, 0}, {-170, 0}});
  EXPECT_NEAR(distance(outer, inner, wgs84), 222638.981586547, 1e-4);

  // The bound is the meridian arc to the inner set's band of latitudes: 0
  // within it, never more than any pair's distance.
  GeodeticDistanceCalculator calculator(wgs84, Geodetic_curve::geodesic, nullptr);
  const Envelope_2D band(-179, 10, -170, 20);
  EXPECT_EQ(calculator._EnvelopePointGeodeticDistance(band, Point_2D(179, 15)), 0.0);
  struct Case {
    Point_2D p;
    Point_2D q; // a point of the band
  };
  for (const Case& c :
       {Case{{179, 25}, {-179, 20}}, Case{{0, -30}, {-175, 10}}, Case{{-175, 21}, {-175, 20}}}) {
    SCOPED_TRACE(c.p.y);
    const double bound = calculator._EnvelopePointGeodeticDistance(band, c.p);
    EXPECT_GT(bound, 0.0);
    EXPECT_LE(bound, distance(Point(c.p.x, c.p.y), Point(c.q.x, c.q.y), wgs84) * (1 + 1e-12));
  }
  // Along a meridian the bound is the distance itself.
  EXPECT_NEAR(calculator._EnvelopePointGeodeticDistance(band, Point_2D(-175, 21)),
              distance(Point(-175, 21), Point(-175, 20), wgs84), 1e-6);
}

TEST(Geodetic_distance, point_pairs_along_each_kind_of_curve)
{
  auto wgs84 = Spatial_reference::create(4326);
  struct Kind {
    const char* name;
    Geodetic_curve::Type type;
  };
  for (const Kind& kind : {Kind{"geodesic", Geodetic_curve::geodesic},
                           Kind{"geodesic", Geodetic_curve::shape_preserving},
                           Kind{"rhumb", Geodetic_curve::loxodrome}})
    for (const auto& r : geomeasure_fixture::rows(kind.name)) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(r.points[1].x));
      const Point p(r.points[0].x, r.points[0].y), q(r.points[1].x, r.points[1].y);
      EXPECT_NEAR(distance(p, q, wgs84, kind.type), r.expected, 1e-9 * r.expected);
    }
}

TEST(Geodetic_distance,
     great_ellipses_and_normal_sections_are_geodesics_on_a_sphere_and_never_shorter)
{
  auto sphere = Spatial_reference::create(4047);
  auto wgs84 = Spatial_reference::create(4326);
  const std::vector<std::pair<Point_2D, Point_2D>> pairs = {
      {{0, 0}, {30, 40}}, {{-70, -30}, {20, 50}}, {{100, 10}, {101, 10.5}}, {{10, 60}, {150, 60}}};
  for (const auto& pq : pairs) {
    SCOPED_TRACE(pq.second.x);
    const Point p(pq.first.x, pq.first.y), q(pq.second.x, pq.second.y);
    const double on_sphere = distance(p, q, sphere);
    const double geodesic = distance(p, q, wgs84);
    for (Geodetic_curve::Type type :
         {Geodetic_curve::great_elliptic, Geodetic_curve::normal_section}) {
      EXPECT_NEAR(distance(p, q, sphere, type), on_sphere, 1e-9 * on_sphere);
      // Within the inverse solutions' own convergence (well under a millimetre).
      EXPECT_GE(distance(p, q, wgs84, type), geodesic * (1 - 1e-10));
    }
    EXPECT_GT(distance(p, q, wgs84, Geodetic_curve::loxodrome), geodesic);
  }
}

TEST(Geodetic_distance, empty_operands_have_no_distance_and_other_kinds_are_refused)
{
  auto wgs84 = Spatial_reference::create(4326);
  const Point p(10, 20);
  EXPECT_EQ(distance(p, Point(10, 20), wgs84), 0.0);
  EXPECT_EQ(distance(multi_point({{1, 1}, {10, 20}}), multi_point({{10, 20}, {3, 3}}), wgs84), 0.0);
  // An empty operand used to measure 0, as if the points coincided.
  EXPECT_TRUE(std::isnan(distance(p, Multi_point(), wgs84)));
  EXPECT_TRUE(std::isnan(distance(Point(), p, wgs84)));
  // Points past the pole do not survive the fold: nothing is left to measure.
  EXPECT_TRUE(std::isnan(distance(p, multi_point({{0, 95}}), wgs84)));

  Polyline line;
  line.start_path(0, 0);
  line.line_to(1, 1);
  Polygon area;
  area.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  for (const auto& pair : std::vector<std::pair<const Geom*, const Geom*>>{
           {&p, &line}, {&line, &p}, {&line, &line}, {&area, &p}}) {
    EXPECT_EQ(thrown_message([&] { distance(*pair.first, *pair.second, wgs84); }),
              "geodetic_distance: Only point and multipoints are presently supported.");
  }
  for (const auto& sr : {std::shared_ptr<Spatial_reference>(), Spatial_reference::create_local()}) {
    SCOPED_TRACE(sr ? "local" : "null");
    EXPECT_EQ(thrown_message([&] { distance(p, p, sr); }), "");
    EXPECT_THROW(distance(p, p, sr), Common::Invalid_argument_exception);
  }
}

TEST(Geodetic_distance, projected_maps_are_folded_then_unprojected)
{
  auto wgs84 = Spatial_reference::create(4326);
  auto mercator = Spatial_reference::create(3857);
  std::vector<Point_2D> xy(3);
  ASSERT_EQ(static_cast<Spatial_reference_impl&>(*mercator).from_GCS(
                {{179.5, 5}, {-179.5, 5}, {20, 30}}, xy),
            3);
  // One world east of the map is the same place.
  const double world = mercator->get_pannable_extent().get_width();
  const Multi_point a = multi_point({{xy[0].x + world, xy[0].y}, xy[2]});
  const Multi_point b = multi_point({xy[1]});
  EXPECT_NEAR(distance(a, b, mercator), distance(Point(179.5, 5), Point(-179.5, 5), wgs84), 1e-6);

  // A map that does not wrap has nothing to fold and is measured as is.
  auto utm = Spatial_reference::create(32633);
  std::vector<Point_2D> u(2);
  ASSERT_EQ(static_cast<Spatial_reference_impl&>(*utm).from_GCS({{15, 50}, {15.5, 50.2}}, u), 2);
  EXPECT_NEAR(distance(Point(u[0].x, u[0].y), Point(u[1].x, u[1].y), utm),
              distance(Point(15, 50), Point(15.5, 50.2), wgs84), 1e-6);
}
