// A 2,000-record leg over the generated city (its directed edges from 1
// on, each with its end junction, only those of the streets table, whose
// rows carry a street name), with two stops and minutes as the time: the
// route part the directions benchmarks evaluate and recognize.
#pragma once

#include "recognition_data.h"
#include "streets_network_file.h"
#include "traversal_result.h"

#include "trevan/route_settings.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trevan_bench {

namespace trevan = Wexo_ostrel::Trevan;

inline constexpr int record_count = 2000;

class Evaluated_leg {
public:
  Evaluated_leg()
      : file_("Evaluators_ND", "Evaluated_streets", {"STREET"}, fill_sql_(), name_sets_(),
              "Minutes")
  {
    const gdb::Transportation_network_view& view = file_.view();
    traversal_ = std::make_unique<trevan::Details::Traversal_result>(view);
    // The city's directed edges in turn, as often as a leg of this length
    // needs them; hyperedges and edges of the other sources are passed
    // over.
    const std::int64_t edges =
        view.get_element_count(gdb::Transportation_network_view::Element_type::edge);
    for (std::int64_t i = 0; records_.size() < static_cast<std::size_t>(record_count); ++i) {
      const std::int64_t eid = 1 + i % edges;
      if (view.get_edge_is_hyperedge(eid))
        continue;
      const gdb::Transportation_network_view::Source_object source =
          view.get_source_object_for_edge(eid);
      // Only the streets table has rows.
      if (source.source_index != 1)
        continue;
      trevan::Details::Traversal_result::Traversal_result_record record;
      record.edge = {eid, 0.0, 1.0};
      record.edge_source = {source, 0.0, 1.0};
      record.junction = view.get_from_to_junctions(eid).second;
      record.edge_costs = {view.get_edge_cost(eid, 0)};
      record.junction_costs = {0.0};
      records_.push_back(record);
    }
    build(*traversal_);
    settings_.m_impedance_attribute_name = "Minutes";
    settings_.m_directions_time_attribute_name = "Minutes";
    settings_.m_output_lines = trevan::Route_shape_type::none;
    settings_.m_stops = {trevan::Stop("a", nullptr), trevan::Stop("b", nullptr)};
  }
  ~Evaluated_leg() { traversal_.reset(); }

  const trevan::Details::Traversal_result& traversal() const { return *traversal_; }
  const gdb::Transportation_network_view& view() const { return file_.view(); }
  // Builds the leg in a traversal result of this leg's view, as a route
  // search hands it over: its records added one by one, then closed.
  void build(trevan::Details::Traversal_result& traversal) const
  {
    traversal.start_editing({"Minutes"});
    for (const auto& record : records_)
      traversal.add_record(record);
    traversal.stop_editing({1.0});
  }
  const trevan::Route_settings& settings() const { return settings_; }
  const std::shared_ptr<gdb::Transportation_network>& network() const { return file_.network(); }

private:
  static std::string fill_sql_()
  {
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 40000) "
           "INSERT INTO Evaluated_streets (OBJECTID, STREET) SELECT x, 'Street ' || x FROM c";
  }
  static std::vector<Definition::Directions::Street_name_fields> name_sets_()
  {
    Definition::Directions::Street_name_fields primary;
    primary.street_name_field_name = "STREET";
    return {primary};
  }

  trevan_bench::Streets_network_file file_;
  std::vector<trevan::Details::Traversal_result::Traversal_result_record> records_;
  std::unique_ptr<trevan::Details::Traversal_result> traversal_;
  trevan::Route_settings settings_;
};

inline Evaluated_leg& leg()
{
  static Evaluated_leg file;
  return file;
}
// One read of each evaluator's value of type T for a record, as the
// directions stages read them.
template <class T>
void read_each(const std::vector<trevan::Recognition_data::Evaluator_base*>& evaluators,
               std::int32_t record)
{
  for (const auto* evaluator : evaluators) {
    T value{};
    evaluator->get_edge_info(record, value);
    benchmark::DoNotOptimize(value);
  }
}

} // namespace trevan_bench
