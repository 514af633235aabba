// One column of a command's current row, read when converted: the value
// always comes from the row the command stands on at that moment, so a
// caller can keep the reference across next() calls.
#pragma once

#include "common/date_time.h"

#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database_command;

class Bound_row_value {
public:
  Bound_row_value(Database_command* command, int column) : command_(command), column_(column) {}

  int column() const { return column_; }
  bool is_null() const;

  operator int() const;
  operator long long() const;
  operator double() const;
  operator std::string() const;
  operator Common::Date_time() const;

private:
  Database_command* command_;
  int column_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
