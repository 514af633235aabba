// Storing a changed table definition: the definition's record of edits
// says whether the stored table changes in place (new columns, index
// changes) or is rebuilt (dropped or renamed columns, change tracking
// switched). The catalog entry, the relationship classes, the domain links,
// the attachment companions, the change tracking and the open table follow
// in the same transaction; a failure leaves the file as it was.
#include "geodatabase/table_schema.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/catalog_lookup.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/item_cache.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/schema_checks.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_alter.h"
#include "geodatabase/transaction.h"

#include <set>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Details {

namespace {

constexpr char tracked_schema_refusal[] =
    "Schema modifications are not supported for change tracking enabled tables.";

// The domains the table's fields name, by default or for a subtype.
std::set<std::string, iless> domains_named(const Table_definition& table)
{
  std::set<std::string, iless> domains;
  for (const Field_definition& field : table.get_fields_()) {
    if (!field.get_domain().empty())
      domains.insert(field.get_domain());
    for (std::int32_t code : field.get_subtypes_for_domains())
      if (!field.get_domain_for_subtype(code).empty())
        domains.insert(field.get_domain_for_subtype(code));
  }
  return domains;
}

void update_domain_links(Catalog_dataset_base& catalog, const std::string& table,
                         const Table_definition& old, const Table_definition& changed)
{
  const Catalog_item_reference item{Item_type::table_item_type, table};
  const std::set<std::string, iless> before = domains_named(old);
  const std::set<std::string, iless> after = domains_named(changed);
  for (const std::string& domain : before)
    if (after.count(domain) == 0)
      catalog.delete_relationship_between_items(item, {Item_type::domain_item_type, domain});
  // A domain renamed under the table keeps its link (it joins by UUID);
  // the test keeps it from being linked twice.
  for (const std::string& domain : after) {
    const Catalog_item_reference linked{Item_type::domain_item_type, domain};
    if (before.count(domain) == 0 &&
        !catalog.relationship_exists(Relationship_type::domain_in_dataset, item, linked))
      catalog.create_relationship_between_items(Relationship_type::domain_in_dataset, item, linked);
  }
}

// Spatial indexes first, by name ignoring case (a table has one, whatever
// it is called); the others by their exact names.
struct Index_sort {
  bool operator()(const Index_definition* a, const Index_definition* b) const
  {
    const bool a_spatial = a->get_type() == Index_definition::Index_type::spatial;
    const bool b_spatial = b->get_type() == Index_definition::Index_type::spatial;
    if (a_spatial != b_spatial)
      return a_spatial;
    if (a_spatial)
      return iless()(a->get_name_(), b->get_name_());
    return a->get_name_() < b->get_name_();
  }
};
using Index_set = std::set<const Index_definition*, Index_sort>;

// The indexes to create and to drop in place: a spatial index is never
// touched for its other properties; a non-spatial index whose fields
// changed under its name is dropped and made again.
void index_changes(const Table_definition& old, const Table_definition& changed,
                   std::vector<const Index_definition*>& create,
                   std::vector<const Index_definition*>& drop)
{
  Index_set to_create;
  for (const Index_definition& index : changed.get_indexes_())
    to_create.insert(&index);
  for (const Index_definition& index : old.get_indexes_()) {
    const auto found = to_create.find(&index);
    if (found != to_create.end() &&
        (index.get_type() == Index_definition::Index_type::spatial || index == **found))
      to_create.erase(found);
    else
      drop.push_back(&index);
  }
  create.assign(to_create.begin(), to_create.end());
}

bool has_field_named(const std::vector<Field_definition>& fields, const std::string& name)
{
  return find_by_name(fields, name) != fields.end();
}

// The attachment table of the base table, as its attachment class names it.
std::string attachment_table_of(Catalog_dataset_base& catalog, const std::string& table)
{
  std::string attachments;
  Catalog_item_reference item{Item_type::table_item_type, table};
  catalog.for_each_relationship_class(item, [&](Relationship_class_definition& relationship) {
    if (relationship.get_is_attachment_relationship() &&
        item_names_equal(relationship.get_origin_table(), table))
      attachments = relationship.get_destination_table();
    return false;
  });
  return attachments;
}

} // namespace

void Table_schema::update(std::shared_ptr<Database>& db, Table_definition& definition)
{
  if_not_editable_throw(definition);
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  definition.validate_subtypes();
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  const std::string original = definition.get_original_name_();
  const std::string name = definition.get_name();
  const Table_definition old = describe(db, original);
  const bool was_tracked = old.get_change_tracked();
  const bool tracked = definition.get_change_tracked();

  update_domain_links(catalog, original, old, definition);

  Catalog_item_reference before{Item_type::table_item_type, original};
  const bool name_changed = original != name;
  if (name_changed) {
    rename_table_basic(db, original, name);
    catalog.for_each_relationship_class(before, [&](Relationship_class_definition& relationship) {
      relationship.item_renamed_(Item_type::table_item_type, original, name);
      return true;
    });
  }

  // Which fields changed. Only fields without a column of their name start
  // empty or are added: a field altered under its own name keeps its
  // column and data.
  const std::vector<Field_definition>& old_fields = old.get_fields_();
  bool rebuild = false;
  std::vector<const Field_definition*> to_add;
  std::set<std::string> changed_names;
  for (const std::string& changed : definition.get_changed_fields_()) {
    const auto found = find_by_name(definition.get_fields_(), changed);
    if (found == definition.get_fields_().end() || changed_names.count(found->get_name()) != 0) {
      rebuild = true;
      continue;
    }
    changed_names.insert(found->get_name());
    if (!has_field_named(old_fields, found->get_original_name_()))
      to_add.push_back(&*found);
  }
  for (const Field_definition& field : definition.get_fields_())
    if (field.is_renamed_())
      rebuild = true;

  if (rebuild && was_tracked && tracked)
    throw Cannot_update_schema_if_change_tracking_exception(tracked_schema_refusal,
                                                            Common::component_geodatabase);

  if (!rebuild && was_tracked == tracked) {
    if (tracked && !to_add.empty())
      throw Cannot_update_schema_if_change_tracking_exception(tracked_schema_refusal,
                                                              Common::component_geodatabase);
    std::vector<const Index_definition*> create;
    std::vector<const Index_definition*> drop;
    index_changes(old, definition, create, drop);
    alter_table_in_place(db, name, to_add, create, drop, tracked);
  } else {
    // The fields as given: an object id added below for tracking is made
    // by the rewrite, not copied.
    const std::vector<Field_definition> fields = definition.get_fields_();
    Catalog_item_reference renamed{Item_type::table_item_type, name};
    for (const Field_definition& field : fields)
      if (field.is_renamed_())
        catalog.for_each_relationship_class(
            renamed, [&](Relationship_class_definition& relationship) {
              return relationship.field_renamed_(name, field.get_original_name_(),
                                                 field.get_name());
            });
    std::string oid_field = definition.get_field_name(Value_type::OID);
    if (tracked && oid_field.empty()) {
      oid_field = "ObjectID";
      definition.add_field(Field_definition(oid_field, Value_type::OID, 0),
                           Create_option::fail_existing);
    }
    // A field is dropped when no field was read under its name.
    for (const Field_definition& field : old_fields) {
      const bool kept = std::any_of(fields.begin(), fields.end(), [&](const Field_definition& f) {
        return item_names_equal(f.get_original_name_(), field.get_name());
      });
      if (!kept)
        catalog.for_each_relationship_class(renamed,
                                            [&](Relationship_class_definition& relationship) {
                                              relationship.field_dropped_(name, field.get_name());
                                              return false;
                                            });
    }
    // Every field read from a column is copied from it.
    std::set<std::string> copied;
    for (const Field_definition& field : fields)
      if (has_field_named(old_fields, field.get_original_name_()))
        copied.insert(field.get_name());
    alter_table_rewrite(db, name, fields, definition.get_indexes_(), copied, tracked);
    if (tracked)
      initialize_oid_for_base_table(db, name, oid_field);
    else if (was_tracked)
      db->remove_from_replica_(name);
  }

  const bool attachments = definition.get_attachments_enabled();
  if (attachments && !old.get_attachments_enabled()) {
    Attachment_manager::enable_attachments(db, definition);
  } else if (!attachments && old.get_attachments_enabled()) {
    const std::string attachment_table = attachment_table_of(catalog, name);
    if (!attachment_table.empty())
      delete_item(db, attachment_table);
  } else if (attachments && was_tracked != tracked) {
    const std::string attachment_table = attachment_table_of(catalog, name);
    if (!attachment_table.empty()) {
      Table_definition companion = describe(db, attachment_table);
      if (companion.get_change_tracked() != tracked) {
        companion.set_change_tracked(tracked);
        update(db, companion);
      }
    }
  }

  catalog.update_item(before, definition, nullptr);
  if (tracked)
    setup_change_tracking(db, definition, Database::table_item_type);
  Catalog_item_reference after{Item_type::table_item_type, name};
  if (was_tracked != tracked) {
    // Relationship tables follow the tracking of their tables. Collected
    // first: storing a class rewrites the catalog rows the walk reads.
    std::vector<Relationship_class_definition> with_tables;
    catalog.for_each_relationship_class(after, [&](Relationship_class_definition& relationship) {
      if (relationship.requires_table_() && relationship.get_change_tracked() != tracked)
        with_tables.push_back(relationship);
      return false;
    });
    for (Relationship_class_definition& relationship : with_tables) {
      relationship.set_change_tracked(tracked);
      Relationship_class_schema::update(db, relationship);
    }
  }
  transaction->commit();

  // The record of edits is spent once the file holds them. It is cleared
  // before the open table takes the definition: a later describe() would
  // otherwise hand the same edits back, and an alter of a field added
  // earlier would count as a second edit of it (a rebuild, refused on a
  // tracked table), a renamed field would be copied from a column that is
  // gone, and each update would walk every field ever added.
  definition.Item_definition::clear_change_tracking_();
  definition.clear_change_tracking_();
  for (Field_definition& field : definition.get_fields_())
    field.clear_change_tracking_();

  // Open relationship classes take their stored definitions and the
  // table's key fields; with none open there is nothing to walk.
  Cache<Relationship_class>& classes =
      get_cache<Relationship_class, Item_type::relationship_class_item_type>(*db);
  if (classes.any_alive())
    catalog.for_each_relationship_class(after, [&](Relationship_class_definition& relationship) {
      if (std::shared_ptr<Relationship_class> open = classes.get(relationship.get_name()).lock()) {
        open->update_definition_(relationship, false);
        open->update_ids_(name, definition.get_field_name(Value_type::OID),
                          definition.get_field_name(Value_type::globalID));
      }
      return false;
    });

  // The open table takes the stored definition, under its new name only
  // (a rename in letter case alone included).
  Cache<Table>& cache = get_cache<Table, Item_type::table_item_type>(*db);
  if (std::shared_ptr<Table> live = cache.get(original).lock()) {
    if (!live->is_closed_()) {
      live->update_definition_(definition, name_changed);
      if (name_changed) {
        cache.erase(original);
        cache.add(name, live);
      }
    }
  }
}

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
