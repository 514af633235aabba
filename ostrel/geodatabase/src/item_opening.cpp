// Deleting a table through the database's own shared pointer.
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/item_cache.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

namespace Wexo_ostrel {
namespace Geodatabase {

template <>
void Database::delete_item<Table>(const std::string& name)
{
  std::shared_ptr<Database> self = shared_from_this();
  Details::Table_schema::delete_item(self, name);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
