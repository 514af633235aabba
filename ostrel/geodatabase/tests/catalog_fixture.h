// Shared by the catalog tests: a new geodatabase file made by the creation
// path in a temporary folder, row dumps through the raw handle, the checks
// a file must pass after each group of operations, and the registration a
// table gets when the table schema creates it (its table, its catalog row,
// its place in the root folder and its links to the domains it names).
#pragma once

#include "gdb_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/relationship_class_definition.h"

#include <set>

namespace catalog_test {

namespace gdb = Wexo_ostrel::Geodatabase;

class Catalog_test : public storage_test::Temp_folder_test {
protected:
  void SetUp() override
  {
    Temp_folder_test::SetUp();
    db_ = gdb::create_database(path("catalog.geodatabase"));
  }
  void TearDown() override
  {
    db_.reset();
    Temp_folder_test::TearDown();
  }
  gdb::Catalog_dataset_base& catalog() { return db_->get_catalog_dataset_(); }
  sqlite3* handle() const { return storage_test::connection_of(db_).handle(); }
  std::vector<std::string> rows(const std::string& sql) const
  {
    return storage_test::rows_of(handle(), sql);
  }
  std::string value(const std::string& sql) const
  {
    return storage_test::query_text(handle(), sql);
  }
  // Integrity and foreign keys, as the sqlite3 shell reports them.
  void expect_sound_file() const
  {
    EXPECT_EQ("ok", value("PRAGMA integrity_check"));
    EXPECT_EQ(std::vector<std::string>{}, rows("PRAGMA foreign_key_check"));
  }
  std::string items_count() const
  {
    return value("select last_modified_count from GDB_tables_last_modified where table_name = "
                 "'GDB_Items'");
  }

  // Created as the table schema creates tables: the SQLite table, the
  // catalog row, the root folder link and one link per domain named.
  void register_table(const gdb::Table_definition& table)
  {
    gdb::create_table_basic(db_, table);
    catalog().create_item({gdb::Item_type::table_item_type, table.get_name()}, table, nullptr);
    catalog().create_relationship_between_items(
        gdb::Relationship_type::dataset_in_folder, {gdb::Item_type::folder_item_type, ""},
        {gdb::Item_type::table_item_type, table.get_name()});
    std::set<std::string> domains;
    for (const gdb::Field_definition& field : table.get_fields_()) {
      if (!field.get_domain().empty())
        domains.insert(field.get_domain());
      for (std::int32_t code : field.get_subtypes_for_domains())
        domains.insert(field.get_domain_for_subtype(code));
    }
    for (const std::string& domain : domains)
      catalog().create_relationship_between_items(
          gdb::Relationship_type::domain_in_dataset,
          {gdb::Item_type::table_item_type, table.get_name()},
          {gdb::Item_type::domain_item_type, domain});
  }

  // A one-to-many class between two tables, linked to both as relationship
  // class creation links it.
  void register_relationship_class(const std::string& name, const std::string& origin,
                                   const std::string& destination)
  {
    gdb::Relationship_class_definition relationship;
    relationship.set_name(name);
    relationship.set_origin_table(origin);
    relationship.set_destination_table(destination);
    relationship.set_origin_primary_key("GlobalID");
    relationship.set_origin_foreign_key("OwnerID");
    catalog().create_item({gdb::Item_type::relationship_class_item_type, name}, relationship,
                          nullptr);
    for (const std::string& table : {origin, destination})
      catalog().create_relationship_between_items(
          gdb::Relationship_type::datasets_related_through,
          {gdb::Item_type::table_item_type, table},
          {gdb::Item_type::relationship_class_item_type, name});
  }

  std::shared_ptr<gdb::Database> db_;
};

// OBJECTID, NAME, GlobalID, and a polygon SHAPE unless plain.
inline gdb::Table_definition table(const std::string& name, bool plain = false)
{
  if (!plain)
    return storage_test::feature_class(name, false, 27656);
  gdb::Table_definition definition;
  definition.set_name(name);
  definition.add_field(gdb::Field_definition("OBJECTID", gdb::Value_type::OID, 0),
                       gdb::Create_option::fail_existing);
  definition.add_field(
      gdb::Field_definition("NAME", gdb::Value_type::text, gdb::Field_definition::nullable, 50),
      gdb::Create_option::fail_existing);
  return definition;
}

} // namespace catalog_test
