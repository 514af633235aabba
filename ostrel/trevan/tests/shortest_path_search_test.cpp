// The two-sided search between stops on the generated town: its costs
// against a one-sided Dijkstra over the same view's adjacencies (which
// has no meeting rule to get wrong), also on the town with turns, the
// stops that share a junction or an edge, the curb approach, which side
// takes each step, route totals along a straight street, and the settings
// it refuses.
#include "grid_oracle_paths.h"
#include "matrix.h"
#include "od_search.h"
#include "route_network_fixture.h"
#include "shortest_path_search.h"
#include "traversal_result.h"

#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <queue>
#include <random>
#include <stdexcept>
#include <tuple>

namespace {

using namespace route_test;
using Wexo_ostrel::Trevan::Details::Search_settings;
using Wexo_ostrel::Trevan::Details::Shortest_path_search;
using Wexo_ostrel::Trevan::Details::Traversal_result;
using View = gdb::Transportation_network_view;

// The least cost from one junction to another, found one-sided: states
// are (edge, turn anchor) as the search keeps them; -1.0 when unreachable.
// With a departure time, every element costs what it costs when it is
// entered (impedance in minutes); against travel, with an arrival time,
// what it costs when it is left. Scaled (untimed only): the least key,
// every cost times the soft-restriction factor the view gives it.
double one_sided_cost(const View& view, std::int64_t from, std::int64_t to, std::int32_t impedance,
                      const Date_time* departure = nullptr, bool forward = true,
                      bool scaled = false)
{
  // The time handed to the view is the moment before an element is crossed when running with
  // travel, and the moment after it when running against travel. The accumulated cost reaches the
  // element's near end in the first case and its far end in the second.
  const auto before = forward ? View::Time_usage::query_time_is_before_traversal
                              : View::Time_usage::query_time_is_after_traversal;
  // Only called when there is a departure, because it dereferences the pointer. Costs are in
  // minutes, so a cost of 2.5 becomes 150 seconds: from 08:00:00 that is 08:02:30 forward and
  // 07:57:30 against travel.
  const auto when = [&](double cost) {
    const auto span = Date_time::round_seconds_to_nearest_tick(cost * 60.0);
    return forward ? *departure + span : *departure - span;
  };
  const auto junction_cost = [&](std::int64_t j, double cost) {
    return departure ? view.get_junction_cost_at_time(j, impedance, when(cost), before)
                     : view.get_junction_cost(j, impedance);
  };
  // A negative value from the view means refused, here and for the costs below. A closed end is
  // settled before the queue is built, so neither end has to be tested again as a special case.
  if (view.check_traversable_junction(from) < 0.0 || view.check_traversable_junction(to) < 0.0)
    return -1.0;
  // The origin's own cost is part of the path and is taken at cost zero, that is at the departure
  // itself. The destination is only tested for a refused cost here; its real cost is added when
  // the path enters it.
  const double start = junction_cost(from, 0.0);
  if (start < 0.0 || view.get_junction_cost(to, impedance) < 0.0)
    return -1.0;
  // One junction counts its cost once. Without this return the result would still have to come
  // from the start state, which carries no edge.
  if (from == to)
    return start;
  using State =
      std::tuple<double, std::int64_t, std::int64_t, std::int64_t>; // cost, junction, edge, anchor
  // std::greater turns the queue into a min-heap. Tuples compare the cost first and then the ids,
  // so ties are popped in a fixed order.
  std::priority_queue<State, std::vector<State>, std::greater<State>> open;
  // Settling is per (edge, anchor) and not per junction: which turns are open, and what they cost,
  // depends on the edge the junction was reached by. Settling junctions alone would discard a
  // dearer arrival that is the only one able to make the next turn.
  std::map<std::pair<std::int64_t, std::int64_t>, bool> settled;
  // The start state has no edge, so no turn applies to the first edge taken. It is pushed once and
  // therefore needs no entry among the settled states.
  open.push({scaled ? start * view.check_traversable_junction(from) : start, from, View::null_eid,
             View::null_eid});
  std::vector<View::Adjacency> adjacencies;
  while (!open.empty()) {
    const auto [cost, junction, edge, anchor] = open.top();
    open.pop();
    if (edge != View::null_eid) {
      // operator[] inserts false for a state not seen before, so the first arrival passes and
      // later, dearer copies of the same state are dropped. Stale copies stay in the queue until
      // they are popped here.
      if (settled[{edge, anchor}])
        continue;
      settled[{edge, anchor}] = true;
    }
    // The answer is taken when the destination is popped, not when it is pushed. Refused parts are
    // skipped and the rest add no negative cost, so the first pop of the destination is the
    // cheapest, while a pushed state may still be beaten by another edge.
    if (junction == to)
      return cost;
    // The edge could be driven but the junction at its end cannot be passed, so nothing is
    // expanded from here.
    if (junction == View::null_eid)
      continue;
    // The last edge and the anchor go into the query because the turns on offer depend on both.
    // With forward false the neighbours are those that lead to this junction, which is what a run
    // against travel needs.
    view.query_traversable_adjacencies(junction, edge, anchor, forward, INT_MAX, adjacencies);
    for (const auto& adjacency : adjacencies) {
      // No turn feature means no turn cost. With one, the cost is read at the moment the junction
      // has been passed, and a negative cost refuses the move.
      double t = 0.0;
      if (adjacency.turn_eid >= 0)
        t = departure
                ? view.get_turn_cost_at_time(adjacency.turn_eid, impedance, when(cost), before)
                : view.get_turn_cost(adjacency.turn_eid, impedance);
      if (t < 0.0)
        continue;
      // The edge is timed after the turn: with 4.0 minutes so far and a turn of 0.5, its cost is
      // the one that holds 4.5 minutes from the departure.
      const double e = departure ? view.get_edge_cost_at_time(adjacency.edge_range, impedance,
                                                              when(cost + t), before)
                                 : view.get_edge_cost(adjacency.edge_range, impedance);
      if (e < 0.0)
        continue;
      // A refused junction does not refuse the edge that leads to it. The state is still pushed,
      // with a null junction and a cost of 0.0, so that the negative marker never enters the sum
      // and lowers the cost.
      std::int64_t next = View::null_eid;
      double j = 0.0;
      if (adjacency.junction_eid != View::null_eid) {
        j = junction_cost(adjacency.junction_eid, cost + t + e);
        if (j >= 0.0)
          next = adjacency.junction_eid;
        else
          j = 0.0;
      }
      // The anchor remembers where a turn of several edges may have begun. Type 0 clears it, type
      // 1 makes this edge the anchor, and other types carry the old one on. Entering edge 7 of
      // type 1, then edge 9 of type 2, then edge 12 of type 0 gives the anchors 7, 7 and null.
      const std::int64_t e_id = adjacency.edge_range.eid;
      const std::int32_t type = view.get_turn_participation_type(e_id);
      const std::int64_t next_anchor = type == 0 ? View::null_eid : type == 1 ? e_id : anchor;
      // Turn, edge and junction each have their own factor, so they are weighted before they are
      // summed: costs 1, 4 and 2 with factors 1, 3 and 1 add 15 to the key instead of 7. The
      // junction's factor is left out when the junction was refused.
      if (scaled)
        open.push({cost + t * adjacency.turn_penalty_factor + e * adjacency.edge_penalty_factor +
                       (next != View::null_eid ? j * adjacency.junction_penalty_factor : 0.0),
                   next, e_id, next_anchor});
      else
        open.push({cost + t + e + j, next, e_id, next_anchor});
    }
  }
  // The queue ran empty, so every state that can be reached was tried without entering the
  // destination.
  return -1.0;
}

// The directed edges a stop on an edge may start or end on (its curb
// approach allows them and the view does not prohibit them), with the
// stop's position on each in that edge's direction of travel.
std::vector<View::Edge_position> usable_positions(const View& view, const trevan::Stop& stop)
{
  const auto& location = stop.m_network_location;
  // The curb approach and the side of the street the stop lies on together decide which of the two
  // driving directions may serve it.
  const auto usable =
      Shortest_path_search::usable_directions(stop.m_solved_curb_approach, location.right_side);
  std::vector<View::Edge_position> out;
  // A street can give two directed edges, one along its digitized direction and one against it. A
  // stop at 0.25 on the first is at 0.75 on the second, so a position may only be used with the
  // edge it came with. A negative penalty factor drops an edge that a restriction in use closes,
  // such as the wrong way of a one-way street.
  for (const auto& position : view.get_edges_for_source_object(
           View::Source_object_position{{location.source_index, location.object_id},
                                        location.position},
           false))
    if ((view.get_edge_direction(position.eid) == View::Edge_direction::along ? usable.along
                                                                              : usable.against) &&
        view.get_traversable_edge_range(position).penalty_factor >= 0.0)
      out.push_back(position);
  // An empty list is a valid answer: a stop that no direction may serve has no way to start or
  // end, and the caller then finds no path.
  return out;
}

// The least cost between two stops on edges, found one-sided: the origin's
// edge from the stop on, then states (edge, turn anchor, whether it is the
// origin's own start) as the search keeps them; a path ends on entering a
// destination edge, up to the stop (or on the origin's edge itself when
// the stop lies ahead). -1.0 when unreachable.
double one_sided_edge_stop_cost(const View& view, const trevan::Stop& origin,
                                const trevan::Stop& destination, std::int32_t impedance)
{
  // The destination may be entered from either direction, so every usable end is kept and compared
  // each time an edge is entered.
  const auto ends = usable_positions(view, destination);
  // DBL_MAX stands for no path found yet. It also lets the stop test in the main loop work before
  // the first path is known.
  double best = DBL_MAX;
  using State = std::tuple<double, std::int64_t, std::int64_t, std::int64_t, bool>;
  std::priority_queue<State, std::vector<State>, std::greater<State>> open;
  for (const auto& start : usable_positions(view, origin)) {
    // With the destination ahead on the same directed edge, the path is just the part between the
    // stops: from 0.25 to 0.75 it pays for that half and for no junction. This is only a first
    // candidate, since leaving the edge may still turn out cheaper.
    for (const auto& end : ends)
      if (end.eid == start.eid && end.position >= start.position)
        best = std::min(
            best, view.get_edge_cost(View::Edge_range{start.eid, start.position, end.position},
                                     impedance));
    // Leaving the edge costs the part from the stop to its end, so a stop at 0.25 pays for the
    // range 0.25 to 1.0. A negative cost means this direction cannot be left by, though the direct
    // candidate above still counts.
    const double h =
        view.get_edge_cost(View::Edge_range{start.eid, start.position, 1.0}, impedance);
    if (h < 0.0)
      continue;
    // The second junction of the pair is the one the edge leads to. It is passed only if the view
    // allows it and its cost is not negative; otherwise the state is pushed as a dead end with no
    // junction cost.
    const std::int64_t far = view.get_from_to_junctions(start.eid).second;
    std::int64_t junction = View::null_eid;
    double m = 0.0;
    if (view.check_traversable_junction(far) >= 0.0) {
      m = view.get_junction_cost(far, impedance);
      if (m >= 0.0)
        junction = far;
      else
        m = 0.0;
    }
    // A path that begins on an edge has nothing to carry over, so only type 1 sets an anchor here.
    // An edge in the middle of a turn begins with none.
    const std::int64_t anchor =
        view.get_turn_participation_type(start.eid) == 1 ? start.eid : View::null_eid;
    open.push({h + m, junction, start.eid, anchor, true});
  }
  // The flag keeps the origin's part of an edge apart from a later full pass over the same edge,
  // which happens when the path goes around the block. The two are different states even when edge
  // and anchor agree.
  std::set<std::tuple<std::int64_t, std::int64_t, bool>> settled;
  std::vector<View::Adjacency> adjacencies;
  while (!open.empty()) {
    const auto [cost, junction, edge, anchor, at_start] = open.top();
    open.pop();
    // States come out in order of cost and nothing added later is negative, so once the cheapest
    // open state costs as much as the best path, no remaining state can improve on it.
    if (cost >= best)
      break;
    // insert reports false for a state already settled. The left operand also runs for dead ends,
    // so these are recorded before they are dropped.
    if (!settled.insert({edge, anchor, at_start}).second || junction == View::null_eid)
      continue;
    view.query_traversable_adjacencies(junction, edge, anchor, true, INT_MAX, adjacencies);
    for (const auto& adjacency : adjacencies) {
      const double t =
          adjacency.turn_eid >= 0 ? view.get_turn_cost(adjacency.turn_eid, impedance) : 0.0;
      const double e = view.get_edge_cost(adjacency.edge_range, impedance);
      // Either part refused closes the move. The whole edge is tested even when the stop lies on
      // it, so an edge that cannot be driven is not used to reach a stop either.
      if (t < 0.0 || e < 0.0)
        continue;
      const std::int64_t next_edge = adjacency.edge_range.eid;
      // Entering the destination's edge ends a path at the stop: for a stop at 0.3 it pays the
      // turn and the range 0.0 to 0.3, without the junction beyond. The search goes on from the
      // edge's end all the same, because a cheaper way in may follow.
      for (const auto& end : ends)
        if (end.eid == next_edge)
          best = std::min(best, cost + t +
                                    view.get_edge_cost(
                                        View::Edge_range{next_edge, 0.0, end.position}, impedance));
      // The junction beyond the edge matters only for paths that go on. Here the flag delivered
      // with the adjacency is asked first and the cost second, and either can turn the state into
      // a dead end.
      std::int64_t next = View::null_eid;
      double j = 0.0;
      if (adjacency.junction_eid != View::null_eid && adjacency.junction_is_traversable) {
        j = view.get_junction_cost(adjacency.junction_eid, impedance);
        if (j >= 0.0)
          next = adjacency.junction_eid;
        else
          j = 0.0;
      }
      const std::int32_t type = view.get_turn_participation_type(next_edge);
      open.push({cost + t + e + j, next, next_edge,
                 type == 0   ? View::null_eid
                 : type == 1 ? next_edge
                             : anchor,
                 false});
    }
  }
  // DBL_MAX is turned into -1.0 so that callers can test for a path with expected >= 0.0, as they
  // do with the junction search.
  return best == DBL_MAX ? -1.0 : best;
}

// Opens the town and prepares settings for an exact search on Minutes with Oneway in use. The
// tests take a copy of settings_ when they need other values, while derived fixtures change it in
// place after this SetUp has run. googletest builds a new fixture for each test, so such changes
// do not carry over.
class Shortest_path_search_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    town_ = open_town();
    impedance_ = town_->get_definition().find_attribute("Minutes");
    // find_attribute's result is used as an index from here on, so a negative one has to stop the
    // test before a view or a search sees it.
    ASSERT_GE(impedance_, 0);
    restrictions_ = {town_->get_definition().find_attribute("Oneway")};
    ASSERT_GE(restrictions_.front(), 0);
    // The one-sided searches know no road classes, so equality with them can only be asked of a
    // search without the hierarchy.
    settings_.use_hierarchy = false;
    // The names, indices and time factors run in parallel, one entry per cost attribute. A fixture
    // that adds an attribute has to extend all three.
    settings_.cost_attribute_names = {"Minutes"};
    settings_.cost_attribute_indices = {impedance_};
    settings_.time_factors = {60.0};
  }

  std::shared_ptr<Network> town_;
  std::int32_t impedance_ = -1;
  // Handed to the views by address, which is why it is a member and not a temporary.
  std::vector<std::int32_t> restrictions_;
  Search_settings settings_;
};

// Compares 150 random junction pairs with the one-sided search: first whether there is a path at
// all, then its cost, then the shape of the two halves that the search joined.
TEST_F(Shortest_path_search_test, junction_pairs_cost_what_a_one_sided_search_finds)
{
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  // A fixed seed gives the same pairs on each run of a build, so a failure can be repeated. The
  // distributions are not specified bit for bit by the standard, so another standard library may
  // draw other pairs.
  std::mt19937 random(157);
  std::uniform_int_distribution<std::int64_t> pick(1, network_test::town_junctions);
  int reached = 0;
  for (int pair = 0; pair < 150; ++pair) {
    const std::int64_t from = pick(random);
    const std::int64_t to = pick(random);
    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
    const std::int64_t from_eid = view.get_junction_for_source_object({junctions, from});
    const std::int64_t to_eid = view.get_junction_for_source_object({junctions, to});
    const double expected = one_sided_cost(view, from_eid, to_eid, impedance_);
    const bool found = search.search(located_stop(junctions, from, 0.0),
                                     located_stop(junctions, to, 0.0), settings_, true);
    // Both searches have to agree on unreachable pairs as well, so a missing path is checked and
    // not just skipped.
    ASSERT_EQ(found, expected >= 0.0);
    if (!found)
      continue;
    ++reached;
    // The tolerance is relative above 1 and absolute below it: an expected cost of 40 allows 4e-8,
    // one of 0.2 allows 1e-9. It covers sums taken in a different order by the two searches.
    EXPECT_NEAR(search.best_cost(), expected, 1e-9 * std::max(1.0, expected));
    // No soft restriction is in use: the key is the cost.
    EXPECT_NEAR(search.best_key(), search.best_cost(), 1e-9 * std::max(1.0, expected));
    // The forward half starts at the origin, the backward half ends at the destination.
    const auto forward = search.forward_chain();
    const auto backward = search.backward_chain();
    // Either half may be empty, since the sides can meet at one of the stops, and front() or
    // back() on an empty chain is undefined.
    if (!forward.empty()) {
      EXPECT_EQ(forward.front()->record.predecessor, nullptr);
    }
    if (!backward.empty()) {
      EXPECT_EQ(backward.back()->record.predecessor, nullptr);
    }
  }
  // Keeps the comparison from passing on unreachable pairs alone.
  EXPECT_GT(reached, 100);
}

// A search keeps what it read from the view for the next search: the
// next one's cost attribute may be another.
TEST_F(Shortest_path_search_test, one_search_object_finds_each_cost_attributes_costs_in_turn)
{
  const std::int32_t scaled = town_->get_definition().find_attribute("Scaled");
  ASSERT_GE(scaled, 0);
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  Search_settings scaled_settings = settings_;
  scaled_settings.cost_attribute_names = {"Scaled"};
  scaled_settings.cost_attribute_indices = {scaled};
  std::mt19937 random(1157);
  std::uniform_int_distribution<std::int64_t> pick(1, network_test::town_junctions);
  int differing = 0;
  for (int pair = 0; pair < 60; ++pair) {
    const std::int64_t from = pick(random);
    const std::int64_t to = pick(random);
    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
    const std::int64_t from_eid = view.get_junction_for_source_object({junctions, from});
    const std::int64_t to_eid = view.get_junction_for_source_object({junctions, to});
    const double minutes_cost = one_sided_cost(view, from_eid, to_eid, impedance_);
    const double scaled_cost = one_sided_cost(view, from_eid, to_eid, scaled);
    // This skips unreachable pairs, so the searches below can be asserted to succeed.
    if (minutes_cost < 0.0)
      continue;
    // The comparison adds 0 or 1. Pairs that cost the same under both attributes could not show a
    // value left over from the other one.
    differing += minutes_cost != scaled_cost;
    // The order is Minutes, Scaled, Minutes on the same search object. The second run would show
    // Minutes values kept too long, the third would show the same for Scaled. Pointers are used so
    // that the settings are not copied.
    for (const auto& [settings, expected] :
         {std::pair{&settings_, minutes_cost}, std::pair{&scaled_settings, scaled_cost},
          std::pair{&settings_, minutes_cost}}) {
      ASSERT_TRUE(search.search(located_stop(junctions, from, 0.0),
                                located_stop(junctions, to, 0.0), *settings, true));
      EXPECT_NEAR(search.best_cost(), expected, 1e-9 * std::max(1.0, expected));
    }
  }
  EXPECT_GT(differing, 20);
}

// Runs the timed search from a departure and towards an arrival, at two times of the same day, and
// compares each with a one-sided search that prices elements at the time they are reached.
TEST_F(Shortest_path_search_test, timed_costs_are_those_of_each_element_when_it_is_entered_or_left)
{
  const std::int32_t travel_time = town_->get_definition().find_attribute("TravelTime");
  ASSERT_GE(travel_time, 0);
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  Search_settings timed = settings_;
  timed.cost_attribute_names = {"TravelTime"};
  timed.cost_attribute_indices = {travel_time};
  timed.time_dependent = true;
  std::mt19937 random(1570);
  std::uniform_int_distribution<std::int64_t> pick(1, network_test::town_junctions);
  int differs = 0;
  for (bool forward : {true, false}) {
    for (const char* time : {"1970-01-05T08:00:00", "1970-01-05T03:00:00"}) {
      // One start time per cost attribute, so a single entry here. It is the departure or the
      // arrival depending on the last argument of search.
      timed.start_times = {at(time)};
      for (int pair = 0; pair < 25; ++pair) {
        const std::int64_t from = pick(random);
        const std::int64_t to = pick(random);
        SCOPED_TRACE(std::string(forward ? "depart " : "arrive ") + time + " " +
                     std::to_string(from) + " -> " + std::to_string(to));
        const std::int64_t from_eid = view.get_junction_for_source_object({junctions, from});
        const std::int64_t to_eid = view.get_junction_for_source_object({junctions, to});
        const Date_time start = at(time);
        // Arriving at the first stop: the one-sided search runs from it against travel.
        const double expected =
            one_sided_cost(view, from_eid, to_eid, travel_time, &start, forward);
        const bool found = search.search(located_stop(junctions, from, 0.0),
                                         located_stop(junctions, to, 0.0), timed, forward);
        ASSERT_EQ(found, expected >= 0.0);
        if (!found)
          continue;
        EXPECT_NEAR(search.best_cost(), expected, 1e-9 * std::max(1.0, expected));
        // The same pair is priced again without times. Only pairs where this changes the cost
        // prove that the time of day was used at all.
        if (std::abs(expected -
                     one_sided_cost(view, from_eid, to_eid, travel_time, nullptr, forward)) > 1e-9)
          ++differs;
      }
    }
  }
  // The times matter on some of these paths.
  EXPECT_GT(differs, 0);
}

// Dropping road classes can only take roads away, so the hierarchical result may be dearer than
// the exact one but never cheaper. The check is one-sided for that reason and says nothing about
// how much dearer it may be.
TEST_F(Shortest_path_search_test, the_hierarchy_never_finds_less_than_the_exact_cost)
{
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  const std::int32_t travel_time = town_->get_definition().find_attribute("TravelTime");
  Search_settings timed = settings_;
  timed.cost_attribute_names = {"TravelTime"};
  timed.cost_attribute_indices = {travel_time};
  timed.time_dependent = true;
  timed.start_times = {at("1970-01-05T08:00:00")};
  // The braces copy both settings, so the flag set inside the loop does not reach settings_ or
  // timed.
  for (const Search_settings& exact_settings : {settings_, timed}) {
    SCOPED_TRACE(exact_settings.time_dependent ? "timed" : "plain");
    Search_settings hierarchical = exact_settings;
    hierarchical.use_hierarchy = true;
    for (const auto& [from, to] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {3, 398}, {21, 380}, {200, 5}, {77, 303}}) {
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      if (!search.search(located_stop(junctions, from, 0.0), located_stop(junctions, to, 0.0),
                         exact_settings, true))
        continue;
      // Read before the next search, because the same object runs both and best_cost() is then
      // that of the later one. An exact cost of 20 lets the second result fall short by no more
      // than 2e-8.
      const double exact = search.best_cost();
      ASSERT_TRUE(search.search(located_stop(junctions, from, 0.0),
                                located_stop(junctions, to, 0.0), hierarchical, true));
      EXPECT_GE(search.best_cost(), exact - 1e-9 * exact);
    }
  }
}

// Covers the three cases in which the two sides begin on the same element: one junction, one edge
// with the destination ahead, and one edge with the destination behind.
TEST_F(Shortest_path_search_test, stops_sharing_a_junction_or_an_edge)
{
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  {
    SCOPED_TRACE("one junction: a single junction record");
    ASSERT_TRUE(search.search(located_stop(junctions, 2, 0.0), located_stop(junctions, 2, 0.0),
                              settings_, true));
    const std::int64_t junction = view.get_junction_for_source_object({junctions, 2});
    EXPECT_DOUBLE_EQ(search.best_cost(), view.get_junction_cost(junction, impedance_));
    // The forward half followed by the backward half gives the path in travel order. Joining them
    // before counting leaves it open which side holds the one record, but fails if both do.
    auto chain = search.forward_chain();
    const auto backward = search.backward_chain();
    chain.insert(chain.end(), backward.begin(), backward.end());
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain.front()->record.edge_eid, View::null_eid);
  }
  {
    SCOPED_TRACE("destination ahead on a two-way street: the part between the stops");
    ASSERT_TRUE(search.search(located_stop(streets, 20, 0.25), located_stop(streets, 20, 0.75),
                              settings_, true));
    const auto positions =
        view.get_edges_for_source_object(View::Source_object_position{{streets, 20}, 0.25}, false);
    // The order in which the two directed edges come back is not relied on; the one that runs
    // along the street is looked up by its direction.
    std::int64_t along = positions[0].eid;
    if (view.get_edge_direction(along) != View::Edge_direction::along)
      along = positions[1].eid;
    // Only the middle half of the edge is paid for, with no junction cost, since the path never
    // reaches either end.
    EXPECT_NEAR(search.best_cost(),
                view.get_edge_cost(View::Edge_range{along, 0.25, 0.75}, impedance_), 1e-12);
    auto chain = search.forward_chain();
    const auto backward = search.backward_chain();
    chain.insert(chain.end(), backward.begin(), backward.end());
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain.front()->record.edge_eid, along);
  }
  {
    SCOPED_TRACE("destination behind on the one-way street: around the block and back on");
    // From 0.75 the stop at 0.25 lies behind, and the one-way street cannot be driven back. The
    // path pays the last quarter of the edge, a way round, and then the first quarter again.
    const bool found = search.search(located_stop(streets, 1, 0.75), located_stop(streets, 1, 0.25),
                                     settings_, true);
    ASSERT_TRUE(found);
    const auto positions =
        view.get_edges_for_source_object(View::Source_object_position{{streets, 1}, 0.25}, false);
    std::int64_t along = positions[0].eid;
    if (view.get_edge_direction(along) != View::Edge_direction::along)
      along = positions[1].eid;
    // More than the street itself: the path leaves the edge and re-enters it.
    EXPECT_GT(search.best_cost(), view.get_edge_cost(along, impedance_));
    auto chain = search.forward_chain();
    const auto backward = search.backward_chain();
    chain.insert(chain.end(), backward.begin(), backward.end());
    // The street's edge stands at both ends of the chain, once for leaving and once for coming
    // back, so a way around the block needs at least one more record between them.
    ASSERT_GT(chain.size(), 2u);
    EXPECT_EQ(chain.front()->record.edge_eid, along);
    EXPECT_EQ(chain.back()->record.edge_eid, along);
  }
}

// Where U-turns are refused, the way back along the edge a junction was
// first reached by opens only to later arrivals there, and a stop on an
// edge may have to be approached from the far end: every U-turn policy,
// stops on either side of one-way and two-way streets with each curb
// approach.
TEST_F(Shortest_path_search_test,
       edge_stops_under_each_u_turn_policy_cost_what_a_one_sided_search_finds)
{
  // Together with the side of the street these give six kinds of stop, which a single draw from 0
  // to 5 selects.
  const trevan::Curb_approach curbs[] = {trevan::Curb_approach::either_side,
                                         trevan::Curb_approach::right_of_vehicle,
                                         trevan::Curb_approach::left_of_vehicle};
  std::mt19937 random(1572);
  std::uniform_int_distribution<std::int64_t> street(1, 380);
  // The positions stay clear of 0 and 1, so the stops lie inside their edges and are not confused
  // with the junctions at the ends.
  std::uniform_real_distribution<double> position(0.05, 0.95);
  std::uniform_int_distribution<int> pick(0, 5);
  // View and search are built anew for each policy, while the random generator runs on, so each
  // policy is tested on pairs of its own.
  for (const View::Backtrack_policy policy : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE("U-turn policy " + std::to_string(policy));
    const View view(town_, policy, &restrictions_);
    Shortest_path_search search(view, {});
    int found = 0;
    for (int pair = 0; pair < 80; ++pair) {
      std::vector<trevan::Stop> stops;
      for (int k = 0; k < 2; ++k) {
        // The remainder picks the side and the quotient the curb approach: a draw of 5 gives the
        // left side and left_of_vehicle, a draw of 2 gives the right side and right_of_vehicle.
        const int choice = pick(random);
        stops.push_back(located_stop(streets, street(random), position(random), choice % 2 == 0));
        stops.back().m_solved_curb_approach = curbs[choice / 2];
      }
      // Some pairs on one street, the destination ahead or behind.
      if (pair % 8 == 0)
        stops[1].m_network_location.object_id = stops[0].m_network_location.object_id;
      SCOPED_TRACE(std::to_string(stops[0].m_network_location.object_id) + "@" +
                   std::to_string(stops[0].m_network_location.position) + " -> " +
                   std::to_string(stops[1].m_network_location.object_id) + "@" +
                   std::to_string(stops[1].m_network_location.position));
      // Unreachable pairs are expected here, since a curb approach can rule out the only open
      // direction of a one-way street. The search has to refuse exactly those.
      const double expected = one_sided_edge_stop_cost(view, stops[0], stops[1], impedance_);
      ASSERT_EQ(search.search(stops[0], stops[1], settings_, true), expected >= 0.0);
      if (expected < 0.0)
        continue;
      ++found;
      EXPECT_NEAR(search.best_cost(), expected, 1e-9 * std::max(1.0, expected));
    }
    // Checked for each policy separately, so that at least half of the 80 pairs were compared by
    // cost under every one of them.
    EXPECT_GT(found, 40);
  }
}

// Stops inside edges of the grid with turns and one-way streets: a side
// entering the other stop's edge, mid-turn or not, ends at the stop, not
// at the junction beyond, and pairs on one edge meet there.
TEST_F(Shortest_path_search_test, edge_stops_on_the_grid_cost_what_a_one_sided_search_finds)
{
  const std::shared_ptr<Network> grid = open_grid60();
  const std::vector<std::int32_t> oneway = {grid->get_definition().find_attribute("Oneway")};
  const View view(grid, 0, &oneway);
  // The copy keeps the names and time factors, but the attribute index has to come from the grid's
  // own definition, because it was looked up in the town's before.
  Search_settings settings = settings_;
  settings.cost_attribute_indices = {grid->get_definition().find_attribute("Minutes")};
  Shortest_path_search search(view, {});
  // Edges the oracle's paths run over, as stops' source objects.
  std::vector<View::Source_object> objects;
  // An edge that lies on several paths is listed several times, so busy roads are drawn more often
  // as stops.
  for (const Expected_path& path : read_paths("grid60_paths.csv"))
    for (const std::int64_t edge : path.edges)
      objects.push_back(view.get_source_object_for_edge(edge));
  // Has to come before the distribution below: with an empty list size() - 1 would wrap around to
  // a huge upper bound.
  ASSERT_GT(objects.size(), 100u);
  std::mt19937 random(1573);
  std::uniform_int_distribution<std::size_t> pick(0, objects.size() - 1);
  std::uniform_real_distribution<double> position(0.05, 0.95);
  int found = 0;
  for (int pair = 0; pair < 120; ++pair) {
    std::vector<trevan::Stop> stops;
    // The first stop is put on the right side of its street and the second on the left. The curb
    // approach stays as located_stop sets it.
    for (int k = 0; k < 2; ++k) {
      const View::Source_object object = objects[pick(random)];
      stops.push_back(
          located_stop(object.source_index, object.object_id, position(random), k == 0));
    }
    // Some pairs near each other: the sides meet on a stop's edge early.
    if (pair % 6 == 0)
      stops[1] = located_stop(stops[0].m_network_location.source_index,
                              stops[0].m_network_location.object_id, position(random));
    SCOPED_TRACE(std::to_string(stops[0].m_network_location.object_id) + "@" +
                 std::to_string(stops[0].m_network_location.position) + " -> " +
                 std::to_string(stops[1].m_network_location.object_id) + "@" +
                 std::to_string(stops[1].m_network_location.position));
    // The one-sided search gets the index from the grid's settings, not the fixture's impedance_,
    // which belongs to the town.
    const double expected =
        one_sided_edge_stop_cost(view, stops[0], stops[1], settings.cost_attribute_indices.front());
    ASSERT_EQ(search.search(stops[0], stops[1], settings, true), expected >= 0.0);
    if (expected < 0.0)
      continue;
    ++found;
    EXPECT_NEAR(search.best_cost(), expected, 1e-9 * std::max(1.0, expected));
  }
  EXPECT_GT(found, 60);
}

// Changes only the curb approach and the side of the origin, so whether a path is found depends on
// the origin's usable directions alone. The destination is a junction and has no side.
TEST_F(Shortest_path_search_test, curb_approach_decides_which_directions_of_the_stop_edge_start)
{
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  struct Case {
    const char* name;
    trevan::Curb_approach curb;
    bool right_side;
    bool found;
  };
  // Street 1 is one-way along its digitized direction: only its along
  // edge can start, and only from its right side.
  const std::vector<Case> cases = {
      {"either side", trevan::Curb_approach::either_side, false, true},
      {"no U-turn", trevan::Curb_approach::no_uturn, false, true},
      {"right of vehicle, right side", trevan::Curb_approach::right_of_vehicle, true, true},
      {"right of vehicle, left side", trevan::Curb_approach::right_of_vehicle, false, false},
      {"left of vehicle, right side", trevan::Curb_approach::left_of_vehicle, true, false},
      {"left of vehicle, left side", trevan::Curb_approach::left_of_vehicle, false, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A stop on the left side is at the vehicle's right only when driving against the digitized
    // direction. Oneway closes that direction on street 1, so right_of_vehicle with the left side
    // leaves nothing to start from, while left_of_vehicle can use the open direction.
    trevan::Stop origin = located_stop(streets, 1, 0.5, test.right_side);
    origin.m_solved_curb_approach = test.curb;
    EXPECT_EQ(search.search(origin, located_stop(junctions, 2, 0.0), settings_, true), test.found);
  }
}

// Each case spoils one vector of otherwise valid settings. The error must name that vector, so a
// refusal for another reason does not pass.
TEST_F(Shortest_path_search_test, empty_attribute_vectors_are_refused_by_name)
{
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  struct Case {
    const char* vector;
    std::function<void(Search_settings&)> empty;
  };
  // The third case clears nothing: the fixture fills no start times, so asking for a timed search
  // is enough to make their absence an error.
  const std::vector<Case> cases = {
      {"cost_attribute_indices", [](Search_settings& s) { s.cost_attribute_indices.clear(); }},
      {"time_factors", [](Search_settings& s) { s.time_factors.clear(); }},
      {"start_times", [](Search_settings& s) { s.time_dependent = true; }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.vector);
    Search_settings settings = settings_;
    test.empty(settings);
    try {
      search.search(located_stop(junctions, 1, 0.0), located_stop(junctions, 5, 0.0), settings,
                    true);
      // Reached only when search returned normally. ADD_FAILURE records that and lets the
      // remaining cases run.
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(test.vector), std::string::npos) << error.what();
    }
  }
}

// The path written into a traversal result, with Minutes and Scaled.
class Shortest_path_result_test : public Shortest_path_search_test {
protected:
  // Runs after the base SetUp so that its one-attribute lists are replaced. Minutes stays first,
  // because the search minimizes the first attribute; Scaled is only summed along the path found.
  void SetUp() override
  {
    Shortest_path_search_test::SetUp();
    const std::int32_t scaled = town_->get_definition().find_attribute("Scaled");
    ASSERT_GE(scaled, 0);
    settings_.cost_attribute_names = {"Minutes", "Scaled"};
    settings_.cost_attribute_indices = {impedance_, scaled};
    settings_.time_factors = {60.0, 60.0};
  }
};

// Checks the written path as a chain: the first record is the origin junction alone, and each
// later one is an edge with the junction it leads to. A path over five edges therefore has six
// records.
TEST_F(Shortest_path_result_test, records_run_in_travel_order_and_their_costs_make_the_totals)
{
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  for (const auto& [from, to] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {3, 398}, {21, 380}, {200, 5}, {77, 303}, {400, 1}}) {
    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
    Traversal_result result(view);
    Wexo_ostrel::Trevan::Details::Conditions conditions;
    ASSERT_TRUE(search.find_shortest_path(located_stop(junctions, from, 0.0),
                                          located_stop(junctions, to, 0.0), settings_, result,
                                          conditions, true));
    ASSERT_GT(result.get_record_count(), 1);
    std::vector<double> sums(2, 0.0);
    const std::int64_t from_eid = view.get_junction_for_source_object({junctions, from});
    const std::int64_t to_eid = view.get_junction_for_source_object({junctions, to});
    EXPECT_EQ(result.get_record(0).junction, from_eid);
    EXPECT_EQ(result.get_record(0).edge.eid, View::null_eid);
    for (std::int32_t n = 0; n < result.get_record_count(); ++n) {
      const auto& record = result.get_record(n);
      // The turn, edge and junction costs of all records together have to make the totals, for the
      // minimized attribute and for the one only carried along. A junction counted in two records
      // would show here.
      for (std::size_t i = 0; i < 2; ++i)
        sums[i] += record.turn_costs[i] + record.edge_costs[i] + record.junction_costs[i];
      if (n == 0)
        continue;
      // Each edge leaves the junction the record before reached.
      EXPECT_EQ(view.get_from_to_junctions(record.edge.eid).first,
                result.get_record(n - 1).junction);
      EXPECT_EQ(view.get_from_to_junctions(record.edge.eid).second, record.junction);
      // Both stops are junctions, so each edge is driven whole. Part edges occur only where a stop
      // lies on an edge.
      EXPECT_EQ(record.edge.from_position, 0.0);
      EXPECT_EQ(record.edge.to_position, 1.0);
    }
    EXPECT_EQ(result.get_record(result.get_record_count() - 1).junction, to_eid);
    ASSERT_EQ(result.get_total_costs().size(), 2u);
    EXPECT_NEAR(result.get_total_costs()[0], search.best_cost(), 1e-9 * search.best_cost());
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_NEAR(result.get_total_costs()[i], sums[i], 1e-9 * sums[i]);
    // No soft restriction is set up for these searches, so there is nothing to report.
    EXPECT_TRUE(conditions.empty());
  }
}

// When the stops share an element the path shrinks to one record, which then holds either a
// junction without an edge or an edge without a junction.
TEST_F(Shortest_path_result_test, stops_on_one_junction_or_one_edge_give_one_record)
{
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  {
    SCOPED_TRACE("one junction");
    Traversal_result result(view);
    Wexo_ostrel::Trevan::Details::Conditions conditions;
    ASSERT_TRUE(search.find_shortest_path(located_stop(junctions, 2, 0.0),
                                          located_stop(junctions, 2, 0.0), settings_, result,
                                          conditions, true));
    ASSERT_EQ(result.get_record_count(), 1);
    const auto& record = result.get_record(0);
    EXPECT_EQ(record.edge.eid, View::null_eid);
    // -1.0 marks positions that do not exist, because 0.0 would be a real place at the start of an
    // edge.
    EXPECT_EQ(record.edge_source.from_position, -1.0);
    EXPECT_EQ(record.edge_source.to_position, -1.0);
    EXPECT_EQ(record.turn, View::null_eid);
    EXPECT_EQ(record.junction, view.get_junction_for_source_object({junctions, 2}));
  }
  {
    SCOPED_TRACE("one edge, destination ahead");
    Traversal_result result(view);
    Wexo_ostrel::Trevan::Details::Conditions conditions;
    ASSERT_TRUE(search.find_shortest_path(located_stop(streets, 20, 0.25),
                                          located_stop(streets, 20, 0.75), settings_, result,
                                          conditions, true));
    ASSERT_EQ(result.get_record_count(), 1);
    const auto& record = result.get_record(0);
    // The path ends at 0.75, short of the edge's end, so no junction is reached and none is
    // recorded.
    EXPECT_EQ(record.junction, View::null_eid);
    EXPECT_DOUBLE_EQ(record.edge.from_position, 0.25);
    EXPECT_DOUBLE_EQ(record.edge.to_position, 0.75);
    EXPECT_DOUBLE_EQ(record.edge_source.from_position, 0.25);
    EXPECT_DOUBLE_EQ(record.edge_source.to_position, 0.75);
    EXPECT_NEAR(result.get_total_costs()[0], search.best_cost(), 1e-12);
  }
}

// A soft restriction raises the search key but not the reported cost. The test checks that it is
// named on the record it applies to and reported once, and then compares the keys with a one-sided
// search that applies the same factors.
TEST_F(Shortest_path_result_test, soft_restrictions_used_are_named_and_reported_once)
{
  const std::int32_t avoid = town_->get_definition().find_attribute("AvoidAvenues");
  std::vector<std::int32_t> restrictions = {restrictions_.front(), avoid};
  const View view(town_, 3, &restrictions);
  Shortest_path_search search(view, {});
  // The names and the indices have to be in the same order, since the record's name is looked up
  // for an attribute the view knows by index.
  settings_.restriction_names = {"Oneway", "AvoidAvenues"};
  settings_.restriction_attribute_indices = restrictions;
  // Junction 1 is soft-restricted by AvoidAvenues.
  Traversal_result result(view);
  Wexo_ostrel::Trevan::Details::Conditions conditions;
  ASSERT_TRUE(search.find_shortest_path(located_stop(junctions, 1, 0.0),
                                        located_stop(junctions, 45, 0.0), settings_, result,
                                        conditions, true));
  EXPECT_EQ(result.get_record(0).junction_restrictions, std::vector<std::string>{"AvoidAvenues"});
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_EQ(conditions[0].m_code, trevan::Solve_code::soft_restrictions_traversed);
  EXPECT_EQ(conditions[0].m_indexes, std::vector<std::int32_t>{1});
  // The key is scaled by the restriction, the reported cost is not.
  EXPECT_GT(search.best_key(), search.best_cost());
  EXPECT_NEAR(result.get_total_costs()[0], search.best_cost(), 1e-9 * search.best_cost());
  for (const auto& [from, to] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {1, 45}, {3, 398}, {21, 380}, {200, 5}, {77, 303}}) {
    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
    ASSERT_TRUE(search.search(located_stop(junctions, from, 0.0), located_stop(junctions, to, 0.0),
                              settings_, true));
    // The last argument makes the one-sided search sum scaled costs, so its result is comparable
    // with best_key() and not with best_cost().
    const double expected = one_sided_cost(
        view, view.get_junction_for_source_object({junctions, from}),
        view.get_junction_for_source_object({junctions, to}), impedance_, nullptr, true, true);
    EXPECT_NEAR(search.best_key(), expected, 1e-9 * expected);
  }
}

TEST_F(Shortest_path_result_test, a_backward_timed_search_takes_a_single_cost_attribute)
{
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  settings_.time_dependent = true;
  // There are two start times for two attributes, so the settings are complete and the refusal
  // comes from the combination of a timed search, an arrival and more than one cost attribute.
  settings_.start_times = {at("1970-01-05T08:00:00"), at("1970-01-05T08:00:00")};
  Traversal_result result(view);
  Wexo_ostrel::Trevan::Details::Conditions conditions;
  try {
    search.find_shortest_path(located_stop(junctions, 22, 0.0), located_stop(junctions, 128, 0.0),
                              settings_, result, conditions, false);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("single cost attribute"), std::string::npos);
  }
  // The refusal has to leave the caller's result and conditions as they were, with no half-written
  // path.
  EXPECT_EQ(result.get_record_count(), 0);
  EXPECT_TRUE(conditions.empty());
}

// Goes through the whole route task and compares the stops' running costs with edge costs read
// straight from a view. The stop added here is the third, after the two that town_settings
// provides.
TEST_F(Shortest_path_search_test, a_solve_returns_the_route_its_legs_found)
{
  trevan::Route_task task(town_);
  trevan::Route_cancel cancel;
  trevan::Route_settings settings = town_settings();
  // Out along street 20 and back to where the route began.
  settings.m_stops.push_back(located_stop(streets, 20, 0.25));
  // The fixture's geodatabase holds no street features to cut shapes from.
  settings.m_output_lines = trevan::Route_shape_type::straight_line;
  const trevan::Route_result result = task.solve(settings, cancel);

  const View view(town_);
  const auto positions =
      view.get_edges_for_source_object(View::Source_object_position{{streets, 20}, 0.25}, false);
  // Which of the two directed edges comes first is not fixed, so one test picks the edge for the
  // way out and the other one for the way back.
  const bool first_along = view.get_edge_direction(positions[0].eid) == View::Edge_direction::along;
  const double out = view.get_edge_cost(
      View::Edge_range{positions[first_along ? 0 : 1].eid, 0.25, 0.75}, impedance_);
  // Positions follow each edge's own direction: the stop at 0.75 on the way out is at 0.25 on the
  // opposite edge, and the one at 0.25 is at 0.75. The range 0.25 to 0.75 therefore covers the
  // same stretch both ways.
  const double half =
      out + view.get_edge_cost(View::Edge_range{positions[first_along ? 1 : 0].eid, 0.25, 0.75},
                               impedance_);
  // Cumulative costs run from the start of the route, so the second stop shows the way out and the
  // third shows both legs together.
  EXPECT_NEAR(settings.m_stops[1].get_cumulative_cost("Minutes"), out, 1e-9 * half);
  EXPECT_NEAR(settings.m_stops[2].get_cumulative_cost("Minutes"), half, 1e-9 * half);
  ASSERT_NE(result.m_shape, nullptr);
  // A straight-line shape has one point per stop, so three stops in two legs give three points and
  // not four.
  EXPECT_EQ(result.m_shape->get_point_count(), 3);
}

// Which side takes each step: plain searches alternate; timed ones
// without the hierarchy grow only the side whose time is known; with the
// hierarchy the other side grows first.
TEST_F(Shortest_path_search_test, sides_take_their_steps_by_the_timing_and_the_hierarchy)
{
  using Side = Shortest_path_search::Search_direction;
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  const std::int32_t travel_time = town_->get_definition().find_attribute("TravelTime");
  Search_settings timed = settings_;
  timed.cost_attribute_names = {"TravelTime"};
  timed.cost_attribute_indices = {travel_time};
  timed.time_dependent = true;
  timed.start_times = {at("1970-01-05T08:00:00")};
  for (const auto& [from, to] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {3, 398}, {21, 380}, {200, 5}, {77, 303}}) {
    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
    // A failed search is recorded with EXPECT_TRUE, because the ASSERT macros return without a
    // value and cannot be used in a lambda that returns one. The counts are always given as
    // forward, then backward.
    const auto run = [&](const Search_settings& settings, bool time_forward) {
      EXPECT_TRUE(search.search(located_stop(junctions, from, 0.0),
                                located_stop(junctions, to, 0.0), settings, time_forward));
      return std::make_pair(search.side_pops(Side::forward), search.side_pops(Side::backward));
    };
    {
      const auto [forward, backward] = run(settings_, true);
      EXPECT_GT(forward, 10);
      // Strict alternation leaves the sides at most one step apart when the search ends, whichever
      // side took the last one.
      EXPECT_LE(std::abs(forward - backward), 1) << forward << " " << backward;
      EXPECT_EQ(search.total_pops(), forward + backward);
    }
    for (const bool time_forward : {true, false}) {
      SCOPED_TRACE(time_forward ? "timed from the departure" : "timed from the arrival");
      const auto [forward, backward] = run(timed, time_forward);
      // The side whose clock is known does all the work: the forward one for a departure, the
      // backward one for an arrival. The other cannot price a timed element and takes no step.
      EXPECT_GT(time_forward ? forward : backward, 10);
      EXPECT_EQ(0, time_forward ? backward : forward);
      Search_settings hierarchical = timed;
      hierarchical.use_hierarchy = true;
      // The town is too small for the other side's level to drop to 1:
      // that side runs until its queue is empty before the timed one starts.
      const auto [h_forward, h_backward] = run(hierarchical, time_forward);
      // The side without a known time is the backward one for a departure and the forward one for
      // an arrival, so the pair has to be read the other way round in the second case.
      const std::int32_t other = time_forward ? h_backward : h_forward;
      EXPECT_GT(other, 100);
      EXPECT_GT(time_forward ? h_forward : h_backward, 0);
    }
  }
}

// Along a two-way street row the least-cost path between two of its
// junctions is often the row itself: there the totals are the sums of
// the row's stored costs, each junction's cost counted once.
TEST_F(Shortest_path_result_test, totals_along_a_straight_street_are_its_element_costs)
{
  const View view(town_, 3, &restrictions_);
  Shortest_path_search search(view, {});
  int straight = 0;
  for (const std::int64_t row : {1, 2, 7, 11, 17})
    for (const std::int64_t span : {1, 2, 3}) {
      // Junctions are numbered by rows of 20 starting at 1, so column 4 of row 1 is 1 * 20 + 4 + 1
      // = 25, and a span of 3 ends at 28.
      const std::int64_t first = row * 20 + 4 + 1;
      const std::int64_t last = first + span;
      SCOPED_TRACE(std::to_string(first) + " -> " + std::to_string(last));
      Traversal_result result(view);
      Wexo_ostrel::Trevan::Details::Conditions conditions;
      ASSERT_TRUE(search.find_shortest_path(located_stop(junctions, first, 0.0),
                                            located_stop(junctions, last, 0.0), settings_, result,
                                            conditions, true));
      // Street edges of a row run east from column c as stored edge
      // 381 + 19 row + c; along is east.
      std::vector<std::int64_t> row_edges;
      // For row 1 and column 4 the stored edge is 381 + 19 + 4 = 404, and its along direction is
      // the directed edge 2 * 404 - 1 = 807.
      for (std::int64_t c = 4; c < 4 + span; ++c)
        row_edges.push_back(2 * (380 + 19 * row + c + 1) - 1);
      std::vector<std::int64_t> path;
      // Starts at 1 because record 0 is the origin junction and has no edge.
      for (std::int32_t n = 1; n < result.get_record_count(); ++n)
        path.push_back(result.get_record(n).edge.eid);
      // Another way may be cheaper than the row. Such a pair is left out, and the count at the end
      // makes sure that enough of the 15 pairs did follow it.
      if (path != row_edges)
        continue;
      ++straight;
      for (std::size_t i = 0; i < 2; ++i) {
        const std::int32_t a = settings_.cost_attribute_indices[i];
        // The first junction is paid on its own and every edge then adds the junction it leads to,
        // so a span of 3 sums three edges and four junctions.
        double expected = view.get_junction_cost(first, a);
        for (const std::int64_t eid : row_edges)
          expected += view.get_edge_cost(eid, a) +
                      view.get_junction_cost(view.get_from_to_junctions(eid).second, a);
        EXPECT_NEAR(expected, result.get_total_costs()[i], 1e-9 * expected) << i;
      }
    }
  EXPECT_GE(straight, 5);
}

// The town with turn features: turns cost what the view says and the
// refused ones are not taken, from either side and where the sides meet.
class Shortest_path_turns_test : public Shortest_path_search_test {
protected:
  // The index files have to be in the index folder before the network that is defined over them is
  // built. The base SetUp comes first because it prepares that folder and the database.
  void SetUp() override
  {
    Shortest_path_search_test::SetUp();
    for (const char* suffix : {"_schema", "_adjacencies", "_weight_values", "_historical_traffic",
                               "_edge_chains", "_source_data"})
      std::filesystem::copy_file(network_test::index_data(std::string("Turns_ND") + suffix),
                                 index_folder_ / (std::string("Turns_ND") + suffix),
                                 std::filesystem::copy_options::overwrite_existing);
    turns_ = std::make_shared<Network>(db_, network_test::turns_definition());
  }
  // The tests use this network with impedance_ and restrictions_, which were looked up in the
  // town's definition, so both definitions have to give these attributes the same indices.
  std::shared_ptr<Network> turns_;
};

// Runs each pair twice, once with Oneway alone and once with soft restrictions added, and in both
// directions. The found path is then written out to check that each recorded turn has the cost the
// view gives it.
TEST_F(Shortest_path_turns_test, costs_take_the_turns_and_leave_the_refused_ones)
{
  const std::int32_t avoid_avenues = turns_->get_definition().find_attribute("AvoidAvenues");
  const std::int32_t avoid_north = turns_->get_definition().find_attribute("AvoidNorth");
  std::vector<std::int32_t> soft = {restrictions_.front(), avoid_avenues, avoid_north};
  for (const std::vector<std::int32_t>* in_use : {&restrictions_, &soft}) {
    // Comparing the addresses tells which list is in use. It decides whether the one-sided search
    // sums keys or costs, and which of the two values it is compared with.
    const bool scaled = in_use == &soft;
    SCOPED_TRACE(scaled ? "soft restrictions too" : "Oneway only");
    const View view(turns_, 0, in_use);
    Shortest_path_search search(view, {});
    std::mt19937 random(1571);
    std::uniform_int_distribution<std::int64_t> pick(1, network_test::town_junctions);
    int with_turns = 0;
    for (int pair = 0; pair < 120; ++pair) {
      const std::int64_t from = pick(random);
      const std::int64_t to = pick(random);
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      const std::int64_t from_eid = view.get_junction_for_source_object({junctions, from});
      const std::int64_t to_eid = view.get_junction_for_source_object({junctions, to});
      // Untimed from the arrival, the path runs from the second stop to
      // the first.
      for (const bool forward : {true, false}) {
        // The one-sided search always runs with travel here. For the backward case the two ends
        // are swapped instead, which gives the same path for untimed costs.
        const double expected =
            one_sided_cost(view, forward ? from_eid : to_eid, forward ? to_eid : from_eid,
                           impedance_, nullptr, true, scaled);
        ASSERT_EQ(search.search(located_stop(junctions, from, 0.0),
                                located_stop(junctions, to, 0.0), settings_, forward),
                  expected >= 0.0);
        if (expected < 0.0)
          continue;
        EXPECT_NEAR(scaled ? search.best_key() : search.best_cost(), expected,
                    1e-9 * std::max(1.0, expected));
      }
      // A single junction has no turn to check, and an unreachable pair has no path to write.
      if (from == to || one_sided_cost(view, from_eid, to_eid, impedance_) < 0.0)
        continue;
      Traversal_result result(view);
      Wexo_ostrel::Trevan::Details::Conditions conditions;
      ASSERT_TRUE(search.find_shortest_path(located_stop(junctions, from, 0.0),
                                            located_stop(junctions, to, 0.0), settings_, result,
                                            conditions, true));
      double sum = 0.0;
      bool turned = false;
      for (std::int32_t n = 0; n < result.get_record_count(); ++n) {
        const auto& record = result.get_record(n);
        const double turn =
            record.turn == View::null_eid ? 0.0 : view.get_turn_cost(record.turn, impedance_);
        turned = turned || record.turn != View::null_eid;
        // Compared exactly, since the record should hold the very value the view returns and not a
        // sum.
        EXPECT_EQ(turn, record.turn_costs[0]) << n;
        sum += record.turn_costs[0] + record.edge_costs[0] + record.junction_costs[0];
      }
      with_turns += turned;
      EXPECT_NEAR(result.get_total_costs()[0], sum, 1e-9 * sum);
      EXPECT_NEAR(result.get_total_costs()[0], search.best_cost(), 1e-9 * sum);
    }
    // Without paths that really use turn features, the checks on their costs would compare zeros
    // with zeros.
    EXPECT_GT(with_turns, 10);
  }
}

} // namespace

namespace {

// The 60 x 60 grid with its major streets (class 1, every sixth row) cut
// where they cross from column 29 to 30: east and west are joined only
// by minor streets (class 3), while the major avenues and the other
// avenues (classes 1 and 2) run north and south on either side.
class Hierarchy_cut_test : public Route_network_test {
protected:
  static constexpr std::int64_t size = 60;
  // Rows and columns count from 0 and junctions from 1: (3, 1) is 3 * 60 + 1 + 1 = 182, and the
  // last one, (59, 59), is 3600.
  static std::int64_t junction(std::int64_t r, std::int64_t c) { return r * size + c + 1; }

  void SetUp() override
  {
    Route_network_test::SetUp();
    grid_ = open_grid60();
    const auto& definition = grid_->get_definition();
    settings_.cost_attribute_names = {"Minutes"};
    settings_.cost_attribute_indices = {definition.find_attribute("Minutes")};
    settings_.time_factors = {60.0};
    // The directed edges between (r, 29) and (r, 30), both ways, of the
    // streets of class 1.
    const View whole(grid_, 3);
    // The edges to cut are found by asking a view without barriers, so the fixture does not depend
    // on how the grid numbers its edges. A null edge and anchor ask for the neighbours as from a
    // start, with no turn applying.
    std::vector<View::Adjacency> adjacencies;
    for (std::int64_t r = 0; r < size; ++r)
      for (const auto& [from, to] : {std::pair{junction(r, 29), junction(r, 30)},
                                     std::pair{junction(r, 30), junction(r, 29)}}) {
        whole.query_traversable_adjacencies(from, View::null_eid, View::null_eid, true, INT_MAX,
                                            adjacencies);
        // Of all the ways out of the junction only the one to the column across the cut counts,
        // and only if it is of class 1.
        for (const View::Adjacency& a : adjacencies)
          if (a.junction_eid == to && a.edge_hierarchy_value == 1)
            cut_.edge_eids.push_back(a.edge_range.eid);
      }
    // Every sixth of 60 rows gives 10 major streets, each cut in both directions. Fewer edges
    // would leave a major road open across the cut, and the tests would no longer force the minor
    // ones.
    ASSERT_EQ(2u * 10u, cut_.edge_eids.size());
  }

  std::shared_ptr<Network> grid_;
  Search_settings settings_;
  View::Network_barriers cut_;
};

// A hierarchical search whose upper classes run dry searches every class
// before it gives the pair up, and finds no less than the exact cost; a
// pair that no class joins still has no path.
TEST_F(Hierarchy_cut_test, a_pair_joined_only_by_minor_roads_is_found)
{
  // The view takes the barriers by address. No restriction is in use, so only the cut separates
  // the two halves.
  const View view(grid_, 3, nullptr, nullptr, &cut_);
  Shortest_path_search search(view, {});
  Search_settings hierarchical = settings_;
  hierarchical.use_hierarchy = true;
  for (const auto& [from, to] :
       std::vector<std::pair<std::int64_t, std::int64_t>>{{junction(3, 1), junction(40, 58)},
                                                          {junction(57, 55), junction(10, 2)},
                                                          {junction(30, 0), junction(30, 59)}}) {
    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
    ASSERT_TRUE(search.search(located_stop(junctions, from, 0.0), located_stop(junctions, to, 0.0),
                              settings_, true));
    // Kept before the hierarchical run, which replaces the search's best cost.
    const double exact = search.best_cost();
    ASSERT_TRUE(search.search(located_stop(junctions, from, 0.0), located_stop(junctions, to, 0.0),
                              hierarchical, true));
    EXPECT_GE(search.best_cost(), exact - 1e-9 * exact);
  }
  // Columns 29 and 30 closed whole: no class joins the two halves.
  View::Network_barriers island = cut_;
  // Adds 120 junctions, two for each row. With these columns closed every row is cut, whatever the
  // class of its street.
  for (std::int64_t r = 0; r < size; ++r)
    for (std::int64_t c : {29, 30})
      island.junction_eids.push_back(junction(r, c));
  const View cut_off(grid_, 3, nullptr, nullptr, &island);
  Shortest_path_search unreachable(cut_off, {});
  // Giving up the hierarchy must still end in a plain no when no road is left, and not in an error
  // or an endless search.
  EXPECT_FALSE(unreachable.search(located_stop(junctions, junction(3, 1), 0.0),
                                  located_stop(junctions, junction(40, 58), 0.0), hierarchical,
                                  true));
}

// The same under the cost matrix: every pair across the cut gets a cost,
// none below the exact one, and the pairs the hierarchy joined keep its
// answer.
TEST_F(Hierarchy_cut_test, matrix_pairs_joined_only_by_minor_roads_are_found)
{
  const View view(grid_, 3, nullptr, nullptr, &cut_);
  const trevan::Route_cancel cancel;
  std::vector<trevan::Stop> west, east;
  for (std::int64_t r : {3, 20, 44})
    west.push_back(located_stop(junctions, junction(r, 1), 0.0));
  for (std::int64_t r : {5, 33, 58})
    east.push_back(located_stop(junctions, junction(r, 57), 0.0));
  // The matrix search has settings of its own, with a single attribute index and time factor in
  // place of the parallel lists.
  Wexo_ostrel::Trevan::Details::OD_search::Search_settings exact;
  exact.cost_attribute_index = settings_.cost_attribute_indices.front();
  exact.time_factor = 60.0;
  auto hierarchical = exact;
  hierarchical.use_hierarchy = true;
  using Matrix = Wexo_ostrel::Trevan::Details::Dense_matrix<double>;
  // DBL_MAX marks a pair without a cost, so a cell that the search never fills is told apart from
  // any real cost. Rows are the western stops and columns the eastern ones.
  Matrix least(3, 3, DBL_MAX), found(3, 3, DBL_MAX);
  Wexo_ostrel::Trevan::Details::OD_search search(view, cancel);
  // Both runs use one search object, so the hierarchical run also shows that nothing kept from the
  // exact one spoils its costs.
  search.populate_matrix(west, east, exact, {}, least);
  search.populate_matrix(west, east, hierarchical, {}, found);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
      // The exact cost has to exist first; compared with DBL_MAX the lower bound below would mean
      // nothing.
      ASSERT_LT(least.get_value(i, j), DBL_MAX);
      EXPECT_LT(found.get_value(i, j), DBL_MAX);
      // The slack is relative: an exact cost of 30 allows a result no more than 3e-8 lower.
      EXPECT_GE(found.get_value(i, j), least.get_value(i, j) * (1 - 1e-9));
    }
}

} // namespace
