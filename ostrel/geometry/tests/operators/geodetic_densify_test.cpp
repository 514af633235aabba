// Geodetic and shape-preserving densification of whole geometries, directly
// and through operators 10310 and 10317: vertices against GeographicLib,
// pass-through objects, envelopes and segments, the antimeridian, rings,
// attributes along reversed segments, projected systems, the valid area,
// and the argument checks that run before any geometry is read.
#include "geodesy/geodetic_densify.h"

#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_geodetic_densify.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "spatial_reference/pe_coord_sys_value.h"
#include "../csv_fixture.h"
#include "../path_vertices.h"
#include "../polyline_paths.h"
#include "../thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using Pts = std::vector<Point_2D>;
using WEXO_Torvik_PE::PeCSTransformations;
using WEXO_Torvik_PE::PeDouble;
using WEXO_Torvik_PE::PeLineType;
using WEXO_Torvik_PE::PeProjcs;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double deg = pi / 180;
constexpr double a = 6378137.0;
constexpr double f = 1 / 298.257223563;
constexpr double e2 = f * (2 - f);

std::shared_ptr<Spatial_reference> wgs84()
{
  return Spatial_reference::create(4326);
}

std::shared_ptr<Multi_path> line(const std::vector<Pts>& paths)
{
  return std::make_shared<Polyline>(polyline(paths));
}

double geodesic(const Point_2D& p, const Point_2D& q, int type = 0)
{
  PeDouble d = 0;
  PeLineType::geodetic_distance(a, e2, p.x * deg, p.y * deg, q.x * deg, q.y * deg, &d, nullptr,
                                nullptr, type);
  return d;
}

std::shared_ptr<Multi_path> densify(const std::shared_ptr<Geom>& g, double length,
                                    Geodetic_curve::Type curve = Geodetic_curve::geodesic,
                                    std::shared_ptr<Spatial_reference> sr = wgs84())
{
  return std::dynamic_pointer_cast<Multi_path>(
      Operator_geodetic_densify_by_length::local()->execute(g, length, sr, curve, nullptr));
}

// Unprojects points of a projected reference to degrees.
Point_2D to_degrees(const std::shared_ptr<Spatial_reference>& sr, const Point_2D& p)
{
  double xy[1][2] = {{p.x, p.y}};
  const auto& impl = static_cast<const Spatial_reference_impl&>(*sr);
  PeCSTransformations::projToGeog(static_cast<PeProjcs*>(impl.get_value()->get_coord_sys()), 1, xy);
  return Point_2D(xy[0][0], xy[0][1]);
}

// A cursor that fails the test when it is read.
class Unread_cursor final : public Geometry_cursor {
public:
  std::shared_ptr<Geom> next() override
  {
    ADD_FAILURE() << "the input was read";
    return nullptr;
  }
  int get_geometry_ID() override { return -1; }
};

} // namespace

// Through the whole pipeline (GCS, continuity, folding) the vertices of a
// polyline in degrees are GeographicLib's, geodesic and rhumb line alike.
TEST(Geodetic_densify, polylines_follow_the_reference_lines)
{
  struct Segment_rows {
    Geodetic_curve::Type curve;
    Point_2D start, end;
    double max_length;
    Pts vertices;
  };
  std::map<std::string, Segment_rows> segments;
  // Segments across the antimeridian come back split there by the folding;
  // they have tests of their own.
  for (const auto& r : csv_fixture::read("geodensify_reference.csv")) {
    if (r[0] != "mid_latitudes")
      continue;
    auto& s = segments[r[0] + "/" + r[1]];
    s.curve = r[1] == "geodesic" ? Geodetic_curve::geodesic : Geodetic_curve::loxodrome;
    s.start = Point_2D(std::stod(r[2]), std::stod(r[3]));
    s.end = Point_2D(std::stod(r[4]), std::stod(r[5]));
    s.max_length = std::stod(r[6]);
    s.vertices.emplace_back(std::stod(r[8]), std::stod(r[9]));
  }
  ASSERT_EQ(segments.size(), 2u);
  for (const auto& [name, s] : segments) {
    SCOPED_TRACE(name);
    const auto out = densify(line({{s.start, s.end}}), s.max_length, s.curve);
    ASSERT_TRUE(out);
    const Pts got = vertices(*out);
    ASSERT_EQ(got.size(), s.vertices.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, s.vertices[i].x, 1e-9) << i;
      EXPECT_NEAR(got[i].y, s.vertices[i].y, 1e-9) << i;
    }
    EXPECT_EQ(got.front(), s.start);
    EXPECT_EQ(got.back(), s.end);
  }
}

TEST(Geodetic_densify, passes_points_and_empty_geometries_through)
{
  const std::vector<std::shared_ptr<Geom>> same = {
      std::make_shared<Point>(10, 20),
      std::make_shared<Multi_point>(),
      std::make_shared<Polyline>(),
      std::make_shared<Polygon>(),
  };
  auto mp = std::make_shared<Multi_point>();
  mp->add(Point_2D(0, 0));
  mp->add(Point_2D(50, 50));
  for (const auto& g : same)
    EXPECT_EQ(Operator_geodetic_densify_by_length::local()->execute(
                  g, 1e3, wgs84(), Geodetic_curve::geodesic, nullptr),
              g);
  EXPECT_EQ(Geodetic_densify::densify(mp, wgs84(), Geodetic_curve::loxodrome, 1e3, -1, nullptr),
            mp);
  EXPECT_EQ(thrown_message([] {
              Geodetic_densify::densify(nullptr, wgs84(), Geodetic_curve::geodesic, 1e3, -1,
                                        nullptr);
            }),
            "Geometry::Geodetic_densify::densify");
}

// An envelope becomes a densified polygon, a lone segment a densified
// polyline; a ring's closing edge is densified and its end, the ring's
// first vertex, not written twice.
TEST(Geodetic_densify, envelopes_segments_and_closing_edges)
{
  const auto from_envelope = densify(std::make_shared<Envelope>(Envelope_2D(0, 0, 10, 10)), 2e5);
  ASSERT_TRUE(from_envelope);
  EXPECT_EQ(from_envelope->get_geometry_type(), Geom::enum_polygon);
  const auto from_line = densify(std::make_shared<Line>(Point_2D(0, 0), Point_2D(0, 10)), 2e5);
  ASSERT_TRUE(from_line);
  EXPECT_EQ(from_line->get_geometry_type(), Geom::enum_polyline);
  EXPECT_EQ(from_line->get_point_count(), 7); // 1106 km in steps of at most 200 km

  const Pts ring = vertices(*from_envelope);
  EXPECT_NE(ring.front(), ring.back());
  // 1106 km up each meridian and about 1113 and 1096 km along the
  // geodesics between the corners: six steps on each side.
  EXPECT_EQ(ring.size(), 24u);
  int on_closing_edge = 0;
  for (const auto& p : ring)
    if (std::fabs(p.y) < 1e-12 && p.x > 0 && p.x < 10)
      ++on_closing_edge;
  EXPECT_EQ(on_closing_edge, 5);
  for (std::size_t i = 0; i < ring.size(); ++i)
    EXPECT_LE(geodesic(ring[i], ring[(i + 1) % ring.size()]), 2e5 * (1 + 1e-12)) << i;
}

// 170° to -170° goes the 20° way across the antimeridian, and the result is
// folded back into [-180, 180].
TEST(Geodetic_densify, crosses_the_antimeridian_the_short_way)
{
  const auto out = densify(line({{{170, 30}, {-170, 40}}}), 1e5);
  ASSERT_TRUE(out);
  const Pts got = vertices(*out);
  ASSERT_GT(got.size(), 15u);
  bool east = false, west = false;
  for (const auto& p : got) {
    EXPECT_GE(std::fabs(p.x), 170 - 1e-9) << p;
    EXPECT_LE(std::fabs(p.x), 180) << p;
    east = east || p.x > 179;
    west = west || p.x < -179;
  }
  EXPECT_TRUE(east && west);
  // The far end went through the unrolling and the folding back.
  EXPECT_EQ(got.front(), Point_2D(170, 30));
  EXPECT_NEAR(got.back().x, -170, 1e-12);
  EXPECT_EQ(got.back().y, 40);
}

// z and m of a new vertex come from the input segment at the vertex's share
// of the geodesic length, whichever way the segment runs.
TEST(Geodetic_densify, interpolates_attributes_along_the_segment)
{
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    Point_2D p(10, 10), q(30, 40);
    if (reversed)
      std::swap(p, q);
    auto in = line({{p, q}});
    in->add_attribute(Vertex_description::enum_z);
    in->set_attribute(Vertex_description::enum_z, 0, 0, reversed ? 100.0 : 0.0);
    in->set_attribute(Vertex_description::enum_z, 1, 0, reversed ? 0.0 : 100.0);
    const double s = geodesic(p, q);
    const auto out = densify(in, s / 3.5);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->get_point_count(), 5);
    for (int i = 0; i < 5; ++i) {
      const double z = out->get_attribute_as_dbl(Vertex_description::enum_z, i, 0);
      EXPECT_NEAR(z, reversed ? 100 - 25.0 * i : 25.0 * i, 1e-9) << i;
      EXPECT_NEAR(geodesic(p, out->get_xy(i)), s * i / 4, 1e-6) << i;
    }
  }
}

// In a projected reference the result stays in its coordinates and every
// edge, on the spheroid, is no longer than the limit.
TEST(Geodetic_densify, projected_geometries_come_back_projected)
{
  const auto utm = Spatial_reference::create(32632);
  const auto in =
      line({{{300000, 5000000}, {700000, 5400000}}, {{400000, 4500000}, {420000, 4500000}}});
  const auto out = densify(in, 2e4, Geodetic_curve::geodesic, utm);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->get_path_count(), 2);
  // 20 km of grid are a little more on the spheroid: two steps. The paths
  // may come back in either order.
  const Pts got = vertices(*out);
  int long_path = -1;
  for (int p = 0; p < 2; ++p) {
    const Point_2D first = got[out->get_path_start(p)], last = got[out->get_path_end(p) - 1];
    if (std::fabs(first.x - 300000) < 1e-6) {
      long_path = p;
      EXPECT_NEAR(last.x, 700000, 1e-6);
      EXPECT_NEAR(last.y, 5400000, 1e-6);
      EXPECT_GT(out->get_path_size(p), 25);
    } else {
      EXPECT_NEAR(first.x, 400000, 1e-6);
      EXPECT_NEAR(last.x, 420000, 1e-6);
      EXPECT_EQ(out->get_path_size(p), 3);
    }
  }
  ASSERT_GE(long_path, 0);
  for (int i = out->get_path_start(long_path) + 1; i < out->get_path_end(long_path); ++i)
    EXPECT_LE(geodesic(to_degrees(utm, got[i - 1]), to_degrees(utm, got[i])), 2e4 * (1 + 1e-9))
        << i;
}

// Shape-preserving: new vertices lie on the projected segment itself, and
// the great-elliptic chords between them keep within the deviation; a
// finer deviation gives more of them.
TEST(Geodetic_densify, shape_preserving_keeps_the_projected_line)
{
  const auto mercator = Spatial_reference::create(3857);
  const Point_2D p(-1e6, 1e6), q(4e6, 6e6);
  const auto in = line({{p, q}});
  int previous = 0;
  for (const double deviation : {1e4, 1e3, 1e2}) {
    SCOPED_TRACE(deviation);
    const auto out =
        std::dynamic_pointer_cast<Multi_path>(Operator_shape_preserving_densify::local()->execute(
            in, mercator, -1, deviation, 0, nullptr));
    ASSERT_TRUE(out);
    const Pts got = vertices(*out);
    EXPECT_EQ(got.front(), p);
    EXPECT_EQ(got.back(), q);
    EXPECT_GT(static_cast<int>(got.size()), previous + 1);
    previous = static_cast<int>(got.size());
    const Point_2D d = q - p;
    for (std::size_t i = 1; i + 1 < got.size(); ++i) {
      EXPECT_NEAR((got[i] - p).cross_product(d) / d.length(), 0.0, 1e-6) << i;
      EXPECT_GT((got[i] - got[i - 1]).dot_product(d), 0.0) << i;
    }
  }
}

// A polyline wholly outside a projected system's valid area comes back as
// an empty polyline, not as an empty polygon.
TEST(Geodetic_densify, outside_the_valid_area_gives_an_empty_geometry_of_the_input_kind)
{
  const auto utm = Spatial_reference::create(32632);
  const auto& impl = static_cast<const Spatial_reference_impl&>(*utm);
  const auto horizon = impl.get_value()->get_PCS_horizon();
  ASSERT_TRUE(horizon && !horizon->is_empty());
  Envelope_2D h;
  horizon->query_envelope(h);
  const double x = h.xmax + h.get_width(), y = h.get_center().y;
  const auto out = Operator_shape_preserving_densify::local()->execute(
      line({{{x, y}, {x + 1e5, y + 1e5}}}), utm, 1e3, -1, 0, nullptr);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->is_empty());
  EXPECT_EQ(out->get_geometry_type(), Geom::enum_polyline);
}

// The arguments are checked, in this order, before any geometry is read.
TEST(Geodetic_densify, operators_check_their_arguments_before_reading)
{
  const auto unread = std::make_shared<Unread_cursor>();
  const auto local = Spatial_reference::create_local();
  const auto wgs = wgs84();
  using Invalid = Wexo_ostrel::Common::Invalid_argument_exception;
  using Not_implemented = Wexo_ostrel::Common::Not_implemented_exception;
  const auto by_length = Operator_geodetic_densify_by_length::local();
  const auto shape = Operator_shape_preserving_densify::local();
  for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(by_length->execute(unread, bad, wgs, Geodetic_curve::geodesic, nullptr), Invalid);
  EXPECT_THROW(by_length->execute(unread, 1e3, local, Geodetic_curve::geodesic, nullptr), Invalid);
  EXPECT_THROW(by_length->execute(unread, 1e3, nullptr, Geodetic_curve::geodesic, nullptr),
               Invalid);
  EXPECT_EQ(thrown_message(
                [&] { by_length->execute(unread, 0.0, wgs, Geodetic_curve::geodesic, nullptr); }),
            "");

  EXPECT_THROW(shape->execute(unread, wgs, 1e3, 10, 1, nullptr), Not_implemented);
  EXPECT_THROW(shape->execute(unread, nullptr, 1e3, 10, 1, nullptr), Not_implemented);
  EXPECT_THROW(shape->execute(unread, nullptr, 1e3, 10, 0, nullptr), Invalid);
  EXPECT_THROW(shape->execute(unread, local, 1e3, 10, 0, nullptr), Invalid);
  EXPECT_THROW(shape->execute(unread, wgs, 0, -1, 0, nullptr), Invalid);
  EXPECT_NO_THROW(shape->execute(unread, wgs, 0, 10, 0, nullptr));
  EXPECT_NO_THROW(shape->execute(unread, wgs, 10, 0, 0, nullptr));
  EXPECT_EQ(thrown_message([&] { shape->execute(unread, wgs, 1e3, 10, 1, nullptr); }), "");
}

// The cursor hands out one result per input with the input's identifier.
TEST(Geodetic_densify, cursor_streams_with_identifiers)
{
  auto list = std::make_shared<std::vector<std::shared_ptr<Geom>>>();
  list->push_back(line({{{0, 0}, {0, 5}}}));
  list->push_back(std::make_shared<Point>(1, 1));
  auto cursor = Operator_geodetic_densify_by_length::local()->execute(
      std::make_shared<Simple_geometry_cursor>(list), 1e5, wgs84(), Geodetic_curve::geodesic,
      nullptr);
  EXPECT_EQ(cursor->get_geometry_ID(), -1);
  const auto first = cursor->next();
  ASSERT_TRUE(first);
  EXPECT_EQ(cursor->get_geometry_ID(), 0);
  EXPECT_EQ(static_cast<const Multi_path&>(*first).get_point_count(), 7);
  EXPECT_EQ(cursor->next(), (*list)[1]);
  EXPECT_EQ(cursor->get_geometry_ID(), 1);
  EXPECT_FALSE(cursor->next());
}
