// Delta files as the service writes them, built by committed SQL scripts
// (tests/data/delta_apply, with system_tables.sql of delta_database) rather
// than by this library's delta writer, applied to a replica made by the
// creation path with edits through the edit views. What the replica holds
// afterwards (current rows, id generators, server generations, sync errors,
// local changes) is compared whole with the expected text committed beside
// each script, so a reader mistake on a foreign file shows as a diff.
#include "sync_exchange_fixture.h"

#include "geodatabase/sync_utility.h"

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

using namespace sync_test;

namespace {

struct Script_case {
  const char* script; // rows of the case, after wells_delta_tables.sql
  gdb::Sync_model model;
  const char* untracked; // a replica table without change tracking, or ""
};

const Script_case script_cases[] = {
    {"mixed_rows", gdb::Sync_model::per_replica, ""},
    {"snapshot_rows", gdb::Sync_model::per_replica, ""},
    {"per_layer_rows", gdb::Sync_model::per_layer, "Pumps"},
};

class Sync_delta_scripts : public Sync_exchange_test,
                           public ::testing::WithParamInterface<Script_case> {
protected:
  static constexpr const char* tables_[] = {"Wells", "Pumps", "Pipes"};

  // OBJECTID, NAME, GlobalID and a non-nullable Code: the layout of the
  // scripts' delta tables.
  static gdb::Table_definition plain_table(const std::string& name, bool tracked)
  {
    using gdb::Field_definition;
    using gdb::Value_type;
    gdb::Table_definition definition;
    definition.set_name(name);
    const Field_definition fields[] = {
        Field_definition("OBJECTID", Value_type::OID, 0),
        Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
        Field_definition("GlobalID", Value_type::globalID, 0),
        Field_definition("Code", Value_type::int32, Field_definition::not_nullable, 0)};
    for (const Field_definition& field : fields)
      definition.add_field(field, gdb::Create_option::fail_existing);
    definition.set_change_tracked(tracked);
    return definition;
  }
  // Rows (GUID number, name; the code is the number) loaded before the
  // last acknowledged upload.
  void load_plain(const std::string& table, const std::vector<std::pair<int, std::string>>& rows)
  {
    at(loaded_, [&] {
      std::shared_ptr<gdb::Table> opened = db_->open<gdb::Table>(table);
      for (const auto& [n, name] : rows)
        opened->insert({{"NAME", gdb::Row_value(name)},
                        {"GlobalID", gdb::Row_value(guid(n))},
                        {"Code", gdb::Row_value(n)}});
    });
  }
  // Wells holds rows 1 to 3 from before the last acknowledged upload, the
  // third edited since (a pending edit), and its id generator stands at
  // 50; Pumps and Pipes hold one row each.
  gdb::Sync_replica_definition make_replica(const Script_case& c)
  {
    for (const char* table : tables_)
      create(plain_table(table, std::string(table) != c.untracked));
    load_plain("Wells", {{1, "a"}, {2, "b"}, {3, "c"}});
    load_plain("Pumps", {{51, "p"}});
    load_plain("Pipes", {{61, "q"}});
    gdb::Sync_replica_definition replica =
        store_replica({tables_[0], tables_[1], tables_[2]}, c.model);
    now([&] { db_->open<gdb::Table>("Wells")->update(3, {{"NAME", gdb::Row_value("local")}}); });
    db_->execute_sql_("update GDB_RowIDGenerators set base_id = 50 where registration_id = "
                      "(select registration_id from GDB_TableRegistry where table_name = 'Wells')");
    return replica;
  }
  // The delta file: a new geodatabase, then the scripts run on its own
  // connection (the catalog's triggers call this library's SQL functions,
  // which the plain sqlite3 shell lacks).
  void build_delta(const std::string& script)
  {
    delta_ = gdb::create_database(path("delta.geodatabase"));
    sqlite3* handle = storage_test::connection_of(delta_).handle();
    const std::vector<std::string> files = {"delta_database/system_tables.sql",
                                            "delta_apply/wells_delta_tables.sql",
                                            "delta_apply/" + script + ".sql"};
    for (const std::string& file : files) {
      char* message = nullptr;
      const int status = sqlite3_exec(handle, storage_test::read_data_file(file).c_str(), nullptr,
                                      nullptr, &message);
      ASSERT_EQ(SQLITE_OK, status) << file << ": " << (message ? message : "");
    }
    delta_catalog_ = std::make_unique<gdb::Catalog_delta_dataset>();
    delta_catalog_->open_catalog_delta_dataset(delta_);
  }
  std::string outcome(const gdb::Sync_replica_definition& replica,
                      const std::vector<gdb::Sync_error>& errors, const char* untracked)
  {
    std::string text;
    for (const char* table : tables_) {
      const bool tracked = std::string(table) != untracked;
      text += std::string(table) + " rows\n";
      for (const std::string& row :
           rows("select OBJECTID, NAME, Code, cast(substr(GlobalID, 2, 8) as integer) - 10000000 "
                "from " +
                std::string(table) + (tracked ? "_evw" : "") + " order by OBJECTID"))
        text += row + "\n";
      text += std::string(table) + " generator " + generator(table) + "\n";
      if (!tracked)
        continue;
      std::shared_ptr<gdb::Table> opened = db_->open<gdb::Table>(table);
      const auto since = gdb::Difference_from::last_acknowledged_upload;
      text += std::string(table) + " local inserts " +
              std::to_string(opened->get_inserted_rows_count(since)) + " updates " +
              std::to_string(opened->get_changed_rows_count(since)) + " deletes " +
              std::to_string(opened->get_deleted_rows_count(since)) + "\n";
    }
    // A per-layer replica keeps its server generations on its datasets.
    if (replica.sync_model == gdb::Sync_model::per_replica)
      text += "replica server generation " + std::to_string(replica.replica_server_gen) + "\n";
    for (const gdb::Sync_dataset_definition& dataset : replica.sync_datasets)
      text += dataset.get_name() + " server generation " +
              std::to_string(dataset.replica_server_gen) + "\n";
    for (const gdb::Sync_error& error : errors)
      text += "error " + std::to_string(error.error_code) + " " + error.table_name + " oid " +
              std::to_string(error.object_id) + " " + boost::uuids::to_string(error.global_id) +
              " edit " + std::to_string(error.edit_type) + " " + error.description + "\n";
    return text;
  }
};

TEST_P(Sync_delta_scripts, the_replica_ends_as_the_expected_text_says)
{
  const Script_case& c = GetParam();
  gdb::Sync_replica_definition replica = make_replica(c);
  build_delta(c.script);
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_EQ(storage_test::read_data_file(std::string("delta_apply/") + c.script + ".expected"),
            outcome(replica, errors, c.untracked));
  EXPECT_FALSE(storage_test::connection_of(db_).save_clock().pinned);
}

INSTANTIATE_TEST_SUITE_P(Committed, Sync_delta_scripts, ::testing::ValuesIn(script_cases),
                         [](const ::testing::TestParamInfo<Script_case>& info) {
                           return std::string(info.param.script);
                         });

} // namespace
