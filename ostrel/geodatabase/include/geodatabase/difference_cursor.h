// The cursor a change query of a tracked table returns: the rows inserted,
// updated or deleted after a moment. It remembers the table, the moment
// (as a day number, the scale of the version columns) and the kind of
// change, so that it can name the fields an update changed and can undo
// the changes of the row it stands on.
//
// A cursor of updated rows carries two columns per field: the current
// value under the field's name and the value in force at the moment under
// the name with the lower-case prefix "old$".
#pragma once

#include "geodatabase/binding.h"
#include "geodatabase/field_definition.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database_command;

class Difference_cursor : public Cursor {
public:
  enum class Difference_type : std::int32_t { inserts = 0, updates = 1, deletes = 2 };

  // Takes the prepared and bound statement over; table: the plain name.
  Difference_cursor(const std::string& table, std::unique_ptr<Database_command>& statement,
                    double moment, Difference_type type);
  Difference_cursor(Difference_cursor&&) = default;

  double get_moment() const { return moment_; }
  Difference_type get_type() const { return type_; }
  const std::string& get_table_name() const { return table_; }

  // The fields whose current value differs from the value at the moment,
  // in the order of the result's columns; always empty for inserted and
  // deleted rows, which carry no values of the moment.
  std::vector<std::string> get_changed_fields() const;
  // Undoes in the table every change the current row received after the
  // moment: versions begun after it go, the version closed after it is
  // current again. One transaction (a savepoint inside the caller's): a
  // failure leaves the row as it was. std::bad_weak_ptr once the database
  // is gone.
  void revert_changes();

private:
  double moment_;
  Difference_type type_;
  std::string table_;
};

// (column with the value at the moment, column with the current value) for
// every base name, in the order of first appearance. Only the exact
// lower-case prefix marks a column of the moment.
std::vector<std::pair<std::string, std::string>>
pair_fields(const std::vector<Field_definition>& fields);
// Quotes removed from both sides, letters compared without regard to case.
bool field_exists(const std::vector<Field_definition>& fields, const std::string& name);

} // namespace Geodatabase
} // namespace Wexo_ostrel
