// Removing a relationship class: its catalog item and, for an attributed or
// many-to-many class, the relationship table that bears its name.
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/item_cache.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/table_alter.h"

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Details {

void Relationship_class_schema::delete_item(std::shared_ptr<Database> db, const std::string& name)
{
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  const Catalog_item_reference item{Item_type::relationship_class_item_type, name};
  Relationship_class_definition definition;
  catalog.get_item_definition(item).get_item_definition(definition);
  if (definition.requires_table_() && db->exists_(Item_type::table_item_type, name))
    drop_table_basic(db, name);
  catalog.delete_item(item);
  if (Item_cache* classes = db->get_item_cache_(Item_type::relationship_class_item_type))
    static_cast<Cache<Relationship_class>*>(classes)->erase(name);
}

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
