// Fixtures shared by connection_lock_test.cpp and connection_lock_concurrency_test.cpp.
#pragma once

#include "storage_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "geodatabase/sqlite_database.h"

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geodatabase;

using storage_test::connection_of;

using storage_test::query_text;

using storage_test::Unwritable_file;

namespace {

using Lock = std::lock_guard<Connection_mutex>;

// Dereferences the mutex pointer without a check, so db must not be null and its connection must
// have a mutex. Hold the result in a Lock for as long as a cursor from that connection lives.
inline Connection_mutex& lock_of(const std::shared_ptr<Database>& db)
{
  return *db->connection().mutex();
}

} // namespace
