// Change tracking on real files: the stored view and trigger texts against
// tests/data/change_tracking_schema.txt (make_change_tracking_schema.py),
// row versions written through the edit view in transactions whose moments
// are pinned as the data-access layer pins them, the change queries, and
// the refresh of the update triggers when a file is opened.
#include "gdb_fixture.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_creation.h"
#include "geodatabase/table_schema.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Strings = std::vector<std::string>;
using Type = Difference_cursor::Difference_type;

namespace {

constexpr char table_guid[] = "{CD06BC3B-789D-4C51-AAFA-A467912B8965}";

using storage_test::at;
using storage_test::insert;

class Change_tracking_test : public storage_test::Versions_test {};

TEST(Change_tracking_sqlite,
     the_linked_library_reads_double_quoted_names_as_text_where_no_column_fits)
{
  // The insert trigger passes its table to Next_RowID in double quotes.
  std::shared_ptr<Database> db = Sqlite::create_temp_database(true, 4096);
  sqlite3* handle = storage_test::connection_of(db).handle();
  int enabled = -1;
  ASSERT_EQ(SQLITE_OK, sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, -1, &enabled));
  EXPECT_EQ(1, enabled);
  EXPECT_EQ("Roads", storage_test::query_text(handle, "select \"Roads\""));
}

TEST_F(Change_tracking_test, the_view_and_triggers_are_stored_as_the_file_format_has_them)
{
  Strings expected;
  for (const std::string& statement :
       storage_test::schema_statements(storage_test::read_data_file("change_tracking_schema.txt")))
    if (statement.rfind("CREATE VIEW", 0) == 0 || statement.rfind("CREATE TRIGGER", 0) == 0)
      expected.push_back(statement);
  ASSERT_EQ(4u, expected.size());
  EXPECT_EQ(schema_of_view(), expected);

  // Set up again: still one view and three triggers, the same texts.
  setup_change_tracking(db_, roads_, Database::table_item_type);
  EXPECT_EQ(schema_of_view(), expected);
  EXPECT_EQ("Roads_evw", get_table_view(db_, "roads"));
  EXPECT_THROW(get_table_view(db_, "NoSuchTable"), Common::Internal_error_exception);
}

TEST_F(Change_tracking_test, writes_through_the_view_become_versions)
{
  struct Step {
    const char* what;
    Common::Date_time moment;
    std::string sql;
    Strings versions;
  } steps[] = {
      {"an insert without id takes the generator's id and begins now",
       at(10),
       insert("a", 1) + insert("u", 2),
       {"1|a|10|INF", "2|u|10|INF"}},
      {"a later update closes the version and opens one at the same moment",
       at(11),
       "update Roads_evw set NAME = 'b' where OBJECTID = 1; update Roads_evw set NAME = 'v' where "
       "OBJECTID = 2",
       {"1|a|10|11", "1|b|11|INF", "2|u|10|11", "2|v|11|INF"}},
      {"two updates in one transaction leave one archived and one current version",
       at(12),
       "update Roads_evw set NAME = 'c' where OBJECTID = 1; update Roads_evw set NAME = 'd' where "
       "OBJECTID = 1",
       {"1|a|10|11", "1|b|11|12", "1|d|12|INF", "2|u|10|11", "2|v|11|INF"}},
      {"an insert deleted in its own transaction leaves nothing",
       at(13),
       insert("gone", 3) + "delete from Roads_evw where NAME = 'gone'",
       {"1|a|10|11", "1|b|11|12", "1|d|12|INF", "2|u|10|11", "2|v|11|INF"}},
      {"deleting an older row ends its current version",
       at(14),
       "delete from Roads_evw where OBJECTID = 2",
       {"1|a|10|11", "1|b|11|12", "1|d|12|INF", "2|u|10|11", "2|v|11|14"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    write_at(step.moment, step.sql);
    EXPECT_EQ(versions(), step.versions);
  }
  // Object and global ids stay with the object, version ids are new.
  EXPECT_EQ(rows("select count(distinct GlobalID), count(distinct gdb_archive_oid) from Roads "
                 "where OBJECTID = 1"),
            Strings{"1|3"});
  EXPECT_EQ(rows("select OBJECTID, NAME from Roads_evw"), Strings{"1|d"});
  // The generator handed out 1, 2 and 3.
  EXPECT_EQ(rows("select base_id from GDB_RowIDGenerators where registration_id = (select "
                 "registration_id from GDB_TableRegistry where table_name = 'Roads')"),
            Strings{"4"});
}

TEST_F(Change_tracking_test, an_insert_the_generator_refuses_writes_nothing)
{
  // Without its registration the table has no generator to draw from.
  db_->execute_sql_("delete from GDB_RowIDGenerators where registration_id = (select "
                    "registration_id from GDB_TableRegistry where table_name = 'Roads')");
  EXPECT_ANY_THROW(write_at(at(10), insert("a", 1)));
  EXPECT_EQ(versions(), Strings{});
  // An id given by the caller needs no generator.
  write_at(at(11), "insert into Roads_evw (OBJECTID, NAME, GlobalID) values (7, 'b', "
                   "'{00000007-0000-4000-8000-000000000000}')");
  EXPECT_EQ(versions(), Strings{"7|b|11|INF"});
}

TEST_F(Change_tracking_test, a_unique_index_holds_among_current_versions_only)
{
  create_index(db_, "Roads",
               Index_definition("UX_NAME", Index_definition::Index_type::unique, "NAME"), true);
  write_at(at(10), insert("u", 1));
  write_at(at(11), "update Roads_evw set NAME = 'v'");
  write_at(at(12), "update Roads_evw set NAME = 'u'");
  EXPECT_EQ(versions(), (Strings{"1|u|10|11", "1|v|11|12", "1|u|12|INF"}));
  EXPECT_THROW(write_at(at(13), insert("u", 2)), Common::Sqlite_constraint_exception);
}

TEST_F(Change_tracking_test, change_queries_tell_inserts_updates_and_deletes_after_a_moment)
{
  struct Case {
    const char* what;
    std::vector<std::pair<Common::Date_time, std::string>> writes;
    Common::Date_time moment;
    bool inserted, updated, deleted;
  } cases[] = {
      {"existed at the moment, updated later",
       {{at(10), insert("a", 1)}, {at(12), "update Roads_evw set NAME = 'b'"}},
       at(11),
       false,
       true,
       false},
      {"inserted after the moment",
       {{at(10), insert("a", 1)}, {at(12), insert("b", 2)}},
       at(11),
       true,
       false,
       false},
      {"deleted after the moment",
       {{at(10), insert("a", 1)}, {at(12), "delete from Roads_evw"}},
       at(11),
       false,
       false,
       true},
      {"nothing written after the moment",
       {{at(10), insert("a", 1)}, {at(11), "update Roads_evw set NAME = 'b'"}},
       at(12),
       false,
       false,
       false},
      {"inserted and deleted after the moment",
       {{at(12), insert("a", 1)}, {at(13), "delete from Roads_evw"}},
       at(11),
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->execute_sql_("delete from Roads");
    for (const auto& write : c.writes)
      write_at(write.first, write.second);
    EXPECT_EQ(c.inserted, get_table_has_changed(db_, roads_, Type::inserts, c.moment));
    EXPECT_EQ(c.updated, get_table_has_changed(db_, roads_, Type::updates, c.moment));
    EXPECT_EQ(c.deleted, get_table_has_changed(db_, roads_, Type::deletes, c.moment));
    EXPECT_EQ(c.writes.back().first, get_maximum_write_time(db_.get(), "Roads"));
  }
  Table_definition untracked = roads_;
  untracked.set_change_tracked(false);
  EXPECT_FALSE(get_table_has_changed(db_, untracked, Type::updates, at(0)));
}

TEST_F(Change_tracking_test, another_connection_sees_the_moments_one_connection_wrote)
{
  write_at(at(10), insert("a", 1));
  write_at(at(12), "update Roads_evw set NAME = 'b'");
  std::shared_ptr<Database> reader = Sqlite::open_database(db_->get_file());
  EXPECT_TRUE(get_table_has_changed(reader, roads_, Type::updates, at(11)));
  EXPECT_FALSE(get_table_has_changed(reader, roads_, Type::updates, at(12)));
  EXPECT_EQ(at(12), get_maximum_write_time(reader.get()));
  // The reader's clock starts from the newest stamped version, so its
  // own transactions never stamp a moment before it.
  EXPECT_LE(at(12), storage_test::connection_of(reader).get_transaction_time());
}

TEST_F(Change_tracking_test, write_times_start_at_the_epoch)
{
  const Common::Date_time epoch = Common::Date_time::from_time_t(0);
  EXPECT_EQ(epoch, get_maximum_write_time(db_.get(), "Roads"));
  EXPECT_EQ(epoch, get_maximum_write_time(db_.get()));
  track(storage_test::feature_class("Rivers", true));
  write_at(at(9), "insert into Rivers_evw (NAME, GlobalID) values ('r', "
                  "'{00000001-0000-4000-8000-000000000000}')");
  write_at(at(10), insert("a", 1));
  write_at(at(11), "update Rivers_evw set NAME = 's'");
  EXPECT_EQ(at(11), get_maximum_write_time(db_.get()));

  std::shared_ptr<Database> empty = Sqlite::create_temp_database(true, 4096);
  EXPECT_EQ(epoch, get_maximum_write_time(empty.get()));
}

TEST_F(Change_tracking_test, only_edit_views_of_tracked_tables_count_as_tracked)
{
  db_->execute_sql_("create table Notes (x); create view Notes_evw as select x from Notes;"
                    "create view Roadsxevw as select 1 as x; create view Roads_EVW2 as select 1");
  EXPECT_EQ(get_change_tracked_tables(db_.get()), Strings{"Roads"});
  write_at(at(10), insert("a", 1));
  // The views that only look like edit views do not break the scan.
  EXPECT_EQ(at(10), get_maximum_write_time(db_.get()));
}

TEST_F(Change_tracking_test, long_table_names_get_a_cut_view_name)
{
  const std::string name = std::string(125, 'n');
  track(storage_test::feature_class(name, true));
  EXPECT_EQ(std::string(124, 'n') + "_evw", get_table_view(db_, name));
}

TEST_F(Change_tracking_test, a_view_without_fields_is_refused_before_any_sql)
{
  Table_definition bare;
  bare.set_name("Bare");
  EXPECT_THROW(create_table_view(db_, bare), Invalid_argument_exception);
  EXPECT_EQ(rows("select count(*) from sqlite_master where name = 'Bare_evw'"), Strings{"0"});
}

TEST_F(Change_tracking_test, disabling_drops_the_view_and_triggers_and_keeps_the_versions)
{
  write_at(at(10), insert("a", 1));
  disable_change_tracking(db_, "Roads");
  EXPECT_EQ(schema_of_view(), Strings{});
  EXPECT_EQ(versions(), Strings{"1|a|10|INF"});
  EXPECT_EQ(get_change_tracked_tables(db_.get()), Strings{});
}

class Change_tracking_refresh : public Change_tracking_test {
protected:
  void SetUp() override
  {
    Change_tracking_test::SetUp();
    // The catalog's entry for Roads, as the item table holds it.
    db_->execute_sql_("insert into GDB_Items (UUID, Type, Name, PhysicalName, Path) values "
                      "('{00000000-0000-4000-8000-000000000001}', '" +
                      std::string(table_guid) + "', 'main.Roads', 'MAIN.ROADS', '\\Roads')");
  }
  std::string stored_update_trigger()
  {
    return value("select sql from sqlite_master where name = 'Roads_evw_update'");
  }
  void make_stale()
  {
    db_->execute_sql_("drop trigger Roads_evw_update; create trigger Roads_evw_update instead of "
                      "update on Roads_evw begin select 1; end");
  }
};

TEST_F(Change_tracking_refresh, a_stale_update_trigger_is_rebuilt_and_a_current_one_left_alone)
{
  ASSERT_EQ(Strings{"Roads"}, db_->list_(Database::table_item_type));
  const std::string current = stored_update_trigger();
  ASSERT_EQ(current, storage_test::schema_statements(
                         storage_test::read_data_file("change_tracking_schema.txt"))[4]);
  {
    storage_test::Sql_log log(handle());
    update_change_tracking_update_triggers(db_);
    for (const std::string& statement : log.statements()) {
      EXPECT_EQ(std::string::npos, statement.find("drop trigger")) << statement;
      EXPECT_EQ(std::string::npos, statement.find("create trigger")) << statement;
    }
  }
  make_stale();
  update_change_tracking_update_triggers(db_);
  EXPECT_EQ(current, stored_update_trigger());
  EXPECT_EQ(4u, schema_of_view().size());
  write_at(at(10), insert("a", 1));
  write_at(at(11), "update Roads_evw set NAME = 'b'");
  EXPECT_EQ(versions(), (Strings{"1|a|10|11", "1|b|11|INF"}));
}

TEST_F(Change_tracking_refresh, a_read_only_file_keeps_the_triggers_it_has)
{
  make_stale();
  const std::string stale = stored_update_trigger();
  const std::string file = db_->get_file();
  db_.reset();
  const storage_test::Unwritable_file unwritable(file);
  if (!unwritable.made())
    GTEST_SKIP() << "this file system cannot make a file unwritable";
  std::shared_ptr<Database> db = Sqlite::open_database(file);
  ASSERT_EQ(1, sqlite3_db_readonly(storage_test::connection_of(db).handle(), "main"));
  EXPECT_NO_THROW(update_change_tracking_update_triggers(db));
  EXPECT_EQ(stale, storage_test::query_text(storage_test::connection_of(db).handle(),
                                            "select sql from sqlite_master where name = "
                                            "'Roads_evw_update'"));
}

} // namespace

// Change queries keep their compiled statement on the connection between
// calls: a schema change in between must not leave it answering from the
// old schema, and the kept statements must not stop the connection from
// closing.
TEST_F(Change_tracking_test, repeated_change_queries_follow_schema_changes_and_let_the_file_close)
{
  write_at(at(10), insert("a", 1));
  write_at(at(12), "update Roads_evw set NAME = 'b'");
  EXPECT_TRUE(get_table_has_changed(db_, roads_, Type::updates, at(11)));
  EXPECT_FALSE(get_table_has_changed(db_, roads_, Type::inserts, at(11)));
  db_->execute_sql_("create index Roads_name_probe on Roads(NAME)");
  EXPECT_TRUE(get_table_has_changed(db_, roads_, Type::updates, at(11)));
  EXPECT_FALSE(get_table_has_changed(db_, roads_, Type::updates, at(12)));
  db_->execute_sql_("drop index Roads_name_probe");
  EXPECT_TRUE(get_table_has_changed(db_, roads_, Type::updates, at(11)));

  // A close that SQLite refuses for live statements keeps the handle.
  Sqlite_database& connection = storage_test::connection_of(db_);
  connection.close();
  EXPECT_EQ(nullptr, connection.handle());
}

namespace {

// The compiled statements on the connection whose text holds the part.
std::vector<sqlite3_stmt*> statements_with(sqlite3* handle, const std::string& part)
{
  std::vector<sqlite3_stmt*> found;
  for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s != nullptr;
       s = sqlite3_next_stmt(handle, s))
    if (std::string(sqlite3_sql(s)).find(part) != std::string::npos)
      found.push_back(s);
  return found;
}

} // namespace

// A sync round asks every table of the replica for its changes: three
// queries a table, hundreds for a large replica, and the next round asks
// again. All of them must still be compiled then, not cycled out by each
// other.
TEST_F(Change_tracking_test, a_round_of_change_queries_over_many_tables_stays_compiled)
{
  constexpr int tables = 120;
  std::vector<Table_definition> definitions;
  for (int i = 0; i < tables; ++i) {
    definitions.push_back(storage_test::feature_class("Layer_" + std::to_string(i), true));
    track(definitions.back());
  }
  sqlite3* handle = storage_test::connection_of(db_).handle();
  for (int round = 0; round < 2; ++round)
    for (const Table_definition& definition : definitions)
      for (Type type : {Type::inserts, Type::updates, Type::deletes})
        EXPECT_FALSE(get_table_has_changed(db_, definition, type, at(11)));
  const std::vector<sqlite3_stmt*> kept = statements_with(handle, "\"Layer_");
  EXPECT_EQ(3u * tables, kept.size());
  // Compiled in the first round, run again in the second.
  for (sqlite3_stmt* statement : kept)
    EXPECT_EQ(2, sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_RUN, 0))
        << sqlite3_sql(statement);
}

// What the kept table statements hold is bounded: long texts push out the
// oldest, and what stays is within the budget. Other texts stay few
// however many table statements are kept.
TEST_F(Change_tracking_test, kept_table_statements_stay_within_their_budget)
{
  Sqlite_database& connection = storage_test::connection_of(db_);
  const std::string padding(20000, ' ');
  const std::size_t texts = 2 * Sqlite_database::table_statement_budget / (2 * padding.size());
  for (std::size_t i = 0; i < texts; ++i) {
    const std::string sql = "select " + std::to_string(i) + padding;
    connection.return_statement(sql, connection.checkout_statement(sql), true);
    ASSERT_LE(connection.table_statement_bytes_(), Sqlite_database::table_statement_budget);
  }
  EXPECT_LT(connection.kept_statement_count_(true), texts);
  EXPECT_GT(connection.kept_statement_count_(true), texts / 4);
  // The newest text is still compiled, the oldest is not.
  EXPECT_EQ(
      1u, statements_with(connection.handle(), "select " + std::to_string(texts - 1) + " ").size());
  EXPECT_TRUE(statements_with(connection.handle(), "select 0 ").empty());
  // A statement larger than the whole budget is not kept.
  const std::string huge = "select 'x'" + std::string(Sqlite_database::table_statement_budget, ' ');
  const std::size_t before = connection.kept_statement_count_(true);
  connection.return_statement(huge, connection.checkout_statement(huge), true);
  EXPECT_EQ(before, connection.kept_statement_count_(true));

  for (int i = 0; i < 100; ++i) {
    const std::string sql = "select 'other' || " + std::to_string(i);
    connection.return_statement(sql, connection.checkout_statement(sql));
  }
  EXPECT_EQ(Sqlite_database::statement_count_limit, connection.kept_statement_count_(false));
  EXPECT_EQ(before, connection.kept_statement_count_(true));
}
