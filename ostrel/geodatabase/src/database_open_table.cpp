// Opening a table by name through the database: the live table of that
// name, shared with every caller while one holds it. Kept apart so that the
// feature cache, which opens tables the same way, finds it here.
#include "geodatabase/database.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

namespace Wexo_ostrel {
namespace Geodatabase {

// std::bad_weak_ptr when no shared pointer owns the database.
template <>
std::shared_ptr<Table> Database::open<Table>(const std::string& name)
{
  std::shared_ptr<Database> self = shared_from_this();
  return Details::Table_schema::open(self, name);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
