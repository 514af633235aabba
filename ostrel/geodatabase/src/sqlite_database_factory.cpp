// The factories of namespace Sqlite: a new connection is wrapped in a
// Database made by std::make_shared, so the Database can hand out shared
// pointers to itself; a failed open leaves nothing behind.
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_database.h"

#include <cstdio>
#include <filesystem>
#include <optional>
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

// A new connection, opened by open under its lock and wrapped, with the
// page size given (an opened file keeps its own). The mutex is held here
// too: a throw once the connection is wrapped frees the connection, and
// its hold on the mutex, before the lock ends.
template <typename Open>
std::shared_ptr<Database> made(Open open, std::optional<int> page_size)
{
  auto connection = std::make_unique<Sqlite_database>();
  const std::shared_ptr<Connection_mutex> mutex = connection->mutex();
  const std::lock_guard<Connection_mutex> lock(*mutex);
  open(*connection);
  std::shared_ptr<Database> db = std::make_shared<Database>(std::move(connection));
  if (page_size)
    db->set_page_size(*page_size);
  return db;
}

} // namespace

std::shared_ptr<Database> open_database(std::string path, Connection_locking locking)
{
  return made([&](Sqlite_database& connection) { connection.open(path, locking); }, std::nullopt);
}

std::shared_ptr<Database> create_database(const std::string& path, bool delete_on_close,
                                          int page_size, Connection_locking locking)
{
  return made(
      [&](Sqlite_database& connection) { connection.create(path, delete_on_close, locking); },
      page_size);
}

std::shared_ptr<Database> create_temp_database(bool in_memory, int page_size,
                                               Connection_locking locking)
{
  return made([&](Sqlite_database& connection) { connection.create_temp(in_memory, locking); },
              page_size);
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
