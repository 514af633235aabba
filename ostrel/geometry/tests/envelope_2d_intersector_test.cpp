// Envelope intersector against brute force over random integer boxes, in
// red-red and red-blue mode, through the brute-force path (below 10
// envelopes) and the sweep, with touching, equal and zero-width boxes, and
// on the arrays an earlier intersector of the thread handed on.

#include <gtest/gtest.h>

#include "envelope_2d_intersector_fixture.h"

using namespace Wexo_ostrel::Geometry;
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
