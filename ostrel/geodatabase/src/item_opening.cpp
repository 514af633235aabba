// Opening tables and relationship classes as live items: one object per
// name while anyone holds it, found again through the database's caches,
// and described afresh once nobody does.
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/item_cache.h"
#include "geodatabase/relationship_class.h"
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

namespace Details {

std::shared_ptr<Relationship_class> Relationship_class_schema::open(std::shared_ptr<Database> db,
                                                                    const std::string& name)
{
  Cache<Relationship_class>& cache =
      get_cache<Relationship_class, Item_type::relationship_class_item_type>(*db);
  if (std::shared_ptr<Relationship_class> live = cache.get(name).lock())
    return live;
  Relationship_class_definition definition;
  db->get_catalog_dataset_()
      .get_item_definition({Item_type::relationship_class_item_type, name})
      .get_item_definition(definition);
  auto opened = std::make_shared<Relationship_class>(db, std::move(definition));
  cache.add(name, opened);
  return opened;
}

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
