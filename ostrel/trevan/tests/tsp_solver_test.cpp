// The stop-order solver against orders found by trying every permutation
// and side choice: the exact solver's optimum and tie rules, the
// annealing's closeness to the optimum and its repeatability, the
// preserved end stops, the matrices it refuses and its cancellation.
#include "tsp_fixture.h"
#include "tsp_solver.h"

#include "trevan/trevan_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace tsp_test;
using details::Tsp_solver;

// The matrix indexes a solver's order visits, at the sides it chose.
std::vector<int> solved_sides(const std::vector<std::int32_t>& order,
                              const std::vector<trevan::Curb_approach>& approaches,
                              const std::vector<Curb>& curbs)
{
  // The approaches are indexed by stop number, while the result follows the order. With one
  // either-side stop and one no U-turn stop the sides are {0} and {1, 2}, so the order 0, 1 with
  // the second stop on the right gives 0, 2. A one-sided stop has just one index, whatever
  // approach is reported for it.
  const auto sides = sides_of(curbs);
  std::vector<int> at;
  for (const std::int32_t stop : order) {
    const auto& s = sides[static_cast<std::size_t>(stop)];
    at.push_back(s.size() == 2 &&
                         approaches[static_cast<std::size_t>(stop)] == Curb::right_of_vehicle
                     ? s[1]
                     : s[0]);
  }
  return at;
}

// Takes the order by value, so sorting leaves the caller's order alone. After sorting, entry i
// must be i, which rules out both repeated and missing stops. The function returns void because
// the ASSERT macros need that, and a failure leaves only this helper, not the calling test.
void expect_each_stop_once(std::vector<std::int32_t> order, std::size_t n)
{
  std::sort(order.begin(), order.end());
  for (std::size_t i = 0; i < n; ++i)
    ASSERT_EQ(order[i], static_cast<std::int32_t>(i));
  ASSERT_EQ(order.size(), n);
}

// Window starts 0 and no window ends: a schedule's cost is its travel.
trevan::Time_window_info windows_that_bind_nothing(int n)
{
  // Start times stay empty. Tests on small stop sets use these windows to reach the annealing,
  // while the optimum of the plain matrix remains a fair comparison.
  trevan::Time_window_info info;
  info.m_window_starts.assign(static_cast<std::size_t>(n), 0.0);
  info.m_window_ends.assign(static_cast<std::size_t>(n), DBL_MAX);
  info.m_service_times.assign(static_cast<std::size_t>(n), 0.0);
  return info;
}

TEST(Tsp_solver, exact_orders_reach_the_optimum_of_every_permutation_and_side)
{
  std::mt19937 random(158);
  const trevan::Route_cancel cancel;
  int cases = 0;
  // Eight sizes, two curb mixes and four combinations of preserved ends make the 64 cases counted
  // at the end. Nine stops already mean 362,880 orders for the brute force.
  for (int n = 2; n <= 9; ++n) {
    for (const bool no_uturn : {false, true}) {
      for (int flags = 0; flags < 4; ++flags) {
        const bool first = flags & 1;
        const bool last = flags & 2;
        const std::vector<Curb> curbs = random_curbs(n, random, no_uturn);
        const Dense matrix = random_matrix(side_count(curbs), random);
        SCOPED_TRACE("n " + std::to_string(n) + (no_uturn ? " no U-turn" : "") +
                     (first ? " first" : "") + (last ? " last" : ""));
        const Tour expected = brute_force(matrix, curbs, first, last);
        Tsp_solver solver(matrix, cancel, settings_with(curbs, first, last));
        const auto order = solver.sequence_stops();
        expect_each_stop_once(order, static_cast<std::size_t>(n));
        // The order itself is not compared with the brute force, since another order of equal cost
        // would be just as good. The cost is checked twice: as the solver reports it, and
        // recomputed from the order and sides it returns, so the three results must agree with
        // each other.
        EXPECT_NEAR(solver.get_best_cost(), expected.cost, 1e-9 * expected.cost);
        const auto at = solved_sides(order, solver.get_best_curb_approaches(), curbs);
        EXPECT_NEAR(tour_cost(matrix, at), expected.cost, 1e-9 * expected.cost);
        if (first) {
          EXPECT_EQ(order.front(), 0);
        }
        if (last) {
          EXPECT_EQ(order.back(), n - 1);
        }
        ++cases;
      }
    }
  }
  // Guards the loops themselves: a changed bound that silently skips cases fails here.
  EXPECT_EQ(cases, 64);
}

TEST(Tsp_solver, exact_ties_keep_the_lowest_predecessor_and_the_lowest_last_stop)
{
  const trevan::Route_cancel cancel;
  const std::vector<Curb> curbs(4, Curb::either_side);
  // With equal legs the costs cannot tell any two orders apart, so the result shows the tie rules
  // alone. Read backwards, the tour ends at 0, and the lowest stop left is then 1, 2 and 3.
  Dense matrix(4, 4, 1.0);
  Tsp_solver solver(matrix, cancel, settings_with(curbs));
  // Every order costs 3: the tour ends at stop 0, each stop's predecessor
  // is the lowest one left.
  EXPECT_EQ(solver.sequence_stops(), (std::vector<std::int32_t>{3, 2, 1, 0}));
  EXPECT_DOUBLE_EQ(solver.get_best_cost(), 3.0);

  // Two sides of equal cost: the side of the later choice, right of the
  // vehicle, wins only when strictly cheaper.
  const std::vector<Curb> two = {Curb::either_side, Curb::no_uturn};
  // Stop 0 has matrix index 0, and stop 1 has indexes 1 and 2. With the first stop preserved only
  // one order is possible, and it costs 5 by either side, so the tie alone picks the side.
  Dense sides(3, 3, 5.0);
  Tsp_solver side_solver(sides, cancel, settings_with(two, true));
  EXPECT_EQ(side_solver.sequence_stops(), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(side_solver.get_best_curb_approaches()[1], Curb::right_of_vehicle);
}

TEST(Tsp_solver, fifteen_stops_are_solved_exactly_and_sixteen_are_refused_by_the_exact_solver)
{
  const trevan::Route_cancel cancel;
  std::mt19937 random(15);
  {
    const std::vector<Curb> curbs(15, Curb::either_side);
    const Dense matrix = random_matrix(15, random);
    Tsp_solver solver(matrix, cancel, settings_with(curbs));
    const auto order = solver.sequence_stops();
    expect_each_stop_once(order, 15);
    // Untouched engine: the order came from the exact solver.
    std::mt19937 fresh(5489u);
    // The default seed of std::mt19937 is 5489, so a fresh engine gives the number that an unused
    // solver engine gives first. The annealing would have drawn numbers before this point and
    // moved the engine on.
    EXPECT_EQ(solver.random().engine(), fresh());
  }
  {
    const std::vector<Curb> curbs(16, Curb::either_side);
    const Dense matrix = random_matrix(16, random);
    Tsp_solver solver(matrix, cancel, settings_with(curbs));
    // Its tables hold 16 last stops per subset at most; more stops go to
    // the annealing.
    EXPECT_THROW(solver.held_karp_sequence(), std::logic_error);
    // The refusal must leave the solver usable: the same object goes on to solve all 16 stops.
    const auto order = solver.sequence_stops();
    expect_each_stop_once(order, 16);
    // Every stop here has one side, so stop numbers and matrix indexes are the same, and the order
    // can be priced directly as a tour.
    EXPECT_NEAR(solver.get_best_cost(),
                tour_cost(matrix, std::vector<int>(order.begin(), order.end())),
                1e-9 * solver.get_best_cost());
  }
  // Sixteen is refused even with a small second argument, while choosing more items than there
  // are, 5 out of 3, is valid and gives 0.
  EXPECT_THROW(Tsp_solver::combination(16, 3), std::out_of_range);
  EXPECT_EQ(Tsp_solver::combination(15, 7), 6435u);
  EXPECT_EQ(Tsp_solver::combination(3, 5), 0u);
}

TEST(Tsp_solver, subsets_come_in_increasing_order_with_their_combinatorial_index)
{
  const trevan::Route_cancel cancel;
  const Dense matrix(5, 5, 1.0);
  Tsp_solver solver(matrix, cancel, settings_with(std::vector<Curb>(5, Curb::either_side)));
  std::vector<std::uint32_t> subsets;
  solver.generate_integer_subsets(5, 3, subsets);
  // There are 10 ways to choose 3 of 5 stops, each written as a bit mask with one bit per stop.
  ASSERT_EQ(subsets.size(), 10u);
  EXPECT_TRUE(std::is_sorted(subsets.begin(), subsets.end()));
  for (std::size_t k = 0; k < subsets.size(); ++k) {
    EXPECT_EQ(__builtin_popcount(subsets[k]), 3);
    // The index must equal the position in increasing order. The smallest mask, 7 (bits 0, 1 and
    // 2), gets 0, the next, 11 (bits 0, 1 and 3), gets 1, and the largest, 28, gets 9.
    EXPECT_EQ(Tsp_solver::subset_to_combinatorial_index(subsets[k], 5), k);
  }
  Tsp_solver first(matrix, cancel, settings_with(std::vector<Curb>(5, Curb::either_side), true));
  subsets.clear();
  first.generate_integer_subsets(5, 3, subsets);
  // With stop 0 preserved, a subset is kept only if it contains bit 0. That leaves 2 more stops to
  // choose out of 4, which is 6 subsets.
  EXPECT_EQ(subsets.size(), 6u);
  for (const std::uint32_t subset : subsets)
    EXPECT_TRUE(subset & 1u);
}

TEST(Tsp_solver, annealing_under_windows_that_bind_nothing_comes_near_the_optimum)
{
  std::mt19937 random(1058);
  const trevan::Route_cancel cancel;
  for (int instance = 0; instance < 4; ++instance) {
    for (const bool no_uturn : {false, true}) {
      SCOPED_TRACE(std::to_string(instance) + (no_uturn ? " no U-turn" : ""));
      // The brute force goes through every permutation, 3,628,800 of them for 10 stops, so a
      // larger number here quickly makes the test slow.
      const int n = no_uturn ? 9 : 10;
      const std::vector<Curb> curbs = random_curbs(n, random, no_uturn);
      const Dense matrix = random_matrix(side_count(curbs), random);
      const Tour optimum = brute_force(matrix, curbs, false, false);
      Tsp_solver solver(matrix, cancel, settings_with(curbs));
      // The windows have to be set before sequence_stops. Without them, this few stops would go to
      // the exact solver and the annealing would not be tested.
      solver.setup_time_windows(windows_that_bind_nothing(n), false);
      const auto order = solver.sequence_stops();
      expect_each_stop_once(order, static_cast<std::size_t>(n));
      // Annealing does not promise the optimum, so 5 percent above it is accepted. The reported
      // cost must still match the returned order and sides closely, as checked below.
      EXPECT_LE(solver.get_best_cost(), 1.05 * optimum.cost);
      const auto at = solved_sides(order, solver.get_best_curb_approaches(), curbs);
      EXPECT_NEAR(tour_cost(matrix, at), solver.get_best_cost(), 1e-9 * solver.get_best_cost());
      EXPECT_DOUBLE_EQ(solver.get_violation(), 0.0);
    }
  }
}

TEST(Tsp_solver, the_same_input_gives_the_same_order_sides_and_cost_pinned_for_thirty_stops)
{
  std::mt19937 random(30);
  const trevan::Route_cancel cancel;
  const std::vector<Curb> curbs = random_curbs(30, random, true);
  const Dense matrix = random_matrix(side_count(curbs), random);
  // A new solver is built for each run, so both start from the same engine state. Solving twice
  // with one solver would continue its random numbers and could give a different order.
  const auto solve = [&] {
    Tsp_solver solver(matrix, cancel, settings_with(curbs));
    const auto order = solver.sequence_stops();
    return std::make_tuple(order, solver.get_best_curb_approaches(), solver.get_best_cost());
  };
  const auto a = solve();
  const auto b = solve();
  // Exact comparison is intended, including the cost: identical input and draws must give
  // identical doubles.
  EXPECT_EQ(std::get<0>(a), std::get<0>(b));
  EXPECT_EQ(std::get<1>(a), std::get<1>(b));
  EXPECT_EQ(std::get<2>(a), std::get<2>(b));
  expect_each_stop_once(std::get<0>(a), 30);
  // Pinned: the seed, the draws and the rota decide this order. Change
  // these only with a deliberate change to one of them.
  const std::vector<std::int32_t> golden_order = {26, 6,  28, 22, 10, 23, 24, 11, 3,  25,
                                                  21, 16, 13, 1,  12, 15, 0,  7,  29, 8,
                                                  19, 20, 4,  14, 18, 17, 27, 9,  2,  5};
  // Entry k is the approach of stop k, not of the stop at position k of the order above. The curbs
  // and matrix come from standard library distributions, whose algorithms the C++ standard leaves
  // open, so the pinned values also depend on the library in use.
  const std::vector<int> golden_sides = {0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 2, 1, 0, 2, 0,
                                         2, 1, 0, 2, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::get<0>(a), golden_order);
  std::vector<int> sides_taken;
  for (const auto approach : std::get<1>(a))
    sides_taken.push_back(static_cast<int>(approach));
  EXPECT_EQ(sides_taken, golden_sides);
  EXPECT_NEAR(std::get<2>(a), 165.61422189653879, 1e-9);
  const auto at = solved_sides(std::get<0>(a), std::get<1>(a), curbs);
  EXPECT_NEAR(tour_cost(matrix, at), std::get<2>(a), 1e-9 * std::get<2>(a));
}

TEST(Tsp_solver, annealing_keeps_preserved_end_stops_in_place)
{
  std::mt19937 random(20);
  const trevan::Route_cancel cancel;
  // Starts at 1 because 0 would preserve neither end. Twenty stops are more than the exact solver
  // takes, so the annealing has to keep the ends in place by itself.
  for (int flags = 1; flags < 4; ++flags) {
    const bool first = flags & 1;
    const bool last = flags & 2;
    SCOPED_TRACE(std::string(first ? "first " : "") + (last ? "last" : ""));
    const std::vector<Curb> curbs = random_curbs(20, random, true);
    const Dense matrix = random_matrix(side_count(curbs), random);
    Tsp_solver solver(matrix, cancel, settings_with(curbs, first, last));
    const auto order = solver.sequence_stops();
    expect_each_stop_once(order, 20);
    if (first) {
      EXPECT_EQ(order.front(), 0);
    }
    if (last) {
      EXPECT_EQ(order.back(), 19);
    }
  }
}

TEST(Tsp_solver, a_cheap_start_tour_is_only_post_processed)
{
  // The nearest-neighbour tour 0, 1, .., 19 costs 0.38: 1.5 / 20 x 0.38
  // is below 0.05, no annealing step runs and the engine is never drawn
  // from (the first stop is preserved).
  const int n = 20;
  Dense matrix(n, n, 1.0);
  // From each stop the next one costs 0.02 and any other 1.0, so a nearest-neighbour tour that
  // starts at stop 0 can only run 0, 1, .., 19. Its 19 legs cost 0.38, and the threshold value is
  // 0.0285.
  for (int i = 0; i + 1 < n; ++i)
    matrix.set_value(i, i + 1, 0.02);
  const trevan::Route_cancel cancel;
  Tsp_solver solver(matrix, cancel, settings_with(std::vector<Curb>(n, Curb::either_side), true));
  // Calls the annealing directly, so the check of the engine below cannot pass merely because
  // another solver was chosen.
  const auto order = solver.simulated_annealing_sequence();
  std::mt19937 fresh(5489u);
  EXPECT_EQ(solver.random().engine(), fresh());
  expect_each_stop_once(order, static_cast<std::size_t>(n));
  EXPECT_NEAR(solver.get_best_cost(), 0.02 * (n - 1), 1e-12);
}

TEST(Tsp_solver, refuses_matrices_that_do_not_cover_its_stop_sides)
{
  const trevan::Route_cancel cancel;
  // The no U-turn stop counts twice, so three stops need 1 + 2 + 1 = 4 rows and columns. The cases
  // below try a matrix that is not square, one sized by stops instead of sides, and one that fits.
  const std::vector<Curb> curbs = {Curb::either_side, Curb::no_uturn, Curb::either_side};
  EXPECT_THROW(Tsp_solver(Dense(4, 5, 1.0), cancel, settings_with(curbs)), std::invalid_argument);
  // Three stops, but four sides.
  EXPECT_THROW(Tsp_solver(Dense(3, 3, 1.0), cancel, settings_with(curbs)), std::invalid_argument);
  EXPECT_NO_THROW(Tsp_solver(Dense(4, 4, 1.0), cancel, settings_with(curbs)));
}

TEST(Tsp_solver, a_stop_nothing_reaches_fails_with_every_unconnected_pair)
{
  const trevan::Route_cancel cancel;
  Dense matrix(3, 3, 1.0);
  // Clears the whole row and column of stop 2, including its own diagonal cell.
  for (int a = 0; a < 3; ++a) {
    matrix.set_value(a, 2, DBL_MAX);
    matrix.set_value(2, a, DBL_MAX);
  }
  for (const bool annealing : {false, true}) {
    SCOPED_TRACE(annealing ? "annealing" : "exact");
    Tsp_solver solver(matrix, cancel, settings_with(std::vector<Curb>(3, Curb::either_side)));
    if (annealing)
      solver.setup_time_windows(windows_that_bind_nothing(3), false);
    // Another type of exception is not caught here and fails the test. FAIL returns from the test
    // if the solver does not throw.
    try {
      solver.sequence_stops();
      FAIL() << "no failure";
    } catch (const trevan::Trevan_exception& e) {
      EXPECT_EQ(e.m_value, trevan::Exception_value::no_solution);
      EXPECT_STREQ(e.what(), "No path found between stops.");
      // The pairs are listed row by row. The pair 2, 2 is among them because its diagonal cell has
      // no path, while 0, 0 and 1, 1 are absent because theirs hold 1.0. Since the conditions are
      // compared as a whole, their order and number matter too.
      const std::vector<trevan::Solve_condition> expected = {
          {trevan::Solve_code::no_path_found_between_stops, {0, 2}},
          {trevan::Solve_code::no_path_found_between_stops, {1, 2}},
          {trevan::Solve_code::no_path_found_between_stops, {2, 0}},
          {trevan::Solve_code::no_path_found_between_stops, {2, 1}},
          {trevan::Solve_code::no_path_found_between_stops, {2, 2}}};
      EXPECT_EQ(e.m_conditions, expected);
    }
  }
}

TEST(Tsp_solver, cancellation_stops_the_annealing_at_a_temperature_step)
{
  std::mt19937 random(2);
  const std::vector<Curb> curbs(20, Curb::either_side);
  const Dense matrix = random_matrix(20, random);
  trevan::Route_cancel cancel;
  // Set before the solver runs, so the outcome does not depend on timing. Twenty stops make sure
  // that it is the annealing that has to notice it.
  cancel.set();
  Tsp_solver solver(matrix, cancel, settings_with(curbs));
  try {
    solver.sequence_stops();
    FAIL() << "no failure";
  } catch (const trevan::Trevan_exception& e) {
    EXPECT_EQ(e.m_value, trevan::Exception_value::task_canceled);
    EXPECT_STREQ(e.what(), "Task canceled.");
  }
}

TEST(Tsp_solver, two_stops_with_a_preserved_end_and_windows_only_change_sides)
{
  const trevan::Route_cancel cancel;
  const std::vector<Curb> curbs = {Curb::no_uturn, Curb::no_uturn};
  // Only left of the first stop to right of the second is cheap.
  Dense matrix(4, 4, 50.0);
  // Stop 0 has indexes 0 (left) and 1 (right), stop 1 has 2 (left) and 3 (right). Cell 0, 3 is
  // therefore left then right at a cost of 5, against 50 for every other combination.
  matrix.set_value(0, 3, 5.0);
  trevan::Time_window_info info = windows_that_bind_nothing(2);
  for (const auto& [first, last, three] :
       {std::tuple{true, false, false}, std::tuple{false, true, false}}) {
    (void)three;
    Tsp_solver solver(matrix, cancel, settings_with(curbs, first, last));
    solver.setup_time_windows(info, false);
    // Preserving either end of two stops settles the other one as well, so only the sides are left
    // to choose.
    EXPECT_TRUE(solver.fixed_sequence());
    // Called in place of sequence_stops, and it must still fill in the sequence, the sides and the
    // cost that are read below.
    solver.find_best_curb_approaches();
    EXPECT_EQ(solver.get_best_sequence(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(solver.get_best_curb_approaches(),
              (std::vector<trevan::Curb_approach>{Curb::left_of_vehicle, Curb::right_of_vehicle}));
    EXPECT_DOUBLE_EQ(solver.get_best_cost(), 5.0);
  }
  // With three stops, preserving both ends leaves one movable stop and therefore a fixed order.
  // Preserving only the first leaves two stops that can trade places, so the order is not fixed.
  const Dense three(3, 3, 1.0);
  Tsp_solver both(three, cancel,
                  settings_with(std::vector<Curb>(3, Curb::either_side), true, true));
  both.setup_time_windows(windows_that_bind_nothing(3), false);
  EXPECT_TRUE(both.fixed_sequence());
  Tsp_solver neither(three, cancel, settings_with(std::vector<Curb>(3, Curb::either_side), true));
  neither.setup_time_windows(windows_that_bind_nothing(3), false);
  EXPECT_FALSE(neither.fixed_sequence());
}

} // namespace
