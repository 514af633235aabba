// Creating, opening, closing and deleting databases together with their
// catalogs: a new geodatabase is an empty SQLite file into which the
// catalog is written; an existing file opens with the geodatabase catalog
// when it has one and as a read-only GeoPackage otherwise. The database
// owns the catalog it gets. File databases are registered in the calling
// thread's cache, so one thread opening a file twice gets one Database.
#pragma once

#include "geodatabase/database_.h"
#include "geodatabase/table_definition.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

constexpr int default_page_size = 4096;

// A new geodatabase file. For a path that exists: fail_existing raises
// Database_already_exists_exception (the path its message);
// overwrite_existing closes the database this thread holds on it and
// replaces the file; open_existing answers what open_database answers. A
// failed creation leaves no file behind.
//
// Each opening and creation takes how the new connection is locked
// (Connection_locking); a database this thread already holds comes back
// as it was opened.
std::shared_ptr<Database>
create_database(const std::string& path, Create_option option = Create_option::fail_existing,
                int page_size = default_page_size,
                Connection_locking locking = Connection_locking::engine_mutex);
// A geodatabase in a private temporary file or in memory, gone when the
// database closes; never registered, so never found by open_database.
std::shared_ptr<Database> create_temp_database(bool in_memory);
// A geodatabase in a file deleted when its connection closes (any file at
// the path is replaced); an empty path makes a private temporary one.
std::shared_ptr<Database>
create_temp_database(const std::string& path, int page_size,
                     Connection_locking locking = Connection_locking::engine_mutex);
std::shared_ptr<Database>
create_memory_database(int page_size = default_page_size,
                       Connection_locking locking = Connection_locking::engine_mutex);
// The database this thread already has open for the file (under any
// spelling of its path), or a newly opened one. Item_not_found_exception
// for a SQLite file with neither catalog, or a geodatabase without its
// workspace item; a failed open registers nothing.
std::shared_ptr<Database>
open_database(const std::string& path,
              Connection_locking locking = Connection_locking::engine_mutex);
// Closes the database this thread has open for the path, then deletes the
// file; Database_does_not_exist_exception when it cannot be removed. An
// empty path does nothing.
void delete_database(const std::string& path);
// Unregisters and closes the database, then deletes its file (if it has
// one left: a temporary file goes with its connection).
void delete_database(std::shared_ptr<Database>& db);
// Unregisters the database and closes its connection under its lock; its
// holders keep a closed object.
void close(std::shared_ptr<Database>& db);
// Forgets every database registered on the calling thread without closing
// any.
void shutdown();
int get_page_size(const std::shared_ptr<Database>& db);

} // namespace Geodatabase
} // namespace Wexo_ostrel
