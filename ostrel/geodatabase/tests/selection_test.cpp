/*
 * Checks selections, temporary virtual tables that feed a list of row ids into SQL, against a
 * table of six parcels. A test checks a selection out of the connection, binds ids to it, uses its
 * name inside a statement, and returns it to the connection's pool. Two helpers look at the result
 * from both sides: one gives the parcels a selection matches, the other the raw values it yields.
 * The later tests cover the life of a selection: reuse from the pool, a rollback that removes its
 * table, and a connection closed before or after the selection is returned.
 */
#include "storage_fixture.h"

#include "geodatabase/sqlite_selection.h"

#include "common/sqlite_exception.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;
using storage_test::query_text;

namespace {

class Selection_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    db_ = Sqlite::create_temp_database(true, 4096);
    db_->execute_sql_("create table parcels(objectid integer primary key, name text)");
    for (int id = 1; id <= 6; ++id)
      db_->execute_sql_("insert into parcels values (" + std::to_string(id) + ", 'p" +
                        std::to_string(id) + "')");
  }
  Sqlite_database& connection() { return connection_of(db_); }
  // The operator in how needs its own spaces because the name is appended directly. The inner
  // ordering sorts by objectid, so ids bound as 5, 3, 5 give "3,5"; ifnull turns the null that
  // group_concat gives for no rows into an empty text.
  std::string matching(const Sqlite_selection& selection, const std::string& how = " in ")
  {
    return query_text(connection().handle(),
                      "select ifnull(group_concat(objectid), '') from (select objectid from "
                      "parcels where objectid" +
                          how + selection.name() + " order by objectid)");
  }
  // Reads the virtual table itself without ordering, so the order of the ids and their duplicates
  // stay visible.
  std::string scanned(const Sqlite_selection& selection)
  {
    return query_text(connection().handle(),
                      "select ifnull(group_concat(value), '') from temp." + selection.name());
  }

  std::shared_ptr<Database> db_;
};

} // namespace

TEST_F(Selection_test, bound_ids_select_rows_and_unbound_ones_read_nothing)
{
  auto selection = connection().checkout_selection();
  EXPECT_EQ(0u, selection->name().find("selection_"));
  // The prefix selection_ takes 10 characters, which leaves 32 for the part that tells selections
  // apart.
  EXPECT_EQ(42u, selection->name().size());

  EXPECT_EQ("", scanned(*selection)) << "never bound";
  EXPECT_EQ("", matching(*selection));
  selection->bind_rows({});
  EXPECT_EQ("", scanned(*selection)) << "bound to no ids";

  selection->bind_rows({5, 3, 5});
  EXPECT_EQ("5,3,5", scanned(*selection)) << "in the caller's order, duplicates kept";
  EXPECT_EQ("3,5", matching(*selection));
  EXPECT_EQ("1,2,4,6", matching(*selection, " not in "));

  selection->unbind();
  EXPECT_EQ("", matching(*selection));
  sqlite3_stmt* probe = connection().prepare("select 1 from temp." + selection->name());
  EXPECT_EQ(SQLITE_DONE, sqlite3_step(probe)) << "the pool's probe: no row, no error";
  sqlite3_finalize(probe);
  connection().return_selection(selection);
  // Returning takes the caller's pointer and leaves it null, so a selection cannot be used by
  // accident once the pool has it.
  EXPECT_EQ(nullptr, selection);
}

TEST_F(Selection_test, the_selection_owns_its_ids)
{
  auto selection = connection().checkout_selection();
  {
    auto ids = std::make_unique<std::vector<std::int64_t>>(std::vector<std::int64_t>{2, 4});
    selection->bind_rows(*ids);
    // A thousand values do not fit the old buffer, so the vector moves to another one. A selection
    // that had kept a pointer to the ids would not read 2 and 4 below.
    ids->assign(1000, 6); // changed and then freed before the statement runs
  }
  EXPECT_EQ("2,4", matching(*selection));
  connection().return_selection(selection);
}

TEST_F(Selection_test, every_scan_starts_at_the_first_id)
{
  auto selection = connection().checkout_selection();
  // Parcels 1, 2 and 6 match, so the count is 3. A cursor that carried on from its last position
  // would miss ids for later outer rows.
  selection->bind_rows({1, 2, 6});
  // A correlated IN reads the selection once per outer row.
  EXPECT_EQ("3",
            query_text(connection().handle(),
                       "select count(*) from parcels p where p.objectid in (select value from " +
                           selection->name() + " where value = p.objectid)"));
  EXPECT_EQ("1,2,6", scanned(*selection)) << "a second statement sees every id";
  db_->execute_sql_("delete from parcels where objectid in " + selection->name());
  EXPECT_EQ("3", query_text(connection().handle(), "select count(*) from parcels"));
  connection().return_selection(selection);
}

TEST_F(Selection_test, the_pool_hands_selections_out_again_last_in_first_out)
{
  auto first = connection().checkout_selection();
  auto second = connection().checkout_selection();
  EXPECT_NE(first->name(), second->name());
  first->bind_rows({1});
  second->bind_rows({2});
  EXPECT_EQ("1", matching(*first));
  EXPECT_EQ("2", matching(*second));

  const std::string first_name = first->name();
  const std::string second_name = second->name();
  // The second selection is returned last and therefore comes out first.
  connection().return_selection(first);
  connection().return_selection(second);
  auto again = connection().checkout_selection();
  EXPECT_EQ(second_name, again->name());
  EXPECT_EQ("", matching(*again)) << "returned selections come back unbound";
  auto and_again = connection().checkout_selection();
  EXPECT_EQ(first_name, and_again->name());
  connection().return_selection(again);
  connection().return_selection(and_again);
}

TEST_F(Selection_test, a_selection_whose_table_was_rolled_back_is_replaced)
{
  // The virtual table is created inside the transaction, so the abort removes it while the pool
  // still holds the selection. The next checkout has to notice this and make another under a new
  // name.
  auto transaction = db_->create_transaction();
  transaction->start();
  auto selection = connection().checkout_selection();
  const std::string rolled_back = selection->name();
  connection().return_selection(selection);
  transaction->abort();

  auto replacement = connection().checkout_selection();
  EXPECT_NE(rolled_back, replacement->name());
  replacement->bind_rows({4});
  EXPECT_EQ("4", matching(*replacement));
  // The destroyed selection's module is gone with it: nothing can reach it.
  EXPECT_THROW(db_->execute_sql_("create virtual table temp.x using " + rolled_back),
               Common::Sqlite_error_exception);
  connection().return_selection(replacement);
}

TEST_F(Selection_test, closing_the_connection_drops_pooled_selections_first)
{
  auto selection = connection().checkout_selection();
  connection().return_selection(selection);
  connection().close();
  EXPECT_EQ(nullptr, connection().handle()) << "nothing of the pool kept the connection open";
}

TEST_F(Selection_test, a_selection_outliving_its_connection_handle_runs_no_sql)
{
  // The token stands for the connection's handle; a closed connection
  // resets it, and the selection must then leave the freed handle alone.
  sqlite3* handle = connection().handle();
  // Counts through the raw handle, which stays open in both passes of the loop. A count of 0 means
  // the destructor dropped its table, and 1 means it ran no SQL.
  const auto table_count = [&] {
    return query_text(handle, "select count(*) from sqlite_temp_master where name like 'sel_%'");
  };
  for (const bool handle_alive : {true, false}) {
    SCOPED_TRACE(handle_alive);
    // The selection must notice the reset without keeping the token alive itself.
    auto token = std::make_shared<int>(0);
    auto selection = std::make_unique<Sqlite_selection>(
        handle, handle_alive ? "sel_alive" : "sel_closed", token);
    EXPECT_EQ("1", table_count());
    if (!handle_alive)
      token.reset();
    selection.reset();
    EXPECT_EQ(handle_alive ? "0" : "1", table_count());
  }
  // Through the connection: checked out, kept past close, destroyed.
  auto kept = connection().checkout_selection();
  connection().close();
  ASSERT_EQ(nullptr, connection().handle());
  kept.reset();
}
