// Table::update on change-tracked tables inside a transaction writes the
// versions itself: what it stores must be what the edit view's update
// trigger stores for the same updates, version for version (ids, dates,
// values, the autoincrement sequence), refusals included; and a file whose
// view carries a trigger of its own keeps going through the view. The same
// holds for an application's own UPDATE of the view's rows one object at a
// time, which the table writes when the statement is of that one form.
#include "catalog_fixture.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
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

// A value bound to an update of the view: unbound (NULL), an integer, a
// real, a text or a blob.
using Bound =
    std::variant<std::monostate, long long, double, std::string, std::vector<unsigned char>>;

void bind_all(Command& command, const std::vector<Bound>& values)
{
  command.clear_bindings();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (const auto* number = std::get_if<long long>(&values[i]))
      command.bind(index, *number);
    else if (const auto* real = std::get_if<double>(&values[i]))
      command.bind(index, *real);
    else if (const auto* text = std::get_if<std::string>(&values[i]))
      command.bind(index, *text);
    else if (const auto* bytes = std::get_if<std::vector<unsigned char>>(&values[i]))
      command.bind(index, *bytes);
  }
}

// The statement as SQLite alone runs it; false when it fails.
bool run_in_sqlite(sqlite3* handle, const std::string& sql, const std::vector<Bound>& values)
{
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr))
      << sqlite3_errmsg(handle);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (const auto* number = std::get_if<long long>(&values[i]))
      sqlite3_bind_int64(statement, index, *number);
    else if (const auto* real = std::get_if<double>(&values[i]))
      sqlite3_bind_double(statement, index, *real);
    else if (const auto* text = std::get_if<std::string>(&values[i]))
      sqlite3_bind_text(statement, index, text->c_str(), static_cast<int>(text->size()),
                        SQLITE_TRANSIENT);
    else if (const auto* bytes = std::get_if<std::vector<unsigned char>>(&values[i]))
      sqlite3_bind_blob(statement, index, bytes->data(), static_cast<int>(bytes->size()),
                        SQLITE_TRANSIENT);
  }
  const int step = sqlite3_step(statement);
  sqlite3_finalize(statement);
  return step == SQLITE_DONE || step == SQLITE_ROW;
}

// What a run of an update left for its caller to see.
struct Run_outcome {
  bool succeeded = false;
  long long changes = -1;
  long long total_changes = 0;
  bool last_rowid_kept = false;
  long trigger_runs = 0;
};

class Table_version_update_statements : public Table_version_update {
protected:
  void SetUp() override
  {
    Table_version_update::SetUp();
    // Every run is preceded by a statement that changes rows, so that a
    // run which left the connection's count as it was shows.
    db_->execute_sql_("create table Scratch (a)");
    db_->execute_sql_("insert into Scratch values (1), (2), (3)");
  }
  // The two tables, with four objects each, made through their views.
  void make_twins(const std::string& ours, const std::string& theirs)
  {
    tracked(ours);
    tracked(theirs);
    in_transaction([&] {
      for (const std::string& table : {ours, theirs})
        for (int i = 1; i <= 4; ++i)
          db_->execute_sql_("insert into " + table +
                            "_evw (OBJECTID, NAME, GlobalID, Depth) "
                            "values (" +
                            std::to_string(i) + ", 'n" + std::to_string(i) +
                            "', '{00000000-0000-4000-8000-00000000000" + std::to_string(i) +
                            "}', " + std::to_string(1.5 * i) + ")");
    });
  }
  template <typename Work>
  Run_outcome observe(const std::string& table, Work&& work)
  {
    db_->execute_sql_("update Scratch set a = a");
    Run_outcome outcome;
    const long long total = sqlite3_total_changes64(handle());
    const sqlite3_int64 rowid = sqlite3_last_insert_rowid(handle());
    storage_test::Sql_log log(handle());
    outcome.succeeded = work();
    outcome.changes = sqlite3_changes64(handle());
    outcome.total_changes = sqlite3_total_changes64(handle()) - total;
    outcome.last_rowid_kept = sqlite3_last_insert_rowid(handle()) == rowid;
    outcome.trigger_runs = update_trigger_runs(log, table);
    return outcome;
  }
  Run_outcome run_command(Command& command, const std::string& table,
                          const std::vector<Bound>& values)
  {
    return observe(table, [&] {
      bind_all(command, values);
      // Reset as a loop over rows resets it: a statement that returns rows
      // ends there.
      try {
        command.execute();
      } catch (const Common::Exception&) {
        command.clear_bindings();
        return false;
      }
      command.clear_bindings();
      return true;
    });
  }
  Run_outcome run_bare(const std::string& sql, const std::string& table,
                       const std::vector<Bound>& values)
  {
    return observe(table, [&] { return run_in_sqlite(handle(), sql, values); });
  }
};

TEST_F(Table_version_update_statements, store_the_versions_the_view_trigger_stores)
{
  make_twins("Ours", "Theirs");
  // As in the table's own updates: a unique index that the new version's
  // REPLACE settles, and a trigger of the table refusing one name.
  for (const std::string table : {"Ours", "Theirs"}) {
    db_->execute_sql_("create unique index " + table + "_name on " + table +
                      " (NAME, gdb_to_date)");
    db_->execute_sql_("create trigger " + table + "_refuse before insert on " + table +
                      " when NEW.NAME = 'refused' begin select raise(abort, 'refused'); end");
  }
  const std::string update = "update {}_evw set NAME = ?, Depth = ? where OBJECTID = ?";
  const auto text_for = [&](const std::string& table) {
    std::string sql = update;
    sql.replace(sql.find("{}"), 2, table);
    return sql;
  };
  Command ours = db_->create_command(text_for("Ours"));
  struct Case {
    const char* what;
    std::vector<Bound> values;
  };
  const std::vector<std::vector<Case>> transactions = {
      {{"two values", {std::string("a"), 2.5, 1LL}},
       {"a NULL left unbound", {std::string("b"), {}, 2LL}},
       {"no such object", {std::string("x"), 1.0, 9LL}},
       {"a text and an integer into the real field", {std::string("t"), std::string("7.5"), 3LL}},
       {"a NULL name, an integer depth", {{}, 3LL, 4LL}}},
      {{"the same object again", {std::string("c"), 7.25, 1LL}},
       {"and once more, with a blob", {std::string("d"), std::vector<unsigned char>{1, 2}, 1LL}},
       {"a name the unique index takes", {std::string("taken"), 1.0, 3LL}},
       {"the same name for another object", {std::string("taken"), 2.0, 4LL}},
       {"a name the table's trigger refuses", {std::string("refused"), 3.0, 2LL}},
       {"after the refusal", {std::string("e"), 0.5, 2LL}}},
  };
  bool refusal_met = false;
  for (const std::vector<Case>& cases : transactions) {
    in_transaction([&] {
      for (const Case& run : cases) {
        SCOPED_TRACE(run.what);
        const Run_outcome mine = run_command(ours, "Ours", run.values);
        const Run_outcome bare = run_bare(text_for("Theirs"), "Theirs", run.values);
        EXPECT_EQ(bare.succeeded, mine.succeeded);
        EXPECT_EQ(bare.changes, mine.changes);
        EXPECT_TRUE(mine.last_rowid_kept);
        EXPECT_TRUE(bare.last_rowid_kept);
        // The table writes the versions itself; a refused one is undone
        // and the statement then meets the refusal in the trigger.
        EXPECT_EQ(mine.succeeded ? 0 : 1, mine.trigger_runs);
        if (mine.succeeded) {
          EXPECT_EQ(bare.total_changes, mine.total_changes);
        }
        refusal_met = refusal_met || !mine.succeeded;
      }
    });
    EXPECT_EQ(versions("Theirs"), versions("Ours"));
  }
  EXPECT_TRUE(refusal_met);
  EXPECT_EQ((std::vector<std::string>{"1|'d'|X'0102'", "2|'e'|0.5", "4|'taken'|2.0"}),
            rows("select OBJECTID || '|' || quote(NAME) || '|' || quote(Depth) from Ours_evw "
                 "order by OBJECTID"));
}

TEST_F(Table_version_update_statements, only_the_one_form_is_written_by_the_table)
{
  // Each statement updates object 1 on both twins; "{}" stands for the
  // table. The form is the keywords in any case, names plain or quoted,
  // "= ?" for every value and a closing semicolon at most; anything else,
  // and an object id not bound as an integer, is SQLite's to run.
  struct Case {
    std::string sql;
    std::vector<Bound> values;
    bool by_table;
  };
  const std::string one = "a";
  const std::vector<Case> cases = {
      {"update {}_evw set NAME = ? where OBJECTID = ?", {one, 1LL}, true},
      {"UPDATE \"{}_evw\" SET \"NAME\" = ?, [Depth] = ? WHERE `OBJECTID` = ? ;",
       {one, 2.0, 1LL},
       true},
      {"\n update {}_EVW\tset name=?\nwhere objectid=?", {one, 1LL}, true},
      {"update {}_evw set NAME = ? where OBJECTID = ?", {one, std::string("1")}, false},
      {"update {}_evw set NAME = ? where OBJECTID = ?", {one, 1.0}, false},
      {"update {}_evw set NAME = upper(?) where OBJECTID = ?", {one, 1LL}, false},
      {"update {}_evw set NAME = ? || '' where OBJECTID = ?", {one, 1LL}, false},
      {"update {}_evw set NAME = 'a' where OBJECTID = ?", {1LL}, false},
      {"update {}_evw set NAME = ? where OBJECTID = ? + 0", {one, 1LL}, false},
      {"update {}_evw set NAME = ? where OBJECTID == ?", {one, 1LL}, false},
      {"update {}_evw set NAME = ? where ? = OBJECTID", {one, 1LL}, false},
      {"update {}_evw set NAME = ? where OBJECTID = ? and NAME is not null", {one, 1LL}, false},
      {"update {}_evw set NAME = ? where NAME = ?", {one, one}, false},
      {"update {}_evw set NAME = ?1 where OBJECTID = ?2", {one, 1LL}, false},
      {"update {}_evw set NAME = :name where OBJECTID = :id", {one, 1LL}, false},
      {"update {}_evw set (NAME, Depth) = (?, ?) where OBJECTID = ?", {one, 2.0, 1LL}, false},
      {"update {}_evw set OBJECTID = ? where OBJECTID = ?", {1LL, 1LL}, false},
      {"update or replace {}_evw set NAME = ? where OBJECTID = ?", {one, 1LL}, false},
      {"update main.{}_evw set NAME = ? where OBJECTID = ?", {one, 1LL}, false},
      {"update {}_evw set NAME = ? where OBJECTID = ? returning NAME", {one, 1LL}, false},
      {"update {}_evw set NAME = ? where OBJECTID = ? -- one object", {one, 1LL}, false},
      {"with o as (select 1) update {}_evw set NAME = ? where OBJECTID = ?", {one, 1LL}, false},
  };
  make_twins("Ours", "Theirs");
  for (const Case& run : cases) {
    const auto text_for = [&](const std::string& table) {
      std::string sql = run.sql;
      sql.replace(sql.find("{}"), 2, table);
      return sql;
    };
    SCOPED_TRACE(run.sql);
    in_transaction([&] {
      Command ours = db_->create_command(text_for("Ours"));
      const Run_outcome mine = run_command(ours, "Ours", run.values);
      const Run_outcome bare = run_bare(text_for("Theirs"), "Theirs", run.values);
      EXPECT_TRUE(mine.succeeded);
      EXPECT_TRUE(bare.succeeded);
      EXPECT_EQ(run.by_table ? 0 : 1, mine.trigger_runs);
      EXPECT_EQ(1, bare.trigger_runs);
      EXPECT_EQ(bare.changes, mine.changes);
    });
    EXPECT_EQ(versions("Theirs"), versions("Ours"));
  }
}

TEST_F(Table_version_update_statements, a_command_runs_the_trigger_where_the_table_cannot_write)
{
  // One command, kept over runs: outside a transaction the statement is
  // the update's one change; a trigger of the view's own made between two
  // runs, or a temporary view of the same name, must be met.
  make_twins("Ours", "Theirs");
  Command ours = db_->create_command("update Ours_evw set NAME = ? where OBJECTID = ?");
  const auto trigger_runs = [&](const std::string& name) {
    return run_command(ours, "Ours", {name, 1LL}).trigger_runs;
  };
  EXPECT_EQ(1, trigger_runs("outside"));
  in_transaction([&] { EXPECT_EQ(0, trigger_runs("inside")); });
  EXPECT_EQ((std::vector<std::string>{"inside"}),
            rows("select NAME from Ours_evw where OBJECTID = 1"));

  db_->execute_sql_("create table Seen (NAME text)");
  db_->execute_sql_("create trigger Ours_evw_seen instead of update on Ours_evw begin "
                    "insert into Seen values (NEW.NAME); end");
  in_transaction([&] { EXPECT_EQ(1, trigger_runs("seen")); });
  EXPECT_EQ((std::vector<std::string>{"seen"}), rows("select NAME from Seen"));
  db_->execute_sql_("drop trigger Ours_evw_seen");
  in_transaction([&] { EXPECT_EQ(0, trigger_runs("again")); });

  // A temporary view hides the file's, and SQLite refuses to update it.
  db_->execute_sql_("create temp view Ours_evw as select OBJECTID, NAME from Ours");
  in_transaction([&] {
    EXPECT_FALSE(run_command(ours, "Ours", {std::string("hidden"), 1LL}).succeeded);
  });
  db_->execute_sql_("drop view temp.Ours_evw");
  EXPECT_EQ((std::vector<std::string>{"again"}),
            rows("select NAME from Ours_evw where OBJECTID = 1"));
  in_transaction([&] { EXPECT_EQ(0, trigger_runs("last")); });
  EXPECT_EQ((std::vector<std::string>{"last"}),
            rows("select NAME from Ours_evw where OBJECTID = 1"));

  // A view of the same kind of name over a table without change tracking,
  // and one whose table is missing, are left to SQLite.
  db_->execute_sql_("create table Plain (OBJECTID integer, NAME text)");
  db_->execute_sql_("insert into Plain values (1, 'p')");
  for (const std::string view : {"Plain_evw", "Nothing_evw"}) {
    SCOPED_TRACE(view);
    db_->execute_sql_("create view " + view + " as select OBJECTID, NAME from Plain");
    db_->execute_sql_("create trigger " + view + "_update instead of update on " + view +
                      " begin insert into Seen values (NEW.NAME); end");
    Command plain = db_->create_command("update " + view + " set NAME = ? where OBJECTID = ?");
    in_transaction([&] {
      plain.bind(1, view);
      plain.bind(2, 1LL);
      plain.execute();
    });
  }
  EXPECT_EQ((std::vector<std::string>{"seen", "Plain_evw", "Nothing_evw"}),
            rows("select NAME from Seen"));
}

// Two long names alike in their first 124 bytes: the second table's view
// has a numbered name, which the table is found by from the view's text.
// An update through either view is written by its own table, without the
// trigger, and reaches no row of the other.
TEST_F(Table_version_update_statements, the_view_of_a_long_name_is_written_by_its_own_table)
{
  const std::string tables[] = {std::string(124, 'w') + "a1", std::string(124, 'w') + "a2"};
  std::vector<std::string> views;
  for (const std::string& table : tables) {
    tracked(table);
    views.push_back(get_table_view(db_, table));
  }
  ASSERT_NE(views[0], views[1]);
  in_transaction([&] {
    for (int i = 0; i < 2; ++i)
      db_->execute_sql_("insert into \"" + views[i] +
                        "\" (OBJECTID, NAME, GlobalID, Depth) values (1, 'n', "
                        "'{00000000-0000-4000-8000-00000000000" +
                        std::to_string(i + 1) + "}', 1.5)");
  });
  const std::string names[] = {"first", "second"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(views[i]);
    Command update =
        db_->create_command("update \"" + views[i] + "\" set NAME = ? where OBJECTID = ?");
    in_transaction([&] {
      const Run_outcome outcome =
          run_command(update, views[i].substr(0, views[i].size() - 4), {names[i], 1LL});
      EXPECT_TRUE(outcome.succeeded);
      EXPECT_EQ(0, outcome.trigger_runs);
    });
  }
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ((std::vector<std::string>{"n", names[i]}),
              rows("select NAME from \"" + tables[i] + "\" order by gdb_archive_oid"));
}

TEST_F(Table_version_update_statements, a_schema_change_made_by_another_connection_is_met)
{
  // The table reads the view and its triggers again once SQLite has had to
  // compile its kept statements again. A trigger of the view's own made or
  // dropped on the file by another connection between two transactions
  // must be met as one made here, by a kept command and by Table::update.
  make_twins("Ours", "Theirs");
  db_->execute_sql_("create table Seen (NAME text)");
  sqlite3* other_handle = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(sqlite3_db_filename(handle(), "main"), &other_handle,
                                       SQLITE_OPEN_READWRITE, nullptr));
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(other_handle, sqlite3_close);
  sqlite3_busy_timeout(other.get(), 5000);
  const auto on_other = [&](const std::string& sql) {
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other.get(), sql.c_str(), nullptr, nullptr, nullptr))
        << sqlite3_errmsg(other.get());
  };
  Command command = db_->create_command("update Ours_evw set NAME = ? where OBJECTID = ?");
  std::shared_ptr<Table> table = db_->open<Table>("Ours");
  // Trigger runs of the command's update of object 1, then of the table's
  // of object 2.
  const auto runs = [&](const std::string& name) {
    std::pair<long, long> seen;
    in_transaction([&] {
      seen.first = run_command(command, "Ours", {name + "1", 1LL}).trigger_runs;
      seen.second = observe("Ours", [&] {
                      table->update(2, {{"NAME", name + "2"}});
                      return true;
                    }).trigger_runs;
    });
    return seen;
  };
  EXPECT_EQ(std::make_pair(0L, 0L), runs("a"));
  on_other("create trigger Ours_evw_seen instead of update on Ours_evw begin "
           "insert into Seen values (NEW.NAME); end");
  EXPECT_EQ(std::make_pair(1L, 1L), runs("b"));
  EXPECT_EQ((std::vector<std::string>{"b1", "b2"}), rows("select NAME from Seen"));
  on_other("drop trigger Ours_evw_seen");
  EXPECT_EQ(std::make_pair(0L, 0L), runs("c"));
  EXPECT_EQ((std::vector<std::string>{"c1", "c2"}),
            rows("select NAME from Ours_evw where OBJECTID in (1, 2) order by OBJECTID"));
  // Each object's current version ends at exactly the infinite date, the
  // number julianday gives, as the trigger ends it.
  EXPECT_EQ("4", value("select count(*) from Ours where gdb_to_date = "
                       "julianday('9999-12-31 23:59:59')"));
  EXPECT_EQ("4", value("select count(*) from Ours where gdb_to_date > 5373484"));
}

} // namespace
