// The fixed catalog tables of a geodatabase. Their texts are kept exactly as
// files in the field have them (SQLite stores CREATE statements verbatim and
// readers compare them), which is why the odd runs of blanks stay.
#include "geodatabase/catalog_system_tables.h"

#include "geodatabase/binding.h"
#include "geodatabase/database.h"
#include "geodatabase/transaction.h"

#include "kept_statement.h"

#include <functional>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// One line per column, as the statements read; the text is compared byte
// for byte, so the layout tool stays out.
// clang-format off
const std::vector<System_table> system_tables = {
    {"GDB_Layers",
     "CREATE TABLE GDB_Layers                         (layer_id       INTEGER PRIMARY KEY AUTOINCREMENT,"
     "                         description     TEXT(65),"
     "                         table_name      TEXT(128) NOT NULL,"
     "                         spatial_column  TEXT(128) NOT NULL,"
     "                         eflags          INT32 NOT NULL,"
     "                         layer_mask      INT32 NOT NULL,"
     "                         minx            FLOAT64 NOT NULL,"
     "                         miny            FLOAT64 NOT NULL,"
     "                         maxx            FLOAT64 NOT NULL,"
     "                         maxy            FLOAT64 NOT NULL,"
     "                         minz            FLOAT64,"
     "                         minm            FLOAT64,"
     "                         maxz            FLOAT64,"
     "                         maxm            FLOAT64,"
     "                         cdate           INT64 NOT NULL,"
     "                         minimum_id      INT64,"
     "                         srid            INTEGER NOT NULL,"
     "                         base_layer_id   INTEGER NOT NULL,"
     "                         CONSTRAINT layer_uk UNIQUE (table_name,spatial_column))"},
    {"GDB_TableRegistry",
     "CREATE TABLE  GDB_TableRegistry                         (registration_id   INTEGER PRIMARY KEY AUTOINCREMENT,"
     "                         table_name         TEXT(128) NOT NULL UNIQUE,"
     "                         rowid_column       TEXT(32),"
     "                         description        TEXT(65),"
     "                          object_flags       INT32 NOT NULL,"
     "                          registration_date  INT64 NOT NULL,"
     "                          minimum_id         INT64)"},
    {"GDB_ColumnRegistry",
     "CREATE TABLE GDB_ColumnRegistry                         (table_name        TEXT(128) NOT NULL,"
     "                         column_name        TEXT(32) NOT NULL,"
     "                         velm_type           INT32 NOT NULL,"
     "                         column_size        INT32,"
     "                         decimal_digits     INT32,"
     "                         description        TEXT(65),"
     "                         object_flags       INT32 NOT NULL,"
     "                         object_id          INT32,"
     "                         CONSTRAINT colregistry_pk PRIMARY KEY                          (table_name,column_name))"},
    {"GDB_RowIDGenerators",
     "CREATE TABLE GDB_RowIDGenerators                         (registration_id  int32 not null,"
     "                         base_id           int32 not null,"
     "                         num_ids           int32 not null,"
     "                         last_id           int32,"
     "                         CONSTRAINT gdb_rowid_generators_pk PRIMARY KEY (registration_id,base_id))"},
    {"GDB_Version",
     "CREATE TABLE GDB_Version                         (major          int32 primary key not null,"
     "                         minor           int32 not null,"
     "                         bugfix          int32 not null,"
     "                         description     text(96) not null,"
     "                         release         int32 not null,"
     "                         velmsvr_rel_low  int32 not null)"},
    {"GDB_TablesModified",
     "CREATE TABLE GDB_TablesModified (table_name text(32) not null,"
     " time_last_modified realdate)"},
    {"GDB_tables_last_modified",
     "CREATE TABLE GDB_tables_last_modified (table_name text(32) not null,"
     " last_modified_count int64)"},
};
// clang-format on

constexpr char version_row[] =
    "INSERT INTO GDB_Version VALUES (10,2,2,'10.2.2 geodatabase',103003,93001)";

// Shared width of the name and label text columns in the type tables and GDB_Items. Path, the
// DatasetInfo columns and Url give their own widths below.
constexpr int width_of_names = 226;
// Goes to Field_definition in the place where the other columns give a Value_type, and together
// with wgs84, so the Shape column is made by a different constructor from its neighbours.
constexpr int polygon_shape = 27656;
// The EPSG code of WGS 84 longitude and latitude, the spatial reference of the Shape column in
// GDB_Items.
constexpr int wgs84 = 4326;

// Puts the two columns the item tables share, ObjectID and then UUID, ahead of the table's own.
// The fields keep the order they are handed in, so the order of the lists in
// item_table_definitions is the order of the columns.
Table_definition item_table(const std::string& name, std::vector<Field_definition> fields)
{
  Table_definition table;
  table.set_name(name);
  table.add_field(Field_definition("ObjectID", Value_type::OID, 0), Create_option::fail_existing);
  table.add_field(Field_definition("UUID", Value_type::globalID, 0), Create_option::fail_existing);
  // The vector was taken by value, so its elements belong to this call and can be moved out. The
  // loop variable must stay a non-const reference for that.
  for (Field_definition& field : fields)
    table.add_field(std::move(field), Create_option::fail_existing);
  return table;
}

// A column that refuses NULL: an insert has to give it a value, even for a row that has nothing to
// say there. The width stays 0 for types that are given none.
Field_definition required(const std::string& name, Value_type type, int width = 0)
{
  return Field_definition(name, type, Field_definition::not_nullable, width);
}

// The nullable counterpart of required, with the same default width.
Field_definition optional(const std::string& name, Value_type type, int width = 0)
{
  return Field_definition(name, type, Field_definition::nullable, width);
}

} // namespace

// Hands out the one shared list, whose order is also the order of creation. The vector is filled
// during static initialization, so call this only once main is running, not from another unit's
// static initializer.
const std::vector<System_table>& catalog_system_tables()
{
  return system_tables;
}

// Creates the seven fixed tables and their first rows in one transaction, reporting 3 at the
// start, 4 once GDB_TablesModified exists and 5 just before GDB_tables_last_modified is created.
// The statements have no IF NOT EXISTS, so SQLite refuses them in a file that already has these
// tables. The four item tables are not made here; item_table_definitions describes them.
void create_catalog_system_tables(Database& db, const std::function<void(int)>& step)
{
  // Calling an empty std::function throws std::bad_function_call, so a caller that wants no
  // progress may pass an empty one and the numbers are dropped.
  const auto at = [&step](int number) {
    if (step)
      step(number);
  };
  std::unique_ptr<Transaction> transaction = db.create_transaction();
  transaction->start();
  at(3);
  // The release row follows its table, and each group of first rows the
  // table it goes into, as new files are written.
  for (const System_table& table : system_tables) {
    // The names are compared as std::string, by their characters. These tests tie the steps and
    // first rows to table names, so renaming an entry of system_tables without its test here would
    // silently skip them.
    if (std::string(table.name) == "GDB_tables_last_modified")
      at(5);
    db.execute_sql_(table.sql);
    // The insert names no columns, so its six values follow the column order of the CREATE text:
    // 10 goes to major, 2 to minor, 2 to bugfix, then the description, release and
    // velmsvr_rel_low. A change to either text needs the same change in the other.
    if (std::string(table.name) == "GDB_Version")
      db.execute_sql_(version_row);
    if (std::string(table.name) == "GDB_TablesModified") {
      at(4);
      // The registry tables carry a modification moment in local time, as
      // stored files have them.
      Command stamp = db.create_command(
          "insert into GDB_TablesModified values (?, julianday('now','localtime'))");
      // The names are stored as spelled here, gdb_layers in small letters although its table is
      // created as GDB_Layers. SQLite compares text with = case-sensitively unless told otherwise,
      // so a lookup in this table has to use the same spelling.
      for (const char* name : {"gdb_layers", "GDB_TableRegistry", "GDB_ColumnRegistry"}) {
        stamp.bind(1, std::string(name));
        stamp.execute();
        stamp.clear_bindings();
      }
    }
  }
  // One counter row per item table, starting at 1. The rows hold only names, with no foreign key,
  // so they can be written before the tables themselves exist. touch_gdb_table updates and never
  // inserts, so a table missing from this list would never be counted.
  Command count = db.create_command("insert into gdb_tables_last_modified values (?, 1)");
  for (const char* name :
       {"GDB_ItemTypes", "GDB_ItemRelationshipTypes", "GDB_Items", "GDB_ItemRelationships"}) {
    count.bind(1, std::string(name));
    count.execute();
    count.clear_bindings();
  }
  transaction->commit();
}

// Describes the four item tables without creating them. The type tables come first, then the items
// and their relationships. insert_item_types and insert_relationship_types name these columns in
// their SQL, so a renamed column has to change there too.
std::vector<Table_definition> item_table_definitions()
{
  std::vector<Table_definition> tables;
  // ParentTypeID refuses NULL, which is why the root type is stored with the nil GUID as its
  // parent.
  tables.push_back(
      item_table("GDB_ItemTypes", {required("ParentTypeID", Value_type::GUID),
                                   required("Name", Value_type::text, width_of_names)}));
  tables.push_back(item_table("GDB_ItemRelationshipTypes",
                              {required("OrigItemTypeID", Value_type::GUID),
                               required("DestItemTypeID", Value_type::GUID),
                               required("Name", Value_type::text, width_of_names),
                               optional("ForwardLabel", Value_type::text, width_of_names),
                               optional("BackwardLabel", Value_type::text, width_of_names),
                               optional("IsContainment", Value_type::int16)}));
  // Kept in a variable of its own, unlike the other three, because two indexes are added before it
  // joins the list.
  Table_definition items = item_table(
      "GDB_Items",
      {required("Type", Value_type::GUID), optional("Name", Value_type::text, width_of_names),
       optional("PhysicalName", Value_type::text, width_of_names),
       optional("Path", Value_type::text, 512), optional("DatasetSubtype1", Value_type::int32),
       optional("DatasetSubtype2", Value_type::int32),
       optional("DatasetInfo1", Value_type::text, 255),
       optional("DatasetInfo2", Value_type::text, 255), optional("Url", Value_type::text, 255),
       optional("Definition", Value_type::XML), optional("Documentation", Value_type::XML),
       optional("ItemInfo", Value_type::XML), optional("Properties", Value_type::int32),
       optional("Defaults", Value_type::blob), Field_definition("Shape", polygon_shape, wgs84)});
  // Unique over the pair, so one PhysicalName may occur again under another Type. PhysicalName may
  // be NULL, and SQLite treats NULLs in a unique index as distinct, so several items of one type
  // can go without it.
  items.add_index(Index_definition("SearchableName", Index_definition::Index_type::unique, "Type",
                                   "PhysicalName"),
                  Create_option::fail_existing);
  items.add_index(Index_definition("", Index_definition::Index_type::spatial, "Shape"),
                  Create_option::fail_existing);
  tables.push_back(std::move(items));
  tables.push_back(
      item_table("GDB_ItemRelationships",
                 {required("OriginID", Value_type::GUID), required("DestID", Value_type::GUID),
                  required("Type", Value_type::GUID), optional("Attributes", Value_type::XML),
                  optional("Properties", Value_type::int32)}));
  return tables;
}

// Judges by one thing alone, a table named exactly GDB_Items in the main schema. A view of that
// name does not count, nor does another letter case. A file that has only the tables of
// create_catalog_system_tables is therefore not yet a geodatabase to this test.
bool is_gdb(Database& db)
{
  return db.query("SELECT 1 FROM SQLITE_MASTER WHERE TYPE = 'table' AND NAME = 'GDB_Items'").next();
}

// Adds one to the table's counter: the first touch of GDB_Items takes it from 1 to 2. The name has
// to be spelled as the counter row holds it; gdb_items would match no row, and the update would
// change nothing without an error.
void touch_gdb_table(Database& db, const std::string& table)
{
  // Every catalog write ends here, so the statement is compiled once.
  auto touch = kept_statement(db,
                              "update gdb_tables_last_modified set last_modified_count = "
                              "last_modified_count + 1 where table_name = ?1",
                              false);
  touch->bind(1, table);
  touch->execute();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
