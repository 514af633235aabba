// How relationship classes are listed, opened, created, changed and
// deleted: the catalog item, its links to the two tables and the root
// folder, and for an attributed or many-to-many class the relationship
// table that bears its name. Every change runs in one transaction (a
// savepoint inside the caller's), so a failed step leaves the catalog and
// the file as they were.
#include "geodatabase/relationship_class.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/catalog_lookup.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/item_cache.h"
#include "geodatabase/schema_reader.h"
#include "geodatabase/table.h"
#include "geodatabase/table_alter.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transaction.h"

#include <algorithm>
#include <iterator>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Details {

namespace {

constexpr int component = Common::component_geodatabase;

Catalog_item_reference class_item(const std::string& name)
{
  return {Item_type::relationship_class_item_type, name};
}

Cache<Relationship_class>& class_cache(Database& db)
{
  return get_cache<Relationship_class, Item_type::relationship_class_item_type>(db);
}

// The caller must keep the returned pointer until it has called commit. When an exception destroys
// it earlier, the work done under it is undone.
std::unique_ptr<Transaction> begin(std::shared_ptr<Database>& db)
{
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  return transaction;
}

// The foreign key column's type for a key of that type.
Value_type foreign_key_type(Value_type key)
{
  // A foreign key column repeats values that the key column generates, so it takes the plain type
  // of the same width and not the generating one: OID becomes int64 and globalID becomes GUID. Any
  // other type, such as a text key, is used as it is.
  switch (key) {
  case Value_type::OID:
    return Value_type::int64;
  case Value_type::globalID:
    return Value_type::GUID;
  default:
    return key;
  }
}

// Fails with the name of the key when the table has no such field, which stops a creation before
// the relationship table is made.
Value_type key_type(const Table_definition& table, const std::string& key)
{
  const auto found = find_by_name(table.get_fields_(), key);
  if (found == table.get_fields_().end())
    throw Field_not_found_exception(key, component);
  return found->get_type();
}

// Spatial indexes first, by name ignoring case; the others by exact name.
struct Index_sort {
  // Two indexes of the same kind with equal names count as the same index, whatever fields they
  // cover. Spatial names are compared without case, so Shape_idx and SHAPE_IDX are one spatial
  // index but two ordinary ones.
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

// The set holds pointers into the vector passed in, so that vector must outlive the set and must
// not be resized meanwhile. A temporary would leave the pointers dangling.
std::set<const Index_definition*, Index_sort>
make_index_set(const std::vector<Index_definition>& indexes)
{
  std::set<const Index_definition*, Index_sort> set;
  for (const Index_definition& index : indexes)
    set.insert(&index);
  return set;
}

// Returns the elements of a that b lacks, as pointers taken from a. Both sets must be ordered by
// the same rule, and set_difference gets that rule explicitly, since by default it would compare
// the pointers' addresses.
template <typename Set>
std::vector<typename Set::value_type> difference(const Set& a, const Set& b)
{
  std::vector<typename Set::value_type> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out),
                      a.key_comp());
  return out;
}

// Builds the relationship table and gives the definition its whole schema.
void create_relationship_table(std::shared_ptr<Database>& db,
                               Relationship_class_definition& definition)
{
  // A key left empty by the caller is filled in before the lookup of key types below, which would
  // otherwise search for a field without a name.
  if (definition.get_destination_primary_key().empty())
    definition.set_destination_primary_key(get_primary_key(db, definition.get_destination_table()));
  const Table_definition origin = db->describe<Table>(definition.get_origin_table());
  const Table_definition destination = db->describe<Table>(definition.get_destination_table());
  const Value_type origin_key = key_type(origin, definition.get_origin_primary_key());
  const Value_type destination_key =
      key_type(destination, definition.get_destination_primary_key());

  Table_definition table;
  table.set_name(definition.get_name());
  // The table gets a GlobalID column only when both ends are keyed by global ID. With a global ID
  // origin and an OID destination there is none, and the foreign keys become GUID and int64.
  if (origin_key == Value_type::globalID && destination_key == Value_type::globalID)
    table.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                    Create_option::fail_existing);
  table.add_field(Field_definition("RID", Value_type::OID, 0), Create_option::fail_existing);
  table.add_field(
      Field_definition(definition.get_origin_foreign_key(), foreign_key_type(origin_key), 0),
      Create_option::fail_existing);
  table.add_field(Field_definition(definition.get_destination_foreign_key(),
                                   foreign_key_type(destination_key), 0),
                  Create_option::fail_existing);
  // The attribute fields come after the generated columns. With fail_existing, an attribute called
  // RID or named like one of the foreign keys is refused instead of replacing that column.
  for (const Field_definition& field : definition.get_fields_())
    table.add_field(field, Create_option::fail_existing);
  table.add_index(Index_definition("", Index_definition::Index_type::normal,
                                   definition.get_origin_foreign_key()),
                  Create_option::fail_existing);
  table.add_index(Index_definition("", Index_definition::Index_type::normal,
                                   definition.get_destination_foreign_key()),
                  Create_option::fail_existing);
  for (const Index_definition& index : definition.get_indexes())
    table.add_index(index, Create_option::fail_existing);
  // Tracking on either end table carries over to the relationship table, even if the caller did
  // not ask for it. Both definitions are marked, because the catalog item is written from one and
  // the table from the other.
  if (definition.get_change_tracked() || origin.get_change_tracked() ||
      destination.get_change_tracked()) {
    definition.set_change_tracked(true);
    table.set_change_tracked(true);
  }
  create_table_basic(db, table);
  // From here the definition holds the complete column list, RID and foreign keys included, and
  // not just the caller's attributes. The catalog item and relationship_table both rely on that.
  std::vector<Field_definition> fields = table.get_fields_();
  std::vector<Index_definition> indexes =
      populate_index_definitions(db, definition.get_name(), fields);
  definition.set_fields_and_indexes_(std::move(fields), std::move(indexes));
}

// Presents the class as a plain table definition for the change tracking setup. It needs the
// complete fields and indexes, so on creation it may be used only after create_relationship_table
// has filled them in.
Table_definition relationship_table(const Relationship_class_definition& definition)
{
  Table_definition table;
  table.set_name(definition.get_name());
  table.set_fields_and_indexes_(definition.get_fields(), definition.get_indexes());
  table.set_change_tracked(definition.get_change_tracked());
  return table;
}

} // namespace

// Like make_index_set, this keeps pointers into the caller's vector and not copies. update uses
// those addresses to recognise the fields again.
std::set<const Field_definition*, Field_sort> make_set(const std::vector<Field_definition>& fields)
{
  std::set<const Field_definition*, Field_sort> set;
  for (const Field_definition& field : fields)
    set.insert(&field);
  return set;
}

// Picks the default key of a table: its global ID field if it has one, otherwise its OID field.
std::string get_primary_key(std::shared_ptr<Database>& db, std::string table)
{
  Table_definition definition;
  const std::shared_ptr<Table> live =
      get_cache<Table, Item_type::table_item_type>(*db).get(table).lock();
  // A table that is open answers from its own definition; a closed or unopened one is described
  // from the database.
  if (live && !live->is_closed_())
    definition = live->describe();
  else
    definition = db->describe<Table>(table);
  const std::string global_id = definition.get_field_name(Value_type::globalID);
  return global_id.empty() ? definition.get_field_name(Value_type::OID) : global_id;
}

std::vector<std::string> Relationship_class_schema::list(std::shared_ptr<Database>& db)
{
  return db->get_catalog_dataset_().list(Item_type::relationship_class_item_type);
}

bool Relationship_class_schema::exists(std::shared_ptr<Database>& db, const std::string& name)
{
  return db->get_catalog_dataset_().item_exists(class_item(name));
}

Relationship_class_definition Relationship_class_schema::describe(std::shared_ptr<Database>& db,
                                                                  const std::string& name)
{
  Relationship_class_definition definition;
  db->get_catalog_dataset_().get_item_definition(class_item(name)).get_item_definition(definition);
  return definition;
}

// Callers share one open object per name. The cache refers to it weakly, so it lives as long as
// some caller holds it, and a later open after that builds a new one.
std::shared_ptr<Relationship_class> Relationship_class_schema::open(std::shared_ptr<Database> db,
                                                                    const std::string& name)
{
  Cache<Relationship_class>& cache = class_cache(*db);
  if (std::shared_ptr<Relationship_class> live = cache.get(name).lock()) {
    if (!live->is_closed_())
      return live;
    // An object that was closed but is still held somewhere must not be handed out again; its
    // entry makes room for the new one.
    cache.erase(name);
  }
  auto opened = std::make_shared<Relationship_class>(db, describe(db, name));
  cache.add(name, opened);
  return opened;
}

std::shared_ptr<Relationship_class>
Relationship_class_schema::create(std::shared_ptr<Database>& db,
                                  Relationship_class_definition& definition, Create_option option)
{
  if (exists(db, definition.get_name())) {
    // A name names one item: without an option that accepts it, a class
    // of the name between any tables refuses the new one.
    return option_exist(db, definition, option);
  }
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  std::unique_ptr<Transaction> transaction = begin(db);
  Catalog_item_reference origin{Item_type::table_item_type, definition.get_origin_table()};
  // Besides the name, the pair of tables has to be new. Both ends are compared in their direction,
  // so a class from A to B refuses another from A to B but not one from B to A.
  catalog.for_each_relationship_class(origin, [&](Relationship_class_definition& other) {
    if (item_names_equal(other.get_origin_table(), definition.get_origin_table()) &&
        item_names_equal(other.get_destination_table(), definition.get_destination_table()))
      throw Item_already_exists_exception("", component);
    return false;
  });
  // Filled in before the relationship table is built, because the type of its origin foreign key
  // column follows from this key.
  if (definition.get_origin_primary_key().empty())
    definition.set_origin_primary_key(get_primary_key(db, definition.get_origin_table()));
  const bool with_table = definition.requires_table_();
  // Comes before the catalog item, since it completes the definition with the columns, indexes and
  // tracking flag that the item then stores.
  if (with_table)
    create_relationship_table(db, definition);
  const Catalog_item_reference item = class_item(definition.get_name());
  catalog.create_item(item, definition, nullptr);
  catalog.create_relationship_between_items(Relationship_type::datasets_related_through, origin,
                                            item);
  catalog.create_relationship_between_items(
      Relationship_type::datasets_related_through,
      {Item_type::table_item_type, definition.get_destination_table()}, item);
  // Tracking applies to the relationship table, so a class without one is left out. The flag is
  // read only now because building the table may have switched it on.
  if (with_table && definition.get_change_tracked())
    setup_change_tracking(db, relationship_table(definition),
                          static_cast<std::int32_t>(Item_type::relationship_class_item_type));
  catalog.create_relationship_between_items(Relationship_type::dataset_in_folder,
                                            {Item_type::folder_item_type, ""}, item);
  transaction->commit();
  definition.clear_change_tracking_();
  return open(db, definition.get_name());
}

// Decides what happens when the name is taken. open_existing returns the present class only if its
// definition equals the requested one; a different definition, or an option not handled here, ends
// in the exception.
std::shared_ptr<Relationship_class> Relationship_class_schema::option_exist(
    std::shared_ptr<Database>& db, Relationship_class_definition& definition, Create_option option)
{
  if (option == Create_option::open_existing) {
    std::shared_ptr<Relationship_class> existing = open(db, definition.get_name());
    if (existing->describe() == definition)
      return existing;
  } else if (option == Create_option::overwrite_existing) {
    // This outer transaction joins the deletion and the creation, whose own transactions nest
    // inside it. If the creation fails, the old class is still in the file.
    std::unique_ptr<Transaction> transaction = begin(db);
    delete_item(db, definition.get_name());
    // The name is free after the deletion, so fail_existing takes the normal path through create
    // and does not come back here.
    std::shared_ptr<Relationship_class> created =
        create(db, definition, Create_option::fail_existing);
    transaction->commit();
    return created;
  }
  throw Item_already_exists_exception("", component);
}

void Relationship_class_schema::update(std::shared_ptr<Database>& db,
                                       Relationship_class_definition& definition)
{
  // Copied, because the definition is replaced near the end while both names are still needed for
  // the cache.
  const std::string name = definition.get_name();
  const std::string stored_name = definition.get_original_name_();
  const bool name_changes = name != stored_name;
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  std::unique_ptr<Transaction> transaction = begin(db);
  // The stored state is the base for the comparisons below; it has to be found under the old name,
  // since the definition may already carry a new one.
  const Relationship_class_definition stored = describe(db, stored_name);
  // An update changes the name, the attribute fields, the indexes and the
  // tracking; a class between other tables or keys is another class.
  if (!item_names_equal(definition.get_origin_table(), stored.get_origin_table()) ||
      !item_names_equal(definition.get_destination_table(), stored.get_destination_table()) ||
      !item_names_equal(definition.get_origin_primary_key(), stored.get_origin_primary_key()) ||
      !item_names_equal(definition.get_origin_foreign_key(), stored.get_origin_foreign_key()) ||
      !item_names_equal(definition.get_destination_primary_key(),
                        stored.get_destination_primary_key()) ||
      !item_names_equal(definition.get_destination_foreign_key(),
                        stored.get_destination_foreign_key()) ||
      definition.get_cardinality() != stored.get_cardinality() ||
      definition.requires_table_() != stored.requires_table_())
    throw Invalid_argument_exception("an update keeps the class's tables, keys and cardinality",
                                     component);
  const bool tracked = definition.get_change_tracked();
  if (definition.requires_table_()) {
    // Renaming comes first, so that the alterations below can address the table by its new name.
    if (name_changes)
      rename_table_basic(db, stored_name, name);
    const auto altered_fields = make_set(definition.get_fields_());
    const auto stored_fields = make_set(stored.get_fields_());
    // Added fields are pointers into the definition, dropped ones pointers into the stored copy.
    // If the stored class has RID, two foreign keys and Note, and the definition replaces Note by
    // Length, then Length is added and Note is dropped.
    const auto added = difference(altered_fields, stored_fields);
    const auto dropped = difference(stored_fields, altered_fields);
    const bool renamed =
        std::any_of(definition.get_fields_().begin(), definition.get_fields_().end(),
                    [](const Field_definition& field) { return field.is_renamed_(); });
    // Dropping or renaming a field, or switching tracking, rebuilds the table. When fields are
    // only added or indexes changed, the table is altered in place.
    if (!dropped.empty() || renamed || tracked != stored.get_change_tracked()) {
      // Names the fields whose values are carried over into the rebuilt table. A field without a
      // counterpart in the stored set is new and has no values to copy.
      std::set<std::string> copied;
      for (const Field_definition& field : definition.get_fields_())
        if (stored_fields.count(&field) != 0)
          copied.insert(field.get_name());
      alter_table_rewrite(db, name, definition.get_fields(), definition.get_indexes(), copied,
                          tracked);
      if (tracked)
        initialize_oid_for_base_table(db, name, "RID");
    } else {
      // Walks the definition and not the set, so that new columns are appended in the order the
      // caller declared them instead of the sorting order of the set.
      std::vector<const Field_definition*> to_add;
      for (const Field_definition& field : definition.get_fields_())
        if (std::find(added.begin(), added.end(), &field) != added.end())
          to_add.push_back(&field);
      // Held in local variables because the index sets and their differences point into these
      // vectors until the alteration is done.
      const std::vector<Index_definition> altered_indexes = definition.get_indexes();
      const std::vector<Index_definition> stored_indexes = stored.get_indexes();
      const auto altered_set = make_index_set(altered_indexes);
      const auto stored_set = make_index_set(stored_indexes);
      alter_table_in_place(db, name, to_add, difference(altered_set, stored_set),
                           difference(stored_set, altered_set), tracked);
    }
  }
  // The item is still filed under the old name; the new name reaches the catalog through the
  // definition.
  catalog.update_item(class_item(stored_name), definition, nullptr);
  if (definition.requires_table_()) {
    // Setup is repeated on every update of a tracked class, after the table and the item have
    // their final shape. Disabling runs only when the stored class was tracked, so an untracked
    // class that stays so needs neither.
    if (tracked)
      setup_change_tracking(db, relationship_table(definition),
                            static_cast<std::int32_t>(Item_type::relationship_class_item_type));
    else if (stored.get_change_tracked())
      disable_change_tracking(db, name);
  }
  transaction->commit();
  // The caller's definition starts afresh, its fields' renames included, so
  // that storing it again changes nothing.
  definition = describe(db, name);

  // Open objects are touched only after the commit, so a failed update leaves them with the
  // definition that is still stored. On a rename the same object moves to the new name, and
  // callers who hold it keep a working class.
  Cache<Relationship_class>& cache = class_cache(*db);
  if (std::shared_ptr<Relationship_class> live = cache.get(stored_name).lock()) {
    live->update_definition_(definition, false);
    if (name_changes) {
      cache.erase(stored_name);
      cache.add(name, live);
    }
  }
  definition.clear_change_tracking_();
}

// Removes the relationship table, the catalog item and the cache entry, then closes the open
// object if there is one.
void Relationship_class_schema::delete_item(std::shared_ptr<Database> db, const std::string& name)
{
  Cache<Relationship_class>& cache = class_cache(*db);
  // Locked before anything is removed, so the object can still be reached for closing once its
  // cache entry is gone.
  const std::shared_ptr<Relationship_class> live = cache.get(name).lock();
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  std::unique_ptr<Transaction> transaction = begin(db);
  // The definition must be read before the item is deleted, as it alone tells whether a table
  // belongs to the class. The extra existence check lets a class whose table is already gone be
  // deleted too.
  const Relationship_class_definition stored = describe(db, name);
  if (stored.requires_table_() && db->exists_(Item_type::table_item_type, name))
    drop_table_basic(db, name);
  catalog.delete_item(class_item(name));
  transaction->commit();
  // Follows the commit, so that if the deletion fails the class stays open and cached.
  cache.erase(name);
  if (live)
    live->close_();
}

// Accepts a null pointer and does not reset the caller's. The cache entry stays too, and open
// replaces it when it finds the object closed.
void Relationship_class_schema::close(std::shared_ptr<Relationship_class>& relationship_class)
{
  if (relationship_class)
    relationship_class->close_();
}

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
