// Schema-table lookups and the object-id generators of registered tables,
// over a small registry made by hand.
#include "storage_fixture.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;
using storage_test::query_text;

namespace {

// Checks the lookup functions against a temporary database holding just the tables they read,
// without the catalog's creation path. Setup registers Roads with its generator at 50 and Empty
// with its generator at 1. The tests move or initialize these through the functions under test,
// then read base_id with raw SQL.
class Catalog_lookup_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    db_ = Sqlite::create_temp_database(true, 4096);
    // The generator key is the pair of registration id and base id. One row per table is inserted,
    // so the base_id helper gets a single value.
    db_->execute_sql_(
        "create table GDB_TableRegistry(registration_id integer primary key, table_name text);"
        "create table GDB_RowIDGenerators(registration_id integer, base_id integer,"
        " num_ids integer, last_id integer, primary key (registration_id, base_id));"
        "insert into GDB_TableRegistry values (1, 'Roads'), (2, 'Empty');"
        "insert into GDB_RowIDGenerators values (1, 50, -1, 0), (2, 1, -1, 0);"
        "create table Roads(OBJECTID integer primary key, name text);"
        "create table Empty(OBJECTID integer primary key);"
        "create view Roads_view as select * from Roads");
  }
  std::string base_id(int registration)
  {
    return query_text(connection_of(db_).handle(),
                      "select base_id from GDB_RowIDGenerators where registration_id = " +
                          std::to_string(registration));
  }
  // Inserts one row with exactly this id and does not fill the ids below it, since the highest id
  // is what matters to the generator.
  void add_roads(int up_to)
  {
    db_->execute_sql_("insert into Roads(OBJECTID) values (" + std::to_string(up_to) + ")");
  }

  std::shared_ptr<Database> db_;
};

TEST_F(Catalog_lookup_test, schema_entries_are_found_by_type_and_name)
{
  // The schema row id is read directly, then compared with a lookup by quoted name, so quotes
  // around a name must not prevent a match.
  const std::string rowid = query_text(connection_of(db_).handle(),
                                       "select rowid from sqlite_master where name = 'Roads'");
  EXPECT_EQ(rowid, std::to_string(get_sqlite_master_id(db_, "\"Roads\"", "table")));
  EXPECT_TRUE(schema_item_exists(db_, "Roads_view", "view"));
  EXPECT_FALSE(schema_item_exists(db_, "Roads_view", "table"));
  // The name is matched as plain data, so quote characters inside it cannot widen the search.
  EXPECT_FALSE(schema_item_exists(db_, "Roads' or '1' = '1", "table"));
  EXPECT_THROW(get_sqlite_master_id(db_, "Roads", "index"), Item_not_found_exception);
}

TEST_F(Catalog_lookup_test, the_generator_is_read_and_moved_by_table_name_in_any_case)
{
  // Reading the next id does not reserve it: the base is still 50 until update_rowid_generator
  // moves it, by one unless a step is given.
  EXPECT_EQ(50, generate_oid_for_base_table(db_, "ROADS"));
  EXPECT_EQ("50", base_id(1));
  update_rowid_generator(db_.get(), "roads");
  EXPECT_EQ(51, generate_oid_for_base_table(db_, "Roads"));
  // A negative step is accepted: 51 - 5 gives 46, and the later step of 10 gives 56. The generator
  // of the other table stays at 1.
  update_rowid_generator(db_.get(), "Roads", -5);
  EXPECT_EQ("46", base_id(1));
  update_rowid_generator(db_.get(), "Roads", 10);
  EXPECT_EQ("56", base_id(1));
  EXPECT_EQ("1", base_id(2));
  EXPECT_THROW(generate_oid_for_base_table(db_, "Unregistered"), Common::Internal_error_exception);
}

TEST_F(Catalog_lookup_test, initializing_the_generator_never_moves_it_down)
{
  struct Case {
    int highest_oid; // 0: the table stays empty
    std::string base_id;
  };
  // The generator starts at 50.
  const std::vector<Case> cases = {{0, "50"}, {10, "50"}, {49, "50"}, {50, "51"}, {80, "81"}};
  for (const Case& c : cases) {
    if (c.highest_oid > 0)
      add_roads(c.highest_oid);
    initialize_oid_for_base_table(db_, "roads", "OBJECTID");
    EXPECT_EQ(c.base_id, base_id(1)) << c.highest_oid;
  }
  initialize_oid_for_base_table(db_, "Empty", "OBJECTID");
  EXPECT_EQ("1", base_id(2));
}

} // namespace
