// The solver's matrix analysis: stops that only one side of connects are
// pinned to it, stops that can only begin or only end a route lead the
// start tour, and what cannot be toured fails naming the unconnected
// pairs instead of giving a tour with a stop twice.
#include "tsp_fixture.h"

#include "trevan/trevan_exception.h"

#include <gtest/gtest.h>

namespace {

using namespace tsp_test;
using details::Tsp_index;
namespace analyzer = details::Tsp_analyzer;

// Lays the stops out over the matrix in order: a no_uturn stop takes two neighbouring indexes, one
// per side, any other stop takes one. The curbs {either_side, no_uturn, either_side} start at 0, 1
// and 3 and need a 4 x 4 matrix, so a matrix index and a stop number part ways after the first
// two-sided stop.
std::vector<Tsp_index> indexes_of(const std::vector<Curb>& curbs)
{
  std::vector<Tsp_index> indexes;
  int next = 0;
  for (const Curb curb : curbs) {
    indexes.emplace_back(next, curb);
    next += curb == Curb::no_uturn ? 2 : 1;
  }
  return indexes;
}

// Takes a matrix index, not a stop number, and makes its whole row and column DBL_MAX, the value
// that stands for no connection here. The diagonal cell goes too. One loop serves both directions,
// so the matrix has to be square.
void cut(Dense& matrix, int side)
{
  for (int k = 0; k < matrix.get_row_count(); ++k) {
    matrix.set_value(side, k, DBL_MAX);
    matrix.set_value(k, side, DBL_MAX);
  }
}

// Runs f, checks that it fails with no_solution and hands back the conditions for closer checks.
// Callers that ignore the result still get both checks, since they are made in here. An exception
// of another type passes through to the test framework.
std::vector<trevan::Solve_condition> failure_of(const std::function<void()>& f)
{
  try {
    f();
  } catch (const trevan::Trevan_exception& e) {
    EXPECT_EQ(e.m_value, trevan::Exception_value::no_solution);
    return e.m_conditions;
  }
  // Reached only when f returned normally; the empty list then lets the caller carry on to its own
  // checks.
  ADD_FAILURE() << "no failure";
  return {};
}

TEST(Tsp_analyzer, a_stop_that_nothing_reaches_and_reaches_nothing_has_no_solution)
{
  const std::vector<Curb> curbs(4, Curb::either_side);
  Dense matrix(4, 4, 1.0);
  cut(matrix, 2);
  std::vector<Tsp_index> indexes = indexes_of(curbs);
  const details::Tsp_cost_evaluator evaluator(matrix, indexes);
  const auto conditions =
      failure_of([&] { analyzer::analyze_matrix(evaluator, indexes, false, false); });
  // Every pair with stop 2, stop 2 with itself included.
  const std::vector<std::vector<std::int32_t>> expected = {{0, 2}, {1, 2}, {2, 0}, {2, 1},
                                                           {2, 2}, {2, 3}, {3, 2}};
  // Must stop the test on a mismatch, because the loop indexes conditions by the length of
  // expected. The seven pairs are a row and a column of four sharing one cell, listed row by row.
  ASSERT_EQ(conditions.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(conditions[k].m_code, trevan::Solve_code::no_path_found_between_stops);
    EXPECT_EQ(conditions[k].m_indexes, expected[k]);
  }
}

TEST(Tsp_analyzer, a_stop_only_its_second_side_connects_is_pinned_there)
{
  const std::vector<Curb> curbs = {Curb::either_side, Curb::no_uturn, Curb::either_side};
  Dense matrix(4, 4, 1.0);
  cut(matrix, 1);
  std::vector<Tsp_index> indexes = indexes_of(curbs);
  const details::Tsp_cost_evaluator evaluator(matrix, indexes);
  // An empty tour means no stop forces a start order, yet the call still rewrites indexes in
  // place, which the checks below read.
  EXPECT_TRUE(analyzer::analyze_matrix(evaluator, indexes, false, false).empty());
  EXPECT_EQ(indexes[1].curb_approach, Curb::right_of_vehicle);
  EXPECT_FALSE(indexes[1].uses_first);
  // Stop 1 owns matrix indexes 1 and 2. With 1 cut, both its current and its first index move to
  // 2, and it counts as one-sided from then on.
  EXPECT_EQ(indexes[1].current_index, 2);
  EXPECT_EQ(indexes[1].first_index, 2);
  EXPECT_FALSE(indexes[1].two_sided());
}

TEST(Tsp_analyzer, a_stop_that_can_only_be_left_starts_the_tour)
{
  std::mt19937 random(142);
  const std::vector<Curb> curbs = {Curb::either_side, Curb::no_uturn, Curb::either_side,
                                   Curb::either_side, Curb::no_uturn};
  Dense matrix = random_matrix(side_count(curbs), random);
  // Nothing enters stop 3 (matrix index 4: stop 1 has two sides).
  for (int k = 0; k < matrix.get_row_count(); ++k)
    matrix.set_value(k, 4, DBL_MAX);
  std::vector<Tsp_index> indexes = indexes_of(curbs);
  const details::Tsp_cost_evaluator evaluator(matrix, indexes);
  const std::vector<int> tour = analyzer::analyze_matrix(evaluator, indexes, false, false);
  ASSERT_EQ(tour.size(), 5u);
  EXPECT_EQ(tour.front(), 3);
  // Sorting a copy shows that each stop appears exactly once while the tour keeps its order for
  // the cost below.
  std::vector<int> sorted = tour;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
  // The tour holds stop numbers but the cost is taken over matrix indexes, so each stop is
  // translated through the side the analysis left it on.
  std::vector<int> at;
  for (const int stop : tour)
    at.push_back(indexes[static_cast<std::size_t>(stop)].current_index);
  EXPECT_LT(tour_cost(matrix, at), DBL_MAX);
}

TEST(Tsp_analyzer, problem_stops_the_route_cannot_hold_have_no_solution)
{
  const std::vector<Curb> curbs(5, Curb::either_side);
  {
    SCOPED_TRACE("three stops nothing enters");
    Dense matrix(5, 5, 1.0);
    for (int k = 0; k < 5; ++k)
      for (const int stop : {1, 2, 4})
        matrix.set_value(k, stop, DBL_MAX);
    std::vector<Tsp_index> indexes = indexes_of(curbs);
    const details::Tsp_cost_evaluator evaluator(matrix, indexes);
    // Only one stop can begin a route, so three that cannot be entered leave at least two without
    // a place.
    failure_of([&] { analyzer::analyze_matrix(evaluator, indexes, false, false); });
  }
  {
    SCOPED_TRACE("a stop that can only begin, with the first stop preserved");
    Dense matrix(5, 5, 1.0);
    for (int k = 0; k < 5; ++k)
      matrix.set_value(k, 2, DBL_MAX);
    std::vector<Tsp_index> indexes = indexes_of(curbs);
    const details::Tsp_cost_evaluator evaluator(matrix, indexes);
    // Stop 2 would have to come first, but the preserved first stop already holds that place.
    failure_of([&] { analyzer::analyze_matrix(evaluator, indexes, true, false); });
    // A fresh set, because the analysis may have changed the indexes it was given above.
    std::vector<Tsp_index> free = indexes_of(curbs);
    const details::Tsp_cost_evaluator free_evaluator(matrix, free);
    EXPECT_EQ(analyzer::analyze_matrix(free_evaluator, free, false, false).front(), 2);
  }
}

TEST(Tsp_analyzer, a_greedy_tour_into_a_dead_end_fails_rather_than_repeat_a_stop)
{
  // From 0 the cheapest step is to 1, from which only 0 can be reached.
  Dense matrix(3, 3, DBL_MAX);
  matrix.set_value(0, 1, 1.0);
  matrix.set_value(1, 0, 1.0);
  matrix.set_value(0, 2, 5.0);
  matrix.set_value(2, 0, 5.0);
  std::vector<Tsp_index> indexes = indexes_of(std::vector<Curb>(3, Curb::either_side));
  const details::Tsp_cost_evaluator evaluator(matrix, indexes);
  // The route 1, 0, 2 would cost 6, but the greedy walk is held to start at 0 and does not go back
  // on its step to 1.
  const auto conditions = failure_of([&] { analyzer::nearest_neighbor_tour(evaluator, 0, false); });
  EXPECT_FALSE(conditions.empty());
  // Starts as the opposite of the expected result, so the check proves that the call wrote it.
  bool success = true;
  std::vector<bool> flips;
  const std::vector<int> tour = analyzer::curb_aware_nearest_neighbor(
      evaluator, 0, false, success, flips, std::vector<bool>(3, false));
  EXPECT_FALSE(success);
  // Unlike the call above, this one reports failure through the flag and returns the stops reached
  // before the dead end.
  EXPECT_EQ(tour, (std::vector<int>{0, 1}));
}

TEST(Tsp_analyzer, the_greedy_tour_with_sides_picks_the_cheapest_side_of_each_step)
{
  const std::vector<Curb> curbs = {Curb::no_uturn, Curb::no_uturn, Curb::either_side};
  Dense matrix(5, 5, 50.0);
  // Right of stop 0 to right of stop 1, then stop 1's right side to 2.
  matrix.set_value(1, 3, 1.0);
  matrix.set_value(3, 4, 2.0);
  std::vector<Tsp_index> indexes = indexes_of(curbs);
  const details::Tsp_cost_evaluator evaluator(matrix, indexes);
  bool success = false;
  std::vector<bool> flips;
  const std::vector<int> tour = analyzer::curb_aware_nearest_neighbor(
      evaluator, 0, true, success, flips, std::vector<bool>(3, false));
  EXPECT_TRUE(success);
  EXPECT_EQ(tour, (std::vector<int>{0, 1, 2}));
  // True marks a stop used on its second side: indexes 1 and 3 for stops 0 and 1, giving a cost of
  // 1 + 2 = 3 where any other step costs 50. The start stop's side is chosen as well, and stop 2
  // has only one side to use.
  EXPECT_EQ(flips, (std::vector<bool>{true, true, false}));
}

} // namespace
