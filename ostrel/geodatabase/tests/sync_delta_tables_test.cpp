// Building the delta tables of an upload on real files: which tables a
// replicated table's edits make and in which order they are entered, the
// columns each kind carries, the read-only fields left out, the geometry
// field's reference, and the row copy's ids, nulls and pending-edit
// refusals.
#include "sync_exchange_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/query_filter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace sync_test;
using gdb::DataChangesDelta_type;

namespace {

// The checks compare rows as text with the columns joined by '|', as delta_rows gives them, so one
// expected string covers a whole row.
class Sync_delta_tables : public Sync_exchange_test {
protected:
  // Ordering by cid gives the columns as the table declares them, so a comparison with this list
  // checks their order as well as their names.
  std::vector<std::string> columns(const std::string& table) const
  {
    return delta_rows("select name from pragma_table_info('" + table + "') order by cid");
  }
  std::vector<std::string> delta_tables() const
  {
    // A bare underscore in LIKE matches any character. The escape makes it literal, so only names
    // that start with T and an underscore pass. The C++ literal doubles each backslash.
    return delta_rows("select name from sqlite_master where type = 'table' and name like 'T\\_%' "
                      "escape '\\' order by name");
  }
};

TEST_F(Sync_delta_tables, inserts_and_deletes_make_two_tables_entered_in_that_order)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}, {2, "b"}, {3, "c"}});
  const gdb::Sync_replica_definition replica = store_replica({"Wells"});
  // These edits run without the pinned clock and so fall after the acknowledged upload of an hour
  // ago. The loaded rows are stamped two hours ago and do not count as changes.
  now([&] {
    std::shared_ptr<gdb::Table> wells = db_->open<gdb::Table>("Wells");
    wells->insert(row(4, "d", 40));
    wells->delete_rows({2});
  });
  ASSERT_TRUE(has_changes("Wells"));

  new_delta();
  // The seventh argument is false, which asks for the edits split by kind. The snapshot test
  // passes true there and gets a single data table.
  gdb::create_delta_tables(db_, delta_, delta_catalog_, replica, replica.sync_datasets[0],
                           acknowledged_, false, false);

  // LayerID 0 is the first layer store_replica hands out. ServerGen 3 is the dataset's own
  // generation, not the replica's 7 or the 9 that new_delta writes.
  EXPECT_EQ((std::vector<std::string>{"1|Wells|2|0|3"}),
            delta_rows("select ID, Name, Type, LayerID, ServerGen from GDB_DataChangesDatasets"));
  // This list is sorted by name, so it says nothing about the order of entry. The next check
  // covers that through d.ID.
  EXPECT_EQ((std::vector<std::string>{"T_1_deletes", "T_1_inserts"}), delta_tables());
  // Change type 1 stands for inserts and 3 for deletes. RecordsetClassID is the rowid of the
  // table's item in GDB_Items, where the name carries the "main." prefix.
  EXPECT_EQ((std::vector<std::string>{"1|1|main.T_1_inserts", "3|1|main.T_1_deletes"}),
            delta_rows("select d.ChangeType, d.ChangedDatasetID, i.Name from "
                       "GDB_DataChangesDeltas d join GDB_Items i on i.rowid = d.RecordsetClassID "
                       "order by d.ID"));
  // The deletes table has the keys alone; the inserts carry every field.
  EXPECT_EQ((std::vector<std::string>{"OBJECTID", "GlobalID"}), columns("T_1_deletes"));
  EXPECT_EQ((std::vector<std::string>{"2|" + guid_text(2)}),
            delta_rows("select OBJECTID, GlobalID from T_1_deletes"));
  // The geometry is only tested for presence here, since its stored bytes are not readable as
  // text. The cursor below reads its value.
  EXPECT_EQ((std::vector<std::string>{"d|40|" + guid_text(4) + "|1"}),
            delta_rows("select NAME, Code, GlobalID, SHAPE is not null from T_1_inserts"));
  // The geometry reads back through the delta table's own reference.
  {
    gdb::Cursor inserted = delta_->open<gdb::Table>("T_1_inserts")->query(gdb::Query_filter());
    ASSERT_TRUE(inserted.next());
    const std::shared_ptr<Wexo_ostrel::Geometry::Geometry> shape = inserted["SHAPE"];
    ASSERT_NE(nullptr, shape);
    // row() places point n at (n, n), so row 4 has x = 4. The coordinate is compared with a
    // tolerance instead of bit for bit.
    EXPECT_NEAR(4.0, std::static_pointer_cast<Wexo_ostrel::Geometry::Point>(shape)->get_xy().x,
                1e-6);
  }
  // The replica's object ids and GlobalIDs are copied as they are.
  EXPECT_EQ(rows("select OBJECTID from Wells_evw where NAME = 'd'"),
            delta_rows("select OBJECTID from T_1_inserts"));
}

TEST_F(Sync_delta_tables, updates_carry_current_values_and_a_table_without_edits_only_its_row)
{
  create(wells("Wells"));
  create(wells("Pumps"));
  load("Wells", {{1, "a"}, {2, "b"}});
  load("Pumps", {{5, "p"}});
  const gdb::Sync_replica_definition replica = store_replica({"Wells", "Pumps"});
  // Pumps gets no edit at all, so its part of the delta shows what a replicated but unchanged
  // table leaves behind.
  now([&] { db_->open<gdb::Table>("Wells")->update(1, {{"NAME", gdb::Row_value("a2")}}); });

  new_delta();
  // The datasets share one delta catalog, so their ids count up in the order of the calls: Wells
  // gets 1 and Pumps 2. The id also goes into the delta table names.
  for (const gdb::Sync_dataset_definition& dataset : replica.sync_datasets)
    gdb::create_delta_tables(db_, delta_, delta_catalog_, replica, dataset, acknowledged_, false,
                             false);
  EXPECT_EQ((std::vector<std::string>{"1|Wells|0", "2|Pumps|1"}),
            delta_rows("select ID, Name, LayerID from GDB_DataChangesDatasets order by ID"));
  // Pumps has a dataset row with id 2 but no T_2 table: a delta table is made only for a kind of
  // edit that took place.
  EXPECT_EQ((std::vector<std::string>{"T_1_updates"}), delta_tables());
  // Only NAME was edited, yet Code is there with its value 1. An update row carries the current
  // row, not just the changed columns.
  EXPECT_EQ((std::vector<std::string>{"1|a2|1"}),
            delta_rows("select OBJECTID, NAME, Code from T_1_updates"));
}

TEST_F(Sync_delta_tables, a_snapshot_holds_every_current_row_and_nothing_archived)
{
  create(wells("Wells"));
  load("Wells", {{1, "a"}, {2, "b"}, {3, "c"}});
  const gdb::Sync_replica_definition replica = store_replica({"Wells"});
  // After these edits row 1 has an older version and row 3 is gone, while row 2 has not changed
  // since the load. The snapshot must show a2 and b and neither the old "a" nor "c".
  now([&] {
    std::shared_ptr<gdb::Table> wells = db_->open<gdb::Table>("Wells");
    wells->update(1, {{"NAME", gdb::Row_value("a2")}});
    wells->delete_rows({3});
  });
  new_delta();
  gdb::create_delta_tables(db_, delta_, delta_catalog_, replica, replica.sync_datasets[0],
                           acknowledged_, true, false);
  EXPECT_EQ((std::vector<std::string>{"T_1_data"}), delta_tables());
  // Change type 4 marks a data table, which takes the place of the separate insert, update and
  // delete entries.
  EXPECT_EQ((std::vector<std::string>{"4|1"}),
            delta_rows("select ChangeType, ChangedDatasetID from GDB_DataChangesDeltas"));
  EXPECT_EQ((std::vector<std::string>{"1|a2", "2|b"}),
            delta_rows("select OBJECTID, NAME from T_1_data order by OBJECTID"));
}

TEST_F(Sync_delta_tables, read_only_fields_are_left_out_but_keys_and_editor_stamps_stay)
{
  // The new variable is already in scope in its own initializer and hides the fixture's wells
  // function, so the call has to be qualified.
  std::shared_ptr<gdb::Table> wells = create(Sync_exchange_test::wells("Wells", true, true));
  // "creator" and "CREATED" differ in case from the real fields Creator and Created, so leaving
  // those out shows that the names match without regard to case.
  wells->get_read_only_fields_() = {"OBJECTID", "GlobalID", "creator", "CREATED",
                                    "Editor",   "Edited",   "Code"};
  // With omission on, a feature class loses Code, Creator and Created but keeps the keys, Editor
  // and Edited even though they are listed as read-only. An attachment table keeps every field
  // despite the flag, and so does a feature class with the flag off.
  const struct {
    gdb::DataChangesDatasets_type type;
    bool omit;
    std::vector<std::string> fields;
  } cases[] = {
      {gdb::DataChangesDatasets_type::feature_class,
       true,
       {"OBJECTID", "NAME", "GlobalID", "Editor", "Edited", "SHAPE"}},
      {gdb::DataChangesDatasets_type::attachment_table,
       true,
       {"OBJECTID", "NAME", "GlobalID", "Code", "Creator", "Created", "Editor", "Edited", "SHAPE"}},
      {gdb::DataChangesDatasets_type::feature_class,
       false,
       {"OBJECTID", "NAME", "GlobalID", "Code", "Creator", "Created", "Editor", "Edited", "SHAPE"}},
  };
  // The cases share one assertion line, so the type and the flag are added to the message to tell
  // which case failed.
  for (const auto& c : cases)
    EXPECT_EQ(c.fields, gdb::get_delta_table_fields(wells, c.type, c.omit))
        << static_cast<int>(c.type) << c.omit;
}

TEST_F(Sync_delta_tables, delta_columns_follow_the_list_in_any_case_with_an_empty_extent)
{
  std::shared_ptr<gdb::Table> wells = create(Sync_exchange_test::wells("Wells"));
  // Index 4 is SHAPE, after OBJECTID, NAME, GlobalID and Code.
  std::shared_ptr<gdb::Spatial_ref> reference =
      wells->describe().get_fields_()[4].get_spatial_ref();
  // The source needs an extent that is not empty. Otherwise the empty extent checked on the
  // delta's field would not prove that it has a reference of its own.
  reference->set_extent(Wexo_ostrel::Geometry::Envelope_2D(1, 2, 3, 4));
  const int srid = reference->get_srid();

  new_delta();
  // OBJECTID and GlobalID come in without being listed, and Code stays out although it is not
  // nullable. The 12 is the dataset id that goes into the name T_12_updates.
  const gdb::Table_definition delta = gdb::create_delta_table(
      delta_, wells->describe(), {"name", "shape"}, 12, DataChangesDelta_type::updates);
  EXPECT_EQ("T_12_updates", delta.get_name());
  // The columns take the source table's spelling and order, not the lower case of the list.
  EXPECT_EQ((std::vector<std::string>{"OBJECTID", "NAME", "GlobalID", "SHAPE"}),
            columns("T_12_updates"));
  // SHAPE moves from index 4 in the source to 3 here because Code was left out.
  const gdb::Field_definition& shape = delta.get_fields_()[3];
  ASSERT_NE(nullptr, shape.get_spatial_ref());
  EXPECT_TRUE(shape.get_spatial_ref()->get_extent().is_empty());
  // Only the extent is emptied. The coordinate system is carried over from the replica's field.
  EXPECT_EQ(4326, shape.get_spatial_ref()->get_wkid());
  // The replica's own reference keeps its extent and registration.
  EXPECT_FALSE(reference->get_extent().is_empty());
  EXPECT_EQ(srid, wells->describe().get_fields_()[4].get_spatial_ref()->get_srid());

  // A second table of the name is refused.
  EXPECT_ANY_THROW(
      gdb::create_delta_table(delta_, wells->describe(), {}, 12, DataChangesDelta_type::updates));
}

// --- The row copy

class Sync_row_copy : public Sync_exchange_test {
protected:
  // The base SetUp must run first because it sets loaded_, the moment that load() stamps its rows
  // with. Source and target both live in the replica database and have the same fields, without
  // change tracking.
  void SetUp() override
  {
    Sync_exchange_test::SetUp();
    create(wells("Wells", false));
    load("Wells", {{1, "a"}, {2, "b"}, {3, "c"}});
    new_delta();
    target_ = create(wells("Copy", false));
  }
  // The field list comes from the target's definition. The second argument of get_fields_to_copy
  // is false for an insert, while the update tests below pass true.
  std::unique_ptr<gdb::Database_command> insert_command()
  {
    return gdb::prepare_command(db_, gdb::get_fields_to_copy(target_->describe(), false, false),
                                "GlobalID", "OBJECTID", "", "Copy",
                                gdb::Database_command::Type::insert);
  }
  // A counter hands out ids in the order the cursor delivers rows, so the sort is needed for the
  // expected ids to be fixed.
  gdb::Cursor source()
  {
    gdb::Query_filter filter;
    filter.set_order_by("OBJECTID");
    return db_->open<gdb::Table>("Wells")->query(filter);
  }
  std::shared_ptr<gdb::Table> target_;
};

TEST_F(Sync_row_copy, a_counter_gives_fresh_ids_and_a_refused_row_uses_none)
{
  std::unique_ptr<gdb::Database_command> command = insert_command();
  gdb::Cursor copied = source();
  gdb::Sync_properties properties;
  // Row b has GUID 2 and is the one refused. The pending check needs both this flag and the id
  // list.
  properties.check_pending_edits = true;
  properties.pending_edit_ids = {guid(2)};
  std::vector<gdb::Sync_error> errors;
  std::int64_t next = 100;
  gdb::copy_rows(*command, target_->describe(), copied, properties, errors, false, &next, nullptr);
  // Row a takes 100, b is refused and takes nothing, c takes 101, and the counter is left at the
  // next free id, 102. The refusal does not end the copy.
  EXPECT_EQ(102, next);
  EXPECT_EQ((std::vector<std::string>{"100|a|1", "101|c|3"}),
            rows("select OBJECTID, NAME, Code from Copy order by OBJECTID"));
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(3070, errors[0].error_code);
  EXPECT_EQ("Insert error.  There are pending edits on the feature. This feature will not be "
            "synchronized.",
            errors[0].description);
  EXPECT_EQ(guid(2), errors[0].global_id);
  // A refused insert has no id in the target, which the error reports as -1.
  EXPECT_EQ(-1, errors[0].object_id);
  EXPECT_EQ("Copy", errors[0].table_name);

  // Without refusals three rows take three ids.
  db_->execute_sql_("delete from Copy");
  // The cursor already ran to its end in the first call and is passed again. Three copied rows are
  // possible only because a copy starts from the first row whatever the cursor's position.
  next = 100;
  properties.pending_edit_ids.clear();
  gdb::copy_rows(*command, target_->describe(), copied, properties, errors, false, &next, nullptr);
  EXPECT_EQ(103, next);
  EXPECT_EQ((std::vector<std::string>{"100", "101", "102"}),
            rows("select OBJECTID from Copy order by OBJECTID"));
}

TEST_F(Sync_row_copy, a_failed_row_is_recorded_and_ends_the_copy_unless_told_to_go_on)
{
  for (const bool go_on : {false, true}) {
    // The first row's id is taken already.
    db_->execute_sql_("delete from Copy");
    // The blocking row has a GUID that none of the source rows use, so the clash is on the object
    // id alone. Code must be given because the column is not nullable.
    db_->execute_sql_("insert into Copy (OBJECTID, GlobalID, Code) values (10, '" + guid_text(9) +
                      "', 0)");
    std::unique_ptr<gdb::Database_command> command = insert_command();
    gdb::Cursor copied = source();
    gdb::Sync_properties properties;
    properties.continue_on_error = go_on;
    properties.is_attachment = true;
    properties.delta_type = DataChangesDelta_type::inserts;
    std::vector<gdb::Sync_error> errors;
    std::int64_t next = 10;
    if (go_on)
      gdb::copy_rows(*command, target_->describe(), copied, properties, errors, false, &next,
                     nullptr);
    else
      EXPECT_ANY_THROW(gdb::copy_rows(*command, target_->describe(), copied, properties, errors,
                                      false, &next, nullptr));
    // The error is in the list even when the copy throws, so it has to be recorded before the
    // exception leaves copy_rows.
    ASSERT_EQ(1u, errors.size()) << go_on;
    // rfind with position 0 tests for a prefix. Only the fixed start of the text is checked, not
    // the part that describes this failure.
    EXPECT_EQ(0u, errors[0].description.rfind("Insert error. ", 0)) << errors[0].description;
    EXPECT_TRUE(errors[0].is_attachment);
    // No parent GlobalID field: the parent stays nil instead of failing.
    EXPECT_TRUE(errors[0].parent_global_id.is_nil());
    EXPECT_EQ(1, errors[0].edit_type);
    // The failed row used its id.
    EXPECT_EQ(go_on ? 13 : 11, next);
    EXPECT_EQ(guid(1), errors[0].global_id);
    // The blocking row counts too: with go_on the table holds it plus b and c, and without go_on
    // it is alone. In the first case the counter ran through 10, 11 and 12 to 13.
    EXPECT_EQ(go_on ? "3" : "1", value("select count(*) from Copy"));
  }
}

TEST_F(Sync_row_copy, an_attachment_rows_error_names_its_parent_where_the_row_keys_on_it)
{
  gdb::Table_definition attachments;
  attachments.set_name("Photos");
  attachments.add_field(gdb::Field_definition("ATTACHMENTID", gdb::Value_type::OID, 0),
                        gdb::Create_option::fail_existing);
  attachments.add_field(gdb::Field_definition("GLOBALID", gdb::Value_type::globalID, 0),
                        gdb::Create_option::fail_existing);
  attachments.add_field(gdb::Field_definition("REL_GLOBALID", gdb::Value_type::GUID,
                                              gdb::Field_definition::nullable, 0),
                        gdb::Create_option::fail_existing);
  // The target differs from the source in its name only, so both have the same columns in the same
  // order.
  gdb::Table_definition copy = attachments;
  copy.set_name("Photos_copy");
  create(attachments);
  std::shared_ptr<gdb::Table> target = create(copy);
  db_->execute_sql_("insert into Photos values (1, '" + guid_text(31) + "', '" + guid_text(2) +
                    "')");
  // Without a counter the photo keeps its source id 1, which this row already holds. Its GUID 99
  // is different from 31, so only the id clashes.
  db_->execute_sql_("insert into Photos_copy values (1, '" + guid_text(99) + "', NULL)");
  std::unique_ptr<gdb::Database_command> command =
      gdb::prepare_command(db_, gdb::get_fields_to_copy(copy, false, false), "GLOBALID",
                           "ATTACHMENTID", "", "Photos_copy", gdb::Database_command::Type::insert);
  gdb::Cursor photos = db_->open<gdb::Table>("Photos")->query(gdb::Query_filter());
  gdb::Sync_properties properties;
  properties.continue_on_error = true;
  properties.is_attachment = true;
  std::vector<gdb::Sync_error> errors;
  gdb::copy_rows(*command, target->describe(), photos, properties, errors, false, nullptr, nullptr);
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(guid(31), errors[0].global_id);
  // The parent is read from the source row's REL_GLOBALID. The row in the way has NULL there and
  // could not have supplied it.
  EXPECT_EQ(guid(2), errors[0].parent_global_id);
}

TEST_F(Sync_row_copy, updates_write_mapped_rows_only_with_the_target_id_last)
{
  // The target keeps GUID 2 under id 70 while the source has it under 2, so an update that used
  // the source id would miss the row.
  db_->execute_sql_("insert into Copy (OBJECTID, NAME, GlobalID, Code) values (70, 'old', '" +
                    guid_text(2) + "', 0)");
  std::unique_ptr<gdb::Database_command> command =
      gdb::prepare_command(db_, gdb::get_fields_to_copy(target_->describe(), true, false),
                           "GlobalID", "OBJECTID", "", "Copy", gdb::Database_command::Type::update);
  // GUIDs 1 and 3 are not in the map. Their source rows are passed over without an error and
  // without being inserted.
  gdb::Global_id_map map;
  map.add(guid(2), 70);
  gdb::Cursor copied = source();
  std::vector<gdb::Sync_error> errors;
  // The sixth argument switches to updating, where the map supplies the row ids. No counter is
  // passed because no new ids are given out.
  gdb::copy_rows(*command, target_->describe(), copied, gdb::Sync_properties(), errors, true,
                 nullptr, &map);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ((std::vector<std::string>{"70|b|2|" + guid_text(2) + "|1"}),
            rows("select OBJECTID, NAME, Code, GlobalID, SHAPE is not null from Copy"));
}

TEST_F(Sync_row_copy, a_null_value_leaves_its_column_null_and_keeps_the_positions)
{
  db_->execute_sql_("update Wells set NAME = NULL where OBJECTID = 2");
  std::unique_ptr<gdb::Database_command> command = insert_command();
  gdb::Cursor copied = source();
  std::vector<gdb::Sync_error> errors;
  gdb::copy_rows(*command, target_->describe(), copied, gdb::Sync_properties(), errors, false,
                 nullptr, nullptr);
  // The null shows as nothing between the bars. Code 2 still stands in its own column, so the
  // missing value did not shift the ones after it.
  EXPECT_EQ((std::vector<std::string>{"1|a|1", "2||2", "3|c|3"}),
            rows("select OBJECTID, NAME, Code from Copy order by OBJECTID"));
}

TEST(Sync_where_clause, guids_become_one_condition_on_the_quoted_field)
{
  // One id gives a plain comparison, several give a list and none gives an empty clause. The text
  // is compared exactly, including the two spaces in "not  in".
  const struct {
    std::vector<boost::uuids::uuid> ids;
    bool in;
    std::string clause;
  } cases[] = {
      {{}, true, ""},
      {{guid(1)}, true, "\"GlobalID\" = '" + guid_text(1) + "'"},
      {{guid(1)}, false, "\"GlobalID\" <> '" + guid_text(1) + "'"},
      {{guid(1), guid(2)}, true, "\"GlobalID\" in ('" + guid_text(1) + "','" + guid_text(2) + "')"},
      {{guid(1), guid(2)},
       false,
       "\"GlobalID\" not  in ('" + guid_text(1) + "','" + guid_text(2) + "')"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.clause, gdb::create_where_clause(c.ids, "GlobalID", c.in));
  // A field name is never SQL.
  EXPECT_EQ("\"a\"\" or 1=1 --\" = '" + guid_text(1) + "'",
            gdb::create_where_clause({guid(1)}, "a\" or 1=1 --", true));
}

TEST(Sync_id_map, lookups_answer_the_first_pair_and_keep_the_order)
{
  gdb::Global_id_map map;
  EXPECT_EQ(-1, gdb::get_oid(map, guid(1)));
  map.add(guid(3), 30);
  map.add(guid(1), 10);
  // A repeated GUID is stored as a further pair instead of replacing the first. Lookups still
  // answer 30, and 31 is reachable only through pairs().
  map.add(guid(3), 31);
  EXPECT_EQ(30, gdb::get_oid(map, guid(3)));
  EXPECT_EQ(10, gdb::get_oid(map, guid(1)));
  EXPECT_EQ(-1, gdb::get_oid(map, guid(2)));
  ASSERT_EQ(3u, map.size());
  EXPECT_EQ(guid(3), map.pairs()[0].first);
  EXPECT_EQ(31, map.pairs()[2].second);
}

} // namespace

namespace {

// create_upload_delta_database makes the delta file itself, so these tests do not call new_delta.
class Sync_upload_database : public Sync_exchange_test {
protected:
  void SetUp() override
  {
    Sync_exchange_test::SetUp();
    create(wells("Wells"));
    load("Wells", {{1, "a"}, {2, "b"}});
  }
  // The file is read in binary so that the comparison sees its exact bytes. A file that cannot be
  // opened gives an empty string.
  static std::string contents(const std::string& file)
  {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(Sync_upload_database, an_upload_builds_a_delta_database_of_the_changed_tables)
{
  create(wells("Pumps"));
  const gdb::Sync_replica_definition replica = store_replica({"Wells", "Pumps"});
  now([&] { db_->open<gdb::Table>("Wells")->insert(row(3, "c", 3)); });
  // Storing the result in delta_ lets delta_rows read it and has TearDown release it.
  delta_ = gdb::create_upload_delta_database(db_, replica, path("up.geodatabase"), false, false);
  ASSERT_NE(nullptr, delta_);
  EXPECT_TRUE(gdb::Catalog_delta_dataset::is_delta_database(delta_));
  // The upload carries the replica's own server generation, 7 from store_replica.
  EXPECT_EQ((std::vector<std::string>{"7"}), delta_rows("select ServerGen from GDB_DataChanges"));
  // The unchanged Pumps gets no row here, unlike with a direct call of create_delta_tables, which
  // enters a dataset row for a table without edits.
  EXPECT_EQ((std::vector<std::string>{"1|Wells"}),
            delta_rows("select ID, Name from GDB_DataChangesDatasets"));
  EXPECT_EQ((std::vector<std::string>{"c"}), delta_rows("select NAME from T_1_inserts"));
}

TEST_F(Sync_upload_database, a_file_at_the_path_is_never_removed)
{
  const gdb::Sync_replica_definition replica = store_replica({"Wells"});
  // The edit makes sure there is something to upload, so the call is not refused for lack of
  // changes instead of for the existing file.
  now([&] { db_->open<gdb::Table>("Wells")->insert(row(3, "c", 3)); });
  {
    // The stream closes at the end of its block, which writes "keep" to disk before the upload
    // looks at the path.
    std::ofstream taken(path("taken.geodatabase"), std::ios::binary);
    taken << "keep";
  }
  EXPECT_THROW(
      gdb::create_upload_delta_database(db_, replica, path("taken.geodatabase"), false, false),
      gdb::Database_already_exists_exception);
  EXPECT_EQ("keep", contents(path("taken.geodatabase")));
}

TEST_F(Sync_upload_database, a_failed_upload_leaves_no_file_and_edits_go_on_counting)
{
  // Loose is created without change tracking, which is what makes the later build fail.
  create(wells("Loose", false));
  const gdb::Sync_replica_definition replica = store_replica({"Wells", "Loose"});
  // Nothing changed: no delta.
  gdb::Sync_replica_definition wells_only = replica;
  wells_only.sync_datasets.pop_back();
  EXPECT_THROW(
      gdb::create_upload_delta_database(db_, wells_only, path("none.geodatabase"), false, false),
      gdb::Database_does_not_have_changes_exception);
  EXPECT_FALSE(std::filesystem::exists(path("none.geodatabase")));
  // A table that cannot tell its changes ends the build after the first.
  now([&] { db_->open<gdb::Table>("Wells")->insert(row(3, "c", 3)); });
  // Wells comes first in the replica and has an insert, so the build is under way when Loose
  // throws. The partly built file must then be removed.
  EXPECT_THROW(
      gdb::create_upload_delta_database(db_, replica, path("failed.geodatabase"), false, false),
      gdb::Change_tracking_not_enabled_exception);
  EXPECT_FALSE(std::filesystem::exists(path("failed.geodatabase")));
  // A clock left pinned would stamp later edits with a fixed moment, as at() does on purpose, and
  // they could be missed as changes.
  EXPECT_FALSE(storage_test::connection_of(db_).save_clock().pinned);
  // The failed attempt must not mark the insert as uploaded: it still counts for the next upload.
  EXPECT_TRUE(has_changes("Wells"));
}

} // namespace

namespace {

TEST_F(Sync_delta_tables, field_names_that_are_sql_words_are_quoted_in_a_snapshot)
{
  gdb::Table_definition definition = Sync_exchange_test::wells("Wells");
  // GROUP is an SQL keyword, so a select that named this column without quotes would be a syntax
  // error.
  definition.add_field(
      gdb::Field_definition("Group", gdb::Value_type::text, gdb::Field_definition::nullable, 20),
      gdb::Create_option::fail_existing);
  std::shared_ptr<gdb::Table> wells = create(definition);
  load("Wells", {{1, "a"}});
  gdb::Cursor current = gdb::get_current_rows(wells, {"OBJECTID", "Group", "NAME"});
  ASSERT_TRUE(current.next());
  EXPECT_EQ("a", static_cast<std::string>(current["NAME"]));
  // load() sets no value for Group, so null is the right answer here and not a sign of a misread
  // column.
  EXPECT_TRUE(current["Group"].is_null());
  EXPECT_FALSE(current.next());
}

} // namespace

namespace {

// Every kind of column a delta carries, copied from one table into another
// of the same fields: each value arrives as it was, nulls stay null.
TEST_F(Sync_row_copy, every_field_type_is_copied_as_it_is)
{
  gdb::Table_definition typed = typed_table("Typed");
  gdb::Table_definition copy = typed;
  copy.set_name("Typed_copy");
  create(typed);
  std::shared_ptr<gdb::Table> target = create(copy);
  // The values follow the column order of typed_table. 70000 does not fit in 16 bits nor
  // 9000000000 in 32, so a narrowed copy would show. 0.5 and 2.25 are exact in binary and survive
  // the single-precision column unchanged.
  db_->execute_sql_("insert into Typed values (1, '" + guid_text(1) +
                    "', -7, 70000, 9000000000, '" + guid_text(5) +
                    "', 0.5, 2.25, julianday('2024-03-01 12:30:00'), 'text', x'00ff10'), (2, '" +
                    guid_text(2) + "', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  std::unique_ptr<gdb::Database_command> command =
      gdb::prepare_command(db_, gdb::get_fields_to_copy(copy, false, false), "GlobalID", "OBJECTID",
                           "", "Typed_copy", gdb::Database_command::Type::insert);
  gdb::Cursor typed_rows = db_->open<gdb::Table>("Typed")->query(gdb::Query_filter());
  std::vector<gdb::Sync_error> errors;
  gdb::copy_rows(*command, target->describe(), typed_rows, gdb::Sync_properties(), errors, false,
                 nullptr, nullptr);
  EXPECT_TRUE(errors.empty());
  // hex() makes the blob comparable as text although it starts with a zero byte. typeof() catches
  // a value that prints the same but was stored as another type.
  const std::string columns_sql =
      "OBJECTID, GlobalID, Small, Medium, Large, Other, Single, Double, "
      "strftime('%Y-%m-%d %H:%M:%S', Stamp), Label, hex(Bytes), typeof(Small), typeof(Stamp)";
  EXPECT_EQ(rows("select " + columns_sql + " from Typed order by OBJECTID"),
            rows("select " + columns_sql + " from Typed_copy order by OBJECTID"));
  // The comparison above would also pass if both tables held the same wrong date, so this one
  // checks against the literal value.
  EXPECT_EQ(
      "2024-03-01 12:30:00",
      value("select strftime('%Y-%m-%d %H:%M:%S', Stamp) from Typed_copy where OBJECTID = 1"));
}

// Zero numbers and empty texts are values, not NULL: the copy reads each
// value once and must tell the two apart by that read alone. The update
// copy binds the same way, its target id last.
TEST_F(Sync_row_copy, zeros_and_empty_texts_stay_values_beside_nulls)
{
  create(typed_table("Zeros"));
  const gdb::Table_definition copy = typed_table("Zeros_copy");
  std::shared_ptr<gdb::Table> target = create(copy);
  db_->execute_sql_("insert into Zeros values (1, '" + guid_text(1) +
                    "', 0, 0, 0, NULL, 0.0, 0.0, NULL, '', NULL), (2, '" + guid_text(2) +
                    "', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  // quote() prints a null as the word NULL and an empty text as two quote marks. Selected plainly,
  // both would look the same in the joined rows.
  const std::string columns_sql = "OBJECTID, quote(Small), quote(Medium), quote(Large), "
                                  "quote(Single), quote(Double), quote(Label)";
  const std::vector<std::string> expected = {"1|0|0|0|0.0|0.0|''",
                                             "2|NULL|NULL|NULL|NULL|NULL|NULL"};
  {
    std::unique_ptr<gdb::Database_command> command =
        gdb::prepare_command(db_, gdb::get_fields_to_copy(copy, false, false), "GlobalID",
                             "OBJECTID", "", "Zeros_copy", gdb::Database_command::Type::insert);
    gdb::Cursor typed_rows = db_->open<gdb::Table>("Zeros")->query(gdb::Query_filter());
    std::vector<gdb::Sync_error> errors;
    gdb::copy_rows(*command, target->describe(), typed_rows, gdb::Sync_properties(), errors, false,
                   nullptr, nullptr);
    EXPECT_TRUE(errors.empty());
  }
  EXPECT_EQ(expected, rows("select " + columns_sql + " from Zeros_copy order by OBJECTID"));

  // The update copy over rows holding other values writes the same.
  db_->execute_sql_("update Zeros_copy set Small = 5, Medium = 5, Large = 5, Single = 5, "
                    "Double = 5, Label = 'x'");
  {
    std::unique_ptr<gdb::Database_command> command =
        gdb::prepare_command(db_, gdb::get_fields_to_copy(copy, true, false), "GlobalID",
                             "OBJECTID", "", "Zeros_copy", gdb::Database_command::Type::update);
    // The rows keep their ids, but the map is still needed: an update skips a row whose GUID is
    // not in it.
    gdb::Global_id_map map;
    map.add(guid(1), 1);
    map.add(guid(2), 2);
    gdb::Cursor typed_rows = db_->open<gdb::Table>("Zeros")->query(gdb::Query_filter());
    std::vector<gdb::Sync_error> errors;
    gdb::copy_rows(*command, target->describe(), typed_rows, gdb::Sync_properties(), errors, true,
                   nullptr, &map);
    EXPECT_TRUE(errors.empty());
  }
  // Row 2 shows that a null is written over an existing value: a column skipped for being null
  // would still hold 5 or 'x'.
  EXPECT_EQ(expected, rows("select " + columns_sql + " from Zeros_copy order by OBJECTID"));
}

} // namespace
