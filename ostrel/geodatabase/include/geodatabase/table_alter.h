// Changing and removing tables made by create_table_basic: renames (table,
// geometry metadata and registry rows), drops, schema changes in place or
// by rewriting the table through a temporary copy, and trimming the version
// history of a tracked table after an upload. Every operation runs in its
// own transaction (a savepoint inside a caller's), so a failure leaves the
// table as it was.
#pragma once

#include "geodatabase/field_definition.h"
#include "geodatabase/index_definition.h"
#include "geodatabase/table_definition.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

// A rename that changes only letter case passes through a temporary name.
void rename_table_basic(std::shared_ptr<Database>& db, const std::string& old_name,
                        const std::string& new_name);
// Drops the spatial index, the geometry metadata, the registry rows, the
// table and its edit view; the table's row-id generator stays.
void drop_table_basic(std::shared_ptr<Database>& db, const std::string& table);
// Added columns and changed indexes. Cannot_update_schema_if_change_tracking
// _exception for added fields on a tracked table, Invalid_argument_exception
// for an added geometry field (it needs its layer: rewrite the table), both
// before any change.
void alter_table_in_place(std::shared_ptr<Database>& db, const std::string& table,
                          const std::vector<const Field_definition*>& fields_to_add,
                          const std::vector<const Index_definition*>& indexes_to_create,
                          const std::vector<const Index_definition*>& indexes_to_drop,
                          bool change_tracked);
// Rebuilds the table with the new fields and indexes, copying the data of
// the fields named in copied (by their names before any rename). A table no
// longer tracked keeps its current versions only, with their begin dates,
// and the change-tracking columns become plain columns.
void alter_table_rewrite(std::shared_ptr<Database>& db, const std::string& table,
                         const std::vector<Field_definition>& fields,
                         const std::vector<Index_definition>& indexes,
                         const std::set<std::string>& copied, bool change_tracked);

} // namespace Geodatabase
} // namespace Wexo_ostrel
