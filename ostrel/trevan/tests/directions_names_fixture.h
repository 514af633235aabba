// Shared by the field evaluator and road name tests: the generated town
// over feature classes that carry street-name field sets (two on the
// avenues, five on the streets, a composed set and a full-name field on
// the junctions),
// language fields, levels and an admin area, in a real geodatabase; the
// tests write the fields of the rows they use and hand-make the records
// of a route over them. Also small stand-ins for the evaluators the
// evaluators manager registers beside the names (source index, element
// id, length).
#pragma once

#include "traversal_fixture.h"

#include "directions_configuration.h"
#include "directions_evaluators.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace names_test {

using namespace route_test;
using Attribute = trevan::Directions_configuration::Attribute;
using Origin = trevan::Directions_configuration::Attribute_origin_type;
using Source_directions = Definition::Directions::Source_directions;
using Street_name_fields = Definition::Directions::Street_name_fields;
using Settings = trevan::Evaluators_manager::Evaluators_settings;

// The fields of street-name set i: PRE_i, PTYPE_i, NAME_i, SDIR_i,
// STYPE_i, HWY_i, LANG_i.
inline Street_name_fields name_set(int i)
{
  const std::string n = std::to_string(i);
  Street_name_fields fields;
  fields.prefix_direction_field_name = "PRE_" + n;
  fields.prefix_type_field_name = "PTYPE_" + n;
  fields.street_name_field_name = "NAME_" + n;
  fields.suffix_direction_field_name = "SDIR_" + n;
  fields.suffix_type_field_name = "STYPE_" + n;
  fields.highway_direction_field_name = "HWY_" + n;
  fields.language_field_name = "LANG_" + n;
  return fields;
}

inline std::vector<std::string> name_set_columns(int i)
{
  const Street_name_fields f = name_set(i);
  return {f.prefix_direction_field_name, f.prefix_type_field_name, f.street_name_field_name,
          f.suffix_direction_field_name, f.suffix_type_field_name, f.highway_direction_field_name,
          f.language_field_name};
}

// The avenues (source 0) with two name sets, the streets (source 1) with
// five, an admin area and level mappings, the junctions (source 2) with a
// composed name, a full name and a floor name.
inline std::vector<Source_directions> town_source_directions()
{
  std::vector<Source_directions> sources(3);
  sources[avenues].source_name = "Avenue_lines";
  for (int i = 0; i < 2; ++i)
    sources[avenues].street_name_fields.push_back(name_set(i));
  sources[streets].source_name = "Street_lines";
  sources[streets].admin_area_field_name = "ADMIN";
  for (int i = 0; i < 5; ++i)
    sources[streets].street_name_fields.push_back(name_set(i));
  sources[streets].field_mappings = {{"Level", "", "LEVEL_AL", "LEVEL_AG"},
                                     {"Small", "", "SMALL", "SMALL"},
                                     {"FromFloorName", "", "FLOOR", "FLOOR"}};
  // A junction's name composed of set 0, or read whole from its fifth
  // set. A full-name field makes that name index a read full name on
  // every source, so the streets' fifth names have an empty full name.
  sources[junctions].source_name = "Junction_points";
  sources[junctions].street_name_fields.resize(5);
  sources[junctions].street_name_fields[0] = name_set(0);
  sources[junctions].street_name_fields[4].full_name_field_name = "FULL";
  sources[junctions].field_mappings = {{"FromFloorName", "FLOOR", "", ""}};
  return sources;
}

// Answers a record's length from its first edge cost.
class Record_length_evaluator : public trevan::Traversal_result_access_evaluator {
public:
  Record_length_evaluator() : Traversal_result_access_evaluator("LENGTH", gdb::Value_type::float64)
  {
  }
  void get_edge_info(std::int32_t record, double& value) const override
  {
    value = traversal_result_().get_record(record).edge_costs.at(0);
  }
  using Traversal_result_access_evaluator::get_edge_info;
};

// Source indexes of a record's edge, of an adjacent edge and of the
// to-junction; counts the junction questions and can fail the next one.
class Source_index_evaluator : public trevan::Traversal_result_access_evaluator {
public:
  Source_index_evaluator() : Traversal_result_access_evaluator("SID", gdb::Value_type::int32) {}
  void get_edge_info(std::int32_t record, std::int32_t& value) const override
  {
    value = traversal_result_().get_record(record).edge_source.source_object.source_index;
  }
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::int32_t& value) const override
  {
    value = traversal_result_().get_adjacent_edge_source_info(record, adjacent).source_index;
  }
  void get_to_junction_info(std::int32_t record, std::int32_t& value) const override
  {
    ++junction_questions;
    if (fail_next_junction) {
      fail_next_junction = false;
      throw std::runtime_error("junction unreadable");
    }
    value = traversal_result_().get_record(record).junction_source.source_index;
  }
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;
  using Traversal_result_access_evaluator::get_to_junction_info;

  mutable int junction_questions = 0;
  mutable bool fail_next_junction = false;
};

// Element ids of a record's edge and of an adjacent edge.
class Element_id_evaluator : public trevan::Traversal_result_access_evaluator {
public:
  Element_id_evaluator() : Traversal_result_access_evaluator("EID", gdb::Value_type::int64) {}
  void get_edge_info(std::int32_t record, std::int64_t& value) const override
  {
    value = traversal_result_().get_record(record).edge.eid;
  }
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent,
                         std::int64_t& value) const override
  {
    value = traversal_result_().get_adjacent_edge_element_info(record, adjacent).eid;
  }
  using Traversal_result_access_evaluator::get_adjacent_info;
  using Traversal_result_access_evaluator::get_edge_info;
};

class Directions_names_test : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    create_lines("Avenue_lines", 2, {}, false);
    create_lines("Street_lines", 5,
                 {{"ADMIN", gdb::Value_type::text},
                  {"LEVEL_AL", gdb::Value_type::int32},
                  {"LEVEL_AG", gdb::Value_type::int32},
                  {"SMALL", gdb::Value_type::int16},
                  {"FLOOR", gdb::Value_type::text}},
                 true);
    gdb::Table_definition points = storage_test::feature_class("Junction_points", false, 513);
    for (const std::string& column : name_set_columns(0))
      add_field(points, column, gdb::Value_type::text);
    add_field(points, "FULL", gdb::Value_type::text);
    add_field(points, "FLOOR", gdb::Value_type::text);
    auto corners =
        gdb::Details::Table_schema::create(db_, points, gdb::Create_option::fail_existing);
    for (int k = 1; k <= 30; ++k)
      corners->insert({{"NAME", "junction " + std::to_string(k)}});
    Definition::Directions directions;
    directions.source_directions = town_source_directions();
    town_ = open_town(town_over_tables("Names_town", directions));
    view_ = std::make_unique<View>(town_, 3, &restrictions_);
    traversal_ = std::make_unique<Traversal_result>(*view_);
  }
  void TearDown() override
  {
    traversal_.reset();
    view_.reset();
    town_.reset();
    Route_network_test::TearDown();
  }

  // Writes fields of one row: column to SQL literal ('text', 3, NULL).
  void set_row(const std::string& table, std::int64_t object_id,
               const std::map<std::string, std::string>& values)
  {
    std::string assignments;
    for (const auto& value : values)
      assignments += (assignments.empty() ? "\"" : ", \"") + value.first + "\" = " + value.second;
    db_->execute_sql_("UPDATE \"" + table + "\" SET " + assignments +
                      " WHERE OBJECTID = " + std::to_string(object_id));
  }
  // Name set i of a street or avenue row: "N|Main|St" sets PRE_i, NAME_i
  // and STYPE_i from the parts (empty parts are left null); a fourth
  // part is the language.
  void set_name(const std::string& table, std::int64_t object_id, int i, const std::string& text)
  {
    std::vector<std::string> parts{""};
    for (char c : text)
      if (c == '|')
        parts.emplace_back();
      else
        parts.back() += c;
    const std::vector<std::string> columns = name_set_columns(i);
    const int targets[] = {0, 2, 4, 6};
    std::map<std::string, std::string> values;
    for (std::size_t p = 0; p < parts.size() && p < 4; ++p)
      if (!parts[p].empty())
        values[columns[static_cast<std::size_t>(targets[p])]] = "'" + parts[p] + "'";
    if (!values.empty())
      set_row(table, object_id, values);
  }

  // Street k runs along its digitized direction from junction k to k + 1.
  static Record street(std::int64_t object_id, double length = 100.0, bool along = true)
  {
    Record record;
    record.edge = {2 * (380 + object_id) - 1, 0.0, 1.0};
    record.edge_source = {{streets, object_id}, along ? 0.0 : 1.0, along ? 1.0 : 0.0};
    record.junction = object_id + 1;
    record.junction_source = {junctions, object_id + 1};
    record.edge_costs = {length};
    return record;
  }
  static Record avenue(std::int64_t object_id, double length = 100.0)
  {
    Record record;
    record.edge = {100000 + object_id, 0.0, 1.0};
    record.edge_source = {{avenues, object_id}, 0.0, 1.0};
    record.edge_costs = {length};
    return record;
  }
  // A record of no edge (a junction or turn of the path).
  static Record no_edge()
  {
    Record record;
    record.edge_source = {{-1, -1}, -1.0, -1.0};
    record.edge_costs = {0.0};
    return record;
  }

  // Routes with a record each asks for that it does not have: past the
  // last (a maneuver that ends the route), before the first, on no record.
  struct Outside_record {
    std::vector<Record> records;
    std::int32_t record;
  };
  static std::vector<Outside_record> records_outside_the_route()
  {
    return {{{street(4), street(4)}, 2}, {{street(4), street(4)}, 3}, {{street(4)}, -1}, {{}, 0}};
  }

  // The route the evaluators read from now on.
  Settings route(const std::vector<Record>& records)
  {
    traversal_->start_editing({"Minutes"});
    for (const Record& record : records)
      traversal_->add_record(record);
    traversal_->stop_editing({1.0});
    return Settings{*traversal_};
  }

  // NAME, ALT_NAME, ALT_NAME2 ... up to the count, as the built-in styles
  // list them.
  static std::vector<Attribute> name_attributes(int count)
  {
    std::vector<Attribute> attributes{Attribute("NAME", "")};
    for (int i = 1; i < count; ++i)
      attributes.emplace_back(i == 1 ? std::string("ALT_NAME") : "ALT_NAME" + std::to_string(i),
                              "");
    return attributes;
  }

  std::vector<std::int32_t> restrictions_{network_test::oneway};
  std::shared_ptr<Network> town_;
  std::unique_ptr<View> view_;
  std::unique_ptr<Traversal_result> traversal_;

private:
  static void add_field(gdb::Table_definition& definition, const std::string& name,
                        gdb::Value_type type)
  {
    definition.add_field(gdb::Field_definition(name, type, gdb::Field_definition::nullable,
                                               type == gdb::Value_type::text ? 50 : 0),
                         gdb::Create_option::fail_existing);
  }

  void create_lines(const std::string& name, int name_sets,
                    const std::vector<std::pair<std::string, gdb::Value_type>>& extra,
                    bool streets_table)
  {
    gdb::Table_definition definition = storage_test::feature_class(name, false);
    for (int i = 0; i < name_sets; ++i)
      for (const std::string& column : name_set_columns(i))
        add_field(definition, column, gdb::Value_type::text);
    for (const auto& field : extra)
      add_field(definition, field.first, field.second);
    auto table =
        gdb::Details::Table_schema::create(db_, definition, gdb::Create_option::fail_existing);
    for (int k = 1; k <= 25; ++k)
      table->insert({{"SHAPE", town_line(k, streets_table)}});
  }
};

} // namespace names_test
