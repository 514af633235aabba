// An opened table: the live object the database hands to every caller that
// opens the same table while one holds it (through the table cache). It
// carries the table's current definition, its database (until it is
// closed), the statements it keeps prepared between edits, the fields the
// system fills itself, the editing settings of the service the table was
// taken offline from, and the ids a sync upload reassigned.
//
// A schema update takes the opened table along: it answers with the stored
// definition, under the table's new name. A closed table (its database pointer empty)
// keeps answering describe() but is never reopened in place.
//
// Threading: a table is used by the thread that uses its database.
#pragma once

#include "geodatabase/binding.h"
#include "geodatabase/catalog_types.h"
#include "geodatabase/database_command.h"
#include "geodatabase/difference_cursor.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/row_value.h"
#include "geodatabase/table_definition.h"

#include "geometry/envelope.h"
#include "geometry/geometry.h"

#include "common/date_time.h"

#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Attachment_manager;
class Database;
class Domain;
class Query_filter;
class Sqlite_command;
class Sqlite_database;

// A row's values by field name, letter case and quotes ignored.
using Row_values = std::map<std::string, Row_value, iless>;

class Table : public Item {
public:
  using Definition_t = Table_definition;

  // Which system-maintained field a name is.
  enum class System_field : std::int32_t {
    user_field = 0,
    time_field = 1,
    from_date_field = 2,
    to_date_field = 3
  };

  // One finding of a validation: the field and what is wrong with it.
  class Field_error {
  public:
    enum class Error_code : std::int32_t {
      type_mismatch = 0,
      value_required = 1,
      value_not_in_domain = 2,
      unknown_field = 3
    };
    Field_error(std::string field, Error_code error) : field_(std::move(field)), error_(error) {}
    const std::string& get_field() const { return field_; }
    Error_code get_error() const { return error_; }
    bool operator==(const Field_error& other) const
    {
      return field_ == other.field_ && error_ == other.error_;
    }

  private:
    std::string field_;
    Error_code error_;
  };

  // Refreshes the geometry field's spatial reference from the file and, on
  // a GeoPackage, prepares (without running) the statement that stamps the
  // table's last change. What a step throws passes.
  Table(std::shared_ptr<Database>& db, Table_definition definition);
  ~Table() override;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  Item_type get_item_type() const override { return Item_type::table_item_type; }
  // The table's own definition, not a copy.
  const Table_definition& describe() const { return definition_; }
  // Empty once the table is closed.
  const std::shared_ptr<Database>& get_database_() const { return db_; }
  bool is_closed_() const { return db_ == nullptr; }
  void close_();

  // --- System fields and the definition.
  void setup_system_fields_();
  const std::map<std::string, System_field, iless>& get_system_fields_() const
  {
    return system_fields_;
  }
  // Takes over a definition the schema update stored; the attachment
  // manager follows the attachments switch and a new name.
  void update_definition_(const Table_definition& definition, bool name_changed);
  const std::shared_ptr<Attachment_manager>& get_attachment_manager_() const
  {
    return attachment_manager_;
  }
  const std::string& get_editor_name_() const { return editor_name_; }
  void editor_tracking_name_changed_();
  Database_command* get_gpkg_touch_command_() const { return gpkg_touch_command_.get(); }

  // --- Ids a sync upload reassigned: temporary id to assigned id.
  void row_ids_changed_(const std::vector<std::pair<long long, long long>>& ids);
  const std::map<long long, long long>& get_assigned_ids_() const { return assigned_ids_; }

  // --- Edits (table_edit.cpp). None opens a transaction of its own:
  // callers group edits in one of the database.
  //
  // The rows of one table to delete by key.
  struct Row_set {
    std::string table;
    std::string key_field;
    std::vector<long long> values;
  };
  // The new row's object id. raw: a row as the service delivered it (its
  // editor-tracking and read-only values are written, nothing is stamped,
  // a geometry without its own reference is stored unsimplified).
  long long insert(const Row_values& values, bool raw = false);
  void update(long long object_id, const Row_values& values);
  // The kept statement that stores the object's new version with these
  // fields (unquoted names, bound at 1..n, the object id at n+1) inside a
  // transaction, the values it keeps from the old version bound; null while
  // its update must go through the view (also for versions only the view's
  // trigger updates as that file means). Sync applies use it too.
  Database_command* version_update_command_(const std::vector<std::string>& names,
                                            long long object_id);
  // Ends the current version version_update_command_ found and stores the
  // bound new one; nothing when the object had none. A refused new version
  // leaves the old one current and raises, with SQLite's words for the
  // refusal in refusal when given: two statements run, and only the one
  // that refused has them.
  void update_version_(std::string* refusal = nullptr);
  // While one lives, version_update_command_ checks the file's schema once,
  // at its first call, instead of at every call (where it asks whether
  // SQLite had to compile its kept statements again): for a run of updates
  // inside one transaction that makes no schema change of its own (a sync
  // apply's updated rows). The next call after it goes checks again.
  class Version_schema_hold {
  public:
    explicit Version_schema_hold(Table& table);
    ~Version_schema_hold();
    Version_schema_hold(const Version_schema_hold&) = delete;
    Version_schema_hold& operator=(const Version_schema_hold&) = delete;

  private:
    Table& table_;
  };
  // With the cascades of the table's relationship classes.
  void delete_rows(const std::vector<long long>& object_ids);
  // Without the ownership check; through_view routes the delete through
  // the edit view of a tracked table.
  void delete_rows_(const std::vector<long long>& object_ids, bool through_view);
  // Deletes the composite children and the relationship-table rows of the
  // rows about to go, and clears the keys of simple classes' rows.
  void cascade_deletes(const std::vector<long long>& object_ids, bool through_view);
  void delete_relationship_table_entries_(const Row_set& rows);
  // Every row, with the attachments and the relationship-table rows; no
  // history is recorded.
  void truncate_table();
  // The id an upload assigned to a temporary id; the id itself without one.
  long long check_negative_id(long long object_id) const;

  // --- Queries (table_query.cpp).
  // Through the edit view of a tracked table, rows in object-id order when
  // the filter gives none.
  Cursor query(const Query_filter& filter);
  // Over any table expression, already quoted (a name or a join); with the
  // system fields, the object-id (else "rowid"), GlobalID and geometry
  // columns are added to a plain select list.
  Cursor query_(const Query_filter& filter, const std::string& table_expression,
                bool system_fields);
  // The same over a command made by the caller (one that binds a row set
  // of ids); the table's spatial index is not used, the rows are tested
  // one by one.
  Cursor query_(const Query_filter& filter, const std::string& table_expression,
                std::unique_ptr<Database_command>& command);
  // Empty without a geometry field or geometries; computed once from the
  // geometries and stored when the catalog holds none.
  std::shared_ptr<Geometry::Envelope> get_extent();
  long long get_row_count();
  bool has_spindex() const;

  // --- Change queries (table_changes.cpp). A moment is given only with
  // Difference_from::given_moment. Every operation that needs the moment
  // raises Change_tracking_not_enabled_exception for an untracked table.
  //
  // Invalid_date_exception for a given moment before the last acknowledged
  // upload, or none given.
  Common::Date_time
  get_query_moment(Difference_from from,
                   const boost::optional<Common::Date_time>& moment = boost::none) const;
  bool has_changes(Difference_from from,
                   const boost::optional<Common::Date_time>& moment = boost::none);
  long long get_inserted_rows_count(Difference_from from,
                                    const boost::optional<Common::Date_time>& moment = boost::none);
  long long get_changed_rows_count(Difference_from from,
                                   const boost::optional<Common::Date_time>& moment = boost::none);
  long long get_deleted_rows_count(Difference_from from,
                                   const boost::optional<Common::Date_time>& moment = boost::none);
  // with_related_object_id: rows of an attachment table keyed by GlobalID
  // also carry their feature's object id as "REL_OBJECTID" (and only rows
  // whose feature is current are listed).
  Difference_cursor
  get_inserted_rows(Difference_from from,
                    const boost::optional<Common::Date_time>& moment = boost::none,
                    bool with_related_object_id = false);
  // Each row pairs its current version with the one in force at the moment.
  Difference_cursor get_changed_rows(Difference_from from,
                                     const boost::optional<Common::Date_time>& moment = boost::none,
                                     bool with_related_object_id = false);
  Difference_cursor get_deleted_rows(Difference_from from,
                                     const boost::optional<Common::Date_time>& moment = boost::none,
                                     bool with_related_object_id = false);
  // The statement of one kind of change and the number of its parameters,
  // each of them the moment as a day number: the cursors above read it, an
  // upload's delta copies its rows in SQL. A caller that knows no version
  // began by the moment (versions_begun_sql_ finds none) passes history
  // false: the inserts statement then leaves out its test against closed
  // earlier versions, which could only hold versions begun by the moment,
  // and its begin-date test, which every row passes.
  std::string change_rows_sql_(Difference_cursor::Difference_type type, bool with_related_object_id,
                               int& parameters, bool history = true);
  // A statement that returns a row exactly when change_rows_sql_ of the
  // type (without related object ids) does, shaped to reach its first row
  // early rather than to return the rows in order; its parameters are the
  // moment as well.
  std::string change_found_sql_(Difference_cursor::Difference_type type, int& parameters,
                                bool history = true);
  // Finds a row when some version began at or before the moment (its one
  // parameter) or has no begin date. Without one nothing can have been
  // updated or deleted after the moment: updates need a version current at
  // it, deletions a version begun by it.
  std::string versions_begun_sql_();
  Difference_cursor get_change_rows_(Difference_cursor::Difference_type type, Difference_from from,
                                     const boost::optional<Common::Date_time>& moment,
                                     bool with_related_object_id);
  // A change cursor over the statement, every parameter bound in order.
  Difference_cursor get_rows_(const std::vector<Common::Date_time>& parameters,
                              const std::string& sql, const Common::Date_time& moment,
                              Difference_cursor::Difference_type type);
  // The latest version of every row edited after the moment: inserted,
  // updated and deleted rows alike (also those inserted and deleted after
  // it, which the counts leave out: the upload decides what to send).
  // fields: the columns (all when empty); global_ids: only those rows
  // (all when empty). The id table the query reads goes with the cursor.
  Cursor get_all_edited_rows_(Difference_from from,
                              const boost::optional<Common::Date_time>& moment,
                              const std::vector<std::string>& fields,
                              const std::vector<boost::uuids::uuid>& global_ids);

  // --- Local edits (table_local_edits.cpp).
  // Whether the row changed since the last upload; false for an untracked
  // table. A temporary id answers for the row it was reassigned to.
  bool is_edited(long long object_id);
  // Back to the versions in force at the moment, in one transaction (a
  // savepoint inside the caller's). Attachments are reverted on their own.
  void revert_changes(Difference_from from,
                      const boost::optional<Common::Date_time>& moment = boost::none);
  // Removes the versions no local edit needs (those begun at or before the
  // last acknowledged upload that ended by then or are current); the ids of
  // the rows that lost versions, ascending.
  std::vector<long long> delete_non_edited_rows();
  // Keeps only the versions that ended at or after the last acknowledged
  // upload.
  void trim_history();
  // While set, edits are stamped with the last acknowledged upload (so
  // that downloaded changes are no local edits), the wait past the last
  // upload is skipped and ownership checks pass. The stamping belongs to
  // the connection: every table of the database is stamped so until it is
  // cleared.
  void use_last_upload_as_transaction_time(bool use);
  // From begin to end, the spatial-index boxes of the rows inserted into
  // the table are held by the connection and written at the end all at
  // once, which packs an empty index instead of growing it box by box. The
  // batch lives within the caller's transaction, and nothing may search the
  // index before it ends. Whether a batch began: only a table whose index
  // is kept by the index functions (not a GeoPackage's) has one, and a
  // connection holds one batch at a time.
  bool begin_spatial_index_batch();
  // Writes the held boxes and raises an untracked table's id generator
  // once, past the highest id inserted during the batch (its rows take
  // SQLite's row ids, nothing reads the generator before the caller's
  // commit, and a raise per row cost a statement each). A failure leaves
  // the index short of boxes, so the transaction must be rolled back then.
  void end_spatial_index_batch();
  // From begin to end, within the caller's transaction, a table that is
  // not tracked takes the rows inserted without an object id into one
  // statement of many rows, stored once it is full: one statement's start,
  // journal and end for many rows, where each row paid them. Each row is
  // checked and bound as it comes; its insert returns 0, and the ids of
  // those rows come back from end_new_row_batch() in the order of their
  // inserts, the ids SQLite gives rows inserted one by one. For callers
  // that roll the transaction back on any throw only: a statement SQLite
  // refuses stores none of its rows, and rows still held when an insert or
  // the end throws are never stored. False, and inserts go on as before,
  // for a tracked table, a GeoPackage, outside a transaction, or with
  // fewer than two rows a statement.
  bool begin_new_row_batch(int rows_per_statement);
  std::vector<long long> end_new_row_batch();
  // Ends the mode without storing the rows held.
  void abandon_new_row_batch();
  // Whether the last insert was held for the statement of many rows, and
  // the ids of the held rows stored since the last call, in order.
  bool last_insert_held() const { return new_rows_.last_held; }
  std::vector<long long> take_new_row_ids();
  // From begin to end, inserts into a tracked table store their versions in
  // the table itself with the very statement the edit view's insert trigger
  // runs, sparing SQLite the trigger program for every row; the rows, their
  // dates and the file's schema are the same as through the view. Only
  // while the caller's transaction is open, and only when the file's view
  // has just the triggers this library writes: otherwise, and for a table
  // that is not tracked, false, and inserts go on as before.
  //
  // With rows_per_statement above 1, rows that bring their object id are
  // held and stored that many in one statement, in their order; each is
  // checked and bound as it comes, so an insert refuses a bad row at once.
  // A statement SQLite refuses is stored row by row, up to the row it
  // refuses, whose error is the one thrown. Held rows are in the table only
  // after flush_direct_versions() or end_direct_versions(): the caller
  // flushes before it reads the table, its index or its extent, and before
  // it gives up on an error, so that the rows before the failure stay.
  bool begin_direct_versions(int rows_per_statement = 1);
  void flush_direct_versions();
  void end_direct_versions();
  // While off, inserts in that mode go in at once, after the rows held so
  // far: for an insert that must stand or fall with the caller's next step.
  void hold_direct_versions(bool hold);
  // The ids of rows whose inserts returned while they were held but which
  // never reached the table, because a row before them was refused; the
  // list empties.
  std::vector<long long> take_unstored_direct_versions();
  // The last upload's moment as a Julian date: a moment within a millionth
  // of a day (about 86 ms) of it is taken for the upload's own.
  double last_upload_julian_() const;
  static bool is_upload_moment_(const Common::Date_time& moment, double upload);
  // Whether now lies so near the last upload.
  bool is_at_last_upload_() const;

  // --- Relationship classes and attachments (table_relationships.cpp).
  // The rows related to the listed rows of this table through the class of
  // that name; Item_not_found_exception for an unknown class.
  Cursor get_related(const std::string& relationship_class,
                     const std::vector<long long>& object_ids,
                     const boost::optional<const Query_filter&>& filter = boost::none);
  // By the relationship id of the service the table came from;
  // Item_not_found_exception for an id the service does not map.
  Cursor get_related(long long service_relationship_id, const std::vector<long long>& object_ids,
                     const boost::optional<const Query_filter&>& filter = boost::none);
  // The classes in which the table is origin or destination, in the
  // catalog's order.
  std::vector<std::string> get_relationship_classes();
  // Empty without attachments.
  std::string get_attachment_table_name() const;

  // --- Validation (validation.cpp). Findings, never exceptions, for what
  // a caller may correct field by field.
  std::vector<Field_error> validate_for_insert(const Row_values& values);
  std::vector<Field_error> validate_for_update(const Row_values& values);
  // Throws the shape exception of the first property that does not fit
  // the geometry field; Field_not_found_exception without one.
  void validate_geometry_properties_(const Geometry::Geometry& geometry);
  void validate_geometry_properties_(const Geometry::Geometry& geometry,
                                     const Field_definition& field);
  Row_values get_defaults() const;
  Row_values get_defaults(std::int32_t subtype) const;

  // --- The service the table was taken offline from (service_definition.cpp).
  // Read once; a failed read is tried again by the next call.
  void read_service_definition_();
  std::set<std::string, iless>& get_read_only_fields_();
  bool allow_others_to_query_();
  const boost::optional<double>& get_z_default_()
  {
    read_service_definition_();
    return z_default_;
  }
  bool get_allow_geometry_updates_()
  {
    read_service_definition_();
    return allow_geometry_updates_;
  }
  // Service relationship id to local relationship class name.
  const std::map<long long, std::string>& get_service_relationships_()
  {
    read_service_definition_();
    return *service_relationships_;
  }
  // Whether the current editor may change or delete the rows.
  bool can_update(long long object_id);
  bool can_delete(long long object_id);
  bool can_delete_(const std::vector<long long>& object_ids);
  // While set, the ownership checks pass every row (downloaded changes
  // are stamped with the last upload time).
  void use_last_upload_as_transaction_time_(bool use) { last_upload_as_transaction_time_ = use; }

private:
  // Tables and ids a cascade has reached, so that cycles of composite
  // classes end.
  using Visited_rows_ = std::set<std::pair<std::string, long long>>;
  void delete_visiting_(const std::vector<long long>& object_ids, bool through_view,
                        Visited_rows_& visited);
  void cascade_visiting_(const std::vector<long long>& object_ids, bool through_view,
                         Visited_rows_& visited);
  std::string write_target_();
  // The insert itself; insert() runs it inside a transaction when the caller
  // has none, having waited past the last upload moment already (waited).
  long long insert_(const Row_values& values, bool raw, bool waited);
  // A prepared insert of every field, into the write target with SQL made
  // by the command, or with the SQL given; sets the parameters' positions.
  std::unique_ptr<Database_command> make_insert_command_(const std::string& sql);
  // Binds a row's values at the parameters after offset. A row without an
  // object id in a tracked table gets one from the generator, unless
  // generate_id is false: then false, and the caller clears what was bound.
  // With kept (the single-row insert), the parameters bound are marked in
  // kept.now and stamps still bound from the last row are not bound again.
  struct Kept_insert_;
  bool bind_insert_(Database_command& command, int offset, const Row_values& values, bool raw,
                    bool generate_id, long long& object_id, bool& oid_given,
                    Geometry::Envelope& envelope, Kept_insert_* kept = nullptr);
  // Binds a row at offset over what the last row of the same place bound
  // (kept describes command with as many fields as the table's): only
  // what that row bound and this one does not is set to null.
  void bind_over_kept_(Database_command& command, int offset, const Row_values& values, bool raw,
                       bool generate_id, Kept_insert_& kept, long long& object_id, bool& oid_given,
                       Geometry::Envelope& envelope);
  // Holds the row for the statement of many rows, storing them once it is
  // full; false for a row without an object id, which is not held.
  bool hold_insert_(const Row_values& values, bool raw, long long& object_id);
  // Configures and prepares a query command whose SQL is set.
  Cursor prepare_query_(const Query_filter& filter, std::unique_ptr<Database_command>& command);
  // Binds the geometry value for the table's geometry field; the envelope
  // of what was stored comes back.
  Geometry::Envelope bind_geometry_value_(Database_command& command, int index,
                                          const Row_value& value, bool known_simple,
                                          const Field_definition& field,
                                          std::vector<unsigned char>* room = nullptr);
  void grow_extent_(const Geometry::Envelope& envelope);
  // Raises the generator past object_id (SQLite files only).
  void raise_generator_(long long object_id);
  void wait_past_last_upload_();
  bool owned_rows_only_(const std::vector<long long>& object_ids);
  std::vector<Field_error> validate_(const Row_values& values, bool insert);

  Table_definition definition_;
  std::shared_ptr<Database> db_;
  std::unique_ptr<Database_command> insert_command_;
  // The insert into the table itself while direct versions are on; its
  // parameters are those of insert_command_.
  std::unique_ptr<Database_command> direct_insert_command_;
  std::string direct_insert_sql_;
  bool direct_versions_ = false;
  // The statement of many rows, the rows it takes (0: none), and the rows
  // bound into it so far with their extent and highest id.
  std::unique_ptr<Database_command> many_insert_command_;
  std::string many_insert_sql_;
  int many_insert_rows_ = 0;
  bool holding_ = true;
  struct Held_row_ {
    Row_values values;
    bool raw = false;
    long long object_id = 0;
  };
  std::vector<Held_row_> held_rows_;
  std::vector<long long> unstored_ids_;
  Geometry::Envelope held_envelope_;
  long long held_highest_id_ = 0;
  // While a spatial index batch is open: the highest id of the untracked
  // rows inserted in it, for the one generator raise at its end.
  bool in_index_batch_ = false;
  long long batch_highest_id_ = 0;
  // And the growth of the table's extent, stored once at its end.
  Geometry::Envelope batch_extent_;
  // Guards the extent kept in the definition: tables of a network are shared
  // by the threads that solve on it, and the first ones to ask compute and
  // widen it together. Held only around the envelope, never around SQL, so
  // that it nests inside the connection's lock either way round.
  std::mutex extent_mutex_;
  // The insert statement's parameter (from 0) of each unquoted field name,
  // and of the object-id and GlobalID fields (-1: none).
  struct Insert_positions_ {
    std::map<std::string, int> names;
    int oid = -1;
    int global_id = -1;
    // The names of the last insert's values in their order, with the
    // parameter each went to (skipped_value: none). Inserts of many rows
    // name the same fields each time: a name equal to the last one at its
    // place needs no look-up.
    static constexpr int skipped_value = -1;
    struct Named_value {
      std::string name;
      int position;
      // A system or read-only field: only a raw insert writes it.
      bool raw_only;
    };
    std::vector<Named_value> last_names;
    // The read-only fields last_names was worked out with: the list may
    // change between inserts.
    std::set<std::string, iless> read_only;
    // The parameters of the editor stamps (user and time fields), found on
    // the first insert that stamps; every row stamps the same ones.
    std::vector<std::pair<int, System_field>> stamps;
    bool stamps_found = false;
  };
  Insert_positions_ insert_positions_;
  // What the single-row insert statement last run still holds: rows of one
  // call bind the same parameters, so the statement is only reset, the
  // parameters the last row bound and this one does not are set to null,
  // and the editor stamps, the same for every row of a transaction, stay.
  struct Kept_insert_ {
    // The statement the rest describes; null: nothing known, its bindings
    // are cleared first.
    const Database_command* command = nullptr;
    // By field position: bound by the last row, by this one.
    std::vector<char> bound;
    std::vector<char> now;
    // The stamps bound and their values.
    bool stamped = false;
    std::string editor;
    Common::Date_time time;
    // The bytes the row binds where they lie, until the place's next row:
    // its short texts by field, its new GlobalID and its shape. SQLite
    // makes no copy of its own then.
    std::vector<std::string> texts;
    std::array<char, guid_text_size> global_id{};
    std::vector<unsigned char> shape;
  };
  Kept_insert_ kept_insert_;
  // The statement of many new rows and what it holds; rows 0: off.
  struct New_row_batch_ {
    int rows = 0;
    int held = 0;
    bool last_held = false;
    std::unique_ptr<Database_command> command;
    std::string sql;
    // The table's highest id, and the count and the lowest of the ids
    // above a given one: the ids the statement gave its rows.
    std::unique_ptr<Database_command> highest;
    std::unique_ptr<Database_command> above;
    // What each row's place still holds: rows take their places statement
    // after statement, the stamps stay, and only what the last row of a
    // place bound and this one does not is set to null.
    std::vector<Kept_insert_> places;
    Geometry::Envelope envelope;
    // Ids of the rows stored so far, in the order of their inserts.
    std::vector<long long> ids;
  };
  New_row_batch_ new_rows_;
  bool hold_new_row_(const Row_values& values, bool raw);
  void store_new_rows_();
  // The last update's statement and the fields it writes.
  std::unique_ptr<Database_command> update_command_;
  std::vector<std::string> update_fields_;
  // Updates of a tracked table inside a transaction end the current
  // version and store the new one with statements kept here, as the edit
  // view's update trigger would, sparing SQLite a copy of the view's row
  // and a trigger program per row. Only while the file's view and triggers
  // are those this library writes, checked again after any schema change.
  struct Version_update_ {
    long long schema_version = -1;
    long long temp_schema_version = -1;
    bool allowed = false;
    std::unique_ptr<Database_command> schema_query;
    std::unique_ptr<Database_command> temp_schema_query;
    std::unique_ptr<Database_command> current;
    std::unique_ptr<Database_command> close;
    // The new version's statement, bound as the view's update would be,
    // and the fields it writes.
    std::unique_ptr<Database_command> store;
    std::vector<std::string> fields;
    // The places of the fields the new version keeps from the old one.
    std::vector<int> kept;
    // The current version's rowid found for the update under way; 0: none.
    long long old_row = 0;
    // The infinite end date as SQLite's julianday gives it, bound instead
    // of computed at every run, and its place in store.
    double infinite_date = 0;
    int infinite_place = 0;
    // How often SQLite had compiled current again when the schema was
    // last read: any schema change since shows as one more.
    int current_compiled = 0;
    // current and the connection as SQLite's, found once instead of at
    // every update.
    const Sqlite_command* current_statement = nullptr;
    const Sqlite_database* connection = nullptr;
    // Set by a Version_schema_hold; checked: the schema was read under it.
    bool held = false;
    bool checked = false;
  };
  Version_update_ version_update_;
  // An update of the table or its view, geometries bound as stored.
  std::unique_ptr<Database_command> make_update_command_();
  // version_update_command_ past its schema check.
  Database_command* version_for_(const std::vector<std::string>& names, long long object_id);
  // What the names of an update's values come to. Edits of many rows name
  // the same fields each time: it is worked out again only when the names,
  // the read-only fields or the geometry rule differ from the last call's.
  struct Update_plan_ {
    bool made = false;
    bool allow_geometry_updates = true;
    std::set<std::string, iless> read_only;
    // The values' names in their order; per value, the parameter it binds
    // (0: none) and whether its field holds dates only.
    std::vector<std::string> value_names;
    std::vector<int> parameters;
    std::vector<bool> date_only;
    // Values checked against their fields, in the definition's order.
    std::vector<std::pair<std::size_t, const Field_definition*>> checked;
    // Values of no written field: refused unless a geometry while none is
    // written.
    std::vector<std::size_t> unknown;
    bool geometry_written = false;
    // The columns written, editor stamps last.
    std::vector<std::string> names;
    int editor_position = 0;
    int edit_time_position = 0;
  };
  const Update_plan_& update_plan_for_(const Row_values& values);
  Update_plan_ update_plan_;
  std::vector<const Row_value*> update_values_;
  // Raises the object-id generator after each insert into a geodatabase.
  std::unique_ptr<Database_command> generator_command_;
  // Reads the next object id of a tracked table for each insert.
  std::unique_ptr<Database_command> base_id_command_;
  std::unique_ptr<Database_command> edited_row_command_;
  // The texts of has_changes' three queries (inserts, updates, deletes)
  // with their parameter counts; empty until first asked.
  struct Change_query_ {
    std::string sql;
    int parameters = 0;
  };
  std::array<Change_query_, 3> change_queries_;
  std::unique_ptr<Database_command> gpkg_touch_command_;
  std::shared_ptr<Attachment_manager> attachment_manager_;
  std::string editor_name_;
  bool last_upload_as_transaction_time_ = false;
  std::map<std::string, System_field, iless> system_fields_;
  boost::optional<std::map<long long, std::string>> service_relationships_;
  boost::optional<double> z_default_;
  std::set<std::string, iless> read_only_fields_;
  bool allow_geometry_updates_ = true;
  boost::optional<bool> in_replica_;
  std::map<long long, long long> assigned_ids_;
  bool others_may_update_ = true;
  bool others_may_delete_ = true;
  bool others_may_query_ = true;
};

// The position of the field of that name in the position map of a table's
// fields (unquoted name to position): the exact name first, then letter
// case ignored. Field_not_found_exception for a name that is no field.
int find_field(const std::map<std::string, int>& positions, const std::string& name);

// Item and field names as the catalog compares them: one level of quotes
// removed from each, ASCII letters without regard to case.
bool item_names_equal(const std::string& first, const std::string& second);

// "prefix" quoted field " AS " quoted (alias prefix + field) per field,
// comma separated, the last comma turned into a blank.
std::string select_fields(const Table_definition& definition, const std::string& prefix,
                          const std::string& alias_prefix);
// Quoted (prefix + field) per field, likewise.
std::string select_join_fields(const Table_definition& definition, const std::string& prefix);

} // namespace Geodatabase
} // namespace Wexo_ostrel
