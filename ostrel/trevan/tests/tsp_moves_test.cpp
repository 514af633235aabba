// The solver's moves: every reordering move's price against the cost
// recomputed after applying it, every move's schedule price against the
// schedule replayed after it, the edge positions of the carrying and
// swapping moves, and worked schedules.
#include "tsp_fixture.h"
#include "tsp_moves.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace tsp_test;
using details::Tsp_index;
using details::Tsp_move;
using details::Tsp_sequence;

// Gives each stop its first matrix index, in the same layout as sides_of in the fixture: a no
// U-turn stop takes two neighbouring indexes, any other stop one. For either side, no U-turn,
// either side the first indexes are 0, 1 and 3.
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

// Adds up the legs between neighbours, at the side each stop currently uses. The tests flip sides
// through make_move between two calls, so the result depends on the index vector as well as on the
// sequence. A sequence of fewer than two stops costs 0.
double full_cost(const details::Tsp_cost_evaluator& evaluator, const Tsp_sequence& s)
{
  double cost = 0.0;
  for (std::size_t p = 0; p + 1 < s.size(); ++p)
    cost += evaluator.get_stateful_matrix_value(s[p], s[p + 1]);
  return cost;
}

using Move_factory =
    std::function<std::unique_ptr<Tsp_move>(const details::Tsp_cost_evaluator&, bool, bool)>;
// Delays construction until a test has its matrix and flags, so one table of moves can serve every
// combination of preserved ends.
template <class Move>
Move_factory factory()
{
  return [](const details::Tsp_cost_evaluator& e, bool f, bool l) {
    return std::make_unique<Move>(e, f, l);
  };
}
// Nouturn_static_move needs a fourth argument, so the general factory cannot build it. The flag is
// captured by value because the returned function outlives this call.
Move_factory static_factory(bool whole)
{
  return [whole](const details::Tsp_cost_evaluator& e, bool f, bool l) {
    return std::make_unique<details::Nouturn_static_move>(e, f, l, whole);
  };
}

// The table is built on the first call and shared afterwards. It is returned as const, and the
// schedule test copies it before adding its two static moves.
const std::vector<std::pair<const char*, Move_factory>>& reordering_moves()
{
  static const std::vector<std::pair<const char*, Move_factory>> moves = {
      {"swap", factory<details::Swap_move>()},
      {"invert", factory<details::Invert_move>()},
      {"transpose", factory<details::Transpose_move>()},
      {"no U-turn swap", factory<details::Nouturn_swap_move>()},
      {"no U-turn invert", factory<details::Nouturn_invert_move>()},
      {"no U-turn transpose", factory<details::Nouturn_transpose_move>()}};
  return moves;
}

// A random pair of movable positions i < j.
std::pair<int, int> positions(std::mt19937& random, int n, bool first, bool last)
{
  // Preserved ends are left out of the range: with 9 stops and both ends preserved, the draw runs
  // from 1 to 7. At least two positions must remain, or the loop below never finds a second one.
  std::uniform_int_distribution<int> pick(first ? 1 : 0, last ? n - 2 : n - 1);
  int a = pick(random);
  int b = pick(random);
  while (b == a)
    b = pick(random);
  return {std::min(a, b), std::max(a, b)};
}

TEST(Tsp_moves, every_reordering_move_prices_what_applying_it_costs)
{
  std::mt19937 random(143);
  for (const auto& [name, make] : reordering_moves()) {
    for (int flags = 0; flags < 4; ++flags) {
      const bool first = flags & 1;
      const bool last = flags & 2;
      SCOPED_TRACE(std::string(name) + (first ? " first" : "") + (last ? " last" : ""));
      const int n = 9;
      const std::vector<Curb> curbs = random_curbs(n, random, true);
      const Dense matrix = random_matrix(side_count(curbs), random);
      std::vector<Tsp_index> indexes = indexes_of(curbs);
      const details::Tsp_cost_evaluator evaluator(matrix, indexes);
      const auto move = make(evaluator, first, last);
      // The shuffle may put any stop at the ends, even when they are preserved. That is fine here,
      // because the flags protect positions and not particular stops.
      Tsp_sequence s(static_cast<std::size_t>(n));
      std::iota(s.begin(), s.end(), 0);
      std::shuffle(s.begin(), s.end(), random);
      int wrong = 0;
      // The sequence and the sides carry over from trial to trial, so later trials also price
      // moves from states in which earlier ones have flipped sides.
      for (int trial = 0; trial < 2500; ++trial) {
        const auto [i, j] = positions(random, n, first, last);
        const double before = full_cost(evaluator, s);
        // The price has to be taken before make_move, which changes both the sequence and the
        // sides that the price starts from.
        const double priced = move->test_move(s, before, i, j);
        move->make_move(s, indexes, i, j);
        const double after = full_cost(evaluator, s);
        // The tolerance is relative, since a price built from differences may round differently
        // from a fresh sum. Every mismatch is counted, but only the first four are printed. The
        // matrix is not symmetric, so a leg priced in the wrong direction shows up here.
        if (std::abs(priced - after) > 1e-9 * after && ++wrong < 5)
          ADD_FAILURE() << "i " << i << " j " << j << ": priced " << priced << ", costs " << after;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Tsp_moves, schedule_prices_match_the_schedule_replayed_after_the_move)
{
  std::mt19937 random(1430);
  std::vector<std::pair<const char*, Move_factory>> moves = reordering_moves();
  moves.push_back({"static swap", static_factory(false)});
  moves.push_back({"static stretch", static_factory(true)});
  for (const auto& [name, make] : moves) {
    // Three bits choose the variant: 1 preserves the first stop, 2 the last, and 4 adds start
    // times. Variant 5, for example, preserves the first stop and has start times.
    for (int variant = 0; variant < 8; ++variant) {
      const bool first = variant & 1;
      const bool last = variant & 2;
      const bool start_time = variant & 4;
      SCOPED_TRACE(std::string(name) + (first ? " first" : "") + (last ? " last" : "") +
                   (start_time ? " start time" : ""));
      const int n = 8;
      const std::vector<Curb> curbs = random_curbs(n, random, true);
      const Dense matrix = random_matrix(side_count(curbs), random);
      std::vector<Tsp_index> indexes = indexes_of(curbs);
      const details::Tsp_cost_evaluator evaluator(matrix, indexes);
      trevan::Time_window_info info;
      std::uniform_real_distribution<double> time(0.0, 300.0);
      std::uniform_real_distribution<double> width(0.0, 150.0);
      std::uniform_real_distribution<double> service(0.0, 10.0);
      for (int k = 0; k < n; ++k) {
        info.m_window_starts.push_back(time(random));
        // The end is the start plus a width of at least 0, so no window is inverted.
        info.m_window_ends.push_back(info.m_window_starts.back() + width(random));
        info.m_service_times.push_back(service(random));
        if (start_time)
          info.m_start_times.push_back(time(random));
      }
      // Two schedules share one evaluator and one set of windows. The first wraps the move under
      // test, the second wraps a move that changes nothing, so it prices the sequence exactly as
      // it stands.
      details::Time_window_move move(make(evaluator, first, last), info);
      details::Time_window_move replay(std::make_unique<details::None_move>(evaluator, first, last),
                                       info);
      Tsp_sequence s(static_cast<std::size_t>(n));
      std::iota(s.begin(), s.end(), 0);
      int wrong = 0;
      for (int trial = 0; trial < 1500; ++trial) {
        const auto [i, j] = positions(random, n, first, last);
        const double priced = move.test_move(s, -1.0, i, j);
        // Lateness and start time describe the schedule that test_move has just priced, so they
        // are kept before the move is applied and compared with those of the replay.
        const double late = move.lateness();
        const auto start = move.start_time();
        move.make_move(s, indexes, i, j);
        // The positions -1 and -1 name no stops, as the wrapped move ignores them. The previous
        // cost of -1.0 is no real cost either; the price must come from the schedule alone.
        const double after = replay.test_move(s, -1.0, -1, -1);
        if ((std::abs(priced - after) > 1e-9 * std::abs(after) || late != replay.lateness() ||
             start != replay.start_time()) &&
            ++wrong < 5)
          ADD_FAILURE() << "i " << i << " j " << j << ": priced " << priced << ", replayed "
                        << after;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Tsp_moves, carrying_a_stretch_to_the_last_movable_position_changes_nothing)
{
  std::mt19937 random(7);
  const std::vector<Curb> curbs(6, Curb::no_uturn);
  const Dense matrix = random_matrix(side_count(curbs), random);
  for (const bool last : {false, true}) {
    SCOPED_TRACE(last ? "last preserved" : "free");
    std::vector<Tsp_index> indexes = indexes_of(curbs);
    const details::Tsp_cost_evaluator evaluator(matrix, indexes);
    // The last movable position is 5 of 0 to 5 when both ends are free, and 4 when the last stop
    // must stay.
    const int d = last ? 4 : 5;
    for (const auto& [name, make] :
         {std::pair{"plain", factory<details::Transpose_move>()},
          std::pair{"no U-turn", factory<details::Nouturn_transpose_move>()}}) {
      SCOPED_TRACE(name);
      const auto move = make(evaluator, false, last);
      Tsp_sequence s = {0, 1, 2, 3, 4, 5};
      // The cost passed in is made up, not the cost of the tour. Getting exactly 123.0 back shows
      // that nothing was added to it or taken from it.
      EXPECT_EQ(move->test_move(s, 123.0, 1, d), 123.0);
      move->make_move(s, indexes, 1, d);
      EXPECT_EQ(s, (Tsp_sequence{0, 1, 2, 3, 4, 5}));
      // An unchanged order is not enough: a stretch carried nowhere must not flip the sides of its
      // stops either.
      for (const Tsp_index& index : indexes)
        EXPECT_TRUE(index.uses_first);
    }
  }
}

TEST(Tsp_moves, with_the_last_stop_preserved_a_carried_stretch_goes_before_it)
{
  // All legs cost the same because only the resulting order matters here.
  const Dense matrix(5, 5, 1.0);
  std::vector<Tsp_index> indexes = indexes_of(std::vector<Curb>(5, Curb::either_side));
  const details::Tsp_cost_evaluator evaluator(matrix, indexes);
  details::Transpose_move move(evaluator, false, true);
  Tsp_sequence s = {0, 1, 2, 3, 4};
  move.make_move(s, indexes, 1, 2);
  EXPECT_EQ(s, (Tsp_sequence{0, 3, 1, 2, 4}));
  details::Transpose_move free(evaluator, false, false);
  s = {0, 1, 2, 3, 4};
  free.make_move(s, indexes, 1, 2);
  EXPECT_EQ(s, (Tsp_sequence{0, 3, 4, 1, 2}));
}

TEST(Tsp_moves, a_no_uturn_swap_next_to_a_preserved_first_stop_flips_it_too)
{
  std::mt19937 random(3);
  const std::vector<Curb> curbs(5, Curb::no_uturn);
  const Dense matrix = random_matrix(side_count(curbs), random);
  std::vector<Tsp_index> indexes = indexes_of(curbs);
  const details::Tsp_cost_evaluator evaluator(matrix, indexes);
  details::Nouturn_swap_move move(evaluator, true, false);
  Tsp_sequence s = {0, 1, 2, 3, 4};
  // Swapping positions 1 and 3 gives the legs 0 to 3, 3 to 2, 2 to 1 and 1 to 4, and flips stops
  // 0, 1 and 3. The price must cover the flip of stop 0 too, although that stop keeps its place.
  const double priced = move.test_move(s, full_cost(evaluator, s), 1, 3);
  move.make_move(s, indexes, 1, 3);
  EXPECT_EQ(s, (Tsp_sequence{0, 3, 2, 1, 4}));
  // The vector is indexed by stop number and not by position, so entry 3 is the stop that now
  // stands at position 1.
  EXPECT_FALSE(indexes[0].uses_first);
  EXPECT_FALSE(indexes[1].uses_first);
  EXPECT_FALSE(indexes[3].uses_first);
  EXPECT_TRUE(indexes[2].uses_first);
  EXPECT_TRUE(indexes[4].uses_first);
  EXPECT_NEAR(priced, full_cost(evaluator, s), 1e-9);
}

TEST(Tsp_moves, worked_schedules)
{
  // A two-stop schedule and its expected results. An empty list of starts leaves the start time
  // for the schedule to choose. In the first case, starting at 600 instead of 480 means arriving
  // at 630 and waiting 30 minutes for 660, so the cost is 30 + 30 = 60.
  struct Case {
    const char* name;
    std::vector<double> starts;
    std::vector<double> window_starts;
    std::vector<double> window_ends;
    std::vector<double> service;
    double travel;
    double cost;
    double lateness;
    double start;
  };
  // As a window end, the largest double means that the window never closes. In the case with a
  // fixed start at 0, arriving at 30 for a window that ends at 20 is 10 late, and the cost is 30 +
  // 2 x 10 = 50.
  const double open = DBL_MAX;
  // Replayed by hand, minutes.
  const std::vector<Case> cases = {
      {"the first stop's slack absorbs the waiting",
       {},
       {480, 660},
       {600, open},
       {0, 0},
       30,
       60,
       0,
       600},
      {"lateness counts twice", {0, 0}, {0, 0}, {open, 20}, {0, 0}, 30, 50, 10, 0},
      {"waiting and service count from the start time",
       {100, 100},
       {0, 200},
       {open, 300},
       {5, 7},
       10,
       107,
       0,
       100},
      {"late without a start time leaves no slack", {}, {0, 0}, {10, 20}, {0, 0}, 50, 110, 30, 0},
  };
  // The third case leaves at 105 after 5 minutes of service, arrives at 115, waits until 200 and
  // ends at 207, which is 107 after the start at 100. In the fourth, a later start would only add
  // lateness, so it stays at 0: arrival at 50 is 30 late, and 50 + 2 x 30 = 110.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dense matrix(2, 2, DBL_MAX);
    matrix.set_value(0, 1, c.travel);
    std::vector<Tsp_index> indexes = indexes_of({Curb::either_side, Curb::either_side});
    const details::Tsp_cost_evaluator evaluator(matrix, indexes);
    trevan::Time_window_info info{c.starts, c.window_starts, c.window_ends, c.service};
    details::Time_window_move move(std::make_unique<details::None_move>(evaluator, false, false),
                                   info);
    EXPECT_DOUBLE_EQ(move.test_move({0, 1}, -1.0, -1, -1), c.cost);
    EXPECT_DOUBLE_EQ(move.lateness(), c.lateness);
    // This must hold before the next line reads the optional, so it is an assertion that ends the
    // test.
    ASSERT_TRUE(move.start_time().has_value());
    EXPECT_DOUBLE_EQ(*move.start_time(), c.start);
  }
}

TEST(Tsp_moves, the_rota_draws_two_different_positions_in_range)
{
  details::Tsp_random random;
  random.min = 1;
  random.max = 3;
  std::vector<int> seen(5, 0);
  for (int k = 0; k < 3000; ++k) {
    const int v = random.next_int();
    // The range check has to end the test on failure, because the value is used as an index right
    // after it.
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 3);
    ++seen[static_cast<std::size_t>(v)];
    const double u = random.next_real();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  // An even draw gives each value about 1000 of the 3000 hits, so 800 leaves ample room for chance
  // while still catching a value that is rarely drawn.
  for (int v = 1; v <= 3; ++v)
    EXPECT_GT(seen[static_cast<std::size_t>(v)], 800);
}

} // namespace
