// The change cursor: which fields an update changed, and undoing the
// changes of one row. The undo addresses the table itself, not its edit
// view, so it stamps no new versions: it removes what began after the
// moment and reopens what was closed after it.
#include "geodatabase/difference_cursor.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include <cctype>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

const std::string old_prefix = Change_tracking::GDB_ORIGINAL_QUALIFIER;

bool letters_equal(char a, char b)
{
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

bool has_old_prefix(const std::string& name)
{
  return name.compare(0, old_prefix.size(), old_prefix) == 0;
}

} // namespace

Difference_cursor::Difference_cursor(const std::string& table,
                                     std::unique_ptr<Database_command>& statement, double moment,
                                     Difference_type type)
    : Cursor(statement), moment_(moment), type_(type), table_(table)
{
}

std::vector<std::pair<std::string, std::string>>
pair_fields(const std::vector<Field_definition>& fields)
{
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Field_definition& field : fields) {
    const std::string& name = field.get_name();
    const std::string base = has_old_prefix(name) ? name.substr(old_prefix.size()) : name;
    bool seen = false;
    for (const auto& pair : pairs)
      if (pair.second == base) {
        seen = true;
        break;
      }
    if (!seen)
      pairs.emplace_back(old_prefix + base, base);
  }
  return pairs;
}

bool field_exists(const std::vector<Field_definition>& fields, const std::string& name)
{
  const std::string wanted = unquote_name(name);
  for (const Field_definition& field : fields) {
    const std::string candidate = unquote_name(field.get_name());
    if (candidate.size() != wanted.size())
      continue;
    bool same = true;
    for (std::size_t i = 0; same && i < wanted.size(); ++i)
      same = letters_equal(candidate[i], wanted[i]);
    if (same)
      return true;
  }
  return false;
}

std::vector<std::string> Difference_cursor::get_changed_fields() const
{
  std::vector<std::string> changed;
  if (type_ != Difference_type::updates)
    return changed;
  if (!paired_) {
    const std::vector<Field_definition> columns = describe();
    // Only the exact lower-case prefix marks a column of the moment, also
    // when the names are found: "OLD$x" is a current column of its own and
    // never stands in for the value of x at the moment.
    std::vector<Field_definition> old_columns;
    std::vector<Field_definition> current_columns;
    for (const Field_definition& column : columns)
      (has_old_prefix(column.get_name()) ? old_columns : current_columns).push_back(column);
    // Names that differ in letter case alone find the same columns: each
    // field is compared once.
    std::vector<Field_definition> compared;
    for (const auto& pair : pair_fields(columns)) {
      if (!field_exists(old_columns, pair.first) || !field_exists(current_columns, pair.second) ||
          field_exists(compared, pair.second))
        continue;
      compared.emplace_back(pair.second, Value_type::null, Field_definition::nullable, 0);
      compared_.push_back(pair);
    }
    paired_ = true;
  }
  for (const auto& pair : compared_)
    if (Row_value((*this)[pair.first]) != Row_value((*this)[pair.second]))
      changed.push_back(pair.second);
  return changed;
}

void Difference_cursor::revert_changes()
{
  std::shared_ptr<Database> db = command_->get_database();
  if (!db)
    throw std::bad_weak_ptr();
  // table_ is the exact name: a name in quotes of its own, handed on as it
  // is, would be read as the one without them.
  const std::string oid = quote_name(
      Details::Table_schema::describe(db, held_name(table_)).get_field_name(Value_type::OID));
  const std::string table = quote_identifier(table_);
  const long long id = get_id();
  const std::string infinite = Change_tracking::GDB_INFINITE_DATE;
  // Both statements or neither: with the newer versions gone and the old
  // one still closed the row would vanish.
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  Command remove =
      db->create_command("DELETE FROM " + table + " WHERE gdb_from_date >  ? AND " + oid + " = ?");
  remove.bind(1, moment_);
  remove.bind(2, id);
  remove.execute();
  Command reopen = db->create_command("UPDATE " + table + " SET gdb_to_date = " + infinite +
                                      " where gdb_to_date > ? AND gdb_to_date < " + infinite +
                                      " AND " + oid + " = ?");
  reopen.bind(1, moment_);
  reopen.bind(2, id);
  reopen.execute();
  transaction->commit();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
