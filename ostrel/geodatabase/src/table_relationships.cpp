// What a table reaches through its relationship classes: the rows related
// to some of its rows, the classes it takes part in and its attachment
// table.
#include "geodatabase/attachment_manager.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/table.h"

namespace Wexo_ostrel {
namespace Geodatabase {

Cursor Table::get_related(const std::string& relationship_class,
                          const std::vector<long long>& object_ids,
                          const boost::optional<const Query_filter&>& filter)
{
  std::shared_ptr<Database> db = db_->shared_from_this();
  // The relationship class does the search. It is given this table's name along with the ids,
  // since the ids alone do not say which table they belong to.
  return Details::Relationship_class_schema::open(db, relationship_class)
      ->get_related(definition_.get_name(), object_ids, filter);
}

Cursor Table::get_related(long long service_relationship_id,
                          const std::vector<long long>& object_ids,
                          const boost::optional<const Query_filter&>& filter)
{
  const std::map<long long, std::string>& relationships = get_service_relationships_();
  const auto found = relationships.find(service_relationship_id);
  // An id without an entry is an error, not an empty cursor; a known id is turned into the class
  // name and takes the path of the overload above.
  if (found == relationships.end())
    throw Item_not_found_exception("", Common::component_geodatabase);
  return get_related(found->second, object_ids, filter);
}

std::vector<std::string> Table::get_relationship_classes()
{
  std::vector<std::string> classes;
  // A database without a catalog gives an empty list instead of an error, and get_catalog_dataset_
  // is not called for it.
  if (!db_->has_catalog_dataset_())
    return classes;
  for (const Catalog_relationship_reference& related :
       db_->get_catalog_dataset_().get_related_items_origins(
           {Item_type::table_item_type, definition_.get_name()}))
    if (related.type == Relationship_type::datasets_related_through)
      classes.push_back(related.item.name);
  return classes;
}

std::string Table::get_attachment_table_name() const
{
  // An empty name means the table has no attachment manager, so callers should test for it before
  // using the name in SQL.
  return attachment_manager_ ? attachment_manager_->get_attachment_table_name() : std::string();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
