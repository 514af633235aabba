// The factories of namespace Sqlite: a new connection is wrapped in a
// Database made by std::make_shared, so the Database can hand out shared
// pointers to itself; a failed open leaves nothing behind.
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_database.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Wexo_ostrel {
namespace Geodatabase {

bool file_exists(const std::string& path)
{
  std::error_code error;
  return std::filesystem::exists(path, error);
}

namespace Sqlite {

namespace {

std::shared_ptr<Database> wrap(std::unique_ptr<Sqlite_database> connection)
{
  return std::make_shared<Database>(std::move(connection));
}

} // namespace

std::shared_ptr<Database> open_database(std::string path, Connection_locking locking)
{
  auto connection = std::make_unique<Sqlite_database>();
  const std::lock_guard<Connection_mutex> lock(*connection->mutex());
  connection->open(path, locking);
  return wrap(std::move(connection));
}

std::shared_ptr<Database> create_database(const std::string& path, bool delete_on_close,
                                          int page_size, Connection_locking locking)
{
  auto connection = std::make_unique<Sqlite_database>();
  const std::lock_guard<Connection_mutex> lock(*connection->mutex());
  connection->create(path, delete_on_close, locking);
  std::shared_ptr<Database> db = wrap(std::move(connection));
  db->set_page_size(page_size);
  return db;
}

std::shared_ptr<Database> create_temp_database(bool in_memory, int page_size,
                                               Connection_locking locking)
{
  auto connection = std::make_unique<Sqlite_database>();
  const std::lock_guard<Connection_mutex> lock(*connection->mutex());
  connection->create_temp(in_memory, locking);
  std::shared_ptr<Database> db = wrap(std::move(connection));
  db->set_page_size(page_size);
  return db;
}

void delete_database(const std::string& path)
{
  if (std::remove(path.c_str()) != 0)
    throw Database_does_not_exist_exception("", Common::component_geodatabase);
}

void delete_if_exists(const std::string& path)
{
  std::remove(path.c_str());
}

bool database_exists(const std::string& path)
{
  return file_exists(path);
}

} // namespace Sqlite
} // namespace Geodatabase
} // namespace Wexo_ostrel
