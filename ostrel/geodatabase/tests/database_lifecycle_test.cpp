// Opening, creating, closing and deleting databases as an application does:
// which object an open hands out, what each create option does with an
// existing file, and that a closed or deleted database is never answered.

#include "database_lifecycle_fixture.h"
#include "test_data_dir.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

// Follows a database from creation or opening, through lookup by path, to its end by close, delete
// or overwrite. Tests compare shared pointers to see whether two calls gave the same object, and
// look at the disk to see what became of the file. Whether a pointer is held or dropped is part of
// each case: create_database(file_).reset() leaves a file that nobody has open, while a held
// pointer keeps the object alive, so a stale entry could still be found.
TEST_F(Database_lifecycle, one_thread_opening_one_file_under_any_spelling_gets_one_database)
{
  std::filesystem::create_directory(path("sub"));
  // The link is made before its target exists, which a symbolic link allows.
  std::filesystem::create_symlink(file_, path("link.geodatabase"));
  create_database(file_).reset();
  std::shared_ptr<Database> db = open_database(file_);
  EXPECT_EQ(1, db->get_database_type());
  for (const std::string& spelling :
       {file_, path("./Parcels.geodatabase"), path("sub/../Parcels.geodatabase"),
        path("link.geodatabase"),
        std::filesystem::relative(file_, std::filesystem::current_path()).string()})
    EXPECT_EQ(db, open_database(spelling)) << spelling;
}

TEST_F(Database_lifecycle, a_closed_or_deleted_database_is_never_handed_out_again)
{
  create_database(file_).reset();
  std::shared_ptr<Database> first = open_database(file_);
  // first keeps the object alive after the close, so the next open gets a new database only if
  // closing itself took the old one out of the lookup.
  close(first);
  EXPECT_TRUE(first->is_closed_());
  EXPECT_EQ(0, first->get_database_type());
  std::shared_ptr<Database> second = open_database(file_);
  EXPECT_NE(first, second);
  EXPECT_FALSE(second->is_closed_());

  // By path, while another holder keeps the database.
  delete_database(file_);
  EXPECT_TRUE(second->is_closed_());
  EXPECT_FALSE(std::filesystem::exists(file_));
  // Opening never makes a missing file; it throws.
  EXPECT_THROW(open_database(file_), Common::Exception);

  // By handle.
  std::shared_ptr<Database> third = create_database(file_);
  delete_database(third);
  EXPECT_TRUE(third->is_closed_());
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_THROW(open_database(file_), Common::Exception);
}

TEST_F(Database_lifecycle, deleting_nothing_or_a_missing_file)
{
  // An empty name is quietly accepted, while a name with no file behind it is an error with its
  // own code.
  EXPECT_NO_THROW(delete_database(std::string()));
  try {
    delete_database(path("missing.geodatabase"));
    ADD_FAILURE() << "deleting a missing file succeeded";
  } catch (const Database_does_not_exist_exception& e) {
    EXPECT_EQ(3005, e.code());
  }
}

TEST_F(Database_lifecycle, each_create_option_on_an_existing_file)
{
  std::shared_ptr<Database> held = create_database(file_);
  // The extra table marks the old contents, so its absence later proves that the file was replaced
  // and not just reopened.
  held->execute_sql_("create table Marker (id integer)");

  try {
    create_database(file_, Create_option::fail_existing);
    ADD_FAILURE() << "an existing file was created again";
  } catch (const Database_already_exists_exception& e) {
    EXPECT_EQ(3004, e.code());
    // The message is the bare path, exactly as the caller gave it.
    EXPECT_EQ(file_, std::string(e.message()));
  }
  EXPECT_EQ(held, create_database(file_, Create_option::open_existing));

  // The held database is ended before its file is replaced, and the next
  // open answers the new one.
  std::shared_ptr<Database> fresh = create_database(file_, Create_option::overwrite_existing);
  EXPECT_TRUE(held->is_closed_());
  EXPECT_NE(held, fresh);
  EXPECT_EQ(fresh, open_database(file_));
  EXPECT_EQ("0", value(fresh, "select count(*) from sqlite_master where name = 'Marker'"));
  // Three items are what a new catalog holds before anything is registered.
  EXPECT_EQ("3", value(fresh, "select count(*) from GDB_Items"));
  EXPECT_EQ("ok", value(fresh, "PRAGMA integrity_check"));
}

TEST_F(Database_lifecycle, the_page_size_given_at_creation_is_the_files)
{
  for (int page_size : {1024, 4096, 8192}) {
    // Each size gets its own file, since fail_existing would refuse the second round. SQLite
    // settles the page size when the first content is written, so it has to be set before the
    // catalog tables are.
    const std::string file = path("paged" + std::to_string(page_size) + ".geodatabase");
    std::shared_ptr<Database> db = create_database(file, Create_option::fail_existing, page_size);
    EXPECT_EQ(page_size, get_page_size(db));
  }
  EXPECT_EQ(4096, get_page_size(create_memory_database()));
}

TEST_F(Database_lifecycle, temporary_and_memory_databases_are_never_registered)
{
  std::shared_ptr<Database> anonymous = create_temp_database(std::string(), 4096);
  std::shared_ptr<Database> memory = create_memory_database();
  for (const auto& db : {anonymous, memory}) {
    EXPECT_EQ(std::string(), db->get_file());
    EXPECT_EQ(1, db->get_database_type());
  }
  // Both databases report an empty file name, so registering them would put two unrelated
  // databases under one key.
  Database_cache cache;
  EXPECT_TRUE(cache.get_database("").expired());
  EXPECT_TRUE(cache.get_database(":memory:").expired());

  const std::string named = path("scratch.geodatabase");
  // A temporary database with a file name behaves otherwise: opening that path finds it, and
  // closing it removes the file.
  std::shared_ptr<Database> temp = create_temp_database(named, 4096);
  EXPECT_EQ(temp, open_database(named));
  EXPECT_TRUE(std::filesystem::exists(named));
  close(temp);
  EXPECT_FALSE(std::filesystem::exists(named));
}

TEST_F(Database_lifecycle, a_sqlite_file_without_a_catalog_is_refused_and_not_registered)
{
  // The returned pointer is dropped at the end of the statement, so the open below starts from the
  // file alone.
  Sqlite::create_database(file_, false, 4096)->execute_sql_("create table t (a)");
  EXPECT_THROW(open_database(file_), Item_not_found_exception);
  // The file itself opens as SQLite and fails only for want of catalog items; that failure must
  // not leave an entry behind.
  EXPECT_TRUE(Database_cache().get_database(file_).expired());
}

TEST_F(Database_lifecycle, a_geopackage_opens_through_the_same_entry_point)
{
  const std::string file = path("catalog.gpkg");
  // Working on a copy keeps the shared test data unchanged.
  std::filesystem::copy_file(std::string(GAVLIN_TEST_DATA_DIR) + "/geopackage_catalog.gpkg", file);
  std::shared_ptr<Database> db = open_database(file);
  EXPECT_EQ(2, db->get_database_type());
  EXPECT_EQ(db, open_database(file));
}

TEST(Database_ownership, statements_of_a_database_no_shared_pointer_owns_are_refused)
{
  auto connection = std::make_unique<Sqlite_database>();
  connection->create_temp(true);
  // The object lives on the stack, with no shared_ptr to it. Each call below needs a shared
  // pointer to its database, and std::bad_weak_ptr is what the standard library throws when there
  // is none.
  Database db(std::move(connection));
  EXPECT_THROW(db.create_command("select 1"), std::bad_weak_ptr);
  EXPECT_THROW(db.query("select 1"), std::bad_weak_ptr);
  EXPECT_THROW(db.create_transaction(), std::bad_weak_ptr);
  EXPECT_THROW(db.create_database_command_(), std::bad_weak_ptr);
}

// A link to a file not made yet makes that file, as SQLite does.
TEST_F(Database_lifecycle, a_new_file_through_a_dangling_link_is_made_where_the_link_points)
{
  std::filesystem::create_directory(path("target"));
  // The target is relative, so it resolves against the folder that holds the link, not the current
  // directory.
  std::filesystem::create_symlink("target/Parcels.geodatabase", file_);
  std::shared_ptr<Database> db = create_database(file_);
  // The link must survive: replacing it with a regular file would leave the target folder empty.
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
  EXPECT_TRUE(std::filesystem::is_regular_file(path("target/Parcels.geodatabase")));
  EXPECT_EQ(db, open_database(path("target/Parcels.geodatabase")));
  EXPECT_EQ("3", value(db, "select count(*) from GDB_Items"));
}

// A file that cannot be made leaves nothing registered or written behind.
TEST_F(Database_lifecycle, a_new_file_in_a_missing_folder_is_refused)
{
  const std::string file = path("missing/Parcels.geodatabase");
  // SQLite creates a file but not the folders above it, so the open fails with its cannot-open
  // error.
  EXPECT_THROW(create_database(file), Common::Sqlite_cantopen_exception);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_THROW(open_database(file), Common::Exception);
}

TEST_F(Database_lifecycle, a_file_made_again_after_its_database_was_released_is_found)
{
  // Released without a lookup in between, so its entry is still there,
  // expired, when the new database registers.
  create_database(file_).reset();
  std::filesystem::remove(file_);
  std::shared_ptr<Database> again = create_database(file_);
  EXPECT_EQ(again, open_database(file_));
  EXPECT_EQ(again, open_database(path("./Parcels.geodatabase")));
}

// A new file takes its catalog with the journal in memory and no syncs:
// afterwards the connection keeps the journal mode and sync level any
// file gets, no journal file is left, and a rollback during such writes
// still takes everything back.
TEST_F(Database_lifecycle, a_new_file_is_left_with_the_usual_journal_and_sync_level)
{
  // The expected values come from a plain SQLite connection, so the test holds whatever defaults
  // the library was built with.
  sqlite3* plain = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path("plain.sqlite").c_str(), &plain));
  const std::string usual_sync = storage_test::query_text(plain, "PRAGMA synchronous");
  const std::string usual_journal = storage_test::query_text(plain, "PRAGMA journal_mode");
  sqlite3_close(plain);

  std::shared_ptr<Database> db = create_database(file_);
  EXPECT_EQ(usual_journal, value(db, "PRAGMA journal_mode"));
  EXPECT_EQ(usual_sync, value(db, "PRAGMA synchronous"));
  // SQLite names a rollback journal after the database file with -journal added.
  EXPECT_FALSE(std::filesystem::exists(file_ + "-journal"));
  EXPECT_EQ("ok", value(db, "PRAGMA integrity_check"));

  Sqlite_database& connection = storage_test::connection_of(db);
  // The switch comes before begin and is undone after rollback, because SQLite does not change the
  // sync level inside a transaction.
  connection.begin_unsynced_writes_();
  EXPECT_EQ("memory", value(db, "PRAGMA journal_mode"));
  EXPECT_EQ("0", value(db, "PRAGMA synchronous"));
  connection.execute_sql("begin");
  connection.execute_sql("create table Scratch (a)");
  connection.execute_sql("insert into Scratch values (1)");
  // The journal in memory is what makes this possible; with journaling off, SQLite could not be
  // relied on to undo the table and its row.
  connection.execute_sql("rollback");
  connection.end_unsynced_writes_();
  EXPECT_EQ("0", value(db, "select count(*) from sqlite_master where name = 'Scratch'"));
  EXPECT_EQ(usual_journal, value(db, "PRAGMA journal_mode"));
  EXPECT_EQ(usual_sync, value(db, "PRAGMA synchronous"));
  EXPECT_EQ("3", value(db, "select count(*) from GDB_Items"));
}
