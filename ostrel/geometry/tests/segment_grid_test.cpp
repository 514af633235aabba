// The grid's strip query walks in each row only the columns a slanting
// quadrilateral crosses there. A column or row it drops would let the
// buffer's cleanup stand in a stretch by its chord with another edge close
// by, so these cases check it against looking at every segment. Extents
// too small for their area to be a double must still give a grid of a few
// megabytes at most, not 2^30 cells: an extent 10^10 times wider than
// high still fills a capped row of 32,768 cells for two segments.
#include "overlay/segment_grid.h"

#include "address_space_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

using namespace Wexo_ostrel::Geometry;

namespace {

double orient(const Point_2D& a, const Point_2D& b, const Point_2D& c)
{
  return (b - a).cross_product(c - a);
}

bool inside_convex(const Point_2D (&q)[4], const Point_2D& p)
{
  bool pos = false, neg = false;
  for (int k = 0; k < 4; ++k) {
    const double o = orient(q[k], q[(k + 1) & 3], p);
    pos |= o > 0.0;
    neg |= o < 0.0;
  }
  return !(pos && neg);
}

bool segments_cross(const Point_2D& a, const Point_2D& b, const Point_2D& c, const Point_2D& d)
{
  const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a),
               o4 = orient(c, d, b);
  return ((o1 > 0.0) != (o2 > 0.0) || o1 == 0.0 || o2 == 0.0) &&
         ((o3 > 0.0) != (o4 > 0.0) || o3 == 0.0 || o4 == 0.0);
}

bool meets_quad(const Point_2D (&q)[4], const Point_2D& a, const Point_2D& b)
{
  if (inside_convex(q, a) || inside_convex(q, b))
    return true;
  for (int k = 0; k < 4; ++k)
    if (segments_cross(a, b, q[k], q[(k + 1) & 3]))
      return true;
  return false;
}

// A thin strip from p along angle, the shape the cleanup asks about.
void strip(const Point_2D& p, double angle, double length, double width, Point_2D (&q)[4])
{
  const Point_2D u(std::cos(angle), std::sin(angle)), v(-u.y, u.x);
  q[0] = p;
  q[1] = p + u * length;
  q[2] = p + u * length + v * width;
  q[3] = p + v * width;
}

} // namespace

TEST(Segment_grid, strip_query_finds_every_segment_that_meets_the_strip)
{
  // A dense wavy ring of short segments, as a raw buffer ring is, plus a
  // few long ones that the grid keeps aside as wide.
  std::vector<Point_2D> a, b;
  for (int i = 0; i < 4000; ++i) {
    const double t0 = 0.05 * i, t1 = 0.05 * (i + 1);
    a.push_back(Point_2D(t0, 3.0 * std::sin(t0)));
    b.push_back(Point_2D(t1, 3.0 * std::sin(t1)));
  }
  for (int i = 0; i < 4000; ++i) {
    const double t0 = 0.05 * (4000 - i), t1 = 0.05 * (3999 - i);
    a.push_back(Point_2D(t0, 4.0 + 3.0 * std::cos(t0)));
    b.push_back(Point_2D(t1, 4.0 + 3.0 * std::cos(t1)));
  }
  a.push_back(Point_2D(0.0, -5.0));
  b.push_back(Point_2D(200.0, 9.0));
  a.push_back(Point_2D(100.0, -6.0));
  b.push_back(Point_2D(101.0, 10.0));
  const Segment_grid grid(a, b);
  const int n = static_cast<int>(a.size());

  std::mt19937_64 rng(65);
  std::uniform_real_distribution<double> x(-5.0, 205.0), y(-8.0, 12.0),
      angle(0.0, 6.283185307179586), length(0.01, 15.0), width(0.0, 0.5);
  for (int trial = 0; trial < 400; ++trial) {
    Point_2D q[4];
    strip(Point_2D(x(rng), y(rng)), angle(rng), length(rng), width(rng), q);
    // Every fourth query passes over a run of segments, as a stretch's own.
    const int skip_first = trial % 4 == 0 ? trial * 10 : 0;
    const int skip_last = trial % 4 == 0 ? skip_first + 50 : -1;
    std::set<int> seen;
    int calls = 0;
    EXPECT_TRUE(grid.all_but_of_quad(q, skip_first, skip_last, [&](int s) {
      ++calls;
      seen.insert(s);
      return true;
    }));
    EXPECT_EQ(calls, static_cast<int>(seen.size()))
        << "trial " << trial << ": a segment was met twice";
    for (int s = 0; s < n; ++s) {
      const bool skipped = s >= skip_first && s <= skip_last;
      if (skipped) {
        EXPECT_EQ(seen.count(s), 0u)
            << "trial " << trial << ": skipped segment " << s << " reported";
      } else if (meets_quad(q, a[s], b[s])) {
        EXPECT_EQ(seen.count(s), 1u) << "trial " << trial << ": segment " << s << " missed";
      }
    }
  }
}

TEST(Segment_grid, strip_query_stops_at_the_first_refusal)
{
  const std::vector<Point_2D> a = {Point_2D(0.0, 0.0), Point_2D(1.0, 0.0), Point_2D(2.0, 0.0)};
  const std::vector<Point_2D> b = {Point_2D(1.0, 0.0), Point_2D(2.0, 0.0), Point_2D(3.0, 0.0)};
  const Segment_grid grid(a, b);
  Point_2D q[4];
  strip(Point_2D(-1.0, -0.5), 0.0, 5.0, 1.0, q);
  int calls = 0;
  EXPECT_FALSE(grid.all_but_of_quad(q, 0, -1, [&](int) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  // A strip that misses them all asks about none.
  strip(Point_2D(-1.0, 2.0), 0.3, 5.0, 1.0, q);
  EXPECT_TRUE(grid.all_but_of_quad(q, 0, -1, [&](int) { return false; }));
}

// The stash keeps one grid per thread and rebuilds it for every ring set,
// the query marks of the last set left in place: a rebuilt grid must still
// meet each segment once, and count the same windings as a fresh one.
TEST(Segment_grid, a_rebuilt_grid_answers_as_a_fresh_one)
{
  auto ring = [](int n, double radius, double wobble) {
    std::vector<Point_2D> a, b;
    for (int i = 0; i < n; ++i) {
      const double t0 = 6.283185307179586 * i / n, t1 = 6.283185307179586 * (i + 1) / n;
      const double r0 = radius + wobble * std::sin(37.0 * t0),
                   r1 = radius + wobble * std::sin(37.0 * t1);
      a.push_back(Point_2D(r0 * std::cos(t0), r0 * std::sin(t0)));
      b.push_back(Point_2D(r1 * std::cos(t1), r1 * std::sin(t1)));
    }
    return std::make_pair(a, b);
  };
  // Coarse segments over several cells first, then sets smaller and larger
  // than it, so that marks of the earlier builds lie under new segments.
  const auto first = ring(300, 50.0, 20.0);
  const auto smaller = ring(120, 10.0, 3.0);
  const auto larger = ring(5000, 30.0, 4.0);
  Segment_grid kept(first.first, first.second);
  std::mt19937_64 rng(69);
  std::uniform_real_distribution<double> coord(-60.0, 60.0), size(0.0, 8.0);
  // Queries over everything, which leave every segment marked with the
  // last query's number.
  auto query_all = [](const Segment_grid& grid, int queries) {
    for (int k = 0; k < queries; ++k)
      grid.all_of(-100.0, -100.0, 100.0, 100.0, [](int) { return true; });
  };
  query_all(kept, 7);
  for (const auto* set : {&smaller, &larger}) {
    const std::vector<Point_2D>& a = set->first;
    const std::vector<Point_2D>& b = set->second;
    kept.build(a, b);
    const Segment_grid fresh(a, b);
    // Queries that meet nothing, so that the next one has the number the
    // earlier segments were last marked with.
    for (int k = 0; k < 6; ++k)
      EXPECT_TRUE(kept.all_of(500.0, 500.0, 501.0, 501.0, [](int) { return false; }));
    for (int trial = 0; trial < 300; ++trial) {
      std::vector<int> everything(a.size(), 0);
      EXPECT_TRUE(kept.all_of(-100.0, -100.0, 100.0, 100.0, [&](int s) {
        ++everything[static_cast<std::size_t>(s)];
        return true;
      }));
      EXPECT_EQ(std::count(everything.begin(), everything.end(), 1), static_cast<long>(a.size()))
          << "trial " << trial << ": not every segment met once";
      const double x = coord(rng), y = coord(rng), w = size(rng), h = size(rng);
      std::multiset<int> met;
      EXPECT_TRUE(kept.all_of(x, y, x + w, y + h, [&](int s) {
        met.insert(s);
        return true;
      }));
      for (int s = 0; s < static_cast<int>(a.size()); ++s) {
        const bool touches = std::max(a[s].x, b[s].x) >= x && std::min(a[s].x, b[s].x) <= x + w &&
                             std::max(a[s].y, b[s].y) >= y && std::min(a[s].y, b[s].y) <= y + h;
        EXPECT_EQ(met.count(s), touches ? 1u : 0u) << "trial " << trial << ", segment " << s;
      }
      int w_kept = 0, w_fresh = 0;
      const bool ok_kept = kept.winding_number(Point_2D(x, y), 1 << 20, w_kept);
      const bool ok_fresh = fresh.winding_number(Point_2D(x, y), 1 << 20, w_fresh);
      EXPECT_EQ(ok_kept, ok_fresh);
      EXPECT_EQ(w_kept, w_fresh) << "trial " << trial;
    }
    query_all(kept, 7);
  }
}

// Consecutive segments in one cell are entered as one run, and a query
// passes over a run lying wholly in its skipped range at once: a run only
// partly in the range must still have its other segments looked at.
TEST(Segment_grid, skipped_range_passes_over_only_what_it_covers)
{
  // Forty short segments in a row, all in one cell of a grid spread out by
  // two far segments.
  std::vector<Point_2D> a, b;
  for (int i = 0; i < 40; ++i) {
    a.push_back(Point_2D(0.01 * i, 0.0));
    b.push_back(Point_2D(0.01 * (i + 1), 0.0));
  }
  a.push_back(Point_2D(100.0, 100.0));
  b.push_back(Point_2D(100.01, 100.0));
  a.push_back(Point_2D(0.1, 0.0));
  b.push_back(Point_2D(0.2, 0.0));
  const Segment_grid grid(a, b);
  struct Case {
    int skip_first, skip_last;
  };
  const Case cases[] = {{0, -1},  {0, 39},  {0, 38},  {1, 39}, {10, 20},
                        {39, 39}, {-5, 50}, {40, 41}, {41, 41}};
  for (const Case& c : cases) {
    std::vector<int> met;
    EXPECT_TRUE(grid.all_but_of(-1.0, -1.0, 1.0, 1.0, c.skip_first, c.skip_last, [&](int s) {
      met.push_back(s);
      return true;
    }));
    // Everything near the row but the far segment 40.
    std::vector<int> expected;
    for (int s = 0; s < 42; ++s)
      if (s != 40 && (s < c.skip_first || s > c.skip_last))
        expected.push_back(s);
    std::sort(met.begin(), met.end());
    EXPECT_EQ(met, expected) << "skipping " << c.skip_first << " to " << c.skip_last;
  }
}

// Sides whose product underflows (1e-160 by 1e-170) or cells whose inverse
// overflows once sized the grid to its tiny segments in both capped
// directions, 2^30 cells (4 GB). Each set, in a child with a bounded
// address space, must build within a few megabytes and still meet every
// segment at its first end.
TEST(Segment_grid_DeathTest, tiny_extents_keep_the_cells_bounded)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* what;
    std::vector<Point_2D> a, b;
  };
  const double tiny = 4.94065645841246544e-324;
  const std::vector<Row> rows = {
      {"sides 1e-160 by 1e-170",
       {{1e-160, 1e-170}, {tiny, 0.0}},
       {{1e-160, 1e-170}, {9e-301, 3e-301}}},
      {"one segment of the smallest sides", {{-0.0, -tiny}}, {{tiny, 0.0}}},
      {"sides 1e-200 by 1e-200, segments of 1e-300",
       {{0.0, 0.0}, {1e-200, 1e-200}, {1e-200, 0.0}},
       {{1e-300, 0.0}, {1e-200, 1e-200 - 1e-300}, {1e-200 - 1e-300, 0.0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EXIT(exit_under_address_space_limit([&] {
                  const Segment_grid grid(row.a, row.b);
                  if (grid.capacity_bytes() >= std::size_t(4) << 20)
                    return 1;
                  for (std::size_t s = 0; s < row.a.size(); ++s) {
                    const Point_2D& p = row.a[s];
                    bool met = false;
                    grid.all_of(p.x, p.y, p.x, p.y, [&](int k) {
                      met |= k == static_cast<int>(s);
                      return true;
                    });
                    if (!met)
                      return 2;
                  }
                  return 0;
                }),
                testing::ExitedWithCode(0), "");
  }
}
