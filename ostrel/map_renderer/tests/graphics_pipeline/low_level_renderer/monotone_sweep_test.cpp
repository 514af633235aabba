// The sweep on its own, against the rings themselves: at sample points off
// every edge, the triangles must cover each point inside the rings (by the
// odd rule) exactly once and no point outside, their area must be the
// rings' shoelace area, and every corner must be a given point. The shapes
// put many corners at one height (combs, staircases, lattices of holes),
// where the sweep's order of corners and of edges is decided by ties.
#include "tessellation_fixtures.h"
#include "graphics_pipeline/low_level_renderer/monotone_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using Map_renderer::Ear_clipper;
using Map_renderer::Monotone_sweep;
using map_renderer_test::Ring;
using map_renderer_test::rough_ring;

namespace {

struct Polygon {
  std::vector<double> xy;
  Ear_clipper::Ring outer;
  std::vector<Ear_clipper::Ring> holes;
  std::vector<Ring> rings;
};

Polygon polygon_of(const std::vector<Ring>& rings)
{
  Polygon p;
  p.rings = rings;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    Ear_clipper::Ring r{static_cast<std::uint32_t>(p.xy.size() / 2),
                        static_cast<std::uint32_t>(rings[k].size()), 0.0};
    for (const auto& q : rings[k])
      p.xy.insert(p.xy.end(), {q[0], q[1]});
    if (k == 0)
      p.outer = r;
    else
      p.holes.push_back(r);
  }
  return p;
}

// The odd-rule crossing count of a ray to the right.
bool inside(const std::vector<Ring>& rings, double x, double y)
{
  bool in = false;
  for (const Ring& r : rings)
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      if ((r[i][1] > y) != (r[j][1] > y) &&
          x < r[j][0] + (r[i][0] - r[j][0]) * (y - r[j][1]) / (r[i][1] - r[j][1]))
        in = !in;
  return in;
}

double odd_rule_area(const std::vector<Ring>& rings)
{
  double total = 0.0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const Ring& r = rings[k];
    double sum = 0.0;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      sum += r[j][0] * r[i][1] - r[i][0] * r[j][1];
    total += (k == 0 ? 0.5 : -0.5) * std::fabs(sum);
  }
  return total;
}

// Expects the triangles to cut the polygon exactly: each sample point
// inside covered once and none outside, every triangle counter-clockwise
// on given points, their area (and twice_area, as the sweep added it up)
// the rings' own.
void expect_exact(const Polygon& p, const std::vector<std::uint32_t>& triangles, double twice_area,
                  int per_side, const std::string& what)
{
  const double* xy = p.xy.data();
  const std::size_t points = p.xy.size() / 2;
  auto cross = [xy](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return (xy[2 * b] - xy[2 * a]) * (xy[2 * c + 1] - xy[2 * a + 1]) -
           (xy[2 * b + 1] - xy[2 * a + 1]) * (xy[2 * c] - xy[2 * a]);
  };
  std::size_t clockwise = 0, wrong_cover = 0;
  double area = 0.0;
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    for (std::size_t k = t; k < t + 3; ++k)
      ASSERT_LT(triangles[k], points) << what;
    const double c = cross(triangles[t], triangles[t + 1], triangles[t + 2]);
    clockwise += c < 0.0;
    area += 0.5 * std::fabs(c);
  }
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (std::size_t i = 0; i < points; ++i) {
    x0 = std::min(x0, xy[2 * i]);
    x1 = std::max(x1, xy[2 * i]);
    y0 = std::min(y0, xy[2 * i + 1]);
    y1 = std::max(y1, xy[2 * i + 1]);
  }
  for (int i = 0; i < per_side; ++i)
    for (int j = 0; j < per_side; ++j) {
      const double x = x0 + (x1 - x0) * (i + 0.50123 + 0.0137 * j / per_side) / per_side;
      const double y = y0 + (y1 - y0) * (j + 0.50457 + 0.0071 * i / per_side) / per_side;
      int cover = 0;
      for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        auto side = [xy, x, y](std::uint32_t u, std::uint32_t v) {
          return (xy[2 * v] - xy[2 * u]) * (y - xy[2 * u + 1]) -
                 (xy[2 * v + 1] - xy[2 * u + 1]) * (x - xy[2 * u]);
        };
        cover += side(a, b) > 0.0 && side(b, c) > 0.0 && side(c, a) > 0.0;
      }
      wrong_cover += cover != (inside(p.rings, x, y) ? 1 : 0);
    }
  const double expected = odd_rule_area(p.rings);
  EXPECT_EQ(0u, wrong_cover) << what;
  EXPECT_EQ(0u, clockwise) << what;
  EXPECT_NEAR(expected, area, 1e-9 * expected) << what;
  EXPECT_NEAR(2 * expected, twice_area, 2e-9 * expected) << what;
}

// Teeth hanging from a bar: split corners at the top of each gap, in
// pairs at one height.
Ring comb(int teeth)
{
  Ring r{{0, 10}, {0, 0}, {1, 0}};
  for (int i = 1; i < teeth; ++i)
    r.insert(r.end(), {{2.0 * i - 1, 8}, {2.0 * i, 8}, {2.0 * i, 0}, {2.0 * i + 1, 0}});
  r.push_back({2.0 * teeth - 1, 10});
  return r;
}

// Steps up from the left, each a horizontal and a vertical edge.
Ring staircase(int steps)
{
  Ring r{{0, 0}, {double(steps), 0}};
  for (int i = steps; i > 0; --i)
    r.insert(r.end(), {{double(i), double(steps - i + 1)}, {double(i - 1), double(steps - i + 1)}});
  return r;
}

Ring square(double x0, double y0, double side)
{
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

Ring reversed(Ring r)
{
  std::reverse(r.begin(), r.end());
  return r;
}

// Mirrored in y (merge corners where split corners were), turned a
// quarter (ties in x become ties in y) or by 30 degrees.
enum class Move { none, mirror, quarter, slant };

std::vector<Ring> moved(std::vector<Ring> rings, Move m)
{
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  for (Ring& r : rings)
    for (auto& q : r) {
      const double x = q[0], y = q[1];
      if (m == Move::mirror)
        q = {x, -y};
      else if (m == Move::quarter)
        q = {-y, x};
      else if (m == Move::slant)
        q = {c * x - s * y, s * x + c * y};
    }
  return rings;
}

} // namespace

TEST(Monotone_sweep, cuts_rings_with_many_corners_at_one_height_exactly)
{
  struct Case {
    const char* what;
    std::vector<Ring> rings;
  };
  // Holes on a lattice: their tops and bottoms share heights with each
  // other, and a notch in the outer ring reaches down between them.
  std::vector<Ring> lattice{{{0, 0}, {20, 0}, {20, 20}, {11, 20}, {10, 15}, {9, 20}, {0, 20}}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      lattice.push_back(reversed(square(1 + 5 * i, 1 + 4 * j, 2)));
  Ring collinear;
  for (int k = 0; k < 10; ++k)
    collinear.push_back({double(k), 0});
  for (int k = 0; k < 10; ++k)
    collinear.push_back({10, double(k)});
  collinear.insert(collinear.end(), {{10, 10}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {0, 5}});
  const Case cases[] = {
      {"a square", {square(0, 0, 4)}},
      {"a clockwise square", {reversed(square(0, 0, 4))}},
      {"a comb", {comb(12)}},
      {"a clockwise comb", {reversed(comb(12))}},
      {"a staircase", {staircase(15)}},
      {"collinear runs and repeated points", {collinear}},
      {"a lattice of holes under a notch", lattice},
      {"a comb round holes",
       {comb(8), reversed(square(1.25, 8.5, 1)), reversed(square(5.25, 8.5, 1))}},
  };
  for (const Case& c : cases)
    for (Move m : {Move::none, Move::mirror, Move::quarter, Move::slant}) {
      const std::vector<Ring> rings = moved(c.rings, m);
      const Polygon p = polygon_of(rings);
      Monotone_sweep sweep;
      std::vector<std::uint32_t> triangles;
      double twice_area = 0.0;
      const std::string what = std::string(c.what) + ", move " + std::to_string(int(m));
      ASSERT_TRUE(sweep.triangulate(p.xy.data(), p.outer, p.holes, triangles, twice_area)) << what;
      expect_exact(p, triangles, twice_area, 60, what);
    }
}

TEST(Monotone_sweep, cuts_random_rough_rings_with_holes_exactly)
{
  std::mt19937 rng(2190);
  struct Case {
    int points;
    double roughness;
    int holes;
  };
  const Case cases[] = {{3000, 0.9, 0}, {3000, 0.2, 0}, {500, 0.99, 0}, {2000, 0.2, 30}};
  // One sweep for every case: its storage is reused.
  Monotone_sweep sweep;
  for (const Case& c : cases) {
    std::vector<Ring> rings{rough_ring(rng, c.points, 0, 0, 100, c.roughness)};
    for (int h = 0; h < c.holes; ++h) {
      const double a = 2 * M_PI * h / c.holes;
      rings.push_back(reversed(rough_ring(rng, 16, 50 * std::cos(a), 50 * std::sin(a), 4, 0.5)));
    }
    const Polygon p = polygon_of(rings);
    std::vector<std::uint32_t> triangles;
    double twice_area = 0.0;
    const std::string what = std::to_string(c.points) + " points, " + std::to_string(c.holes);
    ASSERT_TRUE(sweep.triangulate(p.xy.data(), p.outer, p.holes, triangles, twice_area)) << what;
    expect_exact(p, triangles, twice_area, 50, what);
    // A ring of n corners and h holes makes n + 2h - 2 triangles.
    EXPECT_EQ(3u * (p.xy.size() / 2 + 2 * p.holes.size() - 2), triangles.size()) << what;
  }
}

TEST(Monotone_sweep, leaves_out_spikes_of_no_width_and_cuts_the_rest_exactly)
{
  // Spikes doubling back along their line, out of the ring or into it,
  // with corners on the way out and back, at the ring's first corner (so
  // that dropping it wraps round) and in a hole. Each cover is what the
  // ring covers without them.
  struct Case {
    const char* what;
    std::vector<Ring> rings;
  };
  const Ring out = {{0, 0}, {10, 0}, {10, 5}, {15, 5}, {10, 5}, {10, 10}, {0, 10}};
  const Ring in = {{0, 0}, {10, 0}, {10, 5}, {4, 5}, {10, 5}, {10, 10}, {0, 10}};
  const Ring there_and_back = {{0, 0},  {10, 0},  {10, 5}, {12, 5}, {15, 5}, {13, 5}, {11, 5},
                               {10, 5}, {10, 10}, {0, 10}, {0, 7},  {3, 7},  {0, 7}};
  const Ring from_the_tip = {{15, 5}, {10, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 5}};
  const Ring tip_last = {{10, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 5}, {15, 5}};
  const Ring spiked_hole = {{4, 4}, {4, 6}, {2, 6}, {6, 6}, {6, 4}};
  const Case cases[] = {
      {"a spike out of the ring", {out}},
      {"a spike into the ring", {in}},
      {"spikes with corners on the way out and back", {there_and_back}},
      {"a ring starting at a spike's tip", {from_the_tip}},
      {"a ring ending at a spike's tip", {tip_last}},
      {"a hole with a spike into the ring", {square(0, 0, 10), spiked_hole}},
      {"a comb with spikes on its teeth",
       {{{0, 10}, {0, 0}, {1, 0}, {1, 4}, {1, -3}, {1, 8}, {2, 8}, {2, 0}, {3, 0}, {3, 10}}}},
  };
  Monotone_sweep sweep;
  for (const Case& c : cases)
    for (bool clockwise : {false, true})
      for (Move m : {Move::none, Move::mirror, Move::quarter}) {
        std::vector<Ring> rings = moved(c.rings, m);
        if (clockwise)
          for (Ring& r : rings)
            r = reversed(r);
        const Polygon p = polygon_of(rings);
        std::vector<std::uint32_t> triangles{7, 8, 9};
        double twice_area = 0.0;
        const std::string what = std::string(c.what) + (clockwise ? ", clockwise" : "") +
                                 ", move " + std::to_string(int(m));
        ASSERT_TRUE(sweep.triangulate(p.xy.data(), p.outer, p.holes, triangles, twice_area))
            << what;
        ASSERT_EQ((std::vector<std::uint32_t>{7, 8, 9}),
                  std::vector<std::uint32_t>(triangles.begin(), triangles.begin() + 3))
            << what;
        triangles.erase(triangles.begin(), triangles.begin() + 3);
        expect_exact(p, triangles, twice_area, 60, what);
      }
}

TEST(Monotone_sweep, gives_up_on_edges_along_one_another_and_leaves_the_output_as_it_was)
{
  // A hole lying along the outer ring's left edge.
  const std::vector<Ring> touching = {square(0, 0, 10), reversed(square(0, 2, 3))};
  const Polygon p = polygon_of(touching);
  Monotone_sweep sweep;
  std::vector<std::uint32_t> triangles{7, 8, 9};
  double twice_area = 1.5;
  EXPECT_FALSE(sweep.triangulate(p.xy.data(), p.outer, p.holes, triangles, twice_area));
  EXPECT_EQ((std::vector<std::uint32_t>{7, 8, 9}), triangles);
  EXPECT_EQ(1.5, twice_area);
  // The same sweep then cuts a good ring as if new.
  const Polygon q = polygon_of({comb(5)});
  triangles.clear();
  twice_area = 0.0;
  ASSERT_TRUE(sweep.triangulate(q.xy.data(), q.outer, q.holes, triangles, twice_area));
  expect_exact(q, triangles, twice_area, 40, "a comb after giving up");
}

TEST(Monotone_sweep, lets_go_of_the_storage_of_a_ring_above_its_bound)
{
  // Triangle count and area are the check here: sampling the cover of
  // 100k triangles would take the test's time.
  auto cut = [](Monotone_sweep& sweep, const Polygon& p, const std::string& what) {
    std::vector<std::uint32_t> triangles;
    double twice_area = 0.0;
    ASSERT_TRUE(sweep.triangulate(p.xy.data(), p.outer, p.holes, triangles, twice_area)) << what;
    EXPECT_EQ(3 * (p.xy.size() / 2 - 2), triangles.size()) << what;
    const double expected = odd_rule_area(p.rings);
    EXPECT_NEAR(2 * expected, twice_area, 2e-9 * expected) << what;
  };
  std::mt19937 rng(3190);
  const std::size_t bound = Monotone_sweep::max_kept_corners;
  const Polygon below = polygon_of({rough_ring(rng, int(bound / 4 * 3), 0, 0, 100, 0.9)});
  const Polygon above = polygon_of({rough_ring(rng, int(2 * bound), 0, 0, 100, 0.9)});
  Monotone_sweep sweep;
  cut(sweep, below, "a ring below the bound");
  // Kept for the next polygon: not letting go below the bound.
  const std::size_t kept = sweep.kept_bytes();
  EXPECT_GT(kept, 48 * bound);
  EXPECT_LT(kept, 256 * bound);
  cut(sweep, above, "a ring above the bound");
  EXPECT_LE(sweep.kept_bytes(), kept);
  // Again from nothing, after a large ring and before a small one.
  cut(sweep, above, "the same ring again");
  EXPECT_LE(sweep.kept_bytes(), kept);
  const Polygon q = polygon_of({comb(5)});
  std::vector<std::uint32_t> triangles;
  double twice_area = 0.0;
  ASSERT_TRUE(sweep.triangulate(q.xy.data(), q.outer, q.holes, triangles, twice_area));
  expect_exact(q, triangles, twice_area, 40, "a comb after the large ring");
  // An outer ring of no area above the bound: nothing is cut, and the room
  // reserved for its corners goes as well.
  Ring flat;
  for (std::size_t i = 0; i < 2 * bound; ++i)
    flat.push_back({static_cast<double>(i), 0.0});
  const Polygon line = polygon_of({flat});
  triangles.clear();
  twice_area = 0.0;
  ASSERT_TRUE(sweep.triangulate(line.xy.data(), line.outer, line.holes, triangles, twice_area));
  EXPECT_TRUE(triangles.empty());
  EXPECT_LT(sweep.kept_bytes(), 48 * bound);
}
