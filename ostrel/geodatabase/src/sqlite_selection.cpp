// The selection's virtual-table module: a read-only, single-column table
// over the selection's own copy of the bound ids. Every scan starts again
// at the first id (xFilter rewinds), so a statement that reads the table
// more than once sees every id each time.
#include "geodatabase/sqlite_selection.h"

#include "geodatabase/gdb_utility.h"

#include "common/sqlite_exception.h"

#include <new>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr char schema[] = "CREATE TABLE x(value INTEGER PRIMARY KEY)";

struct Selection_table {
  sqlite3_vtab base;
  Sqlite_selection* selection;
};

struct Selection_cursor {
  sqlite3_vtab_cursor base;
  std::size_t position;
};

const Sqlite_selection& selection_of(sqlite3_vtab_cursor* cursor)
{
  return *reinterpret_cast<Selection_table*>(cursor->pVtab)->selection;
}

std::size_t& position_of(sqlite3_vtab_cursor* cursor)
{
  return reinterpret_cast<Selection_cursor*>(cursor)->position;
}

int connect(sqlite3* db, void* client_data, int, const char* const*, sqlite3_vtab** table,
            char** error)
{
  if (sqlite3_declare_vtab(db, schema) != SQLITE_OK) {
    *error = sqlite3_mprintf("declare_vtab: SQL error: '%s'!", schema);
    return SQLITE_ERROR;
  }
  auto* t = new (std::nothrow) Selection_table();
  if (t == nullptr)
    return SQLITE_NOMEM;
  t->selection = static_cast<Sqlite_selection*>(client_data);
  *table = &t->base;
  return SQLITE_OK;
}

// A separate entry for CREATE VIRTUAL TABLE: with xCreate equal to
// xConnect SQLite would also offer the module as an eponymous table, which
// answers for the selection's name even after its TEMP table was rolled
// back, and the pool could no longer tell a vanished table.
int create(sqlite3* db, void* client_data, int argc, const char* const* argv, sqlite3_vtab** table,
           char** error)
{
  return connect(db, client_data, argc, argv, table, error);
}

int best_index(sqlite3_vtab*, sqlite3_index_info*)
{
  return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table)
{
  delete reinterpret_cast<Selection_table*>(table);
  return SQLITE_OK;
}

int open_cursor(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
  auto* c = new (std::nothrow) Selection_cursor();
  if (c == nullptr)
    return SQLITE_NOMEM;
  *cursor = &c->base;
  return SQLITE_OK;
}

int close_cursor(sqlite3_vtab_cursor* cursor)
{
  delete reinterpret_cast<Selection_cursor*>(cursor);
  return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
  position_of(cursor) = 0;
  return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* cursor)
{
  ++position_of(cursor);
  return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor)
{
  const Sqlite_selection& selection = selection_of(cursor);
  return !selection.is_bound() || position_of(cursor) >= selection.ids().size();
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int)
{
  sqlite3_result_int64(ctx, selection_of(cursor).ids()[position_of(cursor)]);
  return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* id)
{
  *id = selection_of(cursor).ids()[position_of(cursor)];
  return SQLITE_OK;
}

const sqlite3_module& selection_module()
{
  static const sqlite3_module module = [] {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = create;
    m.xConnect = connect;
    m.xBestIndex = best_index;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open_cursor;
    m.xClose = close_cursor;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
  }();
  return module;
}

} // namespace

Sqlite_selection::Sqlite_selection(sqlite3* db, std::string name,
                                   std::weak_ptr<void> connection_token)
    : db_(db), connection_token_(std::move(connection_token)),
      has_token_(!connection_token_.expired()), name_(std::move(name))
{
  int rc = sqlite3_create_module(db_, name_.c_str(), &selection_module(), this);
  if (rc != SQLITE_OK)
    Common::throw_sqlite_exception(rc, "Create module for selection failed.");
  const std::string sql =
      "CREATE VIRTUAL TABLE TEMP." + quote_name(name_) + " USING " + quote_name(name_);
  rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_create_module(db_, name_.c_str(), nullptr, nullptr);
    Common::throw_sqlite_exception(rc, "Create virtual table for selection failed.");
  }
}

Sqlite_selection::~Sqlite_selection()
{
  if (has_token_ && connection_token_.expired())
    return; // the connection is closed: its tables and modules went with it
  const std::string sql = "DROP TABLE TEMP." + quote_name(name_);
  sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  // The module's client data is this object: no later table may use it.
  sqlite3_create_module(db_, name_.c_str(), nullptr, nullptr);
}

void Sqlite_selection::bind_rows(const std::vector<std::int64_t>& ids)
{
  ids_ = ids;
  bound_ = true;
}

void Sqlite_selection::unbind()
{
  bound_ = false;
  ids_.clear();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
