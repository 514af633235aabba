// One solve over the town checked against the reference model
// (tools/network_reference.py, which works from the writer's description
// with exact fractions): its adjustments and barriers build the view, all
// restrictions in use, and 10,000 random queries of costs, factors, usable
// stretches and continuations must give the model's answers.
#include "transportation_network_town.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace network_test;

namespace {

// Splits at each comma and keeps empty fields between commas, but a line ending in a comma yields
// no last empty field: "a,b," gives two fields, not three. Readers of an optional last field must
// therefore check the size first.
std::vector<std::string> fields_of(const std::string& line)
{
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ','))
    fields.push_back(field);
  return fields;
}

class Reference_model : public Town_test {};

// Works in two stages: the file is read to its end, sorting rows into adjustments, barriers and
// queries, and then a single view built from the first two answers the queries in file order.
TEST_F(Reference_model, a_solve_gives_the_models_answers)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/network_reference.csv");
  ASSERT_TRUE(in) << "network_reference.csv";
  std::vector<std::vector<std::string>> queries;
  View::Network_cost_adjustments adjustments;
  View::Network_barriers barriers;
  // Any word other than "add" is taken as scaling.
  const auto type_of = [](const std::string& text) {
    return text == "add" ? View::Cost_adjustment_type::add_cost
                         : View::Cost_adjustment_type::scale_cost;
  };
  std::string line;
  while (std::getline(in, line)) {
    // Skipping empty lines also guarantees that f[0] exists below, since a line with text splits
    // into at least one field.
    if (line.empty() || line[0] == '#')
      continue;
    const std::vector<std::string> f = fields_of(line);
    if (f[0] == "adjust_edge")
      adjustments.edge_ranges.push_back({{std::stoll(f[1]), std::stod(f[2]), std::stod(f[3])},
                                         {minutes, type_of(f[4]), std::stod(f[5])}});
    else if (f[0] == "adjust_junction")
      adjustments.junction_adjustments.push_back(
          {std::stoll(f[1]), {minutes, type_of(f[2]), std::stod(f[3])}});
    else if (f[0] == "barrier_edge")
      barriers.edge_ranges.push_back({std::stoll(f[1]), std::stod(f[2]), std::stod(f[3])});
    else if (f[0] == "barrier_junction")
      barriers.junction_eids.push_back(std::stoll(f[1]));
    else
      queries.push_back(f);
  }
  // Rows with an unrecognised first word land in queries too, so they count here and are reported
  // by the last branch of the loop.
  ASSERT_EQ(10000u, queries.size());

  const std::vector<std::int32_t> restrictions = {oneway, avoid_avenues, avoid_north, closed};
  View view(open_town(), 3, &restrictions, nullptr, &barriers, &adjustments);
  // The tolerance is absolute up to 1 and relative above it: an expected 0.2 allows 1e-9, an
  // expected 500 allows 5e-7. A NaN from the view never passes, because comparisons with NaN are
  // false.
  const auto near = [](double expected, double got) {
    return std::fabs(expected - got) <= 1e-9 * std::max(1.0, std::fabs(expected));
  };
  int failures = 0;
  // One vector serves all adjacency queries and is compared whole, so each call must leave only
  // its own results in it.
  std::vector<View::Adjacency> out;
  for (const std::vector<std::string>& q : queries) {
    const std::int64_t id = std::stoll(q[1]);
    std::string expected, got;
    if (q[0] == "edge_cost") {
      const double cost = view.get_edge_cost({id, std::stod(q[2]), std::stod(q[3])}, minutes);
      if (!near(std::stod(q[4]), cost))
        got = std::to_string(cost), expected = q[4];
    } else if (q[0] == "junction_cost") {
      const double cost = view.get_junction_cost(id, minutes);
      if (!near(std::stod(q[2]), cost))
        got = std::to_string(cost), expected = q[2];
    } else if (q[0] == "junction_factor") {
      const double factor = view.check_traversable_junction(id);
      // Factors are compared exactly, without the tolerance used for costs.
      if (factor != std::stod(q[2]))
        got = std::to_string(factor), expected = q[2];
    } else if (q[0] == "edge_range") {
      const View::Traversable_edge_range r = view.get_traversable_edge_range({id, std::stod(q[2])});
      if (!near(std::stod(q[3]), r.edge_range.from_position) ||
          !near(std::stod(q[4]), r.edge_range.to_position) ||
          r.includes_from_end != (q[5] == "1") || r.includes_to_end != (q[6] == "1") ||
          r.penalty_factor != std::stod(q[7]))
        got = std::to_string(r.edge_range.from_position) + " " +
              std::to_string(r.edge_range.to_position) + " " + std::to_string(r.includes_from_end) +
              std::to_string(r.includes_to_end) + " " + std::to_string(r.penalty_factor);
    } else if (q[0] == "adjacencies") {
      const bool forward = q[2] == "1";
      view.query_traversable_adjacencies(id, View::null_eid, View::null_eid, forward, 2, out);
      // (eid, far junction, enterable, where the usable stretch ends).
      struct Continuation {
        std::int64_t eid, far;
        bool traversable;
        double end;
      };
      std::vector<Continuation> model, view_found;
      // A query with no continuations may have only three fields, hence the size check. Items are
      // separated by spaces, which the comma split leaves intact.
      std::stringstream list(q.size() > 3 ? q[3] : "");
      std::string item;
      while (list >> item) {
        Continuation c{};
        char colon;
        int traversable = 0;
        std::stringstream parts(item);
        // An item such as 12:7:1:0.5 reads as edge 12, far junction 7, enterable, ending at 0.5;
        // colon only swallows the separators.
        parts >> c.eid >> colon >> c.far >> colon >> traversable >> colon >> c.end;
        c.traversable = traversable != 0;
        model.push_back(c);
      }
      // The end depends on the direction of travel: a range from 0.2 to 0.7 ends at 0.7 going
      // forward and at 0.2 going backward.
      for (const View::Adjacency& a : out)
        view_found.push_back({a.edge_range.eid, a.junction_eid, a.junction_is_traversable,
                              forward ? a.edge_range.to_position : a.edge_range.from_position});
      // Sorting both lists makes the comparison independent of the order in which continuations
      // are returned. Pairing by position relies on an edge appearing once per list.
      const auto by_eid = [](const Continuation& x, const Continuation& y) {
        return x.eid < y.eid;
      };
      std::sort(model.begin(), model.end(), by_eid);
      std::sort(view_found.begin(), view_found.end(), by_eid);
      // Sizes are compared first, and same in the loop condition keeps k from running past a
      // shorter view_found.
      bool same = model.size() == view_found.size();
      for (std::size_t k = 0; same && k < model.size(); ++k)
        same = model[k].eid == view_found[k].eid && model[k].far == view_found[k].far &&
               model[k].traversable == view_found[k].traversable &&
               near(model[k].end, view_found[k].end);
      if (!same) {
        for (const Continuation& c : view_found)
          got += std::to_string(c.eid) + ":" + std::to_string(c.far) + ":" +
                 std::to_string(c.traversable) + ":" + std::to_string(c.end) + " ";
        expected = q.size() > 3 ? q[3] : "";
      }
    } else {
      ADD_FAILURE() << "unknown query " << q[0];
    }
    // Counting goes on after the printing stops: 25 reported differences print 20 messages, and
    // the final check shows 25.
    if (!got.empty() && ++failures <= 20)
      ADD_FAILURE() << q[0] << " " << id << ": model " << expected << ", view " << got;
  }
  EXPECT_EQ(0, failures);
}

} // namespace
