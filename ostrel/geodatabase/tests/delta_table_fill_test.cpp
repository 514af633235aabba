// An upload's delta tables filled inside SQLite (a delta file beside a
// replica outside a transaction) against the row copy (a delta in memory):
// the same rows with the same stored values and types, also where the
// replica holds values the value layer rewrites (integers out of range,
// floats of double precision, GUIDs in other spellings, dates finer than a
// millisecond, empty blobs, the anonymous editor); and a write refused part
// way through leaves the replica as it was and no delta file behind. Every
// kind of row history finds the same kinds of change either way.
#include "sync_exchange_fixture.h"

#include "delta_table_fill.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/geodatabase_exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace sync_test;

namespace {

class Delta_table_fill : public Sync_exchange_test {
protected:
  // Every kind of column the fill converts, a point SHAPE in WGS 84, a
  // field named Group and editor tracking.
  static gdb::Table_definition gauges()
  {
    gdb::Table_definition definition = typed_table("Gauges");
    definition.add_field(
        gdb::Field_definition("SHAPE", Wexo_ostrel::Geometry::Geometry::enum_point, 4326),
        gdb::Create_option::fail_existing);
    // A name that is an SQL word.
    definition.add_field(
        gdb::Field_definition("Group", gdb::Value_type::text, gdb::Field_definition::nullable, 20),
        gdb::Create_option::fail_existing);
    definition.enable_editor_tracking("Creator", "Created", "Editor", "Edited");
    definition.set_change_tracked(true);
    return definition;
  }

  // Rows written by SQL through the edit view, values as given.
  void insert(const std::string& values)
  {
    db_->execute_sql_("insert into Gauges_evw (OBJECTID, GlobalID, Small, Medium, Large, Other, "
                      "Single, Double, Stamp, Label, Bytes, Editor) values " +
                      values);
  }

  // Rows 1 to 3 before the acknowledged upload; after it row 1 updated,
  // row 2 deleted and rows 4 to 7 inserted, most with values the value
  // layer reads back otherwise.
  gdb::Sync_replica_definition edited_replica()
  {
    create(gauges());
    at(loaded_, [&] {
      insert("(1, '" + guid_text(1) +
             "', 1, 1, 1, NULL, 0.5, 1.5, 2460371.0, 'a', x'01', 'x'), "
             "(2, '" +
             guid_text(2) +
             "', 2, 2, 2, NULL, 0.5, 2.5, 2460371.0, 'b', x'02', 'x'), "
             "(3, '" +
             guid_text(3) + "', 3, 3, 3, NULL, 0.5, 3.5, 2460371.0, 'c', x'03', 'x')");
    });
    const gdb::Sync_replica_definition replica = store_replica({"Gauges"});
    now([&] {
      db_->execute_sql_(
          "update Gauges_evw set Small = 70000, Single = 0.1, Editor = 'WEXO_ANONYMOUS' "
          "where OBJECTID = 1");
      db_->execute_sql_("delete from Gauges_evw where OBJECTID = 2");
      insert("(4, lower('{ABCDEF01-0000-4000-8000-000000000004}'), -40000, 4294967297, 2.75, "
             "'a0b1c2d3-e4f5-4061-8293-a4b5c6d7e8f9', 0.1, 3, "
             "2460371.123456789, 42, x'', 'Wexo_Anonymous'), "
             "(5, '" +
             guid_text(5) +
             "', 1.5, 2.5, '12', '{A0B1C2D3-E4F5-4061-8293-A4B5C6D7E8F9}', '0.25', '7', "
             "'2024-03-01', x'41', 'text', 'someone'), "
             "(6, '" +
             guid_text(6) +
             "', 'abc', 'abc', 'abc', NULL, 'abc', 'abc', NULL, NULL, NULL, NULL), "
             "(7, '" +
             guid_text(7) + "', NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', NULL, '')");
      // Shapes come through the value layer.
      std::shared_ptr<gdb::Table> table = db_->open<gdb::Table>("Gauges");
      for (int n : {10, 11})
        table->insert({{"GlobalID", gdb::Row_value(guid(n))},
                       {"Label", gdb::Row_value(std::string("shaped"))},
                       {"Group", gdb::Row_value(std::string("g") + std::to_string(n))},
                       {"SHAPE", gdb::Row_value(std::shared_ptr<Wexo_ostrel::Geometry::Geometry>(
                                     std::make_shared<Wexo_ostrel::Geometry::Point>(n + 0.123456789,
                                                                                    -n / 3.0)))}});
    });
    return replica;
  }

  // Every row of every delta table, each value quoted with its type.
  std::vector<std::string> delta_contents() const
  {
    std::vector<std::string> contents;
    for (const std::string& table :
         delta_rows("select name from sqlite_master where type = 'table' and name like 'T\\_%' "
                    "escape '\\' order by name")) {
      std::string values;
      for (const std::string& column :
           delta_rows("select name from pragma_table_info('" + table + "') order by cid"))
        values += (values.empty() ? "" : " || '|' || ") + std::string("quote(\"") + column +
                  "\") || ' ' || typeof(\"" + column + "\")";
      contents.push_back(table);
      for (const std::string& row :
           delta_rows("select " + values + " from \"" + table + "\" order by rowid"))
        contents.push_back(row);
    }
    return contents;
  }

  // A delta with its system tables in the given database.
  void new_delta_in(std::shared_ptr<gdb::Database> delta)
  {
    delta_ = std::move(delta);
    delta_catalog_ = std::make_unique<gdb::Catalog_delta_dataset>();
    delta_catalog_->create_delta_dataset_tables(delta_);
    delta_catalog_->create_data_changes_item(replica_id(), 9);
  }

  std::string value_in_delta(const std::string& sql) const
  {
    const std::vector<std::string> found = delta_rows(sql);
    return found.size() == 1 ? found.front() : "";
  }

  gdb::Sync_replica_definition stored_replica()
  {
    gdb::Sync_replica_definition replica;
    db_->get_sync_replica_definition_(replica);
    return replica;
  }
};

TEST_F(Delta_table_fill, rows_filled_in_sql_equal_the_row_copy_value_for_value)
{
  const gdb::Sync_replica_definition replica = edited_replica();

  new_delta("set_wise.geodatabase");
  ASSERT_TRUE(gdb::Delta_table_fill::possible(*db_, *delta_));
  gdb::create_delta_tables(db_, delta_, delta_catalog_, replica, replica.sync_datasets[0],
                           acknowledged_, false, false);
  const std::vector<std::string> set_wise = delta_contents();

  new_delta_in(gdb::create_memory_database());
  ASSERT_FALSE(gdb::Delta_table_fill::possible(*db_, *delta_));
  gdb::create_delta_tables(db_, delta_, delta_catalog_, replica, replica.sync_datasets[0],
                           acknowledged_, false, false);
  const std::vector<std::string> row_copy = delta_contents();

  EXPECT_EQ(row_copy, set_wise);
  EXPECT_EQ("2", value_in_delta("select count(*) from T_1_inserts where SHAPE is not null"));
  // The cases did reach the conversions: three kinds of change, row 4's
  // 16-bit value wrapped, its GUIDs braced in capitals, its single float
  // rounded and its empty blob and anonymous editor gone.
  EXPECT_EQ((std::vector<std::string>{"T_1_deletes", "T_1_inserts", "T_1_updates"}),
            delta_rows("select name from sqlite_master where type = 'table' and name like "
                       "'T\\_%' escape '\\' order by name"));
  EXPECT_EQ((std::vector<std::string>{"4464|integer|" + guid_text(1) + "|"}),
            delta_rows("select Small, typeof(Small), GlobalID, Editor from T_1_updates"));
  EXPECT_EQ(
      (std::vector<std::string>{"25536|1|2|{ABCDEF01-0000-4000-8000-000000000004}|"
                                "{A0B1C2D3-E4F5-4061-8293-A4B5C6D7E8F9}|0.100000001490116|1|"}),
      delta_rows("select Small, Medium, Large, GlobalID, Other, Single, Bytes is null, "
                 "Editor from T_1_inserts where OBJECTID = 4"));
}

// Inside a transaction of either connection the rows go row by row, with
// the same result; the replica's transaction still sees its own edits.
TEST_F(Delta_table_fill, a_transaction_on_either_side_leaves_the_work_to_the_row_copy)
{
  const gdb::Sync_replica_definition replica = edited_replica();
  new_delta("set_wise.geodatabase");
  ASSERT_TRUE(gdb::Delta_table_fill::possible(*db_, *delta_));
  {
    std::unique_ptr<gdb::Transaction> delta_transaction = delta_->create_transaction();
    delta_transaction->start();
    EXPECT_FALSE(gdb::Delta_table_fill::possible(*db_, *delta_));
    delta_transaction->abort();
  }
  gdb::create_delta_tables(db_, delta_, delta_catalog_, replica, replica.sync_datasets[0],
                           acknowledged_, false, false);
  const std::vector<std::string> set_wise = delta_contents();

  new_delta("in_a_transaction.geodatabase");
  std::unique_ptr<gdb::Transaction> transaction = db_->create_transaction();
  transaction->start();
  EXPECT_FALSE(gdb::Delta_table_fill::possible(*db_, *delta_));
  db_->execute_sql_("update Gauges_evw set Label = 'unsaved' where OBJECTID = 3");
  gdb::create_delta_tables(db_, delta_, delta_catalog_, replica, replica.sync_datasets[0],
                           acknowledged_, false, false);
  transaction->abort();
  std::vector<std::string> in_transaction = delta_contents();
  // Row 3, updated in the open transaction, is the one difference.
  ASSERT_EQ(set_wise.size() + 1, in_transaction.size());
  EXPECT_EQ(1,
            std::count_if(in_transaction.begin(), in_transaction.end(), [](const std::string& row) {
              return row.find("'unsaved'") != std::string::npos;
            }));
}

// Each history of a row against the moment: the set-wise fill finds the
// same kinds of change with the same rows as the change cursors behind the
// row copy, and the queries that stop at their first row answer, kind by
// kind, as the change queries do. Times are minutes before now (0: now;
// 60: the acknowledged upload itself); each step is a transaction of its
// own.
TEST_F(Delta_table_fill, every_row_history_gives_the_kinds_the_change_cursors_find)
{
  using Type = gdb::Difference_cursor::Difference_type;
  struct Step {
    int minutes_ago;
    const char* sql;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> tables;
  } cases[] = {
      {"only new rows, one of them gone again",
       {{30, "insert into W_evw (OBJECTID, GlobalID, Code) values (1, 'G1', 1), (2, 'G2', 2), "
             "(3, 'G3', 3)"},
        {0, "delete from W_evw where OBJECTID = 3"}},
       {"T_1_inserts"}},
      {"a new row beside old ones, one old row updated",
       {{120, "insert into W_evw (OBJECTID, GlobalID, Code) values (1, 'G1', 1), (2, 'G2', 2)"},
        {0, "insert into W_evw (OBJECTID, GlobalID, Code) values (3, 'G3', 3)"},
        {0, "update W_evw set Code = 20 where OBJECTID = 2"}},
       {"T_1_inserts", "T_1_updates"}},
      {"an old row deleted",
       {{120, "insert into W_evw (OBJECTID, GlobalID, Code) values (1, 'G1', 1), (2, 'G2', 2)"},
        {0, "delete from W_evw where OBJECTID = 1"}},
       {"T_1_deletes"}},
      {"an old row updated, later deleted",
       {{120, "insert into W_evw (OBJECTID, GlobalID, Code) values (1, 'G1', 1), (2, 'G2', 2)"},
        {30, "update W_evw set Code = 10 where OBJECTID = 1"},
        {0, "delete from W_evw where OBJECTID = 1"}},
       {"T_1_deletes"}},
      {"a deleted row's id taken again and deleted",
       {{150, "insert into W_evw (OBJECTID, GlobalID, Code) values (1, 'G1', 1), (5, 'G5', 5)"},
        {120, "delete from W_evw where OBJECTID = 5"},
        {30, "insert into W_evw (OBJECTID, GlobalID, Code) values (5, 'G6', 6)"},
        {0, "delete from W_evw where OBJECTID = 5"}},
       {"T_1_deletes"}},
      {"deletions after every history in one table",
       {{150, "insert into W_evw (OBJECTID, GlobalID, Code) values (1, 'G1', 1), (2, 'G2', 2), "
              "(3, 'G3', 3), (5, 'G5', 5)"},
        {120, "delete from W_evw where OBJECTID = 3"},
        {30, "update W_evw set Code = 20 where OBJECTID = 2"},
        {30, "insert into W_evw (OBJECTID, GlobalID, Code) values (3, 'G7', 7), (4, 'G4', 4)"},
        {0, "delete from W_evw where OBJECTID <= 4"}},
       {"T_1_deletes"}},
      {"edits before the moment only",
       {{150, "insert into W_evw (OBJECTID, GlobalID, Code) values (1, 'G1', 1), (2, 'G2', 2), "
              "(3, 'G3', 3)"},
        {120, "update W_evw set Code = 10 where OBJECTID = 1"},
        {120, "delete from W_evw where OBJECTID = 2"}},
       {}},
      {"a row begun at the moment itself, updated",
       {{60, "insert into W_evw (OBJECTID, GlobalID, Code) values (1, 'G1', 1)"},
        {0, "update W_evw set Code = 10 where OBJECTID = 1"}},
       {"T_1_updates"}},
      // Written past the edit view: a current row without a begin date
      // was never inserted after the moment, though no version began by it.
      {"new rows beside a current row without a begin date",
       {{30, "insert into W_evw (OBJECTID, GlobalID, Code) values (1, 'G1', 1), (2, 'G2', 2)"},
        {0, "update W_table set gdb_from_date = NULL where OBJECTID = 2"}},
       {"T_1_inserts"}},
  };
  int table = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "W" + std::to_string(++table);
    create(wells(name));
    for (const Step& step : c.steps) {
      std::string sql = step.sql;
      for (std::size_t at = sql.find("W_evw"); at != std::string::npos; at = sql.find("W_evw"))
        sql.replace(at, 1, name);
      for (std::size_t at = sql.find("W_table"); at != std::string::npos; at = sql.find("W_table"))
        sql.replace(at, 7, name);
      for (std::size_t at = sql.find("'G"); at != std::string::npos; at = sql.find("'G", at))
        sql.replace(at + 1, 2, guid_text(sql[at + 2] - '0'));
      const auto edit = [&] { db_->execute_sql_(sql); };
      if (step.minutes_ago == 0)
        now(edit);
      else if (step.minutes_ago == 60)
        at(acknowledged_, edit);
      else
        at(minutes_ago(step.minutes_ago), edit);
    }
    std::shared_ptr<gdb::Table> opened = db_->open<gdb::Table>(name);
    bool changed = false;
    for (Type type : {Type::inserts, Type::updates, Type::deletes}) {
      int parameters = 0;
      const std::string found = opened->change_found_sql_(type, parameters);
      const bool expected =
          gdb::get_table_has_changed(db_, opened->describe(), type, acknowledged_);
      EXPECT_EQ(expected, gdb::change_query_finds_row(db_, found, parameters, acknowledged_))
          << static_cast<int>(type);
      changed = changed || expected;
    }
    EXPECT_EQ(changed, opened->has_changes(gdb::Difference_from::given_moment, acknowledged_));

    gdb::Sync_replica_definition replica;
    replica.replica_id = replica_id();
    gdb::Sync_dataset_definition dataset;
    dataset.set_name(name);
    dataset.dataset_type = gdb::dataset_type_feature_class;

    new_delta("history_" + std::to_string(table) + ".geodatabase");
    ASSERT_TRUE(gdb::Delta_table_fill::possible(*db_, *delta_));
    gdb::create_delta_tables(db_, delta_, delta_catalog_, replica, dataset, acknowledged_, false,
                             false);
    const std::vector<std::string> set_wise = delta_contents();
    EXPECT_EQ(c.tables, delta_rows("select name from sqlite_master where type = 'table' and name "
                                   "like 'T\\_%' escape '\\' order by name"));
    // As many rows of each kind as the counting queries find.
    const auto rows_of_kind = [&](const std::string& kind) {
      const bool made =
          std::find(c.tables.begin(), c.tables.end(), "T_1_" + kind) != c.tables.end();
      return made ? std::stoll(value_in_delta("select count(*) from T_1_" + kind)) : 0LL;
    };
    const auto from = gdb::Difference_from::given_moment;
    EXPECT_EQ(opened->get_inserted_rows_count(from, acknowledged_), rows_of_kind("inserts"));
    EXPECT_EQ(opened->get_changed_rows_count(from, acknowledged_), rows_of_kind("updates"));
    EXPECT_EQ(opened->get_deleted_rows_count(from, acknowledged_), rows_of_kind("deletes"));

    new_delta_in(gdb::create_memory_database());
    gdb::create_delta_tables(db_, delta_, delta_catalog_, replica, dataset, acknowledged_, false,
                             false);
    EXPECT_EQ(delta_contents(), set_wise);
  }
}

// A value the delta cannot take (a GUID that is none; two GlobalIDs that
// are one in capitals, refused by the delta's unique index at the second
// row), or the replica refusing the new upload generation once the delta
// is written: the upload fails in the file and in memory alike, the
// replica keeps its rows and upload generation, and no delta file stays.
TEST_F(Delta_table_fill, a_write_refused_part_way_leaves_the_replica_and_no_file)
{
  const struct {
    const char* name;
    const char* rows;
    const char* refused;
  } cases[] = {
      {"not a GUID",
       "(8, '{10000008-0000-4000-8000-000000000000}', NULL, NULL, NULL, 'not a guid', NULL, NULL, "
       "NULL, NULL, NULL, NULL)",
       nullptr},
      {"one GlobalID twice",
       "(8, '{abcdef08-0000-4000-8000-000000000000}', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
       "NULL, NULL, NULL), (9, '{ABCDEF08-0000-4000-8000-000000000000}', NULL, NULL, NULL, NULL, "
       "NULL, NULL, NULL, NULL, NULL, NULL)",
       nullptr},
      {"the replica's upload generation",
       "(8, '{10000008-0000-4000-8000-000000000000}', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
       "NULL, NULL, NULL)",
       "update on GDB_Items"},
  };
  edited_replica();
  const std::string file = path("refused.geodatabase");
  const auto source = [&] {
    std::vector<std::string> state = rows("select OBJECTID || '|' || GlobalID || '|' || "
                                          "gdb_from_date || '|' || gdb_to_date from Gauges "
                                          "order by gdb_archive_oid");
    state.push_back(std::to_string(stored_replica().replica_client_upload_gen));
    return state;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    now([&] { insert(c.rows); });
    if (c.refused != nullptr)
      db_->execute_sql_(std::string("create temp trigger injected before ") + c.refused +
                        " begin select raise(abort, 'injected'); end");
    const std::vector<std::string> before = source();
    EXPECT_ANY_THROW(db_->create_delta_database(file, gdb::Create_option::fail_existing, false));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(before, source());
    EXPECT_ANY_THROW(db_->create_delta_database(true, false));
    EXPECT_EQ(before, source());
    if (c.refused != nullptr)
      db_->execute_sql_("drop trigger injected");
    now([&] { db_->execute_sql_("delete from Gauges_evw where OBJECTID >= 8"); });
  }
  // Without the refused rows the same upload goes through.
  const std::int64_t previous = stored_replica().replica_client_upload_gen;
  const std::shared_ptr<gdb::Database> delta =
      db_->create_delta_database(file, gdb::Create_option::fail_existing, false);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(stored_replica().replica_client_upload_gen, previous);
}

} // namespace
