// Shape-preserving length: segments measured as the map draws them, against
// GeographicLib's meridian, parallel and loxodrome lengths (straight lines of
// a geographic map along meridians and parallels, straight lines of the
// Mercator map are loxodromes); what lies beyond the poles or outside a
// projection's valid area; units other than the degree; curves.
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_shape_preserving_length.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"
#include "geometry/spatial_reference.h"
#include "pe/pe_factory_wrappers.h"
#include "pe/pe_wrappers.h"
#include "operators/operator_shape_preserving_length_local.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "../throwing_progress.h"
#include "../thrown_message.h"
#include "geomeasure_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

using geomeasure_fixture::polyline;
using geomeasure_fixture::projected;

namespace {

// The bisection stops splitting once an interval's arcs agree to 1e-8 and
// then halves once more; over a long segment off the equator its arcs of
// radius a stay about 1e-9 short of the surface's own curve.
constexpr double sp_tolerance = 3e-9;

double length(const Geom& g, const std::shared_ptr<Spatial_reference>& sr,
              Progress_tracker* progress = nullptr)
{
  return Operator_shape_preserving_length::local()->execute(g, sr, progress);
}

// WGS 84 counted in another angular unit.
std::shared_ptr<Spatial_reference> wgs84_in_unit(int angular_unit)
{
  auto wgs84 = Spatial_reference::create(4326);
  auto* gcs = static_cast<WEXO_Torvik_PE::PeGeogcs*>(wgs84->get_pe_coordsys_copy());
  WEXO_Torvik_PE::PeAngunit* unit = WEXO_Torvik_PE::PeFactory::angunit(angular_unit);
  WEXO_Torvik_PE::PeGeogcs* altered = gcs->cloneAlterUnits(unit);
  auto sr = Spatial_reference::create(altered, nullptr);
  altered->Delete();
  unit->Delete();
  gcs->Delete();
  return sr;
}

double meridian_row(double lat1, double lat2)
{
  for (const auto& r : geomeasure_fixture::rows("meridian"))
    if (r.points[0].y == lat1 && r.points[1].y == lat2)
      return r.expected;
  ADD_FAILURE() << "no meridian row " << lat1 << " " << lat2;
  return 0.0;
}

} // namespace

TEST(Shape_preserving_length, geographic_meridians_and_parallels_match_the_reference)
{
  auto wgs84 = Spatial_reference::create(4326);
  int rows = 0;
  for (const char* kind : {"meridian", "parallel"})
    for (const auto& r : geomeasure_fixture::rows(kind)) {
      SCOPED_TRACE(std::string(kind) + " from " + std::to_string(r.points[0].x) + " " +
                   std::to_string(r.points[0].y));
      EXPECT_NEAR(length(polyline(r.points), wgs84), r.expected, sp_tolerance * r.expected);
      ++rows;
    }
  EXPECT_GE(rows, 10);
}

TEST(Shape_preserving_length, mercator_straight_lines_are_loxodromes)
{
  auto mercator = Spatial_reference::create(3395);
  auto rows = geomeasure_fixture::rows("rhumb");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.points[1].x) + " " + std::to_string(r.points[1].y));
    EXPECT_NEAR(length(polyline(projected(mercator, r.points)), mercator), r.expected,
                sp_tolerance * r.expected);
  }
}

TEST(Shape_preserving_length, nothing_to_measure_and_bad_references)
{
  auto wgs84 = Spatial_reference::create(4326);
  Multi_point points;
  points.add(Point(1, 2));
  points.add(Point(3, 4));
  EXPECT_EQ(length(Point(1, 2), wgs84), 0.0);
  EXPECT_EQ(length(points, wgs84), 0.0);
  EXPECT_EQ(length(Polyline(), wgs84), 0.0);
  EXPECT_EQ(length(Polygon(), wgs84), 0.0);
  const Polyline line = polyline({{0, 0}, {1, 1}});
  for (const auto& sr : {std::shared_ptr<Spatial_reference>(), Spatial_reference::create_local()}) {
    SCOPED_TRACE(sr ? "local" : "null");
    EXPECT_EQ(thrown_message([&] { length(line, sr); }), "");
    EXPECT_THROW(length(line, sr), Common::Invalid_argument_exception);
  }
}

TEST(Shape_preserving_length, envelopes_segments_and_polygons_measure_their_outlines)
{
  auto wgs84 = Spatial_reference::create(4326);
  const Envelope envelope(10, 20, 12, 23);
  Polygon ring;
  ring.add_envelope(Envelope_2D(10, 20, 12, 23), false);
  const double ring_length = length(ring, wgs84);
  EXPECT_EQ(length(envelope, wgs84), ring_length);
  // The closing segment counts: the ring is the open path plus its closure.
  const Polyline open = polyline({{10, 20}, {10, 23}, {12, 23}, {12, 20}});
  const Polyline closure = polyline({{12, 20}, {10, 20}});
  EXPECT_NEAR(ring_length, length(open, wgs84) + length(closure, wgs84), 1e-6);

  const Line segment(Point_2D(5, 0), Point_2D(6, 0));
  EXPECT_EQ(length(segment, wgs84), length(polyline({{5, 0}, {6, 0}}), wgs84));
  // The equator is a circle of radius a.
  EXPECT_NEAR(length(segment, wgs84), 6378137.0 * M_PI / 180.0, 1e-6);
}

TEST(Shape_preserving_length, poles_bound_the_map_in_any_angular_unit)
{
  // 50 to 120 grads runs from 45 degrees past the pole (100 grads); only the
  // stretch up to the pole is on the spheroid. Taking 90 of any unit as the
  // pole used to cut it at 81 degrees.
  auto grads = wgs84_in_unit(9105);
  EXPECT_NEAR(length(polyline({{0, 50}, {0, 120}}), grads), meridian_row(45, 90),
              1e-9 * meridian_row(45, 90));
  auto radians = wgs84_in_unit(9101);
  const double deg = M_PI / 180.0;
  EXPECT_NEAR(length(polyline({{0, 45 * deg}, {0, 2.0}}), radians), meridian_row(45, 90),
              1e-9 * meridian_row(45, 90));
  auto wgs84 = Spatial_reference::create(4326);
  EXPECT_NEAR(length(polyline({{0, 0}, {0, 100}}), wgs84), meridian_row(0, 90),
              1e-9 * meridian_row(0, 90));
}

TEST(Shape_preserving_length, pannable_projections_cut_at_the_poles_they_can_place)
{
  // The equidistant cylindrical map places the pole on a line; the map above
  // it counts nothing.
  auto plate = Spatial_reference::create(4087);
  ASSERT_TRUE(plate->is_pannable());
  const std::vector<Point_2D> ends = projected(plate, {{0, 0}, {0, 90}});
  const Polyline beyond = polyline({ends[0], {ends[1].x, ends[1].y + 2.0e6}});
  EXPECT_NEAR(length(beyond, plate), meridian_row(0, 90), 1e-9 * meridian_row(0, 90));

  auto mercator = Spatial_reference::create(3395);
  ASSERT_TRUE(mercator->is_pannable());
  const Polyline meridian = polyline(projected(mercator, {{0, 0}, {0, 80}}));
  EXPECT_NEAR(length(meridian, mercator), meridian_row(0, 80), sp_tolerance * meridian_row(0, 80));

  // A pole a projection cannot place (NaN) bounds nothing on its side; an
  // unconverted pole latitude used to be taken as a northing of 90 m.
  using Local = Operator_shape_preserving_length_local;
  const Envelope_2D own(-5, -3e8, 5, 3e8);
  struct Case {
    double north, south, ymin, ymax;
  };
  const double nan = std::nan("");
  for (const Case& c :
       {Case{1e7, -1e7, -1e7, 1e7}, Case{nan, -1e7, -1e7, 3e8}, Case{1e7, nan, -3e8, 1e7},
        Case{nan, nan, -3e8, 3e8}, Case{-1e7, 1e7, -1e7, 1e7}}) {
    const Envelope_2D band = Local::_PoleBand(own, c.north, c.south);
    EXPECT_EQ(band.xmin, -5);
    EXPECT_EQ(band.xmax, 5);
    EXPECT_EQ(band.ymin, c.ymin);
    EXPECT_EQ(band.ymax, c.ymax);
  }
}

TEST(Shape_preserving_length, projections_that_do_not_wrap_count_their_valid_area_only)
{
  auto utm = Spatial_reference::create(32633);
  ASSERT_FALSE(utm->is_pannable());
  EXPECT_EQ(length(polyline({{-9e7, -9e7}, {-8e7, -9e7}}), utm), 0.0);
  // A short straight line of the map is as long as the geodesic between its
  // ends (GeodSolve -i 50 15 50.005 15.01) to well within a millimetre.
  const std::vector<Point_2D> ends = projected(utm, {{15.0, 50.0}, {15.01, 50.005}});
  const double across = length(polyline(ends), utm);
  EXPECT_NEAR(across, 907.343750125, 1e-4);
  // Half of it pushed off the valid area is lost.
  const Point_2D mid = (ends[0] + ends[1]) * 0.5;
  const Polyline with_stray = polyline({ends[0], mid, {-9e7, mid.y}});
  const double kept = length(with_stray, utm);
  EXPECT_GT(kept, across / 2 - 1e-6);
  EXPECT_LT(kept, 2.0e7);
}

TEST(Shape_preserving_length, curves_are_followed_not_their_chords)
{
  auto wgs84 = Spatial_reference::create(4326);
  Elliptic_arc arc;
  arc.construct_circular_arc(1.0, Point_2D(10, 40), 0.0, M_PI);
  Polyline curved;
  curved.add_segment(arc, true);
  const double along = length(curved, wgs84);
  const std::shared_ptr<Geom> flat = Operator_densify::local()->execute(
      std::shared_ptr<Geom>(curved.clone()), 0.0, 1e-9, 0.0, nullptr);
  ASSERT_FALSE(static_cast<const Multi_path&>(*flat).has_non_linear_segments());
  EXPECT_NEAR(along, length(*flat, wgs84), 1e-6 * along);
  EXPECT_GT(along, 1.5 * length(polyline({{11, 40}, {9, 40}}), wgs84));
}

TEST(Shape_preserving_length, progress_is_reported_and_a_throwing_callback_cancels)
{
  auto wgs84 = Spatial_reference::create(4326);
  std::vector<Point_2D> zigzag;
  for (int i = 0; i < 3000; ++i)
    zigzag.emplace_back(i * 0.01, (i % 2) * 0.01);
  const Polyline line = polyline(zigzag);
  auto counter = std::make_shared<Throw_at>(Throw_at{-1});
  Progress_tracker counting(counter, count_and_throw);
  const double measured = length(line, wgs84, &counting);
  EXPECT_GT(measured, 0.0);
  EXPECT_GE(counter->calls, 3);
  auto stopper = std::make_shared<Throw_at>(Throw_at{2});
  Progress_tracker stopping(stopper, count_and_throw);
  EXPECT_THROW(length(line, wgs84, &stopping), std::runtime_error);
  EXPECT_EQ(stopper->calls, 2);
}
