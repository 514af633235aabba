// The local edits of tracked tables against the version model of
// tests/data/change_model: the edited-row check for every scenario row,
// whole-table revert, unedited-row removal and trimming compared version by
// version with the model's snapshots; temporary ids, a statement kept
// across a rename, stamping with the last acknowledged upload, and the
// wait past the last upload in real time (bounded waits, no sleeps as
// synchronisation).
#include "change_fixture.h"

#include "geodatabase/geodatabase_exception.h"

#include <chrono>
#include <thread>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using change_test::at;
using Common::Date_time;

namespace {

class Table_local_edits : public change_test::Change_test {
protected:
  // The model's histories in a database with the replica of the setup
  // ("none", "field" or "local").
  std::shared_ptr<Table> model_table(const std::string& replica)
  {
    object_of_.clear();
    db_ = create_database(path(replica + std::to_string(++files_) + ".geodatabase"));
    std::shared_ptr<Table> table = parcels();
    if (replica == "field")
      store_model_replica("Field");
    else if (replica == "local")
      store_model_replica("local replica");
    build_model_histories(*table);
    return table;
  }
  int files_ = 0;
};

TEST_F(Table_local_edits, a_row_is_edited_when_a_version_began_or_ended_after_the_last_upload)
{
  for (const std::string replica : {"none", "field", "local"}) {
    SCOPED_TRACE(replica);
    std::shared_ptr<Table> table = model_table(replica);
    const std::set<int> expected = change_test::expected_objects(replica, 0, "edited");
    std::set<int> edited;
    for (const auto& row : object_of_)
      if (table->is_edited(row.first))
        edited.insert(row.second);
    EXPECT_EQ(expected, edited);
    EXPECT_FALSE(table->is_edited(123456));
  }
}

TEST_F(Table_local_edits, a_temporary_id_answers_for_the_row_it_was_reassigned_to)
{
  std::shared_ptr<Table> table = model_table("field");
  const long long temporary = *ids_of({4}).begin(); // inserted at 14:00
  ASSERT_LT(temporary, 0);
  db_->execute_sql_("update Parcels set OBJECTID = 77 where OBJECTID = " +
                    std::to_string(temporary));
  table->row_ids_changed_({{temporary, 77}});
  EXPECT_TRUE(table->is_edited(temporary));
  EXPECT_TRUE(table->is_edited(77));
}

// The kept statement names the table: a rename must not leave it asking
// the old one.
TEST_F(Table_local_edits, the_edited_row_check_follows_a_renamed_table)
{
  std::shared_ptr<Table> table = parcels();
  store_replica("Field", at(12), at(12), {"Parcels"});
  long long old_row = 0;
  long long new_row = 0;
  edit_at(at(10), [&] { old_row = table->insert({{"NAME", "a"}}); });
  edit_at(at(14), [&] { new_row = table->insert({{"NAME", "b"}}); });
  EXPECT_FALSE(table->is_edited(old_row));
  Table_definition renamed = table->describe();
  renamed.set_name("Lots");
  Details::Table_schema::update(db_, renamed);
  ASSERT_EQ("Lots", table->describe().get_name());
  EXPECT_FALSE(table->is_edited(old_row));
  EXPECT_TRUE(table->is_edited(new_row));
}

TEST_F(Table_local_edits, reverting_leaves_the_versions_in_force_at_the_moment)
{
  const struct {
    Difference_from from;
    boost::optional<Date_time> moment;
    const char* model;
  } cases[] = {
      {Difference_from::last_acknowledged_upload, boost::none, "revert_12"},
      {Difference_from::default_moment, boost::none, "revert_12"},
      // Between an edit at 14:00 and one at 16:00: the first stays.
      {Difference_from::given_moment, at(15), "revert_15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    std::shared_ptr<Table> table = model_table("field");
    table->revert_changes(c.from, c.moment);
    const std::vector<std::string> reverted = snapshot();
    EXPECT_EQ(sorted(change_test::model_lines("after.csv", c.model)), reverted);
    EXPECT_FALSE(table->has_changes(c.from, c.moment));
    table->revert_changes(c.from, c.moment);
    EXPECT_EQ(reverted, snapshot()) << "a second revert changed the table";
    expect_sound_file();
  }
}

TEST_F(Table_local_edits, reverting_inside_a_callers_transaction_is_undone_with_it)
{
  std::shared_ptr<Table> table = model_table("field");
  const std::vector<std::string> before = snapshot();
  std::unique_ptr<Transaction> outer = db_->create_transaction();
  outer->start();
  table->revert_changes(Difference_from::last_acknowledged_upload);
  EXPECT_EQ(sorted(change_test::model_lines("after.csv", "revert_12")), snapshot());
  outer->abort();
  EXPECT_EQ(before, snapshot());
}

TEST_F(Table_local_edits, unedited_rows_lose_the_versions_no_local_edit_needs)
{
  std::shared_ptr<Table> table = model_table("field");
  std::vector<long long> expected_ids;
  for (long long id : ids_of(change_test::expected_objects("field", 2, "removed")))
    expected_ids.push_back(id);
  EXPECT_EQ(expected_ids, table->delete_non_edited_rows());
  EXPECT_EQ(sorted(change_test::model_lines("after.csv", "remove_unedited_12")), snapshot());

  // Without an acknowledged upload nothing is old enough to go.
  table = model_table("none");
  const std::vector<std::string> before = snapshot();
  EXPECT_EQ(std::vector<long long>{}, table->delete_non_edited_rows());
  EXPECT_EQ(before, snapshot());
}

TEST_F(Table_local_edits, a_table_without_edits_since_the_acknowledged_upload_loses_every_row)
{
  std::shared_ptr<Table> table = parcels();
  std::vector<long long> ids;
  edit_at(at(10), [&] {
    for (const char* name : {"c", "a", "b"})
      ids.push_back(table->insert({{"NAME", name}}));
  });
  edit_at(at(11), [&] { table->update(ids[1], {{"NAME", "a2"}}); });
  store_replica("Field", at(12), at(12), {"Parcels"});
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, table->delete_non_edited_rows());
  EXPECT_EQ("0", value("select count(*) from Parcels"));
}

TEST_F(Table_local_edits, trimming_keeps_the_versions_ended_at_or_after_the_acknowledged_upload)
{
  std::shared_ptr<Table> table = model_table("field");
  table->trim_history();
  EXPECT_EQ(sorted(change_test::model_lines("after.csv", "trim_12")), snapshot());
}

TEST_F(Table_local_edits, downloaded_changes_stamped_with_the_acknowledged_upload_are_no_edits)
{
  std::shared_ptr<Table> table = parcels();
  const Date_time acknowledged = Date_time::now() - Date_time::Duration(60000);
  store_replica("Field", acknowledged, acknowledged, {"Parcels"});
  table->use_last_upload_as_transaction_time(true);
  const long long downloaded = table->insert({{"NAME", "from the service"}});
  table->use_last_upload_as_transaction_time(false);
  EXPECT_EQ(acknowledged.to_unix_milliseconds(),
            Date_time::from_julian_date(
                std::stod(value("select printf('%.17g', gdb_from_date) from Parcels")))
                .to_unix_milliseconds());
  EXPECT_FALSE(table->has_changes(Difference_from::last_acknowledged_upload));
  EXPECT_FALSE(table->is_edited(downloaded));

  // Cleared, the clock moves again: a local edit counts.
  const long long local = table->insert({{"NAME", "local"}});
  EXPECT_TRUE(table->has_changes(Difference_from::last_acknowledged_upload));
  EXPECT_TRUE(table->is_edited(local));
}

// The stamping lies over the caller's transaction: cleared, the rest of
// that transaction is stamped with its own moment again, not with a moving
// now; a transaction that ended under the stamping leaves no moment behind.
TEST_F(Table_local_edits, clearing_the_stamping_gives_back_the_callers_transaction_moment)
{
  std::shared_ptr<Table> table = parcels();
  const Date_time acknowledged = Date_time::now() - Date_time::Duration(60000);
  store_replica("Field", acknowledged, acknowledged, {"Parcels"});
  Sqlite_database& connection = storage_test::connection_of(db_);
  {
    std::unique_ptr<Transaction> transaction = db_->create_transaction();
    transaction->start();
    table->insert({{"NAME", "before"}});
    table->use_last_upload_as_transaction_time(true);
    table->insert({{"NAME", "downloaded"}});
    table->use_last_upload_as_transaction_time(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    table->insert({{"NAME", "after"}});
    transaction->commit();
  }
  EXPECT_EQ("1", value("select count(distinct gdb_from_date) from Parcels where NAME in "
                       "('before', 'after')"));
  EXPECT_EQ(
      acknowledged.to_unix_milliseconds(),
      Date_time::from_julian_date(
          std::stod(value(
              "select printf('%.17g', gdb_from_date) from Parcels where NAME = 'downloaded'")))
          .to_unix_milliseconds());
  EXPECT_EQ(value("select printf('%.17g', gdb_from_date) from Parcels where NAME = 'before'"),
            value("select printf('%.17g', max(gdb_from_date)) from Parcels"))
      << "the transaction's moment is the latest write";

  table->use_last_upload_as_transaction_time(true);
  {
    std::unique_ptr<Transaction> transaction = db_->create_transaction();
    transaction->start();
    table->insert({{"NAME", "downloaded later"}});
    transaction->commit();
  }
  table->use_last_upload_as_transaction_time(false);
  const Sqlite_database::Clock_state clock = connection.save_clock();
  EXPECT_FALSE(clock.pinned);
  EXPECT_EQ(Date_time(), clock.time) << "no moment outside a transaction";
  const long long local = table->insert({{"NAME", "local"}});
  EXPECT_TRUE(table->is_edited(local));
}

// Real time: the check is asked right after the upload moment was taken;
// a run slower than the window proves nothing and is not judged.
TEST_F(Table_local_edits, the_last_upload_moment_holds_edits_back_for_a_millionth_of_a_day)
{
  std::shared_ptr<Table> table = parcels();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point taken = Clock::now();
  const Date_time upload = Date_time::now();
  store_replica("Field", upload, upload, {"Parcels"});
  const bool near = table->is_at_last_upload_();
  if (Clock::now() - taken < std::chrono::milliseconds(80)) {
    EXPECT_TRUE(near);
  }

  // An edit now waits until it is stamped clear of the upload.
  const long long id = table->insert({{"NAME", "a"}});
  const double stamped = std::stod(value("select printf('%.17g', gdb_from_date) from Parcels"));
  EXPECT_GE(stamped - upload.to_julian_date(), 1e-6);
  EXPECT_TRUE(table->is_edited(id));

  const Clock::time_point deadline = taken + std::chrono::milliseconds(100);
  while (Clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_FALSE(table->is_at_last_upload_());
}

} // namespace
