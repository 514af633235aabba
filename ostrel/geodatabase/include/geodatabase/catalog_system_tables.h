// The fixed system tables that make a SQLite file a geodatabase, and the
// two catalog operations that need nothing but them: recognising a
// geodatabase and counting changes to the item tables. The statement texts
// are stored by SQLite as written and are part of the file format, so they
// are kept here byte for byte, blanks included.
#pragma once

#include "geodatabase/table_definition.h"

#include <functional>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

struct System_table {
  const char* name;
  const char* sql;
};

// GDB_Layers, GDB_TableRegistry, GDB_ColumnRegistry, GDB_RowIDGenerators,
// GDB_Version, GDB_TablesModified, GDB_tables_last_modified, in creation
// order.
const std::vector<System_table>& catalog_system_tables();

// Creates the seven tables in an empty file with their first rows: the
// release row of GDB_Version, the stamps of the registry tables and the
// change counts of the item tables. The item tables themselves are made
// from their definitions by create_table_basic. Runs in one transaction.
// step, when set, is told the number of each stage before it runs (3: the
// tables up to GDB_TablesModified, 4: their stamps, 5: the change counts)
// and may throw to abort them.
void create_catalog_system_tables(Database& db, const std::function<void(int)>& step = {});

// The item tables GDB_ItemTypes, GDB_ItemRelationshipTypes, GDB_Items and
// GDB_ItemRelationships as definitions, in creation order; create_table_basic
// makes and registers them.
std::vector<Table_definition> item_table_definitions();

// Whether the file has a table named exactly GDB_Items.
bool is_gdb(Database& db);

// Raises the change count of one item table; the name is compared exactly,
// and a name without a row changes nothing.
void touch_gdb_table(Database& db, const std::string& table);

} // namespace Geodatabase
} // namespace Wexo_ostrel
