// Cursors and bound values on the points file: snapshots by column kind,
// references that follow the cursor, rewinding, moves, and the binders of
// the statement owners.
#include "points_fixture.h"

#include "geodatabase/binding.h"
#include "geodatabase/bound_row_value.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/row_value.h"

#include "common/exception.h"

#include "geometry/point.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::Points_test;
using Type = Database_command::Type;

namespace {

class Cursor_test : public Points_test {
protected:
  // Prepares sql on the points file and returns a cursor that has not stepped yet. The command
  // goes out of scope here, so the cursor has to keep it alive. The global id field is set before
  // prepare.
  static Cursor cursor_over(const std::string& sql, const std::string& global_id = "")
  {
    auto command = points_command();
    command->set_sql(sql);
    if (!global_id.empty())
      command->set_global_id_field(global_id);
    command->prepare(Type::query, nullptr);
    return Cursor(command);
  }
};

} // namespace

TEST_F(Cursor_test, a_snapshot_takes_the_kind_of_its_column)
{
  // The order matters: row 1 holds a value in every column of the cases below, and row 2 is NULL
  // in all of them but OBJECTID.
  Cursor cursor = cursor_over("select * from typed order by OBJECTID");
  ASSERT_TRUE(cursor.next());
  struct Case {
    const char* column;
    Row_value expected;
  };
  boost::uuids::uuid guid = from_string("{0123ABCD-EF01-4567-89AB-CDEF01234567}");
  boost::uuids::uuid global_id = from_string("{A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D}");
  // The 64-bit value is 1 << 40, which no 32-bit read could return, and 70000 likewise does not
  // fit 16 bits. The date is 12 hours * 3600 seconds * 1000 = 43200000 milliseconds.
  const Case cases[] = {
      {"OBJECTID", Row_value(1LL)},
      {"i16", Row_value(static_cast<short>(-7))},
      {"i32", Row_value(70000)},
      {"i64", Row_value(1LL << 40)},
      {"guid", Row_value(guid)},
      {"gid", Row_value(global_id)},
      {"f32", Row_value(0.5f)},
      {"f64", Row_value(0.1)},
      // Julian day 2440588.0 is noon of the first day of 1970.
      {"d", Row_value(Common::Date_time::from_unix_milliseconds(43200000))},
      {"t", Row_value("text")},
      {"doc", Row_value("<a/>")},
      {"b", Row_value(std::vector<unsigned char>{0x00, 0xFF})},
  };
  for (const Case& c : cases) {
    const Row_value value(cursor[c.column]);
    // The kind is compared apart from the value, so a failure tells a wrong column kind from a
    // wrong reading.
    EXPECT_EQ(c.expected.get_type(), value.get_type()) << c.column;
    EXPECT_EQ(c.expected, value) << c.column;
  }
  const Row_value shape(cursor["shape"]);
  ASSERT_EQ(Value_type::geometry, shape.get_type());
  const auto point = std::dynamic_pointer_cast<Geometry::Point>(
      static_cast<std::shared_ptr<Geometry::Geometry>>(shape));
  ASSERT_NE(nullptr, point);
  EXPECT_EQ(3.0, point->get_x());
  EXPECT_EQ(4.0, point->get_y());
  EXPECT_EQ(nullptr, shape.get_spatial_reference_());
  // The row has a raster value, and taking a snapshot of it is refused; the same column on the
  // NULL row below gives a plain null.
  try {
    const Row_value raster(cursor["r"]);
    FAIL();
  } catch (const Raster_not_supported_exception& e) {
    EXPECT_EQ(3008, e.code());
  }

  // The row of NULLs: every snapshot is null, and the default stands in.
  ASSERT_TRUE(cursor.next());
  for (const Case& c : cases) {
    // The object id is 2 on this row, not NULL, so it is checked by itself after the loop.
    if (std::string(c.column) == "OBJECTID")
      continue;
    EXPECT_TRUE(Row_value(cursor[c.column]).is_null()) << c.column;
    EXPECT_EQ(c.expected, Row_value(cursor[c.column], c.expected)) << c.column;
    // Starts out as 5 so that the assignment has to overwrite a value with null; an assignment
    // that skipped nulls would leave the 5.
    Row_value assigned(5);
    assigned = cursor[c.column];
    EXPECT_TRUE(assigned.is_null()) << c.column;
  }
  // Gives 2 and not 9: the default stands in for NULL only.
  EXPECT_EQ(Row_value(2LL), Row_value(cursor["OBJECTID"], Row_value(9LL)));
  // A plain int has no way to say null, so the conversion throws instead of returning 0.
  EXPECT_THROW(static_cast<int>(cursor["i32"]), Common::Null_value_exception);
  EXPECT_TRUE(Row_value(cursor["r"]).is_null()) << "a NULL raster is null, not refused";
}

TEST_F(Cursor_test, a_column_without_a_kind_is_an_internal_error)
{
  // The column comes from an expression, so it has neither a declared type nor a value to take a
  // kind from.
  Cursor cursor = cursor_over("select null as n0");
  ASSERT_TRUE(cursor.next());
  EXPECT_THROW(cursor["n0"].snapshot_(), Common::Internal_error_exception);
  // The same column read through Row_value is simply null; only the direct snapshot_() call
  // insists on a kind.
  EXPECT_TRUE(Row_value(cursor["n0"]).is_null());
}

TEST_F(Cursor_test, references_read_the_row_the_cursor_stands_on)
{
  Cursor cursor = cursor_over("select OBJECTID, x from points where OBJECTID <= 3 order by 1");
  EXPECT_FALSE(cursor.is_on_row());
  // Columns are known from the prepared statement, before any row.
  Bound_row_value& x = cursor["x"];
  ASSERT_TRUE(cursor.next());
  // Row_value copies the value out, while x keeps reading whatever row is current: after the next
  // step x gives 1 and first still holds 0.
  const Row_value first(x);
  EXPECT_EQ(0LL, static_cast<long long>(x));
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ(1LL, static_cast<long long>(x));
  EXPECT_EQ(Row_value(0LL), first) << "a snapshot stays as it was";
  // Asking again for a column returns the same object, so a reference taken once stays usable for
  // the whole run.
  EXPECT_EQ(&x, &cursor["x"]);
  ASSERT_TRUE(cursor.next());
  EXPECT_FALSE(cursor.next());
  EXPECT_FALSE(cursor.is_on_row());
  // SQLite would start the query over if stepped again after its end, so the cursor has to
  // remember that it is done until reset() is called.
  EXPECT_FALSE(cursor.next());

  // The same rows again after a reset.
  cursor.reset();
  EXPECT_FALSE(cursor.is_on_row());
  std::vector<long long> ids;
  while (cursor.next())
    ids.push_back(cursor.get_id());
  EXPECT_EQ((std::vector<long long>{1, 2, 3}), ids);

  // Object-id synonyms reach the object-id column under its own name.
  cursor.reset();
  ASSERT_TRUE(cursor.next());
  // The plain "objectid" and "X" show that column names match without regard to case, and the
  // quoted form that quotes are taken off first.
  for (const char* name : {"oid", "rowid", "_rowid_", "\"OBJECTID\"", "objectid", "X"})
    EXPECT_NO_THROW(static_cast<long long>(cursor[name])) << name;
  try {
    // The lookup itself throws; no value has to be read from the result.
    cursor["missing"];
    FAIL();
  } catch (const Field_not_found_exception& e) {
    EXPECT_EQ(3017, e.code());
  }
}

TEST_F(Cursor_test, an_empty_result_never_stands_on_a_row)
{
  Cursor cursor = cursor_over("select OBJECTID from points where 0");
  EXPECT_FALSE(cursor.next());
  EXPECT_FALSE(cursor.is_on_row());
  // The fields come from the prepared statement, so they can be described although no row was ever
  // reached.
  const std::vector<Field_definition> fields = cursor.describe();
  ASSERT_EQ(1u, fields.size());
  EXPECT_EQ("OBJECTID", fields[0].get_name());
}

TEST_F(Cursor_test, a_moved_cursor_keeps_the_statement_and_its_row)
{
  Cursor cursor = cursor_over("select OBJECTID, x from points where OBJECTID = 5");
  ASSERT_TRUE(cursor.next());
  Cursor moved(std::move(cursor));
  EXPECT_TRUE(moved.is_on_row());
  EXPECT_EQ(5, moved.get_id());
  // The move did not restart the statement: the only row is already used up, so there is nothing
  // more to step to.
  EXPECT_FALSE(moved.next());
}

TEST_F(Cursor_test, the_output_reference_is_the_querys_else_the_columns)
{
  Cursor cursor = cursor_over("select OBJECTID, shape from points where OBJECTID = 5");
  ASSERT_TRUE(cursor.next());
  ASSERT_NE(nullptr, cursor.get_output_spatial_reference());
  EXPECT_EQ(3857, cursor.get_output_spatial_reference()->get_latest_ID());

  auto command = points_command();
  command->set_sql("select OBJECTID, shape from points where OBJECTID = 5");
  // 4326 differs from the column's 3857, so the check below cannot pass by falling back to the
  // column's reference.
  const auto output = Geometry::Spatial_reference::create(4326);
  command->set_output_spatial_reference(output);
  command->prepare(Type::query, nullptr);
  Cursor projected(command);
  EXPECT_EQ(output, projected.get_output_spatial_reference());
}

TEST_F(Cursor_test, binders_of_the_owners)
{
  // Dates always bind with their time of day.
  Cursor dates = cursor_over("select ?");
  // 43200000 is noon and 3600000 one more hour, which gives 13:00 on 1970-01-01; a binder that
  // dropped the time of day would be caught.
  const auto moment = Common::Date_time::from_unix_milliseconds(43200000 + 3600000);
  dates.bind(1, moment);
  ASSERT_TRUE(dates.next());
  // SQLite names an unaliased result column after its expression text, hence the column called
  // "?".
  EXPECT_DOUBLE_EQ(moment.to_julian_date(), static_cast<double>(dates["?"]));
  // A GeoPackage stores dates as text: the time of day is there too.
  auto geopackage = Sqlite::create_temp_database(true, 4096);
  // This table is what marks the database as a GeoPackage, so it has to exist before the date is
  // bound.
  geopackage->execute_sql_("create table gpkg_contents(table_name text primary key)");
  Cursor text = geopackage->query("select ?");
  text.bind(1, moment);
  ASSERT_TRUE(text.next());
  const std::string stored = text["?"];
  // find() returning 0 means the text starts with this; the check leaves room for fractions of a
  // second before the closing Z.
  EXPECT_EQ(0u, stored.find("1970-01-01T13:00:00")) << stored;
  EXPECT_EQ('Z', stored.back()) << stored;

  // An envelope search binds the bounds and becomes an envelope test.
  Cursor bounds = cursor_over("select :xmin, :xmax, :ymin, :ymax");
  auto command_spatial = points_command();
  command_spatial->set_sql("select :xmin, :xmax, :ymin, :ymax");
  // The spatial index is named before prepare; the bounds cursor has the same SQL but no index.
  command_spatial->set_spatial_index("rtree_points_shape");
  command_spatial->prepare(Type::query, nullptr);
  Cursor envelope(command_spatial);
  envelope.bind_search_envelope(std::make_shared<Geometry::Envelope>(1, 2, 3, 4));
  ASSERT_TRUE(envelope.next());
  EXPECT_EQ(1.0, static_cast<double>(envelope[":xmin"]));
  EXPECT_EQ(4.0, static_cast<double>(envelope[":ymax"]));

  EXPECT_THROW(bounds.bind_search_point(std::make_shared<Geometry::Point>(1, 2), 5),
               Common::Not_implemented_exception);
  // A null point and a zero distance get the same exception, so the refusal does not depend on the
  // arguments.
  EXPECT_THROW(bounds.bind_search_point(nullptr, 0), Common::Not_implemented_exception);

  // A command runs once per set of values.
  Command insert = db()->create_command("insert into typed(OBJECTID, i32) values (?, ?)");
  // Inserts the ids 10 and 11 with one prepared command; clearing the bindings keeps a value of
  // one run from carrying over into the next.
  for (int i = 0; i < 2; ++i) {
    insert.bind(1, 10LL + i);
    insert.bind(2, i);
    insert.execute();
    insert.clear_bindings();
  }
  EXPECT_EQ("2", storage_test::query_text(storage_test::connection_of(db()).handle(),
                                          "select count(*) from typed where OBJECTID >= 10"));
  // Takes the two added rows out again, so that typed is left as this test found it.
  db()->execute_sql_("delete from typed where OBJECTID >= 10");
}
