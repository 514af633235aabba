// Writing rows through Table::insert, update, delete_rows and
// truncate_table on real geodatabases: one table of insert cases read back
// through SQLite, the refusals with their codes and messages, the stored
// extent of Z-aware layers and of layers whose extent is NULL, and the
// cascades of composite, simple and attributed relationship classes over
// chains and cycles. Every test leaves a file that passes integrity_check.
#include "catalog_fixture.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/vertex_description.h"

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <thread>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Table_schema;
using Semantics = Geometry::Vertex_description::Semantics;

namespace {

std::shared_ptr<Geometry::Geometry> point(double x, double y)
{
  return std::make_shared<Geometry::Point>(x, y);
}
std::shared_ptr<Geometry::Geometry> point(double x, double y, double z)
{
  return std::make_shared<Geometry::Point>(x, y, z);
}

class Table_edit : public catalog_test::Catalog_test {
protected:
  // OBJECTID, NAME, GlobalID and a point SHAPE in WGS 84.
  static Table_definition point_class(const std::string& name, bool z, bool m)
  {
    Table_definition definition;
    definition.set_name(name);
    definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                         Create_option::fail_existing);
    definition.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                         Create_option::fail_existing);
    definition.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                         Create_option::fail_existing);
    Field_definition shape("SHAPE", Geometry::Geometry::enum_point, 4326);
    shape.set_has_z(z);
    shape.set_has_m(m);
    definition.add_field(shape, Create_option::fail_existing);
    return definition;
  }
  void TearDown() override
  {
    if (db_)
      expect_sound_file();
    Catalog_test::TearDown();
  }
  // OBJECTID, NAME, GlobalID, point SHAPE (Z when asked), a nullable
  // Depth; editor tracking on Creator, Created, Editor, Edited, and a
  // spatial index on SHAPE, when asked.
  std::shared_ptr<Table> wells(const std::string& name, bool tracked, bool editor_tracking,
                               bool z = false, bool spatial_index = false)
  {
    Table_definition definition = point_class(name, z, false);
    if (spatial_index)
      definition.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                           Create_option::fail_existing);
    definition.set_change_tracked(tracked);
    definition.add_field(
        Field_definition("Depth", Value_type::float64, Field_definition::nullable, 0),
        Create_option::fail_existing);
    if (editor_tracking)
      definition.enable_editor_tracking("Creator", "Created", "Editor", "Edited");
    return Table_schema::create(db_, definition, Create_option::fail_existing);
  }
  // The replica of a download over the tables.
  void store_replica(const std::vector<std::string>& tables)
  {
    Sync_replica_definition replica;
    replica.set_name("Field");
    replica.clear_change_tracking_();
    replica.replica_id = boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
    for (const std::string& table : tables) {
      Sync_dataset_definition dataset;
      dataset.set_name(table);
      dataset.dataset_type = dataset_type_feature_class;
      replica.sync_datasets.push_back(dataset);
    }
    catalog().create_item({Item_type::sync_replica_item_type, "Field"}, replica, nullptr);
    catalog().update_replica_definition(replica);
  }
  std::string generator(const std::string& table) const
  {
    return value("select g.base_id from GDB_RowIDGenerators g join GDB_TableRegistry r on "
                 "r.registration_id = g.registration_id where r.table_name = '" +
                 table + "'");
  }
};

// --- Inserts

TEST_F(Table_edit, inserts_fill_ids_global_ids_and_editor_stamps_as_each_table_asks)
{
  db_->set_user("ann");
  const boost::uuids::uuid given_guid =
      boost::uuids::string_generator()("{11111111-2222-4333-8444-555555555555}");
  const Common::Date_time given_time = storage_test::at(9);
  const std::string given_day = "2460370.875"; // 2024-03-01 09:00 as a Julian day
  struct Case {
    const char* what;
    bool tracked;
    bool replica;
    bool editor_tracking;
    bool raw;
    Row_values values;
    // OBJECTID|NAME|Creator|Editor|Created is a day number|GlobalID given
    std::string stored;
  };
  const std::vector<Case> cases{
      {"untracked: the row id", false, false, false, false, {{"NAME", "a"}}, "1|a|||0|0"},
      {"untracked: a given id is kept",
       false,
       false,
       false,
       false,
       {{"NAME", "b"}, {"OBJECTID", 7LL}},
       "7|b|||0|0"},
      {"tracked, no replica: the generator's id",
       true,
       false,
       false,
       false,
       {{"name", "c"}},
       "1|c|||0|0"},
      {"raw ignores the archive begin date",
       true,
       false,
       false,
       true,
       {{"NAME", "h"}, {"gdb_from_date", given_time}},
       "1|h|||0|0"},
      // Last of the tracked tables: once the file has a replica, every table
      // tracked after it joins the replica.
      {"tracked replica: a temporary id", true, true, false, false, {{"NAME", "d"}}, "-10|d|||0|0"},
      {"editor tracking stamps and ignores given values",
       false,
       false,
       true,
       false,
       {{"NAME", "e"}, {"Creator", "bob"}, {"Created", given_time}},
       "1|e|ann|ann|1|0"},
      {"raw writes what is given and stamps nothing",
       false,
       false,
       true,
       true,
       {{"NAME", "f"}, {"Creator", "bob"}, {"Created", given_time}},
       "1|f|bob||1|0"},
      {"a given GlobalID is kept",
       false,
       false,
       false,
       false,
       {{"NAME", "g"}, {"GLOBALID", given_guid}},
       "1|g|||0|1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Wells" + std::to_string(n++);
    std::shared_ptr<Table> table = wells(name, c.tracked, c.editor_tracking);
    if (c.replica)
      store_replica({name});
    table->insert(c.values, c.raw);
    const bool editor = c.editor_tracking;
    EXPECT_EQ(
        c.stored,
        value("select OBJECTID || '|' || NAME || '|' || " +
              std::string(editor ? "coalesce(Creator, '') || '|' || coalesce(Editor, '')" : "'|'") +
              " || '|' || " + (editor ? "(typeof(Created) = 'real')" : "0") +
              " || '|' || (GlobalID = '{11111111-2222-4333-8444-555555555555}') from " + name))
        << c.what;
    EXPECT_EQ("1", value("select count(*) from " + name + " where GlobalID like '{%-%}'"))
        << c.what;
    if (c.raw && c.editor_tracking) {
      EXPECT_EQ(given_day.substr(0, 9),
                value("select substr(cast(Created as text), 1, 9) from " + name));
    }
    if (c.tracked) {
      // The archive begin date is the clock's, never the given one.
      EXPECT_EQ("0", value("select count(*) from " + name + " where gdb_from_date = " + given_day))
          << c.what;
    }
  }
}

TEST_F(Table_edit, a_guid_default_survives_reopening_and_fills_rows_that_leave_it_out)
{
  const auto owner = boost::uuids::string_generator()("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  Table_definition definition = point_class("Assets", false, false);
  Field_definition field("Owner", Value_type::GUID, Field_definition::nullable, 38);
  field.set_default_value(Row_value(owner));
  definition.add_field(field, Create_option::fail_existing);
  Table_schema::create(db_, definition, Create_option::fail_existing);
  // The catalog keeps the default as the braced text.
  const std::string stored = value("select Definition from GDB_Items where Name = 'main.Assets'");
  EXPECT_NE(std::string::npos,
            stored.find(
                "<DefaultValueString>{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}</DefaultValueString>"))
      << stored;

  // Read back from the file by a new connection.
  db_.reset();
  db_ = open_database(path("catalog.geodatabase"));
  const std::shared_ptr<Table> table = db_->open<Table>("Assets");
  EXPECT_EQ(Row_value(owner), table->describe().get_field("Owner").get_default_value());
  Row_values values = table->get_defaults();
  ASSERT_EQ(1u, values.count("Owner"));
  values["NAME"] = Row_value(std::string("pump"));
  values["SHAPE"] = Row_value(point(1, 2));
  const long long id = table->insert(values);
  // Stored as every GUID column stores its values.
  EXPECT_EQ("{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}",
            value("select Owner from Assets where OBJECTID = " + std::to_string(id)));
}

TEST_F(Table_edit, a_replica_table_hands_out_temporary_ids_below_minus_ten)
{
  std::shared_ptr<Table> table = wells("Wells", true, false);
  store_replica({"Wells"});
  db_->execute_sql_("update GDB_RowIDGenerators set base_id = 5");
  EXPECT_EQ(-10, table->insert({{"NAME", "a"}}));
  EXPECT_EQ("11", generator("Wells"));
  EXPECT_EQ(-11, table->insert({{"NAME", "b"}}));
  EXPECT_EQ("12", generator("Wells"));
  // Far above ten the generator's id is used negated.
  db_->execute_sql_("update GDB_RowIDGenerators set base_id = 40");
  EXPECT_EQ(-40, table->insert({{"NAME", "c"}}));
  EXPECT_EQ((std::vector<std::string>{"-40|c", "-11|b", "-10|a"}),
            rows("select OBJECTID || '|' || NAME from Wells order by OBJECTID"));
}

TEST_F(Table_edit, untracked_inserts_raise_the_generator_past_their_ids)
{
  std::shared_ptr<Table> table = wells("Wells", false, false);
  EXPECT_EQ(1, table->insert({{"NAME", "a"}}));
  EXPECT_EQ(40, table->insert({{"NAME", "b"}, {"OBJECTID", 40LL}}));
  EXPECT_EQ("41", generator("Wells"));
  EXPECT_EQ(41, table->insert({{"NAME", "c"}}));
}

// Inside a spatial index batch an untracked table raises its generator
// once, at the batch's end; a tracked one still takes every id from it.
TEST_F(Table_edit, a_spatial_index_batch_leaves_each_generator_past_the_ids_it_stored)
{
  for (const bool tracked : {false, true}) {
    SCOPED_TRACE(tracked ? "tracked" : "untracked");
    const std::string name = tracked ? "Tracked" : "Plain";
    std::shared_ptr<Table> table = wells(name, tracked, false, false, true);
    {
      std::unique_ptr<Transaction> transaction = db_->create_transaction();
      transaction->start();
      ASSERT_TRUE(table->begin_spatial_index_batch());
      EXPECT_EQ(1, table->insert({{"NAME", "a"}, {"SHAPE", point(1, 2)}}));
      EXPECT_EQ(2, table->insert({{"NAME", "b"}, {"SHAPE", point(3, 4)}}));
      EXPECT_EQ(3, table->insert({{"NAME", "c"}, {"SHAPE", point(5, 6)}}));
      table->end_spatial_index_batch();
      transaction->commit();
    }
    EXPECT_EQ("4", generator(name));
    EXPECT_EQ(4, table->insert({{"NAME", "d"}}));
    EXPECT_EQ("5", generator(name));
  }
}

// The one raise at the batch's end is the batch's to fail: its caller
// rolls the rows back then.
TEST_F(Table_edit, a_generator_that_cannot_be_raised_fails_the_end_of_the_batch)
{
  std::shared_ptr<Table> table = wells("Wells", false, false, false, true);
  db_->execute_sql_("create trigger refuse_raise before update on GDB_RowIDGenerators "
                    "begin select raise(abort, 'generator locked'); end");
  {
    std::unique_ptr<Transaction> transaction = db_->create_transaction();
    transaction->start();
    ASSERT_TRUE(table->begin_spatial_index_batch());
    EXPECT_EQ(1, table->insert({{"NAME", "a"}, {"SHAPE", point(1, 2)}}));
    EXPECT_ANY_THROW(table->end_spatial_index_batch());
  }
  db_->execute_sql_("drop trigger refuse_raise");
  EXPECT_TRUE(rows("select NAME from Wells").empty());
  // The connection holds no batch any more: a new one begins.
  {
    std::unique_ptr<Transaction> transaction = db_->create_transaction();
    transaction->start();
    EXPECT_TRUE(table->begin_spatial_index_batch());
    table->end_spatial_index_batch();
  }
  EXPECT_EQ(1, table->insert({{"NAME", "b"}}));
  EXPECT_EQ("2", generator("Wells"));
}

TEST_F(Table_edit, insert_refusals_name_the_field_and_write_nothing)
{
  std::shared_ptr<Table> table = wells("Wells", false, false);
  try {
    table->insert({{"Nowhere", "x"}});
    FAIL() << "an unknown field was taken";
  } catch (const Field_not_found_exception& e) {
    EXPECT_EQ(3017, e.code());
    EXPECT_EQ("Insert values has a non-existent field.", std::string(e.message()));
  }
  try {
    table->insert({{"NAME", 12.5}});
    FAIL() << "a double was taken for text";
  } catch (const Data_type_mismatch_exception& e) {
    EXPECT_EQ(3002, e.code());
    EXPECT_EQ("NAME", std::string(e.message()));
  }
  // GlobalID is not nullable: a null there is a mismatch.
  EXPECT_THROW(table->insert({{"GlobalID", Row_value()}}), Data_type_mismatch_exception);
  EXPECT_EQ("0", value("select count(*) from Wells"));
}

TEST_F(Table_edit, one_table_object_writes_rows_of_changing_names_each_as_given)
{
  // The table keeps its insert statement and the fields of the last row's
  // names: each row below names other fields, spelled otherwise, in
  // another number, or fails part way, and must store only its own values.
  std::shared_ptr<Table> table = wells("Wells", false, false);
  EXPECT_EQ(1, table->insert({{"Depth", 1.5}, {"NAME", "a"}}));
  EXPECT_EQ(2, table->insert({{"Depth", 2.5}, {"name", "b"}}));
  EXPECT_EQ(3, table->insert({{"NAME", "c"}}));
  EXPECT_EQ(4, table->insert({{"Depth", 4.5}}));
  // Refused after its first value was bound: nothing of it stays for the
  // next row.
  EXPECT_THROW(table->insert({{"Depth", 9.5}, {"NAME", 12.5}}), Data_type_mismatch_exception);
  EXPECT_THROW(table->insert({{"Depth", 9.5}, {"Nowhere", "x"}}), Field_not_found_exception);
  EXPECT_EQ(5, table->insert({{"NAME", "e"}}));
  EXPECT_EQ(6, table->insert({{"Depth", 6.5}, {"NAME", "f"}}));
  EXPECT_EQ((std::vector<std::string>{"1|a|1.5", "2|b|2.5", "3|c|null", "4|null|4.5", "5|e|null",
                                      "6|f|6.5"}),
            rows("select OBJECTID || '|' || coalesce(NAME, 'null') || '|' || "
                 "coalesce(Depth, 'null') from Wells order by OBJECTID"));
}

TEST_F(Table_edit, inserts_of_the_same_names_follow_the_read_only_fields_as_they_change)
{
  // The table remembers which of the last row's names it leaves out; the
  // read-only list may change between two rows of the same names, and a
  // raw row writes every field.
  db_->set_user("ann");
  std::shared_ptr<Table> table = wells("Wells", false, true);
  const Row_values::value_type editor{"Editor", "bob"};
  table->insert({{"NAME", "a"}, {"Depth", 1.0}, editor});
  table->get_read_only_fields_().insert("DEPTH");
  table->insert({{"NAME", "b"}, {"Depth", 2.0}, editor});
  table->insert({{"NAME", "c"}, {"Depth", 3.0}, editor}, true);
  table->insert({{"NAME", "d"}, {"Depth", 4.0}, editor});
  table->get_read_only_fields_().clear();
  table->insert({{"NAME", "e"}, {"Depth", 5.0}, editor});
  EXPECT_EQ(
      (std::vector<std::string>{"a|1.0|ann", "b|null|ann", "c|3.0|bob", "d|null|ann", "e|5.0|ann"}),
      rows("select NAME || '|' || coalesce(Depth, 'null') || '|' || Editor from Wells "
           "order by OBJECTID"));
}

TEST_F(Table_edit, rows_of_the_same_names_store_their_own_nulls_ids_and_stamps)
{
  // The insert statement keeps what the last row bound: a row that binds
  // less (a null, no id of its own) or stamps for another editor must not
  // take the last row's values.
  db_->set_user("ann");
  std::shared_ptr<Table> table = wells("Wells", false, true);
  table->insert({{"NAME", "a"}, {"Depth", 1.0}, {"OBJECTID", 10LL}});
  table->insert({{"NAME", "b"}, {"Depth", Row_value()}, {"OBJECTID", 20LL}});
  table->insert({{"NAME", Row_value()}, {"Depth", 3.0}});
  db_->set_user("bob");
  table->insert({{"NAME", "d"}, {"Depth", 4.0}});
  // The next transaction's clock is later: its row's stamps say so.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  table->insert({{"NAME", "e"}, {"Depth", 5.0}});
  EXPECT_EQ("1", value("select (select Created from Wells where NAME = 'd') < "
                       "(select Created from Wells where NAME = 'e')"));
  EXPECT_EQ(
      (std::vector<std::string>{"10|a|1.0|ann|ann", "20|b|null|ann|ann", "21|null|3.0|ann|ann",
                                "22|d|4.0|bob|bob", "23|e|5.0|bob|bob"}),
      rows("select OBJECTID || '|' || coalesce(NAME, 'null') || '|' || coalesce(Depth, 'null') || "
           "'|' || Creator || '|' || Editor from Wells order by OBJECTID"));
  EXPECT_EQ("5", value("select count(distinct GlobalID) from Wells"));
}

// Rows held for a statement of many bind their texts, GlobalIDs and shapes
// where their place keeps them until its next row: each row must still
// store its own bytes, the long texts and the large shapes that are copied
// instead included, exactly as rows inserted one at a time store them.
TEST_F(Table_edit, rows_held_for_a_statement_of_many_store_what_single_inserts_store)
{
  const auto lines = [this](const std::string& name) {
    Table_definition definition;
    definition.set_name(name);
    definition.add_field(Field_definition("OBJECTID", Value_type::OID, 0),
                         Create_option::fail_existing);
    definition.add_field(
        Field_definition("NAME", Value_type::text, Field_definition::nullable, 4000),
        Create_option::fail_existing);
    definition.add_field(Field_definition("GlobalID", Value_type::globalID, 0),
                         Create_option::fail_existing);
    definition.add_field(Field_definition("SHAPE", Geometry::Geometry::enum_polyline, 4326),
                         Create_option::fail_existing);
    return Table_schema::create(db_, definition, Create_option::fail_existing);
  };
  // Texts in the string's own room, on the heap and past what a place
  // keeps; lines of a few bytes and of more than a place keeps.
  const auto row = [](int i) {
    const std::string texts[] = {"r", "row of forty characters or so, more or l",
                                 std::string(3000, 'x')};
    Row_values values{{"NAME", texts[i % 3] + std::to_string(i)}};
    if (i % 5 == 4)
      values["NAME"] = Row_value();
    auto line = std::make_shared<Geometry::Polyline>();
    line->start_path(i, -i * 0.5);
    const int vertices = i % 4 == 1 ? 20000 : 2 + i % 3;
    for (int k = 1; k < vertices; ++k)
      line->line_to(i + k * 0.001 + (k % 7) * 0.013, -i * 0.5 + (k % 11) * 0.017);
    values["SHAPE"] = Row_value(std::shared_ptr<Geometry::Geometry>(line));
    return values;
  };
  const int count = 21;
  std::shared_ptr<Table> single = lines("Single");
  for (int i = 0; i < count; ++i)
    single->insert(row(i));
  std::shared_ptr<Table> many = lines("Many");
  std::vector<long long> ids;
  {
    std::unique_ptr<Transaction> transaction = db_->create_transaction();
    transaction->start();
    // Eight rows a statement: two whole ones and a part.
    ASSERT_TRUE(many->begin_new_row_batch(8));
    for (int i = 0; i < count; ++i) {
      many->insert(row(i));
      ASSERT_TRUE(many->last_insert_held()) << i;
    }
    ids = many->end_new_row_batch();
    transaction->commit();
  }
  std::vector<long long> expected(count);
  for (int i = 0; i < count; ++i)
    expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(expected, ids);
  const std::string stored =
      " OBJECTID || '|' || coalesce(NAME, 'null') || '|' || hex(SHAPE) from ";
  const std::vector<std::string> want = rows("select" + stored + "Single order by OBJECTID");
  ASSERT_EQ(static_cast<std::size_t>(count), want.size());
  EXPECT_EQ(want, rows("select" + stored + "Many order by OBJECTID"));
  EXPECT_EQ("21|21", value("select count(distinct GlobalID) || '|' || sum(GlobalID glob "
                           "'{[0-9A-F]*-*-*-*-*[0-9A-F]}' "
                           "and length(GlobalID) = 38 and GlobalID = upper(GlobalID)) from Many"));
}

// The statement of many rows gives back no ids: they are read from the
// table, above its highest id before the statement. Rows of the table that
// come in between (here a trigger's) must fail the statement, not be taken
// for the caller's.
TEST_F(Table_edit, a_statement_of_many_rows_answers_the_ids_its_rows_took)
{
  const struct {
    const char* what;
    std::vector<long long> before; // ids of rows there already
    bool echo;                     // the second row's trigger adds a row
  } cases[] = {
      {"an empty table", {}, false},
      {"after a high id", {7, 1000}, false},
      {"after negative ids only", {-20, -5}, false},
      {"a row of the table in between", {}, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Wells" + std::to_string(n++);
    std::shared_ptr<Table> table = wells(name, false, false);
    for (const long long id : c.before)
      table->insert({{"OBJECTID", id}});
    if (c.echo)
      db_->execute_sql_(
          "create trigger echo_" + name + " after insert on " + name +
          " when NEW.NAME = 'echo' begin insert into " + name +
          " (NAME, GlobalID) values ('echoed', '{00000000-0000-4000-8000-000000000001}'); end");
    std::unique_ptr<Transaction> transaction = db_->create_transaction();
    transaction->start();
    ASSERT_TRUE(table->begin_new_row_batch(4));
    std::vector<long long> ids;
    bool failed = false;
    try {
      for (int i = 0; i < 5; ++i)
        table->insert({{"NAME", i == 1 ? "echo" : "r" + std::to_string(i)}});
      ids = table->end_new_row_batch();
    } catch (const Common::Internal_error_exception&) {
      failed = true;
      table->abandon_new_row_batch();
    }
    // The ids of the rows as the table holds them, in their order.
    std::vector<long long> stored;
    for (const std::string& id : rows("select OBJECTID from " + name +
                                      " where coalesce(NAME, '') <> 'echoed' order by OBJECTID"))
      stored.push_back(std::stoll(id));
    const std::size_t there = c.before.size();
    transaction->abort();
    EXPECT_EQ(c.echo, failed);
    if (!failed) {
      ASSERT_EQ(there + 5, stored.size());
      EXPECT_EQ(
          std::vector<long long>(stored.begin() + static_cast<std::ptrdiff_t>(there), stored.end()),
          ids);
      EXPECT_GT(ids.front(), c.before.empty() ? 0 : c.before.back());
    }
  }
}

TEST_F(Table_edit, a_field_added_between_inserts_is_written_by_the_next_one)
{
  std::shared_ptr<Table> table = wells("Wells", false, false);
  table->insert({{"NAME", "before"}, {"Depth", 1.0}});
  Table_definition changed = table->describe();
  changed.add_field(Field_definition("Kind", Value_type::int32, Field_definition::nullable, 0),
                    Create_option::fail_existing);
  Table_schema::update(db_, changed);
  table->insert({{"NAME", "after"}, {"Depth", 2.0}, {"Kind", 7}});
  EXPECT_EQ((std::vector<std::string>{"before|1.0|null", "after|2.0|7"}),
            rows("select NAME || '|' || Depth || '|' || coalesce(Kind, 'null') from Wells "
                 "order by OBJECTID"));
}

TEST_F(Table_edit, tracked_inserts_take_each_id_from_the_generator_also_after_a_rename)
{
  std::shared_ptr<Table> table = wells("Wells", true, false);
  EXPECT_EQ(1, table->insert({{"NAME", "a"}}));
  EXPECT_EQ(2, table->insert({{"NAME", "b"}}));
  db_->execute_sql_("update GDB_RowIDGenerators set base_id = 30");
  EXPECT_EQ(30, table->insert({{"NAME", "c"}}));
  Table_definition renamed = table->describe();
  renamed.set_name("Springs");
  Table_schema::update(db_, renamed);
  EXPECT_EQ("31", generator("Springs"));
  EXPECT_EQ(31, table->insert({{"NAME", "d"}}));
  EXPECT_EQ((std::vector<std::string>{"1|a", "2|b", "30|c", "31|d"}),
            rows("select OBJECTID || '|' || NAME from Springs order by OBJECTID"));
}

// The generator is raised after the row is written: when that fails, the
// row must go with it, or the next insert would take the same id again.
TEST_F(Table_edit, an_insert_whose_generator_cannot_be_raised_leaves_no_row_behind)
{
  std::shared_ptr<Table> table = wells("Wells", true, false);
  EXPECT_EQ(1, table->insert({{"NAME", "a"}}));
  db_->execute_sql_("create trigger refuse_raise before update on GDB_RowIDGenerators "
                    "begin select raise(abort, 'generator locked'); end");
  EXPECT_ANY_THROW(table->insert({{"NAME", "b"}}));
  EXPECT_EQ((std::vector<std::string>{"1|a"}),
            rows("select OBJECTID || '|' || NAME from Wells order by OBJECTID"));
  EXPECT_EQ("2", generator("Wells"));
  db_->execute_sql_("drop trigger refuse_raise");
  EXPECT_EQ(2, table->insert({{"NAME", "c"}}));
  EXPECT_EQ((std::vector<std::string>{"1|a", "2|c"}),
            rows("select OBJECTID || '|' || NAME from Wells order by OBJECTID"));
}

TEST_F(Table_edit, a_null_for_a_nullable_field_is_stored_as_null)
{
  std::shared_ptr<Table> table = wells("Wells", false, false);
  const long long id = table->insert({{"NAME", Row_value()}, {"Depth", Row_value()}});
  EXPECT_EQ("null|null",
            value("select typeof(NAME) || '|' || typeof(Depth) from Wells where OBJECTID = " +
                  std::to_string(id)));
}

TEST_F(Table_edit, a_2d_geometry_in_a_z_field_takes_the_service_default_z)
{
  std::shared_ptr<Table> table = wells("Wells", false, false, true);
  db_->execute_sql_("create table GDB_ServiceItems (DatasetName text, ItemId integer, "
                    "ItemType integer, ItemInfo text);"
                    "insert into GDB_ServiceItems values ('Wells', 1, 1, '{\"zDefault\": 7.5, "
                    "\"enableZDefaults\": true}')");
  const long long id = table->insert({{"SHAPE", point(1, 2)}});
  Query_filter filter;
  filter.set_where_clause("OBJECTID = " + std::to_string(id));
  Cursor cursor = table->query(filter);
  ASSERT_TRUE(cursor.next());
  const auto stored = std::static_pointer_cast<Geometry::Point>(
      static_cast<std::shared_ptr<Geometry::Geometry>>(Row_value(cursor["SHAPE"])));
  ASSERT_TRUE(stored);
  EXPECT_DOUBLE_EQ(7.5, stored->get_z());
}

TEST_F(Table_edit, an_m_aware_field_leaves_the_callers_geometry_as_it_was)
{
  Table_definition definition = point_class("Gauges", false, true);
  std::shared_ptr<Table> table =
      Table_schema::create(db_, definition, Create_option::fail_existing);
  const std::shared_ptr<Geometry::Geometry> shared = point(3, 4);
  const Row_value held(shared);
  table->insert({{"SHAPE", held}});
  EXPECT_FALSE(shared->has_attribute(Semantics::enum_m));
  EXPECT_EQ("1", value("select count(*) from Gauges where SHAPE is not null"));
}

// --- Extents

TEST_F(Table_edit, inserts_grow_the_stored_extent_by_what_they_store)
{
  std::shared_ptr<Table> table = wells("Wells", false, false, true);
  table->insert({{"SHAPE", point(10, 20, 5)}});
  table->insert({{"SHAPE", point(12, 18, 9)}});
  db_->execute_sql_("create table GDB_ServiceItems (DatasetName text, ItemId integer, "
                    "ItemType integer, ItemInfo text);"
                    "insert into GDB_ServiceItems values ('Wells', 1, 1, '{\"zDefault\": 7, "
                    "\"enableZDefaults\": true}')");
  // A table opened afresh reads the service definition with the default Z.
  Table_schema::close(table);
  table = Table_schema::open(db_, "Wells");
  table->insert({{"SHAPE", point(30, 10)}});
  // Expected: sqlite3's min/max over the inserted envelopes, the 2D point
  // stored at the default Z.
  // Stored coordinates are snapped to the reference's grid: compared to
  // six places.
  const auto bounds = [](const char* x0, const char* x1, const char* y0, const char* y1,
                         const char* z0, const char* z1) {
    std::string list;
    for (const char* bound : {x0, x1, y0, y1, z0, z1})
      list += std::string(list.empty() ? "" : " || '|' || ") + "printf('%.6f', " + bound + ")";
    return "select " + list;
  };
  EXPECT_EQ(value(bounds("min(x)", "max(x)", "min(y)", "max(y)", "min(z)", "max(z)") +
                  " from (select 10.0 x, 20.0 y, 5.0 z union all select 12.0, 18.0, 9.0 "
                  "union all select 30.0, 10.0, 7.0)"),
            value(bounds("minx", "maxx", "miny", "maxy", "minz", "maxz") +
                  " from GDB_Layers where table_name = 'Wells'"));
}

// Within a spatial index batch the growth is stored once, at the batch's
// end, and comes to what row by row would have stored.
TEST_F(Table_edit, a_spatial_index_batch_stores_the_extent_of_its_rows_at_its_end)
{
  std::shared_ptr<Table> table = wells("Wells", false, false, true, true);
  const std::string stored =
      "select printf('%.6f|%.6f|%.6f|%.6f|%.6f|%.6f', minx, maxx, miny, maxy, minz, maxz)"
      " from GDB_Layers where table_name = 'Wells'";
  table->insert({{"SHAPE", point(10, 20, 5)}});
  {
    std::unique_ptr<Transaction> transaction = db_->create_transaction();
    transaction->start();
    ASSERT_TRUE(table->begin_spatial_index_batch());
    table->insert({{"SHAPE", point(12, 18, 9)}});
    table->insert({{"SHAPE", point(30, 10, 7)}});
    table->insert({{"SHAPE", point(11, 19, 6)}});
    table->end_spatial_index_batch();
    transaction->commit();
  }
  EXPECT_EQ("10.000000|30.000000|10.000000|20.000000|5.000000|9.000000", value(stored));
  // Rows after the batch widen it row by row again.
  table->insert({{"SHAPE", point(40, 30, 2)}});
  EXPECT_EQ("10.000000|40.000000|10.000000|30.000000|2.000000|9.000000", value(stored));
}

// --- Updates and deletes

TEST_F(Table_edit, updates_store_nulls_find_names_in_any_case_and_stamp_the_editor)
{
  db_->set_user("ann");
  std::shared_ptr<Table> table = wells("Wells", false, true);
  const long long id = table->insert({{"NAME", "a"}, {"Depth", 3.0}, {"SHAPE", point(1, 1)}});
  db_->execute_sql_("update Wells set Editor = 'old'");
  table->update(id, {{"depth", Row_value()}, {"name", "b"}, {"Editor", "bob"}});
  EXPECT_EQ("b|null|ann", value("select NAME || '|' || typeof(Depth) || '|' || Editor from Wells"));
  EXPECT_THROW(table->update(id, {{"Nowhere", 1.0}}), Field_not_found_exception);
  EXPECT_THROW(table->update(id, {{"NAME", 1.0}}), Data_type_mismatch_exception);
}

TEST_F(Table_edit, one_table_object_updates_rows_of_changing_names_each_as_given)
{
  // The table keeps what the last update's names came to: each update
  // below names other fields, or the same under other rules, and must
  // write only its own values.
  std::shared_ptr<Table> table = wells("Wells", false, false);
  for (int i = 0; i < 4; ++i)
    table->insert({{"NAME", "n" + std::to_string(i)}, {"Depth", 1.0 * i}});
  table->update(1, {{"Depth", 10.5}, {"NAME", "a"}});
  table->update(2, {{"Depth", 20.5}, {"NAME", "b"}});
  table->update(3, {{"name", "c"}});
  EXPECT_THROW(table->update(4, {{"Depth", 40.5}, {"NAME", 12.5}}), Data_type_mismatch_exception);
  EXPECT_THROW(table->update(4, {{"Depth", 40.5}, {"Nowhere", 1.0}}), Field_not_found_exception);
  table->update(4, {{"Depth", Row_value()}, {"NAME", "d"}});
  // Made read-only between two updates of the same names: left alone.
  table->get_read_only_fields_().insert("Depth");
  table->update(1, {{"Depth", 99.0}, {"NAME", "e"}});
  EXPECT_EQ((std::vector<std::string>{"1|e|10.5", "2|b|20.5", "3|c|2.0", "4|d|null"}),
            rows("select OBJECTID || '|' || NAME || '|' || coalesce(Depth, 'null') from Wells "
                 "order by OBJECTID"));
}

// Plain tables are updated in place, tracked ones through their edit view's
// triggers: either way an id without a row is refused, not taken as done.
TEST_F(Table_edit, an_update_of_an_id_without_a_row_is_refused)
{
  for (const bool tracked : {false, true}) {
    SCOPED_TRACE(tracked);
    const std::string name = tracked ? "Tracked" : "Plain";
    std::shared_ptr<Table> table = wells(name, tracked, false);
    const long long id = table->insert({{"NAME", "a"}});
    EXPECT_THROW(table->update(id + 100, {{"NAME", "b"}}), No_rows_affected_exception);
    table->update(id, {{"NAME", "c"}});
    // A tracked table keeps the row's old version beside it: its view shows
    // the current rows.
    EXPECT_EQ((std::vector<std::string>{"c"}),
              rows("select NAME from " + name + (tracked ? "_evw" : "")));
  }
}

TEST_F(Table_edit, a_geometry_update_is_skipped_when_the_service_allows_none)
{
  std::shared_ptr<Table> table = wells("Wells", false, false);
  const long long id = table->insert({{"NAME", "a"}, {"SHAPE", point(1, 1)}});
  db_->execute_sql_("create table GDB_ServiceItems (DatasetName text, ItemId integer, "
                    "ItemType integer, ItemInfo text);"
                    "insert into GDB_ServiceItems values ('Wells', 1, 1, "
                    "'{\"allowGeometryUpdates\": false}')");
  Table_schema::close(table);
  table = Table_schema::open(db_, "Wells");
  const std::string shape = value("select hex(SHAPE) from Wells");
  EXPECT_NO_THROW(table->update(id, {{"SHAPE", point(50, 50)}, {"NAME", "b"}}));
  EXPECT_EQ(shape, value("select hex(SHAPE) from Wells"));
  EXPECT_EQ("b", value("select NAME from Wells"));
  EXPECT_NO_THROW(table->update(id, {{"SHAPE", point(50, 50)}}));
}

TEST_F(Table_edit, rows_of_other_owners_are_refused_with_the_service_messages)
{
  db_->set_user("ann");
  std::shared_ptr<Table> table = wells("Wells", false, true);
  table->insert({{"NAME", "bob's"}, {"Creator", "bob"}}, true);
  const long long own = table->insert({{"NAME", "own"}});
  db_->execute_sql_("create table GDB_ServiceItems (DatasetName text, ItemId integer, "
                    "ItemType integer, ItemInfo text);"
                    "insert into GDB_ServiceItems values ('Wells', 1, 1, "
                    "'{\"ownershipBasedAccessControlForFeatures\": {\"allowOthersToUpdate\": "
                    "false, \"allowOthersToDelete\": false}}')");
  Table_schema::close(table);
  table = Table_schema::open(db_, "Wells");
  try {
    table->update(1, {{"NAME", "x"}});
    FAIL();
  } catch (const Access_control_denied& e) {
    EXPECT_EQ(3075, e.code());
    EXPECT_EQ("Feature is owned by a different user and allow others to update is false.",
              std::string(e.message()));
  }
  try {
    table->delete_rows({1, own});
    FAIL();
  } catch (const Access_control_denied& e) {
    EXPECT_EQ("Feature is owned by a different user and allow others to delete is false.",
              std::string(e.message()));
  }
  EXPECT_THROW(table->delete_rows({}), No_rows_affected_exception);
  table->update(own, {{"NAME", "mine"}});
  table->delete_rows({own});
  EXPECT_EQ((std::vector<std::string>{"bob's"}), rows("select NAME from Wells"));
}

TEST_F(Table_edit, tracked_deletes_go_through_the_edit_view)
{
  std::shared_ptr<Table> table = wells("Wells", true, false);
  const long long a = table->insert({{"NAME", "a"}});
  table->insert({{"NAME", "b"}});
  table->delete_rows({a});
  EXPECT_EQ((std::vector<std::string>{"b"}), rows("select NAME from Wells_evw"));
}

TEST_F(Table_edit, temporary_ids_an_upload_reassigned_reach_the_assigned_rows)
{
  std::shared_ptr<Table> table = wells("Wells", true, false);
  store_replica({"Wells"});
  const long long temporary = table->insert({{"NAME", "a"}});
  ASSERT_EQ(-10, temporary);
  // The upload renumbered the row; the table was told so.
  db_->execute_sql_("update Wells set OBJECTID = 77");
  table->row_ids_changed_({{temporary, 77}});
  EXPECT_EQ(77, table->check_negative_id(temporary));
  EXPECT_EQ(-3, table->check_negative_id(-3));
  table->update(temporary, {{"NAME", "b"}});
  EXPECT_EQ((std::vector<std::string>{"77|b"}),
            rows("select OBJECTID || '|' || NAME from Wells_evw"));
}

// --- Cascades

// Parents -> Children -> Toys by composite classes (the first spelt in
// other letter case and quoted), Parents -> Pets by a simple class,
// Parents -> Clubs many-to-many through a relationship table, Parents ->
// Badges attributed and composite through another, Loops ->
// Loops (a class of a table to itself) and Ring <-> Loops composite both
// ways.
class Cascade : public Table_edit {
protected:
  void SetUp() override
  {
    Table_edit::SetUp();
    for (const char* name :
         {"Parents", "Children", "Toys", "Pets", "Clubs", "Badges", "Loops", "Ring"}) {
      Table_definition definition = catalog_test::table(name, true);
      definition.add_field(
          Field_definition("OwnerID", Value_type::int64, Field_definition::nullable, 0),
          Create_option::fail_existing);
      Table_schema::create(db_, definition, Create_option::fail_existing);
    }
    relate("ParentChildren", "\"PARENTS\"", "Children", true);
    relate("ChildToys", "Children", "Toys", true);
    relate("ParentPets", "Parents", "Pets", false);
    relate("LoopLoops", "Loops", "Loops", true);
    relate("LoopRing", "Loops", "Ring", true);
    relate("RingLoop", "Ring", "Loops", true);
    // Many-to-many: the relationship table ParentClubs holds the keys.
    Relationship_class_definition clubs;
    clubs.set_name("ParentClubs");
    clubs.set_origin_table("Parents");
    clubs.set_destination_table("Clubs");
    clubs.set_origin_primary_key("OBJECTID");
    clubs.set_origin_foreign_key("ParentID");
    clubs.set_destination_primary_key("OBJECTID");
    clubs.set_destination_foreign_key("ClubID");
    clubs.set_cardinality(Relationship_class_definition::Cardinality::many_to_many);
    clubs.add_field(Field_definition("RID", Value_type::OID, 0), Create_option::fail_existing);
    clubs.add_field(Field_definition("ParentID", Value_type::int64, 0),
                    Create_option::fail_existing);
    clubs.add_field(Field_definition("ClubID", Value_type::int64, 0), Create_option::fail_existing);
    db_->execute_sql_("create table ParentClubs (RID integer primary key, ParentID int64, "
                      "ClubID int64)");
    store_class(clubs);
    // Attributed and composite: ParentBadges holds the keys and a date.
    Relationship_class_definition badges = clubs;
    badges.set_name("ParentBadges");
    badges.set_destination_table("Badges");
    badges.set_destination_foreign_key("BadgeID");
    badges.set_cardinality(Relationship_class_definition::Cardinality::one_to_many);
    badges.set_composite(true);
    badges.delete_field("ClubID");
    badges.add_field(Field_definition("BadgeID", Value_type::int64, 0),
                     Create_option::fail_existing);
    badges.add_field(Field_definition("Since", Value_type::date, Field_definition::nullable, 0),
                     Create_option::fail_existing);
    ASSERT_TRUE(badges.requires_table_());
    db_->execute_sql_("create table ParentBadges (RID integer primary key, ParentID int64, "
                      "BadgeID int64, Since real)");
    store_class(badges);

    db_->execute_sql_(
        "insert into Parents (OBJECTID, NAME) values (1, 'p1'), (2, 'p2');"
        "insert into Children (OBJECTID, NAME, OwnerID) values (1, 'c1', 1), (2, 'c2', 1), "
        "(3, 'c3', 2);"
        "insert into Toys (OBJECTID, NAME, OwnerID) values (1, 't1', 1), (2, 't2', 3), "
        "(3, 't3', null);"
        "insert into Pets (OBJECTID, NAME, OwnerID) values (1, 'cat', 1), (2, 'dog', 2);"
        "insert into Clubs (OBJECTID, NAME) values (1, 'chess'), (2, 'rowing');"
        "insert into ParentClubs values (1, 1, 1), (2, 1, 2), (3, 2, 2);"
        "insert into Badges (OBJECTID, NAME) values (1, 'gold'), (2, 'silver'), (3, 'none');"
        "insert into ParentBadges values (1, 1, 1, null), (2, 2, 2, null);"
        "insert into Loops (OBJECTID, NAME, OwnerID) values (1, 'l1', 3), (2, 'l2', 1), "
        "(3, 'l3', 2), (4, 'l4', 1), (5, 'free', null);"
        "insert into Ring (OBJECTID, NAME, OwnerID) values (1, 'r1', 4), (2, 'r2', 9);");
  }
  void relate(const std::string& name, const std::string& origin, const std::string& destination,
              bool composite)
  {
    Relationship_class_definition relationship;
    relationship.set_name(name);
    relationship.set_origin_table(origin);
    relationship.set_destination_table(destination);
    relationship.set_origin_primary_key("OBJECTID");
    relationship.set_origin_foreign_key("OwnerID");
    relationship.set_composite(composite);
    store_class(relationship);
  }
  void store_class(const Relationship_class_definition& relationship)
  {
    catalog().create_item({Item_type::relationship_class_item_type, relationship.get_name()},
                          relationship, nullptr);
    std::set<std::string, iless> tables{unquote_name(relationship.get_origin_table()),
                                        relationship.get_destination_table()};
    for (const std::string& table : tables)
      catalog().create_relationship_between_items(
          Relationship_type::datasets_related_through, {Item_type::table_item_type, table},
          {Item_type::relationship_class_item_type, relationship.get_name()});
  }
  std::vector<std::string> names(const std::string& table) const
  {
    return rows("select NAME || ':' || coalesce(OwnerID, '-') from " + table +
                " order by OBJECTID");
  }
};

TEST_F(Cascade, composite_children_go_with_their_own_children_simple_links_are_cleared)
{
  db_->open<Table>("Parents")->delete_rows({1});
  EXPECT_EQ((std::vector<std::string>{"p2:-"}), names("Parents"));
  EXPECT_EQ((std::vector<std::string>{"c3:2"}), names("Children"));
  // t1 hung on c1; t2 on the surviving c3; t3 on nobody.
  EXPECT_EQ((std::vector<std::string>{"t2:3", "t3:-"}), names("Toys"));
  EXPECT_EQ((std::vector<std::string>{"cat:-", "dog:2"}), names("Pets"));
  // The clubs stay; only the relationship rows of p1 go.
  EXPECT_EQ("2", value("select count(*) from Clubs"));
  EXPECT_EQ((std::vector<std::string>{"3|2|2"}),
            rows("select RID || '|' || ParentID || '|' || ClubID from ParentClubs"));
  // The attributed composite class takes p1's badge and its relationship
  // row along.
  EXPECT_EQ((std::vector<std::string>{"silver:-", "none:-"}), names("Badges"));
  EXPECT_EQ((std::vector<std::string>{"2|2"}),
            rows("select ParentID || '|' || BadgeID from ParentBadges"));
}

// Ids travel as bound row sets, never as SQL text: every one of 40,000
// deleted parents takes its child along, and no other row goes.
TEST_F(Cascade, long_id_lists_cascade_whole)
{
  db_->execute_sql_("with recursive n(i) as (select 10 union all select i + 1 from n where i < "
                    "40009) insert into Parents (OBJECTID, NAME) select i, 'p' from n;"
                    "with recursive n(i) as (select 10 union all select i + 1 from n where i < "
                    "40009) insert into Children (OBJECTID, NAME, OwnerID) select i, 'c', i "
                    "from n");
  std::vector<long long> ids;
  for (long long id = 10; id <= 40009; ++id)
    ids.push_back(id);
  db_->open<Table>("Parents")->delete_rows(ids);
  EXPECT_EQ("2", value("select count(*) from Parents"));
  EXPECT_EQ((std::vector<std::string>{"c1:1", "c2:1", "c3:2"}), names("Children"));
}

TEST_F(Cascade, cycles_of_composite_classes_end)
{
  // l2 takes l3 (self class), l3 takes l1, l1 takes l4 and l2 again
  // (visited), l4 takes r1 (Loops to Ring), r1 takes l2 and l4 again.
  db_->open<Table>("Loops")->delete_rows({2});
  EXPECT_EQ((std::vector<std::string>{"free:-"}), names("Loops"));
  EXPECT_EQ((std::vector<std::string>{"r2:9"}), names("Ring"));
}

TEST_F(Cascade, truncation_empties_relationship_tables_but_never_composite_destinations)
{
  db_->open<Table>("Parents")->truncate_table();
  EXPECT_EQ("0", value("select count(*) from Parents"));
  EXPECT_EQ("0", value("select count(*) from ParentClubs"));
  EXPECT_EQ("0", value("select count(*) from ParentBadges"));
  EXPECT_EQ("3", value("select count(*) from Badges"));
  EXPECT_EQ("3", value("select count(*) from Children"));
  EXPECT_EQ("2", value("select count(*) from Pets"));
}

// The authorizer refuses the n-th statement that writes, for n = 1, 2, ...
// until the delete gets through; the caller's transaction, aborted, leaves
// every table of the cascade as it was.
TEST_F(Cascade, a_failing_statement_in_a_cascade_leaves_the_file_as_it_was)
{
  struct Refusal {
    int countdown = 0;
  };
  const auto refuse_nth = [](void* context, int action, const char*, const char*, const char*,
                             const char*) {
    if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE)
      return SQLITE_OK;
    return --static_cast<Refusal*>(context)->countdown == 0 ? SQLITE_DENY : SQLITE_OK;
  };
  const auto snapshot = [this]() {
    std::vector<std::string> all;
    for (const char* table : {"Parents", "Children", "Toys", "Pets", "Clubs", "ParentClubs",
                              "Badges", "ParentBadges", "Loops", "Ring"}) {
      const std::vector<std::string> part = rows(std::string("select * from ") + table);
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  };
  const std::vector<std::string> before = snapshot();
  for (const char* table : {"Parents", "Loops"}) {
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 100) << "the delete never got through";
      Refusal refusal{n};
      bool failed = false;
      {
        std::unique_ptr<Transaction> transaction = db_->create_transaction();
        transaction->start();
        sqlite3_set_authorizer(handle(), refuse_nth, &refusal);
        try {
          db_->open<Table>(table)->delete_rows({1, 2});
        } catch (const std::exception&) {
          failed = true;
        }
        sqlite3_set_authorizer(handle(), nullptr, nullptr);
        // Never committed: the transaction aborts as it goes.
      }
      ASSERT_EQ(before, snapshot()) << table << ", refused statement " << n;
      if (!failed)
        break;
    }
  }
}

TEST_F(Table_edit, truncation_empties_the_attachment_table)
{
  Table_definition definition = storage_test::feature_class("Wells", false, 513);
  definition.enable_attachments();
  std::shared_ptr<Table> table =
      Table_schema::create(db_, definition, Create_option::fail_existing);
  table->insert({{"NAME", "a"}});
  const std::string attachments = table->get_attachment_manager_()->get_attachment_table_name();
  ASSERT_FALSE(attachments.empty());
  db_->execute_sql_("insert into " + quote_name(attachments) +
                    " (REL_GLOBALID, CONTENT_TYPE, ATT_NAME, DATA_SIZE, DATA, GLOBALID) values "
                    "('{00000000-0000-4000-8000-000000000001}', 'text/plain', 'a.txt', 1, x'00', "
                    "'{00000000-0000-4000-8000-000000000002}')");
  table->truncate_table();
  EXPECT_EQ("0", value("select count(*) from Wells"));
  EXPECT_EQ("0", value("select count(*) from " + quote_name(attachments)));
}

} // namespace
