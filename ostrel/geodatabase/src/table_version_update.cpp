// Updates of a change-tracked table without its edit view. SQLite runs an
// update of the view by copying the view's matching row into a table of its
// own and then the update trigger's program over it, for every row. Inside
// a transaction the table runs the trigger's two statements itself instead,
// kept compiled, with the view's row read once and its values bound into
// the new version. The rows, ids and sequence written are the trigger's;
// files whose view or triggers read otherwise keep going through the view.
#include "geodatabase/table.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/sqlite_command.h"
#include "geodatabase/sqlite_database.h"

#include "common/exception.h"

#include <sqlite3.h>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// A statement prepared once for many runs.
std::unique_ptr<Database_command> kept_command(Database& db, const std::string& sql,
                                               Database_command::Type type)
{
  std::unique_ptr<Database_command> command = db.create_database_command_();
  command->set_sql(sql);
  command->prepare(type, nullptr);
  return command;
}

// The first column of the one row a query gives, the query left reset.
long long single_number(Database_command& query)
{
  struct Reset {
    Database_command& query;
    ~Reset() { query.reset(); }
  } reset{query};
  return query.next() ? query.get_as_int64(0) : -1;
}

} // namespace

std::unique_ptr<Database_command> Table::make_update_command_()
{
  std::unique_ptr<Database_command> command = db_->create_database_command_();
  const std::string geometry_field = definition_.get_field_name(Value_type::geometry);
  if (!geometry_field.empty()) {
    command->set_spatial_index(definition_.get_spatial_index_name());
    const Field_definition& field = *find_by_name(definition_.get_fields_(), geometry_field);
    command->set_spatial_ref(field.get_spatial_ref());
    command->set_geometry_storage(field.get_geometry_storage());
  }
  return command;
}

Database_command* Table::version_update_command_(const std::vector<std::string>& names,
                                                 long long object_id)
{
  Version_update_& kept = version_update_;
  // Outside a transaction the view's statement is the update's one change.
  if (!definition_.get_change_tracked() || !db_->in_transaction())
    return nullptr;
  if (kept.connection == nullptr)
    kept.connection = dynamic_cast<const Sqlite_database*>(&db_->connection());
  if (kept.connection == nullptr)
    return nullptr;
  if (kept.held && kept.checked)
    return version_for_(names, object_id);
  // SQLite compiles a kept statement again at its first run after any
  // change of the file's schema or of the connection's temporary one (a
  // trigger made or dropped, from here or another connection). Every update
  // runs current first: while it has not been compiled again, the view and
  // its triggers are those read last.
  const Sqlite_command* const current = kept.current_statement;
  if (kept.allowed && current != nullptr && current->recompiled_count() == kept.current_compiled) {
    Database_command* store = nullptr;
    bool found = true;
    try {
      store = version_for_(names, object_id);
    } catch (const Common::Exception&) {
      // Whatever SQLite made of the changed schema is read below.
      found = false;
    }
    if (found && current->recompiled_count() == kept.current_compiled) {
      kept.checked = kept.held;
      return store;
    }
  }
  // The schema versions tell whether the view and its triggers are read
  // again (a change rolled back leaves them as they were).
  if (!kept.schema_query) {
    kept.schema_query =
        kept_command(*db_, "pragma main.schema_version", Database_command::Type::query);
    kept.temp_schema_query =
        kept_command(*db_, "pragma temp.schema_version", Database_command::Type::query);
  }
  const long long schema_version = single_number(*kept.schema_query);
  const long long temp_schema_version = single_number(*kept.temp_schema_query);
  if (schema_version != kept.schema_version || temp_schema_version != kept.temp_schema_version) {
    kept.allowed = false;
    kept.store.reset();
    kept.current.reset();
    kept.current_statement = nullptr;
    kept.close.reset();
    kept.fields.clear();
    kept.kept.clear();
    try {
      kept.allowed = versions_update_directly(db_, definition_);
      if (kept.allowed) {
        std::unique_ptr<Database_command> infinite =
            kept_command(*db_, std::string("select ") + Change_tracking::GDB_INFINITE_DATE,
                         Database_command::Type::query);
        kept.allowed = infinite->next();
        kept.infinite_date = kept.allowed ? infinite->get_as_float64(0) : 0;
        kept.current =
            kept_command(*db_, current_versions_sql(definition_), Database_command::Type::query);
        kept.current->bind(2, kept.infinite_date);
        kept.current_statement = dynamic_cast<const Sqlite_command*>(kept.current.get());
        kept.close =
            kept_command(*db_, version_close_sql(definition_), Database_command::Type::plain);
      }
    } catch (const Common::Exception&) {
      // The view's statement reports whatever keeps SQLite from writing.
      kept.allowed = false;
    }
    kept.schema_version = schema_version;
    kept.temp_schema_version = temp_schema_version;
  }
  kept.current_compiled =
      kept.current_statement != nullptr ? kept.current_statement->recompiled_count() : 0;
  kept.checked = kept.held;
  return version_for_(names, object_id);
}

Database_command* Table::version_for_(const std::vector<std::string>& names, long long object_id)
{
  Version_update_& kept = version_update_;
  if (!kept.allowed)
    return nullptr;
  if (!kept.store || kept.fields != names) {
    kept.store.reset();
    kept.fields.clear();
    kept.kept.clear();
    const std::string sql = version_update_sql(definition_, names, kept.kept);
    if (sql.empty())
      return nullptr;
    try {
      std::unique_ptr<Database_command> command = make_update_command_();
      command->set_sql(sql);
      command->prepare(Database_command::Type::update, &definition_);
      kept.store = std::move(command);
      kept.infinite_place = static_cast<int>(names.size() + 2 + definition_.get_fields_().size());
    } catch (const Common::Exception&) {
      return nullptr;
    }
    kept.fields = names;
  }
  // The view's row: the one version whose end date is the infinite date.
  // The trigger ends every version its tolerance takes for current, so
  // with any other such version only the trigger updates as the file means.
  Database_command& current = *kept.current;
  Database_command& store = *kept.store;
  store.clear_bindings();
  store.bind(kept.infinite_place, kept.infinite_date);
  current.bind(1, object_id);
  kept.old_row = 0;
  int near = 0;
  {
    struct Reset {
      Database_command& query;
      ~Reset() { query.reset(); }
    } reset{current};
    const int first_kept = static_cast<int>(names.size()) + 2;
    while (current.next()) {
      ++near;
      if (current.get_as_int32(1) == 0)
        continue;
      kept.old_row = current.get_as_int64(0);
      // The old version's values, as the trigger reads them off the view.
      for (const int place : kept.kept)
        store.bind_column(first_kept + place, current, 2 + place);
    }
  }
  if (near > 1 || (near == 1 && kept.old_row == 0))
    return nullptr;
  return &store;
}

Table::Version_schema_hold::Version_schema_hold(Table& table) : table_(table)
{
  table_.version_update_.held = true;
  table_.version_update_.checked = false;
}

Table::Version_schema_hold::~Version_schema_hold()
{
  table_.version_update_.held = false;
  table_.version_update_.checked = false;
}

void Table::update_version_(std::string* refusal)
{
  Version_update_& kept = version_update_;
  // Without a row in the view the trigger never runs: nothing changes.
  if (kept.old_row == 0)
    return;
  // Set by version_update_command_, which found the version.
  const Sqlite_database& connection = *kept.connection;
  // The trigger's inserts leave the connection's last rowid as it was.
  const sqlite3_int64 last_rowid = sqlite3_last_insert_rowid(connection.handle());
  Database_command& close = *kept.close;
  close.bind(1, kept.old_row);
  struct Reset {
    Database_command& command;
    ~Reset() { command.reset(); }
  };
  long long closed = 0;
  {
    Reset reset{close};
    try {
      close.execute();
    } catch (...) {
      if (refusal != nullptr)
        *refusal = close.engine_message_();
      throw;
    }
    closed = close.get_changed_rows();
  }
  Database_command& store = *kept.store;
  try {
    Reset reset{store};
    store.execute();
  } catch (...) {
    if (refusal != nullptr)
      *refusal = store.engine_message_();
    // The view's statement is one change: a refused new version leaves
    // the old one current, as it was. (Only the end date was written; a
    // trigger of the table's own acting on that would run once more.)
    if (closed != 0)
      db_->create_command("update " + quote_name(definition_.get_name()) + " set " +
                          Change_tracking::GDB_TO_DATE + " = " +
                          Change_tracking::GDB_INFINITE_DATE +
                          " where rowid = " + std::to_string(kept.old_row))
          .execute();
    sqlite3_set_last_insert_rowid(connection.handle(), last_rowid);
    throw;
  }
  sqlite3_set_last_insert_rowid(connection.handle(), last_rowid);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
