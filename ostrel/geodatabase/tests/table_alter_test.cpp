// Renames, drops and schema changes of tables in a real geodatabase file,
// checked through sqlite_master, the registry rows and the geometry
// metadata; failures leave the table as it was.
#include "gdb_fixture.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_alter.h"
#include "geodatabase/table_creation.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Strings = std::vector<std::string>;
using storage_test::at;
using storage_test::insert;

namespace {

// Compared with whole logged statements, so it must match the text of the issued SQL exactly,
// including spaces and placeholders.
constexpr char rename_call[] = "select RenameGeometryTable (?,?,?)";

// Whether the text holds a quoted "t" followed by 32 upper-case hexadecimal
// digits.
bool names_a_temporary_table(const std::string& text)
{
  for (std::size_t at = text.find("\"t"); at != std::string::npos; at = text.find("\"t", at + 1)) {
    // The pattern is 35 characters long: a quote, the t, 32 digits, and the closing quote at
    // offset 34. The length test has to come first, or the index could run past the end of the
    // text.
    if (at + 35 > text.size() || text[at + 34] != '"')
      continue;
    bool hex = true;
    // isxdigit accepts both cases, so lower-case letters are excluded separately. The casts are
    // needed because these functions are undefined for negative char values.
    for (std::size_t i = at + 2; i < at + 34; ++i)
      hex = hex && std::isxdigit(static_cast<unsigned char>(text[i])) &&
            !std::islower(static_cast<unsigned char>(text[i]));
    if (hex)
      return true;
  }
  return false;
}

// The base fixture supplies the tracked Roads table, its definition in roads_, and the helpers
// that write at a chosen moment and read versions back.
class Table_alter : public storage_test::Versions_test {
protected:
  // Where the name of the table appears: its schema entry, the registry,
  // the layer and the geometry metadata.
  Strings registrations(const std::string& table)
  {
    // The five counts are joined into one string: "11411" is one schema entry, one registry row,
    // four columns, one layer and one geometry row, and "00000" means no trace is left. The name
    // goes between single quotes unescaped, so it must not contain one.
    const std::string t = "'" + table + "'";
    return rows("select (select count(*) from sqlite_master where type = 'table' and name = " + t +
                ") || (select count(*) from GDB_TableRegistry where table_name = " + t +
                ") || (select count(*) from GDB_ColumnRegistry where table_name = " + t +
                ") || (select count(*) from GDB_Layers where table_name = " + t +
                ") || (select count(*) from st_geometry_columns where f_table_name = " + t + ")");
  }
  // Two equal dumps mean that no schema object and no registry row was added, removed or altered.
  // Rows of user tables are not included, so data has to be checked separately.
  std::string schema_dump()
  {
    std::string dump;
    for (const std::string& row : rows("select type, name, sql from sqlite_master order by rowid"))
      dump += row + "\n";
    for (const char* registry : {"GDB_TableRegistry", "GDB_ColumnRegistry", "GDB_Layers"})
      for (const std::string& row : rows(std::string("select * from ") + registry))
        dump += row + "\n";
    return dump;
  }
};

TEST_F(Table_alter, a_rename_in_letter_case_passes_through_a_temporary_name)
{
  // SQLite compares table names without regard to case, so renaming Roads straight to ROADS would
  // collide with itself. Two rename calls are therefore expected, one to the temporary name and
  // one to the final name.
  storage_test::Sql_log log(handle());
  rename_table_basic(db_, "Roads", "ROADS");
  int calls = 0;
  bool temporary = false;
  for (const std::string& statement : log.statements()) {
    calls += statement == rename_call;
    temporary = temporary || names_a_temporary_table(statement);
  }
  EXPECT_EQ(2, calls);
  EXPECT_TRUE(temporary);
  EXPECT_EQ(registrations("ROADS"), Strings{"11411"});
  // LIKE ignores the case of ASCII letters by default, so this also rules out a view spelled
  // ROADS_evw.
  EXPECT_EQ(rows("select count(*) from sqlite_master where name like 'Roads_evw%'"), Strings{"0"});
}

TEST_F(Table_alter, a_rename_moves_the_registration_and_drops_the_old_edit_view)
{
  // The spatial index is created first so that the rename has one to carry over; it is looked up
  // under the new name below.
  create_index(db_, "Roads", Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
               true);
  storage_test::Sql_log log(handle());
  rename_table_basic(db_, "Roads", "Streets");
  int calls = 0;
  for (const std::string& statement : log.statements())
    calls += statement == rename_call;
  // The names differ by more than case, so a single call suffices.
  EXPECT_EQ(1, calls);
  EXPECT_EQ(registrations("Streets"), Strings{"11411"});
  EXPECT_EQ(registrations("Roads"), Strings{"00000"});
  EXPECT_EQ(rows("select count(*) from sqlite_master where name like 'Roads%'"), Strings{"0"});
  EXPECT_EQ(rows("select count(*) from sqlite_master where name = 'st_spindex__Streets_SHAPE'"),
            Strings{"1"});
  // Tracking is set up again under the new name by the schema layer.
  Table_definition streets = roads_;
  streets.set_name("Streets");
  // The rename dropped the edit view, so without this step the insert below would have no
  // Streets_evw to write to.
  setup_change_tracking(db_, streets, Database::table_item_type);
  write_at(at(10), "insert into Streets_evw (NAME, GlobalID) values ('s', "
                   "'{00000001-0000-4000-8000-000000000000}')");
  // A version reads as object id, name, start and end; INF marks the current one. The insert gave
  // no object id, so the 1 was generated.
  EXPECT_EQ(versions("Streets"), Strings{"1|s|10|INF"});
}

TEST_F(Table_alter, a_drop_removes_index_metadata_registry_and_view_and_keeps_the_generator)
{
  create_index(db_, "Roads", Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
               true);
  const std::string generators = value("select count(*) from GDB_RowIDGenerators");
  drop_table_basic(db_, "Roads");
  EXPECT_EQ(registrations("Roads"), Strings{"00000"});
  // The pattern is open at both ends, so spatial index tables, which carry the table's name in the
  // middle, are covered too.
  EXPECT_EQ(rows("select name from sqlite_master where name like '%Roads%'"), Strings{});
  EXPECT_EQ(generators, value("select count(*) from GDB_RowIDGenerators"));
}

TEST_F(Table_alter, a_table_without_spatial_index_loses_its_metadata_so_the_name_starts_afresh)
{
  // No spatial index is created here, so the geometry metadata has to be removed by the drop
  // itself and not as part of removing an index.
  drop_table_basic(db_, "Roads");
  EXPECT_EQ(registrations("Roads"), Strings{"00000"});
  Table_definition points = storage_test::feature_class("Roads", false, 513);
  create_table_basic(db_, points);
  EXPECT_EQ(rows("select geometry_type from st_geometry_columns where f_table_name = 'Roads'"),
            Strings{"1"});
}

TEST_F(Table_alter, fields_cannot_be_added_in_place_to_a_tracked_table_but_indexes_can_change)
{
  const Field_definition extra("EXTRA", Value_type::int32, 0);
  const std::string before = schema_dump();
  EXPECT_THROW(alter_table_in_place(db_, "Roads", {&extra}, {}, {}, true),
               Cannot_update_schema_if_change_tracking_exception);
  // The refusal must come before the first change, so the dump has to be identical.
  EXPECT_EQ(before, schema_dump());

  const Index_definition unique("UX_NAME", Index_definition::Index_type::unique, "NAME");
  alter_table_in_place(db_, "Roads", {}, {&unique}, {}, true);
  // In a tracked table several versions of one row can hold the same NAME. With gdb_to_date in the
  // key, uniqueness applies among versions with the same end, so history does not violate it.
  EXPECT_EQ(value("select sql from sqlite_master where name = 'UX_NAME'"),
            "CREATE UNIQUE INDEX \"UX_NAME\" on \"Roads\" (\"NAME\", gdb_to_date)");
  alter_table_in_place(db_, "Roads", {}, {}, {&unique}, true);
  EXPECT_EQ(rows("select count(*) from sqlite_master where name = 'UX_NAME'"), Strings{"0"});
}

TEST_F(Table_alter, fields_added_in_place_are_declared_and_registered)
{
  create_table_basic(db_, storage_test::feature_class("Plain", false));
  const Field_definition count("COUNT", Value_type::int32, Field_definition::nullable, 0);
  const Field_definition label("LABEL", Value_type::text, Field_definition::nullable, 20);
  alter_table_in_place(db_, "Plain", {&count, &label}, {}, {}, false);
  // Column ids start at 0, so cid > 3 skips the four columns the table was created with.
  EXPECT_EQ(rows("select name, type from pragma_table_info('Plain') where cid > 3"),
            (Strings{"COUNT|int32", "LABEL|text (20)"}));
  EXPECT_EQ(rows("select column_name, velm_type, column_size, object_flags from "
                 "GDB_ColumnRegistry where table_name = 'Plain' and column_name in ('COUNT', "
                 "'LABEL') order by rowid"),
            (Strings{"COUNT|2|0|4", "LABEL|5|20|4"}));
  // A geometry column needs its layer row: the table is rewritten for it.
  const Field_definition shape("SHAPE2", 513, 4326);
  const std::string before = schema_dump();
  EXPECT_THROW(alter_table_in_place(db_, "Plain", {&shape}, {}, {}, false),
               Invalid_argument_exception);
  // The geometry field is refused before the table or a registry is touched.
  EXPECT_EQ(before, schema_dump());
}

TEST_F(Table_alter, a_rewrite_copies_renamed_fields_from_their_old_names_and_moves_the_generator)
{
  Table_definition plain;
  plain.set_name("Plain");
  plain.add_field(Field_definition("OBJECTID", Value_type::OID, 0), Create_option::fail_existing);
  plain.add_field(Field_definition("A", Value_type::text, Field_definition::nullable, 10),
                  Create_option::fail_existing);
  create_table_basic(db_, plain);
  // The ids are given explicitly and with a gap, so the generator has to be set from the highest
  // copied id and not from the number of rows.
  db_->execute_sql_("insert into Plain values (5, 'five'), (9, 'nine')");

  std::vector<Field_definition> fields = plain.get_fields();
  // Only the name is changed on a copy of the existing field, and the rewrite still has to read
  // the values of the old column A for it.
  fields[1].set_name("B");
  fields.emplace_back("NEW", Value_type::int32, Field_definition::nullable, 0);
  // The list of names says which columns are copied, under their new names. NEW is not in it, so
  // it is null and shows as an empty last part in the rows below.
  alter_table_rewrite(db_, "Plain", fields,
                      {Index_definition("IX_B", Index_definition::Index_type::normal, "B")},
                      {"OBJECTID", "B"}, false);
  EXPECT_EQ(rows("select OBJECTID, B, NEW from Plain order by OBJECTID"),
            (Strings{"5|five|", "9|nine|"}));
  // Three columns and no geometry: the last two counts are 0 because the table has no layer.
  EXPECT_EQ(registrations("Plain"), Strings{"11300"});
  EXPECT_EQ(registrations("Plain__temp"), Strings{"00000"});
  EXPECT_EQ(rows("select count(*) from sqlite_master where name = 'IX_B'"), Strings{"1"});
  // The next object id follows the copied rows.
  EXPECT_EQ(10, generate_oid_for_base_table(db_, "Plain"));
}

TEST_F(Table_alter, a_rewrite_of_a_table_no_longer_tracked_keeps_current_versions_as_plain_rows)
{
  // After these writes row 1 has an old version "a" and a current one "c", and row 2 has been
  // deleted. Only "c" may survive the rewrite.
  write_at(at(10), insert("a", 1) + insert("b", 2));
  write_at(at(11), "update Roads_evw set NAME = 'c' where OBJECTID = 1");
  write_at(at(12), "delete from Roads_evw where OBJECTID = 2");
  alter_table_rewrite(db_, "Roads", roads_.get_fields(), {},
                      {"OBJECTID", "NAME", "GlobalID", "SHAPE"}, false);
  // The surviving row keeps its start of 11 and its open end, now as ordinary column values.
  EXPECT_EQ(rows("select OBJECTID, NAME, strftime('%H', gdb_from_date), gdb_to_date = "
                 "julianday('9999-12-31 23:59:59'), gdb_archive_oid is null from Roads"),
            Strings{"1|c|11|1|1"});
  EXPECT_EQ(
      rows("select name, type, pk from pragma_table_info('Roads') where name like 'gdb%'"),
      (Strings{"gdb_from_date|realdate|0", "gdb_to_date|realdate|0", "gdb_archive_oid|int64|0"}));
  // Seven columns are registered instead of four, because the three gdb_ columns have become plain
  // fields of the table.
  EXPECT_EQ(registrations("Roads"), Strings{"11711"});
  EXPECT_EQ(get_change_tracked_tables(db_.get()), Strings{});
}

TEST_F(Table_alter, a_rewrite_of_a_tracked_table_with_history_starts_from_its_current_versions)
{
  write_at(at(10), insert("a", 1) + insert("b", 2));
  write_at(at(11), "update Roads_evw set NAME = 'c' where OBJECTID = 1");
  write_at(at(12), "delete from Roads_evw where OBJECTID = 2");
  Sqlite_database& connection = storage_test::connection_of(db_);
  connection.set_last_upload_time(at(13));
  // The last argument keeps tracking on. Neither the old version "a" nor the deleted row 2 is
  // carried over.
  alter_table_rewrite(db_, "Roads", roads_.get_fields(), {}, {"OBJECTID", "NAME", "GlobalID"},
                      true);
  connection.clear_last_upload_time();
  // The table has history, so the copied row starts at the last upload time (13) and not at its
  // original start of 11.
  EXPECT_EQ(versions(), Strings{"1|c|13|INF"});
  EXPECT_EQ(registrations("Roads"), Strings{"11411"});
}

TEST_F(Table_alter, a_rewrite_puts_the_callers_clock_back)
{
  // Rivers is a second tracked table that the rewrite does not touch. A row written to it
  // afterwards shows which clock is then in force.
  track(storage_test::feature_class("Rivers", true));
  write_at(at(10), insert("a", 1) + insert("b", 2));
  Sqlite_database& connection = storage_test::connection_of(db_);
  connection.set_last_upload_time(at(15));
  // The outer transaction keeps the rewrite and the later insert in one unit of work, so both must
  // see the same moment.
  std::unique_ptr<Transaction> outer = db_->create_transaction();
  outer->start();
  alter_table_rewrite(db_, "Roads", roads_.get_fields(), {}, {"OBJECTID", "NAME", "GlobalID"},
                      true);
  db_->execute_sql_("insert into Rivers_evw (NAME, GlobalID) values ('r', "
                    "'{00000001-0000-4000-8000-000000000000}')");
  outer->commit();
  connection.clear_last_upload_time();
  // Without upload history the copied rows take the transaction's moment,
  // and so does everything after the rewrite.
  EXPECT_EQ(versions(), (Strings{"1|a|15|INF", "2|b|15|INF"}));
  EXPECT_EQ(versions("Rivers"), Strings{"1|r|15|INF"});
}

TEST_F(Table_alter, a_name_up_to_the_limit_is_rewritten_through_a_temporary_cut_to_fit)
{
  // The temporary copy's name is cut to 128 characters; the quotes SQL
  // puts around it are no part of it.
  for (const std::size_t length : {121, 122, 123, 128}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'r');
    create_table_basic(db_, storage_test::feature_class(name, false));
    db_->execute_sql_("insert into " + name +
                      " (OBJECTID, NAME, GlobalID) values (4, 'kept', "
                      "'{10000004-0000-4000-8000-000000000000}')");
    alter_table_rewrite(db_, name, storage_test::feature_class(name, false).get_fields(), {},
                        {"OBJECTID", "NAME", "GlobalID"}, false);
    // The row must still be there under the original name, which shows that the cut name did not
    // lead the copy to the wrong table.
    EXPECT_EQ(rows("select OBJECTID, NAME from " + name), Strings{"4|kept"});
    EXPECT_EQ(rows("select count(*) from sqlite_master where name like '%temp%'"), Strings{"0"});
    drop_table_basic(db_, name);
  }
  EXPECT_EQ("ok", value("pragma integrity_check"));
}

} // namespace

// A table whose own name stands in quotes comes to these steps quoted once
// more, as a definition holds it. Each step must unquote it exactly once:
// unquoted twice, it names the table without the quotes, so indexes, the
// generator and a drop would reach that neighbour instead.
TEST_F(Table_alter, a_name_in_quotes_of_its_own_is_created_rewritten_and_dropped_as_itself)
{
  // Makes an SQL text literal by doubling single quotes, so 'single' becomes '''single'''. The
  // registrations helper does not do this, hence the queries written out below.
  const auto literal = [](const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
      quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
  };
  struct Case {
    const char* exact;
    const char* neighbour;
    bool tracked;
  } cases[] = {
      {"\"quoted\"", "quoted", false},
      {"\"quoted\"", "quoted", true},
      {"'single'", "single", false},
      {"'single'", "single", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exact) + (c.tracked ? " tracked" : ""));
    // Index and field names get a number per pass, so a leftover from one pass cannot satisfy or
    // upset the checks of the next.
    const std::string suffix = std::to_string(n++);
    const std::string e = literal(c.exact);
    const std::string neighbour = literal(c.neighbour);
    // The neighbour stays in place between passes, so the tracked pass finds the one made by the
    // untracked pass.
    if (rows("select count(*) from sqlite_master where name = " + neighbour) == Strings{"0"})
      create_table_basic(db_, storage_test::feature_class(c.neighbour, false));
    // Taken once the neighbour exists and before the quoted table does. After the drop the dump
    // must match it again, so every trace of the quoted table has to be gone.
    const std::string neighbour_schema = schema_dump();

    // The steps receive the name in its quoted form, which can also stand directly in SQL text.
    // The catalog tables hold the exact name, so the queries on them use e instead.
    const std::string handed = document_field_name(c.exact);
    Table_definition definition = storage_test::feature_class(handed, c.tracked);
    definition.add_index(
        Index_definition("UX_" + suffix, Index_definition::Index_type::unique, "NAME"),
        Create_option::fail_existing);
    definition.add_index(Index_definition("", Index_definition::Index_type::spatial, "SHAPE"),
                         Create_option::fail_existing);
    create_table_basic(db_, definition);
    // Indexes that SQLite makes by itself for constraints have no sql text, so the condition
    // leaves them out of the count.
    const std::string indexes = "select count(*) from sqlite_master where type = 'index' and "
                                "sql is not null and tbl_name = ";
    // An untracked table has only the unique index declared above; a tracked one has three more.
    const std::string own_indexes = c.tracked ? "4" : "1";
    EXPECT_EQ(rows(indexes + e), Strings{own_indexes});
    // Both the geometry metadata and the layer row must be found under the exact name, which shows
    // that the spatial index was set up for this table and not for the neighbour.
    EXPECT_EQ(rows("select spatial_index_type, (select eflags & 0x40000000 from GDB_Layers where "
                   "table_name = " +
                   e + ") from st_geometry_columns where f_table_name = " + e),
              (Strings{"RTREEXY|0"}));
    db_->execute_sql_("insert into " + handed +
                      " (OBJECTID, NAME, GlobalID) values (7, 'seven', '" +
                      "{00000000-0000-4000-8000-000000000007}')");

    alter_table_rewrite(
        db_, handed, definition.get_fields(),
        {Index_definition("IX_" + suffix, Index_definition::Index_type::normal, "NAME")},
        {"OBJECTID", "NAME", "GlobalID"}, c.tracked);
    EXPECT_EQ(rows("select OBJECTID, NAME from " + handed), Strings{"7|seven"});
    EXPECT_EQ(rows(indexes + e + " and name = 'IX_" + suffix + "'"), Strings{"1"});
    // The generator is asked with the exact name, not the quoted form. The row copied with id 7
    // makes 8 the next id; another number would mean that a different generator was reached.
    EXPECT_EQ(8, generate_oid_for_base_table(db_, c.exact));

    // A field added in place (to a table without change tracking) is
    // registered under the table's own name.
    const Field_definition extra("EXTRA" + suffix, Value_type::int32, Field_definition::nullable,
                                 0);
    // Tracked tables refuse fields added in place, so this step applies to the untracked passes
    // only.
    if (!c.tracked) {
      alter_table_in_place(db_, handed, {&extra}, {}, {}, false);
      EXPECT_EQ(rows("select table_name from GDB_ColumnRegistry where column_name = 'EXTRA" +
                     suffix + "'"),
                Strings{c.exact});
    }

    drop_table_basic(db_, handed);
    EXPECT_EQ(rows("select count(*) from sqlite_master where name = " + e), Strings{"0"});
    // In the tracked passes no such field was added, so this holds trivially there; in the others
    // it shows that the drop removed the registration.
    EXPECT_EQ(
        rows("select count(*) from GDB_ColumnRegistry where column_name = 'EXTRA" + suffix + "'"),
        Strings{"0"});
    EXPECT_EQ(schema_dump(), neighbour_schema)
        << "the table named without the quotes is left as it was";
  }
}
