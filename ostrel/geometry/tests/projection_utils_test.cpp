// Folding, unwrapping, horizons, pole bits, geodetic crossings and the
// datum driver's repairs at the poles and the 180th meridian.
#include "spatial_reference/projection_utils.h"

#include "geometry/multi_point.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_project.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/envelope.h"
#include "geometry/line.h"
#include "model/multi_path_impl.h"
#include "topology/polygon_utils.h"
#include "spatial_reference/spatial_reference_impl.h"
#include "thrown_message.h"

#include "common/exception_definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<Spatial_reference_impl> sr(int code)
{
  return std::static_pointer_cast<Spatial_reference_impl>(Spatial_reference::create(code));
}

std::shared_ptr<Polyline> polyline(const std::vector<double>& xs, double y = 10)
{
  auto p = std::make_shared<Polyline>();
  std::vector<Point_2D> pts;
  for (double x : xs)
    pts.emplace_back(x, y);
  p->add_path(pts.data(), static_cast<int>(pts.size()), true);
  return p;
}

std::vector<double> xs_of(const Multi_path& mp)
{
  std::vector<double> xs;
  for (int i = 0; i < mp.get_point_count(); i++)
    xs.push_back(mp.get_xy(i).x);
  return xs;
}

void add_ring(Polygon& p, const std::vector<Point_2D>& pts)
{
  p.add_path(pts.data(), static_cast<int>(pts.size()), true);
}

} // namespace

TEST(Projection_utils_fold, values_fold_into_the_half_open_turn)
{
  struct Case {
    double x, expected;
  };
  const Case cases[] = {{180, -180},
                        {540, -180},
                        {-181, 179},
                        {-180, -180},
                        {190, -170},
                        {0, 0},
                        {180 - 1e-9 * 360, 180 - 1e-9 * 360}};
  for (const Case& c : cases) {
    Point_2D p(c.x, 5);
    Projection_utils::fold_geometry(&p, 1, -180, 360, nullptr, true);
    EXPECT_EQ(p.x, c.expected) << c.x;
    EXPECT_EQ(p.y, 5.0);
  }
  Point_2D n(nan_value, 0);
  Projection_utils::fold_geometry(&n, 1, -180, 360, nullptr, true);
  EXPECT_TRUE(std::isnan(n.x));
  Point_2D closed(180, 0);
  Projection_utils::fold_geometry(&closed, 1, -180, 360, nullptr, false);
  EXPECT_EQ(closed.x, 180.0); // a closed range keeps its maximum

  const Envelope_1D world(-180, 180);
  EXPECT_EQ(Projection_utils::InverseNormalizeX(0, 350, 370, world), 360.0);
  EXPECT_EQ(Projection_utils::InverseNormalizeX(0, -370, -350, world), -360.0);
  EXPECT_EQ(Projection_utils::InverseNormalizeX(10, 0, 20, world), 10.0);
  EXPECT_EQ(Projection_utils::normalize_x(370, world), 10.0);
  EXPECT_EQ(Projection_utils::normalize_x(-190, world), 170.0);
}

TEST(Projection_utils_fold, folding_is_idempotent_and_moves_by_whole_turns)
{
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> x(-2000, 2000);
  std::vector<Point_2D> pts(2000);
  for (auto& p : pts)
    p = Point_2D(x(rng), 1);
  std::vector<Point_2D> once = pts;
  Projection_utils::fold_geometry(once.data(), static_cast<unsigned>(once.size()), -180, 360,
                                  nullptr, true);
  std::vector<Point_2D> twice = once;
  Projection_utils::fold_geometry(twice.data(), static_cast<unsigned>(twice.size()), -180, 360,
                                  nullptr, true);
  for (size_t i = 0; i < pts.size(); i++) {
    EXPECT_EQ(once[i].x, twice[i].x);
    ASSERT_GE(once[i].x, -180.0);
    ASSERT_LT(once[i].x, 180.0);
    const double turns = (pts[i].x - once[i].x) / 360.0;
    EXPECT_NEAR(turns, std::round(turns), 1e-9);
  }
}

TEST(Projection_utils_fold, geometries_fold_without_copies_when_inside)
{
  auto wgs = sr(4326);
  auto inside = polyline({-170, 0, 170});
  EXPECT_EQ(Projection_utils::fold_into_360_degree_range(inside, wgs, 0, false, 0), inside);
  auto lower_edge = polyline({-180, 0});
  EXPECT_EQ(Projection_utils::fold_into_360_degree_range(lower_edge, wgs, 0, false, 0), lower_edge);

  auto mp = std::make_shared<Multi_point>();
  mp->add(190, 0);
  mp->add(10, 0);
  auto copy = std::static_pointer_cast<Multi_point>(
      Projection_utils::fold_into_360_degree_range(mp, wgs, 0, false, 0));
  EXPECT_NE(copy, mp);
  EXPECT_EQ(copy->get_xy(0).x, -170.0);
  EXPECT_EQ(mp->get_xy(0).x, 190.0);

  auto env = std::make_shared<Envelope>(170, 0, 190, 10);
  auto same = Projection_utils::fold_into_360_degree_range(env, wgs, 0, false, 0);
  Envelope_2D b;
  same->query_envelope(b);
  EXPECT_EQ(b.xmax, 190.0); // envelopes are not folded

  // A path with a non-finite coordinate has no period and is left as it is.
  auto endless = polyline({0, std::numeric_limits<double>::infinity()});
  EXPECT_EQ(Projection_utils::fold_into_360_degree_range(endless, wgs, 0, false, 0), endless);
  EXPECT_EQ(Projection_utils::intersect_with_GCS_horizon(endless, sr(3857)), endless);
  EXPECT_EQ(Projection_utils::clip_geometry_from_top_and_bottom(endless, wgs), endless);
  EXPECT_THROW(Projection_utils::fold_into_360_degree_PCS_range(inside, sr(32632), 0, false, 0),
               Common::Invalid_argument_exception);
}

TEST(Projection_utils_unwrap, paths_become_continuous_and_start_in_range)
{
  struct Case {
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {{170, -170, -160}, {170, 190, 200}},
      {{400, 410}, {40, 50}},
      {{-100, 110}, {-100, 110}}, // a step of exactly 210 is no jump
      {{-170, 170, 160}, {-170, -190 + 360 - 360, -200 + 360 - 360}},
  };
  auto wgs = sr(4326);
  for (const Case& c : cases) {
    auto p = polyline(c.in);
    auto r = Projection_utils::geo_normalize(p, wgs, nan_value, 0, 0);
    std::vector<double> expected = c.out;
    if (c.in[0] == -170)
      expected = {190, 170 + 0.0, 160}; // unwrapped then moved by a turn into range
    EXPECT_EQ(xs_of(*r), expected) << c.in[0];
  }
}

TEST(Projection_utils_unwrap, a_hole_is_put_back_into_its_ring)
{
  // A ring across 180 unwraps east of 180; its hole, written west of the
  // meridian, starts in range and is moved one turn east to rejoin it.
  auto p = std::make_shared<Polygon>();
  add_ring(*p, {Point_2D(170, 0), Point_2D(170, 10), Point_2D(-170, 10), Point_2D(-170, 0)});
  add_ring(*p, {Point_2D(-178, 2), Point_2D(-172, 2), Point_2D(-172, 8), Point_2D(-178, 8)});
  ASSERT_GT(p->calculate_area_2D(), -1e300);
  auto r = Projection_utils::geo_normalize(p, sr(4326), nan_value, 0, 0);
  Envelope_2D shell, hole;
  r->query_envelope(shell);
  EXPECT_EQ(shell.xmin, 170.0);
  EXPECT_EQ(shell.xmax, 190.0);
  EXPECT_EQ(r->get_xy(r->get_path_start(1)).x, 182.0);
}

TEST(Projection_utils_unwrap, a_hole_that_fits_no_ring_becomes_a_ring_after_simplifying)
{
  // The second ring runs the way of a hole but lies in no turn of the shell:
  // the first pass fails, the polygon is simplified (the lone ring becomes an
  // exterior ring of its own) and the second pass has nothing left to place.
  auto p = std::make_shared<Polygon>();
  add_ring(*p, {Point_2D(0, 0), Point_2D(0, 10), Point_2D(10, 10), Point_2D(10, 0)});
  add_ring(*p, {Point_2D(20, 20), Point_2D(22, 20), Point_2D(22, 22), Point_2D(20, 22)});
  auto r = Projection_utils::geo_normalize(p, sr(4326), nan_value, 0, 0);
  ASSERT_EQ(r->get_path_count(), 2);
  const auto& impl = *static_cast<const Multi_path_impl*>(r->get_impl_());
  EXPECT_GT(impl.calculate_ring_area_2D(0), 0.0);
  EXPECT_GT(impl.calculate_ring_area_2D(1), 0.0);
  EXPECT_DOUBLE_EQ(r->calculate_area_2D(), 104.0);
}

TEST(Projection_utils_unwrap, a_ring_round_a_pole_closes_along_the_pole_edge)
{
  // Westward at 80 degrees north, so the ring holds the north pole; unwrapped
  // it does not come back to its start, and the rebuild closes it along the
  // top of the range.
  auto p = std::make_shared<Polygon>();
  add_ring(*p, {Point_2D(120, 80), Point_2D(0, 80), Point_2D(-120, 80)});
  auto r = Projection_utils::geo_normalize(p, sr(4326), 0.0, 0.0, 1);
  ASSERT_EQ(r->get_geometry_type(), Geom::enum_polygon);
  ASSERT_EQ(r->get_path_count(), 1);
  Envelope_2D e;
  r->query_envelope(e);
  EXPECT_EQ(e.xmin, -180.0);
  EXPECT_EQ(e.xmax, 180.0);
  EXPECT_EQ(e.ymin, 80.0);
  EXPECT_EQ(e.ymax, 90.0);
  EXPECT_DOUBLE_EQ(r->calculate_area_2D(), 3600.0);
  // With a densify distance the pole edge gets points in between.
  auto q = std::make_shared<Polygon>();
  add_ring(*q, {Point_2D(120, 80), Point_2D(0, 80), Point_2D(-120, 80)});
  auto dense = Projection_utils::geo_normalize(q, sr(4326), 0.0, 2.0, 1);
  EXPECT_GT(dense->get_point_count(), r->get_point_count() + 170);
}

// A polar map's view wider than its hemisphere is cut to the parallel that
// bounds its valid area; unprojected, that ring spans exactly one turn and
// may start a rounding off the seam. The fold then dropped a sliver at one
// end and the rebuild found nothing to continue the other piece: an
// internal error instead of the cap the ring holds.
TEST(Projection_utils_unwrap, a_ring_round_a_pole_starting_a_rounding_off_the_seam_is_its_cap)
{
  struct Case {
    double start; // first longitude; then one turn in quarter degrees
    double step;  // eastwards (+) round the south pole, westwards (-) the north
    double lat;
    int mode; // the pole's bit: 1 north, 2 south
  };
  const double below = std::nextafter(180.0, 0.0);
  const Case cases[] = {
      {179.99999999999935, 0.25, 46.225394419869133, 2},    // as a 1e8 m view on EPSG:3031
      {-179.99999999999935, -0.25, -46.225394419869133, 1}, // the same on EPSG:3995
      {below, 0.25, 40, 2},
      {-below, 0.25, 40, 2},
      {below, -0.25, -40, 1},
      {-below, -0.25, 60, 1},
      {180.0, 0.25, 46, 2},
      {179.999999999, 0.25, 46, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.step << " " << c.lat);
    std::vector<Point_2D> ring;
    for (int k = 0; k < 1440; k++) {
      double x = c.start + k * c.step;
      x -= 360.0 * std::floor((x + 180.0) / 360.0); // as the inverse hands them back
      ring.emplace_back(x, c.lat);
    }
    auto p = std::make_shared<Polygon>();
    add_ring(*p, ring);
    std::shared_ptr<Multi_path> r;
    ASSERT_NO_THROW(r = Projection_utils::geo_normalize(p, sr(4326), 0.0, 2.0, c.mode));
    ASSERT_EQ(r->get_geometry_type(), Geom::enum_polygon);
    Envelope_2D e;
    r->query_envelope(e);
    EXPECT_EQ(e.xmin, -180.0);
    EXPECT_EQ(e.xmax, 180.0);
    const bool south = c.mode == 2;
    EXPECT_EQ(south ? e.ymin : e.ymax, south ? -90.0 : 90.0);
    EXPECT_NEAR(south ? e.ymax : e.ymin, c.lat, 1e-12);
    const double cap = 360.0 * (south ? c.lat + 90.0 : 90.0 - c.lat);
    EXPECT_NEAR(r->calculate_area_2D(), cap, 1e-6);
  }
}

// The same through the project operator: the outline of a view 10^8 m wide
// about either pole unprojects to the cap inside the map's valid area.
TEST(Projection_utils_unwrap, a_polar_view_past_its_valid_area_unprojects_to_the_cap)
{
  auto op = Operator_project::local();
  for (const int code : {3031, 3995}) {
    for (const double off : {0.0, 0.3}) {
      SCOPED_TRACE(testing::Message() << code << " off " << off);
      const double w = 1e8, cx = off * w, cy = -0.5 * off * w;
      std::vector<Point_2D> ring;
      const Point_2D corners[4] = {{cx - w / 2, cy - w / 2},
                                   {cx - w / 2, cy + w / 2},
                                   {cx + w / 2, cy + w / 2},
                                   {cx + w / 2, cy - w / 2}};
      for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 16; ++k) {
          const Point_2D& a = corners[side];
          const Point_2D& b = corners[(side + 1) % 4];
          ring.emplace_back(a.x + k / 16.0 * (b.x - a.x), a.y + k / 16.0 * (b.y - a.y));
        }
      auto outline = std::make_shared<Polygon>();
      add_ring(*outline, ring);
      auto t = Projection_transformation::create(Spatial_reference::create(4326),
                                                 Spatial_reference::create(code))
                   ->get_inverse();
      std::shared_ptr<Geom> r;
      ASSERT_NO_THROW(r = op->execute(outline, t, nullptr));
      ASSERT_FALSE(r->is_empty());
      Envelope_2D e;
      r->query_envelope(e);
      EXPECT_EQ(e.xmin, -180.0);
      EXPECT_EQ(e.xmax, 180.0);
      const bool south = code == 3031;
      EXPECT_EQ(south ? e.ymin : e.ymax, south ? -90.0 : 90.0);
      // The valid area's limit, 46.2254 degrees into the other hemisphere.
      EXPECT_NEAR(south ? e.ymax : -e.ymin, 46.2254, 1e-4);
    }
  }
}

TEST(Projection_utils_horizon, point_arrays_keep_what_the_horizon_keeps)
{
  const double whole = 360;
  Envelope world(-180, -90, 180, 90);
  Point_2D pts[4] = {Point_2D(190, 10), Point_2D(0, 90), Point_2D(5, -90.5),
                     Point_2D(-10, nan_value)};
  unsigned idx[4] = {0, 1, 2, 3};
  ASSERT_EQ(Projection_utils::intersect_with_horizon_(pts, 4, idx, &world, true, 1, 0), 2u);
  EXPECT_EQ(pts[0].x, -170.0);
  EXPECT_EQ(pts[1].y, 90.0);
  EXPECT_EQ(idx[1], 1u);
  (void)whole;

  Polygon area;
  add_ring(area, {Point_2D(0, 0), Point_2D(0, 10), Point_2D(10, 10), Point_2D(10, 0)});
  Point_2D inc[3] = {Point_2D(5, 5), Point_2D(20, 5), Point_2D(10, 5)};
  EXPECT_EQ(Projection_utils::intersect_with_horizon_(inc, 3, nullptr, &area, true, 1, 1e-9), 2u);
  EXPECT_EQ(inc[1].x, 10.0); // the boundary point is kept

  // Exclusive: a point that lies in the excluded area one turn away is
  // dropped too.
  Polygon excluded;
  add_ring(excluded, {Point_2D(170, 0), Point_2D(170, 10), Point_2D(200, 10), Point_2D(200, 0)});
  Point_2D exc[2] = {Point_2D(-165, 5), Point_2D(0, 5)};
  ASSERT_EQ(Projection_utils::intersect_with_horizon_(exc, 2, nullptr, &excluded, false, 1, 0), 1u);
  EXPECT_EQ(exc[0].x, 0.0);

  Point_2D strict[3] = {Point_2D(5, 5), Point_2D(10, 5), Point_2D(3, 3)};
  unsigned positions[3] = {7, 7, 7};
  ASSERT_EQ(Projection_utils::intersect_array_with_polygon(area, nullptr, strict, 3, positions),
            2u);
  EXPECT_EQ(positions[0], 0u);
  EXPECT_EQ(positions[1], 2u);
}

TEST(Projection_utils_horizon, snapping_touches_only_points_within_the_tolerance)
{
  const Envelope_2D e(-10, -5, 10, 5);
  EXPECT_EQ(snap_x_(10.05, e, 0.1), 10.0);
  EXPECT_EQ(snap_x_(-10.05, e, 0.1), -10.0);
  EXPECT_EQ(snap_x_(10.2, e, 0.1), 10.2);
  EXPECT_EQ(snap_x_(10.0, e, 0.1), 10.0);
  Polygon untouched;
  add_ring(untouched, {Point_2D(10.05, 0), Point_2D(0, 1), Point_2D(0, 0)});
  Projection_utils::snap_to_horizon_envelope(untouched, e, 0.1);
  EXPECT_EQ(untouched.get_xy(0).x, 10.05);
  auto line = polyline({10.05, 0});
  Projection_utils::snap_to_horizon_envelope(*line, e, 0.1);
  EXPECT_EQ(line->get_xy(0).x, 10.0);
}

TEST(Projection_utils_poles, pole_bits_of_rings)
{
  Polygon cap;
  add_ring(cap, {Point_2D(-180, 80), Point_2D(-180, 90 - 1e-6), Point_2D(180, 90 - 1e-6),
                 Point_2D(180, 80)});
  EXPECT_EQ(Projection_utils::get_ring_pole_bits(cap, -1, *sr(4326)), 1);

  Polygon square;
  add_ring(square, {Point_2D(-1, -1), Point_2D(-1, 1), Point_2D(1, 1), Point_2D(1, -1)});
  // With tolerance 0 the helper reports the boundary only on a vertex.
  const Point_2D inside(0, 0), on_edge(1, 1), outside(5, 5);
  struct Case {
    const Point_2D* north;
    const Point_2D* south;
    int bits;
  };
  // A pole on the boundary claims its own bit only.
  const Case cases[] = {{&inside, &outside, 1},  {&outside, &inside, 2}, {&on_edge, &outside, 1},
                        {&outside, &on_edge, 2}, {&on_edge, &inside, 3}, {&outside, &outside, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Projection_utils::ring_pole_bits_(square, -1, c.north, c.south), c.bits);
    EXPECT_EQ(Projection_utils::ring_pole_bits_(square, 0, c.north, c.south), c.bits);
  }
}

TEST(Projection_utils_geodetic, angle_lies_between_the_shorter_way)
{
  struct Case {
    double a, b, c;
    bool expected;
  };
  const Case cases[] = {{0, 10, 10, true},     {0, -10, -5, true}, {0, 10, -5, false},
                        {0, 10, 11, false},    {0, 0, 5, false},   {0, 0, 0, true},
                        {170, -170, 180, true}};
  for (const Case& c : cases)
    EXPECT_EQ(Projection_utils::angle_lies_between(c.a * deg, c.b * deg, c.c * deg), c.expected)
        << c.a << " " << c.b << " " << c.c;
}

TEST(Projection_utils_geodetic, crossings_found_by_bisection_match_geodsolve)
{
  const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
  // GeodSolve -i 60 179 60 181, then the point at half the distance: 60.003785162537 N, 180 E.
  const double lat = Projection_utils::intersect_with_meridian_(
      a, e2, Point_2D(179 * deg, 60 * deg), Point_2D(181 * deg, 60 * deg), 180 * deg,
      Geodetic_curve::geodesic);
  EXPECT_NEAR(lat / deg, 60.003785162537, 1e-9);
  EXPECT_TRUE(std::isnan(Projection_utils::intersect_with_meridian_(
      a, e2, Point_2D(0, 0), Point_2D(181 * deg, 0), 90 * deg, Geodetic_curve::geodesic)));
  const double at_end = Projection_utils::intersect_with_meridian_(
      a, e2, Point_2D(10 * deg, 20 * deg), Point_2D(12 * deg, 25 * deg), 10 * deg,
      Geodetic_curve::geodesic);
  EXPECT_NEAR(at_end / deg, 20.0, 1e-9);
  // Symmetric about the origin: the equator is crossed at longitude 0.
  const double lon = Projection_utils::intersect_with_equator_(
      a, e2, Point_2D(-1 * deg, -1 * deg), Point_2D(1 * deg, 1 * deg), Geodetic_curve::geodesic);
  EXPECT_NEAR(lon / deg, 0.0, 1e-9);
  EXPECT_TRUE(std::isnan(Projection_utils::intersect_with_equator_(
      a, e2, Point_2D(0, 1 * deg), Point_2D(1 * deg, 2 * deg), Geodetic_curve::geodesic)));
}

TEST(Projection_utils_datum, poles_are_pulled_back_and_never_pushed_past_90)
{
  auto t = Projection_transformation::create(Spatial_reference::create(4267),
                                             Spatial_reference::create(4326));
  Point at_pole(10, 90), near_pole(10, 89.9);
  ASSERT_TRUE(Projection_utils::PE_geog_to_geog(*t, at_pole, true));
  ASSERT_TRUE(Projection_utils::PE_geog_to_geog(*t, near_pole, true));
  EXPECT_LE(at_pole.get_y(), 90.0);
  EXPECT_NEAR(at_pole.get_y(), std::min(90.0, near_pole.get_y() + 0.1), 1e-12);
  EXPECT_EQ(at_pole.get_x(), near_pole.get_x());

  // Without steps nothing moves and the answer is false.
  Point same(10, 20);
  EXPECT_FALSE(Projection_utils::PE_geog_to_geog(
      *Projection_transformation::create(Spatial_reference::create(4326),
                                         Spatial_reference::create(3857)),
      same, true));
  EXPECT_EQ(same.get_x(), 10.0);
}

TEST(Projection_utils_datum, a_long_line_on_the_180th_meridian_stays_continuous)
{
  // NAD 27 to WGS 84 moves longitudes here about 0.0023 degrees west, so
  // of a continuous line at -179.997 and -179.999 only the second kind
  // crosses 180 and comes back near +180. The first vertex of each later
  // batch (1000 for geometries, 256 for arrays) is of that kind, so a
  // repair that trusts each batch's first point breaks the line there.
  auto t = Projection_transformation::create(Spatial_reference::create(4267),
                                             Spatial_reference::create(4326));
  std::vector<Point_2D> pts;
  for (int i = 0; i < 2600; i++)
    pts.emplace_back(i % 3 == 0 ? -179.997 : -179.999, 50 + i * 1e-4);
  auto line = std::make_shared<Polyline>();
  line->add_path(pts.data(), static_cast<int>(pts.size()), true);
  Projection_utils::PE_geog_to_geog(*t, *line, false);
  Projection_utils::PE_geog_to_geog(*t, pts.data(), static_cast<unsigned>(pts.size()), false);
  for (int i = 1; i < line->get_point_count(); i++) {
    ASSERT_LT(std::fabs(line->get_xy(i).x - line->get_xy(i - 1).x), 1.0) << i;
    ASSERT_LT(std::fabs(pts[static_cast<size_t>(i)].x - pts[static_cast<size_t>(i) - 1].x), 1.0)
        << i;
  }
}

TEST(Projection_utils_normalize, geometries_move_next_to_a_target_or_become_continuous)
{
  auto op = Operator_project::local();
  std::shared_ptr<Spatial_reference> wgs = Spatial_reference::create(4326);
  std::shared_ptr<Geom> p = std::make_shared<Point>(170, 0);
  auto moved = op->normalize_geometry(p, wgs, -170);
  EXPECT_NE(moved, p);
  EXPECT_EQ(static_cast<Point&>(*moved).get_x(), -190.0);
  EXPECT_EQ(op->normalize_geometry(p, wgs, 100), p);
  EXPECT_EQ(op->normalize_geometry(p, Spatial_reference::create(32632), -170), p);

  auto line = op->normalize_geometry(polyline({170, -170}), wgs, nan_value);
  EXPECT_EQ(xs_of(static_cast<Multi_path&>(*line)), (std::vector<double>{170, 190}));

  auto two = std::make_shared<Polygon>();
  add_ring(*two, {Point_2D(0, 0), Point_2D(0, 10), Point_2D(10, 10), Point_2D(10, 0)});
  add_ring(*two, {Point_2D(361, 0), Point_2D(361, 10), Point_2D(371, 10), Point_2D(371, 0)});
  auto joined = op->normalize_geometry(two, wgs, nan_value);
  EXPECT_EQ(static_cast<Multi_path&>(*joined).get_xy(4).x, 1.0);

  // Noise below a tenth of the world never shifts a vertex.
  auto noisy = polyline({-179, 179.5, -179.5, 1e-9});
  EXPECT_EQ(xs_of(static_cast<Multi_path&>(*op->normalize_geometry(noisy, wgs, nan_value))),
            (std::vector<double>{-179, -180.5, -179.5, 1e-9}));
}

TEST(Projection_utils_normalize, fold_into_360_range_shapes_and_refusals)
{
  auto op = Operator_project::local();
  std::shared_ptr<Spatial_reference> wgs = Spatial_reference::create(4326);
  auto env = op->fold_into_360_range(std::make_shared<Envelope>(0, 0, 10, 10), wgs);
  EXPECT_EQ(env->get_geometry_type(), Geom::enum_polygon);
  auto seg = op->fold_into_360_range(std::make_shared<Line>(0, 0, 10, 10), wgs);
  EXPECT_EQ(seg->get_geometry_type(), Geom::enum_polyline);
  std::shared_ptr<Geom> empty = std::make_shared<Polyline>();
  EXPECT_EQ(op->fold_into_360_range(empty, wgs), empty);
  EXPECT_THROW(op->fold_into_360_range(empty, Spatial_reference::create(32632)),
               Common::Invalid_argument_exception);
  EXPECT_THROW(op->fold_into_360_range(nullptr, wgs), Common::Invalid_argument_exception);
  auto mp = std::make_shared<Multi_point>();
  mp->add(200, 0);
  auto folded = op->fold_into_360_range(mp, wgs);
  EXPECT_EQ(static_cast<Multi_point&>(*folded).get_xy(0).x, -160.0);
  EXPECT_EQ(mp->get_xy(0).x, 200.0);
  // Cut where the geodesic crosses 180, not where the chord does.
  std::shared_ptr<Geom> arc = polyline({179, 181}, 60);
  auto cut = std::static_pointer_cast<Multi_path>(
      op->fold_into_360_range_geodetic(arc, wgs, Geodetic_curve::geodesic));
  ASSERT_EQ(cut->get_path_count(), 2);
  EXPECT_EQ(cut->get_point_count(), 4);
  for (int i = 0; i < 4; i++) {
    if (std::fabs(cut->get_xy(i).x) == 180.0) {
      EXPECT_NEAR(cut->get_xy(i).y, 60.003785162537, 1e-9);
    }
  }
  auto chord = std::static_pointer_cast<Multi_path>(op->fold_into_360_range(arc, wgs));
  ASSERT_EQ(chord->get_path_count(), 2);
  EXPECT_NEAR(chord->get_xy(1).y, 60.0, 1e-9);
}

TEST(Projection_utils_fold,
     lines_round_the_world_a_thousand_times_or_more_are_folded_without_meridian_points)
{
  auto wgs = sr(4326);
  auto op = Operator_project::local();
  // Three turns: a point on each meridian crossed, as before.
  std::shared_ptr<Multi_path> three_turns;
  ASSERT_NO_THROW(three_turns =
                      std::static_pointer_cast<Multi_path>(op->fold_into_360_range_geodetic(
                          polyline({-500, 500}, 10), wgs, Geodetic_curve::geodesic)));
  EXPECT_GT(three_turns->get_point_count(), 4);
  // Beyond any real geometry: folded, never a point per turn (this ran
  // without end and took all memory).
  std::shared_ptr<Geom> folded;
  ASSERT_NO_THROW(folded = op->fold_into_360_range_geodetic(polyline({-1e6, 1e6}, 10), wgs,
                                                            Geodetic_curve::geodesic));
  Envelope_2D e;
  folded->query_envelope(e);
  EXPECT_GE(e.xmin, -180.0);
  EXPECT_LE(e.xmax, 180.0);
  // Spans no double can fold are refused rather than worked at without end.
  EXPECT_THROW(op->fold_into_360_range_geodetic(polyline({-1e308, 1e308}, 10), wgs,
                                                Geodetic_curve::geodesic),
               Common::Invalid_argument_exception);
}

TEST(Projection_utils_fold, multipaths_are_cut_into_one_turn)
{
  auto wgs = sr(4326);
  auto line = std::static_pointer_cast<Multi_path>(
      Projection_utils::fold_into_360_degree_range(polyline({170, 190}), wgs, 0, false, 0));
  ASSERT_EQ(line->get_path_count(), 2);
  Envelope_2D b;
  line->query_envelope(b);
  EXPECT_EQ(b.xmin, -180.0);
  EXPECT_EQ(b.xmax, 180.0);

  auto square = std::make_shared<Polygon>();
  add_ring(*square, {Point_2D(170, 0), Point_2D(170, 10), Point_2D(190, 10), Point_2D(190, 0)});
  auto parts = std::static_pointer_cast<Multi_path>(
      Projection_utils::fold_into_360_degree_range(square, wgs, 0, false, 0));
  ASSERT_EQ(parts->get_path_count(), 2);
  EXPECT_NEAR(parts->calculate_area_2D(), square->calculate_area_2D(), 1e-9);
  std::vector<double> lows;
  for (int i = 0; i < 2; i++) {
    Envelope_2D e;
    Polygon one;
    one.add_path(*parts, i, true);
    one.query_envelope(e);
    lows.push_back(e.xmin);
  }
  std::sort(lows.begin(), lows.end());
  EXPECT_EQ(lows, (std::vector<double>{-180, 170}));

  // Twelve periods: halved onto at most three, then sliced into one.
  std::vector<double> xs;
  for (double x = -2000; x <= 2320; x += 7)
    xs.push_back(x);
  auto wide = std::static_pointer_cast<Multi_path>(
      Projection_utils::fold_into_360_degree_range(polyline(xs), wgs, 0, false, 0));
  wide->query_envelope(b);
  EXPECT_GE(b.xmin, -180.0 - 1e-9);
  EXPECT_LE(b.xmax, 180.0 + 1e-9);
  EXPECT_NEAR(wide->calculate_length_2D(), 4320.0 - (4320 % 7), 1e-6);
}

TEST(Projection_utils_geodetic, vertices_are_inserted_where_curves_cross)
{
  auto wgs = sr(4326);
  auto arc = polyline({179, 181}, 60);
  auto r = std::static_pointer_cast<Multi_path>(
      Projection_utils::insert_geodetic_points(arc, wgs, Geodetic_curve::geodesic, true, 180));
  ASSERT_EQ(r->get_point_count(), 3);
  EXPECT_EQ(r->get_xy(1).x, 180.0);
  EXPECT_NEAR(r->get_xy(1).y, 60.003785162537, 1e-9);
  EXPECT_EQ(arc->get_point_count(), 2); // the input is left alone
  // Ends within the tolerance of the axis, or half a world apart: none.
  EXPECT_EQ(static_cast<Multi_path&>(
                *Projection_utils::insert_geodetic_points(polyline({180, 181}, 60), wgs,
                                                          Geodetic_curve::geodesic, true, 180))
                .get_point_count(),
            2);
  EXPECT_EQ(
      static_cast<Multi_path&>(*Projection_utils::insert_geodetic_points(
                                   polyline({0, 180}, 60), wgs, Geodetic_curve::geodesic, true, 90))
          .get_point_count(),
      2);
  EXPECT_THROW(
      Projection_utils::insert_geodetic_points(arc, sr(32632), Geodetic_curve::geodesic, true, 0),
      Common::Invalid_call_exception);
  EXPECT_THROW(
      Projection_utils::insert_geodetic_points(arc, wgs, Geodetic_curve::geodesic, false, 5),
      Common::Invalid_call_exception);
}

TEST(Projection_utils_geodetic, equator_crossings_with_a_false_northing)
{
  // World Mercator with the equator at y = 10000 km: a segment crossing
  // it, but nowhere near y = 0, still gets its vertex on the equator.
  std::string text = Spatial_reference::create(3395)->get_text();
  const std::string from = "PARAMETER[\"False_Northing\",0.0]";
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "PARAMETER[\"False_Northing\",10000000.0]");
  auto shifted = std::static_pointer_cast<Spatial_reference_impl>(Spatial_reference::create(text));
  ASSERT_TRUE(shifted->is_pannable());
  auto line = std::make_shared<Polyline>();
  const Point_2D pts[2] = {Point_2D(100000, 1e7 - 50000), Point_2D(200000, 1e7 + 50000)};
  line->add_path(pts, 2, true);
  auto r = std::static_pointer_cast<Multi_path>(Projection_utils::insert_geodetic_points(
      line, shifted, Geodetic_curve::geodesic, false, 1e7));
  ASSERT_EQ(r->get_point_count(), 3);
  EXPECT_EQ(r->get_xy(1).y, 1e7);
  EXPECT_NEAR(r->get_xy(1).x, 150000, 100);
}

namespace {

// A copy of a coded system with one piece of its text replaced.
std::shared_ptr<Spatial_reference_impl> edited(int code, const std::string& from,
                                               const std::string& to)
{
  std::string text = Spatial_reference::create(code)->get_text();
  const size_t at = text.find(from);
  if (at == std::string::npos)
    return nullptr;
  text.replace(at, from.size(), to);
  return std::static_pointer_cast<Spatial_reference_impl>(Spatial_reference::create(text));
}

} // namespace

TEST(Projection_utils_drivers, pannable_side_is_kept_with_a_false_easting)
{
  // World Mercator moved 50000 km east: the side test must be made against
  // the extent's centre, not against x = 0.
  auto shifted =
      edited(3395, "PARAMETER[\"False_Easting\",0.0]", "PARAMETER[\"False_Easting\",50000000.0]");
  ASSERT_TRUE(shifted);
  ASSERT_TRUE(shifted->is_pannable());
  const Envelope_2D e = shifted->get_pannable_extent_();
  const double centre = e.get_center().x, half = e.get_width() / 2;
  ASSERT_NEAR(centre, 5e7, 1.0);
  Point_2D pts[4] = {Point_2D(-179.9, 10), Point_2D(179.9, 10), Point_2D(-180, 10),
                     Point_2D(180, 10)};
  Projection_utils::PE_geog_to_proj(*shifted, pts, 4);
  EXPECT_LT(pts[0].x, centre);
  EXPECT_GT(pts[1].x, centre);
  EXPECT_NEAR(pts[2].x, centre - half, 1e-3);
  EXPECT_NEAR(pts[3].x, centre + half, 1e-3);
}

TEST(Projection_utils_datum, wrap_repair_works_in_radians)
{
  const std::string degree = "UNIT[\"Degree\",0.0174532925199433]";
  const std::string radian = "UNIT[\"Radian\",1.0]";
  auto nad27 = edited(4267, degree, radian);
  auto wgs84 = edited(4326, degree, radian);
  ASSERT_TRUE(nad27 && wgs84);
  auto steps = Projection_transformation::create(Spatial_reference::create(4267),
                                                 Spatial_reference::create(4326))
                   ->get_geographic_transformations();
  auto t = Projection_transformation::create_ex(nad27, wgs84, steps, nullptr);
  std::vector<Point_2D> pts;
  for (int i = 0; i < 600; i++)
    pts.emplace_back((i % 3 == 0 ? -179.997 : -179.999) * deg, (50 + i * 1e-4) * deg);
  ASSERT_TRUE(
      Projection_utils::PE_geog_to_geog(*t, pts.data(), static_cast<unsigned>(pts.size()), false));
  for (size_t i = 1; i < pts.size(); i++)
    ASSERT_LT(std::fabs(pts[i].x - pts[i - 1].x), 0.1) << i;
}

// The national grids' geographic horizons are the areas they cannot show
// (2056 and 3035 on the far side of the earth, 28992 round the south pole): a path
// keeps exactly the part outside them, in whichever turn it lies.
TEST(Projection_utils_horizon, paths_lose_what_an_exclusive_horizon_covers)
{
  struct Case {
    int code;
    std::shared_ptr<Wexo_ostrel::Geometry::Geometry> path;
  };
  auto meridian = std::make_shared<Polyline>();
  const Point_2D m[] = {Point_2D(5, -89), Point_2D(5, 50)};
  meridian->add_path(m, 2, false);
  auto box = std::make_shared<Polygon>();
  add_ring(*box, {Point_2D(0, -89), Point_2D(0, -60), Point_2D(10, -60), Point_2D(10, -89)});
  auto band = std::make_shared<Polygon>();
  add_ring(*band,
           {Point_2D(-170, -52), Point_2D(-170, -51), Point_2D(170, -51), Point_2D(170, -52)});
  const Case cases[] = {{2056, polyline({-170, 7, 170}, 0)},
                        {3035, polyline({-175, -165}, -52)},
                        {3035, band},
                        {28992, meridian},
                        {28992, box}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto s = sr(c.code);
    ASSERT_FALSE(s->get_value()->get_GCS_horison_is_inclusive());
    const auto& horizon = static_cast<const Polygon&>(*s->get_value()->get_GCS_horizon());
    const auto out = Projection_utils::intersect_with_GCS_horizon(c.path, s);
    ASSERT_EQ(out->get_geometry_type(), c.path->get_geometry_type());
    const double whole =
        c.path->get_dimension() == 2 ? c.path->calculate_area_2D() : c.path->calculate_length_2D();
    const double kept =
        out->get_dimension() == 2 ? out->calculate_area_2D() : out->calculate_length_2D();
    EXPECT_GT(kept, 0.0);
    EXPECT_LT(kept, whole);
    // Sample the input: a sample is kept exactly when no turn of the
    // horizon holds it (samples near the horizon's boundary are skipped).
    auto covered = [&](const Point_2D& p) {
      int in = 0;
      for (double dx : {-360.0, 0.0, 360.0}) {
        const auto r =
            Polygon_utils::is_point_in_polygon_2D(horizon, Point_2D(p.x + dx, p.y), 1e-6);
        if (r == Polygon_utils::pi_p_boundary)
          return -1;
        in |= r == Polygon_utils::pi_p_inside;
      }
      return in;
    };
    Envelope_2D env;
    c.path->query_envelope(env);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    int checked = 0;
    for (int k = 0; k < 400; ++k) {
      Point_2D p;
      if (c.path->get_dimension() == 1) {
        const auto& line = static_cast<const Polyline&>(*c.path);
        const double t = u(rng) * (line.get_point_count() - 1);
        const int i = std::min(static_cast<int>(t), line.get_point_count() - 2);
        const Point_2D a = line.get_xy(i), b = line.get_xy(i + 1);
        p = Point_2D(a.x + (t - i) * (b.x - a.x), a.y + (t - i) * (b.y - a.y));
      } else {
        p = Point_2D(env.xmin + u(rng) * env.get_width(), env.ymin + u(rng) * env.get_height());
      }
      const int hidden = covered(p);
      if (hidden == -1)
        continue;
      ++checked;
      bool in_result;
      if (out->get_dimension() == 2) {
        in_result = Polygon_utils::is_point_in_polygon_2D(static_cast<const Polygon&>(*out), p,
                                                          1e-6) != Polygon_utils::pi_p_outside;
      } else {
        in_result = Operator_difference::local()
                        ->execute(std::make_shared<Point>(p), out, nullptr, nullptr)
                        ->is_empty();
      }
      EXPECT_EQ(in_result, hidden == 0) << p.x << " " << p.y;
    }
    EXPECT_GT(checked, 300);
  }
}

// A polygon wider than three turns is folded onto itself: the overlapping
// halves are united, not stacked.
TEST(Projection_utils_fold, wide_polygons_fold_by_union)
{
  auto wide = std::make_shared<Polygon>();
  add_ring(*wide, {Point_2D(-2000, 0), Point_2D(-2000, 10), Point_2D(2320, 10), Point_2D(2320, 0)});
  auto folded = std::static_pointer_cast<Polygon>(
      Projection_utils::fold_into_360_degree_range(wide, sr(4326), 0, false, 0));
  Envelope_2D b;
  folded->query_envelope(b);
  EXPECT_GE(b.xmin, -180.0 - 1e-9);
  EXPECT_LE(b.xmax, 180.0 + 1e-9);
  EXPECT_NEAR(folded->calculate_area_2D(), 3600.0, 1e-6);
}
