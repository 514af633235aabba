// The item services of a database: listings, the editor tracking name made
// from the stored user and realm, the access-control flag read from the
// service item, and the live-item caches.
#include "catalog_fixture.h"

#include "geodatabase/item_cache.h"
#include "geodatabase/row_value.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/workspace_definition.h"

#include "common/exception.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// Checks values that a database takes from its own catalog and may then hold: the editor tracking
// name, the access-control flag and the item listings. Both helpers write stored rows without
// calling a setter of db_, so a test can tell a value read from the file from one db_ already
// holds. The order of writes and reads matters for that reason, since one call can settle the
// answer for later ones. The last test drives the item cache by itself, without a database.
class Database_items : public catalog_test::Catalog_test {
protected:
  // Stores user and realm behind the database's back, as another
  // connection would.
  void store_workspace(const std::string& user, const std::string& realm)
  {
    // The stored definition is read first and only its user and realm are changed, so the rest of
    // the workspace is written back as it was.
    Item_record record =
        catalog().get_item_definition({Item_type::workspace_item_type, "Workspace"});
    Workspace_definition workspace;
    record.get_item_definition(workspace);
    workspace.set_user(user);
    workspace.set_realm(realm);
    catalog().update_item({Item_type::workspace_item_type, "Workspace"}, workspace, nullptr);
  }
  void add_service_item(int type, const std::string& item_info)
  {
    db_->execute_sql_("create table if not exists GDB_ServiceItems (ItemType integer, ItemInfo "
                      "text)");
    // Bound parameters let the JSON text carry its quotes without any escaping in the SQL.
    Command insert = db_->create_command("insert into GDB_ServiceItems values (?, ?)");
    insert.bind(1, type);
    insert.bind(2, item_info);
    insert.execute();
  }
};

} // namespace

TEST(Editor_tracking_name, is_user_at_realm_the_user_alone_or_anonymous)
{
  // The user decides: a realm alone, as in the third case, still gives the anonymous name, and an
  // empty realm leaves out the @ as well.
  const struct {
    const char* user;
    const char* realm;
    const char* name;
  } cases[] = {{"ana", "city", "ana@city"},
               {"ana", "", "ana"},
               {"", "city", "Wexo_Anonymous"},
               {"", "", "Wexo_Anonymous"}};
  for (const auto& c : cases) {
    Workspace_definition workspace;
    workspace.set_user(c.user);
    workspace.set_realm(c.realm);
    EXPECT_EQ(c.name, make_editor_tracking_name(workspace)) << c.user << "|" << c.realm;
  }
}

TEST_F(Database_items, the_name_is_read_from_the_workspace_until_it_is_set_here)
{
  EXPECT_EQ("Wexo_Anonymous", db_->get_editor_tracking_name_());
  // The name was already asked for once, so the next answer shows that merely reading it does not
  // fix it.
  store_workspace("ana", "city");
  EXPECT_EQ("ana@city", db_->get_editor_tracking_name_());

  // Setting only the realm must still find the stored user ana, which db_ was never told about;
  // from here on db_ holds the name itself.
  db_->set_realm("harbour");
  EXPECT_EQ("ana@harbour", db_->get_editor_tracking_name_());
  // Kept now: a change behind the database's back is not seen.
  store_workspace("other", "");
  EXPECT_EQ("ana@harbour", db_->get_editor_tracking_name_());
}

TEST_F(Database_items, a_realm_before_any_user_gives_anonymous_then_user_at_realm)
{
  // The realm has to be kept while the name is still anonymous, or the later set_user would give
  // ana and not ana@city.
  db_->set_realm("city");
  EXPECT_EQ("Wexo_Anonymous", db_->get_editor_tracking_name_());
  db_->set_user("ana");
  EXPECT_EQ("ana@city", db_->get_editor_tracking_name_());
  // Both stay in the file.
  const std::string file = db_->get_file();
  // Closing first makes open_database build a new object, so the name can come only from the file.
  close(db_);
  db_ = open_database(file);
  EXPECT_EQ("ana@city", db_->get_editor_tracking_name_());
}

TEST_F(Database_items, listings_report_tables_and_feature_classes_but_no_workspace_or_folder)
{
  register_table(catalog_test::table("Owners", true));
  register_table(catalog_test::table("Parcels"));
  std::vector<std::string> tables = db_->list(Item_type::table_item_type);
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ((std::vector<std::string>{"Owners", "Parcels"}), tables);
  for (const Catalog_item_reference& item : db_->list_all()) {
    EXPECT_NE(Item_type::workspace_item_type, item.type) << item.name;
    EXPECT_NE(Item_type::folder_item_type, item.type) << item.name;
  }
  // The loop above would pass on an empty listing; the exact count rules that out, along with any
  // catalog item the test did not register.
  EXPECT_EQ(2u, db_->list_all().size());
}

// The members the storage layer calls answer alike by the item model's
// types and by the numbers; beyond tables the typed list reaches every
// kind of catalog item.
TEST_F(Database_items, storage_members_take_item_types_and_upload_references_as_types)
{
  register_table(catalog_test::table("Owners", true));
  register_table(catalog_test::table("Parcels"));
  register_relationship_class("OwnerParcels", "Owners", "Parcels");
  const auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ((std::vector<std::string>{"Owners", "Parcels"}),
            sorted(db_->list_(Item_type::table_item_type)));
  EXPECT_EQ(sorted(db_->list_(Database::table_item_type)),
            sorted(db_->list_(Item_type::table_item_type)));
  EXPECT_EQ(std::vector<std::string>{"OwnerParcels"},
            db_->list_(Item_type::relationship_class_item_type));
  // An item type with nothing registered gives an empty list, not an error.
  EXPECT_EQ(std::vector<std::string>{}, db_->list_(Item_type::coded_value_domain_item_type));

  // Before a replica exists the upload time is the Unix epoch; creating the replica moves it.
  const Common::Date_time epoch = Common::Date_time::from_time_t(0);
  EXPECT_EQ(epoch, db_->get_last_upload_time_("Owners", Difference_from::last_acknowledged_upload));
  db_->create_local_replica("service", Sync_model::per_replica);
  const Common::Date_time acknowledged =
      db_->get_last_upload_time_("Owners", Difference_from::last_acknowledged_upload);
  EXPECT_NE(epoch, acknowledged);
  // As numbers, 2 selects the last acknowledged upload and 1 the last upload.
  EXPECT_EQ(db_->get_last_upload_time_("Owners", 2), acknowledged);
  EXPECT_EQ(db_->get_last_upload_time_("Owners", 1),
            db_->get_last_upload_time_("Owners", Difference_from::last_upload));
}

TEST_F(Database_items, access_control_follows_the_service_items_editor_tracking_info)
{
  // Member order counts: the first two cases hold the same members, but a false
  // enableEditorTracking ahead of the ownership member gives off, while behind it the answer is
  // on. Only an editorTrackingInfo at the top level is used, so those inside layers or nested are
  // passed over. The sixth case has objects and arrays around the wanted member that the reader
  // must step across without losing its place.
  const struct {
    const char* item_info;
    bool enabled;
  } cases[] = {
      {R"({"editorTrackingInfo":{"enableEditorTracking":false,"enableOwnershipAccessControl":true}})",
       false},
      {R"({"editorTrackingInfo":{"enableOwnershipAccessControl":true,"enableEditorTracking":false}})",
       true},
      {R"({"editorTrackingInfo":{"enableEditorTracking":true,"enableOwnershipAccessControl":true}})",
       true},
      {R"({"layers":[{"editorTrackingInfo":{"enableOwnershipAccessControl":true}}],"x":1})", false},
      {R"({"nested":{"editorTrackingInfo":{"enableOwnershipAccessControl":true}}})", false},
      {R"({"editorTrackingInfo":{"allowOthersToQuery":{"a":true},"enableOwnershipAccessControl":true,"more":[1]},"after":{}})",
       true},
      {R"({"editorTrackingInfo":{"enableOwnershipAccessControl":false}})", false},
  };
  for (const auto& c : cases) {
    // The flag is read once per database, so each case needs a new one. It is swapped into db_
    // because add_service_item writes there, and swapped back so that the fixture ends with the
    // database it started with.
    std::shared_ptr<Database> db = create_memory_database();
    std::swap(db, db_);
    add_service_item(0, c.item_info);
    EXPECT_EQ(c.enabled, db_->is_obac_enabled_()) << c.item_info;
    std::swap(db, db_);
  }
}

TEST_F(Database_items, access_control_is_off_without_a_service_item_and_read_once)
{
  EXPECT_FALSE(db_->is_obac_enabled_());
  add_service_item(0, R"({"editorTrackingInfo":{"enableOwnershipAccessControl":true}})");
  EXPECT_FALSE(db_->is_obac_enabled_()); // read once

  // db_ has its answer already, so showing that an item of type 1 does not turn the flag on needs
  // a database that was never asked.
  std::shared_ptr<Database> other_type = create_memory_database();
  std::swap(other_type, db_);
  add_service_item(1, R"({"editorTrackingInfo":{"enableOwnershipAccessControl":true}})");
  EXPECT_FALSE(db_->is_obac_enabled_());
  std::swap(other_type, db_);
}

TEST_F(Database_items, malformed_service_text_propagates_and_leaves_the_flag_off)
{
  // Both closing braces are missing, so the text breaks off after the ownership member was seen as
  // true. The first call throws; the second neither throws again nor answers with that half-read
  // true.
  add_service_item(0, R"({"editorTrackingInfo":{"enableOwnershipAccessControl":true)");
  EXPECT_THROW(db_->is_obac_enabled_(), Common::Exception);
  EXPECT_FALSE(db_->is_obac_enabled_());
}

TEST(Item_cache_walk, visits_live_items_in_name_order_and_drops_released_ones_on_lookup)
{
  Cache<std::string> cache;
  // B is added first and would also sort first by byte value, so the expected order a, b shows
  // that names compare without regard to case. The lookup of b below finds B for the same reason.
  auto b = std::make_shared<std::string>("b");
  auto a = std::make_shared<std::string>("a");
  cache.add("B", b);
  cache.add("a", a);
  {
    // This is the item's only owner, so it dies at the end of the block, and the walk must skip
    // its entry.
    auto released = std::make_shared<std::string>("c");
    cache.add("c", released);
  }
  std::vector<std::string> seen;
  cache.for_each([&seen](std::shared_ptr<std::string>& item) { seen.push_back(*item); });
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), seen);
  EXPECT_TRUE(cache.get("C").expired());
  EXPECT_EQ(b, cache.get("b").lock());
}
