// Completing the sync errors of attachment rows with the feature each
// attachment belongs to, found through the attachment relationship classes
// of the attachment table: one related-row query per attachment row whose
// parent is not known yet.
#include "geodatabase/sync_utility.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/relationship_class_definition.h"

#include <map>

namespace Wexo_ostrel {
namespace Geodatabase {

// Works in two steps: the rows still lacking a parent are grouped by attachment table, then each
// table's attachment relationship classes are opened and handed, with that table's ids, to the
// overload below.
void add_parent_ids_for_attachments(std::shared_ptr<Database>& db, std::vector<Sync_error>& errors)
{
  if (errors.empty())
    return;
  std::map<std::string, std::vector<std::int64_t>> attachments;
  // An object id of -1 names no row to start from, so such an error is left as it is. One missing
  // half of the parent is enough: row 7 with parent object id 12 but a nil parent GlobalID is
  // still looked up.
  for (const Sync_error& error : errors)
    if (error.is_attachment && error.object_id != -1 &&
        (error.parent_global_id.is_nil() || error.parent_object_id == -1))
      attachments[error.table_name].push_back(error.object_id);
  for (const auto& [table, object_ids] : attachments) {
    // Names are gathered first, so each class is opened only after the walk over the catalog has
    // ended.
    std::vector<std::string> classes;
    Catalog_item_reference item{Item_type::table_item_type, table};
    db->get_catalog_dataset_().for_each_relationship_class(
        item, [&](Relationship_class_definition& relationship) {
          if (relationship.get_is_attachment_relationship())
            classes.push_back(relationship.get_name());
          return false;
        });
    for (const std::string& name : classes) {
      std::shared_ptr<Relationship_class> relationship =
          Details::Relationship_class_schema::open(db, name);
      add_parent_ids_for_attachments(relationship, errors, object_ids);
    }
  }
}

void add_parent_ids_for_attachments(const std::shared_ptr<Relationship_class>& relationship,
                                    std::vector<Sync_error>& errors,
                                    const std::vector<std::int64_t>& attachment_object_ids)
{
  const Relationship_class_definition& definition = relationship->describe();
  Query_filter filter;
  filter.set_subfields("");
  for (const std::int64_t attachment : attachment_object_ids) {
    // The attachment is on the destination side, so the related row is the feature, in the origin
    // table.
    Cursor parent = relationship->get_related(definition.get_destination_table(),
                                              {static_cast<long long>(attachment)}, &filter);
    // An attachment without a related row keeps its errors unchanged; of several related rows only
    // the first counts.
    if (!parent.next())
      continue;
    add_parent_ids_for_attachments(errors, attachment, definition.get_origin_table(),
                                   parent.get_id(), parent.get_global_id());
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
