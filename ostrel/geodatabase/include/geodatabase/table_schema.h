// How the layers list, find, open, describe, create, change and delete the
// tables of a file. A table the catalog holds is described from its
// document, completed with the fields and indexes of SQLite's schema (the
// truth about the columns) and the extent of its layer row; a table the
// catalog does not know, or a file without a catalog, is described from
// SQLite's schema alone.
//
// Creating, replacing and deleting a table change the catalog and the file
// together, in one transaction (a savepoint inside the caller's): a step
// that fails leaves both as they were.
#pragma once

#include "geodatabase/table_definition.h"

#include "geometry/geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Table;

namespace Details {

class Table_schema {
public:
  // The registered tables and feature classes (not the tables that exist
  // in SQLite only).
  static std::vector<std::string> list(std::shared_ptr<Database>& db);
  // A catalog item, or any SQLite table or view of the name, letter case
  // ignored.
  static bool exists(std::shared_ptr<Database>& db, const std::string& name);
  // The live table of the name; a closed one is replaced by a new object
  // with a fresh definition. Item_not_found_exception for a name that
  // exists nowhere.
  static std::shared_ptr<Table> open(std::shared_ptr<Database>& db, const std::string& name);
  // The table's fields and indexes; a table with the change-tracking
  // columns and an edit view (find_table_view) is described as tracked,
  // one with the columns alone (kept by an untracking) as untracked. A
  // base table of attachments shows attachments enabled, an attachment
  // table names its base table and key.
  static Table_definition describe(std::shared_ptr<Database>& db, const std::string& table);
  // The opened new table. The definition gains an "ObjectID" field when it
  // has no object-id field. With open_existing an existing equal table is
  // returned as it is (Item_already_exists_exception when it differs);
  // overwrite_existing replaces an existing table with its relationship
  // classes and attachment table; fail_existing leaves the refusal to the
  // catalog and the file.
  static std::shared_ptr<Table> create(std::shared_ptr<Database>& db, Table_definition& definition,
                                       Create_option option);
  // Stores a changed definition, in one transaction: in place for added
  // fields and index changes, by rebuilding the table (data kept) for
  // dropped or renamed fields and a change-tracking switch. The catalog
  // entry, relationship classes, domain links, attachment companions and
  // the open table follow. Field changes of a table tracked before and
  // after raise Cannot_update_schema_if_change_tracking_exception; a
  // dropped relationship key Relationship_class_key_exception. On return
  // the definition's record of edits is cleared, and a tracked table
  // without object id carries "ObjectID".
  static void update(std::shared_ptr<Database>& db, Table_definition& definition);
  // With its relationship classes and attachment table; an open table of
  // the name is closed. Table_not_editable_exception, nothing changed, for
  // a registered table that is not editable.
  static void delete_item(std::shared_ptr<Database>& db, const std::string& name);
  static void close(std::shared_ptr<Table>& table);
  // A read view (temp.<table>_point, _multipoint, _line or _polygon) of
  // the rows of one geometry type, made once and kept. Invalid_shape_type
  // _exception for another type.
  static std::shared_ptr<Table> open_geometry_view(std::shared_ptr<Database>& db,
                                                   const std::string& table,
                                                   Geometry::Geometry::Geometry_type type);

private:
  static std::shared_ptr<Table> option_exist(std::shared_ptr<Database>& db,
                                             Table_definition& definition, Create_option option);
  static void create_in_transaction_(std::shared_ptr<Database>& db, Table_definition& definition);
  static void delete_in_transaction_(std::shared_ptr<Database>& db, const std::string& name);
};

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
