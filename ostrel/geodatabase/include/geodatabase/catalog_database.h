// Creating and opening databases together with their catalogs: a new
// geodatabase is an empty SQLite file into which the catalog is written; an
// existing file opens with the geodatabase catalog when it has one and as a
// read-only GeoPackage otherwise. The database owns the catalog it gets.
#pragma once

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

// A new geodatabase file; Database_already_exists_exception for a path
// that exists. A failed creation leaves no file behind.
std::shared_ptr<Database> create_database(const std::string& path);
// A geodatabase in a private temporary file or in memory, gone when the
// database closes.
std::shared_ptr<Database> create_temp_database(bool in_memory);
// Item_not_found_exception for a SQLite file with neither catalog, or a
// geodatabase without its workspace item.
std::shared_ptr<Database> open_database(const std::string& path);

} // namespace Geodatabase
} // namespace Wexo_ostrel
