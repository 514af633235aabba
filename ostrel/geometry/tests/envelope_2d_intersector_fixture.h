// Fixtures shared by envelope_2d_intersector_test.cpp and
// envelope_2d_intersector_concurrency_test.cpp.
#pragma once

#include "index/envelope_2d_intersector_impl.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace Wexo_ostrel::Geometry;

using Wexo_ostrel::Common::Invalid_call_exception;

namespace {

using Pairs = std::multiset<std::pair<int, int>>;

// Corners and sides are whole numbers, so sums and comparisons with the tolerances used here are
// exact, and touching, equal and zero-width boxes turn up by chance. The smaller the range, the
// denser the overlap: with range 6 and max_side 2, x and y bounds stay within 0 to 8.
inline std::vector<Envelope_2D> random_boxes(std::mt19937& rng, int n, int range, int max_side)
{
  std::uniform_int_distribution<int> v(0, range);
  std::uniform_int_distribution<int> side(0, max_side);
  std::vector<Envelope_2D> out;
  for (int i = 0; i < n; ++i) {
    double x = v(rng), y = v(rng);
    out.push_back(Envelope_2D(x, y, x + side(rng), y + side(rng)));
  }
  return out;
}

// Tall thin boxes that all overlap in y: the sweep takes the trees.
inline std::vector<Envelope_2D> random_columns(std::mt19937& rng, int n)
{
  std::uniform_int_distribution<int> x(0, 400), w(0, 3), h(0, 50);
  std::vector<Envelope_2D> out;
  for (int i = 0; i < n; ++i) {
    const double x0 = x(rng);
    // Bottoms lie in 0 to 50 and tops in 1000 to 1050, so any two columns share the y band 50 to
    // 1000 and x alone decides which of them pair.
    out.push_back(Envelope_2D(x0, h(rng), x0 + w(rng), 1000 + h(rng)));
  }
  return out;
}

inline bool pair_within(const Envelope_2D& a, const Envelope_2D& b, double tolerance)
{
  return a.xmin - tolerance <= b.xmax && b.xmin <= a.xmax + tolerance &&
         a.ymin - tolerance <= b.ymax && b.ymin <= a.ymax + tolerance;
}

// Red-red pairs as (larger, smaller) index, so order within a pair does not
// matter; no envelope may pair with itself.
inline Pairs run_red_red(Envelope_2D_intersector_impl& x, const std::vector<Envelope_2D>& boxes,
                         double tolerance)
{
  x.set_tolerance(tolerance);
  x.start_construction();
  // Element ids are ten times the index, so a handle returned in place of an element shows up
  // below for every index but 0.
  for (size_t i = 0; i < boxes.size(); ++i)
    x.add_envelope(static_cast<int>(i) * 10, boxes[i]);
  x.end_construction();
  Pairs pairs;
  while (x.next()) {
    int a = x.get_handle_a(), b = x.get_handle_b();
    EXPECT_NE(a, b);
    EXPECT_EQ(x.get_red_element(a), a * 10);
    // The multiset keeps repeats, so a pair reported twice breaks equality with the brute-force
    // result.
    pairs.insert({std::max(a, b), std::min(a, b)});
  }
  // Once next() has returned false, handle a must read -1 and a further call must stay false.
  EXPECT_EQ(x.get_handle_a(), -1);
  EXPECT_FALSE(x.next());
  return pairs;
}

inline Pairs brute_red_red(const std::vector<Envelope_2D>& boxes, double tolerance)
{
  Pairs pairs;
  // Running j below i gives each pair once, larger index first, the form run_red_red stores.
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (pair_within(boxes[i], boxes[j], tolerance))
        pairs.insert({static_cast<int>(i), static_cast<int>(j)});
  return pairs;
}

// Replaces one colour and leaves the other alone, which lets tests rebuild a single set between
// runs. Ids equal indices here.
inline void add_set(Envelope_2D_intersector_impl& x, bool red,
                    const std::vector<Envelope_2D>& boxes)
{
  if (red) {
    x.start_red_construction();
    for (size_t i = 0; i < boxes.size(); ++i)
      x.add_red_envelope(static_cast<int>(i), boxes[i]);
    x.end_red_construction();
  } else {
    x.start_blue_construction();
    for (size_t i = 0; i < boxes.size(); ++i)
      x.add_blue_envelope(static_cast<int>(i), boxes[i]);
    x.end_blue_construction();
  }
}

// (red, blue) pairs; handle a must be red, so the pair is only checked
// against the right sets.
inline Pairs collect_red_blue(Envelope_2D_intersector_impl& x)
{
  Pairs pairs;
  while (x.next())
    pairs.insert({x.get_handle_a(), x.get_handle_b()});
  return pairs;
}

inline Pairs brute_red_blue(const std::vector<Envelope_2D>& red,
                            const std::vector<Envelope_2D>& blue, double tolerance)
{
  Pairs pairs;
  for (size_t i = 0; i < red.size(); ++i)
    for (size_t j = 0; j < blue.size(); ++j)
      if (pair_within(red[i], blue[j], tolerance))
        pairs.insert({static_cast<int>(i), static_cast<int>(j)});
  return pairs;
}

// All boxes are drawn while the list is built, so calling a run later never touches rng and
// repeats the same data each round.
inline std::vector<std::pair<const char*, std::function<void(Envelope_2D_intersector_impl&)>>>
mixed_runs(std::mt19937& rng)
{
  auto columns = [&rng](int n) { return random_columns(rng, n); };
  auto red_blue = [](std::vector<Envelope_2D> red, std::vector<Envelope_2D> blue,
                     double tolerance) {
    // Copies the boxes and tolerance, since the parameters are gone by the time the run is called.
    return [=](Envelope_2D_intersector_impl& x) {
      x.set_tolerance(tolerance);
      add_set(x, true, red);
      add_set(x, false, blue);
      // ASSERT_EQ needs a function returning void; a failure leaves only this run, and the
      // caller's loop goes on.
      ASSERT_EQ(collect_red_blue(x), brute_red_blue(red, blue, tolerance));
    };
  };
  auto red_red = [](std::vector<Envelope_2D> boxes, double tolerance) {
    return [=](Envelope_2D_intersector_impl& x) {
      ASSERT_EQ(run_red_red(x, boxes, tolerance), brute_red_red(boxes, tolerance));
    };
  };
  // Neighbouring rows differ in sweep path or colour mode, so a fresh intersector follows one that
  // worked differently.
  return {
      {"columns, red and blue (tree)", red_blue(columns(600), columns(500), 1.0)},
      {"small boxes, one set (flat)", red_red(random_boxes(rng, 800, 400, 3), 0.0)},
      {"few boxes (brute force)",
       red_blue(random_boxes(rng, 5, 20, 4), random_boxes(rng, 7, 20, 4), 0.0)},
      {"columns, one set (tree)", red_red(columns(700), 0.0)},
      {"small boxes, red and blue (flat)",
       red_blue(random_boxes(rng, 900, 400, 3), random_boxes(rng, 300, 400, 3), 1.0)},
      {"one set again", red_red(random_boxes(rng, 200, 100, 5), 1.0)},
  };
}

} // namespace
