// The boxes of a batch of inserted rows, held by the connection and written
// into their spatial index at once.
#include "spatial_sql/index_entry_batch.h"

#include "spatial_sql/entry.h"
#include "spatial_sql/rtree_fill.h"
#include "spatial_sql/wide_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace Gavlin_spatial_sql {

struct db_index_batch {
  std::string index_table; // UTF-8, unquoted, as the triggers name it
  std::string table;       // the indexed table, in the same database
  std::vector<rtree_entry> entries;
};

namespace {

// A prepared statement for SQL made with sqlite3_mprintf, finalized on
// leaving the scope.
class Statement {
public:
  Statement(sqlite3* db, char* sql)
  {
    rc_ = sql == nullptr ? SQLITE_NOMEM : sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    sqlite3_free(sql);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// The distance along a Hilbert curve of order 16 of cell (x, y): boxes near
// each other on the curve are near each other in the plane, so inserting
// them in this order keeps the R*Tree's descents on the same few nodes.
std::uint64_t hilbert_distance_(std::uint32_t x, std::uint32_t y)
{
  std::uint64_t d = 0;
  for (std::uint32_t s = 1u << 15; s > 0; s >>= 1) {
    const std::uint32_t rx = (x & s) != 0 ? 1 : 0;
    const std::uint32_t ry = (y & s) != 0 ? 1 : 0;
    d += std::uint64_t(s) * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = s - 1 - (x & (s - 1));
        y = s - 1 - (y & (s - 1));
      }
      std::swap(x, y);
    }
    x &= s - 1;
    y &= s - 1;
  }
  return d;
}

void order_along_curve_(std::vector<rtree_entry>& entries)
{
  double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  for (const rtree_entry& e : entries) {
    min_x = std::min(min_x, (e.min_x + e.max_x) / 2);
    max_x = std::max(max_x, (e.min_x + e.max_x) / 2);
    min_y = std::min(min_y, (e.min_y + e.max_y) / 2);
    max_y = std::max(max_y, (e.min_y + e.max_y) / 2);
  }
  const double width = max_x > min_x ? max_x - min_x : 1;
  const double height = max_y > min_y ? max_y - min_y : 1;
  const auto cell = [](double t) {
    // NaN and infinities end up at an edge; the order only has to be one.
    if (!(t >= 0))
      return std::uint32_t(0);
    return t >= 1 ? std::uint32_t(65535) : static_cast<std::uint32_t>(t * 65535);
  };
  std::vector<std::pair<std::uint64_t, std::size_t>> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const rtree_entry& e = entries[i];
    keys.emplace_back(hilbert_distance_(cell(((e.min_x + e.max_x) / 2 - min_x) / width),
                                        cell(((e.min_y + e.max_y) / 2 - min_y) / height)),
                      i);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<rtree_entry> ordered;
  ordered.reserve(entries.size());
  for (const auto& key : keys)
    ordered.push_back(entries[key.second]);
  entries.swap(ordered);
}

// The last box given for each row whose row the table still has, by id.
int current_entries_(sqlite3* db, const db_index_batch& batch, std::vector<rtree_entry>& entries)
{
  // New rows come in the order of their ids: mostly nothing to sort.
  const auto by_id = [](const rtree_entry& a, const rtree_entry& b) { return a.id < b.id; };
  if (!std::is_sorted(entries.begin(), entries.end(), by_id))
    std::stable_sort(entries.begin(), entries.end(), by_id);
  std::size_t last = 0;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (i + 1 == entries.size() || entries[i + 1].id != entries[i].id)
      entries[last++] = entries[i];
  entries.resize(last);
  if (entries.empty())
    return SQLITE_OK;
  // The rows of a batch mostly stand side by side: walking the table over
  // their range reads each leaf once, where a look-up per row descends the
  // tree every time.
  const sqlite3_int64 first_id = entries.front().id;
  const sqlite3_int64 last_id = entries.back().id;
  const bool walk = static_cast<double>(last_id) - static_cast<double>(first_id) <
                    4.0 * static_cast<double>(entries.size());
  // Boxes of every id of their range, as a batch of new rows gives them:
  // when the table has as many rows in the range, each still stands, and
  // SQLite counts them without handing each row over.
  if (static_cast<double>(last_id) - static_cast<double>(first_id) + 1 ==
      static_cast<double>(entries.size())) {
    Statement counter(db,
                      sqlite3_mprintf("SELECT count(*) FROM \"%w\" WHERE _ROWID_ BETWEEN ?1 AND ?2",
                                      batch.table.c_str()));
    if (counter.rc() != SQLITE_OK)
      return counter.rc();
    sqlite3_bind_int64(counter.get(), 1, first_id);
    sqlite3_bind_int64(counter.get(), 2, last_id);
    const int rc = sqlite3_step(counter.get());
    if (rc != SQLITE_ROW)
      return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    if (static_cast<std::size_t>(sqlite3_column_int64(counter.get(), 0)) == entries.size())
      return SQLITE_OK;
  }
  Statement probe(
      db,
      walk ? sqlite3_mprintf(
                 "SELECT _ROWID_ FROM \"%w\" WHERE _ROWID_ BETWEEN ?1 AND ?2 ORDER BY _ROWID_",
                 batch.table.c_str())
           : sqlite3_mprintf("SELECT _ROWID_ FROM \"%w\" WHERE _ROWID_ = ?1", batch.table.c_str()));
  if (probe.rc() != SQLITE_OK)
    return probe.rc();
  std::size_t kept = 0;
  if (walk) {
    sqlite3_bind_int64(probe.get(), 1, first_id);
    sqlite3_bind_int64(probe.get(), 2, last_id);
    std::size_t i = 0;
    int rc = SQLITE_OK;
    while (i < entries.size() && (rc = sqlite3_step(probe.get())) == SQLITE_ROW) {
      const sqlite3_int64 row_id = sqlite3_column_int64(probe.get(), 0);
      while (i < entries.size() && entries[i].id < row_id)
        ++i;
      if (i < entries.size() && entries[i].id == row_id)
        entries[kept++] = entries[i++];
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_OK)
      return rc;
  } else {
    for (const rtree_entry& e : entries) {
      sqlite3_bind_int64(probe.get(), 1, e.id);
      const int rc = sqlite3_step(probe.get());
      sqlite3_reset(probe.get());
      if (rc == SQLITE_ROW)
        entries[kept++] = e;
      else if (rc != SQLITE_DONE)
        return rc;
    }
  }
  entries.resize(kept);
  return SQLITE_OK;
}

int count_entries_(sqlite3* db, const db_index_batch& batch, sqlite3_int64* count)
{
  Statement counter(
      db, sqlite3_mprintf("SELECT count(*) FROM \"%w_rowid\"", batch.index_table.c_str()));
  if (counter.rc() != SQLITE_OK)
    return counter.rc();
  const int rc = sqlite3_step(counter.get());
  if (rc != SQLITE_ROW)
    return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  *count = sqlite3_column_int64(counter.get(), 0);
  return SQLITE_OK;
}

// The index's own boxes of rows the batch gives no new box, added to
// entries (sorted by id).
int add_stored_entries_(sqlite3* db, const db_index_batch& batch, std::vector<rtree_entry>& entries)
{
  Statement reader(db, sqlite3_mprintf("SELECT * FROM \"%w\"", batch.index_table.c_str()));
  if (reader.rc() != SQLITE_OK)
    return reader.rc();
  if (sqlite3_column_count(reader.get()) != 5)
    return SQLITE_MISMATCH;
  const std::size_t given = entries.size();
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(reader.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = reader.get();
    const rtree_entry stored{sqlite3_column_int64(row, 0), sqlite3_column_double(row, 1),
                             sqlite3_column_double(row, 2), sqlite3_column_double(row, 3),
                             sqlite3_column_double(row, 4)};
    const auto end = entries.begin() + static_cast<std::ptrdiff_t>(given);
    const auto found =
        std::lower_bound(entries.begin(), end, stored.id,
                         [](const rtree_entry& e, sqlite3_int64 id) { return e.id < id; });
    if (found == end || found->id != stored.id)
      entries.push_back(stored);
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int insert_entries_(sqlite3* db, const db_index_batch& batch, std::vector<rtree_entry>& entries)
{
  order_along_curve_(entries);
  Statement insert(db, sqlite3_mprintf("INSERT OR REPLACE INTO \"%w\" VALUES (?1, ?2, ?3, ?4, ?5)",
                                       batch.index_table.c_str()));
  if (insert.rc() != SQLITE_OK)
    return insert.rc();
  for (const rtree_entry& e : entries) {
    sqlite3_stmt* stmt = insert.get();
    sqlite3_bind_int64(stmt, 1, e.id);
    sqlite3_bind_double(stmt, 2, e.min_x);
    sqlite3_bind_double(stmt, 3, e.max_x);
    sqlite3_bind_double(stmt, 4, e.min_y);
    sqlite3_bind_double(stmt, 5, e.max_y);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
      return rc;
  }
  return SQLITE_OK;
}

// Writes and empties the batch's boxes; *written is the number of boxes of
// the batch that went in.
int write_batch_(sqlite3* db, db_index_batch& batch, sqlite3_int64* written)
{
  *written = 0;
  std::vector<rtree_entry> entries;
  entries.swap(batch.entries);
  if (entries.empty())
    return SQLITE_OK;
  int rc = current_entries_(db, batch, entries);
  if (rc != SQLITE_OK || entries.empty())
    return rc;
  const auto given = static_cast<sqlite3_int64>(entries.size());
  sqlite3_int64 stored = 0;
  rc = count_entries_(db, batch, &stored);
  if (rc != SQLITE_OK)
    return rc;
  // Packing rewrites the whole tree: worth it while the tree holds no more
  // boxes than the batch brings, so that a table filled batch by batch is
  // packed a logarithmic number of times.
  if (stored <= given && db_rtree_can_pack(db, entries)) {
    if (stored > 0)
      rc = add_stored_entries_(db, batch, entries);
    db_wide_buffer name;
    if (rc == SQLITE_OK)
      rc = db_wide_buffer_append_utf8(&name, batch.index_table.c_str()) == 0
               ? db_rtree_pack(db, u"main", db_wide_buffer_text(&name), entries)
               : SQLITE_NOMEM;
    db_wide_buffer_free(&name);
  } else {
    rc = insert_entries_(db, batch, entries);
  }
  if (rc == SQLITE_OK)
    *written = given;
  return rc;
}

void result_error_(sqlite3_context* ctx, const char* function, sqlite3* db, int rc)
{
  if (rc == SQLITE_NOMEM) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  char* message = sqlite3_mprintf(
      "%s: %s", function, rc == sqlite3_errcode(db) ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  if (message == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  sqlite3_result_error(ctx, message, -1);
  sqlite3_result_error_code(ctx, rc);
  sqlite3_free(message);
}

} // namespace

bool db_index_batch_take(spatial_sql_context* context, const char* index_table, sqlite3_int64 id,
                         double min_x, double max_x, double min_y, double max_y)
{
  db_index_batch* batch = context->index_batch;
  if (batch == nullptr || sqlite3_stricmp(batch->index_table.c_str(), index_table) != 0)
    return false;
  batch->entries.push_back({id, min_x, max_x, min_y, max_y});
  return true;
}

int db_index_batch_write_if_held(sqlite3* db, spatial_sql_context* context, const char* index_table)
{
  db_index_batch* batch = context->index_batch;
  if (batch == nullptr || batch->entries.empty() ||
      sqlite3_stricmp(batch->index_table.c_str(), index_table) != 0)
    return SQLITE_OK;
  sqlite3_int64 written = 0;
  return write_batch_(db, *batch, &written);
}

void db_index_batch_free(spatial_sql_context* context)
{
  delete context->index_batch;
  context->index_batch = nullptr;
}

void sql_begin_index_entry_batch(sqlite3_context* ctx, int, sqlite3_value** argv)
{
  auto* context = static_cast<spatial_sql_context*>(sqlite3_user_data(ctx));
  sqlite3* db = sqlite3_context_db_handle(ctx);
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_type(argv[1]) != SQLITE_TEXT) {
    sqlite3_result_error(ctx, "BeginIndexEntryBatch: the index table and the table are names", -1);
    return;
  }
  // Held boxes outside a transaction would leave committed rows without
  // theirs.
  if (sqlite3_get_autocommit(db) != 0) {
    sqlite3_result_error(ctx, "BeginIndexEntryBatch: no transaction is open", -1);
    return;
  }
  // One batch at a time: 0 when another holds the connection already.
  if (context->index_batch != nullptr) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  const auto* index_table = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const auto* table = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  if (index_table == nullptr || table == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  try {
    context->index_batch = new db_index_batch{index_table, table, {}};
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  sqlite3_result_int(ctx, 1);
}

void sql_end_index_entry_batch(sqlite3_context* ctx, int, sqlite3_value**)
{
  auto* context = static_cast<spatial_sql_context*>(sqlite3_user_data(ctx));
  sqlite3* db = sqlite3_context_db_handle(ctx);
  if (context->index_batch == nullptr) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  sqlite3_int64 written = 0;
  int rc = SQLITE_OK;
  try {
    rc = write_batch_(db, *context->index_batch, &written);
  } catch (const std::bad_alloc&) {
    rc = SQLITE_NOMEM;
  }
  // The batch ends either way: a failed write leaves the index short of
  // boxes, and the caller's transaction must go back.
  db_index_batch_free(context);
  if (rc != SQLITE_OK) {
    result_error_(ctx, "EndIndexEntryBatch", db, rc);
    return;
  }
  sqlite3_result_int64(ctx, written);
}

} // namespace Gavlin_spatial_sql
