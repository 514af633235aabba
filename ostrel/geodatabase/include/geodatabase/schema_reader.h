// Fields and indexes of tables the catalog does not describe (GeoPackage
// tables, virtual tables, tables read back after a rewrite), read from
// SQLite's own schema. The change-tracking columns and the indexes made
// for them are the storage layer's business and never listed as the
// table's own.
#pragma once

#include "geodatabase/field_definition.h"
#include "geodatabase/index_definition.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

// Empty for a table that does not exist.
std::vector<Field_definition> populate_field_definitions(std::shared_ptr<Database> db,
                                                         const std::string& table);
// fields: the table's own, as populate_field_definitions or the catalog
// gives them.
std::vector<Index_definition>
populate_index_definitions(std::shared_ptr<Database> db, const std::string& table,
                           const std::vector<Field_definition>& fields);
// The change-tracking columns the table really has, in column order.
std::vector<Field_definition> get_change_tracking_fields(std::shared_ptr<Database>& db,
                                                         const std::string& table);

} // namespace Geodatabase
} // namespace Wexo_ostrel
