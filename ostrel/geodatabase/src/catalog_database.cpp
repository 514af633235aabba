// The database entry points that come with a catalog. The catalog is
// handed to the database only once it was written or checked, so a
// database never holds a catalog that failed half-way.
#include "geodatabase/catalog_database.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geopackage_catalog.h"
#include "geodatabase/sqlite_database.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr int page_size = 4096;

void add_new_catalog(std::shared_ptr<Database>& db)
{
  auto catalog = std::make_unique<Catalog_dataset>();
  catalog->create_catalog_dataset(db);
  db->set_catalog_dataset_(std::move(catalog));
}

} // namespace

std::shared_ptr<Database> create_database(const std::string& path)
{
  if (file_exists(path))
    throw Database_already_exists_exception(path, Common::component_geodatabase);
  std::shared_ptr<Database> db = Sqlite::create_database(path, false, page_size);
  try {
    add_new_catalog(db);
  } catch (...) {
    db.reset();
    Sqlite::delete_if_exists(path);
    throw;
  }
  return db;
}

std::shared_ptr<Database> create_temp_database(bool in_memory)
{
  std::shared_ptr<Database> db = Sqlite::create_temp_database(in_memory, page_size);
  add_new_catalog(db);
  return db;
}

std::shared_ptr<Database> open_database(const std::string& path)
{
  std::shared_ptr<Database> db = Sqlite::open_database(path);
  std::unique_ptr<Catalog_dataset_base> catalog;
  if (Catalog_dataset_base::is_gdb(*db))
    catalog = std::make_unique<Catalog_dataset>();
  else
    catalog = std::make_unique<Geopackage_catalog>();
  catalog->open_catalog_dataset(db);
  db->set_catalog_dataset_(std::move(catalog));
  return db;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
