// How the layers learn and change the schema of a stored table. A table
// the catalog holds is described from its document, completed with the
// fields and indexes of SQLite's schema (the truth about the columns) and
// the extent of its layer row; a table the catalog does not know, or a
// file without a catalog, is described from SQLite's schema alone.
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
  // Stores a changed definition in the catalog under its original name and
  // keeps the table's relationships to domains in step with the domains
  // its fields name. Of the column changes only added fields are applied
  // here (in place); a definition that drops or renames columns raises
  // Common::Not_implemented_exception before anything is written.
  static void update(std::shared_ptr<Database>& db, const Table_definition& definition);
};

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
