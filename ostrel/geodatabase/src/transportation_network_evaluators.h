// The evaluators a view owns for the attributes its network's definition
// assigns them: a function of another attribute (or a constant) and a
// parameter (or a constant) under one comparison or arithmetic operator,
// and edge travel times from historical traffic, which walk the profile's
// time slices and build hyperedge times from their child edges. One
// Transportation_network_evaluators per view finds the evaluator serving
// an element: one for a whole kind of element where every source that has
// an assignment has the same one, else per source.
//
// Evaluators read through their view and its index and live as long as
// the view; they share its single-thread use.
#pragma once

#include "geodatabase/transportation_network_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Transportation_network_evaluator {
public:
  using Attribute_value = Transportation_network_view::Attribute_value;
  using Edge_range = Transportation_network_view::Edge_range;
  using Time_usage = Transportation_network_view::Time_usage;

  virtual ~Transportation_network_evaluator() = default;
  virtual bool is_time_aware() const = 0;
  virtual Attribute_value get_value(std::int64_t eid) = 0;
  virtual Attribute_value get_value(const Edge_range& range) = 0;
  virtual Attribute_value get_value_at_time(std::int64_t eid, const Common::Date_time& time,
                                            Time_usage usage) = 0;
  virtual Attribute_value get_value_at_time(const Edge_range& range, const Common::Date_time& time,
                                            Time_usage usage) = 0;
  virtual void set_parameter_value(const std::string& name, const Attribute_value& value) = 0;
};

class Function_evaluator : public Transportation_network_evaluator {
public:
  using Attribute = Transportation_network_definition::Attribute;
  using Assignment = Transportation_network_definition::Assignment;
  using Element_type = Transportation_network_view::Element_type;

  class Function {
  public:
    virtual Attribute_value operator()(double x, double y) const = 0;
    virtual ~Function() = default;
  };

  // Transportation_network_corrupt_exception "Function_evaluator::
  // Function_evaluator" for an operator it does not know or none at all, an
  // Arg1 attribute or Arg2 parameter the definition lacks, no Arg2 at all,
  // or a constant longer than numbers are read.
  Function_evaluator(const Attribute& attribute, const Assignment& assignment,
                     const Transportation_network_view& view);

  bool is_time_aware() const override { return false; }
  Attribute_value get_value(std::int64_t eid) override;
  Attribute_value get_value(const Edge_range& range) override;
  Attribute_value get_value_at_time(std::int64_t eid, const Common::Date_time& time,
                                    Time_usage usage) override;
  Attribute_value get_value_at_time(const Edge_range& range, const Common::Date_time& time,
                                    Time_usage usage) override;
  void set_parameter_value(const std::string& name, const Attribute_value& value) override;

private:
  Attribute_value range_value_(const Edge_range& range, const char* operation);

  const Transportation_network_view& m_view;
  Element_type m_element_type;
  std::int32_t m_arg1_attribute = -1;
  std::unique_ptr<Function> m_function;
  bool m_is_restriction = false;
  std::string m_arg2_parameter_name;
  double m_arg1_constant = -1.0;
  double m_arg2_value = -1.0;
};

class Traffic_edge_evaluator : public Transportation_network_evaluator {
public:
  using Attribute = Transportation_network_definition::Attribute;
  using Assignment = Transportation_network_definition::Assignment;
  using Edge_direction = Transportation_network_view::Edge_direction;

  // Transportation_network_corrupt_exception "Function_evaluator" when the
  // evaluated, a fallback or the time-neutral attribute is missing.
  Traffic_edge_evaluator(const Attribute& attribute, const Assignment& assignment,
                         const Transportation_network_view& view, std::int32_t hyperedge_weight);

  bool is_time_aware() const override { return true; }
  // Without a time: the time-neutral attribute, in this attribute's units.
  Attribute_value get_value(std::int64_t eid) override;
  Attribute_value get_value(const Edge_range& range) override;
  // Times are UTC; they are walked in the edge's local time.
  Attribute_value get_value_at_time(std::int64_t eid, const Common::Date_time& time,
                                    Time_usage usage) override;
  Attribute_value get_value_at_time(const Edge_range& range, const Common::Date_time& time,
                                    Time_usage usage) override;
  void set_parameter_value(const std::string&, const Attribute_value&) override {}

  // Seconds to travel from..to of the stored edge in the direction from
  // the local time (when the travel starts, or when it ends for usage 1).
  double get_historical_travel_seconds_at_time_(std::int32_t edge, Edge_direction direction,
                                                double from, double to, Common::Date_time time,
                                                Time_usage usage);
  // The same over a hyperedge's children, each starting where the one
  // before ended.
  double synthesize_hyperedge_historical_travel_seconds_at_time_(std::int32_t edge,
                                                                 Edge_direction direction,
                                                                 double from, double to,
                                                                 Common::Date_time time,
                                                                 Time_usage usage);

private:
  double time_neutral_value_(std::int64_t eid) const;
  Attribute_value value_at_time_(std::int64_t eid, double from, double to,
                                 const Common::Date_time& time, Time_usage usage);

  const Transportation_network_view& m_view;
  std::shared_ptr<Transportation_network> m_network;
  bool m_has_time_zone = false;
  Memory_mapped_network_index::Network_index& m_index;
  std::int32_t m_hyperedge_weight = -1;
  std::int32_t m_weekday_fallback_attribute = -1;
  std::int32_t m_weekend_fallback_attribute = -1;
  std::int32_t m_time_neutral_attribute = -1;
  double m_units_per_second = 0.0;
  double m_weekday_seconds_per_unit = 0.0;
  double m_weekend_seconds_per_unit = 0.0;
  double m_time_neutral_factor = 0.0;
  std::vector<std::int32_t> m_hyperedge_children;
  std::vector<double> m_hyperedge_positions;
};

class Transportation_network_evaluators {
public:
  using Attribute = Transportation_network_definition::Attribute;
  using Assignment = Transportation_network_definition::Assignment;
  using Attribute_value = Transportation_network_view::Attribute_value;
  using Edge_direction = Transportation_network_view::Edge_direction;

  // Transportation_network_corrupt_exception "Transportation_network_
  // evaluators" for an assignment whose attribute or source is missing,
  // "Bad traffic edge evaluator" for traffic on junctions or turns.
  explicit Transportation_network_evaluators(const Transportation_network_view& view);
  ~Transportation_network_evaluators();

  static std::unique_ptr<Transportation_network_evaluator>
  create_evaluator(const Attribute& attribute, const Assignment& assignment,
                   const Transportation_network_view& view);

  // Null: the value is the stored one.
  Transportation_network_evaluator* get_junction_evaluator(std::int32_t attribute,
                                                           std::int64_t junction_eid) const;
  Transportation_network_evaluator* get_turn_evaluator(std::int32_t attribute,
                                                       std::int64_t turn_eid) const;
  Transportation_network_evaluator* get_edge_evaluator(std::int32_t attribute, std::int32_t edge,
                                                       Edge_direction direction) const;

  bool all_junction_values_stored(std::int32_t attribute) const
  {
    return m_caches[static_cast<std::size_t>(attribute)].junction_values_stored;
  }
  bool all_turn_values_stored(std::int32_t attribute) const
  {
    return m_caches[static_cast<std::size_t>(attribute)].turn_values_stored;
  }
  bool all_edge_values_stored(std::int32_t attribute, Edge_direction direction) const
  {
    const Cache& cache = m_caches[static_cast<std::size_t>(attribute)];
    return direction == Edge_direction::along ? cache.along_edge_values_stored
                                              : cache.against_edge_values_stored;
  }
  bool are_junction_values_time_aware(std::int32_t attribute) const
  {
    return m_caches[static_cast<std::size_t>(attribute)].junction_values_time_aware;
  }
  bool are_edge_values_time_aware(std::int32_t attribute) const
  {
    return m_caches[static_cast<std::size_t>(attribute)].edge_values_time_aware;
  }
  bool are_turn_values_time_aware(std::int32_t attribute) const
  {
    return m_caches[static_cast<std::size_t>(attribute)].turn_values_time_aware;
  }

  void set_attribute_parameter_value(std::int32_t attribute, const std::string& name,
                                     const Attribute_value& value);

private:
  using Owned = std::unique_ptr<Transportation_network_evaluator>;
  struct Cache {
    bool junction_values_stored = true;
    bool turn_values_stored = true;
    bool along_edge_values_stored = true;
    bool against_edge_values_stored = true;
    bool junction_values_time_aware = false;
    bool edge_values_time_aware = false;
    bool turn_values_time_aware = false;
    Owned junction_evaluator;
    Owned turn_evaluator;
    Owned along_edge_evaluator;
    Owned against_edge_evaluator;
    std::vector<Owned> source_evaluators;
    std::vector<Owned> against_source_evaluators;
  };
  // The per-source evaluator of an element's source; null for an element
  // without a source object.
  static Transportation_network_evaluator* source_evaluator_(const std::vector<Owned>& evaluators,
                                                             std::int32_t source_index);

  Memory_mapped_network_index::Network_index& m_index;
  std::vector<Cache> m_caches;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
