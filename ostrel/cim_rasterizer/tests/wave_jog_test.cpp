// Waved and jogged lines: the exact vertices of each waveform on a
// straight line, pass-through and runaway inputs, the random wave's own
// generator, and the jog's clamps and mirrored directions.
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include "effect_fixture.h"
#include "path_fixture.h"
#include "rand48.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using cim_test::expect_path;
using cim_test::line;
using cim_test::Path;
using cim_test::run_effect;
using Geometries = std::vector<std::shared_ptr<Geometry::Geometry>>;
using Geometry::Point_2D;

// As the tests below use it, form 0 is the sine, 1 the square, 2 the triangle and 3 the random
// wave. Period and amplitude are multiplied by scale; the seed matters to the random wave.
std::vector<cim_test::Result> wave(int form, double period, double amplitude, Geometries input,
                                   int seed = 0, double scale = 1)
{
  Property_set p;
  p.set_as_double(0, period);
  p.set_as_double(1, amplitude);
  p.set_as_integer(2, form);
  p.set_as_integer(3, seed);
  return run_effect(Carto_operator::wave, p, std::move(input), scale);
}

Path path_of(std::vector<Point_2D> points)
{
  Path out;
  for (auto p : points)
    out.push_back({p});
  return out;
}

TEST(Wave_effect, waveforms_on_a_straight_line)
{
  const auto l = line({{0, 0}, {40, 0}});
  // The amplitude is measured from peak to peak, so 4 gives heights of 2 and -2. Each half wave is
  // one period long: a full cycle takes 20, and the line of 40 holds two, meeting on the axis at
  // (20, 0).
  const Path square = path_of({{0, 0},
                               {0, 2},
                               {10, 2},
                               {10, -2},
                               {20, -2},
                               {20, 0},
                               {20, 2},
                               {30, 2},
                               {30, -2},
                               {40, -2},
                               {40, 0}});
  // The peaks lie in the middle of each half wave, at 5 and 15, then 25 and 35. Between them only
  // the end of a full cycle, at 20, gets a vertex on the axis.
  const Path triangle = path_of({{0, 0}, {5, 2}, {15, -2}, {20, 0}, {25, 2}, {35, -2}, {40, 0}});
  const struct {
    const char* name;
    int form;
    double period, amplitude;
    Path expected;
  } cases[] = {
      {"square", 1, 10, 4, square},
      {"triangle", 2, 10, 4, triangle},
      {"negative period and amplitude", 1, -10, -4, square},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = wave(c.form, c.period, c.amplitude, {l});
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].paths.size(), 1u);
    EXPECT_EQ(got[0].type, Geometry::Geometry::enum_polyline);
    expect_path(got[0].paths[0], c.expected, 1e-9);
  }
  // Lengths in points.
  expect_path(wave(2, 5, 2, {l}, 0, 2)[0].paths[0], triangle, 1e-9);

  // Sinus: N = 4, f = 1/65, 64 samples 0.625 apart, then the end point.
  const auto sine = wave(0, 10, 4, {l});
  ASSERT_EQ(sine.size(), 1u);
  const Path& s = sine[0].paths[0];
  // The start point, 64 samples and the end point make 66 vertices.
  ASSERT_EQ(s.size(), 1u + 64 + 1);
  EXPECT_EQ(s.front().at, Point_2D(0, 0));
  for (int k = 0; k < 64; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(s[k + 1].at.x, 0.625 * (k + 1), 1e-9);
    // The height lags one sample behind the position: sample 0 is at x = 0.625 but still has
    // height 0, and k = 8 is at x = 5.625 with height 2 × sin(32π/65), about 1.9994.
    EXPECT_NEAR(s[k + 1].at.y, 2 * std::sin(k / 65.0 * 8 * 3.14159265358979323846 / 2), 1e-9);
  }
  // The last sample is already at x = 40, with a height of about -0.754, so the end point is a
  // vertex of its own that brings the wave back to the line.
  EXPECT_EQ(s.back().at, Point_2D(40, 0));
}

TEST(Wave_effect, pass_through_and_runaway_input)
{
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(10, 0);
  two->start_path(0, 5);
  two->line_to(3, 9);
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 10);
  ring->line_to(10, 10);
  // No amplitude: each path comes back as it was, in the input's kind.
  const auto flat = wave(0, 10, 0, {two, ring});
  // The polyline's two paths come back as two results, and the ring as the third, in input order.
  ASSERT_EQ(flat.size(), 3u);
  expect_path(flat[0].paths[0], path_of({{0, 0}, {10, 0}}));
  expect_path(flat[1].paths[0], path_of({{0, 5}, {3, 9}}));
  EXPECT_EQ(flat[2].type, Geometry::Geometry::enum_polygon);
  // The ring has three vertices here: the closing point is not repeated.
  expect_path(flat[2].paths[0], path_of({{0, 0}, {0, 10}, {10, 10}}));
  EXPECT_EQ(wave(1, 10, 4, {ring})[0].type, Geometry::Geometry::enum_polygon);

  // A period of 1e-9 on a line of 10⁶ would make 10¹⁶ vertices: the line
  // passes whole, at once.
  const auto start = std::chrono::steady_clock::now();
  const auto tiny = wave(0, 1e-9, 1, {line({{0, 0}, {1e6, 0}})});
  // The vertex comparison below would also pass if the wave were built and then thrown away; the
  // time limit rules that out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_EQ(tiny.size(), 1u);
  expect_path(tiny[0].paths[0], path_of({{0, 0}, {1e6, 0}}));
  // A NaN period gives no result at all, unlike the tiny period, which leaves the line as it was.
  EXPECT_TRUE(wave(0, std::nan(""), 1, {line({{0, 0}, {10, 0}})}).empty());
}

TEST(Wave_effect, random_wave_is_seeded_per_path)
{
  const auto l = line({{0, 0}, {40, 0}});
  // The same line goes in twice, so a difference between the two results can come only from the
  // random draws.
  const auto first = wave(3, 10, 4, {l, l}, 7);
  ASSERT_EQ(first.size(), 2u);
  // A redraw draws the same wave; the second path another one.
  const auto again = wave(3, 10, 4, {l, l}, 7);
  expect_path(again[0].paths[0], first[0].paths[0]);
  expect_path(again[1].paths[0], first[1].paths[0]);
  // The loop below indexes both paths with the first one's size, so the sizes have to agree before
  // it runs.
  ASSERT_EQ(first[0].paths[0].size(), first[1].paths[0].size());
  double apart = 0;
  for (size_t i = 0; i < first[0].paths[0].size(); ++i)
    apart = std::max(apart, std::fabs(first[0].paths[0][i].at.y - first[1].paths[0][i].at.y));
  EXPECT_GT(apart, 1e-3);
  // Another seed, another wave; every sample within 1.3 × a/2 of the line.
  const auto other = wave(3, 10, 4, {l}, 8);
  EXPECT_NE(other[0].paths[0][5].at.y, first[0].paths[0][5].at.y);
  // Half the amplitude of 4 is 2, so the bound is 2.6, with 1e-12 left for rounding.
  for (const auto& v : first[0].paths[0])
    EXPECT_LE(std::fabs(v.at.y), 2 * 1.3 + 1e-12);
}

// srand48 sets the C library's global state, so it is called again for each seed to start both
// generators level. It takes the low 32 bits of its argument, which is why the cast to 32 bits
// keeps the sequences equal, even for 4294967295.
TEST(Rand48, draws_as_the_c_library_does)
{
  for (long seed : {0L, 1L, 42L, 123456789L, 4294967295L}) {
    SCOPED_TRACE(seed);
    srand48(seed);
    Rand48 own(static_cast<std::uint32_t>(seed));
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(own.next(), lrand48()) << i;
  }
}

// The position is a percentage of the way along the line. Only the first path of each result is
// kept, and at(0) throws if a result has none.
std::vector<Path> jog(double length, double angle, double position, Geometries input,
                      double scale = 1)
{
  Property_set p;
  p.set_as_double(0, length);
  p.set_as_double(1, angle);
  p.set_as_double(2, position);
  std::vector<Path> out;
  for (const auto& r : run_effect(Carto_operator::jog, p, std::move(input), scale))
    out.push_back(r.paths.at(0));
  return out;
}

TEST(Jog_effect, straight_line_with_a_jog)
{
  // The vertices between the ends do not appear in the expected paths: the jog is laid on the
  // straight line from (0, 0) to (10, 0).
  const auto l = line({{0, 0}, {3, 4}, {7, -2}, {9, 1}, {10, 0}});
  const double c = std::cos(3.14159265358979323846 / 4);
  // m is the middle of the jog and half is the step from there to its far end, so the expected
  // inner vertices are m - half and m + half. half equals (sin angle, cos angle) times half the
  // length: length 2 at 45 degrees gives (0.707, 0.707), so the jog runs from (4.293, -0.707) to
  // (5.707, 0.707).
  const struct {
    const char* name;
    double length, angle, position;
    Point_2D m;
    Point_2D half;
  } cases[] = {
      {"angle 90 jogs along x", 2, 90, 50, {5, 0}, {1, 0}},
      {"angle 0 jogs along y", 2, 0, 50, {5, 0}, {0, 1}},
      {"angle 45", 2, 45, 50, {5, 0}, {c, c}},
      {"position below 20 acts as 20", 2, 90, 10, {2, 0}, {1, 0}},
      {"position above 80 acts as 80", 2, 90, 95, {8, 0}, {1, 0}},
      {"negative length", -2, 90, 50, {5, 0}, {1, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const auto got = jog(k.length, k.angle, k.position, {l});
    ASSERT_EQ(got.size(), 1u);
    expect_path(got[0],
                path_of({{0, 0},
                         {k.m.x - k.half.x, k.m.y - k.half.y},
                         {k.m.x + k.half.x, k.m.y + k.half.y},
                         {10, 0}}),
                1e-12);
  }
  // Alternate paths are mirrored; lengths are in points.
  auto two = std::make_shared<Geometry::Polyline>();
  two->start_path(0, 0);
  two->line_to(10, 0);
  two->start_path(0, 5);
  two->line_to(10, 5);
  // Length 1 at scale 2 is a jog of 2, the same size as in the table above, so c serves again as
  // the half step.
  const auto mirrored = jog(1, 45, 50, {two, line({{0, 0}, {10, 0}})}, 2);
  ASSERT_EQ(mirrored.size(), 3u);
  expect_path(mirrored[0], path_of({{0, 0}, {5 - c, -c}, {5 + c, c}, {10, 0}}), 1e-12);
  // Mirroring turns the half step from (c, c) into (c, -c): the jog still runs forward along the
  // line but crosses it from the other side.
  expect_path(mirrored[1], path_of({{0, 5}, {5 - c, 5 + c}, {5 + c, 5 - c}, {10, 5}}), 1e-12);
  expect_path(mirrored[2], path_of({{0, 0}, {5 - c, -c}, {5 + c, c}, {10, 0}}), 1e-12);
  // No length or one vertex: nothing; polygons are not visited.
  EXPECT_TRUE(jog(1, 0, 50, {line({{1, 1}, {1, 1}})}).empty());
  auto ring = std::make_shared<Geometry::Polygon>();
  ring->start_path(0, 0);
  ring->line_to(0, 10);
  ring->line_to(10, 10);
  // The wave returns a ring as a polygon, whereas the jog leaves it out of its results.
  EXPECT_TRUE(jog(1, 0, 50, {ring}).empty());
}

} // namespace
