// Filling a table of a benchmark's file with one generated geometry blob a
// row, through one prepared insert whose only parameter is the blob.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <vector>

namespace spatial_sql_bench {

// make_blob(i) gives the blob of row i, for i from 0 to count - 1.
template <class Make_blob>
void insert_blobs(sqlite3* db, const char* insert_sql, int count, Make_blob make_blob)
{
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, insert_sql, -1, &insert, nullptr);
  for (int i = 0; i < count; ++i) {
    const std::vector<std::uint8_t> blob = make_blob(i);
    sqlite3_bind_blob(insert, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
}

} // namespace spatial_sql_bench
