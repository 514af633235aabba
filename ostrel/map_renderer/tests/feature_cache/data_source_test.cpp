// Rows of a cache's sources: page imports with their spatial-reference
// check and replacement, edits under the service's capabilities, the
// notifications listeners receive (held back by a bulk transaction), the
// cached row count, and an importing and a reading thread on one file.

#include "data_source_fixture.h"

using namespace feature_cache_test;
using namespace Wexo_ostrel;

using Changes = Data_source::Changes;

namespace {

std::shared_ptr<Geometry::Geometry> point(double x, double y)
{
  return std::make_shared<Geometry::Point>(x, y);
}

// --- Imports

TEST_F(Data_source_rows, a_page_is_imported_through_a_capitalised_features_key)
{
  import_page(*wells_, read_fixture("wells_page.json"));
  EXPECT_EQ(ids(*wells_), (std::vector<long long>{1, 2, 3}));
  const auto seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].changes, (Changes{{1, Change_type::inserted}}));
  EXPECT_DOUBLE_EQ(seen[0].xmin, 10);
  EXPECT_DOUBLE_EQ(seen[0].ymax, 20);
  close();
  EXPECT_EQ(rows_of(file_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  // A key of the wrong case names no field; null leaves the field out;
  // service rows are stored as given, without the table's defaults.
  EXPECT_EQ(rows_of(file_, "select OBJECTID, Name, Kind, Depth from Wells order by OBJECTID"),
            (std::vector<std::string>{"1|north|1|120.5", "2|south|2|", "3|||"}));
  // python3 -c "print(1700000000000/86400000 + 2440587.5)" -> 2460263.425925926
  EXPECT_EQ(
      rows_of(file_, "select printf('%.9f', julianday(Drilled)) from Wells where OBJECTID = 3"),
      std::vector<std::string>{"2460263.425925926"});
  EXPECT_EQ(rows_of(file_, "select GlobalID from Wells where OBJECTID = 1"),
            std::vector<std::string>{"{11111111-2222-4333-8444-555555555501}"});
}

TEST_F(Data_source_rows, page_spatial_references_are_checked_on_feature_sources_only)
{
  EXPECT_EQ(message_of([&] { import_page(*wells_, read_fixture("utm_page.json")); }),
            "spatial reference does not match the feature source.");
  EXPECT_NO_THROW(import_page(*inspections_, read_fixture("utm_page.json")));
  EXPECT_EQ(message_of([&] { import_page(*wells_, "{\"features\": {}}"); }), "Invalid JSON.");
  EXPECT_EQ(message_of([&] { import_page(*wells_, "[]"); }), "Invalid JSON.");

  // 3857 and 102100 are one coordinate system.
  auto mercator = json_fixture("wells_layer.json");
  mercator->put_pair_string("name", "Mercator");
  mercator->put_pair_int32("id", 4);
  cache_->insert_feature_source(mercator, 1, Geometry::Spatial_reference::create(3857));
  EXPECT_NO_THROW(
      import_page(*cache_->get_feature_sources().at(1), read_fixture("mercator_page.json")));
}

TEST_F(Data_source_rows, replacing_an_unedited_row_notifies_deleted_then_inserted)
{
  store_replica();
  wells_->enable_change_tracking(true, "", gdb::Sync_model::per_layer);
  import_page(*wells_, read_fixture("wells_page.json"));
  recorder_->clear();
  import_page(*wells_,
              "{\"features\":[{\"attributes\":{\"OBJECTID\":1,\"Name\":\"renamed\"},"
              "\"geometry\":{\"x\":11,\"y\":21}}]}",
              true);
  const auto seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].changes, (Changes{{1, Change_type::deleted}, {1, Change_type::inserted}}));
  EXPECT_NEAR(seen[0].xmin, 10, 1e-9);
  EXPECT_NEAR(seen[0].xmax, 11, 1e-9);

  // A local edit is kept: the import returns the id and changes nothing.
  wells_->update_row(2, {{"Name", "mine"}});
  recorder_->clear();
  auto feature = std::make_shared<Common::JSON_object>(
      "{\"attributes\":{\"OBJECTID\":2,\"Name\":\"theirs\"},\"geometry\":{\"x\":1,\"y\":1}}");
  EXPECT_EQ(wells_->import_row(feature, true), 2);
  EXPECT_TRUE(recorder_->seen().empty());
  close();
  // Current versions only: a tracked table keeps the earlier ones.
  EXPECT_EQ(rows_of(file_, "select Name from Wells where OBJECTID in (1, 2) and gdb_to_date > "
                           "5000000 order by OBJECTID"),
            (std::vector<std::string>{"renamed", "mine"}));
}

TEST_F(Data_source_rows, a_replacement_whose_insert_fails_keeps_the_old_row)
{
  import_page(*wells_, read_fixture("wells_page.json"));
  recorder_->clear();
  // A SmallInteger value beyond 16 bits is refused after the delete would
  // have run.
  auto feature =
      std::make_shared<Common::JSON_object>("{\"attributes\":{\"OBJECTID\":1,\"Name\":\"x\","
                                            "\"Kind\":40000},\"geometry\":{\"x\":1,\"y\":1}}");
  EXPECT_THROW(wells_->import_row(feature, true), Common::Out_of_range_exception);
  auto second = std::make_shared<Common::JSON_object>(
      "{\"attributes\":{\"OBJECTID\":1,\"Name\":\"x\",\"Status\":\"closed\"},\"geometry\":{\"x\":1,"
      "\"y\":1}}");
  EXPECT_THROW(wells_->import_row(second, true), Common::Invalid_argument_exception);
  // A refused insert inside the replacement (the n-th write refused).
  for (int n = 1; n < 50; ++n) {
    auto again = std::make_shared<Common::JSON_object>(
        "{\"attributes\":{\"OBJECTID\":1,\"Name\":\"new\"},\"geometry\":{\"x\":1,\"y\":1}}");
    bool failed = false;
    {
      Refuse_nth_write refusal(cache_->get_database(), n);
      try {
        wells_->import_row(again, true);
      } catch (const std::exception&) {
        failed = true;
      }
    }
    if (!failed)
      break;
    ASSERT_EQ(ids(*wells_), (std::vector<long long>{1, 2, 3})) << "write " << n;
    ASSERT_TRUE(recorder_->seen().empty()) << "write " << n;
  }
  close();
  EXPECT_EQ(rows_of(file_, "select Name from Wells where OBJECTID = 1"),
            std::vector<std::string>{"new"});
  EXPECT_EQ(rows_of(file_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST_F(Data_source_rows, a_replacing_page_inserts_new_rows_and_replaces_stored_ones_once)
{
  store_replica();
  wells_->enable_change_tracking(true, "", gdb::Sync_model::per_layer);
  const auto inside = [this](double xmin, double ymin, double xmax, double ymax) {
    gdb::Query_filter filter;
    filter.set_search_envelope(std::make_shared<Geometry::Envelope>(xmin, ymin, xmax, ymax));
    std::vector<long long> found;
    const auto connection = wells_->lock_connection();
    gdb::Cursor cursor = wells_->query(filter);
    while (cursor.next())
      found.push_back(cursor.get_id());
    return found;
  };
  // Nothing stored yet: each row is one insert, and the spatial index has it.
  import_page(*wells_, read_fixture("wells_page.json"), true);
  auto seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 3u);
  for (long long id = 1; id <= 3; ++id)
    EXPECT_EQ(seen[static_cast<std::size_t>(id - 1)].changes,
              (Changes{{id, Change_type::inserted}}));
  EXPECT_EQ(inside(25, 0, 35, 10), std::vector<long long>{2});

  // The same page again in one bulk transaction, after local edits: the
  // unedited row is replaced once, the updated row keeps its edit and the
  // row deleted here (gone from the table's current rows, not from its
  // history) does not come back.
  wells_->update_row(2, {{"Name", "mine"}});
  wells_->delete_rows_({3}, false);
  recorder_->clear();
  {
    Feature_cache::Transaction bulk(cache_);
    import_page(*wells_, read_fixture("wells_page.json"), true);
    bulk.commit();
  }
  seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].changes, (Changes{{1, Change_type::deleted}, {1, Change_type::inserted}}));
  EXPECT_EQ(ids(*wells_), (std::vector<long long>{1, 2}));
  EXPECT_EQ(inside(5, 15, 15, 25), std::vector<long long>{1});
  EXPECT_TRUE(inside(45, 55, 55, 65).empty());

  // A table without geometry: the stored row is replaced, the new one added.
  import_page(*inspections_, "{\"features\":[{\"attributes\":{\"FID\":1,\"Note\":\"a\"}}]}", true);
  import_page(*inspections_,
              "{\"features\":[{\"attributes\":{\"FID\":1,\"Note\":\"b\"}},"
              "{\"attributes\":{\"FID\":2,\"Note\":\"c\"}}]}",
              true);
  EXPECT_EQ(ids(*inspections_), (std::vector<long long>{1, 2}));
  close();
  EXPECT_EQ(rows_of(file_, "select FID, Note from Inspections order by FID"),
            (std::vector<std::string>{"1|b", "2|c"}));
  EXPECT_EQ(
      rows_of(file_,
              "select OBJECTID, Name from Wells where gdb_to_date > 5000000 order by OBJECTID"),
      (std::vector<std::string>{"1|north", "2|mine"}));
  EXPECT_EQ(rows_of(file_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

namespace {

// A page of n wells from the first id on, a few without a geometry; every
// row names its GlobalID, so that two caches store the same rows.
std::string wells_page(int first, int n, const char* name)
{
  std::string text = "{\"features\":[";
  for (int id = first; id < first + n; ++id) {
    char global_id[64];
    std::snprintf(global_id, sizeof global_id, "{11111111-2222-4333-8444-%012d}", id);
    text += id > first ? "," : "";
    text += "{\"attributes\":{\"OBJECTID\":" + std::to_string(id) + ",\"Name\":\"" + name +
            "\",\"GlobalID\":\"" + global_id + "\"}";
    if (id % 97 == 0)
      text += "}";
    else
      text += ",\"geometry\":{\"x\":" + std::to_string((id * 37 % 1000) / 10.0 + 0.123) +
              ",\"y\":" + std::to_string((id * 91 % 1000) / 10.0 + 0.456) + "}}";
  }
  return text + "]}";
}

} // namespace

TEST_F(Data_source_rows, a_page_in_a_bulk_transaction_stores_what_row_by_row_imports_store)
{
  // The same pages into two tracked caches: one page by page in bulk
  // transactions (the spatial index filled at each page's end), one row
  // by row, each row its own transaction.
  const std::string other_file = path("row_by_row.geodatabase");
  {
    auto other = Feature_cache::create(other_file, false);
    other->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
    store_replica(*other);
    auto wells = other->get_feature_sources().at(0);
    wells->enable_change_tracking(true, "", gdb::Sync_model::per_layer);
    Common::JSON_parser first(wells_page(1, 600, "first"));
    wells->import_rows(first, true);
    // Stored rows replaced, new ones added; then rows deleted and brought
    // back in one page.
    Common::JSON_parser second(wells_page(550, 100, "second"));
    wells->import_rows(second, true);
    auto db = other->get_database();
    wells.reset();
    other.reset();
    gdb::close(db);
  }
  store_replica();
  wells_->enable_change_tracking(true, "", gdb::Sync_model::per_layer);
  for (const auto& page : {wells_page(1, 600, "first"), wells_page(550, 100, "second")}) {
    Feature_cache::Transaction bulk(cache_);
    import_page(*wells_, page, true);
    bulk.commit();
  }
  gdb::Query_filter filter;
  filter.set_search_envelope(std::make_shared<Geometry::Envelope>(20, 30, 40, 50));
  std::vector<long long> found;
  {
    const auto connection = wells_->lock_connection();
    gdb::Cursor cursor = wells_->query(filter);
    while (cursor.next())
      found.push_back(cursor.get_id());
  }
  std::sort(found.begin(), found.end());
  close();

  for (const char* sql : {"select * from Wells order by rowid",
                          "select * from st_spindex__Wells_SHAPE order by pkid"})
    EXPECT_EQ(rows_of(file_, sql), rows_of(other_file, sql)) << sql;
  EXPECT_EQ(rows_of(file_, "select rtreecheck('st_spindex__Wells_SHAPE')"),
            std::vector<std::string>{"ok"});
  EXPECT_EQ(rows_of(file_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  // Every current row with a geometry in the window, found through the index.
  std::vector<std::string> expected;
  for (const std::string& id : rows_of(file_, "select OBJECTID from Wells where gdb_to_date > "
                                              "5000000 and SHAPE is not null order by OBJECTID"))
    expected.push_back(id);
  std::vector<long long> all_in_window;
  for (int id = 1; id < 650; ++id)
    if (id % 97 != 0 && (id * 37 % 1000) / 10.0 + 0.123 >= 20 &&
        (id * 37 % 1000) / 10.0 + 0.123 <= 40 && (id * 91 % 1000) / 10.0 + 0.456 >= 30 &&
        (id * 91 % 1000) / 10.0 + 0.456 <= 50)
      all_in_window.push_back(id);
  EXPECT_EQ(expected.size(), 649u - 6u);
  EXPECT_EQ(found, all_in_window);
}

TEST_F(Data_source_rows, a_page_failing_in_a_bulk_transaction_leaves_the_earlier_rows_indexed)
{
  // The third feature's null geometry imports to nothing: the first two
  // stay with the transaction, boxes and all.
  const std::string page =
      "{\"features\":[{\"attributes\":{\"OBJECTID\":1},\"geometry\":{\"x\":10,\"y\":20}},"
      "{\"attributes\":{\"OBJECTID\":2},\"geometry\":{\"x\":30,\"y\":5}},"
      "{\"attributes\":{\"OBJECTID\":3},\"geometry\":null}]}";
  {
    Feature_cache::Transaction bulk(cache_);
    EXPECT_EQ(message_of([&] { import_page(*wells_, page); }), "Invalid JSON.");
    bulk.commit();
  }
  gdb::Query_filter filter;
  filter.set_search_envelope(std::make_shared<Geometry::Envelope>(0, 0, 100, 100));
  std::vector<long long> found;
  {
    const auto connection = wells_->lock_connection();
    gdb::Cursor cursor = wells_->query(filter);
    while (cursor.next())
      found.push_back(cursor.get_id());
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<long long>{1, 2}));
  // A later page starts a batch of its own.
  {
    Feature_cache::Transaction bulk(cache_);
    import_page(
        *wells_,
        "{\"features\":[{\"attributes\":{\"OBJECTID\":4},\"geometry\":{\"x\":50,\"y\":60}}]}");
    bulk.commit();
  }
  close();
  const auto indexed = rows_of(file_, "select pkid from st_spindex__Wells_SHAPE order by pkid");
  EXPECT_EQ(indexed.size(), 3u);
  EXPECT_EQ(indexed, rows_of(file_, "select rowid from Wells order by rowid"));
}

TEST_F(Data_source_rows, local_ids_continue_after_replacing_imports_also_once_reopened)
{
  import_page(*wells_, read_fixture("wells_page.json"), true);
  // A single replacing import of a row not stored yet is a plain insert.
  recorder_->clear();
  auto feature = std::make_shared<Common::JSON_object>(
      "{\"attributes\":{\"OBJECTID\":10,\"Name\":\"far\"},\"geometry\":{\"x\":2,\"y\":2}}");
  EXPECT_EQ(wells_->import_row(feature, true), 10);
  const auto seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].changes, (Changes{{10, Change_type::inserted}}));
  gdb::Row_values row;
  row["Name"] = std::string("local");
  row["SHAPE"] = point(3, 3);
  EXPECT_EQ(wells_->insert_row_(row, false), 11);
  close();
  cache_ = Feature_cache::open(file_, false);
  wells_ = cache_->get_feature_sources().at(0);
  EXPECT_EQ(wells_->insert_row_(row, false), 12);
  import_page(*wells_,
              "{\"features\":[{\"attributes\":{\"OBJECTID\":40,\"Name\":\"later\"},"
              "\"geometry\":{\"x\":4,\"y\":4}}]}",
              true);
  EXPECT_EQ(wells_->insert_row_(row, false), 41);
}

TEST_F(Data_source_rows, features_without_an_id_get_one_and_a_null_description_reads_as_none)
{
  import_page(*wells_, read_fixture("wells_page.json"));
  auto feature = std::make_shared<Common::JSON_object>(
      "{\"attributes\":{\"Name\":\"fresh\"},\"geometry\":{\"x\":5,\"y\":5}}");
  EXPECT_EQ(wells_->import_row(feature, true), 4);
  // A row without attributes or geometry object is refused by the reader.
  EXPECT_THROW(
      wells_->import_row(std::make_shared<Common::JSON_object>("{\"geometry\":{\"x\":1,\"y\":1}}"),
                         false),
      std::exception);

  locked(*cache_, [&] {
    cache_->get_database()->execute_sql_(
        "UPDATE GDB_ServiceItems SET ItemInfo = NULL WHERE ItemId = 1");
  });
  std::string info = "untouched", advanced;
  EXPECT_TRUE(inspections_->query_schema_info(info, advanced));
  EXPECT_EQ(info, "untouched");
}

// --- Capabilities and edits

TEST(Data_source_capabilities, parse_service_capabilities)
{
  struct Case {
    const char* text;
    int flags;
  } cases[] = {
      {"Query,Editing", 15},
      {"Create,Query,Editing", 3},
      {"Editing", 14},
      {"Create,Editing", 2},
      // Blanks around a token are not part of it.
      {"Query, Update", 5},
      {" Create", 2},
      {"", 0},
      {"Query", 1},
      {"query,UPDATE,Delete,Uploads,Sync", 1 | 4 | 8 | 16 | 32},
      {",,Editing,", 14},
      {"Editor", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Data_source::parse_service_capabilities_(c.text), c.flags) << '"' << c.text << '"';
}

TEST_F(Data_source_rows, refused_edits_change_nothing_and_notify_nobody)
{
  import_page(*inspections_, "{\"features\":[{\"attributes\":{\"FID\":1,\"Note\":\"a\"}}]}");
  auto listener = std::make_shared<Recorder>();
  inspections_->add_data_changed_callback(listener);
  // "Query" alone: user edits refused, imports still insert.
  auto query_only = json_fixture("inspections_table.json");
  query_only->put_pair_string("capabilities", "Query");
  query_only->put_pair_string("name", "Readings");
  query_only->put_pair_int32("id", 8);
  cache_->insert_data_source(query_only, 1);
  auto readings = cache_->get_data_sources().at(1);
  readings->add_data_changed_callback(listener);
  EXPECT_EQ(message_of([&] {
              readings->insert_row_({{"Note", "x"}}, false);
            }),
            "The service does not have \"create\" capability.");
  EXPECT_THROW(readings->insert_row_({{"Note", "x"}}, false), gdb::Access_control_denied);
  EXPECT_EQ(readings->insert_row_({{"FID", 5LL}, {"Note", "imported"}}, true), 5);
  listener->clear();
  EXPECT_EQ(message_of([&] {
              readings->update_row(5, {{"Note", "y"}});
            }),
            "The service does not have \"update\" capability.");
  EXPECT_EQ(message_of([&] { readings->delete_rows_({5}, false); }),
            "The service does not have \"delete\" capability.");
  EXPECT_TRUE(listener->seen().empty());
  EXPECT_EQ(ids(*readings), std::vector<long long>{5});
  // A row the service has never seen may always change: the capability
  // lets it through, and only the missing row refuses it.
  readings->get_table()->describe();
  EXPECT_THROW(readings->update_row(-5, {{"Note", "local"}}), gdb::No_rows_affected_exception);
}

TEST_F(Data_source_rows, counts_follow_inserts_and_deletes_and_an_empty_notification_resets)
{
  for (int i = 1; i <= 10; ++i)
    wells_->insert_row_({{"Name", "w" + std::to_string(i)}, {"SHAPE", point(i, i)}}, false);
  EXPECT_EQ(wells_->get_row_count(), 10);
  recorder_->clear();
  const long long added = wells_->insert_row_({{"Name", "new"}, {"SHAPE", point(50, 50)}}, false);
  EXPECT_EQ(wells_->get_row_count(), 11);
  wells_->update_row(added, {{"SHAPE", point(60, 70)}});
  EXPECT_EQ(wells_->get_row_count(), 11);
  wells_->delete_rows_({1, 2, 999}, false);
  EXPECT_EQ(wells_->get_row_count(), 9);
  const auto seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 3u);
  // The update's envelope covers where the row was and where it is.
  EXPECT_EQ(seen[1].changes, (Changes{{added, Change_type::updated}}));
  // (the stored geometry sits on the storage grid)
  EXPECT_NEAR(seen[1].xmin, 50, 1e-9);
  EXPECT_NEAR(seen[1].ymax, 70, 1e-9);
  // Missing ids are dropped silently.
  EXPECT_EQ(seen[2].changes, (Changes{{1, Change_type::deleted}, {2, Change_type::deleted}}));
  wells_->delete_rows_({500, 501}, false);
  EXPECT_EQ(recorder_->seen().size(), 3u);

  wells_->dispatch_data_changed_({}, Geometry::Envelope(), false);
  locked(*wells_, [&] { wells_->get_table()->insert({{"Name", "behind the cache's back"}}); });
  EXPECT_EQ(wells_->get_row_count(), 10);
}

TEST_F(Data_source_rows, where_clauses_of_ids)
{
  EXPECT_EQ(wells_->get_row_id_where_clause({3, 7}), "OBJECTID in (3, 7)");
  EXPECT_EQ(wells_->get_row_id_where_clause({}), "OBJECTID in ()");
  import_page(*wells_, read_fixture("wells_page.json"));
  const auto connection = wells_->lock_connection();
  gdb::Cursor none = wells_->query(std::vector<long long>{});
  EXPECT_FALSE(none.next());
  gdb::Cursor two = wells_->query(std::vector<long long>{3, 1});
  int count = 0;
  while (two.next())
    ++count;
  EXPECT_EQ(count, 2);
}

TEST_F(Data_source_rows, an_object_id_named_in_quotes_of_its_own_finds_its_rows_for_every_write)
{
  // The wells under the object id "OID": the definition holds it """OID""",
  // its column is "OID". Written into SQL as held, the name would be a
  // column """OID""" that does not exist, which SQLite reads as a text:
  // no row matched, a replaced row stayed and its new version broke the
  // id's uniqueness.
  const auto quoted_ids = [](std::string text) {
    for (std::size_t at = text.find("\"OBJECTID\""); at != std::string::npos;
         at = text.find("\"OBJECTID\"", at + 1))
      text.replace(at, 10, R"("\"OID\"")");
    return text;
  };
  auto layer = std::make_shared<Common::JSON_object>(quoted_ids(read_fixture("wells_layer.json")));
  layer->put_pair_string("name", "Quoted ids");
  layer->put_pair_int32("id", 5);
  cache_->insert_feature_source(layer, 1, nullptr);
  const std::shared_ptr<Data_source> source = cache_->get_feature_sources().at(1);
  const std::string page = quoted_ids(read_fixture("wells_page.json"));
  import_page(*source, page);
  ASSERT_EQ(ids(*source), (std::vector<long long>{1, 2, 3}));

  EXPECT_EQ(source->get_row_id_where_clause({3, 1}), R"("""OID""" in (3, 1))");
  {
    const auto connection = source->lock_connection();
    gdb::Cursor two = source->query(std::vector<long long>{3, 1});
    int count = 0;
    while (two.next())
      ++count;
    EXPECT_EQ(count, 2);
  }
  // An update tells the box of the geometry it replaced.
  recorder_->clear();
  source->add_data_changed_callback(recorder_);
  source->update_row(2, {{"SHAPE", point(70, 80)}});
  auto seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 1u);
  // As stored, on the file's grid.
  EXPECT_NEAR(seen[0].xmin, 30, 1e-6);
  EXPECT_NEAR(seen[0].ymax, 80, 1e-6);

  import_page(*source, page, true);
  EXPECT_EQ(ids(*source), (std::vector<long long>{1, 2, 3}));
  close();
  EXPECT_EQ(rows_of(file_, R"(select "OID", Name from "Quoted ids" order by "OID")"),
            (std::vector<std::string>{"1|north", "2|south", "3|"}));
  EXPECT_EQ(rows_of(file_, R"(select count(*) from pragma_table_info('Quoted ids'))"
                           R"( where name = '"OID"')"),
            std::vector<std::string>{"1"});

  cache_ = Feature_cache::open(file_, false);
  const std::shared_ptr<Data_source> reopened = cache_->get_feature_sources().at(1);
  reopened->delete_rows_({3}, false);
  EXPECT_EQ(ids(*reopened), (std::vector<long long>{1, 2}));
  reopened->delete_all_rows(true);
  EXPECT_TRUE(ids(*reopened).empty());
}

TEST_F(Data_source_rows, delete_all_rows_keeps_local_edits_and_names_only_the_removed)
{
  store_replica();
  wells_->enable_change_tracking(true, "", gdb::Sync_model::per_layer);
  // Turning it on again changes nothing, and the downloaded replica stays.
  wells_->enable_change_tracking(true, "", gdb::Sync_model::per_layer);
  EXPECT_EQ(
      locked(*cache_, [&] { return cache_->get_database()->get_sync_replica_info().replica_id; }),
      boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
  import_page(*wells_, read_fixture("wells_page.json"));
  wells_->update_row(2, {{"Name", "edited"}});
  recorder_->clear();
  wells_->delete_all_rows(false);
  auto seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].changes, (Changes{{1, Change_type::deleted}, {3, Change_type::deleted}}));
  EXPECT_EQ(ids(*wells_), std::vector<long long>{2});
  recorder_->clear();
  wells_->delete_all_rows(true);
  EXPECT_TRUE(ids(*wells_).empty());
  seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].changes, (Changes{{2, Change_type::deleted}}));
}

TEST_F(Data_source_rows, tracking_a_cache_without_a_replica_makes_one_local_replica_for_all_sources)
{
  // The test reads the catalog between the sources' own operations.
  const auto connection = cache_->lock_connection();
  auto db = cache_->get_database();
  ASSERT_TRUE(db->get_sync_replica_info().replica_id.is_nil());
  wells_->enable_change_tracking(true, "Wells service", gdb::Sync_model::per_layer);
  const gdb::Sync_replica_info first = db->get_sync_replica_info();
  ASSERT_FALSE(first.replica_id.is_nil());
  EXPECT_EQ(first.sync_model, gdb::Sync_model::per_layer);
  EXPECT_EQ(first.service_name, "Wells service");

  // The second source joins the same replica instead of replacing it.
  inspections_->enable_change_tracking(true, "other", gdb::Sync_model::per_replica);
  EXPECT_EQ(db->get_sync_replica_info().replica_id, first.replica_id);
  gdb::Sync_replica_definition replica;
  ASSERT_TRUE(db->get_catalog_dataset_().get_replica_definition(replica));
  std::vector<std::string> datasets;
  for (const auto& dataset : replica.sync_datasets)
    datasets.push_back(dataset.get_name());
  std::sort(datasets.begin(), datasets.end());
  EXPECT_EQ(datasets, (std::vector<std::string>{"Inspections", "Wells", "Wells__ATTACH"}));

  // Rows written after that are local edits.
  wells_->insert_row_({{"Name", "new"}, {"SHAPE", point(12, 22)}}, false);
  EXPECT_TRUE(db->open<gdb::Table>("Wells")->has_changes(gdb::Difference_from::default_moment,
                                                         boost::none));
}

// --- Listeners and bulk transactions

class Throwing_listener : public Data_source::Data_changed_callback {
public:
  void on_rows_changed_(const Changes&, const Geometry::Envelope&) override
  {
    throw std::runtime_error("listener failed");
  }
};

TEST_F(Data_source_rows, listeners_that_throw_or_are_gone_do_not_stop_delivery)
{
  auto thrower = std::make_shared<Throwing_listener>();
  auto gone = std::make_shared<Recorder>();
  auto last = std::make_shared<Recorder>();
  wells_->add_data_changed_callback(thrower);
  wells_->add_data_changed_callback(gone);
  wells_->add_data_changed_callback(last);
  std::weak_ptr<Recorder> watch = gone;
  gone.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_NO_THROW(wells_->insert_row_({{"Name", "a"}, {"SHAPE", point(1, 1)}}, false));
  EXPECT_EQ(last->seen().size(), 1u);
  EXPECT_EQ(ids(*wells_).size(), 1u);
  // Removing one listener leaves the others; a listener added twice hears twice.
  wells_->remove_data_changed_callback(thrower);
  wells_->add_data_changed_callback(last);
  wells_->insert_row_({{"Name", "b"}, {"SHAPE", point(2, 2)}}, false);
  EXPECT_EQ(last->seen().size(), 3u);
}

TEST_F(Data_source_rows, a_bulk_transaction_holds_notifications_until_commit)
{
  auto table_listener = std::make_shared<Recorder>();
  inspections_->add_data_changed_callback(table_listener);
  {
    Feature_cache::Transaction bulk(cache_);
    import_page(*wells_, read_fixture("wells_page.json"));
    inspections_->insert_row_({{"Note", "n"}}, false);
    wells_->delete_rows_({2}, false);
    EXPECT_TRUE(recorder_->seen().empty());
    EXPECT_TRUE(table_listener->seen().empty());
    bulk.commit();
    EXPECT_THROW(bulk.commit(), Common::Null_value_exception);
  }
  auto seen = recorder_->seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].changes, (Changes{{1, Change_type::inserted},
                                      {2, Change_type::inserted},
                                      {3, Change_type::inserted},
                                      {2, Change_type::deleted}}));
  EXPECT_NEAR(seen[0].xmin, 10, 1e-9);
  EXPECT_NEAR(seen[0].ymin, 5, 1e-9);
  EXPECT_NEAR(seen[0].xmax, 50, 1e-9);
  EXPECT_NEAR(seen[0].ymax, 60, 1e-9);
  EXPECT_EQ(table_listener->seen().size(), 1u);

  recorder_->clear();
  {
    Feature_cache::Transaction dropped(cache_);
    wells_->insert_row_({{"Name", "never"}, {"SHAPE", point(1, 1)}}, false);
  }
  EXPECT_TRUE(recorder_->seen().empty());
  EXPECT_EQ(ids(*wells_), (std::vector<long long>{1, 3}));
  // Edits after the transaction reach the listeners again.
  wells_->insert_row_({{"Name", "after"}, {"SHAPE", point(1, 1)}}, false);
  EXPECT_EQ(recorder_->seen().size(), 1u);
}

TEST_F(Data_source_rows, a_failed_bulk_commit_keeps_the_file_and_a_retry_succeeds)
{
  for (int n = 1; n < 50; ++n) {
    bool failed = false;
    try {
      Feature_cache::Transaction bulk(cache_);
      Refuse_nth_write refusal(cache_->get_database(), n);
      import_page(*wells_, read_fixture("wells_page.json"));
      bulk.commit();
    } catch (const std::exception&) {
      failed = true;
    }
    if (!failed)
      break;
    ASSERT_TRUE(ids(*wells_).empty()) << "write " << n;
    ASSERT_TRUE(recorder_->seen().empty()) << "write " << n;
  }
  EXPECT_EQ(ids(*wells_), (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(recorder_->seen().size(), 1u);
}

} // namespace

TEST_F(Data_source_rows, the_same_page_imported_again_and_again_keeps_one_version_per_row)
{
  // Imported rows carry the last upload's moment, so a replacement under
  // the same moment removes the version it replaces instead of closing it.
  store_replica();
  wells_->enable_change_tracking(true, "", gdb::Sync_model::per_layer);
  for (int round = 0; round < 3; ++round) {
    Feature_cache::Transaction bulk(cache_);
    import_page(*wells_, read_fixture("wells_page.json"), true);
    bulk.commit();
  }
  EXPECT_FALSE(locked(*wells_, [&] { return wells_->get_table()->is_edited(1); }));
  close();
  EXPECT_EQ(rows_of(file_, "select OBJECTID, count(*) from Wells group by OBJECTID"),
            (std::vector<std::string>{"1|1", "2|1", "3|1"}));
  EXPECT_EQ(rows_of(file_, "select count(*) from st_spindex__Wells_SHAPE"),
            std::vector<std::string>{"3"});
}

TEST_F(Data_source_rows, a_page_naming_a_row_twice_keeps_the_later_one)
{
  // Into an empty table, and into one that holds the row already.
  store_replica();
  wells_->enable_change_tracking(true, "", gdb::Sync_model::per_layer);
  const std::string page =
      "{\"features\":[{\"attributes\":{\"OBJECTID\":1,\"Name\":\"a\"},\"geometry\":{\"x\":10,\"y\":"
      "20}},"
      "{\"attributes\":{\"OBJECTID\":2,\"Name\":\"b\"},\"geometry\":{\"x\":30,\"y\":5}},"
      "{\"attributes\":{\"OBJECTID\":1,\"Name\":\"c\"},\"geometry\":{\"x\":50,\"y\":60}}]}";
  for (int round = 0; round < 2; ++round) {
    Feature_cache::Transaction bulk(cache_);
    import_page(*wells_, page, true);
    bulk.commit();
  }
  EXPECT_EQ(ids(*wells_), (std::vector<long long>{1, 2}));
  close();
  EXPECT_EQ(rows_of(file_, "select OBJECTID, Name from Wells order by OBJECTID"),
            (std::vector<std::string>{"1|c", "2|b"}));
  EXPECT_EQ(rows_of(file_, "select count(*) from st_spindex__Wells_SHAPE where minx = 50"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(rows_of(file_, "select count(*) from st_spindex__Wells_SHAPE"),
            std::vector<std::string>{"2"});
}
