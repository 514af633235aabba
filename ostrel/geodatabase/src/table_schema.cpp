// Describing a stored table for the storage layer's own rebuilds (the
// update-trigger refresh, rewrites): the SQLite schema says everything they
// need, the columns in order and whether versions are kept.
#include "geodatabase/table_schema.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/schema_reader.h"

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Details {

Table_definition Table_schema::describe(std::shared_ptr<Database>& db, const std::string& table)
{
  std::vector<Field_definition> fields = populate_field_definitions(db, table);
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
