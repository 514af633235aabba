// Pages imported in bulk transactions write their rows into a tracked table
// without its edit view: two copies of one cache, one whose view carries an
// extra trigger (so every insert goes through the view), take the same
// pages, and the sqlite3 shell's dumps of the two files must be the same
// once that trigger is gone again; a row SQLite refuses in the middle of a
// statement of many rows leaves exactly the rows before it.
#include "feature_cache_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/sync_utility.h"

#include "common/json_parser.h"

#include <boost/uuid/string_generator.hpp>

#include <cstdio>
#include <memory>

using namespace feature_cache_test;
using namespace Wexo_ostrel;
namespace gdb = Wexo_ostrel::Geodatabase;

namespace {

// Runs SQL on a closed cache file through a connection of its own.
std::string run_sql(const std::string& file, const std::string& sql)
{
  sqlite3* db = nullptr;
  std::string failure;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    failure = "open failed";
  } else {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
      failure = message != nullptr ? message : "failed";
    sqlite3_free(message);
  }
  sqlite3_close(db);
  return failure;
}

bool have_shell()
{
  return std::system("sqlite3 -version > /dev/null 2>&1") == 0;
}

// The file as the sqlite3 shell dumps it.
std::string dump_of(const std::string& file)
{
  std::string text;
  FILE* pipe = popen(("sqlite3 '" + file + "' .dump").c_str(), "r");
  if (pipe == nullptr)
    return "no shell";
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, n);
  pclose(pipe);
  return text;
}

// Counts the statements the connection runs whose text begins with the
// prefix (a trigger's body is told as its statement's text again).
class Statement_counter {
public:
  Statement_counter(const std::shared_ptr<gdb::Database>& db, std::string prefix)
      : handle_(dynamic_cast<gdb::Sqlite_database&>(db->connection()).handle()),
        prefix_(std::move(prefix))
  {
    sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &Statement_counter::seen, this);
  }
  ~Statement_counter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
  Statement_counter(const Statement_counter&) = delete;
  Statement_counter& operator=(const Statement_counter&) = delete;
  int count() const { return count_; }

private:
  static int seen(unsigned, void* self, void* statement, void*)
  {
    auto* counter = static_cast<Statement_counter*>(self);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql != nullptr &&
        std::string(sql).compare(0, counter->prefix_.size(), counter->prefix_) == 0)
      ++counter->count_;
    return 0;
  }
  sqlite3* handle_;
  std::string prefix_;
  int count_ = 0;
};

// Features first to last; every 13th has no geometry, every row names its
// GlobalID so that both files store the same ones.
std::string page_of(int first, int last, const std::string& name)
{
  std::string text = "{\"features\":[";
  for (int id = first; id <= last; ++id) {
    char global_id[64];
    std::snprintf(global_id, sizeof global_id, "{22222222-3333-4444-8555-%012d}", id);
    text += id > first ? "," : "";
    text += "{\"attributes\":{\"OBJECTID\":" + std::to_string(id) + ",\"Name\":\"" + name +
            "\",\"Depth\":" + std::to_string(id) + ".5,\"GlobalID\":\"" + global_id + "\"}";
    if (id % 13 == 0)
      text += "}";
    else
      text += ",\"geometry\":{\"x\":" + std::to_string(id % 50) +
              ".25,\"y\":" + std::to_string(id % 30) + ".75}}";
  }
  return text + "]}";
}

class Bulk_import_file : public Cache_test {
protected:
  void SetUp() override
  {
    Cache_test::SetUp();
    direct_file_ = path("direct.geodatabase");
    view_file_ = path("through_view.geodatabase");
    {
      auto cache = Feature_cache::create(direct_file_, false);
      cache->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
      // The replica of a download: imported rows are stamped with its last
      // upload, the same moment in both files.
      gdb::Sync_replica_definition replica;
      replica.set_name("Field");
      replica.clear_change_tracking_();
      replica.replica_id =
          boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
      replica.sync_model = gdb::Sync_model::per_replica;
      replica.replica_client_acknowledge_upload_gen = 1577836800000;
      replica.replica_client_upload_gen = 1577836800000;
      gdb::Sync_dataset_definition dataset;
      dataset.set_name("Wells");
      dataset.dataset_type = gdb::dataset_type_feature_class;
      replica.sync_datasets.push_back(dataset);
      locked(*cache, [&] {
        auto& catalog = cache->get_database()->get_catalog_dataset_();
        catalog.create_item({gdb::Item_type::sync_replica_item_type, "Field"}, replica, nullptr);
        catalog.update_replica_definition(replica);
      });
      cache->get_feature_sources().at(0)->enable_change_tracking(true, "",
                                                                 gdb::Sync_model::per_layer);
      auto db = cache->get_database();
      cache.reset();
      gdb::close(db);
    }
    ASSERT_FALSE(std::filesystem::exists(direct_file_ + "-wal"));
    std::filesystem::copy_file(direct_file_, view_file_);
    ASSERT_EQ(run_sql(view_file_,
                      std::string(
                          "create trigger \"Wells_evw_kept\" instead of update on \"Wells_evw\" ") +
                          "begin select 1; end"),
              "");
  }

  // The page into the file in one bulk transaction; "failed: " and the
  // import's error, "" without, and how many inserts went into the table
  // itself.
  std::string import(const std::string& file, const std::string& page, bool replace,
                     int* direct_inserts, std::vector<long long>* told_inserted)
  {
    auto cache = Feature_cache::open(file, false);
    auto wells = cache->get_feature_sources().at(0);
    auto recorder = std::make_shared<Recorder>();
    wells->add_data_changed_callback(recorder);
    // Counted now, the cached count follows the notifications from here on.
    wells->get_row_count();
    std::string failure;
    {
      Statement_counter counter(cache->get_database(), "insert into \"Wells\" (");
      Feature_cache::Transaction bulk(cache);
      failure = message_of([&] {
        Common::JSON_parser parser(page);
        wells->import_rows(parser, replace);
      });
      failure = failure == "no exception" ? "" : "failed: " + failure;
      bulk.commit();
      *direct_inserts = counter.count();
    }
    told_inserted->clear();
    for (const Notification& seen : recorder->seen())
      for (const auto& change : seen.changes)
        if (change.second == Change_type::inserted)
          told_inserted->push_back(change.first);
    // The row count follows what listeners were told.
    EXPECT_EQ(wells->get_row_count(),
              std::stoll(rows_of(file, "select count(*) from Wells_evw").at(0)));
    auto db = cache->get_database();
    wells.reset();
    cache.reset();
    gdb::close(db);
    return failure;
  }

  // The same page into both files: both fail alike or not at all, and only
  // the plain copy writes into the table itself.
  // The same page into both files: both fail alike or not at all, tell
  // listeners of the same inserts, and only the plain copy writes into the
  // table itself.
  std::string import_both(const std::string& page, bool replace = true)
  {
    int direct = 0;
    int through_view = 0;
    std::vector<long long> direct_told;
    std::vector<long long> view_told;
    const std::string failure = import(direct_file_, page, replace, &direct, &direct_told);
    EXPECT_EQ(import(view_file_, page, replace, &through_view, &view_told), failure);
    EXPECT_GT(direct, 0);
    EXPECT_EQ(through_view, 0);
    EXPECT_EQ(direct_told, view_told);
    told_inserted_ = direct_told;
    return failure;
  }

  void expect_same_dumps()
  {
    ASSERT_EQ(run_sql(view_file_, "drop trigger \"Wells_evw_kept\""), "");
    const std::string direct = dump_of(direct_file_);
    EXPECT_NE(direct.find("INSERT INTO Wells VALUES"), std::string::npos);
    EXPECT_EQ(direct, dump_of(view_file_));
    for (const std::string& file : {direct_file_, view_file_}) {
      EXPECT_EQ(rows_of(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
      EXPECT_EQ(rows_of(file, "select rtreecheck('st_spindex__Wells_SHAPE')"),
                std::vector<std::string>{"ok"});
    }
  }

  std::string direct_file_;
  std::string view_file_;
  std::vector<long long> told_inserted_;
};

TEST_F(Bulk_import_file, pages_written_past_the_edit_view_dump_as_written_through_it)
{
  if (!have_shell())
    GTEST_SKIP() << "no sqlite3 shell";
  // An empty table: 150 rows, more than two statements' worth.
  EXPECT_EQ(import_both(page_of(1, 150, "first")), "");
  // Stored rows replaced and new ones added; a page that names a row twice,
  // rows without an id (numbered by the table) and without replacement.
  EXPECT_EQ(import_both(page_of(120, 260, "second")), "");
  const std::string mixed =
      "{\"features\":[{\"attributes\":{\"OBJECTID\":300,\"Name\":\"a\",\"GlobalID\":"
      "\"{22222222-3333-4444-8555-000000009001}\"},\"geometry\":{\"x\":1,\"y\":1}},"
      "{\"attributes\":{\"OBJECTID\":300,\"Name\":\"b\",\"GlobalID\":\"{22222222-3333-4444-8555-"
      "000000009002}\"},"
      "\"geometry\":{\"x\":2,\"y\":2}},"
      "{\"attributes\":{\"Name\":\"no "
      "id\",\"GlobalID\":\"{22222222-3333-4444-8555-000000009003}\"},"
      "\"geometry\":{\"x\":3,\"y\":3}},"
      "{\"attributes\":{\"OBJECTID\":301,\"Name\":\"c\",\"GlobalID\":\"{22222222-3333-4444-8555-"
      "000000009004}\"}}]}";
  EXPECT_EQ(import_both(mixed), "");
  EXPECT_EQ(import_both(page_of(400, 480, "plain"), false), "");
  expect_same_dumps();
  EXPECT_EQ(rows_of(direct_file_, "select count(*) from Wells where gdb_to_date > 5000000"),
            std::vector<std::string>{"344"});
}

TEST_F(Bulk_import_file, a_row_refused_inside_a_statement_of_many_keeps_the_rows_before_it)
{
  if (!have_shell())
    GTEST_SKIP() << "no sqlite3 shell";
  // SQLite itself refuses the 70th row, in the middle of the second
  // statement of 64 rows.
  for (const std::string& file : {direct_file_, view_file_})
    ASSERT_EQ(run_sql(file,
                      "create trigger refuse_70 before insert on Wells when NEW.OBJECTID = 70 "
                      "begin select raise(abort, 'row 70 refused'); end"),
              "");
  EXPECT_NE(import_both(page_of(1, 100, "first")), "");
  EXPECT_EQ(rows_of(direct_file_, "select count(*), min(OBJECTID), max(OBJECTID) from Wells"),
            std::vector<std::string>{"69|1|69"});
  std::vector<long long> first_69;
  for (long long id = 1; id <= 69; ++id)
    first_69.push_back(id);
  EXPECT_EQ(told_inserted_, first_69);
  EXPECT_EQ(rows_of(direct_file_, "select count(*) from st_spindex__Wells_SHAPE"),
            std::vector<std::string>{"64"});
  expect_same_dumps();
}

} // namespace
