// The command: the statements it writes, the values it stores and reads
// back by type and file kind, and how it finds columns and their roles.
#include "storage_fixture.h"

#include "geodatabase/binding.h"
#include "geodatabase/bound_row_value.h"
#include "geodatabase/database_command.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sqlite_command.h"
#include "geodatabase/table_definition.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <boost/uuid/string_generator.hpp>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;
using storage_test::query_text;
using Type = Database_command::Type;

namespace {

// An in-memory database made a geodatabase or a GeoPackage by the one
// catalog table each kind is known by.
std::shared_ptr<Database> database_of_kind(int kind)
{
  // Kind 0 gets neither catalog table, which leaves the database without a known date format.
  auto db = Sqlite::create_temp_database(true, 4096);
  if (kind == 1)
    db->execute_sql_("create table GDB_Items(ObjectID integer primary key)");
  if (kind == 2)
    db->execute_sql_("create table gpkg_contents(table_name text primary key)");
  return db;
}

// The database has no catalog table, so tests that store dates build their own with
// database_of_kind() instead of using this fixture.
class Command_test : public ::testing::Test {
protected:
  void SetUp() override { db_ = Sqlite::create_temp_database(true, 4096); }

  // Returns the command prepared but before its first row; the caller must call next() before
  // reading a column.
  std::unique_ptr<Database_command> query(const std::string& sql)
  {
    auto command = db_->create_database_command_();
    command->set_sql(sql);
    command->prepare(Type::query, nullptr);
    return command;
  }
  // Reads through the raw SQLite handle, so what a command wrote is checked without relying on the
  // command's own reads.
  std::string value_of(const std::string& sql)
  {
    return query_text(connection_of(db_).handle(), sql);
  }

  std::shared_ptr<Database> db_;
};

TEST_F(Command_test, generated_statements_quote_every_name_and_bind_every_value)
{
  // The table's name is T"x, with one quote inside, which must be doubled in generated SQL:
  // "T""x".
  db_->execute_sql_("create table \"T\"\"x\"(OID integer primary key, a, b, d)");
  struct Case {
    Type type;
    std::vector<std::string> fields;
    std::string sql;
  };
  // In an update the object id is the last parameter, after the written fields: with a and b it is
  // the third.
  const std::vector<Case> cases = {
      {Type::insert, {"a", "b", "d"}, R"(insert into "T""x" ("a","b","d") values (?, ?, ?))"},
      {Type::insert, {"a"}, R"(insert into "T""x" ("a") values (?))"},
      {Type::update, {"a", "b"}, R"(update "T""x" set "a" = ?, "b" = ? where "OID" = ?)"},
      {Type::update, {"d"}, R"(update "T""x" set "d" = ? where "OID" = ?)"},
  };
  for (const Case& c : cases) {
    auto command = db_->create_database_command_();
    command->set_table_to_write("T\"x");
    command->set_fields_to_write(c.fields);
    // The object id name is given already quoted, yet the expected text has it quoted once, so
    // existing quotes must not be doubled.
    command->set_oid_field("\"OID\"");
    command->prepare(c.type, nullptr);
    EXPECT_EQ(c.sql, dynamic_cast<Sqlite_command&>(*command).sql());
  }
}

TEST_F(Command_test, insert_update_and_delete_change_the_rows_they_name)
{
  db_->execute_sql_("create table T(OID integer primary key, a text, b int32)");
  auto insert = db_->create_database_command_();
  insert->set_table_to_write("T");
  insert->set_fields_to_write({"a", "b"});
  insert->prepare(Type::insert, nullptr);
  // The object id is not written, so SQLite numbers the rows of the empty table from 1 and the row
  // id must equal i.
  for (int i = 1; i <= 4; ++i) {
    insert->bind(1, "row " + std::to_string(i));
    insert->bind(2, i * 10);
    insert->execute();
    EXPECT_EQ(i, insert->get_inserted_rowid());
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the next
    // round depends on this.
    insert->reset();
  }

  auto update = db_->create_database_command_();
  update->set_table_to_write("T");
  update->set_fields_to_write({"a"});
  update->set_oid_field("OID");
  update->prepare(Type::update, nullptr);
  update->bind(1, std::string("changed"));
  // One field is written, so parameter 2 is the object id.
  update->bind(2, 3LL);
  update->execute();

  auto remove = db_->create_database_command_();
  remove->set_table_to_write("T");
  remove->set_oid_field("OID");
  remove->prepare(Type::delete_, nullptr);
  const std::string sql = dynamic_cast<Sqlite_command&>(*remove).sql();
  // A search from the back limited to position 0 finds the text only at the very start, so this
  // checks the prefix and leaves the rest of the temporary table's name open.
  EXPECT_EQ(0u, sql.rfind(R"(delete from "T" where "OID" in temp.")", 0)) << sql;
  auto without_selection = db_->create_database_command_();
  without_selection->set_sql("select 1");
  without_selection->prepare(Type::query, nullptr);
  // Rows can be bound only to a command prepared as a generated delete, which has a selection
  // table to put them in.
  EXPECT_THROW(without_selection->bind_rows({1}), Invalid_argument_exception);

  // Row 99 does not exist and is passed over without an error; rows 1 and 4 go, leaving 2 and 3.
  remove->bind_rows({1, 4, 99});
  remove->execute();

  EXPECT_EQ("2:row 2,3:changed", value_of("select group_concat(OID || ':' || a) from T"));
}

TEST_F(Command_test, a_set_text_wins_over_generation_for_every_type)
{
  db_->execute_sql_("create table T(a)");
  for (const Type type : {Type::query, Type::insert, Type::update, Type::delete_, Type::plain}) {
    auto command = db_->create_database_command_();
    command->set_sql("insert into T values (?)");
    // These would generate a different statement, on a table that does not exist, if the set text
    // did not win.
    command->set_table_to_write("Other");
    command->set_fields_to_write({"x", "y"});
    command->prepare(type, nullptr);
    EXPECT_EQ("insert into T values (?)", dynamic_cast<Sqlite_command&>(*command).sql());
    // Storing the type's number shows at the end that the command ran once for each type, in
    // order: 0,1,2,3,4.
    command->bind(1, static_cast<int>(type));
    command->execute();
  }
  EXPECT_EQ("0,1,2,3,4", value_of("select group_concat(a) from T"));
}

TEST_F(Command_test, an_empty_field_list_is_refused_before_any_text_is_built)
{
  for (const Type type : {Type::insert, Type::update}) {
    auto command = db_->create_database_command_();
    command->set_table_to_write("T");
    try {
      command->prepare(type, nullptr);
      ADD_FAILURE() << "no exception for type " << static_cast<int>(type);
    } catch (const Invalid_argument_exception& e) {
      EXPECT_EQ(3067u, e.code());
    }
    // The refusal must come before generation, so no half-built statement is left behind in the
    // command.
    EXPECT_EQ("", dynamic_cast<Sqlite_command&>(*command).sql());
  }
}

TEST_F(Command_test, values_round_trip_by_type)
{
  // The declared types are names SQLite itself does not all know; uuidtext, for one, still gets
  // text affinity because it contains "text".
  db_->execute_sql_("create table T(i16 int16, i32 int32, i64 int64, f32 float32, f64 float64,"
                    " t text, b blob, g uuidtext)");
  const boost::uuids::uuid guid =
      boost::uuids::string_generator()("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
  auto insert = db_->create_database_command_();
  insert->set_table_to_write("T");
  insert->set_fields_to_write({"i16", "i32", "i64", "f32", "f64", "t", "b", "g"});
  insert->prepare(Type::insert, nullptr);
  // The integers sit at the limits of their types, where a narrower conversion on the way would
  // change them.
  insert->bind(1, static_cast<short>(-32768));
  insert->bind(2, 2147483647);
  // This is -(2^53 + 1), which a double cannot hold; passing it through one would give a
  // neighbouring number.
  insert->bind(3, -9007199254740993LL);
  insert->bind(4, 0.1f);
  insert->bind(5, 0.1);
  // The length is given because the text has a zero byte inside; code that took it for a C string
  // would keep only the "a".
  insert->bind(6, std::string("a\0b", 3));
  insert->bind(7, std::vector<unsigned char>{0, 255, 7});
  insert->bind(8, guid);
  insert->execute();
  insert->reset();
  // In SQLite a reset keeps the bound values, so without this the second row would repeat the
  // first instead of holding nulls.
  insert->clear_bindings();
  // An empty byte vector is stored as null, not as a blob of length zero, as the typeof check
  // below shows.
  insert->bind(7, std::vector<unsigned char>());
  insert->execute();

  // The guid was parsed from lower case but is stored in braces and upper case; text comparisons
  // in SQL depend on that one form.
  EXPECT_EQ("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", value_of("select g from T where rowid = 1"));
  EXPECT_EQ("null", value_of("select typeof(b) from T where rowid = 2"));

  auto read = query("select * from T order by rowid");
  ASSERT_TRUE(read->next());
  EXPECT_EQ(-32768, read->get_as_int16(0));
  EXPECT_EQ(2147483647, read->get_as_int32(1));
  EXPECT_EQ(-9007199254740993LL, read->get_as_int64(2));
  // A float widened to a double and narrowed again comes back unchanged, so exact equality is
  // right here.
  EXPECT_EQ(0.1f, read->get_as_float32(3));
  EXPECT_EQ(0.1, read->get_as_float64(4));
  EXPECT_EQ(std::string("a\0b", 3), read->get_as_text(5));
  std::string text;
  EXPECT_TRUE(read->get_as_text_if_set(5, text));
  EXPECT_EQ(std::string("a\0b", 3), text);
  EXPECT_EQ((std::vector<unsigned char>{0, 255, 7}), read->get_as_bytes(6));
  EXPECT_EQ(guid, read->get_as_guid(7));
  ASSERT_TRUE(read->next());
  EXPECT_TRUE(read->is_null(6));
  // The typed reads throw on null, while get_as_text_if_set() reports it by returning false; a
  // caller that expects nulls in a text column needs the latter.
  EXPECT_THROW(read->get_as_bytes(6), Common::Null_value_exception);
  EXPECT_THROW(read->get_as_text(0), Common::Null_value_exception);
  EXPECT_FALSE(read->get_as_text_if_set(0, text));
  EXPECT_THROW(read->get_as_int64(0), Common::Null_value_exception);
  EXPECT_FALSE(read->next());
}

TEST_F(Command_test, a_guid_is_read_only_on_a_row)
{
  auto command = query("select '{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}'");
  // execute() runs the statement but leaves no current row to read, even though the query has one;
  // only next() moves to a row.
  command->execute();
  try {
    command->get_as_guid(0);
    ADD_FAILURE() << "read off the row";
  } catch (const Cursor_not_on_row_exception& e) {
    EXPECT_EQ(3051u, e.code());
  }
}

TEST(Command_dates, are_stored_by_the_kind_of_file)
{
  const Common::Date_time moment = Common::Date_time::from_string("2021-03-04T05:06:07.125");
  struct Case {
    int kind;
    bool with_time;
    std::string stored;
  };
  // The day number counts from noon, so midnight of this date is 2459277.5. The time of day is
  // 18367.125 seconds, or 0.212582 of a day, which gives 2459277.712582.
  const std::vector<Case> cases = {
      {1, true, "real 2459277.712582"},
      {2, true, "2021-03-04T05:06:07.125Z"},
      {2, false, "2021-03-04"},
  };
  for (const Case& c : cases) {
    auto db = database_of_kind(c.kind);
    // The column has no declared type, so SQLite keeps the value as it was bound and the typeof
    // check sees the real storage class.
    db->execute_sql_("create table T(d)");
    auto insert = db->create_database_command_();
    insert->set_sql("insert into T values (?)");
    insert->prepare(Type::insert, nullptr);
    insert->bind(1, moment, c.with_time);
    insert->execute();
    const std::string stored = query_text(
        connection_of(db).handle(),
        c.kind == 1 ? "select typeof(d) || ' ' || round(d, 6) from T" : "select d from T");
    EXPECT_EQ(c.stored, stored) << c.kind;

    auto read = db->create_database_command_();
    read->set_sql("select d from T");
    read->prepare(Type::query, nullptr);
    ASSERT_TRUE(read->next());
    // A date stored without its time has lost the time of day and reads back as midnight.
    const Common::Date_time expected =
        c.with_time ? moment : Common::Date_time::from_string("2021-03-04");
    EXPECT_EQ(expected, read->get_as_time(0)) << c.kind;
    // The stored value tells the same date where the file keeps dates as
    // numbers; text is left to get_as_time.
    read->hold_connection();
    Stored_value stored_value;
    read->read_stored(0, stored_value);
    Common::Date_time told;
    // For GeoPackage text the answer is false and told is not set, so it is compared only for kind
    // 1.
    EXPECT_EQ(c.kind == 1, read->time_of_stored(stored_value, told)) << c.kind;
    if (c.kind == 1) {
      EXPECT_EQ(expected, told);
    }
    read->release_connection();
  }
}

TEST(Command_dates, a_geopackage_date_time_reads_in_each_form_files_hold)
{
  // Milliseconds, as GeoPackages hold them; six decimals, as this library
  // wrote them before; whole seconds, as some writers leave them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2021-03-04T05:06:07.125Z", "2021-03-04T05:06:07.125000"},
      {"2021-03-04T05:06:07.125000Z", "2021-03-04T05:06:07.125000"},
      {"2021-03-04T05:06:07Z", "2021-03-04T05:06:07.000000"},
  };
  auto db = database_of_kind(2);
  for (const auto& [stored, instant] : cases) {
    auto read = db->create_database_command_();
    // The text comes straight from a literal, so no declared column type helps: the file's kind
    // and the text itself decide how it is read.
    read->set_sql("select '" + stored + "'");
    read->prepare(Type::query, nullptr);
    ASSERT_TRUE(read->next());
    EXPECT_EQ(Common::Date_time::from_string(instant), read->get_as_time(0)) << stored;
  }
}

TEST(Command_dates, need_a_catalog)
{
  auto db = database_of_kind(0);
  auto command = db->create_database_command_();
  command->set_sql("select ?");
  command->prepare(Type::query, nullptr);
  // Dropping the time of day does not help: both forms of a date need to know the kind of file.
  for (const bool with_time : {true, false}) {
    try {
      command->bind(1, Common::Date_time(), with_time);
      ADD_FAILURE() << "bound without a date format";
    } catch (const Invalid_date_exception& e) {
      EXPECT_STREQ("Unknown date format", e.message());
    }
  }
  // A plain number can be bound, and this one would be midnight of 2021-03-04 in a geodatabase.
  // Without a catalog it must still be refused as a date.
  command->bind(1, 2459277.5);
  ASSERT_TRUE(command->next());
  EXPECT_THROW(command->get_as_time(0), Invalid_date_exception);
}

TEST_F(Command_test, the_anonymous_user_reads_as_no_user_in_the_editor_columns_only)
{
  auto command = db_->create_database_command_();
  // Letter case differs on purpose in both the values and the column names: neither may matter.
  // The third column has the right value under another name, and the fourth only begins with the
  // user's name.
  command->set_sql("select 'wexo_ANONYMOUS' as Editor, 'Wexo_Anonymous' as creator,"
                   " 'Wexo_Anonymous' as other, 'Wexo_Anonymous2' as e2");
  // The roles are given before prepare(), as are the other field names in these tests.
  command->set_editor_tracking_fields("editor", "Creator");
  command->prepare(Type::query, nullptr);
  ASSERT_TRUE(command->next());
  EXPECT_EQ("", command->get_as_text(0));
  EXPECT_EQ("", command->get_as_text(1));
  EXPECT_EQ("Wexo_Anonymous", command->get_as_text(2));
  EXPECT_EQ("Wexo_Anonymous2", command->get_as_text(3));
  // Read into one reused string, every column gives the same, whatever
  // the string held before.
  std::string into = "a longer text left over from an earlier row";
  for (int column = 0; column < 4; ++column) {
    command->get_as_text(column, into);
    EXPECT_EQ(command->get_as_text(column), into) << column;
    into = "another leftover text, longer than the short-string buffer";
    // The anonymous user reads as an empty text that is set, not as null, so the answer is still
    // true.
    EXPECT_TRUE(command->get_as_text_if_set(column, into));
    EXPECT_EQ(command->get_as_text(column), into) << column;
  }
}

// A column as stored is told only while the connection is held, and never
// for what the typed reads would rewrite (the editor columns) or convert
// from bytes.
TEST_F(Command_test, stored_values_are_told_only_while_the_connection_is_held)
{
  auto command = db_->create_database_command_();
  // Columns 5 and 6 are a blob and an editor column, both left to the typed reads as other. The
  // last value is 2^53 + 1, which would change if it went through a double.
  command->set_sql(
      "select 42, -2.5, 'abc', '', NULL, x'01', 'Wexo_Anonymous' as Editor, 9007199254740993");
  command->set_editor_tracking_fields("editor", "creator");
  command->prepare(Type::query, nullptr);
  // One object serves all the reads, so each of them must set the kind anew and not leave that of
  // the column before.
  Stored_value stored;
  command->read_stored(0, stored);
  EXPECT_EQ(stored.kind, Stored_value::other) << "before the first row";
  ASSERT_TRUE(command->next());
  command->read_stored(0, stored);
  EXPECT_EQ(stored.kind, Stored_value::other) << "without the connection held";
  command->hold_connection();
  struct Case {
    // Only the member that belongs to the kind is compared; the other values in a case are
    // fillers.
    int column;
    Stored_value::Kind kind;
    long long integer;
    double real;
    std::string text;
  };
  const Case cases[] = {
      {0, Stored_value::integer, 42, 0, ""}, {1, Stored_value::real, 0, -2.5, ""},
      {2, Stored_value::text, 0, 0, "abc"},  {3, Stored_value::text, 0, 0, ""},
      {4, Stored_value::null, 0, 0, ""},     {5, Stored_value::other, 0, 0, ""},
      {6, Stored_value::other, 0, 0, ""},    {7, Stored_value::integer, 9007199254740993LL, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    command->read_stored(c.column, stored);
    EXPECT_EQ(stored.kind, c.kind);
    if (c.kind == Stored_value::integer) {
      EXPECT_EQ(stored.integer_value, c.integer);
    }
    if (c.kind == Stored_value::real) {
      EXPECT_EQ(stored.real_value, c.real);
    }
    if (c.kind == Stored_value::text) {
      // Text is told as a pointer with a size, so it has to be built from both and not read up to
      // a zero byte.
      EXPECT_EQ(std::string(stored.text_data, stored.text_size), c.text);
    }
  }
  command->release_connection();
  command->read_stored(0, stored);
  EXPECT_EQ(stored.kind, Stored_value::other) << "after the hold";
}

TEST_F(Command_test, the_clock_error_of_a_trigger_is_typed_by_execute_only)
{
  // The trigger raises the very text of the clock error, which is how execute() can recognise it
  // although SQLite reports only a constraint failure.
  db_->execute_sql_("create table T(a);"
                    "create trigger stamp before insert on T begin"
                    " select raise(abort, 'Last write time is later than the transaction time');"
                    " end");
  auto command = db_->create_database_command_();
  command->set_sql("insert into T values (1)");
  command->prepare(Type::plain, nullptr);
  try {
    command->execute();
    ADD_FAILURE() << "the trigger let the row in";
  } catch (const Last_write_time_in_the_future_exception& e) {
    EXPECT_EQ(3066u, e.code());
  }
  // The failed statement is reset so that next() runs the insert, and with it the trigger, from
  // the start.
  command->reset();
  // next() does not look at the message, so the same failure comes out as a plain constraint
  // error. Code that handles the clock error must run its writes through execute().
  EXPECT_THROW(command->next(), Common::Sqlite_constraint_exception);
}

TEST_F(Command_test, next_stays_false_until_reset)
{
  auto command = query("select 1 union all select 2");
  EXPECT_TRUE(command->next());
  EXPECT_TRUE(command->is_on_row());
  EXPECT_TRUE(command->next());
  EXPECT_FALSE(command->next());
  EXPECT_FALSE(command->is_on_row());
  // SQLite restarts a finished statement when it is stepped again, so the command has to remember
  // the end itself; otherwise this call would return the first row once more.
  EXPECT_FALSE(command->next());
  command->reset();
  EXPECT_TRUE(command->next());
  EXPECT_EQ(1, command->get_as_int32(0));
  // execute() uses up the result: the second row was never read, yet next() gives false until
  // another reset.
  command->execute();
  EXPECT_FALSE(command->next());
}

TEST_F(Command_test, columns_are_found_by_lenient_names)
{
  db_->execute_sql_("create table T(OBJECTID integer primary key, NAME text);"
                    "insert into T values (5, 'five')");
  auto command = db_->create_database_command_();
  // Column 1 has a table-qualified name in the form with five underscores around the table, and
  // columns 2 and 3 share one name.
  command->set_sql("select OBJECTID, NAME as \"_____T_____NAME\", NAME as Dup, OBJECTID as Dup "
                   "from T");
  command->set_oid_field("OBJECTID");
  command->prepare(Type::query, nullptr);
  ASSERT_TRUE(command->next());

  // The names rowid and oid both lead to the declared object id field, although no column of the
  // result is called that.
  EXPECT_EQ(0, (*command)["rowid"].column());
  EXPECT_EQ(0, (*command)["oid"].column());
  EXPECT_EQ(0, (*command)["\"OBJECTID\""].column());
  EXPECT_EQ(5, static_cast<int>((*command)["objectid"]));
  // Of two columns with the same name the first wins, so this is 2 and not 3.
  EXPECT_EQ(2, (*command)["Dup"].column());

  // The dot form finds _____T_____NAME, without regard to letter case.
  Bound_row_value& qualified = (*command)["t.name"];
  EXPECT_EQ(1, qualified.column());
  EXPECT_EQ("five", static_cast<std::string>(qualified));
  // A repeated look-up gives the same object, not an equal copy, so a reference taken before stays
  // the one in use.
  EXPECT_EQ(&qualified, &(*command)["t.name"]);
  EXPECT_EQ(1, (*command)["\"t\".\"Name\""].column());

  EXPECT_EQ(5, command->get_row_id());
  try {
    (*command)["nothing"];
    ADD_FAILURE() << "an unknown name was found";
  } catch (const Field_not_found_exception& e) {
    EXPECT_EQ(3017u, e.code());
  }
}

TEST_F(Command_test, a_fields_column_is_its_held_name_unquoted_once_and_no_other)
{
  // Columns whose names differ by a level of quotes: x, "x" and """x""",
  // the fields held x (or "x", as caches made before held it), """x"""
  // and """""""x""""""".
  db_->execute_sql_(R"(create table T(x text, """x""" text, """""""x""""""" text);)"
                    R"(insert into T values ('bare', 'once', 'twice'))");
  auto every = query("select * from T");
  ASSERT_TRUE(every->next());
  // A held name loses one level of quotes and is then matched without regard to case: """x"""
  // becomes "x" and finds 'once', while bare x and "x" both become x and find 'bare'.
  const struct {
    const char* held;
    const char* value;
  } cases[] = {
      {"x", "bare"},          {R"("x")", "bare"},     {"X", "bare"},
      {R"("""x""")", "once"}, {R"("""X""")", "once"}, {R"("""""""x""""""")", "twice"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value, static_cast<std::string>(every->field_column(c.held))) << c.held;

  // Of the column "x" alone: the field held "x" finds no column, where the
  // lenient look-up takes "x" for its own column; nor does the field held
  // """""""X""""""" take the column "x" that the lenient look-up found
  // for """X""" by its letters.
  auto one = query(R"(select """x""" from T)");
  ASSERT_TRUE(one->next());
  // These lenient look-ups come first on purpose, so that their results are already known to the
  // command when field_column() is asked for similar names.
  EXPECT_EQ("once", static_cast<std::string>((*one)[R"("x")"]));
  EXPECT_EQ("once", static_cast<std::string>((*one)[R"("""X""")"]));
  for (const char* held : {"x", R"("x")", R"("""""""X""""""")"})
    EXPECT_THROW(one->field_column(held), Field_not_found_exception) << held;
  // The earlier refusals must not stick: the name that does fit still finds its column afterwards.
  EXPECT_EQ("once", static_cast<std::string>(one->field_column(R"("""x""")")));
}

TEST_F(Command_test, a_result_without_object_id_has_no_row_id)
{
  // No object id field is declared and no column has a global id type, so neither role has a
  // column to read from.
  auto command = query("select 1 as a");
  ASSERT_TRUE(command->next());
  EXPECT_THROW(command->get_row_id(), Common::Null_value_exception);
  EXPECT_FALSE(command->has_global_id());
  EXPECT_THROW(command->get_global_id(), Common::Null_value_exception);
}

TEST_F(Command_test, column_roles_come_from_declared_types_then_names)
{
  db_->execute_sql_("create table T(g geometryblob, gid globalidblob, guid uuidtext,"
                    " GlobalID uuidtext, id int32, Shape blob, n text, r real, x);"
                    "insert into T values (x'00', '{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}',"
                    " '{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}',"
                    " '{1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}', 3, x'01', 't', 1.5, 2)");
  auto command = db_->create_database_command_();
  command->set_sql("select g, gid, guid, GlobalID, id, Shape, n, r, x, null from T");
  // Both names differ in letter case from their columns, id and GlobalID, and must still match.
  command->set_oid_field("ID");
  command->set_global_id_field("globalid");
  command->prepare(Type::query, nullptr);
  // Before a row is read only the declared types decide.
  EXPECT_EQ(Value_type::int32, command->describe()[4].get_type());
  ASSERT_TRUE(command->next());

  // Shape stays a blob because its name alone does not make it geometry; the declared type of g
  // does. The column x has no declared type, so its value 2 decides and gives int64, and the bare
  // null has nothing to go by.
  const std::vector<Value_type> expected = {
      Value_type::geometry, Value_type::globalID, Value_type::GUID, Value_type::globalID,
      Value_type::OID,      Value_type::blob,     Value_type::text, Value_type::float64,
      Value_type::int64,    Value_type::null};
  const std::vector<Field_definition> fields = command->describe();
  ASSERT_EQ(expected.size(), fields.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i], command->get_column_type(static_cast<int>(i))) << i;
    EXPECT_EQ(expected[i], fields[i].get_type()) << i;
  }
  // The name keeps the spelling of the column, not the one given to set_global_id_field().
  EXPECT_EQ("GlobalID", fields[3].get_name());
  // A later column of a role takes it over: GlobalID came after gid.
  EXPECT_TRUE(command->has_global_id());
  // The value starting with 1A is that of GlobalID; gid holds the one starting with 0A.
  EXPECT_EQ(boost::uuids::string_generator()("{1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"),
            command->get_global_id());
  EXPECT_EQ(3, command->get_row_id());
}

TEST_F(Command_test, a_query_records_the_shape_type_of_its_table)
{
  Table_definition table;
  table.get_fields_().emplace_back("OID", Value_type::OID, 0);
  Field_definition shape("Shape", Value_type::geometry, 0);
  // Set on the definition only: the statement below selects no shape column, so the number can
  // reach the command only from the table passed to prepare().
  shape.set_shape_type(4);
  table.get_fields_().push_back(shape);
  auto command = db_->create_database_command_();
  command->set_sql("select 1");
  command->prepare(Type::query, &table);
  EXPECT_EQ(4, dynamic_cast<Sqlite_command&>(*command).shape_type());
}

} // namespace

namespace {

TEST(Database_statements, commands_and_cursors_run_prepared_statements)
{
  // A GeoPackage is used so that the date has a known format, here text.
  auto db = database_of_kind(2);
  Command create = db->create_command("create table T(FID integer primary key, d, g uuidtext)");
  create.execute();
  Command insert = db->create_command("insert into T values (?, ?, ?)");
  const boost::uuids::uuid guid =
      boost::uuids::string_generator()("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
  insert.bind(1, 7LL);
  insert.bind(2, Common::Date_time::from_string("2021-03-04T05:06:07.125"));
  insert.bind(3, guid);
  insert.execute();

  // The last two arguments name the object id and global id columns, again without regard to case:
  // fid finds FID and G finds g.
  Cursor cursor = db->query("select FID, d, g from T", std::string("fid"), std::string("G"));
  ASSERT_TRUE(cursor.next());
  EXPECT_TRUE(cursor.is_on_row());
  EXPECT_EQ(7, cursor.get_id());
  // The column g is declared uuidtext, which alone would make it an ordinary guid; being named in
  // the query is what gives it the global id role.
  EXPECT_EQ(guid, cursor.get_global_id());
  // A date always goes in with its time of day.
  EXPECT_EQ("2021-03-04T05:06:07.125Z", static_cast<std::string>(cursor["d"]));
  // FID is declared a plain integer and becomes the object id through the name passed to query().
  EXPECT_EQ(Value_type::OID, cursor.describe()[0].get_type());
  EXPECT_FALSE(cursor.next());
}

} // namespace
