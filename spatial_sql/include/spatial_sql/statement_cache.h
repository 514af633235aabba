// Statements that the layer's functions run on every call (the index
// triggers' box writes, the row-id draws) are kept prepared per connection
// instead of being prepared again for each row. SQLite refuses to close a
// connection that still has statements, so the cache finalizes them from
// the connection's close notice, which SQLite gives before that check.
#pragma once

#include "spatial_sql/wide_text.h"

#include <sqlite3.h>

namespace Gavlin_spatial_sql {

// Writes the text of a kept statement for a name (a table or database
// name, or empty): 0, or -12 when out cannot grow.
using db_statement_builder = int (*)(const wchar16* name, db_wide_buffer* out);

struct db_cached_statement {
  // The key: the builder and the name it was given, UTF-8 as SQL hands it
  // over (sqlite3_malloc'd).
  db_statement_builder builder;
  char* name;
  int name_bytes;
  sqlite3_stmt* stmt;
  unsigned long long last_use;
  int in_use;
};

constexpr int db_statement_cache_size = 32;

struct db_statement_cache {
  db_cached_statement entries[db_statement_cache_size];
  int count;
  unsigned long long clock;
  // Set once the connection began to close: statements are then prepared
  // for one use only, so none is left to keep the connection open.
  int closing;
};

// The statement that builder writes for name (UTF-8, null for none), from the
// cache or newly built and prepared, so the text is only written when the
// statement is not kept yet; hand it back with db_statement_cache_done. A
// statement that is already running (a nested call) is not shared: the
// caller gets a statement of its own. SQLite's code.
int db_statement_cache_prepare(sqlite3* db, db_statement_cache* cache, db_statement_builder builder,
                               const char* name, sqlite3_stmt** stmt);
// Resets the statement and clears its bindings, or finalizes it when the
// cache does not hold it.
void db_statement_cache_done(db_statement_cache* cache, sqlite3_stmt* stmt);
// Finalizes every statement the cache holds.
void db_statement_cache_clear(db_statement_cache* cache);
// Has the cache emptied when the connection closes (through the connection's
// trace callback, which this takes for itself). SQLite's code.
int db_statement_cache_watch_close(sqlite3* db, db_statement_cache* cache);

} // namespace Gavlin_spatial_sql
