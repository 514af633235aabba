// Envelope intersector against brute force over random integer boxes, in
// red-red and red-blue mode, through the brute-force path (below 10
// envelopes) and the sweep, with touching, equal and zero-width boxes, and
// on the arrays an earlier intersector of the thread handed on; sets of
// bounds near the largest doubles, infinite bounds under an infinite
// tolerance, and the refusal of a negative one.

#include <gtest/gtest.h>

#include "address_space_limit.h"
#include "envelope_2d_intersector_fixture.h"

#include <cfloat>

using namespace Wexo_ostrel::Geometry;
using Wexo_ostrel::Common::Invalid_argument_exception;
using Wexo_ostrel::Common::Invalid_call_exception;

TEST(Envelope_2D_intersector, red_red_matches_brute_force)
{
  std::mt19937 rng(5);
  Envelope_2D_intersector_impl x; // reused across runs, as callers do
  for (int n : {0, 1, 2, 9, 10, 11, 60, 400}) {
    for (int range : {6, 100}) {
      std::vector<Envelope_2D> boxes = random_boxes(rng, n, range, range / 5 + 1);
      if (n >= 2)
        boxes[1] = boxes[0]; // an equal pair
      for (double tolerance : {0.0, 1.0})
        ASSERT_EQ(run_red_red(x, boxes, tolerance), brute_red_red(boxes, tolerance))
            << "n " << n << " range " << range << " tolerance " << tolerance;
    }
  }
}

TEST(Envelope_2D_intersector, red_blue_matches_brute_force)
{
  std::mt19937 rng(6);
  Envelope_2D_intersector_impl x;
  const int sizes[][2] = {{1, 1}, {9, 30}, {30, 9}, {10, 10}, {9, 9}, {50, 70}, {300, 250}};
  for (const auto& size : sizes) {
    for (int range : {5, 100}) {
      auto red = random_boxes(rng, size[0], range, range / 5 + 1);
      auto blue = random_boxes(rng, size[1], range, range / 5 + 1);
      for (double tolerance : {0.0, 1.0}) {
        x.set_tolerance(tolerance);
        add_set(x, true, red);
        add_set(x, false, blue);
        ASSERT_EQ(collect_red_blue(x), brute_red_blue(red, blue, tolerance))
            << size[0] << " red, " << size[1] << " blue, range " << range << " tolerance "
            << tolerance;
      }
    }
  }
}

// Touching along an edge, at a corner, and one box's top at the other's
// bottom pair at tolerance 0; a gap g pairs exactly from tolerance g on.
TEST(Envelope_2D_intersector, touching_and_gaps)
{
  struct Case {
    Envelope_2D a, b;
    double tolerance;
    bool pairs;
  };
  const Case cases[] = {
      {Envelope_2D(0, 0, 1, 1), Envelope_2D(1, 0, 2, 1), 0, true},         // shared edge
      {Envelope_2D(0, 0, 1, 1), Envelope_2D(1, 1, 2, 2), 0, true},         // shared corner
      {Envelope_2D(0, 0, 1, 1), Envelope_2D(0, 1, 1, 2), 0, true},         // top on bottom
      {Envelope_2D(0, 0, 1, 1), Envelope_2D(0.5, 0.5, 0.5, 0.5), 0, true}, // a point inside
      {Envelope_2D(0, 0, 1, 1), Envelope_2D(1.5, 0, 2, 1), 0.5, true},     // gap 0.5 in x
      {Envelope_2D(0, 0, 1, 1), Envelope_2D(1.5, 0, 2, 1), 0.49, false},
      {Envelope_2D(0, 0, 1, 1), Envelope_2D(0, 1.5, 1, 2), 0.5, true}, // gap 0.5 in y
      {Envelope_2D(0, 0, 1, 1), Envelope_2D(1.5, 1.5, 2, 2), 0.49, false},
  };
  Envelope_2D_intersector_impl x;
  for (const Case& c : cases) {
    // Alone (brute force) and among far-away fillers (sweep).
    for (int fillers : {0, 20}) {
      std::vector<Envelope_2D> boxes{c.a, c.b};
      std::vector<Envelope_2D> blue{c.b};
      for (int k = 0; k < fillers; ++k) {
        boxes.push_back(Envelope_2D(100 + 3 * k, 100, 101 + 3 * k, 101));
        blue.push_back(Envelope_2D(-100 - 3 * k, 100, -99 - 3 * k, 101));
      }
      Pairs rr = run_red_red(x, boxes, c.tolerance);
      EXPECT_EQ(rr.count({1, 0}), c.pairs ? 1u : 0u) << c.a << " " << c.b << " fillers " << fillers;
      EXPECT_EQ(rr.size(), c.pairs ? 1u : 0u);
      std::vector<Envelope_2D> red{c.a};
      for (int k = 0; k < fillers; ++k)
        red.push_back(Envelope_2D(100 + 3 * k, -100, 101 + 3 * k, -99));
      x.set_tolerance(c.tolerance);
      add_set(x, true, red);
      add_set(x, false, blue);
      Pairs rb = collect_red_blue(x);
      const Pairs expected = c.pairs ? Pairs{{0, 0}} : Pairs{};
      EXPECT_EQ(rb, expected) << c.a << " " << c.b << " fillers " << fillers;
    }
  }
}

// Empty and NaN envelopes keep their numbers but never pair, whether the
// set goes through the brute force or the sweep.
TEST(Envelope_2D_intersector, empty_and_nan_envelopes_never_pair)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 rng(8);
  for (int n : {5, 40}) {
    std::vector<Envelope_2D> boxes = random_boxes(rng, n, 20, 5);
    boxes[1] = Envelope_2D();
    boxes[3].ymax = nan;
    Envelope_2D reversed;
    reversed.xmin = 3, reversed.xmax = 4, reversed.ymin = 5, reversed.ymax = 2;
    boxes[4] = reversed;
    Envelope_2D_intersector_impl x;
    Pairs rr = run_red_red(x, boxes, 1.0);
    for (const auto& p : rr)
      for (int bad : {1, 3, 4})
        EXPECT_TRUE(p.first != bad && p.second != bad) << n;
    std::vector<Envelope_2D> good = boxes;
    for (int bad : {1, 3, 4})
      good[static_cast<size_t>(bad)] = Envelope_2D(1000 + bad * 10, 1000, 1001 + bad * 10, 1001);
    EXPECT_EQ(rr, brute_red_red(good, 1.0));
    x.set_tolerance(1.0);
    add_set(x, true, boxes);
    add_set(x, false, boxes);
    Pairs rb = collect_red_blue(x);
    for (const auto& p : rb)
      for (int bad : {1, 3, 4})
        EXPECT_TRUE(p.first != bad && p.second != bad) << n;
  }
}

// Changing one set after a run sweeps again with the other's stored end
// points, also when the run before took the brute force and never stored
// any for the unchanged set.
TEST(Envelope_2D_intersector, one_set_rebuilt_after_a_run)
{
  std::mt19937 rng(9);
  auto blue = random_boxes(rng, 40, 50, 8);
  Envelope_2D_intersector_impl x;
  x.set_tolerance(0.5);
  struct Step {
    bool red;
    int size;
  };
  // red 5 (brute force), red 40 (blue never swept), blue 6, blue 40, red 30
  const Step steps[] = {{true, 5},   {false, 40}, {true, 40}, {false, 6},
                        {false, 40}, {true, 30},  {true, 12}};
  add_set(x, false, blue); // no red set yet: starts nothing
  EXPECT_FALSE(x.next());
  std::vector<Envelope_2D> red;
  for (const Step& s : steps) {
    if (s.red) {
      red = random_boxes(rng, s.size, 50, 8);
      add_set(x, true, red);
    } else {
      blue = random_boxes(rng, s.size, 50, 8);
      add_set(x, false, blue);
    }
    ASSERT_EQ(collect_red_blue(x), brute_red_blue(red, blue, 0.5))
        << (s.red ? "red " : "blue ") << s.size;
  }
  // A new tolerance changes the sweep keys of the unchanged set too.
  x.set_tolerance(3.0);
  red = random_boxes(rng, 30, 50, 8);
  add_set(x, true, red);
  EXPECT_EQ(collect_red_blue(x), brute_red_blue(red, blue, 3.0));
  x.set_tolerance(0.5);
  // A red-red run in between uses the red tree; red-blue still works after.
  auto single = random_boxes(rng, 25, 50, 8);
  EXPECT_EQ(run_red_red(x, single, 0.5), brute_red_red(single, 0.5));
  add_set(x, false, blue);
  add_set(x, true, red);
  EXPECT_EQ(collect_red_blue(x), brute_red_blue(red, blue, 0.5));
}

TEST(Envelope_2D_intersector, empty_sets_and_misuse)
{
  Envelope_2D_intersector_impl x;
  EXPECT_FALSE(x.next());
  EXPECT_THROW(x.add_envelope(0, Envelope_2D(0, 0, 1, 1)), Invalid_call_exception);
  EXPECT_THROW(x.add_red_envelope(0, Envelope_2D(0, 0, 1, 1)), Invalid_call_exception);
  EXPECT_THROW(x.end_construction(), Invalid_call_exception);
  EXPECT_THROW(x.end_blue_construction(), Invalid_call_exception);
  x.start_construction();
  x.end_construction();
  EXPECT_FALSE(x.next());
  EXPECT_THROW(x.add_envelope(0, Envelope_2D(0, 0, 1, 1)), Invalid_call_exception);

  // A red set without blue, and then an empty blue set, start nothing.
  add_set(x, true, {Envelope_2D(0, 0, 1, 1)});
  EXPECT_FALSE(x.next());
  add_set(x, false, {});
  EXPECT_FALSE(x.next());
  // Starting blue construction closes the red one without its end step.
  x.start_red_construction();
  x.start_blue_construction();
  EXPECT_THROW(x.add_red_envelope(0, Envelope_2D(0, 0, 1, 1)), Invalid_call_exception);
}

// Tall columns all overlap in y, so every new envelope would scan the whole
// active list of the other set; such sets are swept with interval trees,
// segment-like boxes with flat active lists. One intersector goes back and
// forth between the two, keeping the unchanged set each time, and must
// report exactly the brute-force pairs either way.
TEST(Envelope_2D_intersector, tall_overlapping_sets_and_small_boxes_alternate)
{
  std::mt19937 rng(12);
  auto columns = [&rng](int n) { return random_columns(rng, n); };
  Envelope_2D_intersector_impl x;
  for (double tolerance : {0.0, 1.0}) {
    x.set_tolerance(tolerance);
    auto red = columns(1200);
    auto blue = columns(1100);
    add_set(x, true, red);
    add_set(x, false, blue);
    ASSERT_EQ(collect_red_blue(x), brute_red_blue(red, blue, tolerance))
        << "columns, tolerance " << tolerance;
    red = random_boxes(rng, 12, 400, 3); // few: scanning the columns is cheap
    add_set(x, true, red);
    ASSERT_EQ(collect_red_blue(x), brute_red_blue(red, blue, tolerance))
        << "small red, tolerance " << tolerance;
    red = columns(1000);
    add_set(x, true, red);
    ASSERT_EQ(collect_red_blue(x), brute_red_blue(red, blue, tolerance))
        << "columns again, tolerance " << tolerance;
    auto single = columns(1500);
    ASSERT_EQ(run_red_red(x, single, tolerance), brute_red_red(single, tolerance))
        << "tolerance " << tolerance;
    single = random_boxes(rng, 500, 400, 3);
    ASSERT_EQ(run_red_red(x, single, tolerance), brute_red_red(single, tolerance))
        << "tolerance " << tolerance;
  }
}

// Each intersector starts on the arrays the one before it on the thread
// left behind, in whatever mode that one ran: a tree sweep, a flat sweep,
// brute force, one colour or two. Every fresh one must pair as brute force
// does.

TEST(Envelope_2D_intersector, fresh_intersectors_on_handed_on_storage_match_brute_force)
{
  std::mt19937 rng(21);
  const auto runs = mixed_runs(rng);
  for (int round = 0; round < 2; ++round)
    for (const auto& run : runs) {
      Envelope_2D_intersector_impl x;
      SCOPED_TRACE(run.first);
      run.second(x);
    }
}

// Two polygons of a hundred thousand vertices leave arrays of several
// megabytes that the thread keeps: the next intersectors start on them,
// in either mode and on sets far smaller or of another shape, and must pair
// as fresh ones do. The diagonal chain pairs red i with blue i alone.
TEST(Envelope_2D_intersector, large_handed_on_storage_serves_smaller_sets)
{
  const int n = 60000;
  std::vector<Envelope_2D> red, blue;
  for (int i = 0; i < n; ++i) {
    red.push_back(Envelope_2D(i, i, i + 0.5, i + 0.5));
    blue.push_back(Envelope_2D(i + 0.25, i + 0.25, i + 0.75, i + 0.75));
  }
  Pairs chain;
  for (int i = 0; i < n; ++i)
    chain.insert({i, i});
  std::mt19937 rng(40);
  const auto runs = mixed_runs(rng);
  for (int round = 0; round < 2; ++round) {
    {
      Envelope_2D_intersector_impl x;
      x.set_tolerance(0.0);
      add_set(x, true, red);
      add_set(x, false, blue);
      ASSERT_EQ(collect_red_blue(x), chain) << "round " << round;
    }
    for (const auto& run : runs) {
      Envelope_2D_intersector_impl x;
      SCOPED_TRACE(run.first);
      run.second(x);
    }
  }
}

namespace {

// Boxes whose x bounds are drawn from values near the largest doubles, where
// the midpoint of two neighbours overflows, on a common y band: every box
// overlaps every other in y, so the sweep takes the interval trees.
std::vector<Envelope_2D> huge_x_boxes(std::mt19937& rng, int n)
{
  const double v[] = {-DBL_MAX, -1.5e308, -1e308, -1e300, -1, 0, 1, 1e300, 1e308, 1.5e308, DBL_MAX};
  const int count = static_cast<int>(sizeof v / sizeof v[0]);
  std::uniform_int_distribution<int> at(0, count - 1), wide(0, 2), y(0, 3);
  std::vector<Envelope_2D> out;
  for (int i = 0; i < n; ++i) {
    const int k = at(rng);
    const int m = std::min(count - 1, k + (wide(rng) == 0 ? 1 : 0));
    const double y0 = y(rng);
    out.push_back(Envelope_2D(v[k], y0, v[m], y0 + 10));
  }
  return out;
}

// Whether the pairs found lie between those that meet whichever box of a
// pair is widened and those that meet when either is: near the largest
// doubles a widened bound rounds, and a pair at the tolerance's edge meets
// or not depending on which box the sweep widened. With tolerance 0 the two
// are the same. Each pair must come up once.
bool pairs_within_rounding(const Pairs& found, const std::vector<Envelope_2D>& red,
                           const std::vector<Envelope_2D>* blue, double tolerance)
{
  const std::set<std::pair<int, int>> distinct(found.begin(), found.end());
  if (distinct.size() != found.size())
    return false;
  std::size_t accounted = 0;
  const std::size_t others = blue != nullptr ? blue->size() : red.size();
  for (std::size_t i = 0; i < red.size(); ++i)
    for (std::size_t j = 0; j < (blue != nullptr ? others : i); ++j) {
      const Envelope_2D& a = red[i];
      const Envelope_2D& b = blue != nullptr ? (*blue)[j] : red[j];
      const bool ab = pair_within(a, b, tolerance), ba = pair_within(b, a, tolerance);
      const bool is_found = distinct.count({static_cast<int>(i), static_cast<int>(j)}) != 0;
      if ((ab && ba && !is_found) || (!ab && !ba && is_found))
        return false;
      accounted += is_found ? 1 : 0;
    }
  return accounted == distinct.size();
}

} // namespace

// Huge x bounds once sent the interval trees' insertion down a path that
// created nodes for ever, with any tolerance (a huge one only made every box
// overlap in y). Each row runs in a child with a bounded address space and
// must find the brute-force pairs.
TEST(Envelope_2D_intersector_DeathTest, huge_x_bounds_pair_in_bounded_memory)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* what;
    bool red_blue;
    int red, blue;
    double tolerance;
  };
  const Row rows[] = {
      {"one set, tolerance 0", false, 400, 0, 0.0},
      {"one set, the largest tolerance", false, 1500, 0, DBL_MAX},
      {"one set, tolerance 1e308", false, 600, 0, 1e308},
      {"red and blue, tolerance 0", true, 500, 500, 0.0},
      {"red and blue, the largest tolerance", true, 500, 400, DBL_MAX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::mt19937 rng(95);
    const auto red = huge_x_boxes(rng, row.red);
    const auto blue = huge_x_boxes(rng, row.blue);
    EXPECT_EXIT(exit_under_address_space_limit([&] {
                  Envelope_2D_intersector_impl x;
                  if (!row.red_blue)
                    return pairs_within_rounding(run_red_red(x, red, row.tolerance), red, nullptr,
                                                 row.tolerance)
                               ? 0
                               : 1;
                  x.set_tolerance(row.tolerance);
                  add_set(x, true, red);
                  add_set(x, false, blue);
                  return pairs_within_rounding(collect_red_blue(x), red, &blue, row.tolerance) ? 0
                                                                                               : 1;
                }),
                testing::ExitedWithCode(0), "");
  }
}

// Widened by an infinite tolerance, an envelope covers the whole plane,
// also when a bound is infinite and the widened bound would be inf - inf:
// every envelope meets every other, through the brute force (5), the flat
// sweep (40) and the trees (400), each pair once.
TEST(Envelope_2D_intersector, infinite_x_bounds_under_an_infinite_tolerance)
{
  const double inf = std::numeric_limits<double>::infinity();
  const auto box = [&](int i) {
    switch (i % 4) {
    case 0:
      return Envelope_2D(inf, i, inf, i + 1);
    case 1:
      return Envelope_2D(-inf, i, -inf, i + 1);
    case 2:
      return Envelope_2D(-inf, i, inf, i);
    default:
      return Envelope_2D(i, i, i + 1, i + 1);
    }
  };
  Envelope_2D_intersector_impl x;
  for (int n : {5, 40, 400}) {
    std::vector<Envelope_2D> red, blue;
    for (int i = 0; i < n; ++i) {
      red.push_back(box(i));
      blue.push_back(box(n - i));
    }
    EXPECT_EQ(run_red_red(x, red, inf).size(), static_cast<size_t>(n * (n - 1) / 2)) << n;
    x.set_tolerance(inf);
    add_set(x, true, red);
    add_set(x, false, blue);
    const Pairs rb = collect_red_blue(x);
    EXPECT_EQ(rb.size(), static_cast<size_t>(n * n)) << n;
    const std::set<std::pair<int, int>> distinct(rb.begin(), rb.end());
    EXPECT_EQ(distinct.size(), rb.size()) << n;
  }
}

// A tolerance changed between pairs counts from the next scan: boxes apart
// in x pair under an infinite tolerance, and once it is set to 0 after the
// first pair, no later scan widens over the whole line.
TEST(Envelope_2D_intersector, an_infinite_tolerance_lowered_between_pairs_counts_from_the_next_scan)
{
  Envelope_2D_intersector_impl x;
  x.set_tolerance(std::numeric_limits<double>::infinity());
  x.start_construction();
  for (int i = 0; i < 12; ++i)
    x.add_envelope(i, Envelope_2D(10.0 * i, 0, 10.0 * i + 1, 1));
  x.end_construction();
  int pairs = 0;
  while (x.next())
    if (++pairs == 1)
      x.set_tolerance(0.0);
  EXPECT_EQ(pairs, 1);
}

// A negative tolerance would shrink envelopes past their size; it is
// refused, and the intersector keeps the tolerance it had. Zero of either
// sign is a tolerance.
TEST(Envelope_2D_intersector, negative_tolerance_is_refused)
{
  Envelope_2D_intersector_impl x;
  x.set_tolerance(1.0);
  for (double bad : {-0.5, -5e-324, -std::numeric_limits<double>::infinity()})
    EXPECT_THROW(x.set_tolerance(bad), Invalid_argument_exception) << bad;
  const std::vector<Envelope_2D> gap{Envelope_2D(0, 0, 1, 1), Envelope_2D(2, 0, 3, 1)};
  add_set(x, true, gap);
  add_set(x, false, {Envelope_2D(1.5, 0, 1.5, 1)});
  EXPECT_EQ(collect_red_blue(x), (Pairs{{0, 0}, {1, 0}})); // within 1 of both
  EXPECT_NO_THROW(x.set_tolerance(-0.0));
  EXPECT_EQ(run_red_red(x, gap, -0.0), Pairs{});
  // A spatial reference may hand on a NaN tolerance: it is taken, as before.
  EXPECT_NO_THROW(x.set_tolerance(std::numeric_limits<double>::quiet_NaN()));
}
