// Densification of single segments on the spheroid: vertices against
// GeographicLib's geodesic and rhumb lines, the working direction, factors,
// pole vertices, longitudes across the antimeridian, the bisection by
// deviation, the longitude offset, the pole predicates and the size limit.
#include "geodesy/geodetic_densify.h"

#include "csv_fixture.h"
#include "pe/pe_geodesy_wrappers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geometry;
using WEXO_Torvik_PE::PeDouble;
using WEXO_Torvik_PE::PeLineType;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double half_pi = pi / 2;
constexpr double deg = pi / 180;
constexpr double a = 6378137.0;
constexpr double f = 1 / 298.257223563;
constexpr double e2 = f * (2 - f);
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double tol = 1e-9 * deg;

using Points = Geodetic_densify::Points;
using Factors = Geodetic_densify::Factors;

std::vector<Point_2D> to_vector(const Points& p)
{
  return std::vector<Point_2D>(p.data(), p.data() + p.size());
}

std::vector<double> to_vector(const Factors& p)
{
  return std::vector<double>(p.data(), p.data() + p.size());
}

double distance(const Point_2D& p, const Point_2D& q, int type = 0)
{
  PeDouble d = 0.0;
  PeLineType::geodetic_distance(a, e2, p.x, p.y, q.x, q.y, &d, nullptr, nullptr, type);
  return d;
}

struct Reference_segment {
  std::string name;
  Geodetic_curve::Type curve;
  Point_2D start, end;
  double max_length;
  std::vector<Point_2D> vertices;
};

std::vector<Reference_segment> reference_segments()
{
  std::map<std::string, Reference_segment> by_name;
  std::vector<std::string> order;
  for (const auto& r : csv_fixture::read("geodensify_reference.csv")) {
    const std::string key = r[0] + "/" + r[1];
    if (!by_name.count(key)) {
      Reference_segment s;
      s.name = key;
      s.curve = r[1] == "geodesic" ? Geodetic_curve::geodesic : Geodetic_curve::loxodrome;
      s.start = Point_2D(std::stod(r[2]) * deg, std::stod(r[3]) * deg);
      s.end = Point_2D(std::stod(r[4]) * deg, std::stod(r[5]) * deg);
      s.max_length = std::stod(r[6]);
      by_name[key] = s;
      order.push_back(key);
    }
    by_name[key].vertices.emplace_back(std::stod(r[8]) * deg, std::stod(r[9]) * deg);
  }
  std::vector<Reference_segment> out;
  for (const auto& k : order)
    out.push_back(by_name[k]);
  return out;
}

} // namespace

// Every vertex lies on GeographicLib's line at its equal step, longitudes
// unrolled past the antimeridian; the reversed segment gives the very same
// vertices backwards, with the azimuths exchanged.
TEST(Geodetic_densify_segment, matches_reference_lines_in_both_directions)
{
  const auto segments = reference_segments();
  ASSERT_EQ(segments.size(), 5u);
  for (const auto& s : segments) {
    SCOPED_TRACE(s.name);
    Points forward;
    double offset = 0.0, az = nan_value, back = nan_value;
    Geodetic_densify::geodetic_densify_segment(a, e2, s.curve, s.start, s.end, s.max_length,
                                               nan_value, 1e-10, &az, &back, forward, offset);
    ASSERT_EQ(forward.size(), static_cast<int>(s.vertices.size()));
    for (int i = 0; i < forward.size(); ++i) {
      EXPECT_NEAR(forward[i].x, s.vertices[i].x, tol) << i;
      EXPECT_NEAR(forward[i].y, s.vertices[i].y, tol) << i;
    }
    EXPECT_EQ(forward[0], s.start);
    EXPECT_EQ(forward.back(), s.end);
    PeDouble d = 0, az12 = 0, az21 = 0;
    PeLineType::geodetic_distance(a, e2, s.start.x, s.start.y, s.end.x, s.end.y, &d, &az12, &az21,
                                  s.curve);
    EXPECT_DOUBLE_EQ(az, az12 < 0 ? az12 + 2 * pi : az12);
    EXPECT_DOUBLE_EQ(back, az21 < 0 ? az21 + 2 * pi : az21);
    EXPECT_TRUE(az >= 0 && az < 2 * pi && back >= 0 && back < 2 * pi);

    Points backward;
    double offset2 = 0.0, az_r = nan_value, back_r = nan_value;
    Geodetic_densify::geodetic_densify_segment(a, e2, s.curve, s.end, s.start, s.max_length,
                                               nan_value, 1e-10, &az_r, &back_r, backward, offset2);
    ASSERT_EQ(backward.size(), forward.size());
    for (int i = 0; i < forward.size(); ++i)
      EXPECT_EQ(backward[i], forward[forward.size() - 1 - i]) << i;
    EXPECT_EQ(az_r, back);
    EXPECT_EQ(back_r, az);
  }
}

// Points already in the array stay put: the reversal covers only what the
// segment appended.
TEST(Geodetic_densify_segment, appends_after_existing_points)
{
  Points points;
  points.add(Point_2D(7, 7));
  double offset = 0.0;
  Geodetic_densify::geodetic_densify_segment(a, e2, Geodetic_curve::geodesic, Point_2D(0.2, 0.6),
                                             Point_2D(0.1, 0.5), 1e5, nan_value, 1e-10, nullptr,
                                             nullptr, points, offset);
  ASSERT_GT(points.size(), 3);
  EXPECT_EQ(points[0], Point_2D(7, 7));
  EXPECT_EQ(points[1], Point_2D(0.2, 0.6));
  EXPECT_EQ(points.back(), Point_2D(0.1, 0.5));
}

// s = 2.5 · max_length: three steps of s/3, the factors their fractions, and
// each interior vertex a third further along the curve.
TEST(Geodetic_densify_segment, steps_and_factors_by_length)
{
  for (const auto curve : {Geodetic_curve::geodesic, Geodetic_curve::loxodrome,
                           Geodetic_curve::great_elliptic, Geodetic_curve::normal_section}) {
    SCOPED_TRACE(curve);
    const Point_2D p(0.1, 0.2), q(0.5, 0.7);
    const double s = distance(p, q, curve);
    Points points;
    Factors factors;
    double offset = 0.0;
    Geodetic_densify::geodetic_densify_segment_(a, e2, curve, p, q, s / 2.5, -1.0, 1e-10, nullptr,
                                                nullptr, &factors, points, offset);
    ASSERT_EQ(points.size(), 4);
    const std::vector<double> expected = {0.0, 1.0 / 3, 2.0 / 3, 1.0};
    EXPECT_EQ(to_vector(factors), expected);
    for (int i = 1; i < 3; ++i) {
      EXPECT_NEAR(distance(p, points[i], curve), s * i / 3, 1e-6);
      // A normal section from a vertex is another curve than the one from
      // p, so only the others add up.
      if (curve != Geodetic_curve::normal_section) {
        EXPECT_NEAR(distance(points[i], q, curve), s * (3 - i) / 3, 1e-6);
      }
    }
  }
}

// A meridian segment over the north pole goes up meridian 0, across the pole
// and down meridian π; both pole vertices carry the fraction at which the
// pole is reached (half way here), whether the segment is short or not.
TEST(Geodetic_densify_segment, crosses_the_pole_along_meridians)
{
  const Point_2D p(0, 1), q(pi, 1);
  const double s = distance(p, q);
  for (const double max_length : {2 * s, s / 8.5}) {
    SCOPED_TRACE(max_length);
    Points points;
    Factors factors;
    double offset = 0.0;
    Geodetic_densify::geodetic_densify_segment_(a, e2, Geodetic_curve::geodesic, p, q, max_length,
                                                -1.0, 1e-10, nullptr, nullptr, &factors, points,
                                                offset);
    int pole = -1;
    for (int i = 0; i < points.size(); ++i)
      if (points[i].y == half_pi) {
        pole = i;
        break;
      }
    ASSERT_GT(pole, 0);
    EXPECT_EQ(points[pole], Point_2D(0, half_pi));
    EXPECT_EQ(points[pole + 1], Point_2D(pi, half_pi));
    EXPECT_NEAR(factors[pole], 0.5, 1e-12);
    EXPECT_NEAR(factors[pole + 1], 0.5, 1e-12);
    for (int i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, i <= pole ? 0.0 : pi, 1e-9) << i;
      if (i > 0 && i != pole + 1) {
        EXPECT_EQ(points[i].y > points[i - 1].y, i <= pole) << i;
      }
    }
    EXPECT_EQ(points.size(), max_length > s ? 4 : 12);
    EXPECT_EQ(points.back(), q);
  }
}

// A start on a pole leaves it along the meridian of the next vertex; no
// extra vertex when the start already lies on that meridian. The same
// holds for the end, reached along the meridian of the vertex before it.
TEST(Geodetic_densify_segment, leaves_and_reaches_a_pole_along_a_meridian)
{
  Points points;
  double offset = 0.0;
  Geodetic_densify::geodetic_densify_segment(a, e2, Geodetic_curve::geodesic, Point_2D(0, half_pi),
                                             Point_2D(1, 0.5), 2e5, nan_value, 1e-10, nullptr,
                                             nullptr, points, offset);
  ASSERT_GT(points.size(), 4);
  EXPECT_EQ(points[0], Point_2D(0, half_pi));
  EXPECT_EQ(points[1], Point_2D(points[2].x, half_pi));
  EXPECT_LT(points[2].y, half_pi);
  EXPECT_EQ(points.back(), Point_2D(1, 0.5));

  struct Case {
    Point_2D start, end;
    std::vector<Point_2D> expected;
  };
  const std::vector<Case> short_cases = {
      {{1, half_pi}, {1, 0.5}, {{1, half_pi}, {1, 0.5}}},
      {{2, -half_pi}, {1, -0.5}, {{2, -half_pi}, {1, -half_pi}, {1, -0.5}}},
      {{1, -0.5}, {2, -half_pi}, {{1, -0.5}, {1, -half_pi}, {2, -half_pi}}},
  };
  for (const auto& c : short_cases) {
    Points out;
    double o = 0.0;
    Geodetic_densify::geodetic_densify_segment(a, e2, Geodetic_curve::geodesic, c.start, c.end, 1e8,
                                               nan_value, 1e-10, nullptr, nullptr, out, o);
    EXPECT_EQ(to_vector(out), c.expected);
  }
}

// A segment handed over unwrapped across the antimeridian keeps its
// interior longitudes between its ends although the engine reports them
// within [-π, π].
TEST(Geodetic_densify_segment, keeps_unwrapped_longitudes_continuous)
{
  const Point_2D p(3.0, 0.3), q(2 * pi - 3.0, 0.3);
  Points points;
  double offset = 0.0;
  Geodetic_densify::geodetic_densify_segment(a, e2, Geodetic_curve::geodesic, p, q, 1e4, nan_value,
                                             1e-10, nullptr, nullptr, points, offset);
  ASSERT_GT(points.size(), 10);
  for (int i = 1; i < points.size(); ++i) {
    EXPECT_GT(points[i].x, points[i - 1].x) << i;
    EXPECT_LE(points[i].x, q.x) << i;
  }
  EXPECT_NEAR(offset, 2 * pi, 0);
}

// By deviation: no interior vertices for a short segment or one at a pole;
// otherwise every chord stays within the deviation at the probes, the
// vertices lie on the curve at their factors, and the factors increase.
TEST(Geodetic_densify_segment, bisects_by_deviation)
{
  struct Case {
    const char* name;
    Point_2D start, end;
    int expected;
  };
  const std::vector<Case> few = {
      {"no longer than the deviation", {0.1, 0.1}, {0.1 + 1e-9, 0.1}, 2},
      {"touching a pole", {0.3, 0.2}, {0.0, half_pi}, 3},
      {"along a pole", {0.3, half_pi}, {2.0, half_pi}, 2},
      {"over a pole", {0.0, 1.0}, {pi, 1.0}, 4},
  };
  for (const auto& c : few) {
    SCOPED_TRACE(c.name);
    Points points;
    double offset = 0.0;
    Geodetic_densify::geodetic_densify_segment_by_deviation_(
        a, e2, Geodetic_curve::geodesic, c.start, c.end, 1.0, 1e-10, nullptr, points, offset);
    EXPECT_EQ(points.size(), c.expected);
  }

  const Point_2D p(-0.4, -0.3), q(1.2, 0.9);
  const double s = distance(p, q);
  PeDouble d = 0, az = 0;
  PeLineType::geodetic_distance(a, e2, p.x, p.y, q.x, q.y, &d, &az, nullptr, 0);
  for (const double deviation : {1e4, 100.0}) {
    SCOPED_TRACE(deviation);
    Points points;
    Factors factors;
    double offset = 0.0;
    Geodetic_densify::geodetic_densify_segment_by_deviation_(
        a, e2, Geodetic_curve::geodesic, p, q, deviation, 1e-10, &factors, points, offset);
    ASSERT_EQ(points.size(), factors.size());
    ASSERT_GT(points.size(), 4);
    EXPECT_EQ(points[0], p);
    EXPECT_EQ(points.back(), q);
    for (int i = 1; i < points.size(); ++i) {
      ASSERT_LT(factors[i - 1], factors[i]);
      EXPECT_NEAR(distance(p, points[i]), factors[i] * s, 1e-6);
      for (const double t : {0.3, 0.5, 0.7}) {
        PeDouble lam = 0, phi = 0;
        PeLineType::geodetic_coordinate(
            a, e2, p.x, p.y, ((1 - t) * factors[i - 1] + t * factors[i]) * s, az, &lam, &phi, 0);
        const Point_2D u = points[i] - points[i - 1], v = Point_2D(lam, phi) - points[i - 1];
        const Point_2D w = points[i - 1] + u * (v.dot_product(u) / u.sqr_length());
        EXPECT_LE(distance(Point_2D(lam, phi), w, 2), deviation) << i;
      }
    }
  }
  // A finer deviation needs more vertices.
  Points coarse, fine;
  double o1 = 0, o2 = 0;
  Geodetic_densify::geodetic_densify_segment_by_deviation_(a, e2, Geodetic_curve::geodesic, p, q,
                                                           1e4, 1e-10, nullptr, coarse, o1);
  Geodetic_densify::geodetic_densify_segment_by_deviation_(a, e2, Geodetic_curve::geodesic, p, q,
                                                           100, 1e-10, nullptr, fine, o2);
  EXPECT_GT(fine.size(), 4 * coarse.size());
}

// A deviation that is not positive (or NaN) adds nothing rather than
// splitting for ever.
TEST(Geodetic_densify_segment, no_positive_deviation_adds_nothing)
{
  for (const double deviation : {0.0, -1.0, nan_value}) {
    Points points;
    double offset = 0.0;
    Geodetic_densify::geodetic_densify_segment_by_deviation_(
        a, e2, Geodetic_curve::geodesic, Point_2D(0.1, 0.2), Point_2D(0.3, 0.4), deviation, 1e-10,
        nullptr, points, offset);
    EXPECT_EQ(to_vector(points), (std::vector<Point_2D>{{0.1, 0.2}, {0.3, 0.4}})) << deviation;
  }
}

TEST(Geodetic_densify_segment, probe_fractions)
{
  struct Case {
    int n;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {1, {0.5}},
      {3, {0.5, 0.25, 0.75}},
      {4, {0.5, 0.3, 0.7, 0.1}},
      {5, {0.5, 1.0 / 3, 2.0 / 3, 1.0 / 6, 5.0 / 6}},
  };
  for (const auto& c : cases) {
    std::vector<double> v(c.n);
    Geodetic_densify::set_scalar_divisions_(c.n, v.data());
    for (int i = 0; i < c.n; ++i)
      EXPECT_DOUBLE_EQ(v[i], c.expected[i]) << c.n << " " << i;
  }
}

// The offset moves by whole turns; a huge longitude takes one step, not a
// turn at a time, and a non-finite one makes the offset (and so the
// vertices) NaN without stopping the next anchor.
TEST(Geodetic_densify_segment, longitude_offset_by_whole_turns)
{
  struct Case {
    double x, ref, offset, expected;
  };
  const std::vector<Case> cases = {
      {3.0, nan_value, 0.0, 0.0},       {2 * pi - 3.0, nan_value, 0.0, 2 * pi},
      {-10.0, nan_value, 0.0, -4 * pi}, {0.5, nan_value, 6 * pi, 0.0},
      {-3.1, 3.1, 0.0, 2 * pi},         {3.1, -3.1, 0.0, -2 * pi},
      {3.1, 3.0, 2 * pi, 0.0},          {0.2, 0.1, 2 * pi, 0.0},
  };
  for (const auto& c : cases) {
    double offset = c.offset;
    Geodetic_densify::rectify_densified_delta_(c.x, c.ref, offset);
    EXPECT_NEAR(offset, c.expected, 1e-12) << c.x << " " << c.ref;
  }

  double offset = 0.0;
  Geodetic_densify::rectify_densified_delta_(1e300, nan_value, offset);
  EXPECT_TRUE(std::isfinite(offset));
  for (const double bad : {std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), nan_value}) {
    double o = 0.0;
    Geodetic_densify::rectify_densified_delta_(bad, nan_value, o);
    EXPECT_TRUE(std::isnan(o));
    Geodetic_densify::rectify_densified_delta_(1.0, nan_value, o);
    EXPECT_EQ(o, 0.0);
  }

  struct Normal {
    double x, expected;
  };
  const std::vector<Normal> normals = {{0.5, 0.5},
                                       {pi, pi},
                                       {-pi, -pi},
                                       {3 * pi / 2, -pi / 2},
                                       {-7.0, -7.0 + 2 * pi},
                                       {20 * pi + 0.25, 0.25}};
  for (const auto& n : normals) {
    Point_2D p(n.x, 0.1);
    Geodetic_densify::normalize_point_(p);
    EXPECT_NEAR(p.x, n.expected, 1e-12) << n.x;
  }
  Point_2D huge(1e300, 0), inf(std::numeric_limits<double>::infinity(), 0);
  Geodetic_densify::normalize_point_(huge);
  Geodetic_densify::normalize_point_(inf);
  EXPECT_TRUE(huge.x >= -pi && huge.x <= pi);
  EXPECT_TRUE(std::isnan(inf.x));

  // An infinite start longitude ends promptly with NaN interior vertices.
  Points points;
  double o = 0.0;
  Geodetic_densify::geodetic_densify_segment(
      a, e2, Geodetic_curve::geodesic, Point_2D(std::numeric_limits<double>::infinity(), 0.1),
      Point_2D(0.3, 0.2), 1e3, nan_value, 1e-10, nullptr, nullptr, points, o);
  for (int i = 1; i + 1 < points.size(); ++i)
    EXPECT_TRUE(std::isnan(points[i].x)) << i;
}

TEST(Geodetic_densify_segment, pole_predicates)
{
  const double eps = 3.552713678800501e-15;
  struct Case {
    Point_2D p, q;
    bool start_touch, end_touch, within;
  };
  const std::vector<Case> cases = {
      {{0, half_pi}, {1, 0.5}, true, false, false},
      {{1, 0.5}, {0, -half_pi}, false, true, false},
      {{0, half_pi}, {2, half_pi}, false, false, true},
      {{0, -half_pi}, {2, -half_pi + eps}, false, false, true},
      {{0, half_pi}, {2, -half_pi}, true, true, false},
      {{0, half_pi - 1e-13}, {2, 0.1}, false, false, false},
      {{0, half_pi - 3e-15}, {2, 0.1}, true, false, false},
      {{0, 0.5}, {2, 0.1}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << " " << c.q);
    EXPECT_EQ(Geodetic_densify::check_start_for_pole_touch(c.p, c.q), c.start_touch);
    EXPECT_EQ(Geodetic_densify::check_end_for_pole_touch(c.p, c.q), c.end_touch);
    EXPECT_EQ(Geodetic_densify::check_for_within_pole(c.p, c.q), c.within);
  }
}

// In a child process with the address space limited to what it already
// has plus 512 MiB: asks for some 1.3e10 vertices and exits 0 when that
// fails as out of memory with nothing written.
[[noreturn]] void densify_past_the_int_range_under_a_memory_limit()
{
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (rlim_t(512) << 20);
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
  Points points;
  points.add(Point_2D(1, 1));
  Factors factors;
  double offset = 0.0;
  int code = 1;
  try {
    Geodetic_densify::geodetic_densify_segment_(a, e2, Geodetic_curve::geodesic, Point_2D(-1, -0.5),
                                                Point_2D(1, 0.5), 1e-3, -1.0, 1e-10, nullptr,
                                                nullptr, &factors, points, offset);
  } catch (const std::bad_alloc&) {
    code = points.size() == 1 && factors.size() == 0 ? 0 : 2;
  }
  std::_Exit(code);
}

// More than 2^31 - 1 vertices fail as out of memory before a point is
// written, instead of wrapping the count; under a lowered address-space
// limit, so that a regression cannot take the machine's memory.
TEST(Geodetic_densify_segment_DeathTest, too_many_vertices_fail_before_writing)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(densify_past_the_int_range_under_a_memory_limit(), testing::ExitedWithCode(0), "");
}
