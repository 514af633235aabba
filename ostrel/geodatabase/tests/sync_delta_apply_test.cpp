// Applying delta databases to a replica on real files: new rows taking the
// replica's next ids, rows matched by GlobalID whatever their kind, local
// edits not yet acknowledged kept and reported, per-layer tables applied
// and rolled back one by one, per-replica deltas taken whole or not at all,
// snapshots, large deltas, and an upload of one replica applied to its
// copy. After each, the applied rows are no local edits while ordinary
// edits still are.
#include "sync_exchange_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/sync_utility.h"

#include <gtest/gtest.h>

using namespace sync_test;
using gdb::DataChangesDelta_type;

namespace {

class Sync_delta_apply : public Sync_exchange_test {
protected:
  void set_generator(const std::string& table, int next)
  {
    db_->execute_sql_("update GDB_RowIDGenerators set base_id = " + std::to_string(next) +
                      " where registration_id = (select registration_id from GDB_TableRegistry "
                      "where table_name = '" +
                      table + "')");
  }
  // An ordinary edit after the apply is a local change again.
  void expect_ordinary_edits_count(const std::string& table)
  {
    EXPECT_FALSE(storage_test::connection_of(db_).save_clock().pinned);
    now([&] { db_->open<gdb::Table>(table)->insert(row(500, "later", 5)); });
    EXPECT_TRUE(has_changes(table));
  }
};

TEST_F(Sync_delta_apply, new_rows_take_the_replicas_next_ids_and_are_no_local_edits)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}, {2, "b"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells"});
  set_generator("Wells", 50);
  new_delta("delta.geodatabase", 12);
  changed_dataset("Wells", 0, 11, {DataChangesDelta_type::inserts});
  delta_row("T_1_inserts", 900, 7, "x", "70");
  delta_row("T_1_inserts", 901, 8, "y", "80");

  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ((std::vector<std::string>{"1|a|1|1", "2|b|2|2", "50|x|70|7", "51|y|80|8"}),
            current("Wells"));
  EXPECT_EQ("52", generator("Wells"));
  EXPECT_EQ(12, replica.replica_server_gen);
  EXPECT_FALSE(has_changes("Wells"));
  expect_ordinary_edits_count("Wells");
}

TEST_F(Sync_delta_apply, rows_are_matched_by_global_id_whatever_their_kind)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}, {2, "b"}, {3, "c"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells"});
  new_delta();
  changed_dataset("Wells", 0, 11,
                  {DataChangesDelta_type::inserts, DataChangesDelta_type::updates,
                   DataChangesDelta_type::deletes});
  // Object ids of the delta mean nothing here: 3 is another row.
  delta_row("T_1_inserts", 3, 1, "a-server", "11");
  delta_row("T_1_updates", 2, 9, "nine", "99");
  delta_delete("T_1_deletes", 1, 3);
  delta_delete("T_1_deletes", 2, 42);

  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ((std::vector<std::string>{"1|a-server|11|1", "2|b|2|2", "4|nine|99|9"}),
            current("Wells"));
  // The deleted row leaves no archived version behind to upload.
  EXPECT_EQ("0", value("select count(*) from Wells where OBJECTID = 3"));
  EXPECT_FALSE(has_changes("Wells"));
}

TEST_F(Sync_delta_apply, rows_with_pending_edits_keep_their_local_values_and_are_reported)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}, {2, "b"}, {3, "c"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells"});
  now([&] {
    std::shared_ptr<gdb::Table> wells = db_->open<gdb::Table>("Wells");
    wells->update(2, {{"NAME", gdb::Row_value("local")}});
    wells->update(3, {{"NAME", gdb::Row_value("local")}});
  });
  new_delta();
  changed_dataset("Wells", 0, 11, {DataChangesDelta_type::updates, DataChangesDelta_type::deletes});
  delta_row("T_1_updates", 2, 2, "server", "22");
  delta_row("T_1_updates", 1, 1, "a-server", "11");
  delta_delete("T_1_deletes", 3, 3);

  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_EQ((std::vector<std::string>{"1|a-server|11|1", "2|local|2|2", "3|local|3|3"}),
            current("Wells"));
  ASSERT_EQ(2u, errors.size());
  EXPECT_EQ(3070, errors[0].error_code);
  EXPECT_EQ(guid(2), errors[0].global_id);
  EXPECT_EQ(2, errors[0].object_id);
  EXPECT_EQ(2, errors[0].edit_type);
  EXPECT_EQ("Update failure.  There are pending edits on the feature. This feature will not be "
            "synchronized.",
            errors[0].description);
  EXPECT_EQ(3070, errors[1].error_code);
  EXPECT_EQ(guid(3), errors[1].global_id);
  EXPECT_EQ(3, errors[1].object_id);
  EXPECT_EQ(-1, errors[1].edit_type);
  EXPECT_EQ("There are pending edits on the feature. This feature will not be synchronized.",
            errors[1].description);
  // The local edits are still to be uploaded, the applied row is not.
  std::shared_ptr<gdb::Table> wells = db_->open<gdb::Table>("Wells");
  EXPECT_EQ(2, wells->get_changed_rows_count(gdb::Difference_from::last_acknowledged_upload));
}

TEST_F(Sync_delta_apply, a_failing_row_of_a_per_replica_delta_applies_nothing)
{
  create(wells("Wells"));
  create(wells("Pumps"));
  load("Wells", {{1, "a"}});
  load("Pumps", {{5, "p"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells", "Pumps"});
  const gdb::Sync_replica_definition before = replica;
  new_delta();
  changed_dataset("Wells", 0, 11, {DataChangesDelta_type::inserts});
  changed_dataset("Pumps", 1, 12, {DataChangesDelta_type::inserts});
  delta_row("T_1_inserts", 1, 7, "x", "70");
  // A name the replica holds already is refused by its unique index.
  db_->execute_sql_("create unique index Pumps_name on Pumps (NAME)");
  delta_row("T_2_inserts", 1, 8, "p", "80");

  std::vector<gdb::Sync_error> errors;
  EXPECT_ANY_THROW(apply(replica, errors));
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(0u, errors[0].description.rfind("Insert error. ", 0)) << errors[0].description;
  EXPECT_EQ(guid(8), errors[0].global_id);
  EXPECT_EQ("Pumps", errors[0].table_name);
  EXPECT_EQ((std::vector<std::string>{"1|a|1|1"}), current("Wells"));
  EXPECT_EQ((std::vector<std::string>{"1|p|5|5"}), current("Pumps"));
  EXPECT_EQ(before, replica);
  expect_ordinary_edits_count("Wells");
}

// A per-layer delta of three tables, the one at the position failing: an
// untracked table cannot tell its pending edits.
class Sync_delta_apply_per_layer : public Sync_delta_apply,
                                   public ::testing::WithParamInterface<int> {};

TEST_P(Sync_delta_apply_per_layer, a_failing_table_costs_only_itself)
{
  const int failing = GetParam();
  const std::vector<std::string> tables = {"Wells", "Pumps", "Pipes"};
  for (int i = 0; i < 3; ++i) {
    create(wells(tables[i], i != failing));
    load(tables[i], {{10 * i + 1, "a"}});
  }
  gdb::Sync_replica_definition replica = store_replica(tables, gdb::Sync_model::per_layer);
  new_delta();
  for (int i = 0; i < 3; ++i) {
    changed_dataset(tables[i], i, 21 + i, {DataChangesDelta_type::inserts});
    delta_row("T_" + std::to_string(i + 1) + "_inserts", 1, 100 + i, "new", "1");
  }
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);

  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ("Failed to sync table.", errors[0].description);
  EXPECT_EQ(tables[failing], errors[0].table_name);
  EXPECT_EQ(3071, errors[0].error_code);
  EXPECT_EQ(-1, errors[0].object_id);
  EXPECT_EQ(-1, errors[0].edit_type);
  for (int i = 0; i < 3; ++i) {
    const std::string count = value("select count(*) from " + tables[i]);
    EXPECT_EQ(i == failing ? "1" : "2", count) << tables[i];
    EXPECT_EQ(i == failing ? 3 : 21 + i, replica.sync_datasets[i].replica_server_gen) << i;
  }
  EXPECT_FALSE(storage_test::connection_of(db_).save_clock().pinned);
}

TEST_P(Sync_delta_apply_per_layer, a_failing_table_fails_a_per_replica_delta_whole)
{
  const int failing = GetParam();
  const std::vector<std::string> tables = {"Wells", "Pumps", "Pipes"};
  for (int i = 0; i < 3; ++i) {
    create(wells(tables[i], i != failing));
    load(tables[i], {{10 * i + 1, "a"}});
  }
  gdb::Sync_replica_definition replica = store_replica(tables);
  new_delta();
  for (int i = 0; i < 3; ++i) {
    changed_dataset(tables[i], i, 21 + i, {DataChangesDelta_type::inserts});
    delta_row("T_" + std::to_string(i + 1) + "_inserts", 1, 100 + i, "new", "1");
  }
  std::vector<gdb::Sync_error> errors;
  EXPECT_THROW(apply(replica, errors), gdb::Change_tracking_not_enabled_exception);
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ("Failed to sync table.", errors[0].description);
  EXPECT_EQ(tables[failing], errors[0].table_name);
  for (const std::string& table : tables)
    EXPECT_EQ("1", value("select count(*) from " + table)) << table;
  EXPECT_EQ(7, replica.replica_server_gen);
  EXPECT_FALSE(storage_test::connection_of(db_).save_clock().pinned);
}

INSTANTIATE_TEST_SUITE_P(Each_position, Sync_delta_apply_per_layer, ::testing::Values(0, 1, 2));

TEST_F(Sync_delta_apply, a_table_the_replica_does_not_download_is_passed_over)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells"}, gdb::Sync_model::per_layer);
  replica.sync_datasets[0].direction = gdb::Sync_direction::upload;
  new_delta();
  changed_dataset("Wells", 0, 11, {DataChangesDelta_type::inserts});
  delta_row("T_1_inserts", 1, 7, "x", "70");
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ((std::vector<std::string>{"1|a|1|1"}), current("Wells"));
}

TEST_F(Sync_delta_apply, a_snapshot_replaces_every_row_but_those_with_pending_edits)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}, {2, "b"}, {3, "c"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells"});
  now([&] { db_->open<gdb::Table>("Wells")->update(3, {{"NAME", gdb::Row_value("local")}}); });
  new_delta();
  changed_dataset("Wells", 0, 11, {DataChangesDelta_type::data});
  delta_row("T_1_data", 1, 1, "s1", "11");
  delta_row("T_1_data", 2, 3, "s3", "33");
  delta_row("T_1_data", 3, 7, "s7", "77");

  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_EQ((std::vector<std::string>{"3|local|3|3", "4|s1|11|1", "5|s7|77|7"}), current("Wells"));
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(guid(3), errors[0].global_id);
  EXPECT_EQ(3070, errors[0].error_code);
  EXPECT_EQ(4, errors[0].edit_type);
  // Nothing the snapshot did is a local edit: no deletion, no insert.
  std::shared_ptr<gdb::Table> wells = db_->open<gdb::Table>("Wells");
  const auto since = gdb::Difference_from::last_acknowledged_upload;
  EXPECT_EQ(0, wells->get_deleted_rows_count(since));
  EXPECT_EQ(0, wells->get_inserted_rows_count(since));
  EXPECT_EQ(1, wells->get_changed_rows_count(since));
}

TEST_F(Sync_delta_apply, a_delta_table_of_thirty_thousand_rows_applies_whole)
{
  create(wells("Wells"));
  gdb::Sync_replica_definition replica = store_replica({"Wells"});
  new_delta();
  changed_dataset("Wells", 0, 11, {DataChangesDelta_type::updates});
  // Unknown GlobalIDs: every row is looked up and then inserted.
  delta_->execute_sql_("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                       "30000) insert into T_1_updates (OBJECTID, NAME, GlobalID, Code) select i, "
                       "'r' || i, '{' || (20000000 + i) || '-0000-4000-8000-000000000000}', i "
                       "from n");
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ("30000", value("select count(distinct GlobalID) from Wells_evw"));
  EXPECT_EQ("30001", generator("Wells"));
  EXPECT_FALSE(has_changes("Wells"));
}

TEST_F(Sync_delta_apply, an_upload_applied_to_a_copy_leaves_both_with_the_same_rows)
{
  const auto make_replica = [&] {
    create(wells("Wells"));
    create(wells("Pumps"));
    load("Wells", {{1, "a"}, {2, "b"}, {3, "c"}});
    load("Pumps", {{5, "p"}, {6, "q"}});
    return store_replica({"Wells", "Pumps"});
  };
  const gdb::Sync_replica_definition uploaded = make_replica();
  std::shared_ptr<gdb::Database> a = db_;
  db_ = gdb::create_database(path("copy.geodatabase"));
  gdb::Sync_replica_definition copy = make_replica();
  std::shared_ptr<gdb::Database> b = db_;

  db_ = a;
  now([&] {
    std::shared_ptr<gdb::Table> wells = db_->open<gdb::Table>("Wells");
    wells->insert(row(4, "d", 40));
    wells->update(1, {{"NAME", gdb::Row_value("a2")}, {"Code", gdb::Row_value(12)}});
    wells->delete_rows({2});
    db_->open<gdb::Table>("Pumps")->delete_rows({1});
  });
  new_delta();
  for (const auto& [dataset, since] : gdb::get_sync_tables(
           db_, uploaded, gdb::Difference_from::last_acknowledged_upload, boost::none, true))
    gdb::create_delta_tables(db_, delta_, delta_catalog_, uploaded, dataset, since, false, false);

  db_ = b;
  std::vector<gdb::Sync_error> errors;
  apply(copy, errors);
  EXPECT_TRUE(errors.empty());
  for (const std::string table : {"Wells", "Pumps"}) {
    const std::string sql =
        "select GlobalID, NAME, Code, hex(SHAPE) from " + table + "_evw order by GlobalID";
    EXPECT_EQ(storage_test::rows_of(storage_test::connection_of(a).handle(), sql), rows(sql))
        << table;
  }
  EXPECT_EQ(3u, rows("select 1 from Wells_evw").size());
  db_ = a;
}

} // namespace

namespace {

class Sync_delta_apply_more : public Sync_delta_apply {};

TEST_F(Sync_delta_apply_more, a_failure_inside_a_snapshot_keeps_the_table_as_it_was)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}, {2, "b"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells"});
  db_->execute_sql_("create unique index Wells_code on Wells (Code)");
  new_delta();
  changed_dataset("Wells", 0, 11, {DataChangesDelta_type::data});
  delta_row("T_1_data", 1, 5, "s5", "50");
  delta_row("T_1_data", 2, 6, "s6", "50");
  std::vector<gdb::Sync_error> errors;
  EXPECT_ANY_THROW(apply(replica, errors));
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(guid(6), errors[0].global_id);
  EXPECT_EQ((std::vector<std::string>{"1|a|1|1", "2|b|2|2"}), current("Wells"));
  expect_ordinary_edits_count("Wells");
}

TEST_F(Sync_delta_apply_more, without_the_pending_check_the_services_rows_win)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}, {2, "b"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells"});
  now([&] {
    std::shared_ptr<gdb::Table> wells = db_->open<gdb::Table>("Wells");
    wells->update(1, {{"NAME", gdb::Row_value("local")}});
    wells->insert(row(3, "local-new", 3));
  });
  new_delta();
  const std::int64_t id = changed_dataset("Wells", 0, 11, {DataChangesDelta_type::updates});
  delta_row("T_1_updates", 1, 1, "server", "11");
  std::vector<gdb::Sync_error> errors;
  now([&] {
    gdb::copy_delta_tables(db_, replica, delta_, delta_catalog_, id, "Wells", errors, false, false);
  });
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ((std::vector<std::string>{"1|server|11|1", "2|b|2|2"}), current("Wells"));
  EXPECT_FALSE(has_changes("Wells"));
}

} // namespace

namespace {

// Delta files come from the service: a row whose GlobalID is no GUID ends
// the apply, and the caller's rollback leaves the replica as it was.
TEST_F(Sync_delta_apply_more, a_global_id_that_is_no_guid_fails_the_apply_cleanly)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells"}, gdb::Sync_model::per_layer);
  new_delta();
  changed_dataset("Wells", 0, 11, {DataChangesDelta_type::updates});
  delta_row("T_1_updates", 1, 1, "server", "11");
  delta_->execute_sql_("insert into T_1_updates (OBJECTID, NAME, GlobalID, Code) values (2, 'x', "
                       "'not a guid'' or 1=1', 2)");
  std::vector<gdb::Sync_error> errors;
  EXPECT_ANY_THROW(apply(replica, errors));
  EXPECT_EQ((std::vector<std::string>{"1|a|1|1"}), current("Wells"));
  EXPECT_FALSE(storage_test::connection_of(db_).save_clock().pinned);
}

} // namespace

namespace {

// New rows go in many at a time where the edit view carries only its own
// triggers, and one by one through the view where it carries another. Both
// ways must store the same rows and refuse the same ones in the same
// order: here 250 rows of every column kind over several statements, rows
// deleted locally (pending) among them and a row refused by a unique index
// in the middle of a statement, before one of the pending rows.
TEST_F(Sync_delta_apply_more, rows_stored_many_at_a_time_equal_those_the_edit_view_stores)
{
  const std::vector<std::string> tables = {"Typed", "Typed_view"};
  for (const std::string& table : tables) {
    gdb::Table_definition typed = typed_table(table);
    typed.set_change_tracked(true);
    create(typed);
    db_->execute_sql_("create unique index " + table + "_label on " + table + " (Label)");
    at(loaded_, [&] {
      std::shared_ptr<gdb::Table> opened = db_->open<gdb::Table>(table);
      for (int n : {1, 2, 3, 160})
        opened->insert({{"GlobalID", gdb::Row_value(guid(n))},
                        {"Label", gdb::Row_value("local " + std::to_string(n))}});
    });
    set_generator(table, 40);
  }
  // One moment for both deletions.
  now([&] {
    for (const std::string& table : tables)
      db_->open<gdb::Table>(table)->delete_rows({2, 4});
  });
  // Any other trigger on the view keeps every write going through it.
  db_->execute_sql_("create trigger Typed_view_evw_noted instead of insert on Typed_view_evw "
                    "begin select 1; end");
  gdb::Sync_replica_definition replica = store_replica(tables, gdb::Sync_model::per_layer);
  new_delta();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    changed_dataset(tables[i], static_cast<std::int64_t>(i), 11, {DataChangesDelta_type::updates},
                    gdb::DataChangesDatasets_type::table);
    delta_->execute_sql_(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 250) insert "
        "into T_" +
        std::to_string(i + 1) +
        "_updates (OBJECTID, GlobalID, Small, Medium, Large, Other, Single, Double, Stamp, "
        "Label, Bytes) select i, '{' || (10000000 + i) || '-0000-4000-8000-000000000000}', "
        "case when i % 7 = 0 then null else i - 125 end, i * 1000, i * 10000000000, "
        "case when i % 3 = 0 then null else '" +
        guid_text(5) +
        "' end, i * 0.25, i / 3.0, julianday('2024-03-01') + i / 24.0, case i when 150 then "
        "'L20' when 99 then null else 'L' || i end, case when i % 5 = 0 then null else cast('b' "
        "|| i as blob) end from n");
  }
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);

  const std::string columns =
      "OBJECTID, GlobalID, Small, Medium, Large, Other, Single, Double, Stamp, Label, hex(Bytes), "
      "typeof(Small), typeof(Single), typeof(Stamp), typeof(Bytes), gdb_from_date, gdb_to_date, "
      "gdb_archive_oid";
  const std::vector<std::string> stored =
      rows("select " + columns + " from Typed order by gdb_archive_oid");
  EXPECT_EQ(rows("select " + columns + " from Typed_view order by gdb_archive_oid"), stored);
  // 4 loaded (2 and 160 deleted, their versions kept), 1 and 3 updated (a
  // new version each), 245 new: rows 4 to 250 but the refused 150 and the
  // pending 160.
  EXPECT_EQ(4u + 2u + 245u, stored.size());
  EXPECT_EQ("245", value("select count(*) from Typed_evw where OBJECTID >= 40"));
  // Every row handed an id uses it, the refused one too; pending rows take
  // none.
  EXPECT_EQ("286", generator("Typed"));
  EXPECT_EQ(generator("Typed"), generator("Typed_view"));
  EXPECT_EQ("0", value("select count(*) from Typed_evw where GlobalID = '" + guid_text(150) + "'"));

  ASSERT_EQ(6u, errors.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const gdb::Sync_error& refused = errors[3 * i + 1];
    for (const auto& [pending, n] :
         {std::pair{&errors[3 * i], 2}, std::pair{&errors[3 * i + 2], 160}}) {
      EXPECT_EQ(tables[i], pending->table_name);
      EXPECT_EQ(guid(n), pending->global_id);
      EXPECT_EQ(3070, pending->error_code);
      EXPECT_EQ("Insert error.  There are pending edits on the feature. This feature will not "
                "be synchronized.",
                pending->description);
    }
    EXPECT_EQ(tables[i], refused.table_name);
    EXPECT_EQ(guid(150), refused.global_id);
    EXPECT_EQ(-1, refused.object_id);
    EXPECT_EQ("Insert error. UNIQUE constraint failed: " + tables[i] + ".Label",
              refused.description);
  }
  EXPECT_NE(3070, errors[1].error_code);
  EXPECT_EQ(errors[1].error_code, errors[4].error_code);
  // The applied rows are no local edits; the local deletion still is.
  for (const std::string& table : tables) {
    std::shared_ptr<gdb::Table> opened = db_->open<gdb::Table>(table);
    EXPECT_EQ(0, opened->get_inserted_rows_count(gdb::Difference_from::last_acknowledged_upload));
    EXPECT_EQ(2, opened->get_deleted_rows_count(gdb::Difference_from::last_acknowledged_upload));
  }
}

// The service may write GUIDs in any form the parser reads; the replica
// stores the braced upper-case form whether a delta row is new to a table
// with rows or to one without any (where nothing is looked up), and text
// already in that form is stored as it is.
TEST_F(Sync_delta_apply_more, guids_of_every_written_form_are_stored_braced_in_upper_case)
{
  for (const std::string table : {"Filled", "Empty"}) {
    gdb::Table_definition typed = typed_table(table);
    typed.set_change_tracked(true);
    create(typed);
  }
  at(loaded_, [&] {
    db_->open<gdb::Table>("Filled")->insert({{"GlobalID", gdb::Row_value(guid(1))}});
  });
  gdb::Sync_replica_definition replica =
      store_replica({"Filled", "Empty"}, gdb::Sync_model::per_layer);
  new_delta();
  const struct {
    const char* global_id;
    const char* other;
  } forms[] = {
      {"{abcdef01-0000-4000-8000-00000000000a}", "{abcdef02-0000-4000-8000-00000000000b}"},
      {"abcdef03-0000-4000-8000-00000000000c", "ABCDEF04-0000-4000-8000-00000000000D"},
      {"{ABCDEF05-0000-4000-8000-00000000000E}", "{ABCDEF06-0000-4000-8000-00000000000F}"}};
  for (const std::string table : {"Filled", "Empty"}) {
    const std::int64_t id =
        changed_dataset(table, table == "Filled" ? 0 : 1, 11, {DataChangesDelta_type::updates},
                        gdb::DataChangesDatasets_type::table);
    int oid = 0;
    for (const auto& form : forms)
      delta_->execute_sql_("insert into T_" + std::to_string(id) +
                           "_updates (OBJECTID, GlobalID, Other) values (" + std::to_string(++oid) +
                           ", '" + form.global_id + "', '" + form.other + "')");
  }
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_TRUE(errors.empty());
  const std::vector<std::string> expected = {
      "{ABCDEF01-0000-4000-8000-00000000000A}|{ABCDEF02-0000-4000-8000-00000000000B}",
      "{ABCDEF03-0000-4000-8000-00000000000C}|{ABCDEF04-0000-4000-8000-00000000000D}",
      "{ABCDEF05-0000-4000-8000-00000000000E}|{ABCDEF06-0000-4000-8000-00000000000F}"};
  EXPECT_EQ(expected, rows("select GlobalID, Other from Empty_evw order by OBJECTID"));
  EXPECT_EQ(expected,
            rows("select GlobalID, Other from Filled_evw where OBJECTID > 1 order by OBJECTID"));
}

// A table whose rows were all deleted locally holds no current row, yet
// the deletions are pending: the service's rows for them are refused and
// reported, while a row new to the table goes in.
TEST_F(Sync_delta_apply_more, a_table_emptied_by_local_deletions_still_refuses_their_rows)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}, {2, "b"}});
  gdb::Sync_replica_definition replica = store_replica({"Wells"});
  now([&] { db_->open<gdb::Table>("Wells")->delete_rows({1, 2}); });
  new_delta();
  changed_dataset("Wells", 0, 11, {DataChangesDelta_type::updates});
  delta_row("T_1_updates", 1, 1, "a-server", "11");
  delta_row("T_1_updates", 7, 7, "new", "70");
  delta_row("T_1_updates", 2, 2, "b-server", "22");

  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_EQ((std::vector<std::string>{"3|new|70|7"}), current("Wells"));
  ASSERT_EQ(2u, errors.size());
  for (std::size_t i = 0; i < errors.size(); ++i) {
    // In the delta's order, the new row between them.
    EXPECT_EQ(guid(static_cast<int>(i) + 1), errors[i].global_id);
    EXPECT_EQ(3070, errors[i].error_code);
    EXPECT_EQ(2, errors[i].edit_type);
    EXPECT_EQ("Insert error.  There are pending edits on the feature. This feature will not be "
              "synchronized.",
              errors[i].description);
  }
  std::shared_ptr<gdb::Table> wells = db_->open<gdb::Table>("Wells");
  EXPECT_EQ(2, wells->get_deleted_rows_count(gdb::Difference_from::last_acknowledged_upload));
  EXPECT_EQ(0, wells->get_inserted_rows_count(gdb::Difference_from::last_acknowledged_upload));
}

// Without going on after a failure, the rows before the refused one are
// stored, the rows after it are not, and its error is the only one.
TEST_F(Sync_delta_apply_more, a_refused_row_in_the_middle_of_a_statement_ends_the_copy_there)
{
  gdb::Table_definition typed = typed_table("Typed");
  typed.set_change_tracked(true);
  create(typed);
  db_->execute_sql_("create unique index Typed_label on Typed (Label)");
  gdb::Sync_replica_definition replica = store_replica({"Typed"});
  new_delta();
  const std::int64_t id = changed_dataset("Typed", 0, 11, {DataChangesDelta_type::inserts},
                                          gdb::DataChangesDatasets_type::table);
  delta_->execute_sql_(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 250) insert into "
      "T_1_inserts (OBJECTID, GlobalID, Label) select i, '{' || (10000000 + i) || "
      "'-0000-4000-8000-000000000000}', case i when 130 then 'L7' else 'L' || i end from n");
  std::vector<gdb::Sync_error> errors;
  std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
  transaction->start();
  EXPECT_ANY_THROW(gdb::copy_delta_tables(db_, replica, delta_, delta_catalog_, id, "Typed", errors,
                                          false, true));
  EXPECT_EQ("129", value("select count(*) from Typed_evw"));
  EXPECT_EQ("L129", value("select Label from Typed_evw order by OBJECTID desc limit 1"));
  transaction->abort();
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(guid(130), errors[0].global_id);
  EXPECT_EQ("Insert error. UNIQUE constraint failed: Typed.Label", errors[0].description);
}

// New rows of a table without pending edits are stored in one statement,
// whether the table holds no row (nothing is looked up) or rows the delta
// updates (those are passed over). What each field's value becomes must be
// what the edit view stores for the same row: integers wrapped to their
// width, single floats rounded, GUIDs of any written form braced, dates to
// whole milliseconds, empty blobs NULL, empty texts and zeros kept apart
// from NULL, and the ids and versions numbered in the delta's order.
TEST_F(Sync_delta_apply_more, new_rows_stored_in_one_statement_equal_those_the_edit_view_stores)
{
  const std::vector<std::string> tables = {"Empty", "Empty_view", "Filled", "Filled_view"};
  for (const std::string& table : tables) {
    gdb::Table_definition typed = typed_table(table);
    typed.set_change_tracked(true);
    create(typed);
    set_generator(table, 30);
  }
  at(loaded_, [&] {
    for (const std::string table : {"Filled", "Filled_view"}) {
      std::shared_ptr<gdb::Table> opened = db_->open<gdb::Table>(table);
      for (int n : {3, 6, 9})
        opened->insert({{"GlobalID", gdb::Row_value(guid(n))},
                        {"Label", gdb::Row_value("local " + std::to_string(n))}});
    }
  });
  for (const std::string table : {"Empty_view", "Filled_view"})
    db_->execute_sql_("create trigger " + table + "_evw_noted instead of insert on " + table +
                      "_evw begin select 1; end");
  gdb::Sync_replica_definition replica = store_replica(tables, gdb::Sync_model::per_layer);
  new_delta();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    changed_dataset(tables[i], static_cast<std::int64_t>(i), 11,
                    {i < 2 ? DataChangesDelta_type::inserts : DataChangesDelta_type::updates},
                    gdb::DataChangesDatasets_type::table);
    // Delta ids out of order and apart; the replica's follow the rowids.
    delta_->execute_sql_(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 40) insert "
        "into T_" +
        std::to_string(i + 1) + (i < 2 ? "_inserts" : "_updates") +
        " (OBJECTID, GlobalID, Small, Medium, Large, Other, Single, Double, Stamp, Label, Bytes) "
        "select 1000 - 7 * i, case i % 3 when 0 then '{' || (10000000 + i) || "
        "'-0000-4000-8000-000000000000}' when 1 then lower('{' || (10000000 + i) || "
        "'-0000-4000-8000-00000000000A}') else (10000000 + i) || '-0000-4000-8000-00000000000B' "
        "end, case i % 4 when 0 then null when 1 then 0 else i * 40000 - 70000 end, case i % 5 "
        "when 0 then null when 1 then 0 when 2 then i * 3000000000 else i - 20 end, case when i % "
        "6 = 0 then null else i * 10000000000 - 7 end, case i % 4 when 0 then null when 1 then "
        "'abcdef01-0000-4000-8000-00000000000c' else '{ABCDEF02-0000-4000-8000-00000000000D}' "
        "end, case when i % 7 = 0 then null else i / 3.0 end, case i % 3 when 0 then null when 1 "
        "then 0.0 else i / 7.0 end, case when i % 8 = 0 then null else julianday('2024-03-01') + "
        "i / 7.0 end, case i % 5 when 0 then null when 1 then '' else 'L' || i end, case i % 4 "
        "when 0 then null when 1 then x'' else cast('b' || i as blob) end from n");
  }
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);
  EXPECT_TRUE(errors.empty());

  const std::string columns =
      "OBJECTID, GlobalID, Small, Medium, Large, Other, Single, Double, Stamp, Label, hex(Bytes), "
      "typeof(Small), typeof(Medium), typeof(Single), typeof(Double), typeof(Stamp), "
      "typeof(Label), typeof(Bytes), gdb_from_date, gdb_to_date, gdb_archive_oid";
  for (const std::string table : {"Empty", "Filled"}) {
    const std::vector<std::string> stored =
        rows("select " + columns + " from " + table + " order by gdb_archive_oid");
    EXPECT_EQ(rows("select " + columns + " from " + table + "_view order by gdb_archive_oid"),
              stored)
        << table;
    EXPECT_EQ(generator(table + "_view"), generator(table)) << table;
    EXPECT_EQ(value("select seq from sqlite_sequence where name = '" + table + "_view'"),
              value("select seq from sqlite_sequence where name = '" + table + "'"))
        << table;
  }
  // The empty table takes all 40 from id 30 on; the filled one holds its
  // three loaded rows (30 to 32, updated in place) and the 37 new ones.
  for (const std::string table : {"Empty", "Filled"})
    EXPECT_EQ("40|30|69", value("select count(*) || '|' || min(OBJECTID) || '|' || max(OBJECTID) "
                                "from " +
                                table + "_evw"))
        << table;
  EXPECT_EQ("70", generator("Empty"));
  for (const std::string& table : tables)
    EXPECT_EQ(0, db_->open<gdb::Table>(table)->get_inserted_rows_count(
                     gdb::Difference_from::last_acknowledged_upload))
        << table;
}

// Updated rows of a tracked table are stored by the table's own version
// statements, not by the edit view's trigger; a twin whose view carries
// one more trigger goes the view's way. The two must store the same
// versions and report the same errors: a row updated by two delta tables
// in one apply (the second version replaces the first's of the same
// moment), NULLs over values and a row a trigger of the table refuses
// (its old version stays current).
TEST_F(Sync_delta_apply_more, updated_rows_stored_directly_equal_those_the_edit_view_stores)
{
  const std::vector<std::string> tables = {"Direct", "Direct_view"};
  for (const std::string& table : tables) {
    gdb::Table_definition typed = typed_table(table);
    typed.set_change_tracked(true);
    create(typed);
    db_->execute_sql_("create trigger " + table + "_refused before insert on " + table +
                      " when new.Label = 'refused' begin select raise(abort, 'refused'); end");
  }
  at(loaded_, [&] {
    for (const std::string& table : tables) {
      std::shared_ptr<gdb::Table> opened = db_->open<gdb::Table>(table);
      for (int n = 1; n <= 7; ++n)
        opened->insert({{"GlobalID", gdb::Row_value(guid(n))},
                        {"Medium", gdb::Row_value(n)},
                        {"Double", gdb::Row_value(n / 4.0)},
                        {"Label", gdb::Row_value("local " + std::to_string(n))}});
    }
  });
  db_->execute_sql_("create trigger Direct_view_evw_noted instead of insert on Direct_view_evw "
                    "begin select 1; end");
  gdb::Sync_replica_definition replica = store_replica(tables, gdb::Sync_model::per_layer);
  new_delta();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    changed_dataset(tables[i], static_cast<std::int64_t>(i), 11,
                    {DataChangesDelta_type::inserts, DataChangesDelta_type::updates},
                    gdb::DataChangesDatasets_type::table);
    const std::string prefix = "T_" + std::to_string(i + 1);
    // Every loaded row once, NULLs in turn, 5 refused; 2 and 3 again.
    delta_->execute_sql_(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 7) insert into " +
        prefix +
        "_inserts (OBJECTID, GlobalID, Small, Medium, Double, Stamp, Label, Bytes) select 100 + "
        "i, '{' || (10000000 + i) || '-0000-4000-8000-000000000000}', case when i % 2 = 0 then "
        "null else i * 40000 end, i * 3000000000, case when i % 3 = 0 then null else i / 3.0 "
        "end, julianday('2024-03-01') + i / 7.0, case i when 5 then 'refused' when 4 then null "
        "else 'first ' || i end, case i % 3 when 1 then x'' when 2 then cast('b' || i as blob) "
        "end from n");
    delta_->execute_sql_(
        "insert into " + prefix + "_updates (OBJECTID, GlobalID, Small, Label) values (200, '" +
        guid_text(2) + "', 7, 'second 2'), (201, '" + guid_text(3) + "', null, null)");
  }
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);

  const std::string columns =
      "OBJECTID, GlobalID, Small, Medium, Large, Other, Single, Double, Stamp, Label, hex(Bytes), "
      "typeof(Small), typeof(Double), typeof(Label), typeof(Bytes), gdb_from_date, gdb_to_date, "
      "gdb_archive_oid";
  const std::vector<std::string> stored =
      rows("select " + columns + " from Direct order by gdb_archive_oid");
  EXPECT_EQ(rows("select " + columns + " from Direct_view order by gdb_archive_oid"), stored);
  EXPECT_EQ(value("select seq from sqlite_sequence where name = 'Direct_view'"),
            value("select seq from sqlite_sequence where name = 'Direct'"));
  EXPECT_EQ(generator("Direct_view"), generator("Direct"));
  // 7 loaded versions, 6 of them ended by a new one (all but the refused
  // 5), and 2 and 3 stored again at the same moment in place of their
  // first new ones: 7 + 6.
  EXPECT_EQ(13u, stored.size());
  for (const std::string& table : tables) {
    // Small wraps at 16 bits.
    EXPECT_EQ((std::vector<std::string>{"1|first 1|-25536", "2|second 2|7", "3||", "4||",
                                        "5|local 5|", "6|first 6|", "7|first 7|17856"}),
              rows("select OBJECTID, Label, Small from " + table + "_evw order by OBJECTID"))
        << table;
    EXPECT_EQ("1", value("select count(*) from " + table + " where OBJECTID = 5")) << table;
    EXPECT_EQ(0, db_->open<gdb::Table>(table)->get_changed_rows_count(
                     gdb::Difference_from::last_acknowledged_upload))
        << table;
  }
  // The refused row, in both tables alike.
  ASSERT_EQ(2u, errors.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(tables[i], errors[i].table_name);
    EXPECT_EQ(guid(5), errors[i].global_id);
    EXPECT_EQ(5, errors[i].object_id);
    EXPECT_EQ("Update failure. refused", errors[i].description);
  }
  EXPECT_EQ(errors[0].error_code, errors[1].error_code);
  EXPECT_EQ(errors[0].description, errors[1].description);
}

// Each refused update is told with the words of the step that refused it,
// whichever of the table's version statements ran last for another row: 5's
// new version is refused, then the end of 6's old version, then nothing of
// 7. The twin whose view carries one more trigger goes the view's way and
// must tell the same.
TEST_F(Sync_delta_apply_more, each_refused_update_is_told_with_its_own_words)
{
  const std::vector<std::string> tables = {"Direct", "Direct_view"};
  for (const std::string& table : tables) {
    gdb::Table_definition typed = typed_table(table);
    typed.set_change_tracked(true);
    create(typed);
    db_->execute_sql_("create trigger " + table + "_refused before insert on " + table +
                      " when new.Label = 'refused' begin select raise(abort, 'refused'); end");
    db_->execute_sql_("create trigger " + table + "_kept before update on " + table +
                      " when old.Label = 'local 6' begin select raise(abort, 'kept ''6'' "
                      "\xC3\xA5 l\xC3\xA4nge'); end");
  }
  at(loaded_, [&] {
    for (const std::string& table : tables) {
      std::shared_ptr<gdb::Table> opened = db_->open<gdb::Table>(table);
      for (int n = 5; n <= 7; ++n)
        opened->insert({{"GlobalID", gdb::Row_value(guid(n))},
                        {"Label", gdb::Row_value("local " + std::to_string(n))}});
    }
  });
  db_->execute_sql_("create trigger Direct_view_evw_noted instead of insert on Direct_view_evw "
                    "begin select 1; end");
  gdb::Sync_replica_definition replica = store_replica(tables, gdb::Sync_model::per_layer);
  new_delta();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    changed_dataset(tables[i], static_cast<std::int64_t>(i), 11, {DataChangesDelta_type::updates},
                    gdb::DataChangesDatasets_type::table);
    delta_->execute_sql_("insert into T_" + std::to_string(i + 1) +
                         "_updates (OBJECTID, GlobalID, Label) values (200, '" + guid_text(5) +
                         "', 'refused'), (201, '" + guid_text(6) + "', 'new 6'), (202, '" +
                         guid_text(7) + "', 'new 7')");
  }
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);

  ASSERT_EQ(4u, errors.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(tables[i]);
    EXPECT_EQ(guid(5), errors[2 * i].global_id);
    EXPECT_EQ("Update failure. refused", errors[2 * i].description);
    EXPECT_EQ(guid(6), errors[2 * i + 1].global_id);
    EXPECT_EQ("Update failure. kept '6' \xC3\xA5 l\xC3\xA4nge", errors[2 * i + 1].description);
    EXPECT_EQ((std::vector<std::string>{"1|local 5", "2|local 6", "3|new 7"}),
              rows("select OBJECTID, Label from " + tables[i] + "_evw order by OBJECTID"));
  }
}

// A trigger that fails a new row with RAISE(FAIL) keeps what its statement
// stored before it: the copy must not store those rows again, nor tell them
// refused as repeats of themselves. Only the failed row is an error, and
// every other row is stored once, whether the rows go in by the table's
// own statements or through its edit view.
TEST_F(Sync_delta_apply_more, a_new_row_a_trigger_fails_leaves_the_others_stored_once)
{
  const std::vector<std::string> tables = {"Direct", "Direct_view"};
  for (const std::string& table : tables) {
    gdb::Table_definition typed = typed_table(table);
    typed.set_change_tracked(true);
    create(typed);
    db_->execute_sql_("create trigger " + table + "_refused before insert on " + table +
                      " when new.Label = 'refused' begin select raise(fail, 'refused'); end");
  }
  db_->execute_sql_("create trigger Direct_view_evw_noted instead of insert on Direct_view_evw "
                    "begin select 1; end");
  gdb::Sync_replica_definition replica = store_replica(tables, gdb::Sync_model::per_layer);
  new_delta();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    changed_dataset(tables[i], static_cast<std::int64_t>(i), 11, {DataChangesDelta_type::inserts},
                    gdb::DataChangesDatasets_type::table);
    delta_->execute_sql_("insert into T_" + std::to_string(i + 1) +
                         "_inserts (OBJECTID, GlobalID, Label) values (100, '" + guid_text(21) +
                         "', 'first'), (101, '" + guid_text(22) + "', 'second'), (102, '" +
                         guid_text(23) + "', 'refused'), (103, '" + guid_text(24) + "', 'fourth')");
  }
  std::vector<gdb::Sync_error> errors;
  apply(replica, errors);

  ASSERT_EQ(tables.size(), errors.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(tables[i]);
    EXPECT_EQ(guid(23), errors[i].global_id);
    EXPECT_EQ("Insert error. refused", errors[i].description);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "fourth"}),
              rows("select Label from " + tables[i] + " order by OBJECTID"));
  }
}

} // namespace
