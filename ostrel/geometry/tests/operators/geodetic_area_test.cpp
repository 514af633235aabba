// Geodetic area: geodesic and loxodrome areas against Planimeter, the
// loxodrome's closed form on its own, and the argument handling.
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_geodetic_area.h"
#include "geometry/operators/operator_shape_preserving_area.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"

#include "../csv_fixture.h"
#include "../throwing_progress.h"
#include "curves/chord_area_refiner.h"
#include "geoarea_shapes.h"
#include "geodesy/geodesic_edge_area.h"
#include "geodesy/geodetic_area_calculator.h"
#include "geodesy/geodetic_curve_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using namespace geoarea_shapes;

namespace {

constexpr double pi = 3.14159265358979323846;

double area(const Wexo_ostrel::Geometry::Geometry& g, const std::shared_ptr<Spatial_reference>& sr,
            Geodetic_curve::Type type, Progress_tracker* progress = nullptr)
{
  return Operator_geodetic_area::local()->execute(g, sr, type, progress);
}

std::shared_ptr<Spatial_reference> system_for(double a)
{
  // The fixtures use WGS 84 and the Clarke 1866 spheroid of NAD 1927.
  return Spatial_reference::create(a == 6378137.0 ? 4326 : 4267);
}

} // namespace

TEST(Geodetic_area, matches_planimeter)
{
  const auto rows = csv_fixture::read("geoarea_reference.csv");
  ASSERT_GE(rows.size(), 10u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0] + " " + row[1]);
    const auto sr = system_for(std::stod(row[2]));
    const auto polygon = polygon_of(row[4]);
    const double expected_ccw = std::stod(row[5]);
    if (row[1] == "geodesic") {
      // The magnitude, within the refinement's tolerance.
      EXPECT_NEAR(area(*polygon, sr, Geodetic_curve::geodesic), std::fabs(expected_ccw),
                  1e-7 * std::fabs(expected_ccw));
    } else {
      // Signed, clockwise positive: the opposite of Planimeter's sense.
      EXPECT_NEAR(area(*polygon, sr, Geodetic_curve::loxodrome), -expected_ccw,
                  1e-9 * std::fabs(expected_ccw));
    }
  }
}

// Rings of edges some hundred metres long, where the curves' slivers add up
// to several times the tolerance above: they are taken from each curve's
// midpoint, and must hold to a hundredth of it.
TEST(Geodetic_area, short_edges_match_planimeter_closely)
{
  int seen = 0;
  for (const auto& row : csv_fixture::read("geoarea_reference.csv")) {
    if (row[0].rfind("short_", 0) != 0)
      continue;
    SCOPED_TRACE(row[0]);
    ++seen;
    const double expected = std::fabs(std::stod(row[5]));
    EXPECT_NEAR(area(*polygon_of(row[4]), system_for(std::stod(row[2])), Geodetic_curve::geodesic),
                expected, 1e-9 * expected);
  }
  EXPECT_EQ(seen, 4);
}

// A zig-zag of 2000 vertices around (40°W, 30°S), every edge a long
// chord at a radius between 1.8° and 3°.
std::string spiky_ring()
{
  std::ostringstream text;
  text.precision(17);
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    const double t = -2 * pi * i / n;
    const double r = 3 * (0.6 + 0.4 * (0.5 + 0.5 * std::sin(7919.0 * i)));
    text << (i ? ";" : "") << -40 + r * std::cos(t) / std::cos(pi / 6) << " "
         << -30 + r * std::sin(t);
  }
  return text.str();
}

// Geodesic rings against GeographicLib's PolygonArea to within the
// rounding of the sums (a few hundredths of a square metre on the largest
// terms), both ways round: far below the refinement's tolerance, which the
// projected measure leaves behind on large rings. The expected areas are
// printed by tests/data/polygon_area_fixture_generator.cc.
TEST(Geodetic_area, geodesic_rings_match_polygon_area_to_rounding)
{
  struct Case {
    const char* name;
    std::string rings;
    int wkid;
    double expected; // |PolygonArea|
  };
  const Case cases[] = {
      {"2 km square", "10 50;10 50.02;10.02 50.02;10.02 50", 4326, 3189204.4128894806},
      {"edges of 100 m", "10 50;10.001 50.0005;10.002 50;10.001 49.9995", 4326, 7974.6515709161758},
      {"mid latitudes", "10 20;10 50;60 50;60 20", 4326, 15012160992740.354},
      {"120 degrees square", "60 -40;-60 -40;-60 60;60 60", 4326, 147783689022262.41},
      {"cap over the pole", "-180 70;-180 90;180 90;180 70;90 72;0 70;-90 72", 4326,
       9141045169726.6562},
      {"near the south pole", "0 -80;120 -80;60 -85", 4326, 4105326417.609375},
      {"across the equator", "-10 -20;30 10;50 -5", 4326, 8114550468769.4639},
      {"170 degrees of equator", "0 0;90 -10;170 0", 4326, 12997526924549.961},
      {"across 180", "170 10;170 20;190 20;190 10", 4326, 2396553402237.1162},
      {"with a hole", "0 10;0 30;20 30;20 10|10 15;10 20;5 20;5 15", 4326,
       4640797565947.8799 - 293884987336.82349},
      {"Clarke 1866", "-100 30;-100 45;-80 45;-80 30", 4267, 2932449667348.9482},
      {"spiky", spiky_ring(), 4326, 219405106641.57822},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sr = Spatial_reference::create(c.wkid);
    const auto forward = polygon_of(c.rings);
    // The same rings run the other way.
    std::string reversed;
    std::size_t start = 0;
    while (start <= c.rings.size()) {
      const std::size_t bar = std::min(c.rings.find('|', start), c.rings.size());
      std::vector<std::string> points;
      for (std::size_t p = start; p < bar;) {
        const std::size_t semi = std::min(c.rings.find(';', p), bar);
        points.push_back(c.rings.substr(p, semi - p));
        p = semi + 1;
      }
      std::reverse(points.begin(), points.end());
      for (std::size_t i = 0; i < points.size(); ++i)
        reversed += (i ? ";" : "") + points[i];
      if (bar < c.rings.size())
        reversed += "|";
      start = bar + 1;
    }
    const double tolerance = 1e-13 * c.expected + 0.02;
    EXPECT_NEAR(area(*forward, sr, Geodetic_curve::geodesic), c.expected, tolerance);
    EXPECT_NEAR(area(*polygon_of(reversed), sr, Geodetic_curve::geodesic), c.expected, tolerance);
  }
}

// The area under one geodesic, on its own: it changes sign with the
// direction and adds up over the two halves of the curve, wherever the
// edge lies and however long it is.
TEST(Geodesic_edge_area, reverses_with_the_direction_and_adds_over_halves)
{
  const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
  const Geodesic_edge_area edges(a, e2);
  ASSERT_TRUE(edges.usable());
  struct Edge {
    double lambda1, phi1, lambda2, phi2; // degrees
  };
  const Edge table[] = {
      {0, 50, 0.01, 50.005}, {10, 20, 60, 50}, {-60, -40, 60, -40}, {0, -80, 120, -80},
      {-10, -20, 30, 10},    {0, 0, 170, 0.5}, {5, 10, 5, 60},      {0, 89.9, 179, 89.9},
      {0, 30, 179, -29},     {0, 0, 100, 0},
  };
  const double d = pi / 180;
  for (const Edge& e : table) {
    SCOPED_TRACE(std::to_string(e.lambda1) + " " + std::to_string(e.phi1) + " -> " +
                 std::to_string(e.lambda2) + " " + std::to_string(e.phi2));
    double there = 0.0, back = 0.0;
    ASSERT_TRUE(edges.edge((e.lambda2 - e.lambda1) * d, e.phi1 * d, e.phi2 * d, there));
    ASSERT_TRUE(edges.edge((e.lambda1 - e.lambda2) * d, e.phi2 * d, e.phi1 * d, back));
    const double scale = a * a * 1e-15 * 64;
    EXPECT_NEAR(there, -back, scale);
    double length = 0.0, azimuth = 0.0;
    WEXO_Torvik_PE::PeLineType::geodetic_distance(a, e2, e.lambda1 * d, e.phi1 * d, e.lambda2 * d,
                                                  e.phi2 * d, &length, &azimuth, nullptr, 0);
    const Geodetic_curve_line line(a, e2, 0, e.lambda1 * d, e.phi1 * d, azimuth);
    double lm = 0.0, pm = 0.0;
    line.position(0.5 * length, lm, pm);
    lm = std::remainder(lm - e.lambda1 * d, 2 * pi);
    double first = 0.0, second = 0.0;
    ASSERT_TRUE(edges.edge(lm, e.phi1 * d, pm, first));
    ASSERT_TRUE(edges.edge((e.lambda2 - e.lambda1) * d - lm, pm, e.phi2 * d, second));
    // The midpoint is the engine's, good to a fraction of a millimetre.
    EXPECT_NEAR(first + second, there, 1e-9 * std::fabs(there) + 1.0);
  }
  // Equator points: nothing under the geodesic while it keeps to the
  // equator, no answer once it leaves it; antipodes have no geodesic.
  double none = 1.0;
  EXPECT_TRUE(edges.edge(100 * d, 0, 0, none));
  EXPECT_EQ(none, 0.0);
  EXPECT_FALSE(edges.edge(179.5 * d, 0, 0, none));
  EXPECT_FALSE(edges.edge(pi, 10 * d, -10 * d, none));
}

TEST(Geodetic_area, long_equator_edge_is_refined)
{
  // Between equator points more than (1 - f)·180° apart the geodesic leaves
  // the equator; skipping its refinement lost most of the area.
  const auto sr = Spatial_reference::create(4326);
  const auto polygon = polygon_of("0 0;179.5 0;90 -10");
  const double expected = 62123837908535.5; // Planimeter
  EXPECT_NEAR(area(*polygon, sr, Geodetic_curve::geodesic), expected, 1e-7 * expected);
  // The great ellipse and the normal section between equator points stay
  // on the equator: the long edge measures like its two halves.
  const auto halves = polygon_of("0 0;89.75 0;179.5 0;90 -10");
  for (Geodetic_curve::Type type :
       {Geodetic_curve::great_elliptic, Geodetic_curve::normal_section}) {
    const double whole = area(*polygon, sr, type);
    EXPECT_NEAR(whole, area(*halves, sr, type), 1e-9 * whole) << type;
    EXPECT_LT(whole, 0.5 * expected) << type;
  }
}

TEST(Geodetic_area, units_of_the_geographic_system_do_not_matter)
{
  // The loxodrome area used to read every unit as degrees.
  const auto degrees = Spatial_reference::create(4326);
  const auto ring = "10 20;10 50;60 50;60 20";
  for (Geodetic_curve::Type type :
       {Geodetic_curve::geodesic, Geodetic_curve::loxodrome, Geodetic_curve::great_elliptic,
        Geodetic_curve::shape_preserving}) {
    SCOPED_TRACE(type);
    const double expected = area(*polygon_of(ring), degrees, type);
    for (const auto& unit : {std::pair<int, double>{9101, pi / 180}, {9105, 400.0 / 360}}) {
      const auto sr = wgs84_in(unit.first);
      EXPECT_NEAR(area(*polygon_of(ring, unit.second), sr, type), expected,
                  1e-8 * std::fabs(expected));
    }
  }
}

TEST(Geodetic_area, projected_input_measures_like_its_geographic_vertices)
{
  const auto gcs = Spatial_reference::create(4326);
  const auto utm = Spatial_reference::create(32632);
  const auto geographic = rectangle(8, 45, 10, 47);
  const auto in_utm = projected(geographic, gcs, utm);
  for (Geodetic_curve::Type type : {Geodetic_curve::geodesic, Geodetic_curve::loxodrome}) {
    SCOPED_TRACE(type);
    const double expected = area(*geographic, gcs, type);
    EXPECT_NEAR(area(*in_utm, utm, type), expected, 1e-8 * expected);
  }
}

TEST(Geodetic_area, envelopes_trivial_geometries_and_bad_references)
{
  const auto sr = Spatial_reference::create(4326);
  Envelope envelope(10, 20, 30, 40);
  const auto polygon = rectangle(10, 20, 30, 40);
  for (Geodetic_curve::Type type :
       {Geodetic_curve::geodesic, Geodetic_curve::loxodrome, Geodetic_curve::normal_section,
        Geodetic_curve::shape_preserving}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(area(envelope, sr, type), area(*polygon, sr, type));
    Polyline line;
    line.start_path(0, 0);
    line.line_to(10, 10);
    EXPECT_EQ(area(line, sr, type), 0.0);
    EXPECT_EQ(area(Point(1, 2), sr, type), 0.0);
    EXPECT_EQ(area(Multi_point(), sr, type), 0.0);
    EXPECT_EQ(area(Polygon(), sr, type), 0.0);
    EXPECT_THROW(area(*polygon, nullptr, type), Common::Invalid_argument_exception);
    EXPECT_THROW(area(*polygon, Spatial_reference::create_local(), type),
                 Common::Invalid_argument_exception);
  }
  // The map's own edges are measured by the shape-preserving operator.
  EXPECT_EQ(area(*polygon, sr, Geodetic_curve::shape_preserving),
            Operator_shape_preserving_area::local()->execute(*polygon, sr, nullptr));
  EXPECT_THROW(Geodetic_area_calculator(sr, Geodetic_curve::shape_preserving, nullptr),
               Common::Internal_error_exception);
}

TEST(Geodetic_area, small_polygons_are_nearly_planar_for_every_curve)
{
  // A few kilometres across, every curve type is within rounding of the
  // others.
  const auto sr = Spatial_reference::create(4326);
  const auto polygon = polygon_of("8 46;8.03 46.02;8.05 46;8.02 45.98");
  const double geodesic = area(*polygon, sr, Geodetic_curve::geodesic);
  for (Geodetic_curve::Type type :
       {Geodetic_curve::loxodrome, Geodetic_curve::great_elliptic, Geodetic_curve::normal_section,
        Geodetic_curve::shape_preserving})
    EXPECT_NEAR(area(*polygon, sr, type), geodesic, 1e-5 * geodesic) << type;
}

TEST(Loxodrome_area, closed_form_cases)
{
  const auto sr = Spatial_reference::create(4326);
  // Rings are oriented by simplification before they are measured, so a
  // counter-clockwise ring measures like the clockwise one.
  const auto cw = polygon_of("-10 -20;30 10;50 -5");
  const auto ccw = polygon_of("50 -5;30 10;-10 -20");
  EXPECT_NEAR(area(*ccw, sr, Geodetic_curve::loxodrome), area(*cw, sr, Geodetic_curve::loxodrome),
              1e-9 * area(*cw, sr, Geodetic_curve::loxodrome));
  // An extra vertex where a segment crosses the equator changes nothing:
  // the crossing is linear in the isometric latitude.
  const Loxodrome_area_constants k(0.0066943799901413165);
  Loxodrome_area_variables v1, v2;
  v1.initialize(-20 * pi / 180, k.e, k.a, k.b);
  v2.initialize(10 * pi / 180, k.e, k.a, k.b);
  const double crossing = (v2.psi(k.e) * -10 - v1.psi(k.e) * 30) / (v2.psi(k.e) - v1.psi(k.e));
  const Point_2D with_crossing[] = {{-10, -20}, {crossing, 0}, {30, 10}, {50, -5}};
  Polygon split;
  split.add_path(with_crossing, 4, true);
  EXPECT_NEAR(area(split, sr, Geodetic_curve::loxodrome), area(*cw, sr, Geodetic_curve::loxodrome),
              1e-9 * area(*cw, sr, Geodetic_curve::loxodrome));
  // A pole-to-pole loxodrome has no area.
  const auto pole_to_pole = polygon_of("0 90;0 -90;10 -90;10 90");
  EXPECT_TRUE(std::isnan(area(*pole_to_pole, sr, Geodetic_curve::loxodrome)));
}

TEST(Loxodrome_area, segment_contributions)
{
  const double e2 = 0.0066943799901413165; // WGS 84
  const Loxodrome_area_constants k(e2);
  auto record = [&](double phi) {
    Loxodrome_area_variables v;
    v.initialize(phi, k.e, k.a, k.b);
    return v;
  };
  // Along a parallel: half the authalic function times the longitude span.
  const double phi = 40 * pi / 180, s = std::sin(phi), e = std::sqrt(e2);
  const double q_half = 0.5 * (1 - e2) * (s / (1 - e2 * s * s) + std::atanh(e * s) / e);
  EXPECT_NEAR(Geodetic_area_calculator::loxodrome_area_(k, 0.1, record(phi), 0.6, record(phi)),
              q_half * 0.5, 1e-15);
  // Ending at the pole: half the authalic function at the pole.
  const double qp_half = 0.5 * (1 + (1 - e2) * std::atanh(e) / e);
  EXPECT_NEAR(Geodetic_area_calculator::loxodrome_area_(k, 0.0, record(phi), 0.3, record(pi / 2)),
              qp_half * 0.3, 1e-15);
  // A segment walked backwards contributes the opposite area.
  EXPECT_DOUBLE_EQ(
      Geodetic_area_calculator::loxodrome_area_(k, 0.8, record(0.9), 0.0, record(0.1)),
      -Geodetic_area_calculator::loxodrome_area_(k, 0.0, record(0.1), 0.8, record(0.9)));
  // A reflected record stands for the opposite latitude.
  const auto south = record(-0.3).reflect();
  const auto north = record(0.3);
  EXPECT_DOUBLE_EQ(south.s(), north.s());
  EXPECT_DOUBLE_EQ(south.psi(k.e), north.psi(k.e));
  // Splitting a segment at its own midpoint on the loxodrome adds up.
  const double whole =
      Geodetic_area_calculator::loxodrome_area_(k, 0.0, record(0.1), 0.8, record(0.9));
  const double psi_mid = 0.5 * (record(0.1).psi(k.e) + record(0.9).psi(k.e));
  // The latitude of the isometric latitude psi_mid, by fixed-point steps.
  double mid = std::atan(std::sinh(psi_mid));
  for (int i = 0; i < 20; ++i)
    mid = 2 * std::atan(std::exp(psi_mid + e * std::atanh(e * std::sin(mid)))) - pi / 2;
  const double halves =
      Geodetic_area_calculator::loxodrome_area_(k, 0.0, record(0.1), 0.4, record(mid)) +
      Geodetic_area_calculator::loxodrome_area_(k, 0.4, record(mid), 0.8, record(0.9));
  EXPECT_NEAR(whole, halves, 1e-14);
}

TEST(Geodetic_area, progress_is_polled_per_thousand_evaluations_and_cancels)
{
  const auto sr = Spatial_reference::create(4326);
  const auto polygon = rectangle(-30, 60, 40, 80);
  auto counter = std::make_shared<Throw_at>(Throw_at{-1});
  Progress_tracker tracker(counter, &count_and_throw);
  area(*polygon, sr, Geodetic_curve::geodesic, &tracker);
  // At least one poll per level evaluated, and at least two levels.
  EXPECT_GE(counter->calls, 2);
  const int calls = counter->calls;
  for (int k = 1; k <= calls; ++k) {
    auto cancel = std::make_shared<Throw_at>(Throw_at{k});
    Progress_tracker t(cancel, &count_and_throw);
    EXPECT_THROW(area(*polygon, sr, Geodetic_curve::geodesic, &t), std::runtime_error) << k;
  }
}

TEST(Chord_area_refiner, polls_once_per_thousand_evaluations)
{
  // A circular arc bulging left of the chord (0,0)→(1,0): the sliver is
  // the circular segment.
  auto counter = std::make_shared<Throw_at>(Throw_at{-1});
  Progress_tracker tracker(counter, &count_and_throw);
  const double r = 1.0; // radius; the arc of 60°
  const Point_2D c(0.5, -r * std::cos(pi / 6));
  Chord_area_refiner refiner(1e-16, &tracker);
  refiner.add_correction(Point_2D(0, 0), Point_2D(1, 0), 3, [&](double t) {
    const double angle = pi / 2 + pi / 6 - t * pi / 3;
    return Point_2D(c.x + r * std::cos(angle), c.y + r * std::sin(angle));
  });
  const double segment = 0.5 * r * r * (pi / 3 - std::sin(pi / 3));
  EXPECT_NEAR(refiner.get_sum(), segment, 1e-12);
  const long long n = refiner.get_evaluation_count();
  EXPECT_GT(n, 1000);
  EXPECT_EQ(counter->calls, (n + 999) / 1000);
}

TEST(Chord_area_refiner, smooth_slivers_settle_in_a_few_halvings)
{
  // The sliver of each curve over the chord (0,0)→(1,0), with the
  // evaluations it may take: the triangles alone would need many more
  // halvings to come within these bounds (over a thousand for the arc).
  const double r = 1.0;
  const Point_2D c(0.5, -r * std::cos(pi / 6));
  struct Case {
    const char* name;
    std::function<Point_2D(double)> curve;
    double sliver, tolerance, bound;
    long long evaluations;
  } cases[] = {
      // Any parabola is settled by its first triangle and its halves.
      {"parabola", [](double t) { return Point_2D(t, 0.3 * t * (1 - t)); }, 0.05, 1e-15, 1e-15, 3},
      {"skewed parabola", [](double t) { return Point_2D(t * t, 0.3 * t * (1 - t)); }, 0.05, 1e-15,
       1e-15, 3},
      {"60° circular arc",
       [&](double t) {
         const double angle = pi / 2 + pi / 6 - t * pi / 3;
         return Point_2D(c.x + r * std::cos(angle), c.y + r * std::sin(angle));
       },
       0.5 * r * r * (pi / 3 - std::sin(pi / 3)), 1e-6, 1e-10, 31},
      // Bulging right of the chord: a negative sliver, and its cubic term
      // leaves the parabolic estimate exact too.
      {"cubic", [](double t) { return Point_2D(t, -t * (1 - t) * (1 + t)); }, -0.25, 1e-15, 1e-15,
       3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chord_area_refiner refiner(k.tolerance, nullptr);
    refiner.add_correction(Point_2D(0, 0), Point_2D(1, 0), 0, k.curve);
    EXPECT_NEAR(refiner.get_sum(), k.sliver, k.bound);
    EXPECT_LE(refiner.get_evaluation_count(), k.evaluations);
  }
}

TEST(Chord_area_refiner, points_that_do_not_project_drop_their_share)
{
  // The right half of the parabola does not project: the first triangle,
  // (0,0), (0.5,0.25), (1,0), and the left half's sliver over its chord
  // (∫ t - t² - t/2 over [0, 0.5] = 1/48) are all that count.
  Chord_area_refiner refiner(1e-12, nullptr);
  refiner.add_correction(Point_2D(0, 0), Point_2D(1, 0), 0, [](double t) {
    return t > 0.5 ? Point_2D(NAN, NAN) : Point_2D(t, t * (1 - t));
  });
  EXPECT_NEAR(refiner.get_sum(), 0.125 + 1.0 / 48, 1e-14);
}

TEST(Chord_area_refiner, a_curve_that_never_settles_stops_at_the_stack_depth)
{
  // A jump in the projected curve keeps one triangle large at every depth;
  // the pending halves must never overrun the stack.
  Chord_area_refiner refiner(1e-3, nullptr);
  refiner.add_correction(Point_2D(0, 0), Point_2D(1, 1e300), 0,
                         [](double t) { return Point_2D(t, 1e300); });
  EXPECT_TRUE(std::isfinite(refiner.get_sum()));
  EXPECT_LT(refiner.get_evaluation_count(), 100000);
}
