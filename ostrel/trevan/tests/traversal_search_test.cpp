// Traversal results as the route search fills them, over the town whose
// sources hold its real geometry: the source features of a searched path
// are read in one statement per source that the path uses (counted in
// the statements SQLite runs), what the batch did not read costs one
// single-row statement, and the measure at the end of the path's shape
// is the path's cost worked out from the weights the network writer
// gave the town.
#include "located_network_fixture.h"
#include "traversal_fixture.h"

#include "route_shape_creator.h"
#include "shortest_path_search.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using namespace route_test;
using trevan::Details::Route_shape_creator;
using trevan::Details::Search_settings;
using trevan::Details::Shortest_path_search;

// Minutes of town edge n along or against its digitized direction, and
// of junction j, as the network writer made them (edges 1 to 380 the
// avenues, 381 to 760 the streets, 761 the hyperedge over edges 5 and 25).
double writer_edge_minutes(std::int64_t n, bool along)
{
  if (n == 761)
    return writer_edge_minutes(5, along) + writer_edge_minutes(25, along);
  return along ? 1.0 + static_cast<double>(n * 37 % 100) / 8.0
               : 2.0 + static_cast<double>(n * 53 % 100) / 8.0;
}

double writer_junction_minutes(std::int64_t j)
{
  return static_cast<double>(j % 5) * 5.0;
}

struct Leg {
  const char* label;
  trevan::Stop from, to;
  std::size_t edge_sources; // how many edge sources the path uses
};

class Searched_traversal : public Located_network_test {
protected:
  void SetUp() override
  {
    Located_network_test::SetUp();
    town_ = open_town(located_town());
    restrictions_ = {town_->get_definition().find_attribute("Oneway")};
    view_ = std::make_unique<View>(town_, 3, &restrictions_);
    settings_.use_hierarchy = false;
    settings_.cost_attribute_names = {"Minutes"};
    settings_.cost_attribute_indices = {town_->get_definition().find_attribute("Minutes")};
    settings_.time_factors = {60.0};
  }
  void TearDown() override
  {
    view_.reset();
    town_.reset();
    Located_network_test::TearDown();
  }

  // Legs between junctions across both edge sources, and within one street.
  static std::vector<Leg> legs()
  {
    return {
        {"junctions 22 to 378", located_stop(junctions, 22, 0.0), located_stop(junctions, 378, 0.0),
         2},
        {"junctions 400 to 3", located_stop(junctions, 400, 0.0), located_stop(junctions, 3, 0.0),
         2},
        {"street 20 to avenue 47", located_stop(streets, 20, 0.25), located_stop(avenues, 47, 0.6),
         2},
        {"within street 39", located_stop(streets, 39, 0.2), located_stop(streets, 39, 0.9), 1}};
  }

  // The search's path from the leg's first stop to its second written into
  // result; the statements selecting by id while it ran.
  std::vector<std::string> search_into(const Leg& leg, Traversal_result& result)
  {
    Shortest_path_search search(*view_, {});
    trevan::Details::Conditions conditions;
    bool found = false;
    const auto statements = id_statements(handle(), [&] {
      found = search.find_shortest_path(leg.from, leg.to, settings_, result, conditions, true);
    });
    EXPECT_TRUE(found);
    return statements;
  }

  std::shared_ptr<Network> town_;
  std::vector<std::int32_t> restrictions_;
  std::unique_ptr<View> view_;
  Search_settings settings_;
};

TEST_F(Searched_traversal, each_source_of_the_path_is_read_in_one_statement)
{
  const char* tables[] = {"Avenue_lines", "Street_lines"};
  for (const Leg& leg : legs()) {
    SCOPED_TRACE(leg.label);
    Traversal_result result(*view_);
    const auto statements = search_into(leg, result);
    ASSERT_GT(result.get_record_count(), 0);
    // The distinct ids of each edge source in the order the path meets them.
    std::map<std::int32_t, std::vector<std::int64_t>> ids;
    for (std::int32_t n = 0; n < result.get_record_count(); ++n) {
      const auto& object = result.get_record(n).edge_source.source_object;
      if (object.object_id <= 0)
        continue;
      auto& list = ids[object.source_index];
      if (std::find(list.begin(), list.end(), object.object_id) == list.end())
        list.push_back(object.object_id);
    }
    EXPECT_EQ(leg.edge_sources, ids.size());
    for (const std::int32_t source : {avenues, streets}) {
      const std::string table = std::string("\"") + tables[source] + "\"";
      const auto on_table =
          std::count_if(statements.begin(), statements.end(),
                        [&](const auto& sql) { return sql.find(table) != std::string::npos; });
      const auto found = ids.find(source);
      if (found == ids.end()) {
        EXPECT_EQ(0, on_table) << tables[source];
        continue;
      }
      ASSERT_EQ(1, on_table) << tables[source];
      std::string list;
      for (const std::int64_t id : found->second)
        list += (list.empty() ? "" : ", ") + std::to_string(id);
      const auto sql = std::find_if(statements.begin(), statements.end(), [&](const auto& text) {
        return text.find(table) != std::string::npos;
      });
      EXPECT_NE(std::string::npos, sql->find("\"OBJECTID\" IN (" + list + ")")) << *sql;
    }
    // Junction sources are not batched.
    EXPECT_EQ(ids.size(), statements.size());

    // Every record's feature now answers from the batch.
    const auto reads = id_statements(handle(), [&] {
      for (std::int32_t n = 0; n < result.get_record_count(); ++n) {
        const auto& object = result.get_record(n).edge_source.source_object;
        if (object.object_id > 0) {
          EXPECT_EQ(object.object_id,
                    static_cast<long long>(result.get_field_value(object, "OBJECTID")));
        }
      }
    });
    EXPECT_TRUE(reads.empty()) << reads.front();
  }
}

TEST_F(Searched_traversal, fields_the_batch_did_not_read_cost_one_statement_each)
{
  Traversal_result result(*view_);
  search_into(legs()[0], result);
  std::set<std::int64_t> junction_ids;
  for (std::int32_t n = 0; n < result.get_record_count(); ++n)
    if (result.get_record(n).junction_source.object_id > 0)
      junction_ids.insert(result.get_record(n).junction_source.object_id);
  ASSERT_GT(junction_ids.size(), 2u);
  const auto statements = id_statements(handle(), [&] {
    for (const std::int64_t id : junction_ids)
      EXPECT_EQ(id, static_cast<long long>(result.get_field_value({junctions, id}, "OBJECTID")));
  });
  ASSERT_EQ(junction_ids.size(), statements.size());
  for (const auto& sql : statements) {
    EXPECT_NE(std::string::npos, sql.find("\"Junction_points\"")) << sql;
    EXPECT_NE(std::string::npos, sql.find("\"OBJECTID\" = ")) << sql;
  }
}

TEST_F(Searched_traversal, the_shape_ends_at_the_cost_the_writer_weights_give_the_path)
{
  for (const Leg& leg : legs()) {
    SCOPED_TRACE(leg.label);
    Traversal_result traversal(*view_);
    search_into(leg, traversal);
    double expected = 0.0;
    for (std::int32_t n = 0; n < traversal.get_record_count(); ++n) {
      const Record& record = traversal.get_record(n);
      if (record.edge.eid != View::null_eid) {
        const std::int64_t edge = (record.edge.eid + 1) / 2;
        expected += writer_edge_minutes(edge, record.edge.eid % 2 == 1) *
                    std::abs(record.edge.to_position - record.edge.from_position);
      }
      if (record.junction_source.object_id > 0)
        expected += writer_junction_minutes(record.junction_source.object_id);
    }
    ASSERT_GT(expected, 0.0);
    EXPECT_NEAR(expected, traversal.get_total_costs()[0], 1e-9 * expected);

    trevan::Route_result route;
    route.m_total_costs["Minutes"] = 0.0;
    Route_shape_creator(town_, nullptr, true)
        .create_route_shape(traversal, route, "Minutes", {}, 0.0);
    ASSERT_NE(route.m_shape, nullptr);
    ASSERT_GT(route.m_shape->get_point_count(), 1);
    Wexo_ostrel::Geometry::Point last;
    route.m_shape->get_point_by_val(route.m_shape->get_point_count() - 1, last);
    EXPECT_NEAR(expected, last.get_m(), 1e-9 * expected);
  }
}

} // namespace
