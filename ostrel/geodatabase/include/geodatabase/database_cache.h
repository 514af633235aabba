// Which databases the calling thread has open, so that a thread opening one
// file twice gets the Database it already has. A connection serves one
// thread, so each thread sees only its own entries, and a thread's entries
// end with the thread: a later thread the system gives the same id starts
// empty. The cache holds weak references and never keeps a database open.
//
// Entries are found by the exact absolute path first (letter case counts:
// "A.db" and "a.db" are two files here), then by the identity of the file
// (device and inode), so the same file under another spelling (a relative
// path, "..", a link) finds its database too.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

class Database_cache {
public:
  using Db_map = std::map<std::string, std::weak_ptr<Database>>;

  // Binds the handle to the calling thread's entries, made on first use.
  Database_cache();
  Database_cache(const Database_cache&) = default;
  // Copies the other handle's entries (both must belong to this thread).
  Database_cache& operator=(const Database_cache& other);

  // Keeps an existing entry of the same path or file unchanged.
  void add_database(std::shared_ptr<Database>& db);
  // Empty when nothing live is registered; an expired entry is erased.
  std::weak_ptr<Database> get_database(const std::string& path);
  void remove_database(std::shared_ptr<Database>& db);
  // Forgets every entry of this thread; the databases stay open.
  void clear();

  // The threads whose entries exist now (ended threads have none).
  static std::size_t registered_threads_();

  struct Thread_entries;

private:
  Thread_entries* entries_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
