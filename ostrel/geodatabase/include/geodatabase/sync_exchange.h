// The two directions of a replica's exchange with its feature service.
// Upload: the rows inserted, updated and deleted in a replicated table
// since its last acknowledged upload are copied into the delta tables of a
// new delta database (one table per kind of change, or one snapshot of all
// current rows). Download: a delta database from the service is applied
// table by table, rows matched by their GlobalID, never by object id; new
// rows take fresh local object ids, rows with local edits the service has
// not acknowledged keep their local values and are reported as sync errors.
//
// Both directions share one row copy: a prepared write command for a table
// and a loop that binds a cursor's rows field by field into it, recording
// the rows that fail.
//
// GlobalID lookups are hashed (a delta may carry hundreds of thousands of
// rows), and the GlobalIDs a delta table looks up in the replica are bound
// into a temporary table, never written into a statement, so that no
// statement reaches SQLite's length limit and each table is read once.
//
// Nothing here opens a transaction but the per-layer apply, which gives
// each table a savepoint of its own; callers run the rest inside theirs.
#pragma once

#include "geodatabase/binding.h"
#include "geodatabase/database_command.h"
#include "geodatabase/delta_database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table_definition.h"

#include "common/date_time.h"

#include <boost/functional/hash.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Table;

// GlobalID to object id, in the order the pairs were found, with a hashed
// lookup. The first pair of a GlobalID answers for it.
class Global_id_map {
public:
  using Pair = std::pair<boost::uuids::uuid, std::int64_t>;

  void add(const boost::uuids::uuid& global_id, std::int64_t object_id);
  // -1 when the GlobalID has no pair.
  std::int64_t find(const boost::uuids::uuid& global_id) const;
  bool contains(const boost::uuids::uuid& global_id) const { return index_.count(global_id) > 0; }
  const std::vector<Pair>& pairs() const { return pairs_; }
  bool empty() const { return pairs_.empty(); }
  std::size_t size() const { return pairs_.size(); }

private:
  std::vector<Pair> pairs_;
  std::unordered_map<boost::uuids::uuid, std::int64_t, boost::hash<boost::uuids::uuid>> index_;
};

// A delta whose new rows give one GlobalID twice (letter case aside): the
// refusal of Invalid_argument_exception, with the GlobalID it names, so
// that the table's failure can report which one.
class Repeated_global_id_exception : public Invalid_argument_exception {
public:
  Repeated_global_id_exception(const boost::uuids::uuid& global_id, const std::string& table);
  const boost::uuids::uuid& global_id() const { return global_id_; }

private:
  boost::uuids::uuid global_id_;
};

// Repeated_global_id_exception for the first GlobalID of the list, in its
// order, that an earlier one repeats; nothing when all differ.
void refuse_repeated_global_ids(const std::vector<boost::uuids::uuid>& new_ids,
                                const Table_definition& definition);

// How a row copy treats failures and rows with local edits.
struct Sync_properties {
  // A failed row is recorded and the copy goes on; otherwise the failure
  // ends the copy once recorded. Pending-edit refusals never end it.
  bool continue_on_error = false;
  // Rows whose GlobalID is in pending_edit_ids are refused (3070).
  bool check_pending_edits = false;
  // Sync errors carry the attachment flag and, where the table keys on
  // the parent's GlobalID, the parent's GlobalID.
  bool is_attachment = false;
  // Recorded as the edit type of sync errors.
  DataChangesDelta_type delta_type = DataChangesDelta_type::inserts;
  // GlobalIDs of target rows with local edits not yet acknowledged.
  std::vector<boost::uuids::uuid> pending_edit_ids;
  // GlobalIDs the changed dataset's new or updated rows carry. The sender
  // deleted a row and added one again under its GlobalID, so a delete of
  // one of them leaves the row the inserts or updates wrote.
  std::vector<boost::uuids::uuid> written_global_ids;
  // A number field's text that reads as no number is taken as the typed
  // reads take it, as 0, the way the set-wise fill of an upload's delta
  // takes the replica's own values; otherwise (rows from a delta) such a
  // value fails its row, as a value no field holds.
  bool texts_read_as_numbers = false;
};

// --- Upload: delta tables for one replicated table.

// Registers the table as a changed dataset of the delta and writes its
// delta tables: with snapshot one "data" table of every current row, else
// the inserted, updated and deleted rows since the moment, each kind only
// when it has rows. A row that fails to copy ends the call with its
// exception.
void create_delta_tables(std::shared_ptr<Database>& replica_db, std::shared_ptr<Database>& delta_db,
                         std::unique_ptr<Catalog_delta_dataset>& catalog,
                         const Sync_replica_definition& replica,
                         const Sync_dataset_definition& dataset, const Common::Date_time& moment,
                         bool snapshot, bool omit_read_only_fields);
// "T_" id "_" kind: the object-id and GlobalID fields always, the listed
// fields (letter case ignored) unless the kind is deletes; subtypes and
// domains dropped; a geometry field's reference copied with an empty
// extent. Fails when the delta already has a table of that name.
Table_definition create_delta_table(std::shared_ptr<Database>& delta_db,
                                    const Table_definition& table,
                                    const std::vector<std::string>& fields,
                                    std::int64_t changed_dataset_id, DataChangesDelta_type type);
// Every field of the table; with omit_read_only_fields (not for
// attachment tables) without the read-only ones, but for the object-id,
// GlobalID and editor-tracking editor and edit-time fields.
std::vector<std::string> get_delta_table_fields(std::shared_ptr<Table>& table,
                                                DataChangesDatasets_type type,
                                                bool omit_read_only_fields);
// The current (not archived) rows of a table, with those fields.
Cursor get_current_rows(std::shared_ptr<Table>& table, const std::vector<std::string>& fields);
// The object id and GlobalID of each row into the deletes table.
void copy_deleted_rows(std::shared_ptr<Database>& delta_db, const std::string& delta_table,
                       Cursor& rows);

// A new delta database at the path holding every replicated table's
// changes since its last acknowledged upload (or a snapshot of each
// changed table). Database_already_exists_exception when the path is
// taken, and that file stays as it was;
// Database_does_not_have_changes_exception when nothing changed. A failure
// removes the new file.
std::shared_ptr<Database> create_upload_delta_database(std::shared_ptr<Database>& replica_db,
                                                       const Sync_replica_definition& replica,
                                                       const std::string& path, bool snapshot,
                                                       bool omit_read_only_fields);
// The same in memory or in a private temporary file, gone once its last
// holder lets it go.
std::shared_ptr<Database> create_upload_delta_database(std::shared_ptr<Database>& replica_db,
                                                       const Sync_replica_definition& replica,
                                                       bool in_memory, bool snapshot,
                                                       bool omit_read_only_fields);
// Fills a new delta database with the delta catalog and the changed
// tables; Database_does_not_have_changes_exception when nothing changed.
void fill_upload_delta_database(std::shared_ptr<Database>& replica_db,
                                const Sync_replica_definition& replica,
                                std::shared_ptr<Database>& delta, bool snapshot,
                                bool omit_read_only_fields);

// --- The row copy.

// An insert or update of the fields into the table or view; an update
// selects its row by the object id, bound last.
std::unique_ptr<Database_command>
prepare_command(std::shared_ptr<Database>& db, const std::vector<std::string>& fields,
                const std::string& global_id_field, const std::string& oid_field,
                const std::string& spatial_index, const std::string& table_to_write,
                Database_command::Type type);
std::vector<std::string> get_fields_to_copy(const Table_definition& definition, bool without_oid,
                                            bool without_global_id);
// Binds each source row's values for the definition's fields and runs the
// command. An update writes only rows whose GlobalID the map pairs with a
// target object id; an insert takes each row's object id from next_oid
// when given (a failed row still uses its id), else the source's. Failed
// rows become sync errors ("Insert error. " / "Update failure. " and the
// exception's message).
void copy_rows(Database_command& command, const Table_definition& definition, Cursor& source,
               const Sync_properties& properties, std::vector<Sync_error>& errors, bool update,
               std::int64_t* next_oid, const Global_id_map* map);
// The update of copy_rows for a tracked table inside a transaction: each
// row's new version is stored by the table's direct version update where
// it takes the row, else through the command (an update of the edit view).
// The versions, ids and errors are those of the view's update.
void copy_updated_rows(Database_command& command, Table& table, const Table_definition& definition,
                       Cursor& source, const Sync_properties& properties,
                       std::vector<Sync_error>& errors, const Global_id_map& map);
// The insert of copy_rows for the source rows whose GlobalID the map does
// not pair: one pass over the source, whatever its size.
void copy_new_rows(Database_command& command, const Table_definition& definition, Cursor& source,
                   const Sync_properties& properties, std::vector<Sync_error>& errors,
                   std::int64_t* next_oid, const Global_id_map& known);
// The insert of copy_rows with ids from next_oid (and, with known, only
// for the rows it does not pair), through a statement of
// version_insert_rows_sql for that many rows: the same rows stored and the
// same errors recorded, in the same order, with one statement per batch of
// rows instead of one per row. Each statement runs in a savepoint of
// database, the batch's, so that one that fails leaves nothing behind.
void copy_new_rows_in_batches(Database& database, Database_command& batch, int rows_per_statement,
                              const Table_definition& definition, Cursor& source,
                              const Sync_properties& properties, std::vector<Sync_error>& errors,
                              std::int64_t& next_oid, const Global_id_map* known);
// The insert of copy_new_rows_in_batches in one statement of
// version_insert_select_sql, the replica's connection reading the source
// rows as a table with each field's value as the batches bind it: the
// same rows, values and ids stored, next_oid moved past them. False, with
// nothing stored and next_oid as it was, when any row fails or when
// pending edits or the fields (a geometry; dates in a file that does not
// keep day numbers) call for the batches: they then tell the rows apart.
// Without known every source row is new: their GlobalIDs are read as the
// rows are, and a repeat among them is refused by
// Repeated_global_id_exception with nothing stored, as
// refuse_repeated_global_ids of them all would refuse it.
bool copy_new_rows_at_once(std::shared_ptr<Database>& replica_db,
                           const Table_definition& definition, Cursor& source,
                           const Sync_properties& properties, std::int64_t& next_oid,
                           const Global_id_map* known);
// The source's value of the field at the position, by the field's type; a
// raster is never bound.
void copy_field_value(Database_command& command, const Field_definition& field, Cursor& source,
                      int position, bool update, std::int64_t* next_oid);

// --- Download: applying a delta database.

// The whole delta, in dependency order. Per layer each table has its own
// savepoint and its server generation is recorded with it; a table that
// fails is rolled back, recorded ("Failed to sync table.") and passed
// over. Per replica the first failure passes on (the caller rolls back)
// and the replica's server generation is recorded at the end.
void copy_delta_tables(std::shared_ptr<Database>& replica_db, Sync_replica_definition& replica,
                       std::shared_ptr<Database>& delta_db,
                       std::unique_ptr<Catalog_delta_dataset>& catalog,
                       const Common::Date_time& moment, std::vector<Sync_error>& errors);
// The delta tables of one changed dataset; nothing for a table the
// replica does not download. While they are applied the table stamps its
// changes with its last acknowledged upload, so they are no local edits.
// check_pending_edits clear: local changes since the last acknowledged
// upload are reverted before inserts and updates are applied (the service
// wins); the whole-delta form always sets it.
void copy_delta_tables(std::shared_ptr<Database>& replica_db,
                       const Sync_replica_definition& replica, std::shared_ptr<Database>& delta_db,
                       std::unique_ptr<Catalog_delta_dataset>& catalog,
                       std::int64_t changed_dataset_id, const std::string& table_name,
                       std::vector<Sync_error>& errors, bool continue_on_error,
                       bool check_pending_edits);
// New rows with ids from next_oid; the table's generator is moved past
// the ids used.
void copy_delta_table_inserts(std::shared_ptr<Database>& replica_db,
                              const Table_definition& definition, Cursor& rows,
                              std::int64_t& next_oid, std::vector<Sync_error>& errors,
                              const Sync_properties& properties);
// Rows whose GlobalID the replica has update it (the replica's table,
// of that definition, stores their versions); the others are inserted,
// taken from the rows again (the delta table itself is not queried again).
void copy_delta_table_updates(std::shared_ptr<Database>& replica_db,
                              const Table_definition& definition, Cursor& rows, Table& table,
                              std::int64_t& next_oid, std::vector<Sync_error>& errors,
                              const Sync_properties& properties);
// Deletes the rows of those GlobalIDs from the base table (no local
// edit); rows with pending edits stay and are reported.
void copy_delta_table_deletes(std::shared_ptr<Database>& replica_db,
                              const Table_definition& definition, Cursor& rows,
                              std::vector<Sync_error>& errors, const Sync_properties& properties);
// Replaces the table's rows by the delta's. Rows with pending edits are
// spared from the delete and keep their local values.
void copy_delta_table_snapshot(std::shared_ptr<Database>& replica_db,
                               const Table_definition& definition, Cursor& rows,
                               std::int64_t& next_oid, std::vector<Sync_error>& errors,
                               const Sync_properties& properties);
// The replica's object ids of the delta rows' GlobalIDs, read through the
// table's edit view; missing gets the GlobalIDs it does not have, in the
// delta's order.
Global_id_map get_id_map(std::shared_ptr<Database>& replica_db, const Table_definition& definition,
                         Cursor& rows, std::vector<boost::uuids::uuid>& missing);
// From the base table: every version's object id, once per GlobalID pair.
Global_id_map get_row_ids(std::shared_ptr<Database>& replica_db,
                          const std::vector<boost::uuids::uuid>& global_ids,
                          const Table_definition& definition);
// Rows edited since the last acknowledged upload (inserted and deleted
// ones too), restricted to the GlobalIDs unless the list is empty.
Global_id_map get_pending_edits(std::shared_ptr<Table>& table, const std::string& global_id_field,
                                const std::string& oid_field,
                                const std::vector<boost::uuids::uuid>& restrict_to);
std::int64_t get_oid(const Global_id_map& map, const boost::uuids::uuid& global_id);
// field = / <> 'GUID', or field [not ]in ('GUID',...); empty without GUIDs.
// The field name is quoted; the list is written whole, so it suits short
// lists only.
std::string create_where_clause(const std::vector<boost::uuids::uuid>& global_ids,
                                const std::string& field, bool in);

} // namespace Geodatabase
} // namespace Wexo_ostrel
