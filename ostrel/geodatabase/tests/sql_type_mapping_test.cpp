// Declared SQL types to value types and back, including the types other
// writers declare.
#include "geodatabase/sql_type_mapping.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

TEST(Sql_type_mapping, declared_types_map_to_value_types)
{
  struct Case {
    std::string declared;
    int type;
  };
  // Near-alike names must stay apart: "REAL" gives 6 but "realdate" 7, "FLOAT" 5 but "DOUBLE
  // PRECISION" 6, and "blob" 11 while "rasterblob" gives 13. A length in brackets does not change
  // the result, so "text(64)" gives 8. "NUMERIC" and the unknown "x" give 0, while an empty
  // declaration gives 11.
  const std::vector<Case> cases = {
      {"", 11},
      {"VARCHAR(50)", 8},
      {"MULTIPOLYGON", 12},
      {"POINT", 12},
      {"pointz", 12},
      {"LINESTRING", 12},
      {"GEOMETRY", 12},
      {"BIGINT", 3},
      {"TINYINT", 1},
      {"smallint", 1},
      {"int16", 1},
      {"MEDIUMINT", 2},
      {"int32", 2},
      {"int64", 3},
      {"integer", 3},
      {"INT", 3},
      {"DOUBLE PRECISION", 6},
      {"FLOAT", 5},
      {"float32", 5},
      {"float64", 6},
      {"REAL", 6},
      {"realdate", 7},
      {"DATETIME", 7},
      {"DATE", 7},
      {"BOOLEAN", 1},
      {"NUMERIC", 0},
      {"uuidtext", 4},
      {"globalidblob", 10},
      {"xmltext", 14},
      {"rasterblob", 13},
      {"blob", 11},
      {"clob", 8},
      {"text(64)", 8},
      {"NCHAR", 8},
      {"geometryblob", 12},
      {"x", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.type, static_cast<int>(get_type(c.declared))) << c.declared;
  // A null pointer is a case of its own: it gives the null type, not the 11 of an empty
  // declaration.
  EXPECT_EQ(Value_type::null, get_type(static_cast<const char*>(nullptr)));
  EXPECT_EQ(Value_type::text, get_type("TEXT"));
}

TEST(Sql_type_mapping, written_types_read_back_as_their_value_type)
{
  // 1 to 14 is the whole range that has a written name; the last loop of this test checks that the
  // numbers on either side throw.
  for (int type = 1; type <= 14; ++type) {
    const std::string name = get_type_name(static_cast<Value_type>(type));
    // Object ids read as 64-bit integers until the schema shows the primary
    // key; GlobalIDs are written as GUID text.
    const int read_back = type == 9 ? 3 : type == 10 ? 4 : type;
    // For type 9 the written name is "integer", which reads back as 3, so a round trip loses that
    // it was an object id.
    EXPECT_EQ(read_back, static_cast<int>(get_type(name))) << name;
  }
  EXPECT_EQ("integer", get_type_name(Value_type::OID));
  EXPECT_EQ("geometryblob", get_type_name(Value_type::geometry));
  // 0 is a result get_type can give, as for "NUMERIC", yet it has no name to write, so it must not
  // be passed on to get_type_name unchecked.
  for (const int type : {0, 15, -1})
    EXPECT_THROW(get_type_name(static_cast<Value_type>(type)), Common::Internal_error_exception)
        << type;
}

} // namespace

namespace {

TEST(Sql_type_mapping, values_match_the_fields_that_may_hold_them)
{
  const boost::uuids::uuid guid{};
  struct Case {
    Row_value value;
    Value_type field;
    bool matches;
  };
  // The kind of value held decides, not whether its number would fit: 3LL is refused by an int32
  // field and the double 2.5 by a float32 one. An OID field takes short, int and long long alike.
  // A geometry pointer matches even when it points to nothing, but a value holding nothing matches
  // neither an int32 field nor a null one.
  const std::vector<Case> cases = {
      {Row_value(3), Value_type::int32, true},
      {Row_value(3), Value_type::OID, true},
      {Row_value(static_cast<short>(3)), Value_type::OID, true},
      {Row_value(3LL), Value_type::OID, true},
      {Row_value(3LL), Value_type::int32, false},
      {Row_value(2.5), Value_type::float32, false},
      {Row_value(2.5f), Value_type::float32, true},
      {Row_value(guid), Value_type::globalID, true},
      {Row_value(guid), Value_type::text, false},
      {Row_value("<a/>"), Value_type::XML, true},
      {Row_value("x"), Value_type::globalID, false},
      {Row_value(Common::Date_time()), Value_type::date, true},
      {Row_value(std::vector<unsigned char>{1}), Value_type::blob, true},
      {Row_value(std::shared_ptr<Geometry::Geometry>()), Value_type::geometry, true},
      {Row_value(), Value_type::int32, false},
      {Row_value(), Value_type::null, false},
  };
  // The index is printed on failure to tell which row of the table did not hold.
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].matches,
              check_data_type_match(cases[i].value, Field_definition("f", cases[i].field, 0)))
        << i;
}

} // namespace
