// The junction evaluators over legs solved on the generated networks:
// how many ways leave each junction a leg passes (the U-turn back along
// the leg's own edge never counts, a way the one-way restriction closes
// does), whether each record is one-way, and the "Intersection" fact that
// the valency drives. Each junction's degree is read off the drawing
// (support/generated_networks.h): dead ends, junctions of one way on, a
// roundabout's three-way corners and the fork's four-way junction.
#include "support/generated_networks.h"

#include "directions_configuration.h"
#include "directions_evaluators.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace generated_networks;
namespace trevan = Wexo_ostrel::Trevan;

struct Junction_row {
  int record;
  std::int32_t from_valency;
  std::int32_t to_valency;
  bool one_way;
  bool intersection; // the fact between the record before and this one
};

struct Valency_case {
  std::string name;
  Stop from, to;
  std::vector<Junction_row> rows;
};

class Valency_over_generated_networks : public Generated_networks_test {
protected:
  const Wexo_ostrel::Trevan::Recognition_data::Evaluator_base& key(const std::string& name) const
  {
    for (const auto& reference : manager_->get_evaluators())
      if (reference.get().get_name() == name)
        return reference.get();
    throw std::logic_error("no evaluator " + name);
  }
  template <class T>
  T edge(const std::string& name, int record) const
  {
    T value{};
    key(name).get_edge_info(record, value);
    return value;
  }

  std::unique_ptr<trevan::Evaluators_manager> manager_;
};

TEST_F(Valency_over_generated_networks, ways_leaving_each_junction_of_a_leg)
{
  const std::vector<Valency_case> cases = {
      // Elm St from its dead end onto the one-way ramp (one way on at
      // each junction: the ramp's own continuation), the highway, ending
      // at the highway's dead end, where nothing leaves.
      {"ramp run to the dead end",
       on_edge(1, 0.5),
       on_junction(6),
       {{0, 1, 1, false, false},
        {1, 1, 1, true, false},
        {2, 1, 1, true, false},
        {3, 1, 1, true, false},
        {4, 1, 0, false, false}}},
      // Entering the roundabout: on round it, and back against its
      // one-way west side (closed, still a way that leaves); at each
      // corner after it the next roundabout edge and the street out.
      // The last record ends inside Pine St, at no junction.
      {"through the roundabout",
       on_edge(6, 0.5),
       on_edge(11, 0.5),
       {{0, 1, 2, false, false},
        {1, 2, 2, true, true},
        {2, 2, 2, true, true},
        {3, 2, 0, false, true}}},
      // Three one-way branches leave the fork's four-way junction.
      {"into the fork",
       on_edge(13, 0.5),
       on_edge(15, 0.5),
       {{0, 1, 3, false, false}, {1, 3, 0, true, true}}},
      // The loop's junctions: Main St goes on east beside the connector;
      // at the north end the connector meets the one-way west carriageway
      // and the closed way east along it.
      {"round the U-turn loop",
       on_edge(17, 0.5),
       on_edge(19, 0.5),
       {{0, 1, 2, true, false}, {1, 2, 2, false, true}, {2, 2, 0, true, true}}},
  };
  const auto style = trevan::Directions_configuration::create_by_id("TN Desktop");
  ASSERT_NE(nullptr, style);
  for (const Valency_case& c : cases) {
    SCOPED_TRACE(c.name);
    Solved_leg leg = solve(leg_settings(c.from, c.to));
    ASSERT_EQ(static_cast<std::int32_t>(c.rows.size()), leg.traversal->get_record_count());
    manager_ = trevan::Evaluators_manager::create(*style, walks_, leg.settings);
    manager_->update(*leg.traversal, leg.settings, 0, 1, {0, 1}, 0.0, 0.0, false);
    for (const Junction_row& row : c.rows) {
      SCOPED_TRACE("record " + std::to_string(row.record));
      EXPECT_EQ(row.from_valency, edge<std::int32_t>("FROMVALENCY", row.record));
      EXPECT_EQ(row.to_valency, edge<std::int32_t>("TOVALENCY", row.record));
      EXPECT_EQ(row.to_valency, edge<std::int32_t>("ADJACENCIES", row.record));
      EXPECT_EQ(row.one_way, edge<bool>("ONEWAY", row.record));
      EXPECT_EQ(row.intersection,
                key("Intersection").get_fact(row.record > 0 ? row.record - 1 : 0, row.record));
    }
  }
}

} // namespace
