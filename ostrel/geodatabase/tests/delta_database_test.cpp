// The system tables of delta databases: the schema text a new delta file
// keeps, recognising delta files, and the rows written and read back,
// including the checks on delta files that come from elsewhere (unknown
// kinds, generations that are not numbers, edit results for layers the
// delta does not hold).
#include "catalog_fixture.h"

#include "geodatabase/delta_database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_utility.h"

#include "common/exception.h"

#include <boost/uuid/string_generator.hpp>

namespace catalog_test {
namespace {

using gdb::Catalog_delta_dataset;
using gdb::DataChangesDatasets_type;
using gdb::DataChangesDelta_type;

const auto replica_guid =
    boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");

class Delta_database_test : public Catalog_test {
protected:
  void exec(const std::string& sql)
  {
    char* message = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(handle(), sql.c_str(), nullptr, nullptr, &message))
        << (message ? message : "") << "\n"
        << sql;
  }
  // A delta file as another client writes it: the system tables from the
  // committed script, then the rows given.
  void hand_built(const std::string& rows)
  {
    exec(storage_test::read_data_file("delta_database/system_tables.sql"));
    exec(rows);
    delta_.open_catalog_delta_dataset(db_);
  }
  // The same from a committed script of tests/data/delta_database (the
  // README there has the sqlite3 command that builds the file).
  void hand_built_from(const std::string& script)
  {
    hand_built(storage_test::read_data_file("delta_database/" + script));
  }
  // A class between two registered tables, stored and linked as
  // relationship class creation does.
  void relate(const std::string& name, const std::string& origin, const std::string& destination,
              bool attachment, bool many_to_many = false)
  {
    gdb::Relationship_class_definition relationship;
    relationship.set_name(name);
    relationship.set_origin_table(origin);
    relationship.set_destination_table(destination);
    relationship.set_origin_primary_key("GlobalID");
    relationship.set_origin_foreign_key("OwnerID");
    if (attachment)
      relationship.set_is_attachment_relationship_();
    if (many_to_many)
      relationship.set_cardinality(gdb::Relationship_class_definition::Cardinality::many_to_many);
    catalog().create_item({gdb::Item_type::relationship_class_item_type, name}, relationship,
                          nullptr);
    for (const std::string& table : {origin, destination})
      catalog().create_relationship_between_items(
          gdb::Relationship_type::datasets_related_through,
          {gdb::Item_type::table_item_type, table},
          {gdb::Item_type::relationship_class_item_type, name});
  }
  Catalog_delta_dataset delta_;
};

// Owners -> Parcels -> Visits, Parcels with attachments, and an
// attributed class whose rows live in the table OwnerParcels.
class Related_tables_test : public Delta_database_test {
protected:
  void SetUp() override
  {
    Delta_database_test::SetUp();
    for (const char* name : {"Owners", "Visits", "Parcels__ATTACH", "Notes"})
      register_table(table(name, true));
    register_table(table("Parcels"));
    relate("OwnersParcels", "Owners", "Parcels", false);
    relate("ParcelVisits", "Parcels", "Visits", false);
    // The attachment class is the last one Parcels__ATTACH takes part in.
    relate("NotesOfAttachments", "Parcels__ATTACH", "Notes", false);
    relate("Parcels__ATTACHREL", "Parcels", "Parcels__ATTACH", true);
    relate("OwnerParcels", "Owners", "Notes", false, true);
    exec("create table OwnerParcels (RID integer primary key, OwnerID text, ParcelID text, "
         "Share double)");
  }
};

TEST_F(Related_tables_test, table_types)
{
  const std::pair<const char*, DataChangesDatasets_type> cases[] = {
      {"Owners", DataChangesDatasets_type::table},
      {"Visits", DataChangesDatasets_type::table},
      {"Parcels__ATTACH", DataChangesDatasets_type::attachment_table},
      {"ownerPARCELS", DataChangesDatasets_type::relationship_table},
      // Classes without a table of their own make no relationship table.
      {"ParcelVisits", DataChangesDatasets_type::table},
  };
  for (const auto& [name, type] : cases) {
    gdb::Table_definition definition = table(name, true);
    EXPECT_EQ(type, Catalog_delta_dataset::get_table_type(definition, db_)) << name;
  }
  // A geometry field decides, even on an attachment destination.
  gdb::Table_definition with_shape = table("Parcels__ATTACH");
  EXPECT_EQ(DataChangesDatasets_type::feature_class,
            Catalog_delta_dataset::get_table_type(with_shape, db_));
}

TEST_F(Related_tables_test, datasets_are_applied_origins_first)
{
  const auto changed = [](std::int32_t id, const char* name, DataChangesDatasets_type type) {
    gdb::Changed_dataset dataset;
    dataset.id = id;
    dataset.name = name;
    dataset.type = type;
    return dataset;
  };
  // Names as the service writes them need not match the catalog's case.
  const std::vector<gdb::Changed_dataset> delta = {
      changed(1, "OWNERS", DataChangesDatasets_type::table),
      changed(2, "Parcels__ATTACH", DataChangesDatasets_type::attachment_table),
      changed(3, "Visits", DataChangesDatasets_type::table),
      changed(4, "\"parcels\"", DataChangesDatasets_type::feature_class),
  };
  EXPECT_EQ((std::vector<std::int32_t>{1, 4, 3, 2}), gdb::sort_datasets(db_, delta));
  EXPECT_THROW(gdb::sort_datasets(db_, {changed(5, "Rivers", DataChangesDatasets_type::table)}),
               gdb::Item_not_found_exception);
}

TEST_F(Delta_database_test, new_delta_file_keeps_the_schema_text)
{
  EXPECT_FALSE(Catalog_delta_dataset::is_delta_database(db_));
  delta_.create_delta_dataset_tables(db_);
  EXPECT_TRUE(Catalog_delta_dataset::is_delta_database(db_));
  EXPECT_EQ(
      storage_test::lines_of(storage_test::read_data_file("delta_database/system_tables.sql")),
      rows("select sql || ';' from sqlite_master where name like 'GDB_DataChanges%' "
           "order by rowid"));
  expect_sound_file();
}

TEST_F(Delta_database_test, recognised_by_three_tables)
{
  // The edit results are optional.
  hand_built_from("no_edit_results.sql");
  EXPECT_TRUE(Catalog_delta_dataset::is_delta_database(db_));
  EXPECT_TRUE(delta_.get_edit_results(false).empty());
  EXPECT_TRUE(delta_.get_edit_results(true).empty());
  EXPECT_EQ(12, delta_.get_server_gen(replica_guid));
  const std::vector<gdb::Changed_dataset> changed = delta_.get_changed_datasets();
  ASSERT_EQ(1u, changed.size());
  EXPECT_EQ(12, changed[0].server_gen);
  EXPECT_EQ(DataChangesDatasets_type::table, changed[0].type);
  // Empty tables suffice.
  exec("DELETE FROM GDB_DataChanges; DELETE FROM GDB_DataChangesDatasets;");
  EXPECT_TRUE(Catalog_delta_dataset::is_delta_database(db_));
  exec("DROP TABLE GDB_DataChangesDeltas;");
  EXPECT_FALSE(Catalog_delta_dataset::is_delta_database(db_));
}

TEST_F(Delta_database_test, unopened_catalog_is_refused)
{
  Catalog_delta_dataset unopened;
  EXPECT_THROW(unopened.get_changed_datasets(), Wexo_ostrel::Common::Internal_error_exception);
  delta_.create_delta_dataset_tables(db_);
  db_.reset();
  EXPECT_THROW(delta_.get_changed_datasets(), std::bad_weak_ptr);
  db_ = gdb::open_database(path("catalog.geodatabase"));
}

TEST_F(Delta_database_test, rows_written_read_back)
{
  delta_.create_delta_dataset_tables(db_);
  register_table(table("Parcels"));
  register_table(table("T_1_inserts", true));
  delta_.create_data_changes_item(replica_guid, -1);
  EXPECT_EQ(std::vector<std::string>{"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}|-1"},
            rows("select ReplicaGUID, ServerGen from GDB_DataChanges"));
  EXPECT_EQ(-1, delta_.get_server_gen(replica_guid));
  EXPECT_THROW(delta_.get_server_gen(boost::uuids::uuid{}), gdb::Item_not_found_exception);

  const std::int64_t id = delta_.create_changes_dataset_item(
      table("Parcels"), 3, 0, DataChangesDatasets_type::feature_class);
  EXPECT_EQ(1, id);
  EXPECT_EQ(std::vector<std::string>{"Parcels|2|3|0"},
            rows("select Name, Type, LayerID, ServerGen from GDB_DataChangesDatasets"));
  delta_.create_delta_table_item(id, "T_1_inserts", DataChangesDelta_type::inserts);
  EXPECT_THROW(delta_.create_delta_table_item(id, "T_1_updates", DataChangesDelta_type::updates),
               gdb::Item_not_found_exception);

  const std::vector<gdb::Changed_dataset> changed = delta_.get_changed_datasets();
  ASSERT_EQ(1u, changed.size());
  EXPECT_EQ("Parcels", changed[0].name);
  EXPECT_EQ(DataChangesDatasets_type::feature_class, changed[0].type);
  EXPECT_EQ(3, changed[0].layer_id);
  EXPECT_EQ(0, changed[0].server_gen);
  const auto tables = delta_.get_delta_tables(id);
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ("T_1_inserts", tables[0].first);
  EXPECT_EQ(DataChangesDelta_type::inserts, tables[0].second);
  EXPECT_TRUE(delta_.get_delta_tables(id + 1).empty());
  // A delta table gone from the catalog is left out.
  exec("delete from GDB_Items where Name = 'main.T_1_inserts'");
  EXPECT_TRUE(delta_.get_delta_tables(id).empty());
}

TEST_F(Delta_database_test, foreign_delta_contents_are_checked)
{
  for (const char* script : {"trailing_text_server_generation.sql", "unknown_dataset_type.sql",
                             "non_numeric_server_generation.sql"}) {
    SCOPED_TRACE(script);
    exec("DROP TABLE IF EXISTS GDB_DataChanges; DROP TABLE IF EXISTS GDB_DataChangesDatasets;"
         "DROP TABLE IF EXISTS GDB_DataChangesEditResults; DROP TABLE IF EXISTS "
         "GDB_DataChangesDeltas;");
    hand_built_from(script);
    EXPECT_THROW(delta_.get_changed_datasets(), Wexo_ostrel::Common::Conversion_failed_exception);
  }
  // The last script's replica row has the generation "seven".
  EXPECT_THROW(delta_.get_server_gen(replica_guid),
               Wexo_ostrel::Common::Conversion_failed_exception);
}

TEST_F(Delta_database_test, edit_results)
{
  hand_built_from("edit_results.sql");
  // Layer 9 is not in the delta: that result is passed over, not the end.
  const std::vector<gdb::Sync_error> failures = delta_.get_edit_results(true);
  ASSERT_EQ(2u, failures.size());
  EXPECT_EQ(3, failures[0].object_id);
  EXPECT_EQ("Parcels__ATTACH", failures[0].table_name);
  EXPECT_TRUE(failures[0].is_attachment);
  EXPECT_EQ(1001, failures[0].error_code);
  EXPECT_EQ("too big", failures[0].description);
  EXPECT_EQ(4, failures[1].object_id);
  EXPECT_EQ("Parcels", failures[1].table_name);
  EXPECT_EQ(3, failures[1].edit_type);
  EXPECT_EQ(-1, failures[1].parent_object_id);
  EXPECT_EQ(3u, delta_.get_edit_results(false).size());

  // The table's name is matched without letter case.
  exec("ALTER TABLE GDB_DataChangesEditResults RENAME TO gdb_datachangeseditresults_;"
       "ALTER TABLE gdb_datachangeseditresults_ RENAME TO GDB_DATACHANGESEDITRESULTS;");
  EXPECT_EQ(3u, delta_.get_edit_results(false).size());
}

} // namespace
} // namespace catalog_test
