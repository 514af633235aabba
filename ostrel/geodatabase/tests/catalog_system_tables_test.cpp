// The fixed catalog tables in a new file, compared with what the sqlite3
// shell reports for the stored statements (tests/data/system_tables_*.txt,
// made by make_system_tables_schema.sh), and the two catalog operations
// that run on them.
#include "gdb_fixture.h"

#include "geodatabase/catalog_system_tables.h"
#include "geodatabase/table_creation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Wexo_ostrel::Geodatabase;

namespace {

class Catalog_system_tables : public storage_test::Gdb_file_test {
protected:
  Catalog_system_tables() { with_item_tables_ = false; }
};

TEST_F(Catalog_system_tables, stored_statements_and_columns_are_those_of_the_file_format)
{
  std::vector<std::string> expected =
      storage_test::schema_statements(storage_test::read_data_file("system_tables_schema.txt"));
  // The recorded schema also lists SQLite's own sqlite_ tables, which the query below leaves out
  // through its name filter.
  expected.erase(std::remove_if(expected.begin(), expected.end(),
                                [](const std::string& s) { return s.find("sqlite_") != s.npos; }),
                 expected.end());
  // Ordering by rowid gives the order of creation, so the sequence of the tables is compared as
  // well as their text.
  EXPECT_EQ(rows("select sql from sqlite_master where type = 'table' and name like 'GDB%' "
                 "order by rowid"),
            expected);
  EXPECT_EQ(rows("select m.name, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk from "
                 "sqlite_master m, pragma_table_info(m.name) p where m.type = 'table' and m.name "
                 "like 'GDB%' order by m.rowid, p.cid"),
            storage_test::lines_of(storage_test::read_data_file("system_tables_columns.txt")));
  // SQLite stores "CREATE TABLE" with one blank whatever the statement
  // had; the statements themselves keep every blank.
  const std::vector<std::string> statements =
      storage_test::lines_of(storage_test::read_data_file("system_tables.sql"));
  // The loop uses one index for both lists, so line i of the data file has to be the statement of
  // table i.
  ASSERT_EQ(7u, catalog_system_tables().size());
  for (std::size_t i = 0; i < catalog_system_tables().size(); ++i)
    EXPECT_EQ(statements[i], std::string(catalog_system_tables()[i].sql) + ";");
  EXPECT_STREQ("GDB_tables_last_modified", catalog_system_tables().back().name);
}

TEST_F(Catalog_system_tables, first_rows_carry_the_release_the_stamps_and_the_counts)
{
  EXPECT_EQ(rows("select * from GDB_Version"),
            (std::vector<std::string>{"10|2|2|10.2.2 geodatabase|103003|93001"}));
  // The stamps are Julian days in local time, stored as real numbers. The tolerance of 0.01 day is
  // about 14 minutes.
  EXPECT_EQ(rows("select table_name, typeof(time_last_modified), abs(time_last_modified - "
                 "julianday('now','localtime')) < 0.01 from GDB_TablesModified order by rowid"),
            (std::vector<std::string>{"gdb_layers|real|1", "GDB_TableRegistry|real|1",
                                      "GDB_ColumnRegistry|real|1"}));
  // The counts exist before the tables they name: the item tables are not made in this fixture,
  // yet each has a row starting at 1.
  EXPECT_EQ(rows("select * from gdb_tables_last_modified order by rowid"),
            (std::vector<std::string>{"GDB_ItemTypes|1", "GDB_ItemRelationshipTypes|1",
                                      "GDB_Items|1", "GDB_ItemRelationships|1"}));
  EXPECT_EQ("ok", value("pragma integrity_check"));
}

TEST_F(Catalog_system_tables, a_file_is_a_geodatabase_only_with_a_table_named_exactly_GDB_Items)
{
  EXPECT_FALSE(is_gdb(*db_));
  // SQLite treats gdb_items and GDB_Items as one name, and tables and views share their names, so
  // each candidate is dropped before the next is made. The check itself has to be stricter: exact
  // case, and a table.
  db_->execute_sql_("create table gdb_items (x)");
  EXPECT_FALSE(is_gdb(*db_));
  db_->execute_sql_("drop table gdb_items; create view GDB_Items as select 1");
  EXPECT_FALSE(is_gdb(*db_));
  db_->execute_sql_("drop view GDB_Items; create table GDB_Items (x)");
  EXPECT_TRUE(is_gdb(*db_));
}

TEST_F(Catalog_system_tables, the_database_type_is_found_once_the_catalog_exists)
{
  EXPECT_EQ(0, db_->get_database_type());
  // Asked twice so that a remembered answer is tested too. A 0 must not stick, since the same
  // database object has to answer 1 once the table exists.
  EXPECT_EQ(0, db_->get_database_type());
  db_->execute_sql_("create table GDB_Items (x)");
  EXPECT_EQ(1, db_->get_database_type());
  EXPECT_EQ(1, db_->get_database_type());
}

TEST_F(Catalog_system_tables, touching_raises_the_count_of_the_exact_name_only)
{
  touch_gdb_table(*db_, "GDB_Items");
  touch_gdb_table(*db_, "GDB_Items");
  // Another letter case matches no row, and neither does the next name, whose quotes are part of
  // the value compared. GDB_Items therefore goes from 1 to 3 by the first two calls alone.
  touch_gdb_table(*db_, "gdb_items");
  touch_gdb_table(*db_, "GDB_Items' or '1'='1");
  EXPECT_EQ(rows("select * from gdb_tables_last_modified order by rowid"),
            (std::vector<std::string>{"GDB_ItemTypes|1", "GDB_ItemRelationshipTypes|1",
                                      "GDB_Items|3", "GDB_ItemRelationships|1"}));
}

TEST_F(Catalog_system_tables, the_item_tables_are_made_field_by_field_and_make_a_geodatabase)
{
  for (const Table_definition& table : item_table_definitions())
    create_table_basic(db_, table);
  EXPECT_TRUE(is_gdb(*db_));
  // Each column is written as name, type and not-null flag, so "UUID uuidtext 1" is a column that
  // refuses null.
  EXPECT_EQ(
      rows("select m.name, group_concat(p.name || ' ' || p.type || ' ' || p.\"notnull\", "
           "', ') from sqlite_master m, pragma_table_info(m.name) p where m.type = 'table' "
           "and m.name like 'GDB_Item%' group by m.rowid order by m.rowid"),
      (std::vector<std::string>{
          "GDB_ItemTypes|ObjectID INTEGER 0, UUID uuidtext 1, ParentTypeID uuidtext 1, "
          "Name text (226) 1",
          "GDB_ItemRelationshipTypes|ObjectID INTEGER 0, UUID uuidtext 1, OrigItemTypeID "
          "uuidtext 1, DestItemTypeID uuidtext 1, Name text (226) 1, ForwardLabel text "
          "(226) 0, BackwardLabel text (226) 0, IsContainment int16 0",
          "GDB_Items|ObjectID INTEGER 0, UUID uuidtext 1, Type uuidtext 1, Name text (226) "
          "0, PhysicalName text (226) 0, Path text (512) 0, DatasetSubtype1 int32 0, "
          "DatasetSubtype2 int32 0, DatasetInfo1 text (255) 0, DatasetInfo2 text (255) 0, "
          "Url text (255) 0, Definition xmltext 0, Documentation xmltext 0, ItemInfo xmltext 0, "
          "Properties int32 0, Defaults BLOB 0, Shape geometryblob 0",
          "GDB_ItemRelationships|ObjectID INTEGER 0, UUID uuidtext 1, OriginID uuidtext 1, "
          "DestID uuidtext 1, Type uuidtext 1, Attributes xmltext 0, Properties int32 0"}));
  // Indexes that SQLite makes by itself have a null sql and are skipped. The unique pair means
  // that two items of one type cannot share a physical name.
  EXPECT_EQ(rows("select sql from sqlite_master where tbl_name = 'GDB_Items' and type = 'index' "
                 "and sql is not null"),
            (std::vector<std::string>{"CREATE UNIQUE INDEX \"SearchableName\" on \"GDB_Items\" "
                                      "(\"Type\", \"PhysicalName\")"}));
  EXPECT_EQ(rows("select spatial_index_type from st_geometry_columns where f_table_name = "
                 "'GDB_Items'"),
            (std::vector<std::string>{"RTREEXY"}));
}

TEST(Catalog_system_tables_create, a_file_that_has_one_of_the_tables_keeps_nothing_of_the_attempt)
{
  std::shared_ptr<Database> db = Sqlite::create_temp_database(true, 4096);
  db->execute_sql_("create table GDB_Version (x)");
  // The name GDB_Version is already taken, so the creation fails; the one row counted afterwards
  // is the table made above, which shows that no other table of the attempt remains.
  EXPECT_ANY_THROW(create_catalog_system_tables(*db));
  EXPECT_EQ("1", storage_test::query_text(storage_test::connection_of(db).handle(),
                                          "select count(*) from sqlite_master"));
}

} // namespace
