// The evaluators that read one stored value of a leg's record: its
// source and element ids, its edge positions and road class, the
// restrictions it broke, its signpost, and the facts a style states as
// rules. Each answers only the questions listed; every other question
// keeps the base's "The evaluation method is not implemented.".
#pragma once

#include "directions_evaluators.h"
#include "directions_rule.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Records_count_evaluator : public Traversal_result_access_evaluator {
public:
  Records_count_evaluator();
  void get_table_info(std::int32_t& value) const override;
};

// Source index of the edge, of the junction, of an adjacent edge.
class Sid_evaluator : public Traversal_result_access_evaluator {
public:
  Sid_evaluator();
  void get_edge_info(std::int32_t record, std::int32_t& value) const override;
  void get_to_junction_info(std::int32_t record, std::int32_t& value) const override;
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::int32_t& value) const override;
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;
  using Traversal_result_access_evaluator::get_to_junction_info;
};

// Element id (-1 without edge) or source object id.
class Eid_evaluator : public Traversal_result_access_evaluator {
public:
  Eid_evaluator();
  void get_edge_info(std::int32_t record, std::int64_t& value) const override;
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::int64_t& value) const override;
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;
};

class Oid_evaluator : public Traversal_result_access_evaluator {
public:
  Oid_evaluator();
  void get_edge_info(std::int32_t record, std::int64_t& value) const override;
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::int64_t& value) const override;
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;
};

// The road class code the network stores; 0 without a road class
// attribute (index -1) or without an edge.
class Road_class_evaluator : public Traversal_result_access_evaluator {
public:
  explicit Road_class_evaluator(std::int32_t road_class_attribute_index);
  void get_edge_info(std::int32_t record, std::int32_t& value) const override;
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::int32_t& value) const override;
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  std::int32_t m_road_class_attribute_index;
};

// The covered fraction of the edge, 0.0 without an edge.
class Position_difference_evaluator : public Traversal_result_access_evaluator {
public:
  Position_difference_evaluator();
  void get_edge_info(std::int32_t record, double& value) const override;
  using Traversal_result_access_evaluator::get_edge_info;
};

// The stored edge position at the record's start or end.
class Edge_position_evaluator : public Traversal_result_access_evaluator {
public:
  Edge_position_evaluator(std::string key, bool from);
  void get_edge_info(std::int32_t record, double& value) const override;
  using Traversal_result_access_evaluator::get_edge_info;

private:
  bool from_;
};

class From_position_evaluator : public Edge_position_evaluator {
public:
  From_position_evaluator();
};

class To_position_evaluator : public Edge_position_evaluator {
public:
  To_position_evaluator();
};

// The restriction names the record's edge, junction or turn broke; the
// caller's list is replaced.
class Violated_restrictions_evaluator : public Traversal_result_access_evaluator {
public:
  Violated_restrictions_evaluator();
  void get_edge_info(std::int32_t record, std::vector<std::string>& value) const override;
  void get_to_junction_info(std::int32_t record, std::vector<std::string>& value) const override;
  void get_turn_info(std::int32_t record, std::vector<std::string>& value) const override;
  using Traversal_result_access_evaluator::get_edge_info;
  using Traversal_result_access_evaluator::get_to_junction_info;
  using Traversal_result_access_evaluator::get_turn_info;
};

// The signpost family reads the cache the manager updates per leg.
class Signpost_evaluator : public Evaluator_observer {
public:
  explicit Signpost_evaluator(std::shared_ptr<Signpost_cache> cache);
  // The id narrowed to 32 bits, -1 for no sign.
  void get_edge_info(std::int32_t record, std::int32_t& value) const override;
  using Evaluator_observer::get_edge_info;

private:
  std::shared_ptr<Signpost_cache> cache_;
};

class Signpost_exit_evaluator : public Evaluator_observer {
public:
  explicit Signpost_exit_evaluator(std::shared_ptr<Signpost_cache> cache);
  void get_edge_info(std::int32_t record, std::string& value) const override;
  using Evaluator_observer::get_edge_info;

private:
  std::shared_ptr<Signpost_cache> cache_;
};

class Branch_evaluator : public Evaluator_observer {
public:
  explicit Branch_evaluator(std::shared_ptr<Signpost_cache> cache);
  void get_edge_info(std::int32_t record, std::vector<std::string>& value) const override;
  using Evaluator_observer::get_edge_info;

private:
  std::shared_ptr<Signpost_cache> cache_;
};

class Destination_evaluator : public Evaluator_observer {
public:
  explicit Destination_evaluator(std::shared_ptr<Signpost_cache> cache);
  void get_edge_info(std::int32_t record, std::vector<std::string>& value) const override;
  using Evaluator_observer::get_edge_info;

private:
  std::shared_ptr<Signpost_cache> cache_;
};

// A style's fact: its rule over the evaluators built before it, asked
// between the record before and the record itself. The recognizers ask
// one record's fact over and over, and every answer depends only on the
// leg, so each is worked out once per leg (and again after the language
// changed, since a rule may compare names).
class Rule_based_evaluator : public Evaluator_observer {
public:
  Rule_based_evaluator(const std::string& id, const std::string& rule_text,
                       const Recognition_data::Evaluators& evaluators);
  // Whether the rule compiled; an uncompiled one is never attached.
  bool is_initialized() const { return m_init; }
  void update(const Evaluators_manager::Evaluators_settings& settings) override;
  bool get_fact(std::int32_t from_record, std::int32_t to_record) const override;
  // Forgets every answer worked out so far.
  void forget();

private:
  static constexpr std::int8_t s_not_asked = -1;

  Directions_rule rule_;
  bool m_init;
  // Per record of the leg: the answer, or s_not_asked.
  mutable std::vector<std::int8_t> answers_;
};

// More than one open way leaves the junction where the record starts.
class Intersection_evaluator : public Evaluator_observer {
public:
  explicit Intersection_evaluator(Recognition_data::Evaluator_base& from_valency);
  bool get_fact(std::int32_t from_record, std::int32_t to_record) const override;

private:
  Recognition_data::Evaluator_base& from_valency_;
};

} // namespace Trevan
} // namespace Wexo_ostrel
