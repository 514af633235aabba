// Which databases the calling thread has open, by absolute path, so that a
// thread opening one file twice gets the Database it already has. A
// connection serves one thread, so each thread sees only its own entries;
// the cache holds weak references and never keeps a database open.
#pragma once

#include "geodatabase/gdb_utility.h"

#include <map>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

class Database_cache {
public:
  using Db_map = std::map<std::string, std::weak_ptr<Database>, iless>;

  // Binds the handle to the calling thread's map, made on first use.
  Database_cache();
  Database_cache(const Database_cache&) = default;
  // Copies the other handle's entries (both must belong to this thread).
  Database_cache& operator=(const Database_cache& other);

  // Keeps an existing entry of an equal key unchanged.
  void add_database(std::shared_ptr<Database>& db);
  // Empty when nothing live is registered; an expired entry is erased.
  std::weak_ptr<Database> get_database(const std::string& path);
  void remove_database(std::shared_ptr<Database>& db);

private:
  Db_map* map_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
