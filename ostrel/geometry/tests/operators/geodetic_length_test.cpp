// Geodetic length: GeographicLib's geodesic and loxodrome lengths
// (GeodSolve, RhumbSolve), areas and envelopes by their boundaries, curves,
// projected maps cut at the poles and across their wrap-around edge, and the
// input left as it was.
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_geodetic_length.h"
#include "geometry/operators/operator_shape_preserving_length.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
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

using geomeasure_fixture::polyline;
using geomeasure_fixture::projected;

namespace {

// The default type is geodesic, so the calls below that name no type compare geodesic lengths.
double length(const Geom& g, const std::shared_ptr<Spatial_reference>& sr,
              Geodetic_curve::Type type = Geodetic_curve::geodesic)
{
  return Operator_geodetic_length::local()->execute(g, sr, type, nullptr);
}

} // namespace

TEST(Geodetic_length, geodesics_and_loxodromes_match_the_reference)
{
  auto wgs84 = Spatial_reference::create(4326);
  // The kind of curve is paired with the name of a fixture table; geodesic and loxodrome are each
  // checked against two tables.
  struct Kind {
    const char* name;
    Geodetic_curve::Type type;
  };
  int rows = 0;
  for (const Kind& kind :
       {Kind{"geodesic", Geodetic_curve::geodesic}, Kind{"geodesic_line", Geodetic_curve::geodesic},
        Kind{"rhumb", Geodetic_curve::loxodrome}, Kind{"parallel", Geodetic_curve::loxodrome}})
    for (const auto& r : geomeasure_fixture::rows(kind.name)) {
      SCOPED_TRACE(std::string(kind.name) + " from " + std::to_string(r.points[0].x) + " " +
                   std::to_string(r.points[0].y));
      // The tolerance is relative, so it grows with the line: an expected length of 1 000 000
      // allows a difference of 0.001.
      EXPECT_NEAR(length(polyline(r.points), wgs84, kind.type), r.expected, 1e-9 * r.expected);
      ++rows;
    }
  // Without this count the test would also pass when the tables yield no rows, since the inner
  // loop would then check nothing.
  EXPECT_GE(rows, 15);
}

TEST(Geodetic_length, areas_envelopes_and_segments_measure_as_their_paths)
{
  auto wgs84 = Spatial_reference::create(4326);
  // The second ring, 1 by 1 degree, lies inside the first, 4 by 5 degrees. A boundary length adds
  // both rings up, where an area would subtract one.
  Polygon polygon;
  polygon.add_envelope(Envelope_2D(10, 20, 14, 25), false);
  polygon.add_envelope(Envelope_2D(11, 21, 12, 22), true);
  Polyline rings;
  rings.add(polygon, false);
  // The polyline must have received the side that closes each ring. With an open path the expected
  // value would be one side short.
  ASSERT_TRUE(rings.is_closed_path(0));
  for (Geodetic_curve::Type type :
       {Geodetic_curve::geodesic, Geodetic_curve::loxodrome, Geodetic_curve::great_elliptic,
        Geodetic_curve::normal_section}) {
    SCOPED_TRACE(static_cast<int>(type));
    const double expected = length(rings, wgs84, type);
    // Equal results could both be 0, so the size is checked as well. The two 5 degree meridian
    // sides of the outer ring alone come to about 1 107 km.
    EXPECT_GT(expected, 1.0e6);
    // No tolerance is given: polygon and polyline must go through the same sums in the same order.
    EXPECT_EQ(length(polygon, wgs84, type), expected);
    Polygon outer;
    outer.add_envelope(Envelope_2D(10, 20, 14, 25), false);
    // An envelope has one boundary, so it is compared with a polygon of the outer ring alone.
    EXPECT_EQ(length(Envelope(10, 20, 14, 25), wgs84, type), length(outer, wgs84, type));
  }
  EXPECT_EQ(length(Line(Point_2D(0, 0), Point_2D(1, 0)), wgs84),
            length(polyline({{0, 0}, {1, 0}}), wgs84));
}

TEST(Geodetic_length, nothing_to_measure_and_bad_references)
{
  auto wgs84 = Spatial_reference::create(4326);
  Multi_point points;
  points.add(Point(1, 2));
  points.add(Point(5, 6));
  // Shape-preserving lengths are held to the results of an operator of their own in the next test,
  // so the empty cases and the bad references are tried with both types.
  for (Geodetic_curve::Type type : {Geodetic_curve::geodesic, Geodetic_curve::shape_preserving}) {
    EXPECT_EQ(length(Point(1, 2), wgs84, type), 0.0);
    EXPECT_EQ(length(points, wgs84, type), 0.0);
    EXPECT_EQ(length(Polyline(), wgs84, type), 0.0);
    // The line has a length to measure, so a refusal below is due to the reference and not to an
    // empty input.
    const Polyline line = polyline({{0, 0}, {1, 1}});
    for (const auto& sr :
         {std::shared_ptr<Spatial_reference>(), Spatial_reference::create_local()}) {
      SCOPED_TRACE(sr ? "local" : "null");
      // The call is made twice, first for the text of the exception, which is empty, then for its
      // type.
      EXPECT_EQ(thrown_message([&] { length(line, sr, type); }), "");
      EXPECT_THROW(length(line, sr, type), Common::Invalid_argument_exception);
    }
  }
}

TEST(Geodetic_length, shape_preserving_is_the_shape_preserving_length)
{
  for (int code : {4326, 3395, 32633}) {
    SCOPED_TRACE(code);
    auto sr = Spatial_reference::create(code);
    // The vertices are given in degrees and projected into each map. Longitudes 14 to 16 lie
    // inside UTM zone 33 (12 to 18), which code 32633 needs.
    const Polyline line = polyline(projected(sr, {{14, 40}, {16, 45}, {15, 48}}));
    const double expected = Operator_shape_preserving_length::local()->execute(line, sr, nullptr);
    EXPECT_EQ(length(line, sr, Geodetic_curve::shape_preserving), expected);
    // A straight line of a cylindrical map, away from the equator and the
    // meridians, is no geodesic.
    if (code != 32633) {
      // The margin of one metre keeps rounding from deciding the result. UTM is left out because
      // straight lines near its central meridian, 15 degrees, come very close to geodesics.
      EXPECT_GT(expected, length(line, sr, Geodetic_curve::geodesic) + 1.0);
    }
  }
}

TEST(Geodetic_length, curves_are_measured_along_chords_within_the_tolerance)
{
  auto wgs84 = Spatial_reference::create(4326);
  Elliptic_arc arc;
  // Half a circle of radius 1 around (10, 40), from angle 0 at (11, 40) to angle pi at (9, 40).
  arc.construct_circular_arc(1.0, Point_2D(10, 40), 0.0, M_PI);
  Polyline curved;
  curved.add_segment(arc, true);
  // The xy tolerance is the only limit that is not 0, so the arc is split by its distance from the
  // chords and not by their length.
  const std::shared_ptr<Geom> flat = Operator_densify::local()->execute(
      std::shared_ptr<Geom>(curved.clone()), 0.0, wgs84->get_tolerance(Vertex_description::enum_xy),
      0.0, nullptr);
  // Many vertices show that the arc really was split; a single chord would make the next
  // comparison meaningless.
  ASSERT_GT(static_cast<const Multi_path&>(*flat).get_point_count(), 100);
  EXPECT_EQ(length(curved, wgs84), length(*flat, wgs84));
  // In coordinates a half circle is pi / 2, about 1.57, times its chord. At latitude 40 a degree
  // of longitude is shorter than one of latitude, which raises the ratio further above 1.5.
  EXPECT_GT(length(curved, wgs84), 1.5 * length(polyline({{11, 40}, {9, 40}}), wgs84));
}

TEST(Geodetic_length, projected_maps_are_measured_on_the_spheroid)
{
  auto wgs84 = Spatial_reference::create(4326);
  const std::vector<Point_2D> lon_lat = {{-20, 10}, {30, 50}, {100, -20}};
  const double expected = length(polyline(lon_lat), wgs84);
  for (int code : {3857, 3395, 4087}) {
    SCOPED_TRACE(code);
    auto sr = Spatial_reference::create(code);
    // Only the vertices are unprojected; between them runs the geodesic, so three different maps
    // have to give one length.
    EXPECT_NEAR(length(polyline(projected(sr, lon_lat)), sr), expected, 1e-6);
  }

  // Across the wrap-around edge of the Mercator map: x one world east is
  // the same place, and the caller's polyline keeps its own x.
  auto mercator = Spatial_reference::create(3857);
  const double world = mercator->get_pannable_extent().get_width();
  std::vector<Point_2D> east = projected(mercator, {{170, 10}, {179, 12}, {-175, 15}});
  // Longitude -175 moved one world east lies where 185 would, which keeps the line short: 179 to
  // 185 instead of 179 back to -175.
  east[2].x += world;
  const Polyline over_the_edge = polyline(east);
  const double measured = length(over_the_edge, mercator);
  EXPECT_NEAR(measured, length(polyline({{170, 10}, {179, 12}, {185, 15}}), wgs84), 1e-6);
  // Compared exactly: folding has to work on a copy.
  EXPECT_EQ(over_the_edge.get_xy(2).x, east[2].x);

  // The map above the pole it can place is cut away.
  auto plate = Spatial_reference::create(4087);
  const std::vector<Point_2D> ends = projected(plate, {{0, 0}, {0, 90}});
  // The line runs from the equator to 1.0e6 map units above latitude 90. What is left after the
  // cut is the meridian from equator to pole, about 10 002 km.
  const Polyline beyond = polyline({ends[0], {ends[1].x, ends[1].y + 1.0e6}});
  EXPECT_NEAR(length(beyond, plate), length(polyline({{0, 0}, {0, 90}}), wgs84), 1e-6);
  EXPECT_EQ(beyond.get_xy(1).y, ends[1].y + 1.0e6);
}
