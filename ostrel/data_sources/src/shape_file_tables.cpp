// A shape file set as a table of a geodatabase, in the two ways an
// application asks for: read in place through the "SHAPEFILE" module (the
// catalog item, the virtual table and its geometry registration, written
// together or not at all), or copied row by row into a new geodatabase
// file that no longer needs the set.
#include "data_sources/shape_file.h"
#include "data_sources/shape_file_module.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/table.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/table_schema.h"

#include <sqlite3.h>

#include <stdexcept>

namespace Wexo_ostrel {
namespace Data_sources {

using Geodatabase::Row_value;
using Geodatabase::Value_type;

namespace {

// The catalog item, the virtual table over the set and, with a geometry
// field, its metadata row and registration; one transaction, so a refusal
// at any step leaves the database as it was.
std::shared_ptr<Geodatabase::Table>
create_shape_file_table(std::shared_ptr<Geodatabase::Database>& db,
                        const Geodatabase::Table_definition& definition, const std::string& path)
{
  // The module on this connection itself: the automatic extension misses
  // connections opened after another library cleared SQLite's list.
  const int registered = register_shape_file_as_database_extension(db);
  if (registered != SQLITE_OK)
    throw std::runtime_error("Shape file module not registered: " +
                             std::string(sqlite3_errstr(registered)));
  std::unique_ptr<Geodatabase::Transaction> transaction = db->create_transaction();
  transaction->start();
  std::shared_ptr<Geodatabase::Table> table =
      db->create_virtual_table(definition, "SHAPEFILE", {path});
  transaction->commit();
  return table;
}

} // namespace

std::shared_ptr<Geodatabase::Table> add_shapefile(std::shared_ptr<Geodatabase::Database>& db,
                                                  const std::string& path)
{
  Geodatabase::Table_definition definition;
  {
    // Only to describe the set: the virtual table opens a reader of its own.
    Shape_file::Shape_file shape_file;
    if (!shape_file.open(path))
      throw std::runtime_error("Shape file not found: " + path);
    definition = shape_file.describe();
  }
  return create_shape_file_table(db, definition, path);
}

namespace Shape_file {

bool Shape_file::export_to_database(const std::string& path)
{
  if (!is_open())
    return false;
  std::shared_ptr<Geodatabase::Database> db =
      Geodatabase::create_database(path, Geodatabase::Create_option::overwrite_existing, 4096);
  try {
    copy_rows_(db);
  } catch (...) {
    // A copy cut short is no copy: the file goes, the error passes on.
    Geodatabase::delete_database(db);
    throw;
  }
  Geodatabase::close(db);
  return true;
}

void Shape_file::copy_rows_(std::shared_ptr<Geodatabase::Database>& db)
{
  Geodatabase::Table_definition definition = describe();
  std::shared_ptr<Geodatabase::Table> table = Geodatabase::Details::Table_schema::create(
      db, definition, Geodatabase::Create_option::fail_existing);
  // Every row through the table's own insert, in one transaction; the
  // table numbers the rows itself.
  std::unique_ptr<Geodatabase::Transaction> transaction = db->create_transaction();
  transaction->start();
  const int rows = get_row_count();
  for (int row = 0; row < rows; ++row)
    table->insert(get_field_values(row));
  transaction->commit();
  Geodatabase::Details::Table_schema::close(table);
}

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
