// The measured quantities of a leg: the length and travel time of every
// record, junction, adjacent edge and stop ("LENGTH", "TIME"), the
// geometry of each travelled part of an edge and of each adjacent edge
// ("SHAPE"), the height change along an edge ("DELTA_Z") and the length
// travelled from the route's start ("CUMULATIVE_LENGTH").
//
// Cutting an edge reads its source feature, so every record and adjacent
// edge is cut at most once per leg and the measures of a leg accumulate
// with one addition per record.
#pragma once

#include "directions_evaluators.h"
#include "directions_record_slots.h"

#include "geodatabase/transportation_network_definition.h"
#include "trevan/route_settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

// Costs of one network attribute. Times in minutes or hours are answered
// in seconds, except the costs of adjacent edges, which stay in the
// attribute's own unit; index -1 answers 0.0 to everything.
class Cost_evaluator_ex final : public Traversal_result_access_evaluator {
public:
  using Attribute = Geodatabase::Transportation_network_definition::Attribute;

  Cost_evaluator_ex(const std::string& key, std::int32_t attribute_index,
                    const Attribute& attribute);

  void update(const Evaluators_manager::Evaluators_settings& settings) override;

  void get_edge_info(std::int32_t record, double& value) const override;
  void get_to_junction_info(std::int32_t record, double& value) const override;
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent, double& value) const override;
  void get_stop_info(std::int32_t stop, double& value) const override;
  // std::runtime_error "Not supported.".
  void get_turn_info(std::int32_t record, double& value) const override;
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;
  using Traversal_result_access_evaluator::get_stop_info;
  using Traversal_result_access_evaluator::get_to_junction_info;
  using Traversal_result_access_evaluator::get_turn_info;

  // This evaluator's edge costs and the partner's from one walk over the
  // leg's records, whichever of the two is read first (a leg's length and
  // time are both read for every record). Both must live as long as
  // either is read.
  void fill_together_with(Cost_evaluator_ex& partner);
  // Every record's edge cost in seconds as get_edge_info answers it, for a
  // caller that reads the whole leg (NaN where a record's costs lack the
  // attribute: get_edge_info answers those); null where the evaluator has
  // no attribute. Valid until the next update.
  const double* edge_seconds() const;

private:
  double in_seconds_(double value) const;
  double record_cost_(const std::vector<double>& costs) const;
  void fill_edge_seconds_() const;
  // The partner, where it has an attribute found in this leg and its
  // costs are not filled yet; else nullptr.
  const Cost_evaluator_ex* partner_to_fill_(const Details::Traversal_result& traversal) const;

  std::int32_t m_attribute_index;
  Attribute m_attribute;
  // The converter's factor for a cost in minutes or hours, found once
  // rather than per read; 1.0 leaves other costs as they are.
  double seconds_per_unit_;
  std::vector<Stop> m_stops;
  // The attribute's place among the leg's costs, looked up by name once
  // per leg (-1 until then).
  mutable std::int32_t cost_index_ = -1;
  // Every record's edge cost in seconds, made at the leg's first edge
  // read: the length and time of a record are read many times over, and
  // every record's once by the cumulative lengths. NaN marks a record
  // whose costs lack the attribute, read as before (and refused).
  mutable std::vector<double> edge_seconds_;
  const Cost_evaluator_ex* partner_ = nullptr;
};

// Shares of cached polylines: callers read them and never change them.
class Shape_evaluator : public Traversal_result_access_evaluator {
public:
  Shape_evaluator(bool measures, std::string measure_attribute);

  void update(const Evaluators_manager::Evaluators_settings& settings) override;

  void get_edge_info(std::int32_t record,
                     std::shared_ptr<Geometry::Polyline>& value) const override;
  // The cached line itself: it stays until the next leg's update.
  bool lend_edge_info(std::int32_t record, const Geometry::Polyline*& value) const override;
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::shared_ptr<Geometry::Polyline>& value) const override;
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  const std::shared_ptr<Geometry::Polyline>& get_shape_(std::int32_t record,
                                                        std::size_t slot) const;
  // The measure attribute's edge costs from the leg's start to the end
  // of the record.
  double get_m_value_(std::int32_t record) const;

  bool m_measures;
  std::string m_measure_attribute;
  mutable Record_memo<double> m_values;
  // Slot 0 a record's edge part, slot k + 1 its adjacent edge k; empty
  // until cut.
  mutable Record_slots<std::shared_ptr<Geometry::Polyline>> shapes_;
};

class Delta_Z_evaluator : public Traversal_result_access_evaluator {
public:
  Delta_Z_evaluator(Recognition_data::Evaluator_base& eid, Recognition_data::Evaluator_base& shape);
  // Last z minus first z of the edge's part; 0.0 without edge or z.
  void get_edge_info(std::int32_t record, double& value) const override;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  Recognition_data::Evaluator_base& eid_;
  Recognition_data::Evaluator_base& shape_;
};

// The directions length from the route's first stop to the start of each
// record, in the length attribute's units.
class Cumulative_length_evaluator : public Evaluator_observer {
public:
  Cumulative_length_evaluator(Recognition_data::Evaluator_base& length,
                              Recognition_data::Evaluator_base& stops,
                              Recognition_data::Evaluator_base& stop_type);

  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  void get_edge_info(std::int32_t record, double& value) const override;
  using Evaluator_observer::get_edge_info;

private:
  double leg_start_length_ = 0.0;
  Recognition_data::Evaluator_base& length_;
  // The same when it is a network attribute's costs, whose leg-wide
  // lengths are added without a call per record; else null.
  const Cost_evaluator_ex* length_costs_;
  Recognition_data::Evaluator_base& stops_;
  Recognition_data::Evaluator_base& stop_type_;
  std::vector<double> cumulative_lengths_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
