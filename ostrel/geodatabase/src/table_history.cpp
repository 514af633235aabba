// History trimming. The kept versions pass through an unregistered copy of
// the table and back; the whole trim is one transaction because between the
// delete and the re-insert the table holds no rows at all.
#include "geodatabase/table_history.h"

#include "geodatabase/binding.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/row_value.h"
#include "geodatabase/table_alter.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/transaction.h"

namespace Wexo_ostrel {
namespace Geodatabase {

void trim_table_history(std::shared_ptr<Database>& db, Table_definition definition)
{
  if (!definition.get_change_tracked())
    return;
  trim_table_history(
      db, definition,
      db->get_last_upload_time_(definition.get_name(), Difference_from::last_acknowledged_upload));
}

void trim_table_history(std::shared_ptr<Database>& db, const Table_definition& definition,
                        const Common::Date_time& moment)
{
  if (!definition.get_change_tracked() || moment == Common::Date_time::from_time_t(0))
    return;
  // Both names exact, so the SQL quotes them through quote_identifier: a
  // name in quotes of its own would otherwise reach the one without them.
  const std::string name = unquote_name(definition.get_name());
  // The copy lives only inside this transaction: cut to the limit.
  const std::string temporary = fitted_name(name, "__temp");
  if (!is_valid_name(temporary))
    throw Name_longer_than_128_characters_exception(temporary, Common::component_geodatabase);

  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  Table_definition copy;
  copy.set_fields_and_indexes_(std::vector<Field_definition>(definition.get_fields_()), {});
  copy.set_name(held_name(temporary));
  copy.set_change_tracked(true);
  db->execute_sql_(create_sql(copy));
  add_geometry_column(db, copy);

  std::string columns;
  for (const Field_definition& field : definition.get_fields_())
    columns += quote_name(field.get_name()) + ",";
  columns += std::string(Change_tracking::GDB_FROM_DATE) + "," + Change_tracking::GDB_TO_DATE +
             "," + Change_tracking::GDB_ARCHIVE_OID + " ";
  const auto copy_kept = [&](const std::string& from, const std::string& to) {
    Command command = db->create_command(
        "insert into " + quote_identifier(to) + " (" + columns + ") " + " select " + columns +
        " from " + quote_identifier(from) + " where " + Change_tracking::GDB_TO_DATE + " >= ?");
    command.bind(1, moment);
    command.execute();
  };
  copy_kept(name, temporary);
  db->execute_sql_("delete from " + quote_identifier(name));
  copy_kept(temporary, name);
  drop_table_basic(db, held_name(temporary));
  transaction->commit();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
