// Shared by the traversal result and route shape tests: the generated
// town whose sources are real feature classes with names and geometries.
#pragma once

#include "route_network_fixture.h"

#include "traversal_result.h"

#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/polyline.h"

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace route_test {

using trevan::Details::Traversal_result;
using View = gdb::Transportation_network_view;
using Record = Traversal_result::Traversal_result_record;

// The statements run on the connection while the action runs that the
// filter keeps.
inline std::vector<std::string>
traced_statements(sqlite3* connection, const std::function<bool(const std::string&)>& keep,
                  const std::function<void()>& action)
{
  // SQLite hands its callback one untyped pointer, and a lambda passed as a C function pointer
  // can't capture, so the filter and the collected list travel together in this struct. The filter
  // is held by reference, which is enough as the struct lives no longer than the call.
  struct Trace {
    const std::function<bool(const std::string&)>& keep;
    std::vector<std::string> statements;
  } trace{keep, {}};
  // A connection has one trace callback, so this replaces any set before. SQLite passes the
  // statement's text as prepared: a bound value shows as its placeholder, and the filters can
  // match an id only where it is written into the SQL.
  sqlite3_trace_v2(
      connection, SQLITE_TRACE_STMT,
      [](unsigned, void* context, void*, void* text) {
        auto& t = *static_cast<Trace*>(context);
        const std::string sql = static_cast<const char*>(text);
        if (t.keep(sql))
          t.statements.push_back(sql);
        return 0;
      },
      &trace);
  action();
  // The callback holds the address of the local trace, so it must be removed before returning; a
  // later statement would otherwise write through a dangling pointer.
  sqlite3_trace_v2(connection, 0, nullptr, nullptr);
  return trace.statements;
}

// Those that select by an id list or a single id.
inline std::vector<std::string> id_statements(sqlite3* connection,
                                              const std::function<void()>& action)
{
  return traced_statements(
      connection,
      [](const std::string& sql) {
        // The first form is a batch over an id list, the second a read of one row. The tests tell
        // them apart by the same texts, so a change in how the SQL is spelled must be followed in
        // both places.
        return sql.find("\"OBJECTID\" IN (") != std::string::npos ||
               sql.find("\"OBJECTID\" = ") != std::string::npos;
      },
      action);
}

// Street k runs from (100 k, 0) to (100 k + 100, 0); avenue k from
// (100 k, 0) up 200.
inline std::shared_ptr<Wexo_ostrel::Geometry::Geometry> town_line(int k, bool street)
{
  // Street 20 runs from x = 2000 to 2100, so a cut from 0.25 to 0.75 of it ends at x = 2025 and
  // 2075.
  auto line = std::make_shared<Wexo_ostrel::Geometry::Polyline>();
  line->start_path(100.0 * k, 0.0);
  if (street)
    line->line_to(100.0 * k + 100.0, 0.0);
  else
    line->line_to(100.0 * k, 200.0);
  return line;
}

// The town over the feature classes Avenue_lines, Street_lines and
// Junction_points, with the directions settings given.
inline Definition town_over_tables(const std::string& name,
                                   const Definition::Directions& directions)
{
  const Definition town = network_test::town_definition();
  // Whatever is neither Avenues nor Streets maps to the junction table, an empty name included.
  const auto renamed = [](const std::string& source) {
    return source == "Avenues"   ? std::string("Avenue_lines")
           : source == "Streets" ? std::string("Street_lines")
                                 : std::string("Junction_points");
  };
  Definition definition;
  definition.set_name(name);
  for (auto source : town.get_sources()) {
    source.name = renamed(source.name);
    definition.add_source(source);
  }
  for (const auto& attribute : town.get_attributes())
    definition.add_attribute(attribute);
  for (auto assignment : town.get_assignments()) {
    // An assignment without a source keeps its empty name; renamed would tie it to
    // Junction_points.
    if (!assignment.source_name.empty())
      assignment.source_name = renamed(assignment.source_name);
    definition.add_assignment(assignment);
  }
  definition.set_traffic_data(town.get_traffic_data());
  definition.set_directions(directions);
  return definition;
}

// The town's lines as above; street 3 has no name.
class Traversal_results : public Route_network_test {
protected:
  void SetUp() override
  {
    Route_network_test::SetUp();
    for (const char* name : {"Avenue_lines", "Street_lines"}) {
      gdb::Table_definition definition = storage_test::feature_class(name, false);
      auto table =
          gdb::Details::Table_schema::create(db_, definition, gdb::Create_option::fail_existing);
      const bool streets_table = std::string(name) == "Street_lines";
      // Rows go into a fresh table in order of k, so the tests can take k as the object id and
      // expect "street 20" under id 20.
      for (int k = 1; k <= 25; ++k) {
        gdb::Row_values values{{"SHAPE", town_line(k, streets_table)}};
        // Leaving the field out stores a null name, which the tests expect to read back as empty
        // text.
        if (!(streets_table && k == 3))
          values["NAME"] = std::string(streets_table ? "street " : "avenue ") + std::to_string(k);
        table->insert(values);
      }
    }
    gdb::Table_definition points = storage_test::feature_class("Junction_points", false, 513);
    auto junction_table =
        gdb::Details::Table_schema::create(db_, points, gdb::Create_option::fail_existing);
    junction_table->insert({{"NAME", "junction 1"}});
    town_ = open_town(renamed_town());
    // The view gets the address of restrictions_, not a list of its own, so that member has to
    // stay in place while the view is in use.
    view_ = std::make_unique<View>(town_, 3, &restrictions_);
  }
  void TearDown() override
  {
    // Released in the reverse of the order SetUp built them: the view over the network, the
    // network, then what the base class holds.
    view_.reset();
    town_.reset();
    Route_network_test::TearDown();
  }

  // The town over those tables; directions read the features' names, so
  // the batches read them too.
  static Definition renamed_town()
  {
    Definition::Directions directions;
    for (const char* source : {"Avenue_lines", "Street_lines", "Junction_points"}) {
      Definition::Directions::Source_directions names;
      names.source_name = source;
      Definition::Directions::Street_name_fields fields;
      fields.full_name_field_name = "NAME";
      names.street_name_fields.push_back(fields);
      directions.source_directions.push_back(names);
    }
    return town_over_tables("Town_tables", directions);
  }

  static Record street_record(std::int64_t object_id, std::int64_t junction = View::null_eid)
  {
    Record record;
    // Streets follow the 380 avenues, and edge n has the directed ids 2n - 1 along its line and 2n
    // against it. Street 2 is edge 382, so its record gets 763, and 764 is the same street driven
    // the other way.
    record.edge = {2 * (380 + object_id) - 1, 0.0, 1.0};
    record.edge_source = {{streets, object_id}, 0.0, 1.0};
    record.junction = junction;
    return record;
  }

  std::vector<std::string> traced(const std::function<void()>& action)
  {
    return id_statements(handle(), action);
  }

  static std::string text_of(const gdb::Row_value& value)
  {
    return static_cast<std::string>(value);
  }

  // Declared ahead of view_, which points to it: members are destroyed in reverse order, so the
  // list outlives the view.
  std::vector<std::int32_t> restrictions_{network_test::oneway};
  std::shared_ptr<Network> town_;
  std::unique_ptr<View> view_;
};

} // namespace route_test
