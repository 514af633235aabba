// A tracked table whose own name stands in quotes, beside the table of the
// bare name: SQL and the replica's dataset lookup would take both names
// for one, so every query through the edit view, every operation on a
// table's versions and every moment it reads from the replica must reach
// the table it was asked of. Each check reads the other table's versions
// through SQLite, archived ones too.
#include "sync_exchange_fixture.h"

#include "geodatabase/difference_cursor.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table_history.h"

#include "geometry/envelope.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

class Tracked_quoted_names : public sync_test::Sync_exchange_test {
protected:
  // "quoted" with its quotes, held as a definition holds it.
  const std::string quoted = "\"\"\"quoted\"\"\"";
  // Both with a spatial index, which queries of the edit view read through
  // the base table.
  void make_tables()
  {
    for (const std::string& name : {std::string("quoted"), quoted}) {
      Table_definition definition = wells(name);
      definition.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                           Create_option::fail_existing);
      create(definition);
    }
    load("quoted", {{1, "a"}, {2, "b"}});
    load(quoted, {{3, "c"}, {4, "d"}});
  }
  // Row 1 of both tables renamed after the acknowledged upload.
  void rename_first_rows()
  {
    now([&] {
      db_->open<Table>("quoted")->update(1, {{"NAME", Row_value("a2")}});
      db_->open<Table>(quoted)->update(1, {{"NAME", Row_value("c2")}});
    });
  }
  // Every version of the table as SQL names it: object id, name, open.
  std::vector<std::string> versions(const std::string& sql_name) const
  {
    return rows("select OBJECTID, NAME, gdb_to_date > 5e6 from " + sql_name +
                " order by gdb_archive_oid");
  }
  std::vector<std::string> bare_versions() const { return versions("\"quoted\""); }
  std::vector<std::string> quoted_versions() const { return versions("\"\"\"quoted\"\"\""); }
};

TEST_F(Tracked_quoted_names, reverting_and_trimming_change_only_the_table_asked_of)
{
  make_tables();
  store_replica({"quoted", quoted});
  rename_first_rows();
  const std::vector<std::string> bare = {"1|a|0", "2|b|1", "1|a2|1"};
  ASSERT_EQ(bare, bare_versions());

  Difference_cursor changed =
      db_->open<Table>(quoted)->get_changed_rows(Difference_from::last_acknowledged_upload);
  ASSERT_TRUE(changed.next());
  changed.revert_changes();
  EXPECT_FALSE(changed.next());
  EXPECT_EQ(bare, bare_versions());
  EXPECT_EQ((std::vector<std::string>{"1|c|1", "2|d|1"}), quoted_versions());

  // The version a later rename closes is the trimmed table's to lose.
  now([&] { db_->open<Table>(quoted)->update(2, {{"NAME", Row_value("d2")}}); });
  trim_table_history(db_, db_->describe<Table>(quoted), sync_test::minutes_ago(-1));
  EXPECT_EQ(bare, bare_versions());
  EXPECT_EQ((std::vector<std::string>{"1|c|1", "2|d2|1"}), quoted_versions());
  expect_sound_file();
}

TEST_F(Tracked_quoted_names, a_spatial_query_finds_the_rows_of_its_own_table)
{
  // The index gives row ids, which the edit view's query turns into
  // object ids through the base table: in the bare table row 3 is a new
  // version of object 1, in the quoted table the new object 3 at (5, 5).
  make_tables();
  now([&] {
    db_->open<Table>("quoted")->update(1, {{"NAME", Row_value("a2")}});
    db_->open<Table>(quoted)->insert(row(5, "e", 5));
  });
  const auto found = [&](double low, double high) {
    Query_filter filter;
    filter.set_search_geometry(Spatial_operator::envelope_intersects,
                               std::make_shared<Geometry::Envelope>(low, low, high, high));
    Cursor rows = db_->open<Table>(quoted)->query(filter);
    std::vector<std::string> names;
    while (rows.next())
      names.push_back(rows["NAME"]);
    return names;
  };
  EXPECT_EQ(std::vector<std::string>{"e"}, found(4.5, 5.5));
  EXPECT_EQ((std::vector<std::string>{"c", "d"}), found(2.5, 4.5));
  EXPECT_EQ(std::vector<std::string>{}, found(0.5, 2.5));
}

TEST_F(Tracked_quoted_names, an_acknowledged_upload_renumbers_and_dates_only_its_own_table)
{
  make_tables();
  store_replica({"quoted", quoted}, Sync_model::per_layer);
  const std::int64_t generation = sync_test::minutes_ago(-10).to_unix_milliseconds();
  db_->acknowledge_upload(generation, quoted, {{1, 101}}, {});
  EXPECT_EQ((std::vector<std::string>{"1|a|1", "2|b|1"}), bare_versions());
  EXPECT_EQ((std::vector<std::string>{"101|c|1", "2|d|1"}), quoted_versions());
  Sync_replica_definition replica;
  catalog().get_replica_definition(replica);
  for (const Sync_dataset_definition& dataset : replica.sync_datasets)
    EXPECT_EQ(dataset.get_name() == quoted,
              dataset.replica_client_acknowledge_upload_gen == generation)
        << dataset.get_name();
  // Later local rows keep clear of the ids the service gave the quoted
  // table's rows, and only of those.
  EXPECT_EQ((std::vector<std::string>{"quoted|3", "\"quoted\"|102"}),
            rows("select r.table_name, g.base_id from GDB_RowIDGenerators g join "
                 "GDB_TableRegistry r using (registration_id) where r.table_name like "
                 "'%quoted%' order by r.table_name desc"));
}

TEST_F(Tracked_quoted_names, each_table_has_its_own_dataset_in_the_replica)
{
  // Per layer, the bare table's upload moves past the quoted table's edit:
  // the edit is still the quoted table's change.
  make_tables();
  Sync_replica_definition replica = store_replica({"quoted", quoted}, Sync_model::per_layer);
  rename_first_rows();
  for (Sync_dataset_definition& dataset : replica.sync_datasets)
    if (dataset.get_name() == "quoted")
      dataset.replica_client_acknowledge_upload_gen = dataset.replica_client_upload_gen =
          sync_test::minutes_ago(-10).to_unix_milliseconds();
  catalog().update_replica_definition(replica);
  EXPECT_TRUE(db_->open<Table>(quoted)->has_changes(Difference_from::last_acknowledged_upload));
  EXPECT_FALSE(db_->open<Table>("quoted")->has_changes(Difference_from::last_acknowledged_upload));
}

TEST_F(Tracked_quoted_names, a_local_replica_keeps_a_dataset_for_each_table)
{
  make_tables();
  db_->create_local_replica("service", Sync_model::per_layer);
  const auto datasets = [&] {
    Sync_replica_definition replica;
    catalog().get_replica_definition(replica);
    std::vector<std::string> names;
    for (const Sync_dataset_definition& dataset : replica.sync_datasets)
      names.push_back(dataset.get_name());
    return names;
  };
  EXPECT_EQ((std::vector<std::string>{"quoted", quoted}), datasets());

  // Untracked, the quoted table leaves the replica; the bare one stays.
  Table_definition untracked = db_->describe<Table>(quoted);
  untracked.set_change_tracked(false);
  Details::Table_schema::update(db_, untracked);
  EXPECT_EQ(std::vector<std::string>{"quoted"}, datasets());
  EXPECT_EQ("2", value("select count(*) from quoted_evw"));
  EXPECT_TRUE(db_->describe<Table>("quoted").get_change_tracked());
  EXPECT_EQ((std::vector<std::string>{"1|c", "2|d"}),
            rows("select OBJECTID, NAME from \"\"\"quoted\"\"\" order by OBJECTID"));
  expect_sound_file();
}

} // namespace
