// An opened relationship class, shared through the database's relationship
// class cache like tables and domains. It relates and unrelates rows of its
// two tables, keeps relationship attributes and answers which rows of the
// other table are related to a list of rows. A simple class (one-to-one or
// one-to-many without attributes) keeps each relation in a foreign key of
// the destination table; an attributed or many-to-many class keeps one row
// per relation in a relationship table named as the class.
//
// Writes to change-tracked tables go through their edit views, so that the
// versions stay whole and the change queries see the relation.
//
// Threading: used by the thread that uses its database.
#pragma once

#include "geodatabase/binding.h"
#include "geodatabase/catalog_types.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/row_value.h"
#include "geodatabase/table.h"

#include <boost/optional.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Query_filter;

// The value that names a row's key for one parameter, the row's object id:
// "?" when the key is the object id itself, else a sub-select of the key
// from the table (its edit view when the table is tracked).
std::string get_key_query(const std::string& table, const std::string& key_field,
                          const std::string& oid_field);

// Binds the values at position, position + 1, ... in the map's order; a
// null value leaves its parameter unbound (NULL). Dates are bound as dates.
// Field_not_supported_on_relationship_class_exception for a geometry or
// raster value, before anything of it is bound.
void bind_field_values(Binding& command, const Row_values& values, int& position);

class Relationship_class : public Item {
public:
  // Reads the key fields of both tables; the catalog's exception when a
  // table does not exist.
  Relationship_class(std::shared_ptr<Database>& db, Relationship_class_definition definition);

  Item_type get_item_type() const override { return Item_type::relationship_class_item_type; }
  const Relationship_class_definition& describe() const { return definition_; }
  // Closing lets the database go; a closed class only describes itself.
  bool is_closed_() const { return db_ == nullptr; }
  void close_() { db_.reset(); }
  // The hooks through which a schema change of the class or of a related
  // table reaches the open object.
  void update_definition_(const Relationship_class_definition& definition, bool);
  void update_ids_(const std::string& table, const std::string& oid_field,
                   const std::string& global_id_field);

  // --- Relating rows. Object ids name the rows; an id that names no row
  // is not detected. Relationship_class_one_to_one_exception when a
  // one-to-one origin row is related already.
  //
  // In a transaction of its own.
  void create_relationship(const long long& origin_id, const long long& destination_id);
  // With attribute values, for a class with a relationship table; in the
  // caller's transaction. A related destination of a one-to-one or
  // one-to-many class is re-pointed to the new origin.
  void create_relationship(const long long& origin_id, const long long& destination_id,
                           const Row_values& values);
  // A simple class unrelates the destination from whatever origin it has.
  void delete_relationship(const long long& origin_id, const long long& destination_id);
  // Invalid_argument_exception for an empty map, before anything runs.
  void update_attributes(const long long& origin_id, const long long& destination_id,
                         const Row_values& values);

  // The rows of the other table related to the listed rows of the source
  // table (the origin or the destination, letter case and quotes ignored),
  // one row per related pair: every field of the related row, the
  // relationship table's fields and the source row's object id (and
  // GlobalID) under make_placeholder(source table, field). The ids are
  // bound, never written into the SQL. A filter applies to the related
  // table's rows.
  Cursor get_related(const std::string& source_table, const std::vector<long long>& object_ids,
                     const Query_filter* filter);
  Cursor get_related(const std::string& source_table, const std::vector<long long>& object_ids,
                     const boost::optional<const Query_filter&>& filter = boost::none);
  Cursor get_related(std::shared_ptr<Table>& source_table, const std::vector<long long>& object_ids,
                     const Query_filter* filter);
  Cursor get_related(std::shared_ptr<Table>& source_table, const std::vector<long long>& object_ids,
                     const boost::optional<const Query_filter&>& filter = boost::none);

  const std::string& get_origin_object_id_field_() const { return origin_oid_; }
  const std::string& get_destination_object_id_field_() const { return destination_oid_; }

private:
  const std::shared_ptr<Database>& database_() const;
  // The relationship table as written: its edit view when tracked.
  std::string written_table_() const;
  std::string origin_key_query_() const;
  std::string destination_key_query_() const;
  // Refuses a second relation of a one-to-one origin row.
  void enforce_cardinality_(const long long& origin_id) const;

  Relationship_class_definition definition_;
  std::string origin_oid_;
  std::string origin_global_id_;
  std::string origin_shape_;
  std::string destination_oid_;
  std::string destination_global_id_;
  std::string destination_shape_;
  std::shared_ptr<Database> db_;
};

namespace Details {

// The default key of a table: its GlobalID field, else its object-id
// field, else empty. An open table answers from its current definition.
std::string get_primary_key(std::shared_ptr<Database>& db, std::string table);

class Relationship_class_schema {
public:
  static std::vector<std::string> list(std::shared_ptr<Database>& db);
  static bool exists(std::shared_ptr<Database>& db, const std::string& name);
  // Item_not_found_exception for an unknown name.
  static Relationship_class_definition describe(std::shared_ptr<Database>& db,
                                                const std::string& name);
  // The live class of that name (one object per name while it is open);
  // a closed one is replaced. Item_not_found_exception for an unknown name.
  static std::shared_ptr<Relationship_class> open(std::shared_ptr<Database> db,
                                                  const std::string& name);
  // The opened new class; the definition is completed in place (default
  // keys, the relationship table's whole schema). Everything but the link
  // to the root folder is written in one transaction. Item_already_exists
  // _exception for a second class between the same origin and destination
  // (in that direction) and for a name in use; open_existing returns an
  // equal stored class as it is, overwrite_existing replaces the stored one.
  static std::shared_ptr<Relationship_class> create(std::shared_ptr<Database>& db,
                                                    Relationship_class_definition& definition,
                                                    Create_option option);
  // Stores a changed name, attribute fields, indexes or change tracking,
  // in one transaction (a savepoint inside the caller's): in place for
  // added fields and indexes, by rewriting the relationship table for
  // dropped or renamed fields and a change-tracking switch. The open class
  // follows, under its new name. Invalid_argument_exception, nothing
  // changed, for other tables, keys or cardinality, or a class that would
  // gain or lose its relationship table.
  static void update(std::shared_ptr<Database>& db, Relationship_class_definition& definition);
  // Removes the class, its relationship table and its catalog item in one
  // transaction; an open class of the name is closed.
  // Item_not_found_exception for an unknown name.
  static void delete_item(std::shared_ptr<Database> db, const std::string& name);
  static void close(std::shared_ptr<Relationship_class>& relationship_class);

private:
  static std::shared_ptr<Relationship_class> option_exist(std::shared_ptr<Database>& db,
                                                          Relationship_class_definition& definition,
                                                          Create_option option);
};

// The stored names of the fields (letter case counts) and the indexes
// (spatial first, by name ignoring case; others by exact name).
struct Field_sort {
  bool operator()(const Field_definition* a, const Field_definition* b) const
  {
    return a->get_original_name_() < b->get_original_name_();
  }
};
std::set<const Field_definition*, Field_sort> make_set(const std::vector<Field_definition>& fields);

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
