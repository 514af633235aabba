// The per-connection cache of prepared statements: a small table keyed by
// the statement text, the least recently used idle statement giving way when
// it is full, and the close notice that empties it so the connection closes.
#include "spatial_sql/statement_cache.h"

#include <cstring>

namespace Gavlin_spatial_sql {

namespace {

void release_entry_(db_cached_statement* entry)
{
  sqlite3_finalize(entry->stmt);
  sqlite3_free(entry->name);
  *entry = db_cached_statement{};
}

int on_close_(unsigned event, void* cache, void*, void*)
{
  if (event == SQLITE_TRACE_CLOSE) {
    auto* c = static_cast<db_statement_cache*>(cache);
    db_statement_cache_clear(c);
    c->closing = 1;
  }
  return 0;
}

// The slot for a new statement: a free one, else the least recently used
// idle one (emptied); null when every slot is running.
db_cached_statement* free_slot_(db_statement_cache* cache)
{
  if (cache->count < db_statement_cache_size)
    return &cache->entries[cache->count++];
  db_cached_statement* oldest = nullptr;
  for (db_cached_statement& entry : cache->entries)
    if (!entry.in_use && (oldest == nullptr || entry.last_use < oldest->last_use))
      oldest = &entry;
  if (oldest != nullptr)
    release_entry_(oldest);
  return oldest;
}

} // namespace

int db_statement_cache_prepare(sqlite3* db, db_statement_cache* cache, db_statement_builder builder,
                               const char* name, sqlite3_stmt** stmt)
{
  *stmt = nullptr;
  if (name == nullptr)
    name = "";
  const int bytes = static_cast<int>(std::strlen(name));
  bool running = false;
  for (int i = 0; i < cache->count; ++i) {
    db_cached_statement& entry = cache->entries[i];
    if (entry.builder == builder && entry.name_bytes == bytes &&
        std::memcmp(entry.name, name, static_cast<std::size_t>(bytes)) == 0) {
      if (entry.in_use) {
        running = true;
        break;
      }
      entry.in_use = 1;
      entry.last_use = ++cache->clock;
      *stmt = entry.stmt;
      return SQLITE_OK;
    }
  }
  db_wide_buffer wide_name, sql;
  int rc = db_wide_buffer_append_utf8(&wide_name, name) != 0 ||
                   builder(db_wide_buffer_text(&wide_name), &sql) != 0
               ? SQLITE_NOMEM
               : SQLITE_OK;
  db_wide_buffer_free(&wide_name);
  sqlite3_stmt* made = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare16_v2(db, db_wide_buffer_text(&sql), -1, &made, nullptr);
  db_wide_buffer_free(&sql);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(made);
    return rc;
  }
  *stmt = made;
  if (running || cache->closing)
    return SQLITE_OK;
  // Without room or memory for the key the statement serves this call only.
  auto* key = static_cast<char*>(sqlite3_malloc(bytes + 1));
  db_cached_statement* slot = key == nullptr ? nullptr : free_slot_(cache);
  if (slot == nullptr) {
    sqlite3_free(key);
    return SQLITE_OK;
  }
  std::memcpy(key, name, static_cast<std::size_t>(bytes) + 1);
  *slot = {builder, key, bytes, made, ++cache->clock, 1};
  return SQLITE_OK;
}

void db_statement_cache_done(db_statement_cache* cache, sqlite3_stmt* stmt)
{
  if (stmt == nullptr)
    return;
  for (int i = 0; i < cache->count; ++i) {
    db_cached_statement& entry = cache->entries[i];
    if (entry.stmt == stmt && entry.in_use) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
      entry.in_use = 0;
      return;
    }
  }
  sqlite3_finalize(stmt);
}

void db_statement_cache_clear(db_statement_cache* cache)
{
  for (int i = 0; i < cache->count; ++i)
    release_entry_(&cache->entries[i]);
  cache->count = 0;
}

int db_statement_cache_watch_close(sqlite3* db, db_statement_cache* cache)
{
  return sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, on_close_, cache);
}

} // namespace Gavlin_spatial_sql
