// Describing a stored table for the storage layer's own rebuilds (the
// update-trigger refresh, rewrites): the SQLite schema says everything they
// need, the columns in order and whether versions are kept.
#include "geodatabase/table_schema.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/schema_reader.h"

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Details {

namespace {

// The declared types of a tracked table's object-id and GlobalID columns
// ("integer not null", "uuidtext not null") read back as plain integers and
// GUIDs; the registry rows say which columns they are.
void take_id_fields_from_registry(std::shared_ptr<Database>& db, const std::string& table,
                                  std::vector<Field_definition>& fields)
{
  if (!schema_item_exists(db, "GDB_ColumnRegistry", "table"))
    return;
  Cursor registry = db->query("select column_name, object_flags from GDB_ColumnRegistry where "
                              "table_name = ? collate nocase and velm_type in (2, 12)");
  registry.bind(1, unquote_name(table));
  while (registry.next()) {
    const std::string column = registry["column_name"];
    const int flags = registry["object_flags"];
    const auto found = find_by_name(fields, column);
    if (found == fields.end())
      continue;
    Field_definition& field = fields[static_cast<std::size_t>(found - fields.begin())];
    if ((flags & 3) == 3 && field.get_type() != Value_type::OID)
      field.set_type(Value_type::OID);
    else if ((flags & 0x100) != 0 && field.get_type() == Value_type::GUID)
      field.set_type(Value_type::globalID);
  }
}

} // namespace

Table_definition Table_schema::describe(std::shared_ptr<Database>& db, const std::string& table)
{
  std::vector<Field_definition> fields = populate_field_definitions(db, table);
  take_id_fields_from_registry(db, table, fields);
  std::vector<Index_definition> indexes = populate_index_definitions(db, table, fields);
  Table_definition definition;
  definition.set_name(unquote_name(table));
  definition.set_fields_and_indexes_(std::move(fields), std::move(indexes));
  definition.set_change_tracked(!get_change_tracking_fields(db, table).empty());
  return definition;
}

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
