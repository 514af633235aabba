// Schema and generator lookups, each one prepared statement. The generator
// statements find the table's registration by name without regard to
// letter case, as the registry's names are compared everywhere else.
#include "geodatabase/catalog_lookup.h"

#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

#include "kept_statement.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;
// Starts with a space so it can be appended directly to a statement, and brings exactly one
// placeholder, the table name. If the table is not registered the inner select is NULL and the
// condition matches no row.
constexpr char registration_of_table[] =
    " where registration_id = (select registration_id from GDB_TableRegistry where "
    "table_name = ? collate nocase)";

// The type is bound first and the name second, the reverse of the parameter order, so the SQL
// passed in must test type before name. The name is stripped of its quotes because sqlite_master
// stores it bare; unlike the registry lookups, this comparison respects letter case.
Cursor schema_entry(Database& db, const std::string& sql, const std::string& name,
                    const std::string& type)
{
  Cursor cursor = kept_query(db, sql);
  cursor.bind(1, type);
  cursor.bind(2, unquote_name(name));
  return cursor;
}

// For statements with a single placeholder, the table name. An update that matches no row is not
// reported to the caller.
void run_with_table(Database& db, const std::string& sql, const std::string& table)
{
  Command command = db.create_command(sql);
  command.bind(1, table);
  command.execute();
}

} // namespace

long long get_sqlite_master_id(std::shared_ptr<Database>& db, const std::string& name,
                               const std::string& type)
{
  Cursor cursor =
      schema_entry(*db, "select rowid from sqlite_master where type = ? and name = ?", name, type);
  if (!cursor.next())
    throw Item_not_found_exception("", component);
  return static_cast<int>(cursor["rowid"]);
}

// One step decides: a row means the item exists. Absence is an ordinary answer here, whereas
// get_sqlite_master_id throws for it.
bool schema_item_exists(std::shared_ptr<Database>& db, const std::string& name,
                        const std::string& type)
{
  return schema_entry(*db, "select 1 from sqlite_master where type = ? and name = ?", name, type)
      .next();
}

namespace {

std::unique_ptr<Database_command> base_id_command(std::shared_ptr<Database>& db,
                                                  bool reuse_compiled)
{
  std::unique_ptr<Database_command> command = db->create_database_command_();
  command->set_sql(std::string("select base_id from GDB_RowIDGenerators") + registration_of_table);
  // Has to be chosen before prepare(), which is where the statement is compiled or reused.
  if (reuse_compiled)
    command->reuse_compiled_statement();
  command->prepare(Database_command::Type::query, nullptr);
  return command;
}

// Reads the next id without advancing it. Two reads with no update_rowid_generator between them
// return the same number.
long long read_base_id(Database_command& command, const std::string& table)
{
  // A kept command may still be on a row if an earlier call threw, and SQLite refuses new bindings
  // until a statement has been reset.
  command.reset();
  command.bind(1, table);
  const bool found = command.next();
  // The value is copied out before the reset below, which ends the row it comes from.
  const long long base_id = found ? command.get_as_int64(0) : 0;
  // Done with the row: the statement holds no read of the file between
  // inserts.
  command.reset();
  if (!found)
    throw Common::Internal_error_exception("", component);
  return base_id;
}

} // namespace

long long generate_oid_for_base_table(std::shared_ptr<Database>& db, const std::string& table)
{
  // Asked by every insert into a tracked table: the compiled query is kept
  // by the connection.
  return read_base_id(*base_id_command(db, true), table);
}

// The caller owns the compiled command and passes it back on each call. It belongs to the database
// of the first call, since db is ignored once kept is set, so one kept pointer must not serve two
// databases. The table name is bound anew each time and may change.
long long generate_oid_for_base_table(std::shared_ptr<Database>& db, const std::string& table,
                                      std::unique_ptr<Database_command>& kept)
{
  if (!kept)
    kept = base_id_command(db, false);
  return read_base_id(*kept, table);
}

void update_rowid_generator(Database* db, const std::string& table)
{
  update_rowid_generator(db, table, 1);
}

// Moves the generator on by n: with base_id 10 and n = 3 the next id read is 13. The count is an
// int written into the text as digits; the table name is still bound.
void update_rowid_generator(Database* db, const std::string& table, int n)
{
  run_with_table(*db,
                 "update GDB_RowIDGenerators set base_id = base_id + " + std::to_string(n) +
                     registration_of_table,
                 table);
}

// Raises the generator above the ids already in the table and never lowers it. With a highest id
// of 41, a base_id of 7 becomes 42, while 50 stays. For an empty table max() is NULL, so the
// comparison is not true and the row is left alone.
void initialize_oid_for_base_table(std::shared_ptr<Database>& db, const std::string& table,
                                   const std::string& oid_field)
{
  // Identifiers cannot be bound as parameters, so both names are quoted into the text. The
  // registry comparison below binds the name instead, and needs it without quotes.
  const std::string highest =
      "SELECT max(" + requoted_name(oid_field) + ") FROM " + requoted_name(table);
  run_with_table(*db,
                 "UPDATE GDB_RowIDGenerators SET base_id = 1 + (" + highest +
                     ") WHERE registration_id = (SELECT registration_id from GDB_TableRegistry "
                     "where table_name = ? collate nocase) AND base_id < (1 + (" +
                     highest + "))",
                 unquote_name(table));
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
