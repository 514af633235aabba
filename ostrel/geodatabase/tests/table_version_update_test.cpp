// Table::update on change-tracked tables inside a transaction writes the
// versions itself: what it stores must be what the edit view's update
// trigger stores for the same updates, version for version (ids, dates,
// values, the autoincrement sequence), refusals included; and a file whose
// view carries a trigger of its own keeps going through the view.
#include "catalog_fixture.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Table_schema;

namespace {

class Table_version_update : public catalog_test::Catalog_test {
protected:
  void TearDown() override
  {
    if (db_)
      expect_sound_file();
    Catalog_test::TearDown();
  }
  // The fixture's tracked feature class, with a nullable Depth after its
  // shape unless plain.
  std::shared_ptr<Table> tracked(const std::string& name, bool plain = false)
  {
    Table_definition definition = storage_test::feature_class(name, true);
    if (!plain)
      definition.add_field(
          Field_definition("Depth", Value_type::float64, Field_definition::nullable, 0),
          Create_option::fail_existing);
    return Table_schema::create(db_, definition, Create_option::fail_existing);
  }
  // Every version in rowid order, its GlobalID told by whether it is the
  // object's first one (the two tables' GlobalIDs differ), and the table's
  // autoincrement sequence.
  std::vector<std::string> versions(const std::string& table)
  {
    std::vector<std::string> all = rows(
        "select gdb_archive_oid || '|' || OBJECTID || '|' || quote(NAME) || '|' || quote(Depth) || "
        "'|' || quote(SHAPE) || "
        "'|' || (GlobalID = (select GlobalID from " +
        table + " f where f.OBJECTID = v.OBJECTID order by gdb_archive_oid limit 1)) || '|' || " +
        "printf('%.9f', gdb_from_date) || '|' || printf('%.9f', gdb_to_date) from " + table +
        " v order by gdb_archive_oid");
    all.push_back(value("select seq from sqlite_sequence where name = '" + table + "'"));
    return all;
  }
  // How often a log saw the update trigger of the table's edit view start.
  static long update_trigger_runs(const storage_test::Sql_log& log, const std::string& table)
  {
    const std::vector<std::string>& statements = log.statements();
    return std::count(statements.begin(), statements.end(), "-- TRIGGER " + table + "_evw_update");
  }
  void in_transaction(const std::function<void()>& work)
  {
    std::unique_ptr<Transaction> transaction = db_->create_transaction();
    transaction->start();
    work();
    transaction->commit();
  }
};

// One update of a case: the object, its values, and the same as the SET
// list of an update of the view.
struct Update_case {
  long long object_id;
  Row_values values;
  std::string set;
};

TEST_F(Table_version_update, updates_store_the_versions_the_view_trigger_stores)
{
  std::shared_ptr<Table> ours = tracked("Ours");
  tracked("Theirs");
  // A unique index over current names, which the new version's REPLACE
  // settles by dropping the other row, and a trigger of the table that
  // refuses the name "refused" (the view's statement is then undone whole).
  for (const std::string table : {"Ours", "Theirs"}) {
    db_->execute_sql_("create unique index " + table + "_name on " + table +
                      " (NAME, gdb_to_date)");
    db_->execute_sql_("create trigger " + table + "_refuse before insert on " + table +
                      " when NEW.NAME = 'refused' begin select raise(abort, 'refused'); end");
  }
  in_transaction([&] {
    for (int i = 1; i <= 4; ++i) {
      ours->insert({{"NAME", "n" + std::to_string(i)}, {"Depth", 1.5 * i}});
      db_->execute_sql_("insert into Theirs_evw (OBJECTID, NAME, GlobalID, Depth) values (" +
                        std::to_string(i) + ", 'n" + std::to_string(i) +
                        "', '{00000000-0000-4000-8000-00000000000" + std::to_string(i) + "}', " +
                        std::to_string(1.5 * i) + ")");
    }
  });
  const std::vector<std::vector<Update_case>> transactions = {
      // One field, two fields with a null, a row of no object.
      {{1, {{"NAME", "a"}}, "NAME = 'a'"},
       {2, {{"Depth", Row_value()}, {"NAME", "b"}}, "Depth = NULL, NAME = 'b'"},
       {9, {{"NAME", "x"}}, "NAME = 'x'"}},
      // The same object twice in one transaction: the second replaces the
      // first's new version; then a name the unique index refuses.
      {{1, {{"Depth", 7.25}}, "Depth = 7.25"},
       {1, {{"NAME", "c"}}, "NAME = 'c'"},
       {3, {{"NAME", "taken"}}, "NAME = 'taken'"},
       {4, {{"NAME", "taken"}}, "NAME = 'taken'"},
       {2, {{"NAME", "refused"}, {"Depth", 3.0}}, "NAME = 'refused', Depth = 3.0"},
       {2, {{"Depth", 0.5}}, "Depth = 0.5"}},
  };
  bool refusal_met = false;
  for (const std::vector<Update_case>& updates : transactions) {
    in_transaction([&] {
      for (const Update_case& update : updates) {
        SCOPED_TRACE(update.set);
        bool refused = false;
        storage_test::Sql_log log(storage_test::connection_of(db_).handle());
        try {
          ours->update(update.object_id, update.values);
        } catch (const No_rows_affected_exception&) {
          EXPECT_EQ(9, update.object_id);
        } catch (const Common::Exception&) {
          refused = true;
        }
        // Ours writes its versions itself, without the trigger.
        EXPECT_EQ(0, update_trigger_runs(log, "Ours"));
        log.clear();
        bool theirs_refused = false;
        try {
          db_->execute_sql_("update Theirs_evw set " + update.set +
                            " where OBJECTID = " + std::to_string(update.object_id));
        } catch (const Common::Exception&) {
          theirs_refused = true;
        }
        // The log does see the trigger run, wherever the view has the row.
        EXPECT_EQ(update.object_id != 9 ? 1 : 0, update_trigger_runs(log, "Theirs"));
        EXPECT_EQ(theirs_refused, refused);
        refusal_met = refusal_met || refused;
      }
    });
    EXPECT_EQ(versions("Theirs"), versions("Ours"));
  }
  EXPECT_TRUE(refusal_met);
  EXPECT_EQ((std::vector<std::string>{"1|'c'|7.25", "2|'b'|0.5", "4|'taken'|6.0"}),
            rows("select OBJECTID || '|' || quote(NAME) || '|' || quote(Depth) from Ours_evw "
                 "order by OBJECTID"));
}

TEST_F(Table_version_update, a_file_whose_update_trigger_was_made_again_still_updates_directly)
{
  // The view keeps the order the table was made with (Depth after the
  // shape); the upgrade of an older file makes the update trigger again
  // from the opened table, in the stored table's order (the shape last).
  std::shared_ptr<Table> ours = tracked("Ours");
  tracked("Theirs");
  in_transaction([&] {
    for (const std::string table : {"Ours", "Theirs"})
      db_->execute_sql_("insert into " + table +
                        "_evw (OBJECTID, NAME, GlobalID, Depth) values "
                        "(1, 'a', '{00000000-0000-4000-8000-000000000001}', 1.5)");
  });
  const std::string made = value("select sql from sqlite_master where name = 'Ours_evw_update'");
  update_change_tracking_update_triggers(db_);
  ASSERT_NE(made, value("select sql from sqlite_master where name = 'Ours_evw_update'"));
  in_transaction([&] {
    storage_test::Sql_log log(handle());
    ours->update(1, {{"NAME", "b"}, {"Depth", 2.5}});
    EXPECT_EQ(0, update_trigger_runs(log, "Ours"));
    db_->execute_sql_("update Theirs_evw set NAME = 'b', Depth = 2.5 where OBJECTID = 1");
    EXPECT_EQ(1, update_trigger_runs(log, "Theirs"));
  });
  EXPECT_EQ(versions("Theirs"), versions("Ours"));
}

TEST_F(Table_version_update, a_view_of_other_text_than_the_librarys_updates_through_it)
{
  // Views made again by hand: the library's text in another column order
  // still updates directly; a view that picks other rows does not.
  struct View_case {
    std::string name, columns, condition;
    bool direct;
  };
  const std::string current = "gdb_to_date = julianday('9999-12-31 23:59:59')";
  const std::vector<View_case> cases = {
      {"Shape_last", R"("OBJECTID","NAME","GlobalID","Depth","SHAPE")", current, true},
      {"Depth_first", R"("Depth","OBJECTID","NAME","GlobalID","SHAPE")", current, true},
      {"Narrowed", R"("OBJECTID","NAME","GlobalID","SHAPE","Depth")",
       current + " and NAME <> 'hidden'", false},
  };
  for (const View_case& view : cases) {
    SCOPED_TRACE(view.name);
    std::shared_ptr<Table> table = tracked(view.name);
    table->insert({{"NAME", "a"}});
    db_->execute_sql_("drop view " + view.name + "_evw");
    db_->execute_sql_("create view \"" + view.name + "_evw\" as select " + view.columns +
                      " from \"" + view.name + "\" where " + view.condition);
    set_trigger_for_update(db_, table->describe());
    in_transaction([&] {
      storage_test::Sql_log log(handle());
      table->update(1, {{"NAME", "b"}});
      EXPECT_EQ(view.direct ? 0 : 1, update_trigger_runs(log, view.name));
    });
    EXPECT_EQ((std::vector<std::string>{"b"}), rows("select NAME from " + view.name + "_evw"));
  }
}

TEST_F(Table_version_update, a_view_with_a_trigger_of_its_own_keeps_updating_through_it)
{
  // Made after the table has updated directly once, so that the change of
  // the schema must be noticed; also when those updates read the schema
  // once under a hold, which must not outlive the hold.
  const std::vector<std::pair<std::string, bool>> runs = {
      {"", false}, {"temp ", false}, {"", true}, {"temp ", true}};
  for (const std::pair<std::string, bool>& run : runs) {
    const std::string& kind = run.first;
    const bool held = run.second;
    SCOPED_TRACE(kind + (held ? "held" : ""));
    const std::string name = (kind.empty() ? "Wells" : "Springs") + std::string(held ? "Held" : "");
    std::shared_ptr<Table> table = tracked(name, true);
    in_transaction([&] {
      table->insert({{"NAME", "a"}});
      std::optional<Table::Version_schema_hold> hold;
      if (held)
        hold.emplace(*table);
      table->update(1, {{"NAME", "b"}});
      table->update(1, {{"NAME", "b2"}});
    });
    db_->execute_sql_("create table " + name + "_seen (NAME text)");
    db_->execute_sql_("create " + kind + "trigger " + name + "_evw_seen instead of update on " +
                      name + "_evw begin insert into " + name + "_seen values (NEW.NAME); end");
    in_transaction([&] { table->update(1, {{"NAME", "c"}}); });
    EXPECT_EQ((std::vector<std::string>{"c"}), rows("select NAME from " + name + "_seen"));
    EXPECT_EQ((std::vector<std::string>{"c"}), rows("select NAME from " + name + "_evw"));
    db_->execute_sql_("drop trigger " + name + "_evw_seen");
  }
}

} // namespace
