// A caller's list of row ids as a table SQL can read, without writing the
// ids into the SQL text: a read-only virtual table in the TEMP schema whose
// one column presents the bound ids. A command writes "oid in <name>" once
// and binds a new id list for each run.
//
// The selection keeps its own copy of the ids, so the caller's vector may
// change or go away while the selection is bound, and every scan starts at
// the first id, so a rescan (a correlated IN, a delete) sees them all.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Sqlite_selection {
public:
  // Registers the module and creates TEMP.name on the connection. The
  // token, when given, lives as long as the connection's handle: a selection
  // its user keeps past the connection's close then leaves the freed handle
  // alone.
  Sqlite_selection(sqlite3* db, std::string name, std::weak_ptr<void> connection_token = {});
  // Drops its table; the module stays registered, its name is never reused.
  ~Sqlite_selection();
  Sqlite_selection(const Sqlite_selection&) = delete;
  Sqlite_selection& operator=(const Sqlite_selection&) = delete;

  void bind_rows(const std::vector<std::int64_t>& ids);
  void unbind();

  const std::string& name() const { return name_; }
  bool is_bound() const { return bound_; }
  const std::vector<std::int64_t>& ids() const { return ids_; }

private:
  sqlite3* db_;
  std::weak_ptr<void> connection_token_;
  bool has_token_;
  std::string name_;
  std::vector<std::int64_t> ids_;
  bool bound_ = false;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
