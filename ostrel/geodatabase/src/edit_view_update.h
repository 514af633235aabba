// An application's update of one object through a change-tracked table's
// edit view, in the one form such updates are written:
//
//   UPDATE <view> SET a = ?, b = ? WHERE <object id> = ?
//
// SQLite runs it by reading the view's row into a table of its own and the
// view's update trigger over that copy, which costs many times what the
// two writes of the trigger cost. Inside a transaction the table can write
// the same versions itself (Table::version_update_command_), so a command
// of that text keeps the values bound to it and hands each run to the
// table when the table takes it. Every other statement, and every run the
// table declines, stays SQLite's: the statement itself keeps its bindings.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Table;

class Edit_view_update {
public:
  // Null unless the text is exactly of that form (keywords in any letter
  // case, names plain or quoted, one or more distinct columns set, white
  // space and one closing semicolon besides) and the statement SQLite made
  // of it agrees: one that writes, returns no columns and has one unnamed
  // parameter per value.
  static std::unique_ptr<Edit_view_update> recognise(const std::string& sql,
                                                     sqlite3_stmt* statement);
  ~Edit_view_update();
  Edit_view_update(const Edit_view_update&) = delete;
  Edit_view_update& operator=(const Edit_view_update&) = delete;

  // The statement's parameter `index` (from 1) was bound to this value.
  void bound_null(int index);
  void bound_integer(int index, long long value);
  void bound_real(int index, double value);
  void bound_text(int index, const char* data, std::size_t size);
  void bound_blob(int index, const unsigned char* data, std::size_t size);
  // To a value only the statement holds (another row's column, a
  // geometry): SQLite runs the statement until that parameter is bound
  // otherwise.
  void bound_unknown(int index);
  // Every parameter unbound, hence NULL.
  void cleared();

  // Writes the update through the table and true; false, with nothing
  // changed, when the statement must run instead: outside a transaction,
  // for an object id not bound as an integer, for a view the table does
  // not take (Table::version_update_command_), and when the table's write
  // is refused, so that the statement reports the refusal as the trigger
  // makes it. A run leaves sqlite3_changes at 0, as a statement on a view
  // always does, and the last inserted rowid as it was.
  bool run(Database& db);

private:
  struct Value {
    enum Kind : unsigned char { null, integer, real, text, blob, unknown };
    Kind kind = null;
    long long integer_value = 0;
    double real_value = 0;
    std::string bytes;
  };

  Edit_view_update(sqlite3* handle, std::string view, std::vector<std::string> columns,
                   std::string object_id);
  Value* value_(int index);
  // The view's table, its field names for the columns set and the
  // statement that leaves sqlite3_changes at 0; false when there is none.
  bool find_table_(Database& db);

  sqlite3* handle_;
  std::string view_;
  // The columns set, as written, and the WHERE column.
  std::vector<std::string> columns_;
  std::string object_id_;
  // The parameters, the values' first and the object id's last.
  std::vector<Value> values_;
  std::shared_ptr<Table> table_;
  bool table_sought_ = false;
  // The columns set as the table's field names.
  std::vector<std::string> fields_;
  std::vector<unsigned char> blob_room_;
  // A delete of no row: a statement ends by setting the connection's
  // count of changed rows to its own, and a statement on a view counts
  // none.
  sqlite3_stmt* no_change_ = nullptr;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
