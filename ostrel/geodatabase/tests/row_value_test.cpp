// Typed reads of row values: what each kind reads as, the mismatches and
// null reads, and integers that do not fit the type asked for.
#include "geodatabase/row_value.h"
#include "geodatabase/table_definition.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

TEST(Row_value, reads_as_the_types_its_kind_allows)
{
  EXPECT_EQ(-7, static_cast<short>(Row_value(-7LL)));
  EXPECT_EQ(70000, static_cast<int>(Row_value(70000LL)));
  EXPECT_EQ(5LL, static_cast<long long>(Row_value(static_cast<short>(5))));
  EXPECT_EQ(3.0, static_cast<double>(Row_value(3)));
  EXPECT_EQ(0.5f, static_cast<float>(Row_value(0.5)));
  EXPECT_EQ("t", static_cast<std::string>(Row_value("t")));
  const auto moment = Common::Date_time::from_unix_milliseconds(-1234);
  EXPECT_EQ(moment, static_cast<Common::Date_time>(Row_value(moment)));
  const std::vector<unsigned char> bytes{1, 2};
  EXPECT_EQ(bytes, static_cast<std::vector<unsigned char>>(Row_value(bytes)));
  boost::uuids::uuid guid{};
  guid.data[3] = 9;
  EXPECT_EQ(guid, static_cast<boost::uuids::uuid>(Row_value(guid)));
}

TEST(Row_value, mismatches_and_null_reads_throw)
{
  const Row_value text("5");
  EXPECT_THROW(static_cast<int>(text), Common::Sqlite_mismatch_exception);
  EXPECT_THROW(static_cast<Common::Date_time>(Row_value(5LL)), Common::Sqlite_mismatch_exception);
  EXPECT_THROW(static_cast<int>(Row_value(1.0)), Common::Sqlite_mismatch_exception);
  EXPECT_THROW(static_cast<std::string>(Row_value(1)), Common::Sqlite_mismatch_exception);
  // Integers never narrow silently.
  EXPECT_THROW(static_cast<short>(Row_value(40000)), Common::Sqlite_mismatch_exception);
  EXPECT_THROW(static_cast<int>(Row_value(1LL << 40)), Common::Sqlite_mismatch_exception);
  Row_value value(3);
  value.set_null();
  EXPECT_TRUE(value.is_null());
  EXPECT_THROW(static_cast<int>(value), Common::Null_value_exception);
  EXPECT_THROW(static_cast<std::string>(Row_value()), Common::Null_value_exception);
}

TEST(Row_value, fields_are_found_by_name_without_quotes_or_letter_case)
{
  std::vector<Field_definition> fields{Field_definition("Name", Value_type::text, 10),
                                       Field_definition("\"Owner Name\"", Value_type::text, 10)};
  EXPECT_TRUE(name_equals("NAME")(fields[0]));
  EXPECT_TRUE(name_equals("'Name'")(fields[0]));
  EXPECT_FALSE(name_equals("Nam")(fields[0]));
  auto found = find_by_name(fields, "owner name");
  ASSERT_NE(fields.end(), found);
  found->set_alias_name("changed through the iterator");
  EXPECT_EQ("changed through the iterator", fields[1].get_alias_name());
  EXPECT_EQ(fields.end(), find_by_name(fields, "Missing"));
}
