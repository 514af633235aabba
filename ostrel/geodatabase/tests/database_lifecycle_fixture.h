// Fixtures shared by database_lifecycle_test.cpp and database_lifecycle_concurrency_test.cpp.
#pragma once

#include "storage_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database_cache.h"
#include "geodatabase/geodatabase_exception.h"

#include "common/sqlite_exception.h"

#include <filesystem>
#include <future>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geodatabase;

namespace {

// Gives each test a path for a database and a way to query one directly through its connection.
// SetUp only names the file; creating it is left to the test. TearDown calls shutdown before the
// base fixture's own teardown, while the folder's files are still in place.
class Database_lifecycle : public storage_test::Temp_folder_test {
protected:
  void SetUp() override
  {
    Temp_folder_test::SetUp();
    file_ = path("Parcels.geodatabase");
  }
  void TearDown() override
  {
    shutdown();
    Temp_folder_test::TearDown();
  }
  static std::string value(const std::shared_ptr<Database>& db, const std::string& sql)
  {
    return storage_test::query_text(storage_test::connection_of(db).handle(), sql);
  }
  std::string file_;
};

} // namespace
