// The database entry points that come with a catalog. The catalog is
// handed to the database only once it was written or checked, and a
// database is registered in the thread's cache only then, so neither a
// database holding a catalog that failed half-way nor a cache entry for
// one is ever seen.
#include "geodatabase/catalog_database.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/database_cache.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geopackage_catalog.h"
#include "geodatabase/sqlite_database.h"

#include "common/sqlite_exception.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

void add_new_catalog(std::shared_ptr<Database>& db)
{
  auto catalog = std::make_unique<Catalog_dataset>();
  catalog->create_catalog_dataset(db);
  db->set_catalog_dataset_(std::move(catalog));
}

// The live database this thread has registered for the path, if any.
std::shared_ptr<Database> held_database(Database_cache& cache, const std::string& path)
{
  std::shared_ptr<Database> db = cache.get_database(path).lock();
  if (db && db->is_closed_())
    return nullptr;
  return db;
}

// Ends the database this thread holds on the path before its file goes,
// so that the cache never answers an object over a removed file.
void close_held(Database_cache& cache, const std::string& path)
{
  std::shared_ptr<Database> held = held_database(cache, path);
  if (!held)
    return;
  cache.remove_database(held);
  const std::lock_guard<Connection_mutex> lock(*held->connection().mutex());
  held->connection().close();
}

// The catalog tables of a new file, one image per page size, made once
// per process by the creation path itself; images are never changed.
std::shared_ptr<const std::vector<unsigned char>> catalog_tables_image(int page_size)
{
  static std::mutex mutex;
  static std::map<int, std::shared_ptr<const std::vector<unsigned char>>> images;
  const std::lock_guard<std::mutex> lock(mutex);
  std::shared_ptr<const std::vector<unsigned char>>& image = images[page_size];
  if (!image)
    image = std::make_shared<const std::vector<unsigned char>>(
        Catalog_dataset::catalog_tables_image_(page_size));
  return image;
}

// The file a path names once its symbolic links are followed, as SQLite
// follows them when it creates a file: a link to a file not made yet
// makes that file.
std::string followed(const std::string& path)
{
  std::filesystem::path file = path;
  std::error_code error;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(file, error); ++hops) {
    const std::filesystem::path target = std::filesystem::read_symlink(file, error);
    if (error)
      break;
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  return file.string();
}

// Writes the bytes to a file that must not exist yet, with the permissions
// SQLite gives the files it creates. The file is synced with its catalog.
// A file that appeared since the caller looked is left alone: 3004.
void write_new_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
  constexpr auto component = Common::component_geodatabase;
  const std::string file = followed(path);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST)
      throw Database_already_exists_exception(path, component);
    Common::throw_sqlite_exception(SQLITE_CANTOPEN, std::strerror(errno), component);
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      std::remove(file.c_str());
      Common::throw_sqlite_exception(SQLITE_IOERR, std::strerror(error), component);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    std::remove(file.c_str());
    Common::throw_sqlite_exception(SQLITE_IOERR, std::strerror(error), component);
  }
}

std::shared_ptr<Database> create_registered(Database_cache& cache, const std::string& path,
                                            bool delete_on_close, int page_size,
                                            Connection_locking locking)
{
  // A new file starts as the image of the catalog tables; only its first
  // items and dates are written to it. Made table by table, the same
  // catalog costs some 200 statements, two dozen of them schema changes.
  const std::shared_ptr<const std::vector<unsigned char>> image = catalog_tables_image(page_size);
  write_new_file(path, *image);
  std::shared_ptr<Database> db;
  try {
    db = Sqlite::create_database(path, delete_on_close, page_size, locking);
    const std::lock_guard<Connection_mutex> lock(*db->connection().mutex());
    // The new file is synced once, with its whole catalog.
    auto* connection = dynamic_cast<Sqlite_database*>(&db->connection());
    if (connection != nullptr)
      connection->begin_unsynced_writes_();
    auto catalog = std::make_unique<Catalog_dataset>();
    catalog->create_catalog_dataset_over_tables_(db);
    db->set_catalog_dataset_(std::move(catalog));
    if (connection != nullptr)
      connection->end_unsynced_writes_();
  } catch (...) {
    db.reset();
    Sqlite::delete_if_exists(followed(path));
    throw;
  }
  cache.add_database(db);
  return db;
}

} // namespace

std::shared_ptr<Database> create_database(const std::string& path, Create_option option,
                                          int page_size, Connection_locking locking)
{
  Database_cache cache;
  if (Sqlite::database_exists(path)) {
    switch (option) {
    case Create_option::open_existing:
      return open_database(path, locking);
    case Create_option::overwrite_existing:
      close_held(cache, path);
      Sqlite::delete_if_exists(path);
      break;
    default:
      throw Database_already_exists_exception(path, Common::component_geodatabase);
    }
  }
  return create_registered(cache, path, false, page_size, locking);
}

std::shared_ptr<Database> create_temp_database(bool in_memory)
{
  std::shared_ptr<Database> db = Sqlite::create_temp_database(in_memory, default_page_size);
  add_new_catalog(db);
  return db;
}

std::shared_ptr<Database> create_temp_database(const std::string& path, int page_size,
                                               Connection_locking locking)
{
  if (path.empty()) {
    std::shared_ptr<Database> db = Sqlite::create_temp_database(false, page_size, locking);
    const std::lock_guard<Connection_mutex> lock(*db->connection().mutex());
    add_new_catalog(db);
    return db;
  }
  Database_cache cache;
  close_held(cache, path);
  Sqlite::delete_if_exists(path);
  return create_registered(cache, path, true, page_size, locking);
}

std::shared_ptr<Database> create_memory_database(int page_size, Connection_locking locking)
{
  std::shared_ptr<Database> db = Sqlite::create_temp_database(true, page_size, locking);
  const std::lock_guard<Connection_mutex> lock(*db->connection().mutex());
  add_new_catalog(db);
  return db;
}

std::shared_ptr<Database> open_database(const std::string& path, Connection_locking locking)
{
  Database_cache cache;
  if (std::shared_ptr<Database> held = held_database(cache, path))
    return held;
  std::shared_ptr<Database> db = Sqlite::open_database(path, locking);
  // The same file reached through a spelling the cache had not seen.
  if (std::shared_ptr<Database> held = held_database(cache, db->get_file()))
    return held;
  const std::lock_guard<Connection_mutex> lock(*db->connection().mutex());
  std::unique_ptr<Catalog_dataset_base> catalog;
  if (Catalog_dataset_base::is_gdb(*db))
    catalog = std::make_unique<Catalog_dataset>();
  else
    catalog = std::make_unique<Geopackage_catalog>();
  catalog->open_catalog_dataset(db);
  db->set_catalog_dataset_(std::move(catalog));
  cache.add_database(db);
  return db;
}

void delete_database(const std::string& path)
{
  if (path.empty())
    return;
  Database_cache cache;
  close_held(cache, path);
  Sqlite::delete_database(path);
}

void delete_database(std::shared_ptr<Database>& db)
{
  const std::string file = db->get_file();
  close(db);
  if (!file.empty() && file_exists(file))
    Sqlite::delete_database(file);
}

void close(std::shared_ptr<Database>& db)
{
  Database_cache cache;
  cache.remove_database(db);
  const std::lock_guard<Connection_mutex> lock(*db->connection().mutex());
  db->connection().close();
}

void shutdown()
{
  Database_cache cache;
  cache.clear();
}

int get_page_size(const std::shared_ptr<Database>& db)
{
  Cursor cursor = db->query("PRAGMA page_size");
  cursor.next();
  return cursor["page_size"];
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
