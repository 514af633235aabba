// The item operations of the geodatabase catalog over GDB_Items: listing,
// lookup, creation, update and deletion of items with their documents,
// and the free helpers of the same rows. Item names are always bound, never
// written into the SQL; the statements' compiled forms are kept by the
// connection because describing a schema runs the same lookups many times.
#include "geodatabase/catalog_dataset.h"

#include "catalog_statements.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/catalog_system_tables.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/schema_reader.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"

#include <cmath>
#include <unordered_map>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Each member operation first turns the weak database reference into a live one, then qualifies
// the item name and picks the type test that matches the item's type. Reads try the catalog row
// first and, for tables, join its stored document with fields, indexes and an extent read from the
// database itself. Writes serialize the definition to XML, run their statement and then mark
// GDB_Items as touched. The member writes share the kept field elements in table_fields_, while
// the free functions work from a database passed in and keep no state. No transaction is opened
// here, so a caller that needs several writes to stand or fall together must open one.
constexpr auto component = Common::component_geodatabase;

// The document of a definition as the catalog stores it, namespaces
// declared on the root.
std::string document_of(const Item_definition& definition)
{
  Xml_writer writer;
  definition.write_(writer, true);
  const std::size_t length = writer.get_byte_len();
  return std::string(writer.get_bytes(), length);
}

// The same document into the writer, a table's field elements reused from
// those kept.
void write_document(const Item_definition& definition, Field_elements& kept, Xml_writer& writer)
{
  // Only tables have field elements to reuse; for other definitions the kept elements are neither
  // read nor changed.
  if (const auto* table = dynamic_cast<const Table_definition*>(&definition))
    table->write_(writer, true, kept);
  else
    definition.write_(writer, true);
}

// Gives a string of its own because create_item may still edit the document after writing it;
// update_item calls write_document directly and binds the writer's bytes without this copy.
std::string document_of(const Item_definition& definition, Field_elements& kept)
{
  Xml_writer writer;
  write_document(definition, kept, writer);
  const std::size_t length = writer.get_byte_len();
  return std::string(writer.get_bytes(), length);
}

// A table's extent as GDB_Layers records it; empty when there is no row or
// the row's x range is reversed (a NaN included), and then its Z and M are
// not read either.
Geometry::Envelope layer_extent(Database& db, const std::string& table)
{
  using Semantics = Geometry::Vertex_description::Semantics;
  Geometry::Envelope extent;
  // The name as written is found through the layer index; another letter
  // case needs the search of every row.
  auto layers = kept_statement(db,
                               "select minx, maxx, miny, maxy, minz, maxz, minm, maxm from "
                               "GDB_Layers where table_name = ?",
                               true);
  layers->bind(1, table);
  if (!layers->next()) {
    layers = kept_statement(db,
                            "select minx, maxx, miny, maxy, minz, maxz, minm, maxm from "
                            "GDB_Layers where table_name = ? collate nocase",
                            true);
    layers->bind(1, table);
    if (!layers->next())
      return extent;
  }
  // The columns come as minimum and maximum per axis, while set_coords takes both minimums first:
  // a row starting 0, 10, 5, 20 becomes set_coords(0, 5, 10, 20).
  const double min_x = layers->get_as_float64(0);
  const double max_x = layers->get_as_float64(1);
  // Written as a negated comparison because every comparison with a NaN is false; testing min_x >
  // max_x would let a NaN through.
  if (!(min_x <= max_x))
    return extent;
  extent.set_coords(min_x, layers->get_as_float64(2), max_x, layers->get_as_float64(3));
  // The minimum alone decides whether the extent has Z, and likewise M below. The attribute is
  // added before its interval is set, so a layer without Z gets no Z range at all.
  if (!layers->is_null(4)) {
    extent.add_attribute(Semantics::enum_z);
    extent.set_interval(Semantics::enum_z, 0, layers->get_as_float64(4), layers->get_as_float64(5));
  }
  if (!layers->is_null(6)) {
    extent.add_attribute(Semantics::enum_m);
    extent.set_interval(Semantics::enum_m, 0, layers->get_as_float64(6), layers->get_as_float64(7));
  }
  return extent;
}

// Decides what the untyped list() shows. Workspace and historical marker rows also live in
// GDB_Items but fall to the default and stay hidden there; list(type) does not apply this filter.
bool listed_in_catalog(Item_type type)
{
  switch (type) {
  case Item_type::table_item_type:
  case Item_type::range_domain_item_type:
  case Item_type::coded_value_domain_item_type:
  case Item_type::relationship_class_item_type:
  case Item_type::network_dataset_item_type:
  case Item_type::folder_item_type:
    return true;
  default:
    return false;
  }
}

} // namespace

// Must agree with the number of GUIDs map_type_to_guid gives for the type, since catalog_type_test
// sizes its placeholders by this answer.
bool has_two_type_guids(Item_type type)
{
  return type == Item_type::table_item_type || type == Item_type::domain_item_type;
}

// The text closes the statement with a semicolon, so it has to be the last part of the WHERE
// clause. Its placeholders are unnumbered: SQLite numbers each one after the highest parameter
// already used, which fixes the first index to hand to bind_type_guids.
std::string catalog_type_test(Item_type type)
{
  return has_two_type_guids(type) ? " Type in (?,?);" : " Type = ?;";
}

// Binds no more GUIDs than there are placeholders or than the type has. The result is the index
// after all the placeholders, bound or not: first 2 with 2 placeholders gives 4 even for a type
// with one GUID.
int bind_type_guids(Database_command& command, int first, Item_type type, int placeholders)
{
  const std::vector<boost::uuids::uuid> guids = map_type_to_guid(type);
  for (int i = 0; i < placeholders && i < static_cast<int>(guids.size()); ++i)
    command.bind(first + i, guids[static_cast<std::size_t>(i)]);
  return first + placeholders;
}

Catalog_dataset_base::~Catalog_dataset_base() = default;

bool Catalog_dataset_base::is_gdb(Database& db)
{
  // The qualification selects the free function; a plain is_gdb here would name this member and
  // call itself without end.
  return Geodatabase::is_gdb(db);
}

Catalog_dataset::~Catalog_dataset() = default;

// The database owns its catalog, so the catalog holds it only weakly; a shared pointer kept here
// would form a cycle and neither would be freed. Callers keep the returned pointer for the whole
// operation. Throws when the database is gone or was never set, so creating or opening the catalog
// must come before any item operation.
std::shared_ptr<Database> Catalog_dataset::database_() const
{
  std::shared_ptr<Database> db = database_weak_.lock();
  if (!db)
    throw Common::Internal_error_exception("catalog without a database", component);
  return db;
}

std::vector<Catalog_item_reference> Catalog_dataset::list()
{
  std::shared_ptr<Database> db = database_();
  auto rows = kept_statement(*db, "SELECT Name, Type FROM GDB_Items;", true);
  std::vector<Catalog_item_reference> items;
  // A catalog holds few distinct types: each stored text is mapped once.
  std::unordered_map<std::string, Item_type> types;
  std::string text; // the type's text, its storage kept from row to row
  while (rows->next()) {
    // The type is read as text to serve as the map key; the GUID is parsed and mapped only when
    // that text is first met. With 500 rows of 3 types, map_guid_to_type runs 3 times.
    rows->get_as_text(1, text);
    auto known = types.find(text);
    if (known == types.end())
      known = types.emplace(text, map_guid_to_type(rows->get_as_guid(1))).first;
    if (listed_in_catalog(known->second))
      items.push_back({known->second, held_name(unqualify(rows->get_as_text(0)))});
  }
  return items;
}

std::vector<std::string> Catalog_dataset::list(const Item_type& type)
{
  std::shared_ptr<Database> db = database_();
  // Two placeholders whatever the type, so one statement text, and one compiled form, serves all
  // types.
  auto rows = kept_statement(*db, "SELECT Name FROM GDB_Items WHERE Type IN (?,?);", true);
  bind_type_guids(*rows, 1, type, 2);
  std::vector<std::string> names;
  while (rows->next())
    names.push_back(held_name(unqualify(rows->get_as_text(0))));
  return names;
}

// Looks only for a catalog row under the qualified name. It does not try the unqualified name or
// the table's own columns as get_item_definition does, so it can answer false for a table that
// get_item_definition still describes.
bool Catalog_dataset::item_exists(const Catalog_item_reference& item)
{
  std::shared_ptr<Database> db = database_();
  auto rows = kept_statement(
      *db, "SELECT UUID FROM GDB_Items WHERE Name = ? collate nocase AND Type IN (?,?);", true);
  rows->bind(1, qualified_catalog_name(item.type, item.name));
  bind_type_guids(*rows, 2, item.type, 2);
  return rows->next();
}

// Searches in up to four steps, from cheapest to broadest: PhysicalName through its index, Name in
// any letter case, the name as the caller gave it, and, for tables only, the columns of the table
// itself. A later step runs only when the earlier ones found nothing, and Item_not_found_exception
// is thrown when all fail.
Item_record Catalog_dataset::get_item_definition(const Catalog_item_reference& item)
{
  std::shared_ptr<Database> db = database_();
  const std::string stored_name = qualified_catalog_name(item.type, item.name);
  // Rows written here carry their name in upper case in PhysicalName, which
  // the unique index on (Type, PhysicalName) finds without reading the
  // table; the name test keeps the match exactly the one below.
  auto lookup = kept_statement(*db,
                               "SELECT ObjectID, Definition, Type FROM GDB_Items WHERE "
                               "PhysicalName = upper(?1) AND Name = ?1 collate nocase AND " +
                                   catalog_type_test(item.type),
                               true);
  // ?1 stands twice in the statement but is one parameter, so the type GUIDs start at 2.
  lookup->bind(1, stored_name);
  bind_type_guids(*lookup, 2, item.type);
  bool found = lookup->next();
  if (!found) {
    lookup = kept_statement(
        *db,
        "SELECT ObjectID, Definition, Type FROM GDB_Items WHERE Name = ? collate nocase AND " +
            catalog_type_test(item.type),
        true);
    lookup->bind(1, stored_name);
    bind_type_guids(*lookup, 2, item.type);
    found = lookup->next();
  }
  if (!found) {
    // Catalogs written elsewhere may store the names unqualified.
    lookup->reset();
    // Only the name is bound again: the search relies on the reset keeping the type GUIDs bound.
    // SQLite also refuses to bind to a statement that has been stepped and not reset.
    lookup->bind(1, item.name);
    found = lookup->next();
  }
  if (!found) {
    if (item.type != Item_type::table_item_type)
      throw Item_not_found_exception(item.name, component);
    // A table without a catalog row is still described from its schema. Having no fields counts as
    // not existing, and the object id -1 in the record marks that no row stands behind it.
    std::vector<Field_definition> fields = populate_field_definitions(db, item.name);
    if (fields.empty())
      throw Item_not_found_exception(item.name, component);
    std::vector<Index_definition> indexes = populate_index_definitions(db, item.name, fields);
    return Item_record(Item_type::table_item_type, std::move(indexes), std::move(fields), -1);
  }
  // All three columns are copied out before lookup.reset(), which gives up the statement itself,
  // unlike lookup->reset() above, which only rewinds it for another run.
  const long long id = lookup->get_as_int64(0);
  std::vector<unsigned char> definition = lookup->get_as_bytes(1);
  const boost::uuids::uuid type_guid = lookup->get_as_guid(2);
  lookup.reset();
  switch (item.type) {
  case Item_type::table_item_type: {
    Geometry::Envelope extent = layer_extent(*db, item.name);
    std::vector<Field_definition> fields = populate_field_definitions(db, item.name);
    std::vector<Index_definition> indexes = populate_index_definitions(db, item.name, fields);
    return Item_record(item.type, std::move(definition), std::move(indexes), std::move(fields),
                       std::move(extent), id);
  }
  // A relationship class may have a table of its own, so fields and indexes are read as for a
  // table, but its extent is left empty.
  case Item_type::relationship_class_item_type: {
    std::vector<Field_definition> fields = populate_field_definitions(db, item.name);
    std::vector<Index_definition> indexes = populate_index_definitions(db, item.name, fields);
    return Item_record(item.type, std::move(definition), std::move(indexes), std::move(fields),
                       Geometry::Envelope(), id);
  }
  default:
    // The type is taken from the row and not from the request: asking for domain_item_type matches
    // either of two GUIDs, and the record should say which kind was found.
    return Item_record(map_guid_to_type(type_guid), std::move(definition), id);
  }
}

// Inserts the row, then writes the document a second time if it still lacks its dataset id, which
// is known only once the row exists. The type must lead to a single GUID, or be a table, or
// map_definition_to_guid throws before anything is written.
void Catalog_dataset::create_item(const Catalog_item_reference& item,
                                  const Item_definition& definition,
                                  const std::vector<unsigned char>* documentation)
{
  std::shared_ptr<Database> db = database_();
  std::string document = document_of(definition, table_fields_);
  const boost::uuids::uuid type_guid = map_definition_to_guid(item.type, definition);
  const std::string name = qualified_catalog_name(item.type, item.name);

  std::string path, info1, info2, text1, text2;
  int subtype1 = -1, subtype2 = -1, properties = 0;
  definition.get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1, text2,
                                         properties);
  auto insert = kept_statement(
      *db,
      "INSERT INTO GDB_Items (UUID,Type,Name,PhysicalName,Path,DatasetSubtype1,DatasetSubtype2,"
      "DatasetInfo1,DatasetInfo2,Definition,Documentation,Properties)        VALUES (?, ?, ?, "
      "UPPER(?), ?, ?, ?, ?, ?, ?, ?, ?);",
      false);
  // Several parameters below are bound only when there is a value. Clearing first makes the
  // skipped ones NULL; otherwise a kept statement could carry over values from the item inserted
  // before.
  insert->clear_bindings();
  insert->bind(1, db->create_guid());
  insert->bind(2, type_guid);
  // The same name goes in twice; the statement upper-cases the second for PhysicalName, the form
  // that the indexed lookup in get_item_definition compares with.
  insert->bind(3, name);
  insert->bind(4, name);
  insert->bind(5, path);
  // -1 means no subtype, and the first one decides for both: when it is -1, both columns stay
  // NULL.
  if (subtype1 != -1) {
    insert->bind(6, subtype1);
    insert->bind(7, subtype2);
  }
  if (!info1.empty())
    insert->bind(8, info1);
  if (!info2.empty())
    insert->bind(9, info2);
  insert->bind(10, document);
  if (documentation != nullptr)
    insert->bind(11, *documentation);
  insert->bind(12, properties);
  insert->execute();
  insert.reset();

  // A document written before its row existed carries -1 as its dataset
  // id; the row's object id takes its place.
  static const std::string unassigned = "<DSID>-1</DSID>";
  // Only the first such element is replaced. For a row with ObjectID 7, "<DSID>-1</DSID>" becomes
  // "<DSID>7</DSID>"; a document that already has another id is left as inserted.
  const std::size_t at = document.find(unassigned);
  if (at != std::string::npos) {
    auto find = kept_statement(
        *db, "SELECT ObjectID FROM GDB_Items WHERE Name = ? collate nocase AND Type = ?;", true);
    find->bind(1, name);
    find->bind(2, type_guid);
    if (!find->next())
      throw Item_not_found_exception(item.name, component);
    const long long id = find->get_as_int64(0);
    find.reset();
    document.replace(at, unassigned.size(), "<DSID>" + std::to_string(id) + "</DSID>");
    auto update = kept_statement(
        *db, "UPDATE GDB_Items SET Definition = ? WHERE Name = ? collate nocase AND Type = ?;",
        false);
    update->bind(1, document);
    update->bind(2, name);
    update->bind(3, type_guid);
    update->execute();
  }
  touch_gdb_table(*db, "GDB_Items");
  // The insert names no ObjectID, so the generator is brought up to date after the row is in
  // place.
  update_rowid_generator(db.get(), "GDB_Items");
}

// The item gives the name the row has now, the definition the name it shall have; when they
// differ, the row is renamed as well. The documentation argument is ignored and the stored one
// stays. The number of rows changed is not checked, so a name that matches no row raises no error
// here.
void Catalog_dataset::update_item(const Catalog_item_reference& item,
                                  const Item_definition& definition,
                                  const std::vector<unsigned char>*)
{
  std::shared_ptr<Database> db = database_();
  // The document outlives the commands below: bound where it lies.
  Xml_writer writer;
  write_document(definition, table_fields_, writer);
  const char* const document = writer.get_bytes();
  const std::size_t document_size = writer.get_byte_len();
  const std::string stored_name = qualified_catalog_name(item.type, item.name);
  if (unquote_name(item.name) == unquote_name(definition.get_name())) {
    auto update =
        kept_statement(*db,
                       "UPDATE GDB_Items SET Definition = ? WHERE Name = ? collate nocase AND" +
                           catalog_type_test(item.type),
                       false);
    update->bind_kept_text(1, document, document_size);
    update->bind(2, stored_name);
    bind_type_guids(*update, 3, item.type);
    update->execute();
  } else {
    std::string path, info1, info2, text1, text2;
    int subtype1 = -1, subtype2 = -1, properties = 0;
    definition.get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1, text2,
                                           properties);
    // ?1 fills both name columns, so the plain placeholders that follow are 2, 3 and 4 and the
    // type GUIDs start at 5. The WHERE clause compares the old name, since SQLite evaluates it
    // against the row before the change.
    auto update = kept_statement(*db,
                                 "UPDATE GDB_Items SET Name = ?1, PhysicalName = upper(?1), "
                                 "Path = ?, Definition = ? WHERE Name = ? collate nocase AND" +
                                     catalog_type_test(item.type),
                                 false);
    update->bind(1, qualified_catalog_name(item.type, definition.get_name()));
    update->bind(2, path);
    update->bind_kept_text(3, document, document_size);
    update->bind(4, stored_name);
    bind_type_guids(*update, 5, item.type);
    update->execute();
  }
  touch_gdb_table(*db, "GDB_Items");
}

// Removes the item together with the items it is related to through datasets_related_through. The
// UUID is fetched first because those relationships are recorded by UUID and not by name.
void Catalog_dataset::delete_item(const Catalog_item_reference& item)
{
  std::shared_ptr<Database> db = database_();
  auto find = kept_statement(*db,
                             "SELECT UUID FROM GDB_Items WHERE Name = ? collate nocase AND " +
                                 catalog_type_test(item.type),
                             true);
  find->bind(1, qualified_catalog_name(item.type, item.name));
  bind_type_guids(*find, 2, item.type);
  if (!find->next())
    throw Item_not_found_exception(item.name, component);
  const boost::uuids::uuid uuid = find->get_as_guid(0);
  find.reset();
  delete_relationship_class_items(db, uuid, true);
  touch_gdb_table(*db, "GDB_Items");
}

// Gives the one GUID to store in a new row. A type with several GUIDs is settled here only for
// tables, so a domain must be passed as its range or coded value kind. A table type with a
// definition that is not a Table_definition fails with std::bad_cast.
boost::uuids::uuid map_definition_to_guid(const Item_type& type, const Item_definition& definition)
{
  const std::vector<boost::uuids::uuid> guids = map_type_to_guid(type);
  if (guids.size() == 1)
    return guids.front();
  if (type != Item_type::table_item_type)
    throw Common::Internal_error_exception("no single catalog type for the item", component);
  // Tables come in two kinds, Table first and Feature Class second.
  const auto& table = dynamic_cast<const Table_definition&>(definition);
  return guids[table.get_field_name(Value_type::geometry).empty() ? 0 : 1];
}

// The definition is looked at only for a relationship class, which counts as a table when it needs
// one to hold its relationships.
bool is_table_type(Item_type type, const Item_definition& definition)
{
  if (type == Item_type::table_item_type)
    return true;
  if (type == Item_type::relationship_class_item_type)
    return dynamic_cast<const Relationship_class_definition&>(definition).requires_table_();
  return false;
}

// Finds the row by the definition's own name, so it cannot rename an item. Returns false when no
// row matched.
bool update_definition(std::shared_ptr<Database> db, const Item_definition& definition)
{
  const Item_type type = definition.get_item_type();
  auto update = kept_statement(
      *db,
      std::string("UPDATE GDB_Items SET Definition = ? WHERE Name = ? collate nocase AND") +
          catalog_type_test(type),
      false);
  update->bind(1, document_of(definition));
  update->bind(2, qualified_catalog_name(type, definition.get_name()));
  bind_type_guids(*update, 3, type);
  update->execute();
  update.reset();
  // The count belongs to the last command on the connection, so no other command may run between
  // the update and this read.
  return db->get_rows_affected_by_last_command_() > 0;
}

// Follows the relationships one level: the destinations of the item are deleted, but not what
// those are related to in turn. The join needs the item's own row, so a caller that passes
// include_self as false must call this while that row still exists.
void delete_relationship_class_items(std::shared_ptr<Database> db, const boost::uuids::uuid& item,
                                     bool include_self)
{
  std::vector<boost::uuids::uuid> doomed;
  if (include_self)
    doomed.push_back(item);
  {
    // The destinations are collected in full and the query ends with this block, so no rows are
    // deleted from GDB_Items while a cursor is still reading it.
    auto classes = kept_statement(*db,
                                  "SELECT r.DestID as DestID from GDB_ItemRelationships r JOIN "
                                  "GDB_Items i on (r.OriginID = i.UUID) WHERE i.UUID = ? AND "
                                  "r.Type = ?",
                                  true);
    classes->bind(1, item);
    classes->bind(2, map_relationship_type_to_guid(Relationship_type::datasets_related_through));
    while (classes->next())
      doomed.push_back(classes->get_as_guid(0));
  }
  if (doomed.empty())
    return;
  auto erase = kept_statement(*db, "DELETE FROM GDB_Items WHERE UUID = ?", false);
  for (const boost::uuids::uuid& uuid : doomed) {
    erase->clear_bindings();
    erase->bind(1, uuid);
    erase->execute();
  }
}

// True when the index covers nothing but the object id and global id fields: an index on the
// object id alone passes, one on the object id and a name field does not. Names are compared
// exactly, letter case included, and an index without fields counts as a system index.
bool is_system_index(const Index_definition& index, const Table_definition& table)
{
  const std::string global_id = table.get_field_name(Value_type::globalID);
  const std::string object_id = table.get_field_name(Value_type::OID);
  for (const std::string& field : index.get_fields())
    if (field != global_id && field != object_id)
      return false;
  return true;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
