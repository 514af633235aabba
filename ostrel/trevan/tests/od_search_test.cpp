// The origin-destination search on the generated town, cell by cell
// against the two-stop search (itself checked against a one-sided
// Dijkstra): junction and edge stops, the one-way street, a soft
// restriction, curb approaches, destinations nothing can start from,
// the hierarchy and timed costs, and the calls it refuses.
#include "matrix.h"
#include "od_search.h"
#include "route_network_fixture.h"
#include "shortest_path_search.h"

#include "trevan/trevan_exception.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace route_test;
using Wexo_ostrel::Trevan::Details::Dense_matrix;
using Wexo_ostrel::Trevan::Details::OD_search;
using Wexo_ostrel::Trevan::Details::Search_settings;
using Wexo_ostrel::Trevan::Details::Shortest_path_search;
using View = gdb::Transportation_network_view;
using Curb = trevan::Curb_approach;

// The stop is taken by value, so the caller's stop keeps its own side. The requested and the
// solved side are set together, so that a search sees one answer whichever of the two it reads.
trevan::Stop with_curb(trevan::Stop stop, Curb curb)
{
  stop.m_curb_approach = stop.m_solved_curb_approach = curb;
  return stop;
}

// Holds one town, one view of it and matching settings for both searches. A test that needs
// another U-turn policy or other restrictions replaces view_ before it calls matrix_of, which
// reads view_ at each call.
class OD_search_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    town_ = open_town();
    const auto& definition = town_->get_definition();
    restrictions_ = {definition.find_attribute("Oneway"),
                     definition.find_attribute("AvoidAvenues")};
    // Policy 3 is what a test gets unless it builds its own view. The policy and the restrictions
    // are fixed when a view is made, so changing restrictions_ afterwards is no substitute for a
    // new view.
    view_ = std::make_unique<View>(town_, 3, &restrictions_);
    // od_ and path_ must describe the same problem: the same attribute, and the same factor of 60.
    // Change one without the other and the cell by cell comparisons no longer mean anything.
    od_.cost_attribute_index = definition.find_attribute("Minutes");
    od_.time_factor = 60.0;
    // The two-stop search is the reference, so it runs without the hierarchy, which may miss the
    // best path.
    path_.use_hierarchy = false;
    path_.cost_attribute_names = {"Minutes"};
    path_.cost_attribute_indices = {od_.cost_attribute_index};
    path_.time_factors = {60.0};
    // Junctions (junction 1 soft-restricted, junction 2 costs 10), both
    // ways of two-way street 20, the one-way street 1 with a stop behind
    // another, soft-restricted avenue 2, and sides chosen.
    stops_ = {located_stop(junctions, 1, 0.0),
              located_stop(junctions, 2, 0.0),
              located_stop(junctions, 45, 0.0),
              located_stop(junctions, 398, 0.0),
              located_stop(streets, 20, 0.25),
              located_stop(streets, 20, 0.75, false),
              located_stop(streets, 1, 0.75),
              located_stop(streets, 1, 0.25),
              located_stop(avenues, 2, 0.5),
              with_curb(located_stop(streets, 20, 0.5), Curb::left_of_vehicle),
              with_curb(located_stop(streets, 20, 0.5), Curb::right_of_vehicle),
              with_curb(located_stop(streets, 200, 0.4, false), Curb::right_of_vehicle)};
  }

  // Solves with a new OD_search on the current view_, so nothing learnt in one call reaches the
  // next. Rows follow the origins and columns the destinations.
  Dense_matrix<double> matrix_of(const std::vector<trevan::Stop>& origins,
                                 const std::vector<trevan::Stop>& destinations,
                                 const OD_search::Search_settings& settings)
  {
    // Every cell starts at DBL_MAX, and a pair without a path keeps it. The tests compare with
    // that value exactly, which is sound because it is stored and never computed.
    Dense_matrix<double> matrix(static_cast<int>(origins.size()),
                                static_cast<int>(destinations.size()), DBL_MAX);
    OD_search search(*view_, cancel_);
    search.populate_matrix(origins, destinations, settings, {}, matrix);
    // The counters are copied out here because the search object ends with this call.
    markers_ = search.marker_count();
    destination_pops_ = search.destination_pops();
    return matrix;
  }

  std::shared_ptr<Network> town_;
  std::vector<std::int32_t> restrictions_;
  std::unique_ptr<View> view_;
  trevan::Route_cancel cancel_;
  OD_search::Search_settings od_;
  Search_settings path_;
  // Tests refer to these stops by index: 1 is the junction that costs 10, 4 lies on street 20, 6
  // and 7 are the two on one-way street 1, and the first four are junctions. Add new stops at the
  // end.
  std::vector<trevan::Stop> stops_;
  // Both counters describe the latest matrix_of call only, so a test must read them before it
  // solves another matrix.
  std::size_t markers_ = 0;
  std::int32_t destination_pops_ = 0;
};

// Compares the pairs of different stops with the two-stop search first, and then the diagonal with
// costs read straight from the view.
TEST_F(OD_search_test, every_cell_costs_what_the_two_stop_search_finds)
{
  const Dense_matrix<double> matrix = matrix_of(stops_, stops_, od_);
  // od_ leaves use_hierarchy at its default, and these zeros show that such a run sets no markers
  // and does no work from the destination side. The hierarchy test expects both counts above zero.
  EXPECT_EQ(markers_, 0u);
  EXPECT_EQ(destination_pops_, 0);
  Shortest_path_search search(*view_, {});
  int connected = 0;
  for (std::size_t i = 0; i < stops_.size(); ++i)
    for (std::size_t j = 0; j < stops_.size(); ++j) {
      if (i == j)
        continue;
      SCOPED_TRACE(std::to_string(i) + " -> " + std::to_string(j));
      const double cell = matrix.get_value(static_cast<int>(i), static_cast<int>(j));
      // The two searches must also agree that there is no path: where this one fails, the cell
      // must still hold its initial DBL_MAX.
      if (!search.search(stops_[i], stops_[j], path_, true)) {
        EXPECT_EQ(cell, DBL_MAX);
        continue;
      }
      ++connected;
      EXPECT_NEAR(cell, search.best_cost(), 1e-9 * search.best_cost());
    }
  // Twelve stops give 12 x 11 = 132 ordered pairs. Without this bound the test would also pass if
  // both searches found nothing at all.
  EXPECT_GT(connected, 120);

  // The diagonal: nothing to travel on an edge, a junction's own cost.
  for (std::size_t i = 0; i < stops_.size(); ++i) {
    const auto& location = stops_[i].m_network_location;
    const double expected = location.source_index == junctions
                                ? view_->get_junction_cost(view_->get_junction_for_source_object(
                                                               {junctions, location.object_id}),
                                                           od_.cost_attribute_index)
                                : 0.0;
    EXPECT_DOUBLE_EQ(matrix.get_value(static_cast<int>(i), static_cast<int>(i)), expected) << i;
  }
  // Stop 1 is junction 2. The literal 10 guards against the loop above comparing one zero with
  // another, should the junction cost be lost in the view.
  EXPECT_DOUBLE_EQ(matrix.get_value(1, 1), 10.0);
}

// Where U-turns are refused, a junction first reached along one edge
// leads on less far than it does from the others: what a later arrival
// adds must still be found, destinations on its edges included.
TEST_F(OD_search_test, edge_stops_under_each_u_turn_policy_cost_what_the_two_stop_search_finds)
{
  const Curb curbs[] = {Curb::either_side, Curb::right_of_vehicle, Curb::left_of_vehicle};
  // The fixed seed repeats the same stops on every run with one standard library. The
  // distributions are not specified exactly, so another library may draw other stops.
  std::mt19937 random(1581);
  std::uniform_int_distribution<std::int64_t> street(1, 380);
  // The range keeps the stops off the ends of their streets, so that each is truly a stop part-way
  // along an edge.
  std::uniform_real_distribution<double> position(0.05, 0.95);
  std::uniform_int_distribution<int> pick(0, 5);
  std::vector<trevan::Stop> stops;
  for (int k = 0; k < 16; ++k) {
    // One draw from 0 to 5 settles two things: its parity gives the last argument of located_stop,
    // and its half gives the curb. A draw of 3 passes false and takes curbs[1], right_of_vehicle.
    const int choice = pick(random);
    stops.push_back(
        with_curb(located_stop(streets, street(random), position(random), choice % 2 == 0),
                  curbs[choice / 2]));
  }
  // Two stops on one street, one ahead of the other.
  stops[1].m_network_location.object_id = stops[0].m_network_location.object_id;
  // A policy belongs to a view, so each round makes a new one, and both the matrix and the
  // two-stop search must use it. The stops name streets and positions, not edges of a view, so one
  // set serves all five rounds.
  for (const View::Backtrack_policy policy : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE("U-turn policy " + std::to_string(policy));
    view_ = std::make_unique<View>(town_, policy, &restrictions_);
    const Dense_matrix<double> matrix = matrix_of(stops, stops, od_);
    Shortest_path_search search(*view_, {});
    int connected = 0;
    for (std::size_t i = 0; i < stops.size(); ++i)
      for (std::size_t j = 0; j < stops.size(); ++j) {
        if (i == j)
          continue;
        SCOPED_TRACE(std::to_string(i) + " -> " + std::to_string(j));
        const double cell = matrix.get_value(static_cast<int>(i), static_cast<int>(j));
        if (!search.search(stops[i], stops[j], path_, true)) {
          EXPECT_EQ(cell, DBL_MAX);
          continue;
        }
        ++connected;
        // The tolerance is relative but never below 1e-9. Two stops close together on one street
        // can cost far less than 1, where a purely relative bound would be tighter than rounding
        // allows.
        EXPECT_NEAR(cell, search.best_cost(), 1e-9 * std::max(1.0, search.best_cost()));
      }
    // Sixteen stops give 240 ordered pairs. The bound leaves room for pairs without a path, yet
    // fails if a policy cuts off much of the town.
    EXPECT_GT(connected, 150);
  }
}

// Where U-turns are refused, a junction entered along one edge leads on
// everywhere but back along it: a dearer way into the junction can be the
// one on to somewhere, and the origin searches must keep it.
TEST_F(OD_search_test, junction_stops_under_each_u_turn_policy_cost_what_the_two_stop_search_finds)
{
  // Junctions are drawn with replacement, so two of the 40 stops may be the same junction. Both
  // searches must cope with that and agree on the cost.
  std::mt19937 random(1582);
  std::uniform_int_distribution<std::int64_t> junction(1, network_test::town_junctions);
  std::vector<trevan::Stop> stops;
  for (int k = 0; k < 40; ++k)
    stops.push_back(located_stop(junctions, junction(random), 0.0));
  // Without the soft restriction: paths of one key can then differ in
  // cost, and each search may settle on another of them.
  const std::vector<std::int32_t> one_way = {restrictions_.front()};
  for (const View::Backtrack_policy policy : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE("U-turn policy " + std::to_string(policy));
    view_ = std::make_unique<View>(town_, policy, &one_way);
    const Dense_matrix<double> matrix = matrix_of(stops, stops, od_);
    Shortest_path_search search(*view_, {});
    int connected = 0;
    // The diagonal is not skipped here, so the two searches must also agree on the way from a stop
    // to itself. That makes 40 x 40 = 1600 cells for the bound of 1000 below.
    for (std::size_t i = 0; i < stops.size(); ++i)
      for (std::size_t j = 0; j < stops.size(); ++j) {
        SCOPED_TRACE(std::to_string(i) + " -> " + std::to_string(j));
        const double cell = matrix.get_value(static_cast<int>(i), static_cast<int>(j));
        if (!search.search(stops[i], stops[j], path_, true)) {
          EXPECT_EQ(cell, DBL_MAX);
          continue;
        }
        ++connected;
        EXPECT_NEAR(cell, search.best_cost(), 1e-9 * std::max(1.0, search.best_cost()));
      }
    EXPECT_GT(connected, 1000);
  }
}

// Checks both searches against costs worked out elsewhere, which can show a mistake the two share
// and which comparing them with each other would miss.
TEST_F(OD_search_test, junction_costs_are_those_networkx_finds_over_the_town_description)
{
  // data/od_town_costs.csv, made by data/make_od_town_costs.py: origin,
  // destination, cost (empty without a path), Oneway and Closed
  // prohibiting, AvoidAvenues scaling the order.
  const auto& definition = town_->get_definition();
  std::vector<std::int32_t> restrictions = {definition.find_attribute("Oneway"),
                                            definition.find_attribute("Closed"),
                                            definition.find_attribute("AvoidAvenues")};
  view_ = std::make_unique<View>(town_, 3, &restrictions);
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/od_town_costs.csv");
  // Stops at once if the file cannot be opened. The size check further down would not notice,
  // since no rows and no ids give 0 on both sides.
  ASSERT_TRUE(in) << "od_town_costs.csv";
  std::map<std::pair<std::int64_t, std::int64_t>, double> expected;
  std::vector<std::int64_t> ids;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string a, b, cost;
    std::getline(fields, a, ',');
    std::getline(fields, b, ',');
    // Takes the rest of the line. For a row such as "5,9," nothing is left, cost stays empty, and
    // the pair is recorded as having no path.
    std::getline(fields, cost);
    expected[{std::stoll(a), std::stoll(b)}] = cost.empty() ? DBL_MAX : std::stod(cost);
    // Ids come from the origin column, in order of first appearance. Comparing with the last id
    // first spares the linear search while rows of one origin follow each other.
    if (ids.empty() || ids.back() != std::stoll(a)) {
      if (std::find(ids.begin(), ids.end(), std::stoll(a)) == ids.end())
        ids.push_back(std::stoll(a));
    }
  }
  // The file must hold each ordered pair of different junctions once: 12 ids need 132 rows. A
  // repeated pair overwrites its entry in the map and leaves the count short.
  ASSERT_EQ(expected.size(), ids.size() * (ids.size() - 1));
  std::vector<trevan::Stop> stops;
  for (const std::int64_t id : ids)
    stops.push_back(located_stop(junctions, id, 0.0));
  const Dense_matrix<double> matrix = matrix_of(stops, stops, od_);
  // The two-stop search shares the rule that a closed junction is never
  // passed (it used to be, at its cost of 0).
  Shortest_path_search search(*view_, {});
  int connected = 0;
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (std::size_t j = 0; j < ids.size(); ++j) {
      if (i == j)
        continue;
      SCOPED_TRACE(std::to_string(ids[i]) + " -> " + std::to_string(ids[j]));
      const double want = expected.at({ids[i], ids[j]});
      const double cell = matrix.get_value(static_cast<int>(i), static_cast<int>(j));
      // Searched before the expected value is looked at, because the result is needed in both
      // cases: it must fail where the file has no cost and succeed where it has one.
      const bool found = search.search(stops[i], stops[j], path_, true);
      if (want == DBL_MAX) {
        EXPECT_EQ(cell, DBL_MAX);
        EXPECT_FALSE(found);
        continue;
      }
      ++connected;
      EXPECT_NEAR(cell, want, 1e-9 * want);
      ASSERT_TRUE(found);
      EXPECT_NEAR(search.best_cost(), want, 1e-9 * want);
    }
  // Also catches an empty file, for which the loops above would have compared nothing.
  EXPECT_GT(connected, 100);
}

// Stop 6 lies at 0.75 and stop 7 at 0.25 of one-way street 1, so 6 to 7 runs against the traffic
// and 7 to 6 runs with it.
TEST_F(OD_search_test,
       a_destination_behind_the_origin_on_a_one_way_street_is_reached_round_the_block)
{
  const Dense_matrix<double> matrix = matrix_of(stops_, stops_, od_);
  const auto positions =
      view_->get_edges_for_source_object(View::Source_object_position{{streets, 1}, 0.5}, false);
  // The lookup gives the street's directed edges in no order the test relies on. The one running
  // along the street is picked, since 0.25 to 0.75 below is measured in that direction.
  std::int64_t along = positions[0].eid;
  if (view_->get_edge_direction(along) != View::Edge_direction::along)
    along = positions[1].eid;
  const double whole = view_->get_edge_cost(along, od_.cost_attribute_index);
  // The way round drives the last quarter of the street, other streets, and then the first
  // quarter. A search that simply went back, or charged the distance between the positions, would
  // give about half an edge and fail here.
  EXPECT_GT(matrix.get_value(6, 7), whole);
  EXPECT_NEAR(matrix.get_value(7, 6),
              view_->get_edge_cost(View::Edge_range{along, 0.25, 0.75}, od_.cost_attribute_index),
              1e-12);
}

TEST_F(OD_search_test, a_destination_nothing_can_start_from_keeps_the_default_and_blocks_nothing)
{
  // Left of the vehicle on the right side of the one-way street: the only
  // direction it could be reached on is excluded.
  std::vector<trevan::Stop> destinations = {
      stops_[0], stops_[4], with_curb(located_stop(streets, 1, 0.5, true), Curb::left_of_vehicle),
      stops_[3]};
  // The unreachable stop sits in column 2, between good ones. Columns 0, 1 and 3 stand for stops
  // 0, 4 and 3 of the full matrix, so a search that dropped the bad stop and shifted the rest
  // would fail on column 3.
  const Dense_matrix<double> matrix = matrix_of(stops_, destinations, od_);
  const Dense_matrix<double> all = matrix_of(stops_, stops_, od_);
  for (int i = 0; i < static_cast<int>(stops_.size()); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(matrix.get_value(i, 2), DBL_MAX);
    EXPECT_DOUBLE_EQ(matrix.get_value(i, 0), all.get_value(i, 0));
    EXPECT_DOUBLE_EQ(matrix.get_value(i, 1), all.get_value(i, 4));
    EXPECT_DOUBLE_EQ(matrix.get_value(i, 3), all.get_value(i, 3));
  }
}

// The hierarchy may give a dearer path, never a cheaper one, and must connect exactly the pairs
// that the exact search connects.
TEST_F(OD_search_test, the_hierarchy_finds_no_less_than_the_exact_cost_and_leaves_markers)
{
  // Solved before the hierarchical matrix, because the counters checked below must come from that
  // second call.
  const Dense_matrix<double> exact = matrix_of(stops_, stops_, od_);
  OD_search::Search_settings hierarchical = od_;
  hierarchical.use_hierarchy = true;
  const Dense_matrix<double> matrix = matrix_of(stops_, stops_, hierarchical);
  EXPECT_GT(markers_, 0u);
  EXPECT_GT(destination_pops_, 0);
  int equal = 0;
  for (int i = 0; i < exact.get_row_count(); ++i)
    for (int j = 0; j < exact.get_column_count(); ++j) {
      SCOPED_TRACE(std::to_string(i) + " -> " + std::to_string(j));
      const double e = exact.get_value(i, j);
      const double h = matrix.get_value(i, j);
      if (e == DBL_MAX) {
        EXPECT_EQ(h, DBL_MAX);
        continue;
      }
      ASSERT_LT(h, DBL_MAX);
      EXPECT_GE(h, e - 1e-9 * e);
      // Counts the cells where the hierarchy lost nothing, out of 12 x 12 = 144 with the diagonal
      // included.
      equal += std::abs(h - e) <= 1e-9 * std::max(1.0, e) ? 1 : 0;
    }
  // The town is small: the minor roads are seldom dropped before the
  // destinations are met.
  EXPECT_GT(equal, 100);
}

TEST_F(OD_search_test, timed_costs_are_those_of_the_origin_search_times_without_markers)
{
  const auto& definition = town_->get_definition();
  OD_search::Search_settings timed = od_;
  timed.cost_attribute_index = definition.find_attribute("TravelTime");
  timed.time_dependent = true;
  timed.use_hierarchy = true;
  timed.start_time = at("1970-01-05T08:00:00");
  // The first four stops are all junctions, which leaves 12 ordered pairs to compare.
  const std::vector<trevan::Stop> stops(stops_.begin(), stops_.begin() + 4);
  const Dense_matrix<double> matrix = matrix_of(stops, stops, timed);
  // The hierarchy was asked for, yet a time-dependent run must set no markers.
  EXPECT_EQ(markers_, 0u);
  Search_settings path = path_;
  path.cost_attribute_names = {"TravelTime"};
  path.cost_attribute_indices = {timed.cost_attribute_index};
  path.time_dependent = true;
  // Both searches must leave at the same moment, since a timed cost depends on when the trip
  // starts.
  path.start_times = {timed.start_time};
  Shortest_path_search search(*view_, {});
  for (std::size_t i = 0; i < stops.size(); ++i)
    for (std::size_t j = 0; j < stops.size(); ++j) {
      if (i == j)
        continue;
      SCOPED_TRACE(std::to_string(i) + " -> " + std::to_string(j));
      ASSERT_TRUE(search.search(stops[i], stops[j], path, true));
      const double cell = matrix.get_value(static_cast<int>(i), static_cast<int>(j));
      // The hierarchy may only lose the best path.
      EXPECT_GE(cell, search.best_cost() - 1e-9 * search.best_cost());
      path.use_hierarchy = false;
    }
  // The second pass drops the hierarchy, so the bound from below becomes equality within rounding.
  timed.use_hierarchy = false;
  const Dense_matrix<double> exact = matrix_of(stops, stops, timed);
  for (std::size_t i = 0; i < stops.size(); ++i)
    for (std::size_t j = 0; j < stops.size(); ++j) {
      if (i == j)
        continue;
      ASSERT_TRUE(search.search(stops[i], stops[j], path, true));
      EXPECT_NEAR(exact.get_value(static_cast<int>(i), static_cast<int>(j)), search.best_cost(),
                  1e-9 * search.best_cost());
    }
}

// One search object solving again with another cost attribute must not
// carry over what it learnt of the network under the first one.
TEST_F(OD_search_test, a_search_solving_again_with_another_attribute_matches_a_new_one)
{
  // Gathers the index of every cost attribute in the definition, so an attribute added to the town
  // joins the test without a change here.
  std::vector<std::int32_t> attributes;
  const auto& definition = town_->get_definition();
  for (const auto& attribute : definition.get_attributes())
    if (attribute.type == Definition::Attribute_type::cost)
      attributes.push_back(definition.find_attribute(attribute.name));
  ASSERT_GE(attributes.size(), 2u);

  // Made once, outside the loop, so that it meets each attribute with whatever it kept from the
  // one before. matrix_of supplies the new search it is compared with.
  OD_search reused(*view_, cancel_);
  std::vector<std::vector<double>> matrices;
  for (const std::int32_t attribute : attributes) {
    SCOPED_TRACE(attribute);
    OD_search::Search_settings settings = od_;
    settings.cost_attribute_index = attribute;
    Dense_matrix<double> matrix(static_cast<int>(stops_.size()), static_cast<int>(stops_.size()),
                                DBL_MAX);
    reused.populate_matrix(stops_, stops_, settings, {}, matrix);
    // Compared without tolerance: the same search on the same input should repeat its arithmetic
    // exactly, so even a small difference points to something carried over.
    EXPECT_EQ(matrix.values(), matrix_of(stops_, stops_, settings).values());
    matrices.push_back(matrix.values());
  }
  // Shows that changing the attribute changes the costs. If all matrices were alike, stale data
  // could not be told from fresh.
  EXPECT_NE(matrices.front(), matrices.back());
}

TEST_F(OD_search_test, a_matrix_of_other_dimensions_is_refused_untouched)
{
  // Three stops each way against 3 x 4: the rows fit and only the columns are wrong. The fill of
  // -1.0 is neither a cost nor DBL_MAX, so any write would show.
  Dense_matrix<double> matrix(3, 4, -1.0);
  OD_search search(*view_, cancel_);
  const std::vector<trevan::Stop> stops(stops_.begin(), stops_.begin() + 3);
  try {
    search.populate_matrix(stops, stops, od_, {}, matrix);
    // Reached only if nothing was thrown. An exception of another type is not caught here, and the
    // test framework reports it as a failure.
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The size of the cost matrix does not match the number of the "
                           "origins and/or destinations.");
  }
  for (const double value : matrix.values())
    EXPECT_EQ(value, -1.0);
}

TEST_F(OD_search_test, a_set_cancel_flag_stops_before_the_next_stop_search)
{
  // Both settings are tried because the hierarchy adds searches from the destinations, and
  // cancelling must work there too.
  for (const bool hierarchy : {false, true}) {
    SCOPED_TRACE(hierarchy ? "with the hierarchy" : "without");
    OD_search::Search_settings settings = od_;
    settings.use_hierarchy = hierarchy;
    Dense_matrix<double> matrix(4, 4, DBL_MAX);
    // A flag of its own, set before the search starts, leaves the fixture's cancel_ unset for
    // matrix_of.
    trevan::Route_cancel cancel;
    cancel.set();
    OD_search search(*view_, cancel);
    const std::vector<trevan::Stop> stops(stops_.begin(), stops_.begin() + 4);
    try {
      search.populate_matrix(stops, stops, settings, {}, matrix);
      FAIL() << "no failure";
    } catch (const trevan::Trevan_exception& e) {
      EXPECT_EQ(e.m_value, trevan::Exception_value::task_canceled);
      EXPECT_STREQ(e.what(), "Task canceled.");
    }
    // No pops means that the flag was seen before the first origin search took a single state from
    // its queue.
    EXPECT_EQ(search.origin_pops(), 0);
  }
}

} // namespace
