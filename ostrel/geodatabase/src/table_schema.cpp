// Describing a stored table, from the catalog where it holds the table and
// from the SQLite schema otherwise (the storage layer's own rebuilds need
// no more than the columns in order and whether versions are kept), and
// storing a changed definition with its domain relationships.
#include "geodatabase/table_schema.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/catalog_lookup.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/item_cache.h"
#include "geodatabase/schema_reader.h"
#include "geodatabase/table.h"
#include "geodatabase/table_alter.h"

#include "common/exception.h"

#include <set>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Details {

namespace {

// The declared types of a tracked table's object-id and GlobalID columns
// ("integer not null", "uuidtext not null") read back as plain integers and
// GUIDs; the registry rows say which columns they are.
void take_id_fields_from_registry(std::shared_ptr<Database>& db, const std::string& table,
                                  std::vector<Field_definition>& fields)
{
  if (!schema_item_exists(db, "GDB_ColumnRegistry", "table"))
    return;
  Cursor registry = db->query("select column_name, object_flags from GDB_ColumnRegistry where "
                              "table_name = ? collate nocase and velm_type in (2, 12)");
  registry.bind(1, unquote_name(table));
  while (registry.next()) {
    const std::string column = registry["column_name"];
    const int flags = registry["object_flags"];
    const auto found = find_by_name(fields, column);
    if (found == fields.end())
      continue;
    Field_definition& field = fields[static_cast<std::size_t>(found - fields.begin())];
    if ((flags & 3) == 3 && field.get_type() != Value_type::OID)
      field.set_type(Value_type::OID);
    else if ((flags & 0x100) != 0 && field.get_type() == Value_type::GUID)
      field.set_type(Value_type::globalID);
  }
}

Table_definition describe_from_schema(std::shared_ptr<Database>& db, const std::string& table)
{
  std::vector<Field_definition> fields = populate_field_definitions(db, table);
  take_id_fields_from_registry(db, table, fields);
  std::vector<Index_definition> indexes = populate_index_definitions(db, table, fields);
  Table_definition definition;
  definition.set_name(unquote_name(table));
  definition.set_fields_and_indexes_(std::move(fields), std::move(indexes));
  definition.set_change_tracked(!get_change_tracking_fields(db, table).empty());
  return definition;
}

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

} // namespace

Table_definition Table_schema::describe(std::shared_ptr<Database>& db, const std::string& table)
{
  if (Item_cache* tables = db->get_item_cache_(Item_type::table_item_type))
    if (std::shared_ptr<Table> live = static_cast<Cache<Table>*>(tables)->get(table).lock())
      return live->describe();
  if (!db->has_catalog_dataset_())
    return describe_from_schema(db, table);
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  Item_record record = catalog.get_item_definition({Item_type::table_item_type, table});
  // A geodatabase table without a document is described as the storage
  // layer knows it; the GeoPackage catalog's record brings its geometry
  // field and extent.
  if (!record.has_definition() && catalog.is_geodatabase())
    return describe_from_schema(db, table);
  Table_definition definition;
  if (record.has_definition())
    record.get_item_definition(definition);
  else
    record.set_nonreg_item_definition(unquote_name(table), definition);
  definition.set_change_tracked(!get_change_tracking_fields(db, table).empty());
  definition.clear_change_tracking_();
  return definition;
}

void Table_schema::update(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  const std::string original = definition.get_original_name_();
  const Table_definition stored = describe(db, original);

  // Column changes are checked before anything is written.
  std::vector<const Field_definition*> added;
  for (const Field_definition& field : definition.get_fields_())
    if (find_by_name(stored.get_fields_(), field.get_name()) == stored.get_fields_().end())
      added.push_back(&field);
  for (const Field_definition& field : stored.get_fields_())
    if (find_by_name(definition.get_fields_(), field.get_name()) == definition.get_fields_().end())
      throw Common::Not_implemented_exception("dropping or renaming columns of " + original,
                                              Common::component_geodatabase);
  if (!added.empty())
    alter_table_in_place(db, original, added, {}, {}, stored.get_change_tracked());
  if (original != definition.get_name())
    rename_table_basic(db, original, definition.get_name());
  catalog.update_item({Item_type::table_item_type, original}, definition, nullptr);

  // Opened tables keep the definition they were opened with; the next
  // open describes the stored one.
  if (Item_cache* tables = db->get_item_cache_(Item_type::table_item_type)) {
    static_cast<Cache<Table>*>(tables)->erase(original);
    static_cast<Cache<Table>*>(tables)->erase(definition.get_name());
  }
  const Catalog_item_reference table{Item_type::table_item_type, definition.get_name()};
  const std::set<std::string, iless> before = domains_named(stored);
  const std::set<std::string, iless> after = domains_named(definition);
  for (const std::string& domain : before)
    if (after.count(domain) == 0)
      catalog.delete_relationship_between_items(table, {Item_type::domain_item_type, domain});
  // A domain renamed under the table keeps its link (it joins by UUID);
  // the test keeps it from being linked twice.
  for (const std::string& domain : after) {
    const Catalog_item_reference linked{Item_type::domain_item_type, domain};
    if (before.count(domain) == 0 &&
        !catalog.relationship_exists(Relationship_type::domain_in_dataset, table, linked))
      catalog.create_relationship_between_items(Relationship_type::domain_in_dataset, table,
                                                linked);
  }
}

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
