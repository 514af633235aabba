// The catalog of a database: the interface through which the data-access
// layer lists, finds, stores and relates the items of a file, and its
// geodatabase implementation over the GDB_ item tables.
//
// A catalog belongs to one Database, which owns it; the catalog holds the
// database weakly (so the owner is not kept alive by what it owns) and
// takes a strong reference for the length of each operation. Nothing here
// opens a transaction of its own: a caller that needs several statements
// to be atomic runs them inside one of the database's transactions.
//
// Deleting an item leaves its rows in GDB_ItemRelationships, and creating
// a relationship twice writes two rows. Both are harmless: every
// relationship query joins GDB_Items on both ends, so rows whose item is
// gone are never seen, and callers that must not duplicate ask
// relationship_exists first.
//
// Threading: a catalog, like its database, serves one thread at a time.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/index_definition.h"
#include "geodatabase/table_definition.h"

#include "geometry/envelope.h"

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Relationship_class_definition;
class Sync_replica_definition;
class Table_definition;

// One catalog item as stored, before it is parsed. A table's fields and
// indexes come from the SQLite schema, never from its document. A record
// serves one use: it is parsed once (or fills a table without a catalog
// row), and both hand its lists and extent over.
class Item_record {
public:
  // Any item that is not a table or relationship class.
  Item_record(Item_type type, std::vector<unsigned char>&& definition, long long dataset_id);
  // A registered table or relationship class.
  Item_record(Item_type type, std::vector<unsigned char>&& definition,
              std::vector<Index_definition>&& indexes, std::vector<Field_definition>&& fields,
              Geometry::Envelope&& extent, long long dataset_id);
  // A table described without a document.
  Item_record(Item_type type, std::vector<Index_definition>&& indexes,
              std::vector<Field_definition>&& fields, Geometry::Envelope&& extent,
              long long dataset_id);
  // A table without a catalog row; the extent stays empty.
  Item_record(Item_type type, std::vector<Index_definition>&& indexes,
              std::vector<Field_definition>&& fields, long long dataset_id);
  Item_record(Item_record&&) = default;
  Item_record& operator=(Item_record&&) = default;
  Item_record(const Item_record&) = delete;
  Item_record& operator=(const Item_record&) = delete;

  Item_type get_Item_Type() const { return type_; }
  bool has_definition() const { return !definition_.empty(); }
  long long get_dataset_id() const { return dataset_id_; }
  const std::vector<unsigned char>& get_definition_bytes() const { return definition_; }

  // Reads the document into a definition of the record's kind (a
  // Table_definition for tables, a Relationship_class_definition for
  // relationship classes) and gives it the row's dataset id. Bad_xml_exception
  // for a record without a document, Wrong_item_type_exception for a
  // definition of another kind.
  void get_item_definition(Item_definition& definition);
  // A table without a catalog row: the name, the schema's fields and
  // indexes and the (empty) extent.
  void set_nonreg_item_definition(const std::string& name, Table_definition& definition);

private:
  Item_type type_;
  std::vector<unsigned char> definition_;
  std::vector<Index_definition> indexes_;
  std::vector<Field_definition> fields_;
  Geometry::Envelope extent_;
  long long dataset_id_;
};

class Catalog_dataset_base {
public:
  virtual ~Catalog_dataset_base();

  // A file is a geodatabase exactly when it has a table named GDB_Items.
  static bool is_gdb(Database& db);

  virtual bool is_geodatabase() const = 0;
  // Binds the catalog to an existing file and checks it.
  virtual void open_catalog_dataset(std::shared_ptr<Database>& db) = 0;
  // Writes the catalog into a new, empty file and binds to it.
  virtual void create_catalog_dataset(std::shared_ptr<Database>& db) = 0;
  virtual void upgrade() = 0;

  // Tables, domains, relationship classes, network datasets and folders.
  virtual std::vector<Catalog_item_reference> list() = 0;
  // The unqualified names of the items of one type.
  virtual std::vector<std::string> list(const Item_type& type) = 0;
  virtual bool item_exists(const Catalog_item_reference& item) = 0;
  // Item_not_found_exception (with the name) for an item it cannot find.
  virtual Item_record get_item_definition(const Catalog_item_reference& item) = 0;
  virtual void create_item(const Catalog_item_reference& item, const Item_definition& definition,
                           const std::vector<unsigned char>* documentation) = 0;
  // item names the stored row: for a rename, the name before it.
  virtual void update_item(const Catalog_item_reference& item, const Item_definition& definition,
                           const std::vector<unsigned char>* documentation) = 0;
  virtual void delete_item(const Catalog_item_reference& item) = 0;

  virtual bool relationship_exists(const Relationship_type& type,
                                   const Catalog_item_reference& origin,
                                   const Catalog_item_reference& destination) = 0;
  // The destinations of the relationships starting at the item.
  virtual std::vector<Catalog_relationship_reference>
  get_related_items_origins(const Catalog_item_reference& item) = 0;
  // The origins of the relationships leading to the item.
  virtual std::vector<Catalog_relationship_reference>
  get_related_items_destinations(const Catalog_item_reference& item) = 0;
  // Visits each relationship class the table takes part in; one the
  // callback answers true for is stored again.
  virtual void
  for_each_relationship_class(Catalog_item_reference& table,
                              std::function<bool(Relationship_class_definition&)> callback) = 0;
  virtual void create_relationship_between_items(const Relationship_type& type,
                                                 const Catalog_item_reference& origin,
                                                 const Catalog_item_reference& destination) = 0;
  // Every relationship from the origin to the destination, of any type.
  virtual void delete_relationship_between_items(const Catalog_item_reference& origin,
                                                 const Catalog_item_reference& destination) = 0;

  virtual bool get_replica_definition(Sync_replica_definition& definition) = 0;
  // The same without a copy for readers that only look (once per table in
  // a sync round): null without a replica. The object is never changed;
  // a store makes the next read take a new one.
  virtual std::shared_ptr<const Sync_replica_definition> get_shared_replica_definition_();
  virtual void update_replica_definition(Sync_replica_definition& definition) = 0;
};

// The catalog of a geodatabase, over GDB_Items and GDB_ItemRelationships.
class Catalog_dataset : public Catalog_dataset_base {
public:
  Catalog_dataset() = default;
  ~Catalog_dataset() override;

  bool is_geodatabase() const override { return true; }
  // Item_not_found_exception for a file without its workspace item. A file
  // of an old release has its update triggers rewritten and its release
  // raised in one transaction; a read-only one opens as it is.
  void open_catalog_dataset(std::shared_ptr<Database>& db) override;
  // In one transaction: a failure leaves no catalog table behind.
  void create_catalog_dataset(std::shared_ptr<Database>& db) override;
  void upgrade() override {}

  std::vector<Catalog_item_reference> list() override;
  std::vector<std::string> list(const Item_type& type) override;
  bool item_exists(const Catalog_item_reference& item) override;
  Item_record get_item_definition(const Catalog_item_reference& item) override;
  void create_item(const Catalog_item_reference& item, const Item_definition& definition,
                   const std::vector<unsigned char>* documentation) override;
  void update_item(const Catalog_item_reference& item, const Item_definition& definition,
                   const std::vector<unsigned char>* documentation) override;
  void delete_item(const Catalog_item_reference& item) override;

  bool relationship_exists(const Relationship_type& type, const Catalog_item_reference& origin,
                           const Catalog_item_reference& destination) override;
  std::vector<Catalog_relationship_reference>
  get_related_items_origins(const Catalog_item_reference& item) override;
  std::vector<Catalog_relationship_reference>
  get_related_items_destinations(const Catalog_item_reference& item) override;
  void for_each_relationship_class(
      Catalog_item_reference& table,
      std::function<bool(Relationship_class_definition&)> callback) override;
  // The storage layer's NOT NULL constraint exception, and nothing
  // written, when either item has no row.
  void create_relationship_between_items(const Relationship_type& type,
                                         const Catalog_item_reference& origin,
                                         const Catalog_item_reference& destination) override;
  void delete_relationship_between_items(const Catalog_item_reference& origin,
                                         const Catalog_item_reference& destination) override;

  // The stored replica, false (and the argument untouched) without one.
  // Reads after the first are served from memory.
  bool get_replica_definition(Sync_replica_definition& definition) override;
  std::shared_ptr<const Sync_replica_definition> get_shared_replica_definition_() override;
  // Stores the replica and brings its dataset items and their
  // relationships into line with its list. Replica_does_not_exist_exception
  // when the file has no replica row of that name. Run it inside a
  // transaction: a failure may leave some of the items written.
  void update_replica_definition(Sync_replica_definition& definition) override;

  // For tests of the creation's atomicity: called with the number of each
  // creation step (3 to 15) before it runs; what it throws aborts the
  // creation as a failing step would.
  void set_creation_step_hook_(std::function<void(int)> hook)
  {
    creation_step_hook_ = std::move(hook);
  }

  // The file of a new geodatabase before its first items: every catalog
  // table with its fixed rows, as made by create_catalog_dataset in a
  // memory database of that page size. Its change counter is left 0, as
  // in a file no transaction was committed to yet.
  static std::vector<unsigned char> catalog_tables_image_(int page_size);
  // For a file written from that image: gives the tables this file's
  // registration dates and adds the first items, in one transaction. The
  // file is then the one create_catalog_dataset writes.
  void create_catalog_dataset_over_tables_(std::shared_ptr<Database>& db);

private:
  // The bound database; Common::Internal_error_exception when the catalog
  // is unbound or its database is gone.
  std::shared_ptr<Database> database_() const;
  void step_(int step) const;
  // Steps 3 to 10: the system tables, the spatial tables and the four
  // item tables with their fixed rows.
  void create_catalog_tables_(std::shared_ptr<Database>& db) const;
  // Steps 12 to 15: the root folder, the workspace and the DEFAULT marker.
  void create_first_items_(std::shared_ptr<Database>& db);

  std::weak_ptr<Database> database_weak_;
  std::shared_ptr<const Sync_replica_definition> replica_definition_;
  // Set when the cache was filled inside a transaction, which may still be
  // rolled back: such a cache is served only inside that same transaction
  // while nothing of it was rolled back, else the file is read again.
  bool replica_definition_provisional_ = false;
  std::uint64_t replica_definition_serial_ = 0;
  std::function<void(int)> creation_step_hook_;
  // The field elements of the last table document written: the next
  // document of a table with the same leading fields reuses them.
  Field_elements table_fields_;
};

// The Type GUID of a new item: the kind's only GUID, or for tables the
// Feature Class GUID when the table has a geometry field and the Table GUID
// otherwise. Common::Internal_error_exception for other kinds of several
// (or no) GUIDs.
boost::uuids::uuid map_definition_to_guid(const Item_type& type, const Item_definition& definition);
// Whether items of that type own a data table of their own.
bool is_table_type(Item_type type, const Item_definition& definition);
// Rewrites the stored document of an existing item, found by the
// definition's kind and name; false when there is no such row.
bool update_definition(std::shared_ptr<Database> db, const Item_definition& definition);
// Deletes the GDB_Items rows of the relationship classes the item takes
// part in, and with include_self the item's own row. Foreign-key
// enforcement of the connection is left as the caller set it.
void delete_relationship_class_items(std::shared_ptr<Database> db, const boost::uuids::uuid& item,
                                     bool include_self);
// An index on the object-id or GlobalID field alone (or on no field).
bool is_system_index(const Index_definition& index, const Table_definition& table);

} // namespace Geodatabase
} // namespace Wexo_ostrel
