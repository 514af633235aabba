// One open geodatabase as the data-access layer holds it: the owner of the
// storage connection and the bookkeeping that spans transactions (which are
// open, whether one is in progress, and the clock calls at their ends).
// Made only through std::make_shared by the Sqlite factories, because
// transactions and commands keep it alive through shared_from_this.
#pragma once

#include "geodatabase/binding.h"
#include "geodatabase/catalog_types.h"
#include "geodatabase/database_.h"
#include "geodatabase/database_command.h"
#include "geodatabase/transaction.h"

#include "geometry/envelope.h"

#include <boost/optional.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

// The user name written for anonymous edits; it reads back as no user.
extern const char Wexo_Anonymous[];

class Catalog_dataset_base;
class Item_cache;
class Sync_replica_definition;
enum class Sync_model : std::int32_t;
enum class Difference_from : std::int32_t;
struct Sync_replica_info;
struct Sync_error;
enum class Create_option : std::int32_t;
class Workspace_definition;
class Table;
class Table_definition;

// Runs a statement of Database::create_oid_generator_command_: the
// generator ends above the id.
void raise_oid_generator_(Database_command& command, long long object_id);

// "user@realm", the user alone without a realm, Wexo_Anonymous without a
// user.
std::string make_editor_tracking_name(const Workspace_definition& workspace);

class Database : public std::enable_shared_from_this<Database> {
public:
  explicit Database(std::unique_ptr<Database_> connection);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void set_page_size(int page_size);
  void set_cache_size(int cache_size);
  // True once close or delete_database ended the connection; the object
  // stays usable memory for the holders that still have it.
  bool is_closed_() const { return connection_->is_closed(); }
  // True while an outermost transaction is in progress.
  bool in_transaction() const { return in_transaction_; }
  // Changes whenever an outermost transaction starts and whenever any
  // transaction or savepoint is rolled back: what was read inside a
  // transaction holds while it stays the same.
  std::uint64_t get_transaction_serial_() const { return transaction_serial_; }
  // A random (version 4) GUID. The generator is a fast pseudo-random
  // engine seeded once from the system's random device: its GUIDs are
  // identities, unique in practice, but predictable to whoever sees enough
  // of them. Never use one as a secret (a token, a key, a password).
  boost::uuids::uuid create_guid();
  void execute_sql_(const std::string& sql);
  std::string get_file() const;
  // 0 without a catalog, 1 for a geodatabase catalog, 2 for another
  // catalog (GeoPackage). Asked of the file until it has a catalog (one may
  // be created after the connection was opened); a file's catalog stays, so
  // the first answer that finds one is kept, as every command asks.
  int get_database_type() const;

  std::unique_ptr<Transaction> create_transaction();
  std::unique_ptr<Database_command> create_database_command_();
  // A statement that returns no rows, prepared.
  Command create_command(const std::string& sql);
  // A statement whose rows are read, prepared; the field names say which
  // columns are the object id and the global id.
  Cursor query(const std::string& sql, const boost::optional<std::string>& oid_field = boost::none,
               const boost::optional<std::string>& global_id_field = boost::none);

  // Told by every transaction after its SQL succeeded.
  void transaction_starting_(Transaction* transaction, bool outermost);
  void transaction_committing_(Transaction* transaction, bool outermost);
  void transaction_aborting_(Transaction* transaction, bool outermost);

  // --- Catalog-facing members the storage layer calls. Item types and
  // upload references go by their numbers (2: tables and feature classes;
  // 2: the last acknowledged upload) or by the item model's types.
  static constexpr std::int32_t table_item_type = 2;
  // Tables: a table or view of that name in the file, letter case ignored.
  // Other kinds: whether the catalog holds such an item (none yet).
  bool exists_(std::int32_t item_type, const std::string& name);
  // The unqualified names of the catalog's items of that type; empty
  // without a catalog.
  std::vector<std::string> list_(std::int32_t item_type);
  // The table's last upload moment; the Unix epoch without a replica.
  Common::Date_time get_last_upload_time_(const std::string& table, std::int32_t difference_from);
  // The same members by the item model's types. Tables list as list_ of
  // table_item_type does; any other type lists the catalog's items of it.
  std::vector<std::string> list_(Item_type type);
  Common::Date_time get_last_upload_time_(const std::string& table, Difference_from from);
  // --- end of the catalog-facing members

  // --- The catalog and the item caches. The database owns its catalog,
  // which holds the database only weakly; the caches observe the items
  // opened from it (item_cache.h).
  // The catalog; Common::Internal_error_exception before one was set.
  Catalog_dataset_base& get_catalog_dataset_();
  bool has_catalog_dataset_() const { return catalog_ != nullptr; }
  void set_catalog_dataset_(std::unique_ptr<Catalog_dataset_base> catalog);
  // Null when none is registered under the type.
  Item_cache* get_item_cache_(Item_type type);
  // A cache registered before under the type is handed back through the
  // argument.
  void add_item_cache_(Item_type type, std::unique_ptr<Item_cache>& cache);
  // Tables: a table or view of that name in the file. Other kinds: an item
  // of that kind in the catalog (none without a catalog).
  bool exists_(Item_type type, const std::string& name);
  int get_rows_affected_by_last_command_()
  {
    return connection_->get_rows_affected_by_last_command();
  }
  // The stored table's definition (Details::Table_schema::describe) and
  // storing a changed one (Details::Table_schema::update); instantiated for
  // Table and Table_definition.
  template <typename T>
  Table_definition describe(const std::string& name);
  template <typename T>
  void update(const T& definition);
  // The live opened item of that name (instantiated for Table), shared
  // with every caller that opens it while one holds it.
  template <typename T>
  std::shared_ptr<T> open(const std::string& name);
  // Deletes the stored item of that name (instantiated for Table) through
  // the database's own shared pointer: std::bad_weak_ptr when the database
  // is not held by one.
  template <typename T>
  void delete_item(const std::string& name);
  // --- end of the catalog and the item caches

  // --- Items of the catalog and who edits them (database_items.cpp).
  // The catalog's items of the type; empty without a catalog.
  std::vector<std::string> list(Item_type type) const;
  // Every catalog item but the workspace and the folders.
  std::vector<Catalog_item_reference> list_all();
  // The name edits are stamped with: kept once set_user or set_realm ran,
  // read from the workspace item on every call before.
  std::string get_editor_tracking_name_() const;
  // Store the value in the workspace item and keep the name it makes.
  void set_user(std::string user);
  void set_realm(std::string realm);
  // Ownership-based access control, read once from the service item of
  // type 0; false without one.
  bool is_obac_enabled_();
  // Replica_does_not_exist_exception when the catalog holds no replica.
  void get_sync_replica_definition_(Sync_replica_definition& definition);

  // --- Upload generations of the replica (upload_generations.cpp). A
  // generation is a count of milliseconds since 1970; a new one is later
  // than the previous upload and than every stored edit, so that no edit
  // is taken for uploaded twice or never. Replica_does_not_exist_exception
  // without a replica, Replica_model_error_exception for the other model.
  // Per replica: the replica's new upload generation.
  std::int64_t start_upload();
  // Per layer: the new upload generation of the table's dataset, also given
  // to its attachment table's dataset when rows with attachments were
  // deleted since the upload (their attachments go up with them).
  std::int64_t start_upload(const std::string& table);
  // The waiting upload becomes the acknowledged one (every waiting layer
  // per layer); Replica_no_upload_to_acknowledge_exception when none waits
  // (a replica that cannot upload per replica raises nothing). The last
  // sync date is kept.
  void acknowledge_upload();
  // The waiting uploads of the listed layers (every uploadable one for an
  // empty list); nothing is stored when none of them waits.
  void acknowledge_upload_per_layer(std::vector<std::int64_t> layer_ids);
  // --- Acknowledging an upload sent row by row (acknowledge_rows.cpp).
  // An object id the service replaced, and the id it gave.
  using Id_pair = std::pair<std::int64_t, std::int64_t>;
  // In one transaction: the rows of the pairs take their new ids (each row
  // moves once, however the pairs chain) and so do the foreign keys to
  // them; the table's id generator ends above the largest; the table's
  // acknowledged generation rises to the generation (never falls); and the
  // listed rows, whose edits stay pending, are re-dated just past it, with
  // the deleted attachments of their rows when the table has deleted rows.
  // Replica_does_not_exist_exception without a replica, or per layer for a
  // table that is no dataset of it.
  void acknowledge_upload(std::int64_t generation, const std::string& table,
                          const std::vector<Id_pair>& id_pairs,
                          const std::vector<std::int64_t>& row_ids);
  // Per table in name order, the tables with pairs first; each in a
  // transaction of its own, so a failure keeps the tables before it.
  void acknowledge_upload(std::int64_t generation,
                          const std::map<std::string, std::vector<Id_pair>>& id_pairs,
                          const std::map<std::string, std::vector<std::int64_t>>& row_ids);
  // The exchange record of the replica; an empty one without a replica.
  Sync_replica_info get_sync_replica_info();
  // Stores what the record changed; nothing when it changed nothing.
  void update_sync_replica_info(const Sync_replica_info& info);
  // Stores the replica in a transaction of its own (a savepoint inside a
  // caller's).
  void update_replica_definition_(Sync_replica_definition& definition);

  // --- The local replica and whole-database maintenance (local_replica.cpp).
  // A replica named "local replica" over every tracked table, so that a
  // database never downloaded from a service still counts its own edits:
  // what is stored now counts as acknowledged, what follows as a change.
  // One transaction (a savepoint inside a caller's).
  void create_local_replica(const std::string& service_name, Sync_model model);
  // Enters the item as a dataset of the file's replica, once per name
  // (letter case and quotes aside); nothing without a replica.
  // Common::Not_implemented_exception for an item that is neither a table
  // nor a relationship class.
  void add_to_replica_(const Item_definition& definition, Item_type item_type);
  // Removes the dataset of that name; nothing when there is none.
  void remove_from_replica_(const std::string& name);
  bool belongs_to_replica_(const std::string& name);
  // Drops the archived versions of the tracked tables (of those listed, or
  // all for an empty list) that no local edit still needs, in one
  // transaction, then compacts the file when it can.
  void trim_history(std::vector<std::string> tables);
  // Reverts every table's changes after the moment, each table on its own;
  // when some fail the others are still reverted and the first failure is
  // raised afterwards.
  void revert_database(Difference_from from,
                       const boost::optional<Common::Date_time>& moment = boost::none);
  // The names of the tables changed after the moment: the replica's
  // service datasets, or the tracked tables of a file without a replica.
  std::vector<std::string>
  get_changed_tables(Difference_from from,
                     const boost::optional<Common::Date_time>& moment = boost::none);

  // --- Delta databases and the sync lock (database_delta.cpp).
  // A new delta file at the path with the replica's changes since its last
  // acknowledged upload; building it starts an upload that waits for
  // acknowledgement. Cannot_sync_copy_exception when the workspace is
  // locked to another file path or device (an empty device id passes only
  // an unlocked workspace); Database_does_not_have_changes_exception when
  // nothing changed, leaving no file. fail_existing refuses a taken path;
  // overwrite_existing replaces another file but never this database's own;
  // a file is deleted on failure only when this call made it.
  std::shared_ptr<Database> create_delta_database(const std::string& path,
                                                  const std::vector<unsigned char>& device_id,
                                                  Create_option option, bool omit_read_only_fields);
  std::shared_ptr<Database> create_delta_database(const std::string& path, Create_option option,
                                                  bool omit_read_only_fields);
  // The same in memory or in a private temporary file, gone once its last
  // holder lets it go.
  std::shared_ptr<Database> create_delta_database(bool in_memory,
                                                  const std::vector<unsigned char>& device_id,
                                                  bool omit_read_only_fields);
  std::shared_ptr<Database> create_delta_database(bool in_memory, bool omit_read_only_fields);
  std::shared_ptr<Database> create_snapshot_database(bool in_memory);
  // The edit results a service wrote into the delta (only the failed ones
  // when asked), errors of attachments carrying their parent rows' ids.
  std::vector<Sync_error> get_data_changes_edit_results(std::shared_ptr<Database> delta,
                                                        bool errors_only);
  // The current rows of every changed table; the lock is not checked.
  std::shared_ptr<Database> create_snapshot_database(const std::string& path, Create_option option);
  // Applies a downloaded delta in one transaction; failures the apply
  // records instead of raising are appended to errors.
  void sync_replica_database(std::shared_ptr<Database> delta, std::vector<Sync_error>& errors);
  void sync_replica_database(std::shared_ptr<Database> delta);
  // Locks the workspace to this file and device; Cannot_sync_copy_exception
  // when it is locked already.
  void lock_for_sync(const std::vector<unsigned char>& device_id);
  // Moves the registration in one transaction: the lock to this file and
  // the device (when one is given), the workspace's user (when one is
  // given), and the replica's id. Access_control_denied, before anything
  // changes, when the user changes while a service table keeps its rows
  // from other users.
  void reregister_replica(const boost::uuids::uuid& replica_id,
                          const std::vector<unsigned char>& device_id, const std::string& user);

  // --- Bookkeeping of a table's rows and special tables (table_support.cpp).
  // The table's next object id becomes at least id + 1; an unregistered
  // table changes nothing.
  void update_oid_generator(const std::string& table, long long object_id);
  // The prepared statement of update_oid_generator for the table, which
  // an inserting table keeps; run it with raise_oid_generator_.
  std::unique_ptr<Database_command> create_oid_generator_command_(const std::string& table);
  // Widens the layer's stored extent by the envelope: only the ordinates
  // the envelope has, and a bound stored as NULL takes the envelope's. An
  // empty envelope changes nothing.
  void update_extent_(const std::string& table, const Geometry::Envelope& envelope);
  // A catalog item over an SQLite virtual table of the module, its geometry
  // recorded in st_geometry_columns. Invalid_shape_type_exception for a
  // Bezier, elliptic-arc or envelope geometry field, before anything is
  // created.
  std::shared_ptr<Table> create_virtual_table(const Table_definition& definition,
                                              const std::string& module,
                                              const std::vector<std::string>& arguments);
  int register_virtual_table_module(const std::string& module, const sqlite3_module* description,
                                    void* client_data);
  // The point, multipoint, line and polygon views of the table, in that
  // order.
  std::vector<std::shared_ptr<Table>> create_geometry_collection_views(const std::string& table);
  // Statements that carry a changed key value into the tables that hold
  // it: parameter 1 the new value, 2 the old one.
  std::vector<Command> create_foreign_key_updaters_(const std::string& table,
                                                    const std::string& field);
  // --- end of the table bookkeeping

  Database_& connection() { return *connection_; }
  const Database_& connection() const { return *connection_; }

private:
  void transaction_ending_(Transaction* transaction, bool outermost, bool committed);
  void store_workspace_(const std::string* user, const std::string* realm);

  std::unique_ptr<Database_> connection_;
  // Declared after the connection, so destroyed before it: the catalog and
  // caches may still reach the connection while they go.
  std::unique_ptr<Catalog_dataset_base> catalog_;
  std::map<Item_type, std::unique_ptr<Item_cache>> item_caches_;
  mutable int database_type_ = 0;
  std::string editor_tracking_name_;
  boost::optional<bool> obac_enabled_;
  bool in_transaction_ = false;
  std::uint64_t transaction_serial_ = 0;
  std::vector<Transaction*> open_transactions_;
  // Seeded once from the system's random source: every savepoint draws a
  // GUID, and one system call per GUID would double a savepoint's cost.
  // The engine's whole state is read from the source at once (see the
  // constructor); the generator draws from it.
  boost::random::mt19937 guid_engine_;
  boost::uuids::basic_random_generator<boost::random::mt19937> guid_generator_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
