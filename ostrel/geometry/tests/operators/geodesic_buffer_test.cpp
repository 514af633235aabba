// The geodesic buffer: entry rules, distances checked against probes that
// GeographicLib's solvers placed at known distances (inside and outside the
// buffer), the poles and the antimeridian, and the operator around it.
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_geodesic_buffer.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "geodesy/geodesic_bufferer.h"
#include "geodesy/geodetic_densify.h"
#include "pe/pe_geodesy_wrappers.h"
#include "../csv_fixture.h"
#include "../thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
namespace Common = Wexo_ostrel::Common;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();
constexpr double degree = 3.141592653589793 / 180.0;
constexpr double wgs84_a = 6378137.0;
constexpr double wgs84_e2 = 0.0066943799901413165;
const char* const entry_text = "Geometry::Geodesic_bufferer::buffer";

std::shared_ptr<Spatial_reference> wgs84()
{
  return Spatial_reference::create(4326);
}

std::shared_ptr<Geom> buffer(const std::shared_ptr<Geom>& g, double distance,
                             Geodetic_curve::Type curve = Geodetic_curve::geodesic,
                             double deviation = nan_value,
                             const std::shared_ptr<Spatial_reference>& sr = wgs84())
{
  return Geodesic_bufferer::buffer(g, sr, curve, distance, deviation, nullptr);
}

double geodesic_metres(const Point_2D& p, const Point_2D& q)
{
  double d = nan_value;
  WEXO_Torvik_PE::PeLineType::geodesic_distance(wgs84_a, wgs84_e2, p.x * degree, p.y * degree,
                                                q.x * degree, q.y * degree, &d, nullptr, nullptr);
  return d;
}

std::shared_ptr<Polyline> polyline(const std::vector<Point_2D>& vertices)
{
  auto line = std::make_shared<Polyline>();
  line->start_path(vertices[0]);
  for (size_t i = 1; i < vertices.size(); ++i)
    line->line_to(vertices[i]);
  return line;
}

std::shared_ptr<Polygon> square(double x, double y, double side)
{
  auto polygon = std::make_shared<Polygon>();
  polygon->add_envelope(Envelope_2D(x, y, x + side, y + side), false);
  return polygon;
}

bool contains(const Geom& polygon, const Point_2D& p)
{
  return Operator_contains::local()->execute(polygon, Point(p), wgs84(), nullptr);
}

std::vector<Point_2D> parse_vertices(const std::string& text)
{
  return csv_fixture::points<Point_2D>(text);
}

} // namespace

TEST(Geodesic_bufferer, entry_rules)
{
  auto point = std::make_shared<Point>(10.0, 20.0);
  EXPECT_EQ(thrown_message([&] { buffer(nullptr, 100.0); }), entry_text);
  // A distance that is not a number would only give rings of NaN.
  for (double bad : {nan_value, inf_value, -inf_value}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(thrown_message([&] { buffer(point, bad); }), entry_text);
    EXPECT_THROW(buffer(square(0, 0, 1), bad), Common::Invalid_argument_exception);
  }

  // Empty input keeps its vertex description.
  auto empty = std::make_shared<Point>();
  empty->add_attribute(Vertex_description::enum_z);
  std::shared_ptr<Geom> r = buffer(empty, 100.0);
  ASSERT_EQ(r->get_geometry_type(), Geometry::enum_polygon);
  EXPECT_TRUE(r->is_empty());
  EXPECT_TRUE(r->has_attribute(Vertex_description::enum_z));

  // Within half the deviation a polygon is its own buffer and anything else
  // has none; a negative distance leaves nothing of a non-polygon.
  auto polygon = square(0, 0, 1);
  EXPECT_EQ(buffer(polygon, 0.4, Geodetic_curve::geodesic, 1.0), polygon);
  EXPECT_TRUE(buffer(polyline({{0, 0}, {1, 1}}), 0.4, Geodetic_curve::geodesic, 1.0)->is_empty());
  EXPECT_TRUE(buffer(polyline({{0, 0}, {1, 1}}), -100.0)->is_empty());
  EXPECT_TRUE(buffer(point, -100.0)->is_empty());
}

TEST(Geodesic_bufferer, default_deviation_follows_the_distance)
{
  const struct {
    double distance, deviation;
  } cases[] = {{2, 0.01}, {100, 0.2}, {1000, 1}, {20000, 10}, {100000, 100}, {1e7, 100}, {0, 0.01}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Geodesic_bufferer::default_max_deviation(c.distance), c.deviation)
        << c.distance;

  // NaN, 0 and anything below a millimetre select the default; a millimetre
  // itself is used and gives a finer circle.
  auto point = std::make_shared<Point>(10.0, 20.0);
  const int with_default =
      std::static_pointer_cast<Polygon>(buffer(point, 1000.0))->get_point_count();
  for (double deviation : {nan_value, 0.0, 0.0005, -3.0}) {
    auto r = std::static_pointer_cast<Polygon>(
        buffer(point, 1000.0, Geodetic_curve::geodesic, deviation));
    EXPECT_EQ(r->get_point_count(), with_default) << deviation;
  }
  auto fine =
      std::static_pointer_cast<Polygon>(buffer(point, 1000.0, Geodetic_curve::geodesic, 0.001));
  EXPECT_GT(fine->get_point_count(), with_default * 10);
}

TEST(Geodesic_bufferer, point_vertices_lie_at_the_distance)
{
  const struct {
    Point_2D centre;
    double distance;
  } cases[] = {{{10, 0}, 1000000}, {{-30, 60}, 50000}, {{100, -45}, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    auto r =
        std::static_pointer_cast<Polygon>(buffer(std::make_shared<Point>(c.centre), c.distance));
    ASSERT_EQ(r->get_path_count(), 1);
    const double deviation = Geodesic_bufferer::default_max_deviation(c.distance);
    EXPECT_GE(r->get_point_count(), 8);
    for (int i = 0; i < r->get_point_count(); ++i)
      EXPECT_NEAR(geodesic_metres(c.centre, r->get_xy(i)), c.distance, deviation) << i;
    EXPECT_GT(r->calculate_area_2D(), 0.0); // clockwise
  }
}

TEST(Geodesic_bufferer, paths_that_stay_on_one_spot_are_buffered_as_the_point)
{
  // Such paths used to give an empty polygon, their spot left uncovered,
  // where the planar buffer and the point itself give the circle.
  const Point_2D spot(-30, 60);
  const double distance = 5000;
  const std::shared_ptr<Geom> circle = buffer(std::make_shared<Point>(spot), distance);
  auto ring = std::make_shared<Polygon>();
  ring->start_path(spot);
  ring->line_to(spot);
  ring->line_to(spot);
  const struct {
    const char* what;
    std::shared_ptr<Geom> path;
  } cases[] = {{"two vertices", polyline({spot, spot})},
               {"four vertices", polyline({spot, spot, spot, spot})},
               {"ring", ring}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<Geom> r = buffer(c.path, distance);
    ASSERT_FALSE(r->is_empty());
    EXPECT_EQ(static_cast<const Polygon&>(*r).get_point_count(),
              static_cast<const Polygon&>(*circle).get_point_count());
    EXPECT_NEAR(static_cast<const Polygon&>(*r).calculate_area_2D(),
                static_cast<const Polygon&>(*circle).calculate_area_2D(), 1e-12);
  }
  // Beside a path of length the spot is covered too, the rest unchanged.
  auto two = polyline({{0, 0}, {1, 1}});
  const std::shared_ptr<Geom> alone = buffer(two, distance);
  two->start_path(spot);
  two->line_to(spot);
  const std::shared_ptr<Geom> both = buffer(two, distance);
  EXPECT_TRUE(contains(*both, spot));
  EXPECT_TRUE(contains(*both, Point_2D(0.5, 0.5)));
  EXPECT_NEAR(static_cast<const Polygon&>(*both).calculate_area_2D(),
              static_cast<const Polygon&>(*alone).calculate_area_2D() +
                  static_cast<const Polygon&>(*circle).calculate_area_2D(),
              1e-9);
  // A negative distance still leaves nothing of a path, and a hole on one
  // spot takes nothing out of a shrunk polygon.
  EXPECT_TRUE(buffer(polyline({spot, spot}), -100.0)->is_empty());
  auto holed = square(0, 0, 1);
  const std::shared_ptr<Geom> shrunk = buffer(holed, -1000.0);
  holed->start_path(Point_2D(0.5, 0.5));
  holed->line_to(Point_2D(0.5, 0.5));
  holed->line_to(Point_2D(0.5, 0.5));
  const std::shared_ptr<Geom> shrunk_holed = buffer(holed, -1000.0);
  EXPECT_TRUE(contains(*shrunk_holed, Point_2D(0.5, 0.5)));
  EXPECT_EQ(static_cast<const Polygon&>(*shrunk_holed).get_point_count(),
            static_cast<const Polygon&>(*shrunk).get_point_count());
}

// Probes from the oracle lie a margin inside or outside the buffer.
TEST(Geodesic_bufferer, probes_inside_and_outside)
{
  std::map<std::string, std::shared_ptr<Geom>> buffers;
  const auto rows = csv_fixture::read("geobuffer_reference.csv");
  ASSERT_GT(rows.size(), 50u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 8u);
    const std::string& name = row[0];
    const auto curve = static_cast<Geodetic_curve::Type>(std::stoi(row[1]));
    const double distance = std::stod(row[2]);
    std::shared_ptr<Geom>& b = buffers[name];
    if (!b) {
      const std::vector<Point_2D> vertices = parse_vertices(row[3]);
      std::shared_ptr<Geom> input;
      if (vertices.size() == 1)
        input = std::make_shared<Point>(vertices[0]);
      else
        input = polyline(vertices);
      b = buffer(input, distance, curve);
      ASSERT_FALSE(b->is_empty()) << name;
    }
    const Point_2D probe(std::stod(row[4]), std::stod(row[5]));
    const bool inside = row[6] == "in";
    EXPECT_EQ(contains(*b, probe), inside)
        << name << " probe " << probe.x << " " << probe.y << " at " << row[7];
  }
}

TEST(Geodesic_bufferer, pole_and_antimeridian)
{
  // A circle around the pole comes back as a cap reaching the pole.
  auto cap = buffer(std::make_shared<Point>(0.0, 90.0), 500000.0);
  Envelope_2D env;
  cap->query_envelope(env);
  EXPECT_DOUBLE_EQ(env.ymax, 90.0);
  EXPECT_NEAR(env.ymin, 85.5, 0.1);
  for (double lon : {-179.0, -90.0, 0.0, 45.0, 179.0})
    EXPECT_TRUE(contains(*cap, Point_2D(lon, 89.9))) << lon;
  EXPECT_FALSE(contains(*cap, Point_2D(0.0, 85.0)));

  // A south-pole line buffer crosses the pole too.
  auto south = buffer(polyline({{0, -89}, {10, -89.5}}), 200000.0);
  for (double lon : {-170.0, 90.0})
    EXPECT_TRUE(contains(*south, Point_2D(lon, -89.9))) << lon;

  // Beside the antimeridian the buffer is folded into the longitude range
  // and covers both sides.
  auto wrap =
      std::static_pointer_cast<Polygon>(buffer(std::make_shared<Point>(179.9, 10.0), 100000.0));
  wrap->query_envelope(env);
  EXPECT_GE(env.xmin, -180.0);
  EXPECT_LE(env.xmax, 180.0);
  EXPECT_TRUE(contains(*wrap, Point_2D(179.5, 10.0)));
  EXPECT_TRUE(contains(*wrap, Point_2D(-179.5, 10.0)));
}

TEST(Geodesic_bufferer, rectify_delta_is_bounded)
{
  constexpr double pi = 3.141592653589793;
  const struct {
    double centre, x, previous, offset;
  } cases[] = {
      {0.0, 7.0 * pi / 2.0, nan_value, 0.0}, // three turns and a half away
      {0.0, 1.0e12, nan_value, 0.0},         // a walk by turns would take ages
      {2.0, -2.5, nan_value, 4.0 * pi},      // a stale offset is replaced
      {0.0, 3.0, -3.0, 0.0},                 // continuity with the previous point
      {0.0, -3.0, 3.0, 0.0},
  };
  for (const auto& c : cases) {
    const double offset =
        Geodesic_bufferer::rectify_buffered_delta(c.centre, c.x, c.previous, c.offset);
    const double reference = std::isnan(c.previous) ? c.centre : c.previous;
    EXPECT_LE(std::fabs(c.x + offset - reference), pi * (1 + 1e-9)) << c.x;
    EXPECT_NEAR(std::remainder(offset, 2.0 * pi), 0.0, 1e-15 * std::fabs(offset))
        << c.x; // whole turns
  }
  // A NaN or infinite longitude leaves the offset alone (the point is not
  // used) instead of spinning.
  for (double x : {nan_value, inf_value})
    EXPECT_EQ(Geodesic_bufferer::rectify_buffered_delta(0.0, x, nan_value, 2.0 * pi), 2.0 * pi);
}

TEST(Geodesic_bufferer, polygons_grow_and_shrink)
{
  auto polygon = square(10.0, 40.0, 2.0);
  const double area = polygon->calculate_area_2D();
  auto grown = buffer(polygon, 10000.0);
  auto shrunk = buffer(polygon, -10000.0);
  EXPECT_GT(grown->calculate_area_2D(), area);
  EXPECT_LT(shrunk->calculate_area_2D(), area);
  EXPECT_GT(shrunk->calculate_area_2D(), 0.0);
  // 10 km is about 0.09 degrees of latitude.
  EXPECT_TRUE(contains(*grown, Point_2D(11.0, 42.05)));
  EXPECT_FALSE(contains(*grown, Point_2D(11.0, 42.15)));
  EXPECT_TRUE(contains(*shrunk, Point_2D(11.0, 41.85)));
  EXPECT_FALSE(contains(*shrunk, Point_2D(11.0, 41.95)));

  // An envelope is the polygon of its rectangle, a segment a polyline of one.
  auto envelope = std::make_shared<Envelope>(Envelope_2D(10.0, 40.0, 12.0, 42.0));
  EXPECT_TRUE(
      Operator_equals::local()->execute(*buffer(envelope, 10000.0), *grown, wgs84(), nullptr));
  auto segment = std::make_shared<Line>(Point_2D(0, 0), Point_2D(3, 1));
  EXPECT_TRUE(Operator_equals::local()->execute(
      *buffer(segment, 5000.0), *buffer(polyline({{0, 0}, {3, 1}}), 5000.0), wgs84(), nullptr));
}

TEST(Geodesic_bufferer, projected_input_comes_back_projected)
{
  auto mercator = Spatial_reference::create(3857);
  auto to_mercator = Projection_transformation::create(wgs84(), mercator);
  auto centre = std::make_shared<Point>(10.0, 50.0);
  auto projected_centre = Operator_project::local()->execute(centre, to_mercator, nullptr);
  auto r = buffer(projected_centre, 20000.0, Geodetic_curve::geodesic, nan_value, mercator);
  auto back = std::static_pointer_cast<Polygon>(
      Operator_project::local()->execute(r, to_mercator->get_inverse(), nullptr));
  ASSERT_GT(back->get_point_count(), 8);
  for (int i = 0; i < back->get_point_count(); ++i)
    EXPECT_NEAR(geodesic_metres(Point_2D(10.0, 50.0), back->get_xy(i)), 20000.0, 1.0) << i;
}

TEST(Geodesic_bufferer, multipoints_and_curve_types)
{
  auto points = std::make_shared<Multi_point>();
  points->add(0.0, 0.0);
  points->add(0.01, 0.0);
  points->add(20.0, 0.0);
  auto r = std::static_pointer_cast<Polygon>(buffer(points, 5000.0));
  EXPECT_EQ(r->get_path_count(), 2); // the first two merge
  EXPECT_TRUE(contains(*r, Point_2D(0.005, 0.04)));
  EXPECT_TRUE(contains(*r, Point_2D(20.0, 0.04)));

  // A point has no segments, so every curve type gives the same circle.
  auto point = std::make_shared<Point>(5.0, 5.0);
  auto geodesic = buffer(point, 3000.0);
  for (auto curve : {Geodetic_curve::loxodrome, Geodetic_curve::great_elliptic,
                     Geodetic_curve::normal_section, Geodetic_curve::shape_preserving})
    EXPECT_TRUE(Operator_equals::local()->execute(*buffer(point, 3000.0, curve), *geodesic, wgs84(),
                                                  nullptr))
        << curve;
}

TEST(Geodesic_buffer_operator, execute_checks_and_distances)
{
  auto op = Operator_geodesic_buffer::local();
  auto empty_cursor = [] {
    return std::make_shared<Simple_geometry_cursor>(std::vector<std::shared_ptr<Geom>>{});
  };
  // Refused at execute, before any geometry is read.
  EXPECT_THROW(op->execute(empty_cursor(), Spatial_reference::create_local(),
                           Geodetic_curve::geodesic, {100.0}, nan_value, false, false, nullptr),
               Common::Invalid_argument_exception);
  EXPECT_THROW(op->execute(empty_cursor(), nullptr, Geodetic_curve::geodesic, {100.0}, nan_value,
                           false, false, nullptr),
               Common::Invalid_argument_exception);
  EXPECT_THROW(op->execute(empty_cursor(), wgs84(), Geodetic_curve::geodesic, {}, nan_value, false,
                           false, nullptr),
               Common::Invalid_argument_exception);
  auto none = op->execute(empty_cursor(), wgs84(), Geodetic_curve::geodesic, {100.0}, nan_value,
                          false, false, nullptr);
  EXPECT_EQ(none->next(), nullptr);
  EXPECT_EQ(none->get_geometry_ID(), -1);

  // Distances 1 km and 2 km over three points: the third repeats the last.
  std::vector<std::shared_ptr<Geom>> three = {std::make_shared<Point>(0.0, 0.0),
                                              std::make_shared<Point>(1.0, 0.0),
                                              std::make_shared<Point>(2.0, 0.0)};
  auto cursor = op->execute(
      std::make_shared<Simple_geometry_cursor>(std::vector<std::shared_ptr<Geom>>(three)), wgs84(),
      Geodetic_curve::geodesic, {1000.0, 2000.0}, nan_value, false, false, nullptr);
  const double expected[] = {1000.0, 2000.0, 2000.0};
  for (int k = 0; k < 3; ++k) {
    auto b = std::static_pointer_cast<Polygon>(cursor->next());
    ASSERT_TRUE(b);
    EXPECT_EQ(cursor->get_geometry_ID(), k);
    EXPECT_NEAR(geodesic_metres(Point_2D(k, 0.0), b->get_xy(0)), expected[k], 1.0);
  }
  EXPECT_EQ(cursor->next(), nullptr);

  // Merged: one polygon for all.
  auto merged = op->execute(
      std::make_shared<Simple_geometry_cursor>(std::vector<std::shared_ptr<Geom>>(three)), wgs84(),
      Geodetic_curve::geodesic, {80000.0}, nan_value, false, true, nullptr);
  auto one = std::static_pointer_cast<Polygon>(merged->next());
  ASSERT_TRUE(one);
  EXPECT_EQ(one->get_path_count(), 1);
  EXPECT_EQ(merged->next(), nullptr);

  // The single-geometry form.
  EXPECT_EQ(op->execute(std::shared_ptr<Geom>(), wgs84(), Geodetic_curve::geodesic, 100.0,
                        nan_value, false, nullptr),
            nullptr);
  auto single =
      op->execute(three[0], wgs84(), Geodetic_curve::geodesic, 1000.0, nan_value, true, nullptr);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->get_geometry_type(), Geometry::enum_polygon);
  EXPECT_NEAR(geodesic_metres(Point_2D(0, 0), static_cast<Polygon&>(*single).get_xy(0)), 1000.0,
              1.0);
}

TEST(Geodesic_bufferer, distances_beyond_a_quarter_of_the_world)
{
  // The circle passes both poles: what it leaves out is a cap around the
  // antipode.
  auto big = buffer(std::make_shared<Point>(0.0, 0.0), 15000000.0);
  for (const Point_2D& p : {Point_2D(0, 80), Point_2D(0, -80), Point_2D(90, 0), Point_2D(-100, 30)})
    EXPECT_TRUE(contains(*big, p)) << p.x << " " << p.y;
  for (const Point_2D& p : {Point_2D(180, 0), Point_2D(170, 5), Point_2D(-175, -10)})
    EXPECT_FALSE(contains(*big, p)) << p.x << " " << p.y;

  // Farther than half a meridian: the step tests measure from the far side
  // (a negative radius would never meet the deviation) and still end.
  for (double d : {2.0e7, 2.5e7, 4.0e7}) {
    auto r = std::static_pointer_cast<Polygon>(buffer(std::make_shared<Point>(0.0, 0.0), d));
    ASSERT_FALSE(r->is_empty()) << d;
    for (int i = 0; i < r->get_point_count(); ++i) {
      ASSERT_TRUE(std::isfinite(r->get_xy(i).x)) << d;
      ASSERT_TRUE(std::isfinite(r->get_xy(i).y)) << d;
    }
  }
}

TEST(Geodesic_bufferer, paths_across_the_antimeridian_and_with_many_corners)
{
  auto across = buffer(polyline({{170.0, 0.0}, {-170.0, 0.0}}), 50000.0);
  Envelope_2D env;
  across->query_envelope(env);
  EXPECT_GE(env.xmin, -180.0);
  EXPECT_LE(env.xmax, 180.0);
  for (double x : {171.0, 179.9, -179.9, -171.0})
    EXPECT_TRUE(contains(*across, Point_2D(x, 0.3))) << x;
  EXPECT_FALSE(contains(*across, Point_2D(0.0, 0.0)));

  // A zigzag closes more inner corners than one strip takes.
  std::vector<Point_2D> zigzag;
  for (int i = 0; i < 30; ++i)
    zigzag.emplace_back(i * 0.2, (i % 2) * 0.2);
  auto zig = buffer(polyline(zigzag), 5000.0);
  for (const Point_2D& v : zigzag) {
    EXPECT_TRUE(contains(*zig, Point_2D(v.x, v.y + 0.04))) << v.x;
    EXPECT_TRUE(contains(*zig, Point_2D(v.x, v.y - 0.04))) << v.x;
  }
  EXPECT_FALSE(contains(*zig, Point_2D(3.0, 0.3)));
  EXPECT_FALSE(contains(*zig, Point_2D(3.0, -0.1)));

  // A hole narrows by the distance.
  auto frame = square(0.0, 0.0, 10.0);
  frame->add_envelope(Envelope_2D(3.0, 3.0, 7.0, 7.0), true);
  auto grown = buffer(frame, 50000.0);
  EXPECT_FALSE(contains(*grown, Point_2D(5.0, 5.0)));
  EXPECT_TRUE(contains(*grown, Point_2D(5.0, 3.3)));
  EXPECT_FALSE(contains(*grown, Point_2D(5.0, 3.6)));
}

TEST(Geodesic_bufferer, shape_preserving_follows_the_drawn_line)
{
  // Along a parallel the drawn line and the great ellipse part by about
  // 1.5 degrees of latitude halfway.
  auto parallel = polyline({{0.0, 60.0}, {40.0, 60.0}});
  auto drawn = buffer(parallel, 20000.0, Geodetic_curve::shape_preserving);
  auto ellipse = buffer(parallel, 20000.0, Geodetic_curve::great_elliptic);
  EXPECT_TRUE(contains(*drawn, Point_2D(20.0, 60.15)));
  EXPECT_FALSE(contains(*drawn, Point_2D(20.0, 60.3)));
  EXPECT_FALSE(contains(*ellipse, Point_2D(20.0, 60.15)));

  // The same as the great-ellipse buffer of the line densified where it
  // stands.
  const double deviation = Geodesic_bufferer::default_max_deviation(20000.0);
  auto densified = Geodetic_densify::densify(parallel, wgs84(), Geodetic_curve::shape_preserving,
                                             nan_value, deviation, nullptr);
  EXPECT_TRUE(Operator_equals::local()->execute(
      *drawn, *buffer(densified, 20000.0, Geodetic_curve::great_elliptic), wgs84(), nullptr));
}
