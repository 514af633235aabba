// How the storage layer learns the schema of a stored table. The catalog's
// definition is read here once the catalog can read its documents; until
// then, and for tables the catalog does not know, the table is described
// from SQLite's own schema.
#pragma once

#include "geodatabase/table_definition.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

namespace Details {

class Table_schema {
public:
  // The table's fields and indexes; a table with the change-tracking
  // columns is described as tracked.
  static Table_definition describe(std::shared_ptr<Database>& db, const std::string& table);
};

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
