// New geodatabases made by the creation path, checked as the sqlite3 shell
// shows them; a failure at every creation step; opening files that lack
// their workspace, and the release upgrade of old files, read-write and
// read-only.
#include "catalog_fixture.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/historical_marker.h"
#include "geodatabase/workspace_definition.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Strings = std::vector<std::string>;

namespace {

// Adds nothing of its own but a name for the tests. They start with db_ open on a new geodatabase
// at path("catalog.geodatabase").
class Catalog_creation : public catalog_test::Catalog_test {};

TEST_F(Catalog_creation, a_new_file_holds_the_catalog_tables_and_their_first_rows)
{
  // SQLite adds schema rows as objects are created, so ordering by rowid shows the order of
  // creation. LIKE ignores the case of ASCII letters, which lets 'gdb%' find all of these names.
  EXPECT_EQ(
      rows("select name from sqlite_master where type = 'table' and name like 'gdb%' order "
           "by rowid"),
      (Strings{"GDB_Layers", "GDB_TableRegistry", "GDB_ColumnRegistry", "GDB_RowIDGenerators",
               "GDB_Version", "GDB_TablesModified", "GDB_tables_last_modified", "GDB_ItemTypes",
               "GDB_ItemRelationshipTypes", "GDB_Items", "GDB_ItemRelationships"}));
  // The fixed tables carry exactly the stored statements.
  Strings golden;
  // SQLite makes sqlite_sequence by itself and refuses a statement that would create it, so its
  // entry in the data file is left out of the comparison.
  for (const std::string& statement :
       storage_test::schema_statements(storage_test::read_data_file("system_tables_schema.txt")))
    if (statement.find("sqlite_sequence") == std::string::npos)
      golden.push_back(statement);
  // The limit of 7 cuts the list after GDB_tables_last_modified. The four item tables that follow
  // are not among the stored statements.
  const Strings stored = rows("select sql from sqlite_master where type = 'table' and name like "
                              "'gdb%' order by rowid limit 7");
  EXPECT_EQ(golden, stored);
  EXPECT_EQ(Strings{"10|2|2|10.2.2 geodatabase|103003|93001"}, rows("select * from GDB_Version"));
  // These are string comparisons and mind the case, so the lower-case gdb_layers is part of what a
  // new file must hold.
  EXPECT_EQ((Strings{"gdb_layers", "GDB_TableRegistry", "GDB_ColumnRegistry"}),
            rows("select table_name from GDB_TablesModified order by rowid"));
  EXPECT_EQ((Strings{"GDB_ItemTypes|1", "GDB_ItemRelationshipTypes|1", "GDB_Items|3",
                     "GDB_ItemRelationships|1"}),
            rows("select * from GDB_tables_last_modified order by rowid"));
  // In C++ the path "\\" is one backslash. The first item has that path and two empty names, and
  // it is the folder that list() returns under an empty name.
  EXPECT_EQ((Strings{"1|{F3783E6F-65CA-4514-8315-CE3985DAD3B1}|||\\|1",
                     "2|{C673FE0F-7280-404F-8532-20755DD8FC06}|Workspace|WORKSPACE||0",
                     "3|{DC64B6E4-DC0F-43BD-B4F5-F22385DCF055}|DEFAULT|DEFAULT||1"}),
            rows("select ObjectID, Type, Name, PhysicalName, Path, Properties from GDB_Items "
                 "order by ObjectID"));
  EXPECT_EQ("34", value("select count(*) from GDB_ItemTypes"));
  // A comparison is 1 or 0 in SQLite, so each sum counts the empty labels: all 18 types have both
  // labels empty.
  EXPECT_EQ("18|18|18", rows("select count(*), sum(ForwardLabel = ''), sum(BackwardLabel = '') "
                             "from GDB_ItemRelationshipTypes")[0]);
  // This table starts empty, so its generator below stands at 1. The others follow from the counts
  // above: 34 types give 35, 18 relationship types give 19 and 3 items give 4.
  EXPECT_EQ(Strings{}, rows("select * from GDB_ItemRelationships"));
  // Each item table's generator stands past the rows the table holds.
  EXPECT_EQ((Strings{"GDB_ItemTypes|35", "GDB_ItemRelationshipTypes|19", "GDB_Items|4",
                     "GDB_ItemRelationships|1"}),
            rows("select r.table_name, g.base_id from GDB_RowIDGenerators g join "
                 "GDB_TableRegistry r using (registration_id) where r.table_name like "
                 "'GDB_Item%' order by r.registration_id"));

  Workspace_definition workspace;
  catalog()
      .get_item_definition({Item_type::workspace_item_type, "Workspace"})
      .get_item_definition(workspace);
  EXPECT_EQ(Workspace_definition(), workspace);
  // The dataset id is the ObjectID the workspace has in the listing above.
  EXPECT_EQ(2, workspace.get_dataset_id());
  Historical_marker marker;
  catalog()
      .get_item_definition({Item_type::historical_marker_item_type, "DEFAULT"})
      .get_item_definition(marker);
  // The clock is read after the file was made, and the marker holds whole seconds, so it may lie
  // up to a second behind for that reason alone. Five seconds leave room for a slow machine.
  const long long now = Common::Date_time::now().to_unix_milliseconds();
  EXPECT_EQ(0, marker.get_timestamp().to_unix_milliseconds() % 1000);
  EXPECT_LE(std::abs(marker.get_timestamp().to_unix_milliseconds() - now), 5000);
  EXPECT_EQ(1, db_->get_database_type());
  expect_sound_file();
}

// The whole schema of a new file, as the sqlite3 shell lists it, against
// the golden made from a file this test wrote (GAVLIN_KEEP_NEW_GEODATABASE
// names where to copy it; the commands are in tests/data/README.md).
TEST_F(Catalog_creation, a_new_file_has_the_schema_the_sqlite3_shell_recorded)
{
  // Line breaks inside a statement are turned into a backslash and an n, so every schema entry
  // takes one line and can be compared with the golden file line by line.
  static const char* const listing =
      "select type, name, tbl_name, replace(sql, char(10), '\\n') from sqlite_master "
      "order by type, name";
  // The database is closed before the copy so that the file on disk is complete, and opened again
  // because the rest of the test needs it.
  if (const char* keep = std::getenv("GAVLIN_KEEP_NEW_GEODATABASE")) {
    db_.reset();
    std::filesystem::copy_file(path("catalog.geodatabase"), keep,
                               std::filesystem::copy_options::overwrite_existing);
    db_ = open_database(path("catalog.geodatabase"));
  }
  EXPECT_EQ(storage_test::lines_of(storage_test::read_data_file("new_geodatabase_schema.txt")),
            rows(listing));
  // The rows of every system table without a registration date (each
  // file has its own), by the queries the shell ran for the golden.
  Strings dumped;
  // Each line of the file is one query. The results are joined in that order, so a row that is
  // missing, extra or misplaced shows up as a difference in the list.
  for (const std::string& query :
       storage_test::lines_of(storage_test::read_data_file("new_geodatabase_rows.sql")))
    for (const std::string& row : rows(query))
      dumped.push_back(row);
  EXPECT_EQ(storage_test::lines_of(storage_test::read_data_file("new_geodatabase_rows.txt")),
            dumped);
  expect_sound_file();
}

// The schema, then every row of every stored table in row order, each value
// quoted as the sqlite3 shell's .dump writes it; the values every new file
// has of its own (item GUIDs, registration dates, modification times, the
// marker's time stamp) are starred.
Strings file_contents(sqlite3* handle)
{
  // The root pages are part of the comparison, so two files agree only if their tables and indexes
  // also begin on the same pages.
  Strings contents = storage_test::rows_of(
      handle, "select type, name, tbl_name, rootpage, sql from sqlite_master order by rowid");
  // Virtual tables are passed over. What they store lies in ordinary tables of their own, which
  // are listed here anyway.
  const Strings tables = storage_test::rows_of(
      handle, "select name from sqlite_master where type = 'table' and sql not like 'create "
              "virtual%' order by rowid");
  const auto own_value = [](const std::string& table, const std::string& column) {
    return (table == "GDB_Items" && column == "UUID") ||
           (table == "GDB_TableRegistry" && column == "registration_date") ||
           (table == "GDB_Layers" && column == "cdate") ||
           (table == "GDB_TablesModified" && column == "time_last_modified");
  };
  // Builds one text expression for each table. For columns a and b it is
  // quote("a")||'|'||quote("b"). Without quote a single NULL would make the whole row NULL, and
  // the number 1 would look like the text '1'.
  for (const std::string& table : tables) {
    std::string select;
    for (const std::string& column :
         storage_test::rows_of(handle, "select name from pragma_table_info('" + table + "')")) {
      select += select.empty() ? "" : "||'|'||";
      // A Definition with a time stamp is cut just after the opening bracket of that element,
      // since instr gives the position and substr takes that many characters. What follows the
      // stamp is not compared. Where instr finds nothing it returns 0 and the whole text is kept.
      if (own_value(table, column))
        select += "'*'";
      else if (table == "GDB_Items" && column == "Definition")
        select += "quote(iif(instr(Definition, '<TimeStamp'), substr(Definition, 1, "
                  "instr(Definition, '<TimeStamp')), Definition))";
      else
        select += "quote(\"" + column + "\")";
    }
    // The table's name leads every row, so a mismatch in the long list tells where it comes from.
    for (const std::string& row : storage_test::rows_of(handle, "select " + select + " from \"" +
                                                                    table + "\" order by rowid"))
      contents.push_back(table + ": " + row);
  }
  return contents;
}

std::vector<unsigned char> file_header(const std::string& file)
{
  // The header of an SQLite file is its first 100 bytes. The vector is cut to what was really
  // read, so a shorter file gives a shorter result and not one padded with zeros.
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> header(100);
  in.read(reinterpret_cast<char*>(header.data()), 100);
  header.resize(static_cast<std::size_t>(in.gcount()));
  return header;
}

// create_database writes a new file from an image of its catalog tables;
// the file must be the one the creation steps write one by one, in every
// page size: schema, rows, the SQLite header and the file's size. The
// dates of its own are this file's, not the image's.
TEST_F(Catalog_creation, a_new_file_is_the_file_the_creation_steps_write)
{
  // 65536 is the largest page SQLite allows. It does not fit the two bytes the header has for it
  // and is stored there as 1, so it is worth a case of its own.
  for (int page_size : {1024, 4096, 65536}) {
    const std::string by_steps = path("steps_" + std::to_string(page_size) + ".geodatabase");
    const std::string made = path("made_" + std::to_string(page_size) + ".geodatabase");
    {
      // The block ends the life of this database, so the file is closed and complete before it is
      // opened again as the reference.
      std::shared_ptr<Database> db = Sqlite::create_database(by_steps, false, page_size);
      Catalog_dataset().create_catalog_dataset(db);
    }
    // This file has to be made after the one written step by step. The date checks below expect
    // its dates to be no earlier than the reference's.
    std::shared_ptr<Database> db = create_database(made, Create_option::fail_existing, page_size);
    sqlite3* handle = storage_test::connection_of(db).handle();
    EXPECT_EQ(page_size, get_page_size(db));
    EXPECT_EQ("ok", storage_test::query_text(handle, "PRAGMA integrity_check"));

    // The reference is opened through SQLite alone and read-only, so looking at it cannot change
    // the header or size compared at the end.
    sqlite3* reference = nullptr;
    ASSERT_EQ(SQLITE_OK,
              sqlite3_open_v2(by_steps.c_str(), &reference, SQLITE_OPEN_READONLY, nullptr));
    EXPECT_EQ(file_contents(reference), file_contents(handle)) << page_size;
    // Pastes both results into one expression and lets SQLite evaluate it to 1 or 0, so the dates
    // need no parsing here.
    const auto newer = [&](const std::string& sql) {
      return storage_test::query_text(handle, sql) +
             " >= " + storage_test::query_text(reference, sql);
    };
    // Comparing the smallest values is enough: if the oldest date in the new file is not before
    // the oldest of the reference, none of the others is.
    for (const char* sql : {"select min(registration_date) from GDB_TableRegistry",
                            "select min(cdate) from GDB_Layers",
                            "select min(time_last_modified) from GDB_TablesModified"})
      EXPECT_EQ("1", storage_test::query_text(handle, "select " + newer(sql))) << sql;
    // The two dates of a table are written to different catalog tables and must be the same value,
    // so no layer may differ from its registry entry.
    EXPECT_EQ("0", storage_test::query_text(
                       handle, "select count(*) from GDB_Layers l join GDB_TableRegistry r on "
                               "r.table_name = l.table_name where l.cdate != r.registration_date"));
    // Both connections are closed before the files are read as bytes, so that everything they had
    // to write is on disk.
    sqlite3_close(reference);
    db.reset();
    // The header also holds the change counter and the schema cookie, so the two ways of creation
    // must agree on these and not only on the content.
    EXPECT_EQ(file_header(by_steps), file_header(made)) << page_size;
    EXPECT_EQ(std::filesystem::file_size(by_steps), std::filesystem::file_size(made));
  }
}

TEST_F(Catalog_creation, the_catalog_owned_by_a_database_reaches_it_only_while_it_lives)
{
  // The reference points into the database, so it must not be used after db_ is reset below.
  Catalog_dataset_base& owned = catalog();
  EXPECT_TRUE(owned.is_geodatabase());
  EXPECT_TRUE(Catalog_dataset_base::is_gdb(*db_));
  // The catalog holds the database weakly: the database goes with its last
  // holder.
  std::weak_ptr<Database> weak = db_;
  db_.reset();
  EXPECT_TRUE(weak.expired());

  // A catalog that was never bound to a database reports an internal error when asked for its
  // items.
  Catalog_dataset unbound;
  EXPECT_THROW(unbound.list(), Common::Internal_error_exception);
}

TEST_F(Catalog_creation, a_failure_at_any_step_leaves_no_catalog_and_no_spatial_tables)
{
  // Each step fails in a file of its own, so no pass can be influenced by what an earlier one left
  // behind.
  for (int step = 3; step <= 15; ++step) {
    if (step == 11)
      continue;
    const std::string file = path("failed_" + std::to_string(step) + ".geodatabase");
    std::shared_ptr<Database> empty = Sqlite::create_database(file, false, 4096);
    Catalog_dataset catalog;
    // The hook is called with the number of the step and throws at the chosen one. The exception
    // has to come out of the creation unchanged in type.
    catalog.set_creation_step_hook_([step](int at) {
      if (at == step)
        throw Common::IO_exception("injected", Common::component_geodatabase);
    });
    EXPECT_THROW(catalog.create_catalog_dataset(empty), Common::IO_exception) << step;
    // Not one schema entry may be left, which covers the spatial tables and indexes as well as the
    // catalog's own.
    EXPECT_EQ("0", storage_test::query_text(storage_test::connection_of(empty).handle(),
                                            "select count(*) from sqlite_master"))
        << step;
    // After a failed creation the object behaves like one that was never bound: it must not keep
    // the database it failed on.
    EXPECT_THROW(catalog.list(), Common::Internal_error_exception) << step;
    // The same file takes a catalog afterwards.
    if (step == 15) {
      // The hook has to be removed first, otherwise the second attempt would fail at step 15
      // again. Both the object and the database are the ones that just failed.
      catalog.set_creation_step_hook_(nullptr);
      catalog.create_catalog_dataset(empty);
      EXPECT_EQ((std::vector<Catalog_item_reference>{{Item_type::folder_item_type, ""}}),
                catalog.list());
    }
  }
}

TEST_F(Catalog_creation, a_second_creation_on_the_same_file_is_refused_and_keeps_the_first)
{
  // The fixture has already made this file, and without an option to overwrite the call has to
  // refuse it.
  EXPECT_THROW(create_database(path("catalog.geodatabase")), Database_already_exists_exception);
  Catalog_dataset second;
  // Here the creation is started on the open database itself, through a fresh catalog object, so
  // the refusal comes from SQLite as the tables already exist. The three items of the first
  // creation must survive it.
  EXPECT_THROW(second.create_catalog_dataset(db_), Common::Sqlite_exception);
  EXPECT_EQ("3", value("select count(*) from GDB_Items"));
}

TEST(Catalog_creation_temporary, in_memory_and_temporary_geodatabases_carry_a_whole_catalog)
{
  for (bool in_memory : {true, false}) {
    std::shared_ptr<Database> db = create_temp_database(in_memory);
    EXPECT_EQ(1, db->get_database_type()) << in_memory;
    // Neither kind reports a file name, not even the one that is not held in memory.
    EXPECT_EQ(std::string(), db->get_file()) << in_memory;
    // There is no expectation around this call because finding the item is the check: an exception
    // would fail the test.
    db->get_catalog_dataset_().get_item_definition({Item_type::workspace_item_type, "Workspace"});
    EXPECT_EQ((std::vector<Catalog_item_reference>{{Item_type::folder_item_type, ""}}),
              db->get_catalog_dataset_().list());
  }
}

// The tests here open a file that was altered beforehand. They close db_ first, since the release
// is looked at when a geodatabase is opened.
class Catalog_opening : public catalog_test::Catalog_test {
protected:
  // A tracked table whose update trigger is of the old release's form,
  // and the release set back.
  void make_old_release(const char* release)
  {
    // Registration and tracking come first because the view Roads_evw and its triggers must exist
    // before one of them can be replaced.
    Table_definition roads = storage_test::feature_class("Roads", true);
    register_table(roads);
    setup_change_tracking(db_, roads, Database::table_item_type);
    // The trigger is found by its text and its table, so the test does not depend on how triggers
    // are named.
    const std::string name = value("select name from sqlite_master where type = 'trigger' and "
                                   "sql like '%instead of update%' and tbl_name like 'Roads%'");
    // The current text is saved before the trigger is dropped; an upgrade has to produce exactly
    // this again.
    trigger_ = value("select sql from sqlite_master where name = '" + name + "'");
    db_->execute_sql_("drop trigger \"" + name + "\"");
    db_->execute_sql_("create trigger \"" + name +
                      "\" instead of update on Roads_evw begin select 1; end");
    db_->execute_sql_(std::string("update gdb_version set release = ") + release);
    // Closing the file here leaves db_ empty, so each test decides how the file is opened next.
    db_.reset();
  }
  // The update triggers still of the old form.
  std::string old_triggers(sqlite3* handle) const
  {
    // Takes a handle instead of using db_, because one test reads the file through a connection
    // that does not run the upgrade.
    return storage_test::query_text(handle, "select count(*) from sqlite_master where type = "
                                            "'trigger' and sql like '%begin select 1; end'");
  }
  std::string release(sqlite3* handle) const
  {
    return storage_test::query_text(handle, "select release from gdb_version");
  }
  // The text of the update trigger as tracking made it, kept for comparison after the upgrade.
  std::string trigger_;
};

TEST_F(Catalog_opening, a_file_of_the_oldest_release_gets_new_update_triggers_and_the_release)
{
  // Opening moves release 103001 to 103003 and puts the saved trigger back word for word. No
  // trigger with the old body may be left beside it.
  make_old_release("103001");
  db_ = open_database(path("catalog.geodatabase"));
  EXPECT_EQ("103003", release(handle()));
  EXPECT_EQ(trigger_, value("select sql from sqlite_master where type = 'trigger' and sql like "
                            "'%instead of update%' and tbl_name like 'Roads%'"));
  EXPECT_EQ("0", old_triggers(handle()));
  expect_sound_file();
}

TEST_F(Catalog_opening, later_releases_and_files_without_a_release_row_are_left_alone)
{
  // 103002 is not raised to 103003, and the replaced trigger stays, which shows that opening did
  // not rebuild anything.
  make_old_release("103002");
  db_ = open_database(path("catalog.geodatabase"));
  EXPECT_EQ("103002", release(handle()));
  EXPECT_EQ("1", old_triggers(handle()));
  // Without a release row there is nothing to compare, and the file must still open, with its
  // triggers untouched.
  db_->execute_sql_("delete from gdb_version");
  db_.reset();
  db_ = open_database(path("catalog.geodatabase"));
  EXPECT_EQ("1", old_triggers(handle()));
}

TEST_F(Catalog_opening, a_read_only_file_of_the_old_release_opens_at_its_release)
{
  make_old_release("103001");
  storage_test::Unwritable_file unwritable(path("catalog.geodatabase"));
  // If the file could not be made unwritable the rest would test the ordinary upgrade, so the test
  // stops here.
  ASSERT_TRUE(unwritable.made());
  db_ = open_database(path("catalog.geodatabase"));
  EXPECT_EQ("103001", release(handle()));
  EXPECT_EQ("1", old_triggers(handle()));
  // The file is usable although it could not be upgraded: the catalog still lists the one
  // registered table, Roads.
  EXPECT_EQ(1u, catalog().list(Item_type::table_item_type).size());
}

TEST_F(Catalog_opening, an_upgrade_that_fails_half_way_keeps_the_old_triggers)
{
  make_old_release("103001");
  {
    // Opened through Sqlite directly, which does not start the upgrade, so the blocking trigger
    // can be planted in a file that is still old. The block closes this connection before the next
    // opening.
    std::shared_ptr<Database> raw = Sqlite::open_database(path("catalog.geodatabase"));
    // The release row refuses the change, after the triggers were rebuilt.
    raw->execute_sql_("create trigger keep_release before update on GDB_Version begin select "
                      "raise(abort, 'kept'); end");
  }
  EXPECT_THROW(open_database(path("catalog.geodatabase")), Common::Sqlite_exception);
  std::shared_ptr<Database> raw = Sqlite::open_database(path("catalog.geodatabase"));
  sqlite3* handle = storage_test::connection_of(raw).handle();
  // Release and trigger must both be the old ones. If the rebuilt triggers stayed while the
  // release did not change, the file would be left between two states.
  EXPECT_EQ("103001", release(handle));
  EXPECT_EQ("1", old_triggers(handle));
}

TEST_F(Catalog_opening, a_file_without_its_workspace_item_does_not_open)
{
  db_->execute_sql_("delete from GDB_Items where Name = 'Workspace'");
  db_.reset();
  // EXPECT_THROW would check only the type. The catch also checks the code and the message, which
  // is the bare name of the item that was not found.
  try {
    open_database(path("catalog.geodatabase"));
    FAIL() << "no workspace";
  } catch (const Item_not_found_exception& error) {
    EXPECT_EQ(3010u, error.code());
    EXPECT_STREQ("Workspace", error.message());
  }
}

} // namespace
