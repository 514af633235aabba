// The schema operations of tables: describing a stored table (from the
// catalog where it holds the table, from the SQLite schema otherwise),
// opening it as the live table, creating, replacing and deleting it in the
// catalog and the file together, geometry views, and storing a changed
// definition with its domain relationships.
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
#include "geodatabase/schema_reader.h"
#include "geodatabase/table.h"
#include "geodatabase/table_alter.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transaction.h"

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

// Tracked with the versions' columns and an edit view to write them
// through. An untracking keeps the columns as plain ones, and an older
// release could give a long name's view to another table: either way the
// table is read and written as it stands, not through a view it lacks.
bool is_tracked(std::shared_ptr<Database>& db, const std::string& table)
{
  return !get_change_tracking_fields(db, table).empty() && !find_table_view(*db, table).empty();
}

// The fields and indexes SQLite has; the stored fields, when given, lend
// their properties (aliases, domains, defaults) to the columns of their name.
Table_definition describe_from_schema(std::shared_ptr<Database>& db, const std::string& table,
                                      std::vector<Field_definition> stored = {})
{
  std::vector<Field_definition> fields = populate_field_definitions(db, table);
  take_id_fields_from_registry(db, table, fields);
  std::vector<Index_definition> indexes = populate_index_definitions(db, table, fields);
  Table_definition definition;
  definition.set_name(unquote_name(table));
  definition.get_fields_() = std::move(stored);
  definition.set_fields_and_indexes_(std::move(fields), std::move(indexes));
  definition.set_change_tracked(is_tracked(db, table));
  return definition;
}

} // namespace

namespace {

// The table that is open under the name, closed ones left out: a closed
// table may be one that was deleted since.
std::shared_ptr<Table> open_table(std::shared_ptr<Database>& db, const std::string& name)
{
  if (Item_cache* tables = db->get_item_cache_(Item_type::table_item_type))
    if (std::shared_ptr<Table> live = static_cast<Cache<Table>*>(tables)->get(name).lock())
      if (!live->is_closed_())
        return live;
  return nullptr;
}

// Attachments of a registered table: it is the base table of an attachment
// relationship class (origin) or that class's attachment table.
void take_attachment_roles(std::shared_ptr<Database>& db, Table_definition& definition)
{
  Catalog_item_reference item{Item_type::table_item_type, definition.get_name()};
  db->get_catalog_dataset_().for_each_relationship_class(
      item, [&definition](Relationship_class_definition& relationship) {
        if (!relationship.get_is_attachment_relationship())
          return false;
        if (item_names_equal(relationship.get_origin_table(), definition.get_name()))
          definition.enable_attachments();
        else
          definition.set_attachment_table_info_(relationship.get_origin_table(),
                                                relationship.get_origin_primary_key());
        return false;
      });
}

// An attributed or many-to-many relationship class keeps its table under
// its own name, unregistered; the class holds that table's fields.
std::vector<Field_definition> relationship_table_fields(Catalog_dataset_base& catalog,
                                                        const std::string& table)
{
  const Catalog_item_reference item{Item_type::relationship_class_item_type, table};
  if (!catalog.item_exists(item))
    return {};
  Item_record record = catalog.get_item_definition(item);
  if (!record.has_definition())
    return {};
  Relationship_class_definition relationship;
  record.get_item_definition(relationship);
  if (!relationship.requires_table_())
    return {};
  return relationship.get_fields();
}

std::unique_ptr<Transaction> begin_transaction(std::shared_ptr<Database>& db)
{
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  return transaction;
}

} // namespace

std::vector<std::string> Table_schema::list(std::shared_ptr<Database>& db)
{
  return db->list(Item_type::table_item_type);
}

bool Table_schema::exists(std::shared_ptr<Database>& db, const std::string& name)
{
  if (db->has_catalog_dataset_() &&
      db->get_catalog_dataset_().item_exists({Item_type::table_item_type, name}))
    return true;
  Cursor found = db->query("select 1 from sqlite_master where (type = 'table' or type = 'view') "
                           "and name = ? collate nocase");
  found.bind(1, unquote_name(name));
  return found.next();
}

std::shared_ptr<Table> Table_schema::open(std::shared_ptr<Database>& db, const std::string& name)
{
  Cache<Table>& cache = get_cache<Table, Item_type::table_item_type>(*db);
  if (std::shared_ptr<Table> live = cache.get(name).lock()) {
    if (!live->is_closed_())
      return live;
    cache.erase(name);
  }
  auto table = std::make_shared<Table>(db, describe(db, name));
  cache.add(name, table);
  return table;
}

Table_definition Table_schema::describe(std::shared_ptr<Database>& db, const std::string& table)
{
  if (std::shared_ptr<Table> live = open_table(db, table))
    return live->describe();
  if (!db->has_catalog_dataset_())
    return describe_from_schema(db, table);
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  Item_record record = catalog.get_item_definition({Item_type::table_item_type, table});
  // A geodatabase table without a document is described as the storage
  // layer knows it; the GeoPackage catalog's record brings its geometry
  // field and extent.
  if (!record.has_definition() && catalog.is_geodatabase())
    return describe_from_schema(db, table, relationship_table_fields(catalog, table));
  Table_definition definition;
  if (record.has_definition()) {
    record.get_item_definition(definition);
    if (catalog.is_geodatabase())
      take_attachment_roles(db, definition);
  } else {
    record.set_nonreg_item_definition(unquote_name(table), definition);
  }
  definition.set_change_tracked(is_tracked(db, table));
  definition.clear_change_tracking_();
  return definition;
}

std::shared_ptr<Table> Table_schema::create(std::shared_ptr<Database>& db,
                                            Table_definition& definition, Create_option option)
{
  if ((option == Create_option::overwrite_existing || option == Create_option::open_existing) &&
      exists(db, definition.get_name()))
    return option_exist(db, definition, option);
  definition.validate_subtypes();
  const std::string spatial_index = unquote_name(definition.get_spatial_index_name());
  if (!spatial_index.empty() && exists(db, spatial_index))
    throw Invalid_spatial_index_name_exception("", Common::component_geodatabase);
  if (definition.get_field_name(Value_type::OID).empty())
    definition.add_field(Field_definition("ObjectID", Value_type::OID, 0),
                         Create_option::fail_existing);
  std::unique_ptr<Transaction> transaction = begin_transaction(db);
  create_in_transaction_(db, definition);
  transaction->commit();
  definition.clear_change_tracking_();
  return open(db, definition.get_name());
}

void Table_schema::create_in_transaction_(std::shared_ptr<Database>& db,
                                          Table_definition& definition)
{
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  const Catalog_item_reference item{Item_type::table_item_type, definition.get_name()};
  catalog.create_item(item, definition, nullptr);
  create_table_basic(db, definition);
  if (definition.get_change_tracked())
    setup_change_tracking(db, definition, Database::table_item_type);
  if (definition.get_attachments_enabled())
    Attachment_manager::enable_attachments(db, definition);
  for (const std::string& domain : get_referenced_domains(definition))
    catalog.create_relationship_between_items(Relationship_type::domain_in_dataset, item,
                                              {Item_type::domain_item_type, domain});
  catalog.create_relationship_between_items(Relationship_type::dataset_in_folder,
                                            {Item_type::folder_item_type, ""}, item);
}

std::shared_ptr<Table> Table_schema::option_exist(std::shared_ptr<Database>& db,
                                                  Table_definition& definition,
                                                  Create_option option)
{
  if (option == Create_option::open_existing) {
    std::shared_ptr<Table> existing = open(db, definition.get_name());
    if (existing->describe() == definition)
      return existing;
    throw Item_already_exists_exception("", Common::component_geodatabase);
  }
  if (option != Create_option::overwrite_existing)
    throw Item_already_exists_exception("", Common::component_geodatabase);
  // The old table goes and the new one comes in one transaction, so a
  // re-creation that fails keeps the old table.
  const std::shared_ptr<Table> replaced = open_table(db, definition.get_name());
  definition.validate_subtypes();
  if (definition.get_field_name(Value_type::OID).empty())
    definition.add_field(Field_definition("ObjectID", Value_type::OID, 0),
                         Create_option::fail_existing);
  std::unique_ptr<Transaction> transaction = begin_transaction(db);
  delete_in_transaction_(db, definition.get_name());
  const std::string spatial_index = unquote_name(definition.get_spatial_index_name());
  if (!spatial_index.empty() && exists(db, spatial_index))
    throw Invalid_spatial_index_name_exception("", Common::component_geodatabase);
  create_in_transaction_(db, definition);
  transaction->commit();
  if (replaced)
    replaced->close_();
  definition.clear_change_tracking_();
  return open(db, definition.get_name());
}

void Table_schema::delete_item(std::shared_ptr<Database>& db, const std::string& name)
{
  const std::shared_ptr<Table> deleted = open_table(db, name);
  std::unique_ptr<Transaction> transaction = begin_transaction(db);
  delete_in_transaction_(db, name);
  transaction->commit();
  if (deleted)
    deleted->close_();
}

void Table_schema::delete_in_transaction_(std::shared_ptr<Database>& db, const std::string& name)
{
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  Catalog_item_reference item{Item_type::table_item_type, name};
  Item_record record = catalog.get_item_definition(item);
  const bool registered = record.has_definition();
  if (registered) {
    Table_definition definition;
    record.get_item_definition(definition);
    if_not_editable_throw(definition);
    // Every relationship class of the table goes; an attachment class takes
    // its attachment table along. Collected first: the walk reads the
    // catalog the deletions change.
    std::vector<std::string> classes;
    std::string attachment_table;
    catalog.for_each_relationship_class(item, [&](Relationship_class_definition& relationship) {
      if (relationship.get_is_attachment_relationship() &&
          !item_names_equal(relationship.get_destination_table(), name))
        attachment_table = relationship.get_destination_table();
      classes.push_back(relationship.get_name());
      return false;
    });
    for (const std::string& relationship : classes)
      Relationship_class_schema::delete_item(db, relationship);
    if (!attachment_table.empty()) {
      const std::shared_ptr<Table> attachments = open_table(db, attachment_table);
      delete_in_transaction_(db, attachment_table);
      if (attachments)
        attachments->close_();
    }
  }
  drop_table_basic(db, name);
  if (registered)
    catalog.delete_item(item);
}

void Table_schema::close(std::shared_ptr<Table>& table)
{
  if (table)
    table->close_();
}

std::shared_ptr<Table> Table_schema::open_geometry_view(std::shared_ptr<Database>& db,
                                                        const std::string& table,
                                                        Geometry::Geometry::Geometry_type type)
{
  Table_definition definition = describe(db, table);
  const std::string g = quote_name(definition.get_field_name(Value_type::geometry));
  std::string condition = "ST_GeometryType(" + g + ")";
  std::string view = "temp." + unquote_name(table);
  switch (type) {
  case Geometry::Geometry::enum_point:
    condition += " = 'ST_POINT'";
    view += "_point";
    break;
  case Geometry::Geometry::enum_multi_point:
    condition += " = 'ST_MULTIPOINT'";
    view += "_multipoint";
    break;
  case Geometry::Geometry::enum_polyline:
    condition += " IN ('ST_LINESTRING','ST_MULTILINESTRING')";
    view += "_line";
    break;
  case Geometry::Geometry::enum_polygon:
    condition += " IN ('ST_POLYGON','ST_MULTIPOLYGON')";
    view += "_polygon";
    break;
  default:
    throw Invalid_shape_type_exception(
        "Geometry views only support point, multipoint, polyline and polygon",
        Common::component_geodatabase);
  }
  Cache<Table>& cache = get_cache<Table, Item_type::table_item_type>(*db);
  if (std::shared_ptr<Table> live = cache.get(view).lock()) {
    if (!live->is_closed_())
      return live;
    cache.erase(view);
  }
  db->execute_sql_("create view if not exists " + quote_name(view) + " as select * from " +
                   requoted_name(table) + " where " + condition);
  definition.set_name(view);
  definition.alter_geometry_type_(type);
  definition.clear_change_tracking_();
  auto opened = std::make_shared<Table>(db, std::move(definition));
  cache.add(view, opened);
  return opened;
}

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
