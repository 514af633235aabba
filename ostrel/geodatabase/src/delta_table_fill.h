// Filling an upload's delta tables inside SQLite: the delta file is attached
// to the replica's connection and each kind of change moves with one
// INSERT ... SELECT, instead of row by row through two connections and the
// value layer. Each column is converted in SQL exactly as the row copy
// converts it when it reads a value and binds it again, so both ways store
// the same values.
#pragma once

#include "common/date_time.h"

#include "geodatabase/difference_cursor.h"

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Field_definition;
class Table_definition;

class Delta_table_fill {
public:
  // Whether the tables' rows can move this way: both files are ordinary
  // SQLite geodatabase files and both connections are outside a
  // transaction (a database cannot be attached inside one, and the delta's
  // would hold its file). Otherwise the row copy does the work.
  static bool possible(Database& replica, Database& delta);

  // Attaches the delta's file; the delta's own connection must hold no
  // transaction while the fill writes.
  Delta_table_fill(Database& replica, Database& delta);
  ~Delta_table_fill();
  Delta_table_fill(const Delta_table_fill&) = delete;
  Delta_table_fill& operator=(const Delta_table_fill&) = delete;

  // Whether the change statement (every parameter the moment) finds a row.
  bool has_rows(const std::string& sql, int parameters, const Common::Date_time& moment);
  // Copies the rows the statement finds into the delta table, the
  // source's columns read by the delta table's field names.
  void copy(const std::string& sql, int parameters, const Common::Date_time& moment,
            const Table_definition& source, const Table_definition& delta_table);

  struct Geometry_copy;

private:
  // The conversion of a geometry field: a function of the replica's
  // connection that reads and writes the value through the commands.
  std::string copied_geometry(const Field_definition& field, const Table_definition& source);
  void run(const std::string& sql, int parameters, const Common::Date_time& moment, bool& found,
           bool stop_at_first);
  Database& replica_db_;
  Database& delta_db_;
  sqlite3* replica_ = nullptr;
  std::vector<std::unique_ptr<Geometry_copy>> geometry_copies_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
