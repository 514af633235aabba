// Change tracking: a tracked table keeps every version of every row, each
// stamped with the moments it became and stopped being current, so that
// synchronisation can tell what changed since a moment. Writers go through
// the table's edit view, whose three INSTEAD OF triggers turn inserts,
// updates and deletes into version operations. The view and trigger texts
// are stored by SQLite as written and are part of the file format.
//
// Nothing here takes a lock: the triggers run inside SQLite on the writing
// thread, and set-up and refresh run on the thread that owns the Database.
#pragma once

#include "geodatabase/database.h"
#include "geodatabase/difference_cursor.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/index_definition.h"
#include "geodatabase/table_definition.h"

#include "common/date_time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

// gdb_from_date, gdb_to_date, gdb_archive_oid, as create_sql writes them.
std::vector<Field_definition> get_change_tracking_fields();
// GDB_CT1_, GDB_CT2_, GDB_CT3_, GDB_CT4_, each followed by the id (the
// table's rowid in sqlite_master).
std::vector<std::string> get_change_tracking_index_names(long long id);
// The three version indexes (there is no GDB_CT3 index); the flag is kept
// for callers and unused.
std::vector<Index_definition> get_change_tracking_indexes(long long id,
                                                          const std::string& oid_field, bool flag);

// The statement texts, as stored.
std::string table_view_sql(const Table_definition& definition);
std::string insert_trigger_sql(const Table_definition& definition);
std::string update_trigger_sql(const Table_definition& definition);
std::string delete_trigger_sql(const Table_definition& definition);
// Whether new current versions may be stored in the table itself: false
// when the file's view carries any other trigger that could act on inserts,
// or an insert trigger of another text: then only the view writes rows as
// that file means.
bool versions_insert_directly(std::shared_ptr<Database>& db, const Table_definition& definition);
// The statement that stores new current versions (rows of them, at least
// one) in the table itself, each exactly as the edit view's insert trigger
// stores one, the fields bound as ?1, ?2, ... in the definition's order,
// row after row.
std::string version_insert_sql(const Table_definition& definition, int rows = 1);
// The same for up to that many rows held in one statement, of which only
// the places (from 1) between the last two parameters are stored, in
// their order: row r binds its fields as ?(r - 1) * fields + 1, ... and
// the range follows all rows. A statement that fails can so be run again
// for one row at a time without binding anything anew.
std::string version_insert_rows_sql(const Table_definition& definition, int rows);
// The same for every row of the relation (a table name or a table-valued
// source, written as given), whose columns column1, column2, ... hold the
// fields in the definition's order, stored in the relation's order.
std::string version_insert_select_sql(const Table_definition& definition,
                                      const std::string& relation);

// Whether updates may write new versions in the table itself: the file's
// edit view reads as create_table_view makes it (with the fields in the
// order the view lists them, which may be other than the definition's), its
// update trigger has the current text in that order or the definition's,
// no other trigger on the view, in the file or among the connection's
// temporary ones, could act on an update, and no temporary table or view
// takes the view's name.
bool versions_update_directly(std::shared_ptr<Database>& db, const Table_definition& definition);
// The versions of object id ?1 whose end date the update trigger takes for
// the infinite one, ?2 (the day number SQLite gives the infinite date):
// per version its rowid, 1 where the end date is the infinite date itself
// (a version of the edit view), then its fields in the definition's order.
std::string current_versions_sql(const Table_definition& definition);
// Ends the version of rowid ?1 at the transaction time, as the update
// trigger ends the current one (a conflict leaves it current).
std::string version_close_sql(const Table_definition& definition);
// Stores the new current version after the old one was ended, as the
// update trigger stores it: the n fields named take ?1 ... ?n in the names'
// order, except the object id and GlobalID, which are kept as every field
// not named is; ?(n + 1) is the object id, and a kept field of place i in
// the definition takes the old version's value as ?(n + 2 + i), and the
// infinite date is ?(n + 2 + the number of fields). The kept fields' places
// are added to kept. Empty when a name is no field of the definition.
std::string version_update_sql(const Table_definition& definition,
                               const std::vector<std::string>& names, std::vector<int>& kept);

// Invalid_argument_exception for a definition without any field of its
// own to show. A name of up to 124 bytes gives the view its name with
// "_evw", and a view of another table that held that name (its long name
// cut) moves to a numbered name. A longer name is cut at its 124th byte,
// and numbered (cut before a character) when that falls inside one or the
// cut name is taken, or is the own name of a table of the cut.
void create_table_view(std::shared_ptr<Database>& db, const Table_definition& definition);
// Each does nothing when the trigger exists already.
void set_trigger_for_insert(std::shared_ptr<Database>& db, const Table_definition& definition);
void set_trigger_for_update(std::shared_ptr<Database>& db, const Table_definition& definition);
void set_trigger_for_delete(std::shared_ptr<Database>& db, const Table_definition& definition);
// Rebuilds the view and its three triggers, then enters the table in the
// replica. item_type: the catalog item type of the table's owner.
void setup_change_tracking(std::shared_ptr<Database>& db, const Table_definition& definition,
                           Item_type item_type);
// The same with the item type by its number.
void setup_change_tracking(std::shared_ptr<Database>& db, const Table_definition& definition,
                           std::int32_t item_type);
// Removes the view and its triggers; the change-tracking columns, indexes
// and versions stay.
void drop_table_view(std::shared_ptr<Database>& db, const std::string& table);
// The same for a view by its stored name (found before its table was
// renamed, whose view text SQLite then rewrites); nothing for an empty name.
void drop_edit_view(std::shared_ptr<Database>& db, const std::string& view);
void disable_change_tracking(std::shared_ptr<Database>& db, const std::string& table);
void drop_trigger(std::shared_ptr<Database>& db, const std::string& trigger);
// The edit view's name as stored; Common::Internal_error_exception when the
// table has none.
std::string get_table_view(std::shared_ptr<Database>& db, const std::string& table);
// The same, empty when the table has none. A table whose name is not cut
// for its view (124 bytes at most) has the view of its name with "_evw"
// unless that view's text reads another table. A longer name's view is
// found by its text, which names the table: it was made under the cut
// name, or, where that name was taken or cut inside a character or after
// underscores, under the cut name numbered (create_table_view); a view of
// the cut name whose text reads no table counts as the table's.
std::string find_table_view(Database& db, const std::string& table);
// The exact name of the table a stored edit view's text reads, from the
// end of the text as the edit view ends it, the name in double or single
// quotes, backquotes, brackets or bare; empty for no such view or another
// text.
std::string table_of_edit_view(Database& db, const std::string& view);

// Tables with an edit view: views named with the literal suffix "_evw"
// whose table has the change-tracking dates, and the long-named tables
// with the dates that a view of a cut or numbered name reads
// (GDB_TRACKED_TABLES_QUERY), less those whose edit view find_table_view
// does not find (a view of the name that reads another table); each name
// in a definition's form, for opening.
std::vector<std::string> get_change_tracked_tables(Database* db);
// Makes every tracked table of the catalog carry the update trigger in the
// current form. Nothing is written on a read-only connection or for a
// trigger whose stored text is current; a rebuilt trigger is dropped and
// made again in one transaction.
void update_change_tracking_update_triggers(std::shared_ptr<Database>& db);

// The query behind get_table_has_changed; every one of its parameters
// (parameters of them) is bound to the moment.
std::string change_query_sql(const Table_definition& definition,
                             Difference_cursor::Difference_type type, int& parameters);
// Whether rows were inserted, updated or deleted after the moment; false
// for a table that is not tracked.
bool get_table_has_changed(std::shared_ptr<Database>& db, const Table_definition& definition,
                           Difference_cursor::Difference_type type,
                           const Common::Date_time& moment);
// The same over a text change_query_sql made, for callers that keep it.
bool change_query_finds_row(std::shared_ptr<Database>& db, const std::string& sql, int parameters,
                            const Common::Date_time& moment);
// The latest moment a version began or ended; the Unix epoch without any.
// The table by its exact name.
Common::Date_time get_maximum_write_time(Database* db, const std::string& table);
Common::Date_time get_maximum_write_time(Database* db);

} // namespace Geodatabase
} // namespace Wexo_ostrel
