// Stop sequencing in the solve on the generated town: a solve asked for
// the best sequence visits each stop once at the least total cost that
// any order and side choice gives; in the input order, the sides of
// stops reached without a U-turn minimise the legs' summed cost, with
// and without time windows; and stops nothing connects fail naming both.
#include "matrix.h"
#include "od_search.h"
#include "route_network_fixture.h"
#include "route_task_steps.h"
#include "shortest_path_search.h"
#include "tsp_fixture.h"
#include "tsp_solver.h"

#include "trevan/trevan_exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>

namespace {

using namespace route_test;
namespace details = Wexo_ostrel::Trevan::Details;
using View = gdb::Transportation_network_view;
using Curb = trevan::Curb_approach;

// Takes the stop by value and returns the changed copy, so the caller's stop stays as it was. It
// sets the requested approach only; the solved one is left alone.
trevan::Stop with_curb(trevan::Stop stop, Curb curb)
{
  stop.m_curb_approach = curb;
  return stop;
}

// Holds the town, a restricted view of it and the settings for pricing legs. The tests compare the
// sequencing code with two oracles: legs_cost and least_legs_cost price stops in their given order
// by separate two-stop searches, and side_costs supplies the matrix for a brute-force tour.
class Route_task_sequencing_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    town_ = open_town();
    const auto& definition = town_->get_definition();
    // Closed is what shuts junction 50 in this view; the failure tests depend on it. Views built
    // from the town alone carry neither restriction.
    restrictions_ = {definition.find_attribute("Oneway"), definition.find_attribute("Closed")};
    view_ = std::make_unique<View>(town_, 3, &restrictions_);
    impedance_ = town_->get_definition().find_attribute("Minutes");
    path_.use_hierarchy = false;
    // Name, index and time factor are parallel lists with one entry per cost. The factor is the
    // one side_costs hands to the matrix search, so both oracles price in the same measure.
    path_.cost_attribute_names = {"Minutes"};
    path_.cost_attribute_indices = {impedance_};
    path_.time_factors = {60.0};
  }

  // The summed cost of the legs in the input order, each stop at its
  // solved side, by the two-stop search.
  double legs_cost(const std::vector<trevan::Stop>& stops)
  {
    details::Shortest_path_search search(*view_, {});
    double total = 0.0;
    for (std::size_t i = 1; i < stops.size(); ++i) {
      // One leg without a path makes the whole order unreachable. Returning DBL_MAX at once also
      // avoids adding to it.
      if (!search.search(stops[i - 1], stops[i], path_, true))
        return DBL_MAX;
      total += search.best_cost();
    }
    return total;
  }

  // The least of legs_cost over every side choice of the stops reached
  // without a U-turn.
  double least_legs_cost(std::vector<trevan::Stop> stops)
  {
    // Positions of the stops whose side is open. The other stops get their requested approach as
    // the solved one here, since legs_cost prices each stop at its solved side.
    std::vector<std::size_t> two_sided;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      if (stops[i].m_curb_approach == Curb::no_uturn)
        two_sided.push_back(i);
      else
        stops[i].m_solved_curb_approach = stops[i].m_curb_approach;
    }
    double least = DBL_MAX;
    // Each bit of choice decides one open stop: set means right, clear means left. With three such
    // stops there are 8 choices, and choice 5 (binary 101) puts the first and third on the right
    // and the second on the left. With none, the loop still runs once and prices the stops as they
    // are.
    for (unsigned choice = 0; choice < (1u << two_sided.size()); ++choice) {
      for (std::size_t k = 0; k < two_sided.size(); ++k)
        stops[two_sided[k]].m_solved_curb_approach =
            (choice >> k) & 1u ? Curb::right_of_vehicle : Curb::left_of_vehicle;
      // A choice that leaves a leg unreachable comes back as DBL_MAX and so cannot win; the result
      // is DBL_MAX only if no choice connects.
      least = std::min(least, legs_cost(stops));
    }
    return least;
  }

  // The costs between all stop sides over a view (the oracle matrix of
  // the best-sequence tests), with the stops' curb approaches.
  details::Dense_matrix<double> side_costs(const View& view, const std::vector<trevan::Stop>& stops,
                                           std::vector<Curb>& curbs)
  {
    // Sides are laid out in stop order, one row for a stop with a fixed approach and two for a
    // no_uturn stop, while curbs keeps one entry per stop. Seven stops with two of them open give
    // nine rows.
    std::vector<trevan::Stop> sides;
    curbs.clear();
    for (const trevan::Stop& stop : stops) {
      curbs.push_back(stop.m_curb_approach);
      if (stop.m_curb_approach != Curb::no_uturn) {
        sides.push_back(stop);
        continue;
      }
      // Left comes before right; the windows test below counts on this when it picks the second
      // row for a stop solved to the right.
      for (const Curb side : {Curb::left_of_vehicle, Curb::right_of_vehicle})
        sides.push_back(with_curb(stop, side));
    }
    // Starts at DBL_MAX, the same mark for unreachable that legs_cost uses.
    details::Dense_matrix<double> costs(static_cast<int>(sides.size()),
                                        static_cast<int>(sides.size()), DBL_MAX);
    details::OD_search::Search_settings od;
    od.cost_attribute_index = impedance_;
    od.time_factor = 60.0;
    // The sides serve as origins and as destinations, which makes the matrix square. Both
    // directions are priced, since one-way streets can make them differ.
    details::OD_search(view, cancel_).populate_matrix(sides, sides, od, {}, costs);
    return costs;
  }

  std::shared_ptr<Network> town_;
  // The view is given this vector's address, so it must outlive the view. Members are destroyed in
  // reverse order of declaration, so keep it declared before view_.
  std::vector<std::int32_t> restrictions_;
  std::unique_ptr<View> view_;
  std::int32_t impedance_ = -1;
  details::Search_settings path_;
  trevan::Route_cancel cancel_;
};

// Names no restrictions, so a solve with these settings sees the town without Oneway and Closed.
// An oracle for such a solve has to use an unrestricted view, not view_.
trevan::Route_settings sequencing_settings(std::vector<trevan::Stop> stops)
{
  trevan::Route_settings settings;
  settings.m_impedance_attribute_name = "Minutes";
  settings.m_use_hierarchy = false;
  settings.m_stops = std::move(stops);
  settings.m_input_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
  settings.m_output_spatial_reference = Wexo_ostrel::Geometry::Spatial_reference::create(4326);
  settings.m_output_lines = trevan::Route_shape_type::straight_line;
  return settings;
}

TEST_F(Route_task_sequencing_test, a_best_sequence_solve_visits_each_stop_once_at_the_least_cost)
{
  const std::vector<trevan::Stop> stops = {
      located_stop(junctions, 1, 0.0),
      located_stop(junctions, 398, 0.0),
      located_stop(streets, 20, 0.5),
      with_curb(located_stop(streets, 200, 0.4, false), Curb::no_uturn),
      located_stop(junctions, 45, 0.0),
      with_curb(located_stop(streets, 1, 0.5), Curb::no_uturn),
      located_stop(junctions, 210, 0.0)};
  for (const bool preserve : {false, true}) {
    SCOPED_TRACE(preserve ? "first and last preserved" : "free");
    // Fresh settings for each pass, because the solve writes its sequence, sides and costs into
    // the stops it is given.
    trevan::Route_settings settings = sequencing_settings(stops);
    settings.m_find_best_sequence = true;
    settings.m_preserve_first_stop = settings.m_preserve_last_stop = preserve;

    // The oracle: every order and side over the costs between all sides,
    // on the solve's view (no restriction is named in the settings).
    const View unrestricted(town_);
    std::vector<Curb> curbs;
    const details::Dense_matrix<double> costs = side_costs(unrestricted, stops, curbs);
    const tsp_test::Tour optimum = tsp_test::brute_force(costs, curbs, preserve, preserve);

    trevan::Route_task task(town_);
    task.solve(settings, cancel_);
    // Turns the stops' one-based positions round into a list of stops by position: if stop 3 has
    // sequence 2, order[1] becomes 3. The -1 marks a position not yet taken.
    std::vector<std::int32_t> order(stops.size(), -1);
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const std::int32_t position = settings.m_stops[i].m_sequence;
      ASSERT_GE(position, 1);
      ASSERT_LE(position, static_cast<std::int32_t>(stops.size()));
      // Seven positions, each within 1 to 7 and no two alike, fill every place, so this also shows
      // that no stop was left out.
      ASSERT_EQ(order[static_cast<std::size_t>(position - 1)], -1) << "a stop visited twice";
      order[static_cast<std::size_t>(position - 1)] = static_cast<std::int32_t>(i);
      if (stops[i].m_curb_approach == Curb::no_uturn) {
        // A no_uturn stop has to leave the solve with one side chosen; the approach it asked for
        // must not be passed through as the answer.
        EXPECT_NE(settings.m_stops[i].m_solved_curb_approach, Curb::no_uturn);
      }
    }
    if (preserve) {
      EXPECT_EQ(order.front(), 0);
      EXPECT_EQ(order.back(), static_cast<std::int32_t>(stops.size() - 1));
    }
    // The last stop's cumulative cost is the cost of the whole tour. No stop here has an added
    // cost or a time window, so it can be held directly against the brute-force optimum.
    const trevan::Stop& last = settings.m_stops[static_cast<std::size_t>(order.back())];
    EXPECT_NEAR(last.get_cumulative_cost("Minutes"), optimum.cost, 1e-9 * optimum.cost);
  }
}

TEST_F(Route_task_sequencing_test, a_best_sequence_under_windows_comes_near_the_least_cost)
{
  const std::vector<trevan::Stop> stops = {
      located_stop(junctions, 1, 0.0),
      located_stop(junctions, 398, 0.0),
      located_stop(streets, 20, 0.5),
      with_curb(located_stop(streets, 200, 0.4, false), Curb::no_uturn),
      located_stop(junctions, 45, 0.0),
      located_stop(junctions, 210, 0.0)};
  trevan::Route_settings settings = sequencing_settings(stops);
  settings.m_find_best_sequence = true;
  trevan::Time_window_info open_windows;
  // Windows from 0 to DBL_MAX with no service time bind nothing, so the plain tour cost remains a
  // fair measure, yet the sequencing step is still handed window data.
  open_windows.m_window_starts.assign(stops.size(), 0.0);
  open_windows.m_window_ends.assign(stops.size(), DBL_MAX);
  open_windows.m_service_times.assign(stops.size(), 0.0);
  // Calls the sequencing step itself, on the restricted view, so the oracle below takes its costs
  // from view_ as well.
  const auto sequence = details::get_stop_sequence_and_assign_curb_approach_(settings, *view_, {},
                                                                             open_windows, cancel_);
  // Sorting a copy shows that each stop occurs once and keeps the visiting order in sequence for
  // pricing below.
  std::vector<std::int32_t> sorted = sequence;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_NE(settings.m_stops[3].m_solved_curb_approach, Curb::no_uturn);

  std::vector<Curb> curbs;
  const details::Dense_matrix<double> costs = side_costs(*view_, stops, curbs);
  const tsp_test::Tour optimum = tsp_test::brute_force(costs, curbs, false, false);
  const auto sides = tsp_test::sides_of(curbs);
  // The tour as matrix rows. Stop 3 is the only one with two: it owns row 3 for left and row 4 for
  // right, which moves stop 4 to row 5 and stop 5 to row 6.
  std::vector<int> at;
  for (const std::int32_t i : sequence) {
    const auto& s = sides[static_cast<std::size_t>(i)];
    // The size is tested first because a stop with a fixed approach has a single row, even if that
    // approach is the right side.
    at.push_back(s.size() == 2 &&
                         settings.m_stops[static_cast<std::size_t>(i)].m_solved_curb_approach ==
                             Curb::right_of_vehicle
                     ? s[1]
                     : s[0]);
  }
  // Up to five percent above the optimum is accepted here, unlike the test without windows, which
  // demands the optimum itself.
  EXPECT_LE(tsp_test::tour_cost(costs, at), 1.05 * optimum.cost);
}

// The solve derives its start and its stops' lateness from the windows
// along the order it drives; the stop-order solver scheduled the same
// order when it chose it. Both must tell the same start and lateness.
TEST_F(Route_task_sequencing_test, a_best_sequence_solve_starts_and_is_late_as_the_solver_scheduled)
{
  std::vector<trevan::Stop> stops = {
      located_stop(junctions, 1, 0.0), located_stop(junctions, 398, 0.0),
      located_stop(junctions, 45, 0.0), located_stop(junctions, 210, 0.0),
      located_stop(streets, 20, 0.5)};
  stops[0].m_time_window_start = at("2026-06-01T08:00:00");
  stops[0].m_time_window_end = at("2026-06-01T08:30:00");
  // A long wait.
  stops[1].m_time_window_start = at("2026-06-01T20:00:00");
  // Only one of these two can be on time.
  for (const std::size_t i : {2u, 3u}) {
    stops[i].m_time_window_start = at("2026-06-01T07:00:00");
    stops[i].m_time_window_end = at("2026-06-01T07:01:00");
  }
  stops[4].set_added_cost("Minutes", 4.0);
  trevan::Route_settings settings = sequencing_settings(stops);
  settings.m_find_best_sequence = true;
  trevan::Route_task task(town_);
  const trevan::Route_result result = task.solve(settings, cancel_);
  // Stops the test here if there is no start time, since it is dereferenced below.
  ASSERT_TRUE(result.m_has_output_times && result.m_local_start_time);

  // The solver over the solve's view (no restriction is named), as the
  // sequencing step builds it.
  const View unrestricted(town_);
  std::vector<Curb> curbs;
  const details::Dense_matrix<double> costs = side_costs(unrestricted, stops, curbs);
  trevan::Time_window_info info;
  details::Conditions errors;
  // Builds the windows from the same settings the solve used, so that the solver below faces the
  // same problem.
  trevan::initialize_time_window_information(settings, unrestricted, 60.0, info, errors);
  ASSERT_TRUE(errors.empty());
  details::Tsp_solver solver(costs, cancel_, settings);
  // The windows have to be set before sequence_stops; the start time and the violation are read
  // after it, for the order it chose.
  solver.setup_time_windows(info, false);
  const details::Tsp_sequence order = solver.sequence_stops();
  // The solver's entries can be used as stop indexes because no stop here is open to both sides,
  // so matrix rows and stops coincide. Its positions count from 0 and m_sequence from 1.
  for (std::size_t k = 0; k < order.size(); ++k)
    EXPECT_EQ(static_cast<std::int32_t>(k + 1),
              settings.m_stops[static_cast<std::size_t>(order[k])].m_sequence);

  const std::optional<double> start = solver.get_output_start_time();
  ASSERT_TRUE(start.has_value());
  // The town has no time zones: local times are UTC.
  const double solve_start =
      static_cast<double>(result.m_local_start_time->to_unix_milliseconds()) / 60000.0;
  // Milliseconds divided by 60000 give minutes. The tolerance of 0.001 minutes is 60 milliseconds,
  // well above the one millisecond to which the solve's start is read.
  EXPECT_NEAR(*start, solve_start, 1e-3) << "minutes since the epoch";
  const double lateness = solver.get_violation();
  // Ensures that some lateness really arose; otherwise the comparison below could pass with zero
  // on both sides.
  EXPECT_GT(lateness, 0.0);
  EXPECT_NEAR(lateness, result.m_total_violation_time, 1e-6);
  EXPECT_GT(result.m_total_wait_time, 0.0);
}

TEST_F(Route_task_sequencing_test, the_input_order_without_two_sided_stops_keeps_every_approach)
{
  trevan::Route_settings settings =
      sequencing_settings({with_curb(located_stop(junctions, 1, 0.0), Curb::right_of_vehicle),
                           located_stop(junctions, 50, 0.0),
                           with_curb(located_stop(streets, 20, 0.5), Curb::left_of_vehicle)});
  // Overwrites the solved approaches with a value none of the three stops asks for, so the check
  // at the end passes only if the call has set each of them.
  for (trevan::Stop& stop : settings.m_stops)
    stop.m_solved_curb_approach = Curb::no_uturn;
  // Junction 50 is closed: a search would fail, and none is made.
  const auto sequence = details::get_stop_sequence_and_assign_curb_approach_(
      settings, *view_, {}, trevan::Time_window_info{}, cancel_);
  // The returned sequence holds zero-based stop indexes, unlike the one-based m_sequence of a
  // finished solve.
  EXPECT_EQ(sequence, (std::vector<std::int32_t>{0, 1, 2}));
  for (const trevan::Stop& stop : settings.m_stops)
    EXPECT_EQ(stop.m_solved_curb_approach, stop.m_curb_approach);
}

TEST_F(Route_task_sequencing_test, sides_in_the_input_order_minimise_the_summed_legs)
{
  const std::vector<trevan::Stop> stops = {
      with_curb(located_stop(junctions, 45, 0.0), Curb::no_uturn),
      with_curb(located_stop(streets, 20, 0.5), Curb::no_uturn), located_stop(junctions, 398, 0.0),
      located_stop(junctions, 77, 0.0),
      with_curb(located_stop(streets, 200, 0.4, false), Curb::no_uturn),
      with_curb(located_stop(streets, 1, 0.5), Curb::no_uturn),
      // A junction's two sides cost the same: the tie goes to the left.
      with_curb(located_stop(junctions, 210, 0.0), Curb::no_uturn)};
  // Five of the seven stops are open, so this prices 32 side choices over six legs each.
  const double least = least_legs_cost(stops);
  trevan::Time_window_info open_windows;
  open_windows.m_window_starts.assign(stops.size(), 0.0);
  open_windows.m_window_ends.assign(stops.size(), DBL_MAX);
  open_windows.m_service_times.assign(stops.size(), 0.0);
  // The step is run with and without window data, and either way must reach the same least cost,
  // as these windows exclude nothing.
  for (const bool windows : {false, true}) {
    SCOPED_TRACE(windows ? "windows that bind nothing" : "no windows");
    trevan::Route_settings settings = sequencing_settings(stops);
    const auto sequence = details::get_stop_sequence_and_assign_curb_approach_(
        settings, *view_, {}, windows ? open_windows : trevan::Time_window_info{}, cancel_);
    EXPECT_EQ(sequence, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const Curb solved = settings.m_stops[i].m_solved_curb_approach;
      if (stops[i].m_curb_approach == Curb::no_uturn) {
        // Only a definite side will do here; which one it is stays open, because different sides
        // may share the least cost. The sum at the end decides.
        EXPECT_TRUE(solved == Curb::left_of_vehicle || solved == Curb::right_of_vehicle) << i;
      } else {
        EXPECT_EQ(solved, stops[i].m_curb_approach) << i;
      }
    }
    EXPECT_EQ(settings.m_stops[6].m_solved_curb_approach, Curb::left_of_vehicle);
    // Prices the chosen sides with the same two-stop search as the oracle, so the comparison
    // covers the choice of sides and not a difference between two searches.
    EXPECT_NEAR(legs_cost(settings.m_stops), least, 1e-9 * least);
  }
}

TEST_F(Route_task_sequencing_test, stops_that_nothing_connects_fail_naming_both)
{
  // Junction 50 is closed; stop 1 is reached without a U-turn, so the
  // pair is priced.
  const std::vector<trevan::Stop> stops = {
      located_stop(junctions, 1, 0.0), with_curb(located_stop(junctions, 45, 0.0), Curb::no_uturn),
      located_stop(junctions, 50, 0.0)};
  trevan::Time_window_info open_windows;
  open_windows.m_window_starts.assign(stops.size(), 0.0);
  open_windows.m_window_ends.assign(stops.size(), DBL_MAX);
  open_windows.m_service_times.assign(stops.size(), 0.0);
  for (const bool windows : {false, true}) {
    SCOPED_TRACE(windows ? "windows" : "no windows");
    trevan::Route_settings settings = sequencing_settings(stops);
    // A value that no run over three stops would give, so that the -1 expected after the failure
    // shows that the step cleared it.
    for (trevan::Stop& stop : settings.m_stops)
      stop.m_sequence = 9;
    try {
      details::get_stop_sequence_and_assign_curb_approach_(
          settings, *view_, {}, windows ? open_windows : trevan::Time_window_info{}, cancel_);
      FAIL() << "no failure";
    } catch (const trevan::Trevan_exception& e) {
      EXPECT_EQ(e.m_value, trevan::Exception_value::no_solution);
      EXPECT_STREQ(e.what(), "No path found between stops.");
      // Stops 0 and 1 are connected, so the one condition names the pair 1 and 2 by their
      // zero-based indexes.
      ASSERT_EQ(e.m_conditions.size(), 1u);
      EXPECT_EQ(e.m_conditions[0].m_indexes, (std::vector<std::int32_t>{1, 2}));
    }
    // A failed call must leave no stop with a position, neither the old one nor a partial new one.
    for (const trevan::Stop& stop : settings.m_stops)
      EXPECT_EQ(stop.m_sequence, -1);
  }
  {
    SCOPED_TRACE("best sequence");
    trevan::Route_settings settings = sequencing_settings(stops);
    settings.m_find_best_sequence = true;
    try {
      details::get_stop_sequence_and_assign_curb_approach_(settings, *view_, {},
                                                           trevan::Time_window_info{}, cancel_);
      FAIL() << "no failure";
    } catch (const trevan::Trevan_exception& e) {
      EXPECT_EQ(e.m_value, trevan::Exception_value::no_solution);
      EXPECT_STREQ(e.what(), "No path found between stops.");
      // With the order free, stop 2 can be paired with either of the others, in either direction,
      // so the number of conditions is left open.
      EXPECT_FALSE(e.m_conditions.empty());
      // Each reported pair must include stop 2, the closed junction, on one end or the other;
      // stops 0 and 1 must not be reported as unconnected.
      for (const auto& condition : e.m_conditions)
        EXPECT_TRUE(condition.m_indexes[0] == 2 || condition.m_indexes[1] == 2);
    }
  }
}

} // namespace
