// The cache's database lifecycle on real files: create with and without
// the temporary flag, the journal mode while open and after close, the
// service-items table, insert positions, reopening in row order, the older
// description table, and the name helpers, each checked through the cache
// and again with SQLite on the closed file.
#include "feature_cache_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/row_value.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "common/exception.h"

#include <boost/uuid/string_generator.hpp>

#include <filesystem>
#include <fstream>

using namespace feature_cache_test;
using namespace Wexo_ostrel;
namespace gdb = Wexo_ostrel::Geodatabase;

namespace {

// The database pointer is kept while the cache goes, because closing needs it and only the cache
// could supply it. The caller's pointer is null afterwards, so the same variable can take the
// reopened cache.
void close_cache(std::shared_ptr<Feature_cache>& cache)
{
  auto db = cache->get_database();
  cache.reset();
  gdb::close(db);
}

// Opens nothing in SetUp: each test creates, closes and reopens its own files in the test's
// folder.
class Feature_cache_db : public Cache_test {};

TEST_F(Feature_cache_db, create_refuses_an_existing_file_unless_temporary)
{
  const std::string file = path("taken.geodatabase");
  {
    // The inner block closes the stream, so the text is on file before create looks at it.
    std::ofstream out(file);
    out << "not a cache";
  }
  EXPECT_THROW(Feature_cache::create(file, false), gdb::Database_already_exists_exception);
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The refusal must come before the file is touched, so its text is still whole.
  EXPECT_EQ(content, "not a cache");

  // With the temporary flag the same path is taken over, although what lies there is not even a
  // database.
  auto cache = Feature_cache::create(file, true);
  ASSERT_TRUE(cache);
  EXPECT_EQ(rows_of(file, "select count(*) from GDB_ServiceItems"), std::vector<std::string>{"0"});
  close_cache(cache);
  // A temporary cache goes with its database.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Feature_cache_db, a_new_cache_is_in_wal_mode_with_an_empty_service_items_table)
{
  const std::string file = path("new.geodatabase");
  auto cache = Feature_cache::create(file, false);
  // WAL mode is recorded in the database file itself, so this second connection sees it.
  EXPECT_EQ(rows_of(file, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  // Ordering by cid gives the columns as declared, so the comparison checks their order as well as
  // their names.
  EXPECT_EQ(rows_of(file, "select name from pragma_table_info('GDB_ServiceItems') order by cid"),
            (std::vector<std::string>{"OBJECTID", "ItemType", "ItemId", "DatasetName", "ItemInfo",
                                      "AdvancedDrawingInfo"}));
  close_cache(cache);
  EXPECT_EQ(rows_of(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_EQ(rows_of(file, "select count(*) from GDB_ServiceItems"), std::vector<std::string>{"0"});

  // Opening only reads: the file keeps the mode its close left, which
  // another program holding the file's lock could not have it switch from.
  cache = Feature_cache::open(file, false);
  EXPECT_EQ(rows_of(file, "PRAGMA journal_mode"), std::vector<std::string>{"delete"});
  // A file that outlives the process waits for the disk at every commit
  // (2 = FULL), also when reopened.
  const auto synchronous_of = [](Feature_cache& opened) {
    const auto connection = opened.lock_connection();
    gdb::Cursor synchronous = opened.get_database()->query("PRAGMA synchronous");
    return synchronous.next() ? static_cast<int>(synchronous["synchronous"]) : -1;
  };
  EXPECT_EQ(2, synchronous_of(*cache));
  close_cache(cache);

  // A temporary cache, gone with its database, leaves the wait to the
  // checkpoints (1 = NORMAL).
  auto temporary = Feature_cache::create(path("temporary.geodatabase"), true);
  EXPECT_EQ(1, synchronous_of(*temporary));
  close_cache(temporary);
}

// An opened file keeps the statement journals of its edits in memory
// (2 = MEMORY) from its opening on, and its sources read as the catalog
// described them.
TEST_F(Feature_cache_db, an_opened_file_keeps_its_statement_journals_in_memory)
{
  const std::string file = path("opened.geodatabase");
  auto cache = Feature_cache::create(file, false);
  // A source is stored first, so that reopening has a table description to read.
  cache->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
  close_cache(cache);

  cache = Feature_cache::open(file, false);
  ASSERT_EQ(cache->get_feature_sources().size(), 1u);
  // Held to the end of the test, because both cursors below use the cache's connection. They are
  // declared later and therefore end before the lock does.
  const auto connection = cache->lock_connection();
  // Like synchronous, temp_store is a setting of the connection, so it is read through the cache.
  gdb::Cursor store = cache->get_database()->query("PRAGMA temp_store");
  ASSERT_TRUE(store.next());
  EXPECT_EQ(2, static_cast<int>(store["temp_store"]));
  const auto wells = cache->get_feature_sources()[0];
  EXPECT_EQ(wells->get_table_name(), "Wells");
  gdb::Query_filter every;
  gdb::Cursor rows = wells->query(every);
  // The table was never filled, so the query has to run and find no row.
  EXPECT_FALSE(rows.next());
}

TEST_F(Feature_cache_db, a_read_only_file_opens_and_keeps_its_journal_mode)
{
  const std::string file = path("readonly.geodatabase");
  auto cache = Feature_cache::create(file, false);
  close_cache(cache);
  ASSERT_EQ(rows_of(file, "PRAGMA journal_mode"), std::vector<std::string>{"delete"});
  // replace drops every other permission, leaving only the owner's right to read.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  // Opening for append changes nothing in the file but fails where writing is denied. A privileged
  // user can write in spite of the permissions, and then the test would prove nothing, so it is
  // skipped.
  if (std::ofstream(file, std::ios::app).is_open())
    GTEST_SKIP() << "the file stays writable for this user";
  // Succeeds only if opening gets by without writing to the file.
  cache = Feature_cache::open(file, false);
  EXPECT_TRUE(cache->get_feature_sources().empty());
  close_cache(cache);
  EXPECT_EQ(rows_of(file, "PRAGMA journal_mode"), std::vector<std::string>{"delete"});
}

TEST_F(Feature_cache_db, insert_positions_and_reopening_in_row_order)
{
  const std::string file = path("sources.geodatabase");
  auto cache = Feature_cache::create(file, false);
  auto first = json_fixture("wells_layer.json");
  // The same description under another name and id, so the two sources differ only in what tells
  // them apart.
  auto second = json_fixture("wells_layer.json");
  second->put_pair_string("name", "Springs");
  second->put_pair_int32("id", 5);
  cache->insert_feature_source(first, 0, nullptr);
  // With one source present, positions 0 and 1 are valid and 2 is not. The refusal has to come
  // before the table is made, which the count on the file confirms.
  EXPECT_EQ(message_of([&] { cache->insert_feature_source(second, 2, nullptr); }),
            "Invalid feature source index.");
  EXPECT_EQ(cache->get_feature_sources().size(), 1u);
  EXPECT_EQ(rows_of(file, "select count(*) from sqlite_master where name = 'Springs'"),
            std::vector<std::string>{"0"});
  // Inserted in front, stored after.
  cache->insert_feature_source(second, 0, nullptr);
  cache->insert_data_source(json_fixture("inspections_table.json"), 0);
  // Position 2 is measured against the data sources alone, of which there is one. Measured against
  // the two feature sources it would have been accepted.
  EXPECT_EQ(
      message_of([&] { cache->insert_data_source(json_fixture("inspections_table.json"), 2); }),
      "Invalid data source index.");
  ASSERT_EQ(cache->get_feature_sources().size(), 2u);
  // The list in memory follows the insert position, so Springs is in front here.
  EXPECT_EQ(cache->get_feature_sources()[0]->get_table_name(), "Springs");
  close_cache(cache);

  // The rows stand in the order of the inserts: Wells, Springs, Inspections. The bar at the end of
  // each is followed by an empty AdvancedDrawingInfo column.
  EXPECT_EQ(
      rows_of(file,
              "select ItemType, ItemId, DatasetName, AdvancedDrawingInfo from GDB_ServiceItems "
              "order by OBJECTID"),
      (std::vector<std::string>{"1|0|Wells|", "1|5|Springs|", "1|1|Inspections|"}));
  EXPECT_EQ(rows_of(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});

  cache = Feature_cache::open(file, false);
  ASSERT_EQ(cache->get_feature_sources().size(), 2u);
  // The position given to insert is not stored, so after reopening the row order counts and Wells
  // is first again.
  EXPECT_EQ(cache->get_feature_sources()[0]->get_table_name(), "Wells");
  EXPECT_EQ(cache->get_feature_sources()[1]->get_table_name(), "Springs");
  ASSERT_EQ(cache->get_data_sources().size(), 1u);
  EXPECT_EQ(cache->get_data_sources()[0]->get_table_name(), "Inspections");
  // The geometry type and the reference of the description's extent must also survive the
  // reopening.
  EXPECT_EQ(cache->get_feature_sources()[0]->get_geometry_type(), Geometry::Geometry::enum_point);
  EXPECT_EQ(cache->get_feature_sources()[0]->get_spatial_reference()->get_ID(), 4326);
  close_cache(cache);
}

TEST_F(Feature_cache_db, description_rows_with_a_negative_id_or_no_info)
{
  const std::string file = path("described.geodatabase");
  auto cache = Feature_cache::create(file, false);
  cache->insert_data_source(json_fixture("inspections_table.json"), 0);
  // Writes a row past the cache's own methods, so it has to take the connection lock itself.
  const auto add_description = [&](const gdb::Row_values& row) {
    locked(*cache,
           [&] { cache->get_database()->open<gdb::Table>("GDB_ServiceItems")->insert(row); });
  };
  // A negative ItemId marks a row that describes the service as a whole. It adds no source on
  // reopening; its ItemInfo comes back as the service description.
  add_description(
      {{"ItemType", 1}, {"ItemId", -1}, {"DatasetName", ""}, {"ItemInfo", "{\"service\":1}"}});
  close_cache(cache);

  cache = Feature_cache::open(file, false);
  EXPECT_EQ(cache->get_data_sources().size(), 1u);
  EXPECT_TRUE(cache->get_feature_sources().empty());
  EXPECT_EQ(cache->get_service_description(), "{\"service\":1}");
  // This id is not negative, so the row counts as a source, and without any ItemInfo its kind
  // cannot be told.
  add_description(
      {{"ItemType", 1}, {"ItemId", 7}, {"DatasetName", "Inspections"}, {"ItemInfo", ""}});
  close_cache(cache);

  // The whole open fails, not just this one source. No cache comes back, so there is nothing to
  // close.
  EXPECT_EQ(message_of([&] { Feature_cache::open(file, false); }), "Unknown service type.");
}

TEST_F(Feature_cache_db, the_older_description_table_is_read_when_the_current_one_is_absent)
{
  const std::string file = path("older.geodatabase");
  auto cache = Feature_cache::create(file, false);
  cache->insert_data_source(json_fixture("inspections_table.json"), 0);
  auto db = cache->get_database();
  locked(db, [&] {
    // Two statements in one call: the older table is made, then filled from the current one, with
    // ItemId going to LayerId and ItemInfo to LayerInfo.
    db->execute_sql_(
        "CREATE TABLE GDB_ServiceLayerInfo (OBJECTID INTEGER PRIMARY KEY, LayerId INTEGER, "
        "DatasetName TEXT, "
        "LayerInfo TEXT, AdvancedDrawingInfo TEXT);"
        "INSERT INTO GDB_ServiceLayerInfo (LayerId, DatasetName, LayerInfo, AdvancedDrawingInfo) "
        "SELECT ItemId, DatasetName, ItemInfo, AdvancedDrawingInfo FROM GDB_ServiceItems;");
  });
  // Both pointers are dropped before the file is opened again below, this time without a cache.
  cache.reset();
  db.reset();
  {
    auto again = gdb::open_database(file);
    // Only after the copy may the current table go, since the older one is filled from it. From
    // here on the file describes its sources in the older table alone.
    gdb::Details::Table_schema::delete_item(again, "GDB_ServiceItems");
    gdb::close(again);
  }
  cache = Feature_cache::open(file, false);
  ASSERT_EQ(cache->get_data_sources().size(), 1u);
  std::string info, advanced;
  // The text now comes from the LayerInfo column, so finding the table's name in it shows that the
  // older table was read.
  EXPECT_TRUE(cache->get_data_sources()[0]->query_schema_info(info, advanced));
  EXPECT_NE(info.find("Inspections"), std::string::npos);
  close_cache(cache);
}

TEST_F(Feature_cache_db, a_database_without_descriptions_gives_one_source_per_table)
{
  const std::string file = path("plain.geodatabase");
  auto cache = Feature_cache::create(file, false);
  cache->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
  cache->insert_data_source(json_fixture("inspections_table.json"), 0);
  auto db = cache->get_database();
  // The cache goes first, since the table it keeps its descriptions in is about to be removed. The
  // lock is therefore taken through the database pointer.
  cache.reset();
  locked(db, [&] { gdb::Details::Table_schema::delete_item(db, "GDB_ServiceItems"); });
  gdb::close(db);

  cache = Feature_cache::open(file, false);
  ASSERT_EQ(cache->get_feature_sources().size(), 1u);
  EXPECT_EQ(cache->get_feature_sources()[0]->get_table_name(), "Wells");
  // No description row belongs to this source, and -1 stands for that.
  EXPECT_EQ(cache->get_feature_sources()[0]->get_service_item_id(), -1);
  // Every other table is a data source: the inspections and the wells'
  // attachment table.
  std::shared_ptr<Data_source> inspections;
  // Looked up by name, because the attachment table is in the list too and the order is not what
  // is tested.
  for (const auto& source : cache->get_data_sources())
    if (source->get_table_name() == "Inspections")
      inspections = source;
  ASSERT_TRUE(inspections);
  // The starting text shows that a false answer leaves the output argument as it was, rather than
  // emptying it.
  std::string info = "untouched", advanced;
  EXPECT_FALSE(inspections->query_schema_info(info, advanced));
  EXPECT_EQ(info, "untouched");
  close_cache(cache);
}

TEST_F(Feature_cache_db, advanced_drawing_info_is_read_only_when_asked)
{
  const std::string file = path("drawing.geodatabase");
  auto cache = Feature_cache::create(file, false);
  cache->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
  // The update has no condition, which is enough because the file describes a single source.
  locked(*cache, [&] {
    cache->get_database()->execute_sql_(
        "UPDATE GDB_ServiceItems SET AdvancedDrawingInfo = "
        "'{\"drawingInfo\":{\"renderer\":{\"type\":\"simple\",\"label\":\"advanced\"}}}'");
  });
  close_cache(cache);
  // The same file is opened both ways, so only the flag can account for the difference.
  for (const bool asked : {false, true}) {
    cache = Feature_cache::open(file, asked);
    std::string info, advanced;
    EXPECT_TRUE(cache->get_feature_sources()[0]->query_schema_info(info, advanced));
    // The text must be there exactly when it was asked for; the call itself succeeds either way.
    EXPECT_EQ(advanced.empty(), !asked);
    close_cache(cache);
  }
}

TEST(Feature_cache_names, quote_identifier)
{
  // A name stays bare when it starts with a letter, goes on with letters, digits or underscores,
  // and is no SQL keyword in either case. Anything else is quoted, with an inner quote doubled:
  // a"b becomes "a""b". The pair order and orders shows that only a whole keyword counts.
  struct Case {
    const char* name;
    const char* quoted;
  } cases[] = {
      {"", ""},
      {"OBJECTID", "OBJECTID"},
      {"a_1", "a_1"},
      {"1a", "\"1a\""},
      {"_a", "\"_a\""},
      {"a b", "\"a b\""},
      {"\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""},
      {"a\"b", "\"a\"\"b\""},
      {"order", "\"order\""},
      {"GROUP", "\"GROUP\""},
      {"orders", "orders"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Feature_cache::quote_identifier(c.name), c.quoted) << c.name;
}

TEST(Feature_cache_names, guid_to_string_gives_38_upper_case_characters)
{
  // 32 digits, 4 dashes and 2 braces make the 38 characters. The input is in lower case, so the
  // upper case comes from the conversion.
  const auto guid = boost::uuids::string_generator()("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  // python3 -c "import uuid;
  // print('{'+str(uuid.UUID('6ba7b810-9dad-11d1-80b4-00c04fd430c8')).upper()+'}')"
  EXPECT_EQ(Feature_cache::guid_to_string(guid), "{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}");
  EXPECT_EQ(Feature_cache::guid_to_string(boost::uuids::uuid{}).size(), 38u);
}

TEST(Feature_cache_names, set_temp_folder_sets_and_clears_the_setting)
{
  // The setting is a global of the SQLite library, shared by every connection of the process, so
  // the test has to clear it again before others run.
  Feature_cache::set_temp_folder("/tmp");
  ASSERT_NE(sqlite3_temp_directory, nullptr);
  EXPECT_STREQ(sqlite3_temp_directory, "/tmp");
  Feature_cache::set_temp_folder("");
  EXPECT_EQ(sqlite3_temp_directory, nullptr);
}

} // namespace

namespace {

// The insert of a source and the creation of a cache, each refused at
// every write in turn: the file keeps what it had, and a retry succeeds.
TEST_F(Feature_cache_db, a_failed_source_insert_leaves_nothing_and_a_retry_succeeds)
{
  const std::string file = path("retry.geodatabase");
  auto cache = Feature_cache::create(file, false);
  const auto tables = [&] {
    return rows_of(file, "select name from sqlite_master where type = 'table' order by name");
  };
  const auto items = [&] { return rows_of(file, "select Name from GDB_Items order by Name"); };
  const std::vector<std::string> tables_before = tables();
  const std::vector<std::string> items_before = items();
  int n = 1;
  // Round n refuses the n-th write: n = 1 stops the insert at once, n = 2 lets one write pass
  // first, and so on until the insert needs fewer than n writes and goes through. Every step is
  // thus the failing one once.
  for (;; ++n) {
    // Ends the loop if the insert fails however late the refusal comes.
    ASSERT_LT(n, 500) << "the insert never got through";
    bool failed = false;
    {
      // The inner block removes the refusal before the checks and the next round. SQLite asks the
      // authorizer while it prepares a statement, so a denied write fails there and never runs.
      Refuse_nth_write refusal(cache->get_database(), n);
      try {
        cache->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
      } catch (const std::exception&) {
        failed = true;
      }
    }
    if (!failed)
      break;
    // Checked with ASSERT, since leftovers of one round would make the later rounds meaningless.
    ASSERT_TRUE(cache->get_feature_sources().empty()) << "write " << n;
    ASSERT_EQ(tables(), tables_before) << "write " << n;
    ASSERT_EQ(items(), items_before) << "write " << n;
  }
  // At least three refusals took effect, so the insert was also broken off after some of its
  // writes had been accepted.
  EXPECT_GT(n, 3);
  EXPECT_EQ(cache->get_feature_sources().size(), 1u);
  close_cache(cache);
  EXPECT_EQ(rows_of(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  // A single row: none of the failed rounds left a description behind.
  EXPECT_EQ(rows_of(file, "select DatasetName from GDB_ServiceItems"),
            std::vector<std::string>{"Wells"});
}

// Every connection opened while it is set refuses its n-th write.
int g_refuse_countdown = 0;
// Denies exactly once. With a countdown of 2 the first write passes, the second is refused at 0,
// and later ones pass on negative values, so any clean-up after the failure can still write.
int refuse_counted(void*, int action, const char*, const char*, const char*, const char*)
{
  if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE &&
      action != SQLITE_CREATE_TABLE)
    return SQLITE_OK;
  return --g_refuse_countdown == 0 ? SQLITE_DENY : SQLITE_OK;
}
// SQLite calls this for each new connection. It is needed because create opens its own connection,
// so there is no handle to attach a refusal to beforehand. Returning SQLITE_OK lets the opening go
// on.
int install_refusal(sqlite3* db, char**, const sqlite3_api_routines*)
{
  sqlite3_set_authorizer(db, &refuse_counted, nullptr);
  return SQLITE_OK;
}

TEST_F(Feature_cache_db, a_failed_create_leaves_no_file_and_a_retry_succeeds)
{
  const std::string file = path("failing.geodatabase");
  int n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 2000) << "the create never got through";
    // Set anew in each round, as the callback has counted the last one down.
    g_refuse_countdown = n;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install_refusal));
    std::shared_ptr<Feature_cache> cache;
    bool failed = false;
    try {
      cache = Feature_cache::create(file, false);
    } catch (const std::exception&) {
      failed = true;
    }
    // Taken out on success and failure alike, so that connections opened later, such as the one in
    // rows_of, are not given a refusal.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install_refusal));
    if (!failed) {
      close_cache(cache);
      break;
    }
    // A file left behind would also spoil the next round: create without the temporary flag
    // refuses an existing file, so every later attempt would fail for that reason.
    ASSERT_FALSE(std::filesystem::exists(file)) << "write " << n;
  }
  // At least one refusal made the create fail, so the check for a leftover file did run.
  EXPECT_GT(n, 1);
  EXPECT_EQ(rows_of(file, "select count(*) from GDB_ServiceItems"), std::vector<std::string>{"0"});
}

} // namespace
