// Shared by the sync exchange tests: a replica geodatabase made by the
// creation path, its tracked tables loaded at a moment before the last
// acknowledged upload (so that only later edits are local changes), a
// stored replica definition, and delta databases built the way the
// service's arrive: the four system tables, one changed-dataset row per
// table and delta tables filled by plain SQL.
#pragma once

#include "catalog_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/delta_database.h"
#include "geodatabase/sync_exchange.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include "geometry/point.h"

#include <boost/uuid/string_generator.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sync_test {

namespace gdb = Wexo_ostrel::Geodatabase;
using Wexo_ostrel::Common::Date_time;

// {N0000000-0000-4000-8000-000000000000} for a small number N.
inline boost::uuids::uuid guid(int n)
{
  return boost::uuids::string_generator()("{" + std::to_string(10000000 + n) +
                                          "-0000-4000-8000-000000000000}");
}
inline std::string guid_text(int n)
{
  return "{" + std::to_string(10000000 + n) + "-0000-4000-8000-000000000000}";
}

inline Date_time minutes_ago(int minutes)
{
  return Date_time(std::chrono::milliseconds(Date_time::now().to_unix_milliseconds() -
                                             static_cast<std::int64_t>(minutes) * 60000));
}

class Sync_exchange_test : public catalog_test::Catalog_test {
protected:
  void SetUp() override
  {
    Catalog_test::SetUp();
    loaded_ = minutes_ago(120);
    acknowledged_ = minutes_ago(60);
  }
  void TearDown() override
  {
    delta_.reset();
    Catalog_test::TearDown();
  }

  // OBJECTID, NAME, GlobalID, a non-nullable Code and a point SHAPE in
  // WGS 84 (none when not shaped: new rows then go in one statement);
  // editor tracking on Creator, Created, Editor, Edited when asked.
  static gdb::Table_definition wells(const std::string& name, bool tracked = true,
                                     bool editor_tracking = false, bool shaped = true)
  {
    using gdb::Field_definition;
    using gdb::Value_type;
    gdb::Table_definition definition;
    definition.set_name(name);
    definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                         gdb::Create_option::fail_existing);
    definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                         gdb::Create_option::fail_existing);
    definition.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                         gdb::Create_option::fail_existing);
    definition.add_field(
        Field_definition("Code", Value_type::int32, Field_definition::not_nullable, 0),
        gdb::Create_option::fail_existing);
    if (shaped)
      definition.add_field(
          Field_definition("SHAPE", Wexo_ostrel::Geometry::Geometry::enum_point, 4326),
          gdb::Create_option::fail_existing);
    if (editor_tracking)
      definition.enable_editor_tracking("Creator", "Created", "Editor", "Edited");
    definition.set_change_tracked(tracked);
    return definition;
  }
  // OBJECTID, GlobalID and a nullable column of every other kind a delta
  // carries but geometry: Small, Medium, Large, Other (a GUID), Single,
  // Double, Stamp, Label (text of 20) and Bytes.
  static gdb::Table_definition typed_table(const std::string& name)
  {
    using gdb::Field_definition;
    using gdb::Value_type;
    gdb::Table_definition typed;
    typed.set_name(name);
    typed.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                    gdb::Create_option::fail_existing);
    typed.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                    gdb::Create_option::fail_existing);
    const struct {
      const char* name;
      Value_type type;
    } columns[] = {{"Small", Value_type::int16},    {"Medium", Value_type::int32},
                   {"Large", Value_type::int64},    {"Other", Value_type::GUID},
                   {"Single", Value_type::float32}, {"Double", Value_type::float64},
                   {"Stamp", Value_type::date},     {"Label", Value_type::text},
                   {"Bytes", Value_type::blob}};
    for (const auto& column : columns)
      typed.add_field(Field_definition(column.name, column.type, Field_definition::nullable,
                                       column.type == Value_type::text ? 20 : 0),
                      gdb::Create_option::fail_existing);
    return typed;
  }
  std::shared_ptr<gdb::Table> create(gdb::Table_definition definition)
  {
    return gdb::Details::Table_schema::create(db_, definition, gdb::Create_option::fail_existing);
  }

  // Rows (GUID number, name, code) loaded before the acknowledged upload.
  void load(const std::string& table, const std::vector<std::pair<int, std::string>>& rows)
  {
    at(loaded_, [&] {
      std::shared_ptr<gdb::Table> opened = db_->open<gdb::Table>(table);
      const bool shaped = !opened->describe().get_field_name(gdb::Value_type::geometry).empty();
      for (const auto& [n, name] : rows) {
        gdb::Row_values values = row(n, name, n);
        if (!shaped)
          values.erase("SHAPE");
        opened->insert(values);
      }
    });
  }
  static gdb::Row_values row(int n, const std::string& name, int code)
  {
    return {{"NAME", gdb::Row_value(name)},
            {"GlobalID", gdb::Row_value(guid(n))},
            {"Code", gdb::Row_value(code)},
            {"SHAPE", gdb::Row_value(std::shared_ptr<Wexo_ostrel::Geometry::Geometry>(
                          std::make_shared<Wexo_ostrel::Geometry::Point>(n, n)))}};
  }
  // One transaction with the clock pinned at the moment.
  template <typename Work>
  void at(const Date_time& moment, Work work)
  {
    gdb::Sqlite_database& connection = storage_test::connection_of(db_);
    connection.set_last_upload_time(moment);
    std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
    transaction->start();
    work();
    transaction->commit();
    connection.clear_last_upload_time();
  }
  template <typename Work>
  void now(Work work)
  {
    std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
    transaction->start();
    work();
    transaction->commit();
  }

  // A replica over the tables with the acknowledged upload stored (per
  // layer: on each dataset); layer ids count from 0.
  gdb::Sync_replica_definition store_replica(const std::vector<std::string>& tables,
                                             gdb::Sync_model model = gdb::Sync_model::per_replica)
  {
    gdb::Sync_replica_definition replica;
    replica.set_name("Field");
    replica.clear_change_tracking_();
    replica.replica_id = replica_id();
    replica.sync_model = model;
    replica.replica_server_gen = 7;
    replica.replica_client_upload_gen = acknowledged_.to_unix_milliseconds();
    replica.replica_client_acknowledge_upload_gen = acknowledged_.to_unix_milliseconds();
    std::int64_t layer = 0;
    for (const std::string& table : tables) {
      gdb::Sync_dataset_definition dataset;
      dataset.set_name(table);
      dataset.dataset_type = gdb::dataset_type_feature_class;
      dataset.layer_id = layer++;
      dataset.replica_server_gen = 3;
      dataset.replica_client_upload_gen = acknowledged_.to_unix_milliseconds();
      dataset.replica_client_acknowledge_upload_gen = acknowledged_.to_unix_milliseconds();
      replica.sync_datasets.push_back(dataset);
    }
    catalog().create_item({gdb::Item_type::sync_replica_item_type, "Field"}, replica, nullptr);
    catalog().update_replica_definition(replica);
    gdb::Sync_replica_definition stored;
    catalog().get_replica_definition(stored);
    return stored;
  }
  static boost::uuids::uuid replica_id()
  {
    return boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
  }

  // A new delta file with its system tables and replica row.
  void new_delta(const std::string& file = "delta.geodatabase", std::int64_t server_gen = 9)
  {
    delta_ = gdb::create_database(path(file));
    delta_catalog_ = std::make_unique<gdb::Catalog_delta_dataset>();
    delta_catalog_->create_delta_dataset_tables(delta_);
    delta_catalog_->create_data_changes_item(replica_id(), server_gen);
  }
  // Applies the delta as the sync does: inside a transaction of the
  // caller's, committed unless the apply throws (then aborted, and the
  // exception passed on).
  void apply(gdb::Sync_replica_definition& replica, std::vector<gdb::Sync_error>& errors)
  {
    std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
    transaction->start();
    try {
      gdb::copy_delta_tables(db_, replica, delta_, delta_catalog_, Date_time::now(), errors);
    } catch (...) {
      transaction->abort();
      throw;
    }
    transaction->commit();
  }
  // A changed dataset of the delta for a replica table, with its delta
  // tables of the kinds given, empty; the id comes back.
  std::int64_t
  changed_dataset(const std::string& table, std::int64_t layer_id, std::int64_t server_gen,
                  const std::vector<gdb::DataChangesDelta_type>& kinds,
                  gdb::DataChangesDatasets_type type = gdb::DataChangesDatasets_type::feature_class)
  {
    const gdb::Table_definition definition = db_->describe<gdb::Table>(table);
    const std::int64_t id =
        delta_catalog_->create_changes_dataset_item(definition, layer_id, server_gen, type);
    for (gdb::DataChangesDelta_type kind : kinds) {
      const gdb::Table_definition delta = gdb::create_delta_table(
          delta_, definition, gdb::get_fields_to_copy(definition, false, false), id, kind);
      delta_catalog_->create_delta_table_item(id, delta.get_name(), kind);
    }
    return id;
  }
  // A delta row (OBJECTID, NAME, GlobalID, Code; SHAPE null).
  void delta_row(const std::string& delta_table, long long oid, int n, const std::string& name,
                 const std::string& code)
  {
    delta_->execute_sql_("insert into " + delta_table +
                         " (OBJECTID, NAME, GlobalID, Code) values (" + std::to_string(oid) +
                         ", '" + name + "', '" + guid_text(n) + "', " + code + ")");
  }
  void delta_delete(const std::string& delta_table, long long oid, int n)
  {
    delta_->execute_sql_("insert into " + delta_table + " (OBJECTID, GlobalID) values (" +
                         std::to_string(oid) + ", '" + guid_text(n) + "')");
  }
  std::vector<std::string> delta_rows(const std::string& sql) const
  {
    return storage_test::rows_of(storage_test::connection_of(delta_).handle(), sql);
  }
  // Current rows: object id, name, code, GUID number.
  std::vector<std::string> current(const std::string& table) const
  {
    return rows("select OBJECTID, NAME, Code, cast(substr(GlobalID, 2, 8) as integer) - 10000000 "
                "from " +
                table + "_evw order by OBJECTID");
  }
  std::string generator(const std::string& table) const
  {
    return value("select g.base_id from GDB_RowIDGenerators g join GDB_TableRegistry r on "
                 "r.registration_id = g.registration_id where r.table_name = '" +
                 table + "'");
  }
  bool has_changes(const std::string& table)
  {
    return db_->open<gdb::Table>(table)->has_changes(
        gdb::Difference_from::last_acknowledged_upload);
  }

  Date_time loaded_;
  Date_time acknowledged_;
  std::shared_ptr<gdb::Database> delta_;
  std::unique_ptr<gdb::Catalog_delta_dataset> delta_catalog_;
};

} // namespace sync_test
