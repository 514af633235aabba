// The evaluators manager over the generated town with a leg made of
// hand-made records: the town opened with the directions settings given,
// a two-stop route on one street, and reads of the manager's keys. Shared
// by the evaluators' tests and the recognizers run over real evaluators.
#pragma once

#include "directions_names_fixture.h"

#include "directions_evaluators.h"
#include "recognition_data.h"

#include "trevan/route_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace evaluators_test {

using namespace names_test;
using trevan::Evaluators_manager;
using trevan::Recognition_data;
using Style = trevan::Directions_configuration::Style;
using Fact = trevan::Directions_configuration::Fact;
using Units = Definition::Attribute_units;

// Costs of the records the tests make, in the order the traversal
// result is edited with: Minutes (the time), TravelTime (made a length
// in metres).
inline const std::vector<std::string> leg_attributes{"Minutes", "TravelTime"};

class Directions_evaluators_test : public Directions_names_test {
protected:
  // The town over the names tables, TravelTime a length in metres, with
  // the directions settings given.
  std::shared_ptr<Network> evaluators_town(const std::string& name,
                                           Definition::Directions directions,
                                           Units length_units = Units::meters)
  {
    directions.source_directions = town_source_directions();
    const Definition tables = town_over_tables(name, directions);
    Definition definition;
    definition.set_name(name);
    for (const auto& source : tables.get_sources())
      definition.add_source(source);
    for (auto attribute : tables.get_attributes()) {
      if (attribute.name == "TravelTime")
        attribute.units = length_units;
      definition.add_attribute(attribute);
    }
    for (const auto& assignment : tables.get_assignments())
      definition.add_assignment(assignment);
    definition.set_traffic_data(tables.get_traffic_data());
    definition.set_directions(directions);
    return open_town(definition);
  }

  static Definition::Directions length_directions(const std::string& length = "TravelTime",
                                                  const std::string& road_class = "")
  {
    Definition::Directions directions;
    directions.length_attribute_name = length;
    directions.road_class_attribute_name = road_class;
    return directions;
  }

  static Style plain_style()
  {
    Style style;
    style.network.attributes = {Attribute("LENGTH", ""), Attribute("TIME", ""),
                                Attribute("NAME", "")};
    return style;
  }

  // Two stops on street 20, from stop 0 to stop 1, route order 0, 1.
  static trevan::Route_settings two_stops()
  {
    trevan::Route_settings settings;
    settings.m_impedance_attribute_name = "Minutes";
    settings.m_output_lines = trevan::Route_shape_type::none;
    settings.m_stops = {located_stop(streets, 20, 0.25), located_stop(streets, 20, 0.75)};
    settings.m_stops[0].m_name = "From";
    settings.m_stops[1].m_name = "To";
    return settings;
  }

  void open(const Definition::Directions& directions, Units length_units = Units::meters)
  {
    traversal_.reset();
    view_.reset();
    network_ = evaluators_town("Evaluators_town", directions, length_units);
    view_ = std::make_unique<View>(network_, 3, &restrictions_);
    traversal_ = std::make_unique<Traversal_result>(*view_);
  }

  // A street record with its minutes and metres.
  static Record leg_street(std::int64_t object_id, double minutes, double metres)
  {
    Record record = street(object_id);
    record.edge_costs = {minutes, metres};
    record.junction_costs = {0.0, 0.0};
    return record;
  }
  static Record leg_no_edge()
  {
    Record record = no_edge();
    record.edge_costs = {0.0, 0.0};
    record.junction_costs = {0.0, 0.0};
    return record;
  }

  void edit(const std::vector<Record>& records)
  {
    traversal_->start_editing(leg_attributes);
    for (const Record& record : records)
      traversal_->add_record(record);
    traversal_->stop_editing({0.0, 0.0});
  }

  Recognition_data::Evaluator_base& key(const std::string& name) const
  {
    const Recognition_data::Evaluators& evaluators = manager_->get_evaluators();
    for (auto it = evaluators.rbegin(); it != evaluators.rend(); ++it)
      if (it->get().get_name() == name)
        return it->get();
    throw std::logic_error("no evaluator " + name);
  }
  std::set<std::string> keys() const
  {
    std::set<std::string> names;
    for (const auto& reference : manager_->get_evaluators())
      names.insert(reference.get().get_name());
    return names;
  }

  template <class T>
  T edge(const std::string& name, std::int32_t record, T value = T()) const
  {
    key(name).get_edge_info(record, value);
    return value;
  }
  template <class T>
  T stop(const std::string& name, std::int32_t stop_index, T value = T()) const
  {
    key(name).get_stop_info(stop_index, value);
    return value;
  }

  std::shared_ptr<Network> network_;
  std::unique_ptr<Evaluators_manager> manager_;
};

} // namespace evaluators_test
