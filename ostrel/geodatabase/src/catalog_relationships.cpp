// The relationships between catalog items (GDB_ItemRelationships): each
// end is named by its item's name and type and resolved to the item's UUID
// inside the statement, so that a missing item becomes a NULL end, which
// the NOT NULL columns refuse, rather than a row pointing nowhere.
#include "geodatabase/catalog_dataset.h"

#include "catalog_statements.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/catalog_system_tables.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/relationship_class_definition.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Left open on purpose: the caller appends either " = ?)" or " in (?,?))", depending on how many
// GUIDs the item's type has, and so closes the parenthesis.
constexpr char item_uuid_by_name[] =
    "(SELECT UUID FROM GDB_Items WHERE Name = ? collate nocase AND Type";

// Binds an end: its stored name, then its type's GUIDs. Returns the next
// position.
int bind_end(Database_command& command, int first, const Catalog_item_reference& item,
             int placeholders)
{
  command.bind(first, qualified_catalog_name(item.type, item.name));
  return bind_type_guids(command, first + 1, item.type, placeholders);
}

// Uses the same has_two_type_guids test that the callers use to write the SQL. The two must stay
// in step, or every later value would be bound one position off.
int bind_end(Database_command& command, int first, const Catalog_item_reference& item)
{
  return bind_end(command, first, item, has_two_type_guids(item.type) ? 2 : 1);
}

// The items at the other end of the relationships that start (other =
// "d", end = "o") or end (other = "o", end = "d") at the item.
std::vector<Catalog_relationship_reference>
related_items(Database& db, const Catalog_item_reference& item, const char* other, const char* end)
{
  const std::string e(end);
  const std::string o(other);
  // The text varies with the direction and the number of type GUIDs. With other = "d" and end =
  // "o" it selects d.Name and d.Type and filters on o.Name and o.Type. Only these fixed aliases
  // are spliced in; the item's name and GUIDs are bound.
  auto rows = kept_statement(
      db,
      "select " + o + ".Name as Name, " + o +
          ".Type as Type, r.Type as RelType         from "
          "GDB_Items o join GDB_ItemRelationships r on (o.UUID = r.OriginID) join GDB_Items d on "
          "(r.DestID = d.UUID)         where " +
          e + ".Name = ? collate nocase AND " + e +
          (has_two_type_guids(item.type) ? ".Type in (?,?);" : ".Type = ?;"),
      true);
  bind_end(*rows, 1, item);
  std::vector<Catalog_relationship_reference> related;
  // All rows are collected before returning, so callers may change the catalog while they walk the
  // result. Names come back without their qualifier, ready to be used in a new item reference.
  while (rows->next())
    related.push_back(
        {{map_guid_to_type(rows->get_as_guid(1)), held_name(unqualify(rows->get_as_text(0)))},
         map_guid_to_relationship_type(rows->get_as_guid(2))});
  return related;
}

} // namespace

// Inserts the relationship, then marks the table as touched and moves its id generator on by one.
// If either item is missing the insert throws, and neither of those steps is taken.
void Catalog_dataset::create_relationship_between_items(const Relationship_type& type,
                                                        const Catalog_item_reference& origin,
                                                        const Catalog_item_reference& destination)
{
  std::shared_ptr<Database> db = database_();
  const std::string sql =
      std::string("INSERT INTO GDB_ItemRelationships (UUID, OriginID, DestID, Type, Properties) "
                  "VALUES (?,") +
      item_uuid_by_name + (has_two_type_guids(origin.type) ? " in (?,?))," : " = ?),") +
      item_uuid_by_name + (has_two_type_guids(destination.type) ? "  in (?,?))," : " = ?),") +
      "?, ?);";
  auto insert = kept_statement(*db, sql, false);
  // The statement is kept between calls, so values from its previous use are cleared before the
  // new ones are bound.
  insert->clear_bindings();
  insert->bind(1, db->create_guid());
  // Positions depend on the types. If the origin has two GUIDs and the destination one, the origin
  // takes 2 to 4, the destination 5 and 6, the relationship type 7 and Properties 8. Each bind_end
  // therefore returns where the next value goes.
  int next = bind_end(*insert, 2, origin);
  next = bind_end(*insert, next, destination);
  insert->bind(next, map_relationship_type_to_guid(type));
  insert->bind(next + 1, 1);
  insert->execute();
  // Lets go of the insert before further statements run on the same connection.
  insert.reset();
  touch_gdb_table(*db, "GDB_ItemRelationships");
  update_rowid_generator(db.get(), "GDB_ItemRelationships");
}

// Removes the relationships of every type between the two items, since the type is not part of the
// condition. If either item is missing, its subquery is empty, IN matches nothing and no row is
// deleted, without an error.
void Catalog_dataset::delete_relationship_between_items(const Catalog_item_reference& origin,
                                                        const Catalog_item_reference& destination)
{
  std::shared_ptr<Database> db = database_();
  const std::string sql =
      std::string("DELETE FROM GDB_ItemRelationships                     WHERE OriginID IN ") +
      item_uuid_by_name + " " + (has_two_type_guids(origin.type) ? " in (?,?)) " : " = ?) ") +
      "AND DestID IN " + item_uuid_by_name + " " +
      (has_two_type_guids(destination.type) ? "  in (?,?));" : " = ?);");
  auto erase = kept_statement(*db, sql, false);
  // The inner call runs first and binds the origin from position 1; its return value is where the
  // destination starts, for example 3 when the origin's type has one GUID.
  bind_end(*erase, bind_end(*erase, 1, origin), destination);
  erase->execute();
  erase.reset();
  touch_gdb_table(*db, "GDB_ItemRelationships");
}

// A missing item makes its subquery NULL, and a comparison with NULL is never true, so the answer
// is false rather than an exception.
bool Catalog_dataset::relationship_exists(const Relationship_type& type,
                                          const Catalog_item_reference& origin,
                                          const Catalog_item_reference& destination)
{
  std::shared_ptr<Database> db = database_();
  auto rows = kept_statement(
      *db,
      "SELECT *                                  FROM GDB_ItemRelationships                     "
      "             WHERE GDB_ItemRelationships.Type = ? AND                                  "
      "GDB_ItemRelationships.OriginID = (SELECT UUID FROM GDB_Items WHERE Name = ? collate nocase "
      "AND Type IN (?,?)) AND                                  GDB_ItemRelationships.DestID = "
      "(SELECT UUID FROM GDB_Items WHERE Name = ? collate nocase AND Type IN (?,?));",
      true);
  rows->bind(1, map_relationship_type_to_guid(type));
  // This SQL is fixed with two type placeholders per end, whatever the item type. The count of 2
  // is therefore passed explicitly instead of being derived from the type, and the destination
  // always has its name at position 5.
  bind_end(*rows, bind_end(*rows, 2, origin, 2), destination, 2);
  return rows->next();
}

// The given item is the origin here, and the items returned are the destinations of its
// relationships.
std::vector<Catalog_relationship_reference>
Catalog_dataset::get_related_items_origins(const Catalog_item_reference& item)
{
  std::shared_ptr<Database> db = database_();
  return related_items(*db, item, "d", "o");
}

// The reverse direction: the given item is the destination, and the origins pointing at it are
// returned.
std::vector<Catalog_relationship_reference>
Catalog_dataset::get_related_items_destinations(const Catalog_item_reference& item)
{
  std::shared_ptr<Database> db = database_();
  return related_items(*db, item, "o", "d");
}

// Loads the definition of each relationship class the table takes part in and passes it to the
// callback. Returning true means the callback changed the definition and it is to be stored;
// returning false leaves the catalog as it was. The result never stops the loop, so every class is
// visited.
void Catalog_dataset::for_each_relationship_class(
    Catalog_item_reference& table, std::function<bool(Relationship_class_definition&)> callback)
{
  std::shared_ptr<Database> db = database_();
  for (const Catalog_relationship_reference& related : get_related_items_origins(table)) {
    // The table can be the origin of other kinds of relationship too. Their far ends need not be
    // relationship classes, so loading them as such has to be avoided.
    if (related.type != Relationship_type::datasets_related_through)
      continue;
    const Catalog_item_reference item{Item_type::relationship_class_item_type, related.item.name};
    Relationship_class_definition definition;
    get_item_definition(item).get_item_definition(definition);
    if (callback(definition))
      update_item(item, definition, nullptr);
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
