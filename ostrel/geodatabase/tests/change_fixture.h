// Shared by the change-query and local-edit tests: a geodatabase made by
// the creation path with a tracked point table, edits stamped at pinned
// hours of 2024-03-01 (one transaction per hour), replicas with their
// upload moments, and the edit histories of tests/data/change_model built
// through Table::insert, update and delete_rows, with the version
// snapshots the model script writes for them.
#pragma once

#include "catalog_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include "geometry/point.h"

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace change_test {

namespace gdb = Wexo_ostrel::Geodatabase;
using Wexo_ostrel::Common::Date_time;

inline Date_time at(int hour, int minute = 0)
{
  return storage_test::at(hour, minute);
}

// The hours of the model's fixed moments.
constexpr int acknowledged_hour = 12;
constexpr int upload_hour = 13;
constexpr int given_hour = 15;

struct Scenario_edit {
  int object;
  char kind;
  int hour;
};

// The edits of scenarios.csv in line order.
inline std::vector<Scenario_edit> scenario_edits()
{
  std::vector<Scenario_edit> edits;
  for (const std::string& line :
       storage_test::lines_of(storage_test::read_data_file("change_model/scenarios.csv"))) {
    if (line.empty() || line[0] == '#' || line.compare(0, 6, "object") == 0)
      continue;
    const std::size_t comma = line.find(',');
    const int object = std::stoi(line.substr(0, comma));
    std::istringstream words(line.substr(comma + 1));
    for (std::string edit; words >> edit;)
      edits.push_back({object, edit[0], std::stoi(edit.substr(1))});
  }
  return edits;
}

// The lines of a model file whose first column is the label, without it.
inline std::vector<std::string> model_lines(const std::string& file, const std::string& label)
{
  std::vector<std::string> found;
  for (const std::string& line :
       storage_test::lines_of(storage_test::read_data_file("change_model/" + file)))
    if (line.compare(0, label.size() + 1, label + ",") == 0)
      found.push_back(line.substr(label.size() + 1));
  return found;
}

// The objects of expected.csv for the replica, reference and kind.
inline std::set<int> expected_objects(const std::string& replica, int from, const std::string& kind)
{
  for (const std::string& line :
       model_lines("expected.csv", replica + "," + std::to_string(from) + "," + kind)) {
    std::set<int> objects;
    std::istringstream words(line);
    for (int object; words >> object;)
      objects.insert(object);
    return objects;
  }
  ADD_FAILURE() << "no expectation for " << replica << " " << from << " " << kind;
  return {};
}

class Change_test : public catalog_test::Catalog_test {
protected:
  void TearDown() override
  {
    if (db_)
      expect_sound_file();
    Catalog_test::TearDown();
  }

  // OBJECTID, NAME, GlobalID, a point SHAPE in WGS 84 and a nullable Depth.
  std::shared_ptr<gdb::Table> parcels(const std::string& name = "Parcels", bool tracked = true,
                                      bool attachments = false)
  {
    gdb::Table_definition definition;
    definition.set_name(name);
    definition.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                         gdb::Create_option::fail_existing);
    definition.add_field(
        gdb::Field_definition("NAME", gdb::Value_type::text, gdb::Field_definition::nullable, 50),
        gdb::Create_option::fail_existing);
    definition.add_field(gdb::Field_definition("GlobalID", gdb::Value_type::globalID, 0),
                         gdb::Create_option::fail_existing);
    definition.add_field(
        gdb::Field_definition("SHAPE", Wexo_ostrel::Geometry::Geometry::enum_point, 4326),
        gdb::Create_option::fail_existing);
    definition.add_field(gdb::Field_definition("Depth", gdb::Value_type::float64,
                                               gdb::Field_definition::nullable, 0),
                         gdb::Create_option::fail_existing);
    definition.set_change_tracked(tracked);
    if (attachments)
      definition.enable_attachments();
    return gdb::Details::Table_schema::create(db_, definition, gdb::Create_option::fail_existing);
  }

  // A per-replica replica of the tables with its upload moments; per
  // layer, the moments are the datasets'.
  void store_replica(const std::string& name, const Date_time& upload,
                     const Date_time& acknowledged, const std::vector<std::string>& tables,
                     gdb::Sync_model model = gdb::Sync_model::per_replica)
  {
    gdb::Sync_replica_definition replica;
    replica.set_name(name);
    replica.clear_change_tracking_();
    replica.replica_id = boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
    replica.replica_client_upload_gen = upload.to_unix_milliseconds();
    replica.replica_client_acknowledge_upload_gen = acknowledged.to_unix_milliseconds();
    for (const std::string& table : tables) {
      gdb::Sync_dataset_definition dataset;
      dataset.set_name(table);
      dataset.dataset_type = gdb::dataset_type_feature_class;
      if (model == gdb::Sync_model::per_layer) {
        dataset.layer_id = static_cast<std::int64_t>(replica.sync_datasets.size());
        // A dataset keeps its generations once it has synchronised.
        dataset.replica_server_gen = 1;
        dataset.replica_client_upload_gen = upload.to_unix_milliseconds();
        dataset.replica_client_acknowledge_upload_gen = acknowledged.to_unix_milliseconds();
      }
      replica.sync_datasets.push_back(dataset);
    }
    replica.sync_model = model;
    if (model == gdb::Sync_model::per_layer) {
      replica.replica_client_upload_gen = 0;
      replica.replica_client_acknowledge_upload_gen = 0;
    }
    catalog().create_item({gdb::Item_type::sync_replica_item_type, name}, replica, nullptr);
    catalog().update_replica_definition(replica);
  }
  void store_model_replica(const std::string& name)
  {
    store_replica(name, at(upload_hour), at(acknowledged_hour), {"Parcels"});
  }

  // One transaction whose versions are stamped at the moment.
  void edit_at(const Date_time& moment, const std::function<void()>& edits)
  {
    gdb::Sqlite_database& connection = storage_test::connection_of(db_);
    connection.set_last_upload_time(moment);
    std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
    transaction->start();
    edits();
    transaction->commit();
    connection.clear_last_upload_time();
  }

  // The model's histories through the table, hour by hour; the object
  // number of every row id comes back in object_of_.
  void build_model_histories(gdb::Table& table)
  {
    std::vector<Scenario_edit> edits = scenario_edits();
    std::stable_sort(
        edits.begin(), edits.end(),
        [](const Scenario_edit& a, const Scenario_edit& b) { return a.hour < b.hour; });
    std::map<int, long long> oid_of;
    for (std::size_t first = 0; first < edits.size();) {
      std::size_t last = first;
      while (last < edits.size() && edits[last].hour == edits[first].hour)
        ++last;
      edit_at(at(edits[first].hour), [&] {
        for (std::size_t i = first; i < last; ++i) {
          const Scenario_edit& edit = edits[i];
          const std::string name =
              "o" + std::to_string(edit.object) + "h" + std::to_string(edit.hour);
          if (edit.kind == 'i') {
            oid_of[edit.object] = table.insert(
                {{"NAME", name},
                 {"SHAPE", gdb::Row_value(std::make_shared<Wexo_ostrel::Geometry::Point>(
                               edit.object, edit.hour))}});
            object_of_[oid_of[edit.object]] = edit.object;
          } else if (edit.kind == 'u') {
            table.update(oid_of[edit.object], {{"NAME", name}});
          } else {
            table.delete_rows({oid_of[edit.object]});
          }
        }
      });
      first = last;
    }
  }

  // Every version of every row as "object,begin hour,end hour" (INF for a
  // current version), sorted. Each stored moment is checked against the
  // day number of its hour: SQLite's julianday() of the hour and the
  // millisecond formula agree with it within 1e-9 day.
  std::vector<std::string> snapshot(const std::string& table = "Parcels")
  {
    std::vector<std::string> versions;
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "select OBJECTID, gdb_from_date, gdb_to_date, julianday('2024-03-01'), "
                            "julianday('9999-12-31 23:59:59') from \"" +
                            table + "\"";
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(handle(), sql.c_str(), -1, &statement, nullptr));
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const long long oid = sqlite3_column_int64(statement, 0);
      const double day = sqlite3_column_double(statement, 3);
      const double infinite = sqlite3_column_double(statement, 4);
      auto hour_of = [&](double stored) {
        const long long hour = std::llround((stored - day) * 24);
        const double by_formula =
            static_cast<double>(at(static_cast<int>(hour)).to_unix_milliseconds()) / 86400000.0 +
            2440587.5;
        EXPECT_NEAR(by_formula, stored, 1e-9);
        EXPECT_NEAR(day + static_cast<double>(hour) / 24.0, stored, 1e-9);
        return std::to_string(hour);
      };
      const double to = sqlite3_column_double(statement, 2);
      const auto object = object_of_.find(oid);
      versions.push_back((object == object_of_.end() ? "id" + std::to_string(oid)
                                                     : std::to_string(object->second)) +
                         "," + hour_of(sqlite3_column_double(statement, 1)) + "," +
                         (to == infinite ? std::string("INF") : hour_of(to)));
    }
    sqlite3_finalize(statement);
    std::sort(versions.begin(), versions.end());
    return versions;
  }
  static std::vector<std::string> sorted(std::vector<std::string> lines)
  {
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // The object numbers of a cursor's rows.
  template <typename Cursor_t>
  std::set<int> objects_of(Cursor_t cursor)
  {
    std::set<int> objects;
    while (cursor.next()) {
      const auto found = object_of_.find(cursor.get_id());
      objects.insert(found == object_of_.end() ? -1 : found->second);
    }
    return objects;
  }
  std::set<long long> ids_of(const std::set<int>& objects)
  {
    std::set<long long> ids;
    for (const auto& entry : object_of_)
      if (objects.count(entry.second))
        ids.insert(entry.first);
    return ids;
  }

  std::map<long long, int> object_of_;
};

} // namespace change_test
