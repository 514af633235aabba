// The local edits of a tracked table: whether one row was edited since the
// last upload (asked for every row the feature cache imports, so its
// statement is kept), undoing every change after a moment, dropping the
// versions no local edit needs, trimming the history, and stamping
// downloaded changes with the last acknowledged upload so that they are no
// local edits. Moments are bound as day-number doubles, the scale of the
// version columns.
#include "geodatabase/table.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/table_changes.h"
#include "geodatabase/table_history.h"
#include "geodatabase/transaction.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

namespace ct = Change_tracking;

const std::string infinite = ct::GDB_INFINITE_DATE;

double day_number(const Common::Date_time& moment)
{
  return moment.to_julian_date();
}

// The attachment table of a table with attachments, empty otherwise.
std::string attachment_table_of(const std::shared_ptr<Attachment_manager>& manager)
{
  return manager ? manager->get_attachment_table_name() : std::string();
}

// "An attachment of the outer row was edited after the moment bound to
// parameter n": a version of it began or was closed after that moment.
std::string attachment_edited(const std::string& table, const Attachment_manager& manager,
                              long long n)
{
  const std::string attachments = manager.get_attachment_table_name();
  return "exists (select 1 from " + requoted_name(attachments) + " where " + requoted_name(table) +
         "." + requoted_name(manager.get_primary_key()) + " = " + requoted_name(attachments) + "." +
         requoted_name(manager.get_foreign_key()) + " and (" + edited_filter(n) + "))";
}

} // namespace

std::string edited_filter(long long n)
{
  const std::string p = "?" + std::to_string(n);
  return std::string(ct::GDB_FROM_DATE) + " > " + p + " or (" + ct::GDB_TO_DATE + " > " + p +
         " and " + ct::GDB_TO_DATE + " < " + infinite + ")";
}

bool Table::is_edited(long long object_id)
{
  if (!definition_.get_change_tracked())
    return false;
  // Built once per definition: a schema update (a rename, attachments
  // switched on) drops it, so that it is built again for the new table.
  const std::string attachments = attachment_table_of(attachment_manager_);
  if (!edited_row_command_) {
    std::string condition = edited_filter(2);
    if (!attachments.empty())
      condition += " or " + attachment_edited(definition_.get_name(), *attachment_manager_, 3);
    std::unique_ptr<Database_command> command = db_->create_database_command_();
    command->set_sql("select 1 from " + quote_name(definition_.get_name()) + " where " +
                     quote_name(definition_.get_field_name(Value_type::OID)) + " = ?1 and (" +
                     condition + ")");
    command->prepare(Database_command::Type::query, nullptr);
    edited_row_command_ = std::move(command);
  }
  const Common::Date_time moment = get_query_moment(Difference_from::default_moment);
  Database_command& command = *edited_row_command_;
  command.bind(1, check_negative_id(object_id));
  command.bind(2, day_number(moment));
  if (!attachments.empty())
    command.bind(
        3, day_number(db_->get_last_upload_time_(attachments, Difference_from::default_moment)));
  const bool edited = command.next();
  command.reset();
  return edited;
}

void Table::revert_changes(Difference_from from, const boost::optional<Common::Date_time>& moment)
{
  const double m = day_number(get_query_moment(from, moment));
  const std::string t = quote_name(definition_.get_name());
  // Inside a caller's transaction this is a savepoint of it, so that a
  // failing second statement undoes the first and nothing of the caller's.
  std::unique_ptr<Transaction> transaction = db_->create_transaction();
  transaction->start();
  Command remove = db_->create_command("DELETE FROM " + t + " WHERE gdb_from_date >  ? ");
  remove.bind(1, m);
  remove.execute();
  Command reopen = db_->create_command("UPDATE " + t + " SET gdb_to_date = " + infinite +
                                       " where gdb_to_date > ? AND gdb_to_date < " + infinite);
  reopen.bind(1, m);
  reopen.execute();
  transaction->commit();
}

std::vector<long long> Table::delete_non_edited_rows()
{
  const Common::Date_time acknowledged =
      db_->get_last_upload_time_(definition_.get_name(), Difference_from::last_acknowledged_upload);
  const std::string o = quote_name(definition_.get_field_name(Value_type::OID));
  std::string where =
      " from " + quote_name(definition_.get_name()) +
      " where gdb_from_date <= ?1 and (gdb_to_date <= ?1 or gdb_to_date = " + infinite + ")";
  // A row whose attachments were edited since the attachment table's
  // upload keeps its versions: the attachment edit still needs its parent.
  const std::string attachments = attachment_table_of(attachment_manager_);
  double attachments_acknowledged = 0;
  if (!attachments.empty()) {
    where += " and not " + attachment_edited(definition_.get_name(), *attachment_manager_, 2);
    attachments_acknowledged = day_number(
        db_->get_last_upload_time_(attachments, Difference_from::last_acknowledged_upload));
  }
  const auto bind_moments = [&](auto& statement) {
    statement.bind(1, day_number(acknowledged));
    if (!attachments.empty())
      statement.bind(2, attachments_acknowledged);
  };
  std::vector<long long> ids;
  {
    Cursor rows = db_->query("select distinct " + o + where + " order by " + o);
    bind_moments(rows);
    while (rows.next())
      ids.push_back(rows[unquote_name(definition_.get_field_name(Value_type::OID))]);
  }
  Command remove = db_->create_command("delete" + where);
  bind_moments(remove);
  remove.execute();
  if (attachment_manager_)
    attachment_manager_->delete_non_edited_rows();
  return ids;
}

void Table::trim_history()
{
  trim_table_history(db_, definition_);
  if (attachment_manager_)
    attachment_manager_->trim_history();
}

void Table::use_last_upload_as_transaction_time(bool use)
{
  if (use)
    db_->connection().set_last_upload_time(db_->get_last_upload_time_(
        definition_.get_name(), Difference_from::last_acknowledged_upload));
  else
    db_->connection().clear_last_upload_time();
  last_upload_as_transaction_time_ = use;
}

double Table::last_upload_julian_() const
{
  return db_->get_last_upload_time_(definition_.get_name(), Difference_from::default_moment)
      .to_julian_date();
}

bool Table::is_upload_moment_(const Common::Date_time& moment, double upload)
{
  return std::fabs(moment.to_julian_date() - upload) < 1e-6;
}

bool Table::is_at_last_upload_() const
{
  return is_upload_moment_(Common::Date_time::now(), last_upload_julian_());
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
