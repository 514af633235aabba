// One synchronisation end to end between two geodatabase files: a client
// replica uploads its edits in a delta file, a second database holding the
// same replica takes the service's part and applies it, then sends its own
// edit back the same way, and both files end with the same rows and no
// pending changes. A failure while applying leaves the receiving file as it
// was.
#include "sync_exchange_fixture.h"

#include "geodatabase/geodatabase_exception.h"

#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

class Sync_round_trip : public sync_test::Sync_exchange_test {
protected:
  std::shared_ptr<Database> make_replica(const std::string& file, bool editor_tracking = false)
  {
    if (!file.empty())
      db_ = create_database(path(file));
    create(wells("Wells", true, editor_tracking));
    load("Wells", {{1, "a"}, {2, "b"}, {3, "c"}});
    store_replica({"Wells"});
    return db_;
  }
  static std::vector<std::string> rows_in(const std::shared_ptr<Database>& db)
  {
    return storage_test::rows_of(storage_test::connection_of(db).handle(),
                                 "select GlobalID, NAME, Code, hex(SHAPE) from Wells_evw order "
                                 "by GlobalID");
  }
  static std::string text_in(const std::shared_ptr<Database>& db, const std::string& sql)
  {
    return storage_test::query_text(storage_test::connection_of(db).handle(), sql);
  }
  static bool changed(const std::shared_ptr<Database>& db)
  {
    return db->open<Table>("Wells")->has_changes(Difference_from::last_acknowledged_upload);
  }
  // The delta written to the file, checked as a file and opened afresh.
  std::shared_ptr<Database> sent(std::shared_ptr<Database> delta)
  {
    const std::string file = delta->get_file();
    EXPECT_EQ("ok", text_in(delta, "PRAGMA integrity_check"));
    close(delta);
    return open_database(file);
  }
};

TEST_F(Sync_round_trip, edits_travel_to_the_server_and_back_in_delta_files)
{
  std::shared_ptr<Database> client = make_replica("");
  std::shared_ptr<Database> server = make_replica("server.geodatabase");

  db_ = client;
  now([&] {
    std::shared_ptr<Table> table = client->open<Table>("Wells");
    table->insert(row(4, "d", 40));
    table->update(1, {{"NAME", Row_value("a2")}});
    table->delete_rows({2});
  });
  std::shared_ptr<Database> upload = sent(
      client->create_delta_database(path("upload.delta"), Create_option::fail_existing, false));
  // The delta as sqlite3 and ogrinfo read it (tests/data/sync_round_trip).
  EXPECT_EQ(
      storage_test::lines_of(storage_test::read_data_file("sync_round_trip/upload_delta_rows.txt")),
      storage_test::rows_of(
          storage_test::connection_of(upload).handle(),
          "select 'inserts|' || NAME || '|' || GlobalID from T_1_inserts union all select "
          "'updates|' || NAME || '|' || GlobalID from T_1_updates union all select "
          "'deletes||' || GlobalID from T_1_deletes"));
  for (const std::string& layer : storage_test::lines_of(
           storage_test::read_data_file("sync_round_trip/upload_delta_ogrinfo_layers.txt"))) {
    if (!layer.empty()) {
      EXPECT_EQ("1",
                text_in(upload, "select count(*) from sqlite_master where name = '" + layer + "'"))
          << layer;
    }
  }

  std::vector<Sync_error> errors;
  server->sync_replica_database(upload, errors);
  EXPECT_TRUE(errors.empty());
  close(upload);
  EXPECT_EQ(rows_in(client), rows_in(server));
  EXPECT_EQ("3", text_in(server, "select count(*) from Wells_evw"));
  // Taken from the service, the rows are no edits of the server's own.
  EXPECT_FALSE(changed(server));
  client->acknowledge_upload();
  EXPECT_FALSE(changed(client));

  // The way back.
  db_ = server;
  now([&] { server->open<Table>("Wells")->update(3, {{"NAME", Row_value("c from server")}}); });
  std::shared_ptr<Database> download = sent(
      server->create_delta_database(path("download.delta"), Create_option::fail_existing, false));
  client->sync_replica_database(download, errors);
  EXPECT_TRUE(errors.empty());
  close(download);
  EXPECT_EQ(rows_in(server), rows_in(client));
  EXPECT_FALSE(changed(client));
  EXPECT_EQ("ok", text_in(client, "PRAGMA integrity_check"));
  db_ = client;
  close(server);
}

TEST_F(Sync_round_trip, a_failure_while_applying_leaves_the_receiver_as_it_was)
{
  std::shared_ptr<Database> client = make_replica("");
  std::shared_ptr<Database> server = make_replica("server.geodatabase");
  db_ = client;
  now([&] {
    std::shared_ptr<Table> table = client->open<Table>("Wells");
    table->insert(row(4, "d", 40));
    table->update(1, {{"NAME", Row_value("a2")}});
  });
  std::shared_ptr<Database> upload = sent(
      client->create_delta_database(path("upload.delta"), Create_option::fail_existing, false));
  const std::vector<std::string> before = rows_in(server);
  const std::string replica_before = text_in(server, "select Definition from GDB_Items where "
                                                     "Name = 'Field'");

  // The second step of the apply fails: the replica cannot be written.
  for (const char* failing : {"insert on Wells", "update on GDB_Items"}) {
    SCOPED_TRACE(failing);
    server->execute_sql_(std::string("create temp trigger injected before ") + failing +
                         " begin select raise(abort, 'injected'); end");
    EXPECT_ANY_THROW(server->sync_replica_database(upload));
    server->execute_sql_("drop trigger injected");
    EXPECT_EQ(before, rows_in(server));
    EXPECT_EQ(replica_before,
              text_in(server, "select Definition from GDB_Items where Name = 'Field'"));
  }
  server->sync_replica_database(upload);
  EXPECT_EQ(rows_in(client), rows_in(server));
  close(upload);
  db_ = client;
  close(server);
}

// The service's copy follows each step of a client that uploads, has the
// upload acknowledged and edits again at once, as a sync task does when
// the service answers quickly.
TEST_F(Sync_round_trip, a_row_deleted_just_after_an_acknowledged_upload_goes_up_as_a_delete)
{
  const struct {
    const char* name;
    bool update_first;
  } cases[] = {{"a row added and uploaded", false}, {"a row updated in the last upload", true}};
  int file = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db_ = create_database(path("client" + std::to_string(file) + ".geodatabase"));
    std::shared_ptr<Database> client = make_replica("");
    std::shared_ptr<Database> server =
        make_replica("server" + std::to_string(file) + ".geodatabase");
    db_ = client;
    const auto upload = [&] {
      std::shared_ptr<Database> delta = sent(client->create_delta_database(
          path("upload" + std::to_string(file++) + ".delta"), Create_option::fail_existing, false));
      server->sync_replica_database(delta);
      close(delta);
      client->acknowledge_upload();
    };
    long long added = 0;
    now([&] { added = client->open<Table>("Wells")->insert(row(4, "d", 40)); });
    upload();
    if (c.update_first) {
      now([&] { client->open<Table>("Wells")->update(added, {{"NAME", Row_value("d2")}}); });
      upload();
    }
    now([&] { client->open<Table>("Wells")->delete_rows({added}); });
    EXPECT_TRUE(changed(client));
    upload();
    EXPECT_EQ(rows_in(client), rows_in(server));
    EXPECT_EQ("0", text_in(server, "select count(*) from Wells_evw where GlobalID = '" +
                                       sync_test::guid_text(4) + "'"));
    db_ = client;
    close(server);
  }
}

// A download is stamped with the acknowledged upload; a delete in a
// transaction begun right after it, with the upload just acknowledged,
// still closes the downloaded version.
TEST_F(Sync_round_trip, a_downloaded_row_deleted_at_once_goes_up_as_a_delete)
{
  std::shared_ptr<Database> client = make_replica("");
  std::shared_ptr<Database> server = make_replica("server.geodatabase");
  db_ = server;
  now([&] {
    std::shared_ptr<Table> table = server->open<Table>("Wells");
    table->update(3, {{"NAME", Row_value("c from server")}});
    table->insert(row(4, "d from server", 40));
  });
  std::shared_ptr<Database> download = sent(
      server->create_delta_database(path("download.delta"), Create_option::fail_existing, false));
  server->acknowledge_upload();

  db_ = client;
  now([&] { client->open<Table>("Wells")->update(1, {{"NAME", Row_value("a2")}}); });
  std::shared_ptr<Database> upload = sent(
      client->create_delta_database(path("upload.delta"), Create_option::fail_existing, false));
  server->sync_replica_database(upload);
  close(upload);
  client->acknowledge_upload();
  client->sync_replica_database(download);
  close(download);
  const std::string added = text_in(client, "select OBJECTID from Wells_evw where GlobalID = '" +
                                                sync_test::guid_text(4) + "'");
  now([&] { client->open<Table>("Wells")->delete_rows({3, std::stoll(added)}); });
  EXPECT_TRUE(changed(client));
  upload = sent(
      client->create_delta_database(path("upload2.delta"), Create_option::fail_existing, false));
  EXPECT_EQ((std::vector<std::string>{sync_test::guid_text(3), sync_test::guid_text(4)}),
            storage_test::rows_of(storage_test::connection_of(upload).handle(),
                                  "select GlobalID from T_1_deletes order by GlobalID"));
  server->sync_replica_database(upload);
  close(upload);
  EXPECT_EQ(rows_in(client), rows_in(server));
  db_ = client;
  close(server);
}

// With editor tracking an edit reads its transaction's moment for the
// edit time; a delete of downloaded rows after such an edit, in a
// transaction begun right after the upload, still closes their versions.
TEST_F(Sync_round_trip, a_downloaded_row_deleted_after_an_editor_tracked_edit_goes_up_as_a_delete)
{
  const struct {
    const char* name;
    std::function<void(Table&)> edit;
  } cases[] = {
      {"an update",
       [](Table& table) {
         table.update(1, {{"NAME", Row_value("a3")}});
       }},
      {"a new row", [](Table& table) { table.insert(row(5, "e", 50)); }},
  };
  int file = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(file++);
    db_ = create_database(path("client" + n + ".geodatabase"));
    std::shared_ptr<Database> client = make_replica("", true);
    std::shared_ptr<Database> server = make_replica("server" + n + ".geodatabase", true);
    db_ = server;
    now([&] { server->open<Table>("Wells")->insert(row(4, "d from server", 40)); });
    std::shared_ptr<Database> download = sent(server->create_delta_database(
        path("download" + n + ".delta"), Create_option::fail_existing, false));
    server->acknowledge_upload();

    db_ = client;
    now([&] { client->open<Table>("Wells")->update(1, {{"NAME", Row_value("a2")}}); });
    std::shared_ptr<Database> upload = sent(client->create_delta_database(
        path("upload" + n + ".delta"), Create_option::fail_existing, false));
    server->sync_replica_database(upload);
    close(upload);
    client->acknowledge_upload();
    client->sync_replica_database(download);
    close(download);
    const long long added =
        std::stoll(text_in(client, "select OBJECTID from Wells_evw where GlobalID = '" +
                                       sync_test::guid_text(4) + "'"));
    now([&] {
      std::shared_ptr<Table> table = client->open<Table>("Wells");
      c.edit(*table);
      table->delete_rows({added});
    });
    upload = sent(client->create_delta_database(path("upload_again" + n + ".delta"),
                                                Create_option::fail_existing, false));
    EXPECT_EQ((std::vector<std::string>{sync_test::guid_text(4)}),
              storage_test::rows_of(storage_test::connection_of(upload).handle(),
                                    "select GlobalID from T_1_deletes"));
    server->sync_replica_database(upload);
    close(upload);
    EXPECT_EQ(rows_in(client), rows_in(server));
    db_ = client;
    close(server);
  }
}

// Deleted and added again under its GlobalID, a row reaches the delta as
// a delete and an insert of one GlobalID; the receiver keeps the row with
// the new values.
TEST_F(Sync_round_trip, a_row_added_again_under_its_global_id_stays_on_the_receiver)
{
  std::shared_ptr<Database> client = make_replica("");
  std::shared_ptr<Database> server = make_replica("server.geodatabase");
  db_ = client;
  now([&] {
    std::shared_ptr<Table> table = client->open<Table>("Wells");
    table->delete_rows({1});
    table->insert(row(1, "again", 10));
  });
  std::shared_ptr<Database> upload = sent(
      client->create_delta_database(path("upload.delta"), Create_option::fail_existing, false));
  std::vector<Sync_error> errors;
  server->sync_replica_database(upload, errors);
  EXPECT_TRUE(errors.empty());
  close(upload);
  EXPECT_EQ(rows_in(client), rows_in(server));
  EXPECT_EQ("again|10", text_in(server, "select NAME || '|' || Code from Wells_evw where "
                                        "GlobalID = '" +
                                            sync_test::guid_text(1) + "'"));
  db_ = client;
  close(server);
}

} // namespace

namespace {

// A table whose own name stands in quotes, held quoted once more as a
// definition holds it, next to the table of the bare name: SQL would read
// both names as one table, so each edit, delta table and apply must reach
// the one it was made on.
class Sync_round_trip_quoted_name : public Sync_round_trip {
protected:
  const std::string quoted = "\"\"\"quoted\"\"\"";
  std::shared_ptr<Database> make_pair(const std::string& file)
  {
    if (!file.empty())
      db_ = create_database(path(file));
    create(wells("quoted"));
    create(wells(quoted));
    load("quoted", {{1, "a"}, {2, "b"}});
    load(quoted, {{3, "c"}, {4, "d"}});
    store_replica({"quoted", quoted});
    return db_;
  }
  static std::vector<std::string> rows_of(const std::shared_ptr<Database>& db,
                                          const std::string& view)
  {
    return storage_test::rows_of(storage_test::connection_of(db).handle(),
                                 "select GlobalID, NAME, Code from " + view + " order by GlobalID");
  }
};

TEST_F(Sync_round_trip_quoted_name, edits_of_each_table_travel_to_that_table_only)
{
  std::shared_ptr<Database> client = make_pair("");
  std::shared_ptr<Database> server = make_pair("server.geodatabase");
  const std::string bare_view = "quoted_evw";
  const std::string quoted_view = "\"\"\"quoted\"\"_evw\"";
  const std::vector<std::string> bare_before = rows_of(server, bare_view);
  ASSERT_EQ(2u, bare_before.size());

  db_ = client;
  now([&] {
    std::shared_ptr<Table> table = client->open<Table>(quoted);
    // Object ids are the table's own: c is 1 and d is 2.
    table->insert(row(5, "e", 50));
    table->update(1, {{"NAME", Row_value("c2")}});
    table->delete_rows({2});
  });
  EXPECT_FALSE(
      client->open<Table>("quoted")->has_changes(Difference_from::last_acknowledged_upload));
  std::shared_ptr<Database> upload = sent(
      client->create_delta_database(path("upload.delta"), Create_option::fail_existing, false));
  std::vector<Sync_error> errors;
  server->sync_replica_database(upload, errors);
  EXPECT_TRUE(errors.empty());
  close(upload);
  EXPECT_EQ(rows_of(client, quoted_view), rows_of(server, quoted_view));
  EXPECT_EQ(2u, rows_of(server, quoted_view).size());
  EXPECT_EQ(bare_before, rows_of(server, bare_view));
  client->acknowledge_upload();

  // The way back, from the bare table this time.
  db_ = server;
  now([&] { server->open<Table>("quoted")->update(1, {{"NAME", Row_value("a from server")}}); });
  std::shared_ptr<Database> download = sent(
      server->create_delta_database(path("download.delta"), Create_option::fail_existing, false));
  client->sync_replica_database(download, errors);
  EXPECT_TRUE(errors.empty());
  close(download);
  EXPECT_EQ(rows_of(server, bare_view), rows_of(client, bare_view));
  EXPECT_EQ(rows_of(server, quoted_view), rows_of(client, quoted_view));
  EXPECT_EQ("ok", text_in(client, "PRAGMA integrity_check"));
  db_ = client;
  close(server);
}

} // namespace
