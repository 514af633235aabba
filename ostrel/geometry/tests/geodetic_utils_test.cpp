// Geodetic moves, distances and figures against GeographicLib's tools (the
// fixtures in tests/data/extender_reference.csv), and the counts callers
// ask for, down to the ones that cannot be stored.
#include "geodesy/geodetic_utils.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/operators/operator_project.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "csv_fixture.h"
#include "thrown_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180.0;
// 1e-9 radians, in degrees.
constexpr double vertex_tolerance = 1e-9 / deg;
constexpr double wgs84_a = 6378137.0;
constexpr double wgs84_f = 1.0 / 298.257223563;
constexpr double wgs84_e2 = wgs84_f * (2.0 - wgs84_f);

using Rows = std::vector<std::vector<std::string>>;

Rows fixture_rows(const std::string& kind)
{
  Rows out;
  for (auto& row : csv_fixture::read_rows("extender_reference.csv", ',', false))
    if (row[0] == kind)
      out.push_back(row);
  return out;
}

double num(const std::string& s)
{
  return std::stod(s);
}

// The pairs of the inverse fixture as (lon, lat) starts and ends.
void inverse_fixture_pairs(std::vector<Point_2D>& from, std::vector<Point_2D>& to)
{
  for (const auto& r : fixture_rows("inverse")) {
    from.emplace_back(num(r[2]), num(r[1]));
    to.emplace_back(num(r[4]), num(r[3]));
  }
}

// "lat lon;lat lon;..." as (lon, lat) points.
std::vector<Point_2D> lat_lon_list(const std::string& s)
{
  std::vector<Point_2D> out;
  std::stringstream ss(s);
  std::string pair;
  while (std::getline(ss, pair, ';')) {
    std::stringstream ps(pair);
    double lat, lon;
    ps >> lat >> lon;
    out.emplace_back(lon, lat);
  }
  return out;
}

Geom::Geometry_type type_named(const std::string& name)
{
  if (name == "polygon")
    return Geom::enum_polygon;
  if (name == "polyline")
    return Geom::enum_polyline;
  return Geom::enum_multi_point;
}

// Longitudes compared across the antimeridian.
double longitude_gap(double a, double b)
{
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

double angle_gap(double a, double b)
{
  const double d = std::fmod(std::fabs(a - b), 2 * pi);
  return std::min(d, 2 * pi - d);
}

void expect_near_lon_lat(const Point_2D& got, const Point_2D& want)
{
  EXPECT_NEAR(got.y, want.y, vertex_tolerance);
  // Meridians converge: compare longitudes as distances along the parallel.
  EXPECT_LE(longitude_gap(got.x, want.x) * std::cos(want.y * deg), vertex_tolerance)
      << got.x << " against " << want.x;
}

std::vector<Point_2D> vertices_of(const Geom& g)
{
  const auto& mv = static_cast<const Multi_vertex_geometry&>(g);
  std::vector<Point_2D> out;
  for (int i = 0; i < mv.get_point_count(); ++i)
    out.push_back(mv.get_xy(i));
  return out;
}

void expect_vertices_near(const Geom& g, const std::vector<Point_2D>& want)
{
  const std::vector<Point_2D> got = vertices_of(g);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    expect_near_lon_lat(got[i], want[i]);
  }
}

int vertex_count(const std::shared_ptr<Geom>& g)
{
  return static_cast<const Multi_vertex_geometry&>(*g).get_point_count();
}

const std::shared_ptr<Spatial_reference>& wgs84()
{
  static const std::shared_ptr<Spatial_reference> sr = Spatial_reference::create(4326);
  return sr;
}

} // namespace

TEST(Geodetic_utils, moves_match_the_direct_problem)
{
  const Rows rows = fixture_rows("move");
  ASSERT_GE(rows.size(), 5u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r[1] + " " + r[2]);
    Point_2D p(num(r[2]), num(r[1]));
    EXPECT_EQ(Geodetic_utils::move_points_by_distance(wgs84(), &p, 1, num(r[4]), num(r[3]) * deg,
                                                      Geodetic_curve::geodesic),
              1u);
    expect_near_lon_lat(p, Point_2D(num(r[6]), num(r[5])));
  }
  // More points than one internal batch in one call, a NaN among them,
  // which stays NaN.
  const auto& r = rows[0];
  std::vector<Point_2D> many(250, Point_2D(num(r[2]), num(r[1])));
  many[117].set_NAN();
  Geodetic_utils::move_points_by_distance(wgs84(), many.data(), many.size(), num(r[4]),
                                          num(r[3]) * deg, Geodetic_curve::geodesic);
  for (std::size_t i = 0; i < many.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 117)
      EXPECT_TRUE(many[i].is_NAN());
    else
      expect_near_lon_lat(many[i], Point_2D(num(r[6]), num(r[5])));
  }
}

TEST(Geodetic_utils, distance_and_azimuths_match_the_inverse_problem)
{
  for (const auto& r : fixture_rows("inverse")) {
    SCOPED_TRACE(r[1] + " " + r[2] + " " + r[3] + " " + r[4]);
    double az = -1, back = -1;
    const double d = Geodetic_utils::calculate_distance_and_azimuth(
        wgs84(), Point_2D(num(r[2]), num(r[1])), Point_2D(num(r[4]), num(r[3])),
        Geodetic_curve::geodesic, az, back);
    const double want = num(r[5]);
    EXPECT_NEAR(d, want, 1e-9 * want + 1e-9);
    if (want == 0.0)
      continue;
    EXPECT_LE(angle_gap(az, num(r[6]) * deg), 1e-9);
    // The back azimuth looks from the second point towards the first.
    EXPECT_LE(angle_gap(back, num(r[7]) * deg + pi), 1e-9);
  }
}

// A batch gives each pair what measuring it alone gives, bit for bit,
// also when one point of the batch cannot be brought into the geographic
// system (that pair alone gets NaN).
TEST(Geodetic_utils, a_batch_of_distances_matches_the_pairs_alone)
{
  const auto mercator = Spatial_reference::create(3857);
  struct Case {
    const char* name;
    std::shared_ptr<Spatial_reference> sr;
    std::vector<Point_2D> from;
    std::vector<Point_2D> to;
  };
  std::vector<Case> cases;
  Case geographic{"inverse fixture", wgs84(), {}, {}};
  inverse_fixture_pairs(geographic.from, geographic.to);
  cases.push_back(geographic);
  cases.push_back({"web mercator, one point nowhere",
                   mercator,
                   {{0.0, 0.0}, {1e30, 1e30}, {-2e6, 5e6}, {10.0, 30.0}},
                   {{12.5, 20.0}, {0.0, 0.0}, {-2e6 + 150.0, 5e6 - 80.0}, {10.0, 30.0}}});
  cases.push_back({"empty", mercator, {}, {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> distances(c.from.size(), -1.0), azimuths(c.from.size(), -1.0);
    Geodetic_utils::calculate_distances(c.sr, c.from.data(), c.to.data(), c.from.size(),
                                        Geodetic_curve::geodesic, distances.data(),
                                        azimuths.data());
    std::size_t not_measured = 0;
    for (std::size_t i = 0; i < c.from.size(); ++i) {
      SCOPED_TRACE(i);
      double az = std::numeric_limits<double>::quiet_NaN(), back = 0.0;
      const double d = Geodetic_utils::calculate_distance_and_azimuth(
          c.sr, c.from[i], c.to[i], Geodetic_curve::geodesic, az, back);
      if (std::isnan(d)) {
        ++not_measured;
        EXPECT_TRUE(std::isnan(distances[i]));
        continue;
      }
      EXPECT_EQ(distances[i], d);
      EXPECT_EQ(azimuths[i], az);
    }
    // Only the pair with the point nowhere.
    EXPECT_EQ(not_measured, c.sr == mercator && !c.from.empty() ? 1u : 0u);
  }
  // Without azimuths wanted, the distances are the same.
  const Case& c = cases[0];
  std::vector<double> distances(c.from.size());
  Geodetic_utils::calculate_distances(c.sr, c.from.data(), c.to.data(), c.from.size(),
                                      Geodetic_curve::geodesic, distances.data(), nullptr);
  double az = 0.0, back = 0.0;
  EXPECT_EQ(distances.back(),
            Geodetic_utils::calculate_distance_and_azimuth(c.sr, c.from.back(), c.to.back(),
                                                           Geodetic_curve::geodesic, az, back));
  EXPECT_THROW(Geodetic_utils::calculate_distances(c.sr, c.from.data(), c.to.data(), 1,
                                                   Geodetic_curve::shape_preserving,
                                                   distances.data(), nullptr),
               Common::Not_implemented_exception);
}

// A pair is left unmeasured only when it is certainly beyond its limit:
// at its own distance every pair is measured as the batch measures it
// (long lines of the inverse fixture, where the straight line through the
// spheroid is far shorter, and short ones, where it is nearly as long);
// a millimetre short of it a short pair is left out.
TEST(Geodetic_utils, distances_within_limits_leave_out_only_pairs_beyond_them)
{
  struct Case {
    const char* name;
    std::shared_ptr<Spatial_reference> sr;
    std::vector<Point_2D> from;
    std::vector<Point_2D> to;
    bool short_pairs;
  };
  std::vector<Case> cases;
  Case geographic{"inverse fixture", wgs84(), {}, {}, false};
  inverse_fixture_pairs(geographic.from, geographic.to);
  cases.push_back(geographic);
  cases.push_back({"web mercator, metres to a hundred metres",
                   Spatial_reference::create(3857),
                   {{0.0, 0.0}, {-2e6, 5e6}, {1.2e7, -8e6}, {10.0, 30.0}},
                   {{12.5, 20.0}, {-2e6 + 70.0, 5e6 - 80.0}, {1.2e7 + 0.5, -8e6}, {10.0, 31.0}},
                   true});
  cases.push_back({"geographic, a few metres near a pole",
                   wgs84(),
                   {{0.0, 89.9999}, {179.9999, -45.0}},
                   {{90.0, 89.99995}, {-179.9999, -45.00001}},
                   true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.from.size();
    std::vector<double> exact(n);
    Geodetic_utils::calculate_distances(c.sr, c.from.data(), c.to.data(), n,
                                        Geodetic_curve::geodesic, exact.data(), nullptr);
    std::vector<double> within(n, -1.0);
    Geodetic_utils::calculate_distances_within(
        c.sr, c.from.data(), c.to.data(), n, Geodetic_curve::geodesic, exact.data(), within.data());
    for (std::size_t i = 0; i < n; ++i)
      EXPECT_EQ(within[i], exact[i]) << i;
    if (!c.short_pairs)
      continue;
    std::vector<double> shorter(n);
    for (std::size_t i = 0; i < n; ++i)
      shorter[i] = exact[i] - 1e-3;
    Geodetic_utils::calculate_distances_within(c.sr, c.from.data(), c.to.data(), n,
                                               Geodetic_curve::geodesic, shorter.data(),
                                               within.data());
    for (std::size_t i = 0; i < n; ++i)
      EXPECT_EQ(within[i], std::numeric_limits<double>::infinity()) << i;
  }
}

TEST(Geodetic_utils, moves_and_distances_in_a_projected_system)
{
  // UTM 33N: a move there is the geographic move brought back into UTM.
  const auto utm = Spatial_reference::create(32633);
  const auto to_utm = Projection_transformation::create(wgs84(), utm);
  const auto project = Operator_project::local();
  const Point_2D start_lon_lat(15.0, 50.0);
  Point_2D start;
  ASSERT_EQ(project->transform(to_utm, &start_lon_lat, 1, &start), 1);

  Point_2D moved_lon_lat = start_lon_lat;
  Geodetic_utils::move_points_by_distance(wgs84(), &moved_lon_lat, 1, 25000, 1.0,
                                          Geodetic_curve::geodesic);
  Point_2D want;
  ASSERT_EQ(project->transform(to_utm, &moved_lon_lat, 1, &want), 1);
  Point_2D p = start;
  EXPECT_EQ(
      Geodetic_utils::move_points_by_distance(utm, &p, 1, 25000, 1.0, Geodetic_curve::geodesic),
      1u);
  EXPECT_NEAR(p.x, want.x, 1e-6);
  EXPECT_NEAR(p.y, want.y, 1e-6);

  double az = 0, back = 0;
  EXPECT_NEAR(Geodetic_utils::calculate_distance_and_azimuth(utm, start, p,
                                                             Geodetic_curve::geodesic, az, back),
              25000.0, 1e-6);
  EXPECT_NEAR(az, 1.0, 1e-9);

  // Shape-preserving moves and distances are not worked out here.
  EXPECT_THROW(
      Geodetic_utils::move_points_by_distance(utm, &p, 1, 1, 0, Geodetic_curve::shape_preserving),
      Common::Not_implemented_exception);
  EXPECT_THROW(Geodetic_utils::calculate_distance_and_azimuth(
                   utm, start, p, Geodetic_curve::shape_preserving, az, back),
               Common::Not_implemented_exception);
}

TEST(Geodetic_utils, ellipse_vertices_match_the_equidistant_plane)
{
  const Rows rows = fixture_rows("ellipse");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    SCOPED_TRACE(r[1] + " at " + r[2] + " " + r[3]);
    const std::shared_ptr<Geom> g = Geodetic_utils::construct_geodesic_ellipse(
        type_named(r[1]), wgs84(), Point_2D(num(r[3]), num(r[2])), num(r[4]), num(r[5]),
        num(r[6]) * deg, static_cast<std::uint64_t>(num(r[7])), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->get_geometry_type(), type_named(r[1]));
    expect_vertices_near(*g, lat_lon_list(r[8]));
  }
}

TEST(Geodetic_utils, sector_vertices_match_the_equidistant_plane)
{
  const Rows rows = fixture_rows("sector");
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    SCOPED_TRACE(r[1] + " at " + r[2] + " " + r[3]);
    const std::shared_ptr<Geom> g = Geodetic_utils::construct_geodesic_sector(
        type_named(r[1]), wgs84(), Point_2D(num(r[3]), num(r[2])), num(r[4]), num(r[5]),
        num(r[6]) * deg, num(r[7]) * deg, num(r[8]) * deg, static_cast<std::uint64_t>(num(r[9])),
        static_cast<std::uint64_t>(num(r[10])), nullptr);
    ASSERT_NE(g, nullptr);
    expect_vertices_near(*g, lat_lon_list(r[11]));
  }
}

TEST(Geodetic_utils, figure_counts_from_segment_lengths)
{
  const Point_2D centre(-75, 40);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Ellipse_case {
    Geom::Geometry_type type;
    double semi_1, semi_2, max_segment;
    std::uint64_t max_count;
    int vertices;
  };
  // floor(1000^2 / 500 * 2 pi / 100 + 0.5) = 126; estimates of NaN, of 0
  // or less and under 10 give the minimum of 10.
  for (const Ellipse_case& c :
       {Ellipse_case{Geom::enum_polygon, 1000, 500, 100, 2147483647, 126},
        Ellipse_case{Geom::enum_polyline, 500, 1000, 100, 2147483647, 127},
        Ellipse_case{Geom::enum_multi_point, 1000, 500, 100, 2147483647, 126},
        Ellipse_case{Geom::enum_polygon, 1000, 500, 100, 50, 50},
        Ellipse_case{Geom::enum_polygon, 1000, 500, 10000, 2147483647, 10},
        Ellipse_case{Geom::enum_polygon, 1000, 500, -100, 2147483647, 10},
        Ellipse_case{Geom::enum_polygon, 1000, 500, nan, 2147483647, 10},
        Ellipse_case{Geom::enum_polygon, 1000, 0, 100, 64, 64}}) {
    SCOPED_TRACE(testing::Message()
                 << c.type << " " << c.semi_1 << " " << c.semi_2 << " " << c.max_segment);
    EXPECT_EQ(
        vertex_count(Geodetic_utils::construct_geodesic_ellipse2(
            c.type, wgs84(), centre, c.semi_1, c.semi_2, 0.3, c.max_segment, c.max_count, nullptr)),
        c.vertices);
  }
  struct Sector_case {
    Geom::Geometry_type type;
    double max_segment, angle;
    std::uint64_t max_count;
    int vertices;
  };
  // Semi-axes 2000 and 1000: k = floor(4000 angle / L + 0.5), r = 2000 / L,
  // each at least 10; k + 2r - 3 vertices, k + 2r - 2 as a polyline. Over
  // the limit N, r takes its share N r / (k + r) and k the rest.
  for (const Sector_case& c :
       {Sector_case{Geom::enum_polygon, 100, pi / 2, 2147483647, 63 + 40 - 3},
        Sector_case{Geom::enum_polyline, 100, pi / 2, 2147483647, 63 + 40 - 2},
        Sector_case{Geom::enum_multi_point, 100, pi / 2, 2147483647, 63 + 40 - 3},
        Sector_case{Geom::enum_polygon, 100, 7.0, 2147483647, 251 + 40 - 3},
        Sector_case{Geom::enum_polygon, 1e6, pi / 2, 2147483647, 10 + 20 - 3},
        Sector_case{Geom::enum_polygon, nan, pi / 2, 60, 30 + 60 - 3},
        Sector_case{Geom::enum_polygon, 100, pi / 2, 50, 36 + 28 - 3}}) {
    SCOPED_TRACE(testing::Message()
                 << c.type << " " << c.max_segment << " " << c.angle << " " << c.max_count);
    EXPECT_EQ(vertex_count(Geodetic_utils::construct_geodesic_sector2(
                  c.type, wgs84(), centre, 2000, 1000, 0.0, 0.5, c.angle, c.max_segment,
                  c.max_count, nullptr)),
              c.vertices);
  }
}

TEST(Geodetic_utils, figure_counts_for_semi_axes_whose_square_overflows)
{
  // A circle of radius R in steps of R / 10 takes 63 vertices at any R, a
  // quarter sector 16 on its arc; from about 1.3e154 on R^2 is infinite,
  // and the count was taken as the limit, past what can be stored (or, at
  // the public API's cap, a billion vertices whose copy overflowed). What
  // the projection keeps of such a figure stays of that order.
  const Point_2D centre(-75, 40);
  for (const double radius : {1.4e154, 1e200, 1e300, 1.7e308}) {
    SCOPED_TRACE(radius);
    EXPECT_LT(vertex_count(Geodetic_utils::construct_geodesic_ellipse2(
                  Geom::enum_polygon, wgs84(), centre, radius, radius, 0.0, radius / 10, 2147483647,
                  nullptr)),
              200);
    EXPECT_LT(vertex_count(Geodetic_utils::construct_geodesic_sector2(
                  Geom::enum_polygon, wgs84(), centre, radius, radius, 0.0, 0.5, pi / 2,
                  radius / 10, 2147483647, nullptr)),
              200);
  }
}

TEST(Geodetic_utils, figure_counts_whose_first_product_overflows)
{
  // Semi-axes whose square stays finite while the square over the minor
  // axis or its product with the angle does not: the count of these flat
  // ellipses in very long steps is a handful (13 for 1e154 and 0.5 in
  // steps of 1e308 m), where it was taken as the limit, past what can be
  // stored. So is that of a metre's ellipse whose minor axis lies among
  // the denormals (63 for 1e-309 m in steps of 1e308 m), where the ratio
  // of the axes overflows as well.
  const Point_2D centre(-75, 40);
  const struct {
    double major, minor, step;
  } cases[] = {{1e154, 0.5, 1e308},
               {1.3e154, 1e-3, 1e308},
               {1e154, 1.0, 1e308},
               {1.0, 1e-309, 1e308},
               {1e-5, 4e-320, 1.5e308}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << " " << c.minor << " " << c.step);
    EXPECT_LT(vertex_count(Geodetic_utils::construct_geodesic_ellipse2(
                  Geom::enum_polygon, wgs84(), centre, c.major, c.minor, 0.0, c.step, 2147483647,
                  nullptr)),
              200);
    EXPECT_LT(vertex_count(Geodetic_utils::construct_geodesic_sector2(
                  Geom::enum_polygon, wgs84(), centre, c.major, c.minor, 0.0, 0.5, pi / 2, c.step,
                  2147483647, nullptr)),
              200);
  }
}

TEST(Geodetic_utils, figure_shapes)
{
  const Point_2D centre(10, 50);
  // Swapped semi-axes make the same figure; a polyline closes on its start.
  const auto a = Geodetic_utils::construct_geodesic_ellipse(Geom::enum_polyline, wgs84(), centre,
                                                            3000, 1000, 0.2, 30, nullptr);
  const auto b = Geodetic_utils::construct_geodesic_ellipse(Geom::enum_polyline, wgs84(), centre,
                                                            -1000, 3000, 0.2, 30, nullptr);
  const std::vector<Point_2D> va = vertices_of(*a);
  EXPECT_EQ(va, vertices_of(*b));
  ASSERT_EQ(va.size(), 31u);
  EXPECT_EQ(va.front(), va.back());

  // Every ellipse vertex of a circle lies at its radius from the centre.
  const auto circle = Geodetic_utils::construct_geodesic_ellipse(
      Geom::enum_multi_point, wgs84(), centre, 5000, 5000, 0, 16, nullptr);
  for (const Point_2D& p : vertices_of(*circle)) {
    double az, back;
    EXPECT_NEAR(Geodetic_utils::calculate_distance_and_azimuth(wgs84(), centre, p,
                                                               Geodetic_curve::geodesic, az, back),
                5000.0, 1e-6);
  }

  // A zero sector angle puts every arc vertex on the start direction; a
  // polyline sector ends on its first vertex, a polygon does not repeat it.
  const auto flat = Geodetic_utils::construct_geodesic_sector(
      Geom::enum_polyline, wgs84(), centre, 2000, 1000, 0, 0.7, 0.0, 12, 10, nullptr);
  const std::vector<Point_2D> vf = vertices_of(*flat);
  ASSERT_EQ(vf.size(), 12u + 20 - 2);
  for (int i = 1; i < 12; ++i)
    EXPECT_EQ(vf[i], vf[0]) << i;
  EXPECT_EQ(vf.front(), vf.back());
  const auto wedge = Geodetic_utils::construct_geodesic_sector(
      Geom::enum_polygon, wgs84(), centre, 2000, 1000, 0, 0.7, 1.0, 12, 10, nullptr);
  const std::vector<Point_2D> vw = vertices_of(*wedge);
  ASSERT_EQ(vw.size(), 12u + 20 - 3);
  EXPECT_NE(vw.front(), vw.back());
  // The centre is the vertex after the arc and the way back.
  EXPECT_NEAR(vw[12 + 8].x, centre.x, 1e-12);
  EXPECT_NEAR(vw[12 + 8].y, centre.y, 1e-12);
  // An angle past a full turn is one full turn.
  EXPECT_EQ(vertices_of(*Geodetic_utils::construct_geodesic_sector(
                Geom::enum_polygon, wgs84(), centre, 2000, 1000, 0, 0.7, 9.0, 12, 10, nullptr)),
            vertices_of(*Geodetic_utils::construct_geodesic_sector(
                Geom::enum_polygon, wgs84(), centre, 2000, 1000, 0, 0.7, 2 * pi, 12, 10, nullptr)));
}

TEST(Geodetic_utils, refusals_keep_their_messages)
{
  const Point_2D c(10, 50);
  const auto local = Spatial_reference::create_local();
  EXPECT_EQ(thrown_message([&] {
              Geodetic_utils::construct_geodesic_ellipse2(Geom::enum_polygon, wgs84(), c, 1, 1, 0,
                                                          1, 0, nullptr);
            }),
            "max_point_count");
  EXPECT_EQ(thrown_message([&] {
              Geodetic_utils::construct_geodesic_sector2(Geom::enum_polygon, wgs84(), c, 1, 1, 0, 0,
                                                         1, 1, 0, nullptr);
            }),
            "max_point_count");
  EXPECT_EQ(thrown_message([&] {
              Geodetic_utils::construct_geodesic_sector(Geom::enum_polygon, local, c, 1, 1, 0, 0, 1,
                                                        10, 10, nullptr);
            }),
            "construct_geodesic_sector: local sr");
  EXPECT_THROW(Geodetic_utils::construct_geodesic_ellipse(Geom::enum_polygon, local, c, 1, 1, 0, 10,
                                                          nullptr),
               Common::Invalid_argument_exception);

  // A centre that does not unproject: far outside the world in web mercator.
  const auto mercator = Spatial_reference::create(3857);
  const Point_2D nowhere(1e30, 1e30);
  EXPECT_EQ(thrown_message([&] {
              Geodetic_utils::construct_geodesic_ellipse(Geom::enum_polygon, mercator, nowhere, 1,
                                                         1, 0, 10, nullptr);
            }),
            "construct_geodesic_ellipse: center point is outside the horizon");
  EXPECT_EQ(thrown_message([&] {
              Geodetic_utils::construct_geodesic_sector(Geom::enum_polygon, mercator, nowhere, 1, 1,
                                                        0, 0, 1, 10, 10, nullptr);
            }),
            "construct_geodesic_sector: center point is outside the horizon");
}

TEST(Geodetic_utils, counts_that_cannot_be_stored_fail_before_building)
{
  // What the public API passes, with a zero semi-axis or a segment length
  // of zero: counts of the order of 2^31 vertices, which used to be turned
  // into int and reserved unchecked. They fail as allocation failures.
  const Point_2D c(10, 50);
  const std::uint64_t api_max = 2147483647;
  EXPECT_THROW(Geodetic_utils::construct_geodesic_ellipse2(Geom::enum_polygon, wgs84(), c, 1000, 0,
                                                           0, 100, api_max, nullptr),
               std::bad_alloc);
  EXPECT_THROW(Geodetic_utils::construct_geodesic_ellipse2(Geom::enum_polyline, wgs84(), c, 1000,
                                                           500, 0, 0, api_max, nullptr),
               std::bad_alloc);
  EXPECT_THROW(Geodetic_utils::construct_geodesic_sector2(Geom::enum_polygon, wgs84(), c, 1000, 500,
                                                          0, 0, 1, 0, api_max, nullptr),
               std::bad_alloc);
  EXPECT_THROW(Geodetic_utils::construct_geodesic_sector(
                   Geom::enum_polygon, wgs84(), c, 1000, 500, 0, 0, 1,
                   std::numeric_limits<std::uint64_t>::max(), 10, nullptr),
               std::bad_alloc);
  EXPECT_THROW(Geodetic_utils::construct_geodesic_sector(Geom::enum_polygon, wgs84(), c, 1000, 500,
                                                         0, 0, 1, 10, std::uint64_t(1) << 63,
                                                         nullptr),
               std::bad_alloc);
  // A polyline's closing vertex counts too.
  EXPECT_THROW(Geodetic_utils::construct_geodesic_ellipse(Geom::enum_polyline, wgs84(), c, 1, 1, 0,
                                                          Geodetic_utils::max_figure_point_count,
                                                          nullptr),
               std::bad_alloc);
}

TEST(Geodetic_utils, densified_runs_between_two_points)
{
  // 1000 m along the equator from longitude 0.
  const double lon = 1000.0 / wgs84_a;
  const Point_2D p1(0, 0), p2(lon, 0);
  const double b = wgs84_a * (1 - wgs84_f);
  Point_2D out[8];
  const Point_2D untouched(-7, -7);
  std::fill(out, out + 8, untouched);
  EXPECT_EQ(Geodetic_utils::geodetic_densify_by_length(wgs84_a, b, p1, p2, Geodetic_curve::geodesic,
                                                       300, nullptr, 8),
            5);
  EXPECT_EQ(Geodetic_utils::geodetic_densify_by_length(wgs84_a, b, p1, p2, Geodetic_curve::geodesic,
                                                       300, out, 4),
            5);
  EXPECT_EQ(out[0], untouched); // too small a buffer: nothing written
  ASSERT_EQ(Geodetic_utils::geodetic_densify_by_length(wgs84_a, b, p1, p2, Geodetic_curve::geodesic,
                                                       300, out, 8),
            5);
  EXPECT_EQ(out[0], p1);
  EXPECT_EQ(out[4], p2);
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(out[i].x, lon * i / 4, 1e-15) << i;
    EXPECT_NEAR(out[i].y, 0.0, 1e-15) << i;
  }
  EXPECT_EQ(out[5], untouched);
  // A limit at least the distance gives the two points; NaN gives them too;
  // a limit of 0 asks for more points than an int counts.
  EXPECT_EQ(Geodetic_utils::geodetic_densify_by_length(wgs84_a, b, p1, p2,
                                                       Geodetic_curve::loxodrome, 5000, out, 8),
            2);
  EXPECT_EQ(out[1], p2);
  EXPECT_EQ(Geodetic_utils::geodetic_densify_by_length(wgs84_a, b, p1, p2, Geodetic_curve::geodesic,
                                                       std::numeric_limits<double>::quiet_NaN(),
                                                       nullptr, 8),
            2);
  EXPECT_EQ(Geodetic_utils::geodetic_densify_by_length(wgs84_a, b, p1, p2, Geodetic_curve::geodesic,
                                                       0, nullptr, 8),
            -1);
}

TEST(Geodetic_utils, distance_to_the_antipode)
{
  // GeodSolve -i 0 0 0 180: over a pole, 20003931.458625447 m.
  EXPECT_NEAR(distance_to_antipode_(wgs84_a, wgs84_e2, Point_2D(0, 0)), 20003931.458625447, 1e-6);
  EXPECT_NEAR(distance_to_antipode_(wgs84_a, wgs84_e2, Point_2D(10 * deg, 30 * deg)),
              20003931.458625447, 1e-6);
}
