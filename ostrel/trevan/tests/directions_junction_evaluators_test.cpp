// Junctions of a leg: fork sides over junctions drawn as lists of
// branches with their turn angles (the town's grid has no forks), in a
// table here and in the hand-drawn set of data/junctions, and
// adjacent edges, valencies and one-way edges at a junction of the town,
// where street 1 (one-way) meets street 2.
#include "directions_names_fixture.h"
#include "test_data_dir.h"

#include "directions_junction_evaluators.h"

#include "common/json_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

using namespace names_test;

// A junction at the end of record 0: the open edges entering it and
// leaving it.
class Drawn_junction : public trevan::Adjacencies_evaluator {
public:
  const std::vector<std::int32_t>& get_outgoing_adjacents(std::int32_t, bool open) const override
  {
    return open ? outgoing : none;
  }
  const std::vector<std::int32_t>& get_incoming_adjacents(std::int32_t record,
                                                          bool open) const override
  {
    return record > 0 && open ? incoming : none;
  }
  std::vector<std::int32_t> outgoing;
  std::vector<std::int32_t> incoming;
  const std::vector<std::int32_t> none{};
};

// The route's turn at record 1 and the turns onto each branch.
class Drawn_turns : public trevan::Evaluator_observer {
public:
  Drawn_turns() : Evaluator_observer("TURNANGLE", gdb::Value_type::float64) {}
  void get_edge_info(std::int32_t, double& value) const override { value = taken; }
  void get_adjacent_info(std::int32_t, std::int32_t adjacent, double& value) const override
  {
    value = branches.at(static_cast<std::size_t>(adjacent));
  }
  using Evaluator_observer::get_adjacent_info;
  using Evaluator_observer::get_edge_info;
  double taken = 0.0;
  std::vector<double> branches;
};

class Directions_junction_evaluators_test : public Directions_names_test {
protected:
  // The fork side at record 1 of a two-record leg whose turn at the drawn
  // junction is taken, with the open roads leaving at the turn angles
  // given (the route's own first) and the number of open roads entering;
  // record 0 has no fork.
  std::int32_t fork_side_at(double taken, const std::vector<double>& branches, std::size_t incoming)
  {
    Drawn_junction junction;
    Drawn_turns turns;
    trevan::Oneway_fact_evaluator oneway;
    for (std::size_t k = 0; k < branches.size(); ++k)
      junction.outgoing.push_back(static_cast<std::int32_t>(k));
    junction.incoming.assign(incoming, 0);
    turns.taken = taken;
    turns.branches = branches;
    trevan::Fork_side_evaluator fork(turns, junction, oneway);
    fork.update(route({street(1), street(2)}));
    std::int32_t side = 0;
    fork.get_edge_info(0, side);
    EXPECT_EQ(4, side) << "record 0";
    fork.get_edge_info(1, side);
    return side;
  }
};

TEST_F(Directions_junction_evaluators_test, fork_sides_from_the_branches_within_45_degrees)
{
  struct Case {
    const char* label;
    double taken;
    // Branch 0 is the route's own next edge.
    std::vector<double> branches;
    std::size_t incoming;
    std::int32_t side;
  };
  const std::vector<Case> cases{
      {"one branch 30 right", 0.0, {0.0, 30.0}, 1, 1},
      {"one branch 30 left", 0.0, {0.0, 330.0}, 1, 2},
      {"one each side", 0.0, {0.0, 20.0, 340.0}, 1, 3},
      {"only other branch 60 off", 0.0, {0.0, 60.0}, 1, 4},
      {"right at exactly 45", 10.0, {10.0, 55.0}, 1, 1},
      {"across north", 350.0, {350.0, 20.0}, 1, 1},
      {"a second road enters", 0.0, {0.0, 30.0}, 2, 4},
      {"a single way on", 0.0, {0.0}, 1, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.side, fork_side_at(c.taken, c.branches, c.incoming)) << c.label;
}

// The hand-drawn junctions of data/junctions/fork_sides.json, each with
// its description.
TEST_F(Directions_junction_evaluators_test, fork_sides_of_the_hand_drawn_junctions)
{
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/junctions/fork_sides.json");
  ASSERT_TRUE(in) << "fork_sides.json";
  const Wexo_ostrel::Common::JSON_object document(in);
  const auto cases = document.get_JSON_array("cases");
  ASSERT_GT(cases->size(), 0u);
  for (std::size_t i = 0; i < cases->size(); ++i) {
    const auto& c =
        dynamic_cast<const Wexo_ostrel::Common::JSON_object&>(*cases->get_JSON_value(i));
    const auto leaving = c.get_JSON_array("leaving");
    std::vector<double> branches;
    for (std::size_t k = 0; k < leaving->size(); ++k)
      branches.push_back(leaving->get_double(k));
    EXPECT_EQ(c.get_int32("fork_side"),
              fork_side_at(c.get_double("turn"), branches,
                           static_cast<std::size_t>(c.get_int32("entering"))))
        << c.get_string("description");
  }
}

TEST_F(Directions_junction_evaluators_test, adjacencies_valencies_and_one_way_at_a_town_junction)
{
  Record first = street(1);
  first.junction = 2;
  Record second = street(2);
  second.junction = 3;
  Settings leg = route({first, second, no_edge()});
  trevan::Route_settings restricted;
  restricted.m_restriction_attribute_names = {"Oneway"};
  trevan::Route_settings free;

  trevan::Adjacencies_evaluator adjacencies;
  trevan::Valency_evaluator from_valency(adjacencies, true);
  trevan::Valency_evaluator to_valency(adjacencies, false);
  trevan::Oneway_fact_evaluator oneway;
  for (trevan::Route_settings* settings : {&free, &restricted}) {
    leg.route_settings = settings;
    adjacencies.update(leg);
    oneway.update(leg);
    const bool in_force = settings == &restricted;

    std::vector<std::int32_t> ways;
    adjacencies.get_edge_info(0, ways);
    std::int32_t count = 0;
    adjacencies.get_edge_info(0, count);
    EXPECT_EQ(static_cast<std::int32_t>(ways.size()), count);
    EXPECT_TRUE(std::is_sorted(ways.begin(), ways.end()));
    // Street 2 is a way on, beside avenue 2, which has the same object id
    // in another source; the way back along street 1 is not.
    bool next = false;
    for (std::int32_t k : ways) {
      const std::int64_t eid = traversal_->get_adjacent_edge_element_info(0, k).eid;
      EXPECT_NE(view_->get_edge_in_other_direction(first.edge.eid), eid);
      next = next || eid == second.edge.eid;
      EXPECT_TRUE(traversal_->get_is_adjacent_edge_element_outgoing(0, k));
    }
    EXPECT_TRUE(next) << in_force;
    EXPECT_GE(count, 2);
    // At both junctions, the open ways and those the restriction closes,
    // each ascending, make up the ways; nothing is closed while no
    // restriction is in force.
    const std::int32_t oneway_index =
        view_->get_network()->get_definition().find_attribute("Oneway");
    std::size_t closed_count = 0;
    for (const std::int32_t r : {0, 1}) {
      adjacencies.get_edge_info(r, ways);
      const std::vector<std::int32_t> open = adjacencies.get_outgoing_adjacents(r, true);
      const std::vector<std::int32_t> closed = adjacencies.get_outgoing_adjacents(r, false);
      EXPECT_TRUE(std::is_sorted(open.begin(), open.end()));
      EXPECT_TRUE(std::is_sorted(closed.begin(), closed.end()));
      std::vector<std::int32_t> both(open.size() + closed.size());
      std::merge(open.begin(), open.end(), closed.begin(), closed.end(), both.begin());
      EXPECT_EQ(ways, both) << r << " " << in_force;
      for (const std::int32_t k : open)
        EXPECT_FALSE(in_force &&
                     traversal_->get_is_adjacent_edge_element_restricted(r, k, oneway_index))
            << r << " " << k;
      for (const std::int32_t k : closed)
        EXPECT_TRUE(traversal_->get_is_adjacent_edge_element_restricted(r, k, oneway_index))
            << r << " " << k;
      closed_count += closed.size();
    }
    EXPECT_EQ(0u, closed_count) << "the one-way edges there are the ways back";

    std::int32_t value = -1;
    from_valency.get_edge_info(0, value);
    EXPECT_EQ(1, value);
    from_valency.get_edge_info(1, value);
    EXPECT_EQ(count, value);
    // After a record without edge nothing leaves.
    to_valency.get_edge_info(2, value);
    EXPECT_EQ(0, value);

    // Street 1 is one-way along its digitized direction, which the route
    // takes: one-way only while the restriction is in force.
    bool is_oneway = !in_force;
    oneway.get_edge_info(0, is_oneway);
    EXPECT_EQ(in_force, is_oneway);
    bool back = true;
    oneway.get_edge_info(2, back);
    EXPECT_FALSE(back) << "no edge";
  }

  // Back along street 2 to junction 2: street 1 leaves there against its
  // one way, closed while the restriction is in force, after the open ways.
  Record reverse = street(2, 100.0, false);
  reverse.edge.eid = 2 * (380 + 2);
  reverse.junction = 2;
  Settings back_leg = route({reverse});
  const std::int64_t street_1_against = 2 * (380 + 1);
  for (trevan::Route_settings* settings : {&free, &restricted}) {
    back_leg.route_settings = settings;
    adjacencies.update(back_leg);
    const bool in_force = settings == &restricted;
    std::vector<std::int32_t> ways;
    adjacencies.get_edge_info(0, ways);
    const std::vector<std::int32_t> open = adjacencies.get_outgoing_adjacents(0, true);
    const std::vector<std::int32_t> closed = adjacencies.get_outgoing_adjacents(0, false);
    std::vector<std::int32_t> both(open.size() + closed.size());
    std::merge(open.begin(), open.end(), closed.begin(), closed.end(), both.begin());
    EXPECT_EQ(ways, both) << in_force;
    const auto is_street_1 = [&](std::int32_t k) {
      return traversal_->get_adjacent_edge_element_info(0, k).eid == street_1_against;
    };
    EXPECT_EQ(in_force ? 1 : 0, std::count_if(closed.begin(), closed.end(), is_street_1));
    EXPECT_EQ(in_force ? 0 : 1, std::count_if(open.begin(), open.end(), is_street_1));
    EXPECT_GE(open.size(), 1u) << in_force;
  }
}

} // namespace
