// Fields and indexes read back from SQLite's schema, with the change
// tracking columns and their indexes kept out of the table's own.
#include "storage_fixture.h"

#include "geodatabase/schema_reader.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

using Index_type = Index_definition::Index_type;

// Builds the Roads table that most tests here read. The gpkg_contents table is the only difference
// between the two variants, and its presence alone turns the width of the DATE column Opened from
// 0 into 10.
std::shared_ptr<Database> database(bool geopackage)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  if (geopackage)
    db->execute_sql_("create table gpkg_contents(table_name text primary key)");
  // The indexes cover the ways tracking columns can appear. GDB_CT2 pairs OBJECTID with
  // gdb_to_date and is not reported at all, UX_name is reported with Name alone, and
  // IX_tracking_only has no other column and disappears. rtree_Roads_Shape is a plain table, which
  // is enough for it to be reported as the spatial index of Shape.
  db->execute_sql_(
      "create table Roads(OBJECTID integer primary key, Name text(64) not null, Odd \"text(abc)\","
      " Opened DATE, Shape MULTIPOLYGON, GlobalID uuidtext, gdb_from_date realdate,"
      " gdb_to_date realdate, gdb_archive_oid integer);"
      "create index IX_oid on Roads(OBJECTID);"
      "create unique index GDB_CT2 on Roads(OBJECTID, gdb_to_date);"
      "create unique index UX_name on Roads(Name, gdb_to_date);"
      "create index IX_two on Roads(Name, Opened);"
      "create index IX_tracking_only on Roads(gdb_from_date);"
      "create table \"rtree_Roads_Shape\"(id integer)");
  return db;
}

TEST(Schema_reader, fields_come_from_the_declared_columns)
{
  for (const bool geopackage : {false, true}) {
    // The table was created as Roads and is asked for as roads, so the lookup has to ignore letter
    // case.
    const std::vector<Field_definition> fields =
        populate_field_definitions(database(geopackage), "roads");
    // Nine columns are declared and three of them belong to change tracking, which leaves six.
    // This is an assertion that ends the test because the loop below indexes fields up to that
    // count.
    ASSERT_EQ(6u, fields.size()) << "change-tracking columns are never listed";
    struct Expected {
      const char* name;
      Value_type type;
      int width;
      bool nullable;
    };
    // OBJECTID is declared without "not null" yet must read as not nullable, because it is the
    // integer primary key. The other columns are nullable unless declared otherwise, as Name is.
    const std::vector<Expected> expected = {
        {"OBJECTID", Value_type::OID, 0, false},
        {"Name", Value_type::text, 64, false},
        {"Odd", Value_type::text, 0, true}, // an unreadable width reads as none
        {"Opened", Value_type::date, geopackage ? 10 : 0, true},
        {"Shape", Value_type::geometry, 0, true},
        {"GlobalID", Value_type::GUID, 0, true},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i].name, fields[i].get_name());
      EXPECT_EQ(expected[i].type, fields[i].get_type()) << expected[i].name;
      EXPECT_EQ(expected[i].width, fields[i].get_width()) << expected[i].name << geopackage;
      EXPECT_EQ(expected[i].nullable, fields[i].get_nullable()) << expected[i].name;
    }
    // A table that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(populate_field_definitions(database(geopackage), "missing").empty());
  }
}

// An empty read-only module whose table declares a geometry column, as the
// shape file module's tables do: pragma_table_info reports the declared
// columns of a virtual table like those of any other.
struct Empty_cursor : sqlite3_vtab_cursor {};

// Serves as both xCreate and xConnect. The declaration is checked before anything is allocated, so
// a failure leaves nothing to free; on success SQLite holds the new table until xDisconnect or
// xDestroy deletes it.
int connect_declared(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**)
{
  const int rc =
      sqlite3_declare_vtab(db, "create table x(FID integer, Name text(20), Shape geometry)");
  if (rc != SQLITE_OK)
    return rc;
  *table = new sqlite3_vtab{};
  return SQLITE_OK;
}

sqlite3_module declared_geometry_module()
{
  // Value initialization leaves the callbacks not set below null. A null xUpdate is what makes the
  // module's tables read-only.
  sqlite3_module module{};
  module.xCreate = connect_declared;
  module.xConnect = connect_declared;
  module.xBestIndex = [](sqlite3_vtab*, sqlite3_index_info*) { return SQLITE_OK; };
  module.xDisconnect = [](sqlite3_vtab* table) {
    delete table;
    return SQLITE_OK;
  };
  // There is no stored data to remove, so dropping the table and disconnecting from it do the same
  // work. The assignment has to come after xDisconnect is set, since it copies that pointer.
  module.xDestroy = module.xDisconnect;
  module.xOpen = [](sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    *cursor = new Empty_cursor{};
    return SQLITE_OK;
  };
  module.xClose = [](sqlite3_vtab_cursor* cursor) {
    // sqlite3_vtab_cursor has no virtual destructor, so the pointer is cast back to the type that
    // xOpen allocated before it is deleted.
    delete static_cast<Empty_cursor*>(cursor);
    return SQLITE_OK;
  };
  module.xFilter = [](sqlite3_vtab_cursor*, int, const char*, int, sqlite3_value**) {
    return SQLITE_OK;
  };
  module.xNext = [](sqlite3_vtab_cursor*) { return SQLITE_OK; };
  // Reports the end straight after xFilter, so a scan finishes before xNext, xColumn or xRowid is
  // asked for anything.
  module.xEof = [](sqlite3_vtab_cursor*) { return 1; };
  module.xColumn = [](sqlite3_vtab_cursor*, sqlite3_context*, int) { return SQLITE_OK; };
  module.xRowid = [](sqlite3_vtab_cursor*, sqlite3_int64* id) {
    *id = 0;
    return SQLITE_OK;
  };
  return module;
}

// A virtual table's geometry column holds shape records, whatever the
// letter case the caller names the table in; its other columns read as
// those of an ordinary table.
TEST(Schema_reader, geometry_of_a_virtual_table_reads_as_shape_records)
{
  // SQLite keeps the pointer to the module and calls through it for as long as the connection
  // lives, so the module is static and outlives db.
  static const sqlite3_module module = declared_geometry_module();
  auto db = Sqlite::create_temp_database(true, 4096);
  ASSERT_EQ(SQLITE_OK, db->register_virtual_table_module("DECLARED", &module, nullptr));
  db->execute_sql_("create virtual table Outlines using DECLARED");
  // The third spelling carries identifier quotes, so the reader has to match the name behind them
  // as well as ignore letter case.
  for (const char* name : {"Outlines", "outlines", "\"OUTLINES\""}) {
    const auto fields = populate_field_definitions(db, name);
    ASSERT_EQ(3u, fields.size()) << name;
    // An integer column that is not the primary key reads as int64; OBJECTID in Roads reads as OID
    // because it is the key.
    EXPECT_EQ(Value_type::int64, fields[0].get_type());
    EXPECT_EQ(Value_type::text, fields[1].get_type());
    EXPECT_EQ(20, fields[1].get_width());
    EXPECT_EQ(Value_type::geometry, fields[2].get_type());
    EXPECT_EQ(Geometry_storage::shape_record, fields[2].get_geometry_storage()) << name;
  }
}

// Only a virtual table's own geometry reads as shape records: another
// virtual table in the file changes nothing.
TEST(Schema_reader, geometry_of_an_ordinary_table_keeps_the_default_storage)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  // An id and one minimum and maximum pair form the smallest table rtree accepts. Its presence
  // would mislead a reader that only asked whether the database has a virtual table.
  db->execute_sql_("create virtual table V using rtree(id, a, b)");
  db->execute_sql_("create table P(id integer primary key, g POINT)");
  const auto fields = populate_field_definitions(db, "P");
  ASSERT_EQ(2u, fields.size());
  EXPECT_EQ(Geometry_storage::compressed_shape, fields[1].get_geometry_storage());
}

// The connection remembers its virtual tables per schema version: tables
// made or dropped after an answer change the next one.
TEST(Schema_reader, virtual_tables_are_known_again_after_every_schema_change)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  // The cast is to a reference, so a connection of another type throws std::bad_cast here instead
  // of giving a null pointer to the checks below.
  auto& connection = dynamic_cast<Sqlite_database&>(db->connection());
  db->execute_sql_("create virtual table V using rtree(id, a, b)");
  db->execute_sql_("create table P(id integer primary key)");
  // This first question makes the connection gather its virtual tables, so the statements that
  // follow test whether the remembered answer is dropped. Without that, Later would be missing and
  // V would still be reported after its drop.
  EXPECT_TRUE(connection.is_virtual_table("v"));
  EXPECT_FALSE(connection.is_virtual_table("P"));
  db->execute_sql_("create virtual table Later using rtree(id, a, b)");
  EXPECT_TRUE(connection.is_virtual_table("LATER"));
  db->execute_sql_("drop table V");
  EXPECT_FALSE(connection.is_virtual_table("V"));
  EXPECT_FALSE(connection.is_virtual_table("Nowhere"));
}

TEST(Schema_reader, indexes_leave_out_those_of_change_tracking)
{
  auto db = database(true);
  std::vector<Field_definition> fields = populate_field_definitions(db, "Roads");
  // Field 4 is Shape, after OBJECTID, Name, Odd and Opened. Its storage is set by hand to
  // geopackage, and the expected text then ends with the rtree table as the spatial index.
  fields[4].set_geometry_storage_(Geometry_storage::geopackage);
  const std::vector<Index_definition> indexes = populate_index_definitions(db, "Roads", fields);
  // Flattens the indexes into one text so that names, types, fields and order are compared at
  // once. UX_name on (Name, gdb_to_date) becomes "UX_name:1,Name;", where 1 is the numeric
  // Index_type.
  std::string seen;
  for (const Index_definition& index : indexes) {
    seen += index.get_name() + ":" + std::to_string(static_cast<int>(index.get_type()));
    for (const std::string& field : index.get_fields_())
      seen += "," + field;
    seen += ";";
  }
  // PRAGMA index_list names the newest index first.
  EXPECT_EQ("IX_two:0,Name,Opened;UX_name:1,Name;IX_oid:2,OBJECTID;"
            "\"rtree_Roads_Shape\":3,Shape;",
            seen);
}

TEST(Schema_reader, a_virtual_geometry_index_is_found_through_the_geometry_columns)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  // The row names the table as p while it was created as P, so the match ignores letter case. Q is
  // listed with a null index type, which must mean no index.
  db->execute_sql_("create table P(id integer primary key, g POINT);"
                   "create table st_geometry_columns(f_table_name text, spatial_index_type text);"
                   "insert into st_geometry_columns values ('p', 'VIRTUALXY'), ('Q', null)");
  std::vector<Field_definition> fields = populate_field_definitions(db, "P");
  fields[1].set_geometry_storage_(Geometry_storage::shape_record);
  const auto indexes = populate_index_definitions(db, "P", fields);
  ASSERT_EQ(1u, indexes.size());
  EXPECT_EQ("VIRTUALXY", indexes[0].get_name());
  EXPECT_EQ(Index_type::spatial, indexes[0].get_type());
  EXPECT_EQ(std::vector<std::string>{"g"}, indexes[0].get_fields());

  // Q has the same columns as P, so the field definitions read for P can be passed again. Only the
  // null in st_geometry_columns makes the result differ.
  db->execute_sql_("create table Q(id integer primary key, g POINT)");
  EXPECT_TRUE(populate_index_definitions(db, "Q", fields).empty());
}

TEST(Schema_reader, change_tracking_fields_are_those_present)
{
  auto db = database(false);
  // Plain has one of the tracking columns and Roads has all three, so the result must list the
  // columns found and not a fixed set. Column a has no declared type and must not disturb the
  // reading.
  db->execute_sql_("create table Plain(a, gdb_to_date realdate)");
  const auto fields = get_change_tracking_fields(db, "Plain");
  ASSERT_EQ(1u, fields.size());
  EXPECT_EQ("gdb_to_date", fields[0].get_name());
  EXPECT_EQ(Value_type::date, fields[0].get_type());
  EXPECT_EQ(3u, get_change_tracking_fields(db, "Roads").size());
}

} // namespace
