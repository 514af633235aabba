// Attribute domains: bounds by field type and the checks that keep them
// ordered, codes and their index, validity, equality and copies, and the
// documents (written as the xmllint-checked fixtures, read back equal).
#include "definition_document_fixture.h"

#include "geodatabase/coded_value_domain.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/range_domain.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using document_test::fixture;
using document_test::stored_document;

namespace {

Common::Date_time at(long long ms)
{
  return Common::Date_time::from_unix_milliseconds(ms);
}

// Writes the document over the stored fixture when the variable is set, whatever its value, even
// an empty one. Binary mode keeps line ends from being translated, which matters because the
// documents are compared as exact text.
void maybe_refresh(const char* file, const std::string& document)
{
  if (std::getenv("GAVLIN_WRITE_DOCUMENT_FIXTURES"))
    std::ofstream(std::string(GAVLIN_TEST_DATA_DIR) + "/definition_documents/" + file,
                  std::ios::binary)
        << document;
}

// The casts to short are required: a plain 1 is an int, which an int16 domain refuses as a
// mismatch. The negative code and the characters &, < and > make the written document depend on
// correct signs and escaping.
Coded_value_domain land_use()
{
  Coded_value_domain domain("Land Use", Value_type::int16);
  domain.add_code(Row_value(static_cast<short>(1)), "Residential");
  domain.add_code(Row_value(static_cast<short>(-2)), "Shops & <offices>");
  domain.set_description("What a parcel is used for");
  domain.set_merge_policy(Merge_policy::sum_values);
  return domain;
}

// -12.5 has an exact binary form and 8848.86 does not, so reading the document back equal requires
// enough digits to have been written for the maximum.
Range_domain heights()
{
  Range_domain domain("Heights", Value_type::float64);
  domain.set_min_value(Row_value(-12.5));
  domain.set_max_value(Row_value(8848.86));
  domain.set_split_policy(Split_policy::duplicate);
  return domain;
}

} // namespace

TEST(Range_domain, fresh_bounds_span_the_field_type)
{
  struct Case {
    Value_type type;
    Row_value min;
    Row_value max;
  } cases[] = {
      {Value_type::int16, Row_value(std::numeric_limits<short>::min()),
       Row_value(std::numeric_limits<short>::max())},
      {Value_type::int32, Row_value(std::numeric_limits<int>::min()),
       Row_value(std::numeric_limits<int>::max())},
      {Value_type::int64, Row_value(std::numeric_limits<long long>::min()),
       Row_value(std::numeric_limits<long long>::max())},
      // The lowest finite values: zero and negative values are in range.
      {Value_type::float32, Row_value(std::numeric_limits<float>::lowest()),
       Row_value(std::numeric_limits<float>::max())},
      {Value_type::float64, Row_value(std::numeric_limits<double>::lowest()),
       Row_value(std::numeric_limits<double>::max())},
      // Julian day 0 and 9999-12-31T23:59:59; the latter as Python's datetime
      // counts it (python3 -c "import datetime; print(int((datetime.datetime(
      // 9999,12,31,23,59,59) - datetime.datetime(1970,1,1)).total_seconds() * 1000))").
      {Value_type::date, Row_value(Common::Date_time::from_julian_date(0)),
       Row_value(at(253402300799000))},
  };
  for (const Case& c : cases) {
    const Range_domain domain("D", c.type);
    EXPECT_EQ(c.min, domain.get_min_value()) << static_cast<int>(c.type);
    EXPECT_EQ(c.max, domain.get_max_value()) << static_cast<int>(c.type);
  }
  // For floating types numeric_limits::min() is the smallest positive normal number. Used as a
  // lower bound it would reject both 0 and -1, which these two checks would reveal.
  EXPECT_TRUE(Range_domain("F", Value_type::float32).is_valid(Row_value(0.0f)));
  EXPECT_TRUE(Range_domain("F", Value_type::float64).is_valid(Row_value(-1.0)));
  // Types that cannot carry a range are refused by the constructor, so no such domain ever exists
  // to be given bounds.
  for (Value_type type : {Value_type::text, Value_type::GUID, Value_type::null, Value_type::blob})
    EXPECT_THROW(Range_domain("X", type), Invalid_type_for_domain_exception);
}

TEST(Range_domain, setters_keep_the_bounds_ordered_and_values_typed)
{
  Range_domain domain("Ages", Value_type::int32);
  // Each setter checks against the other bound as it stands at that moment. The fresh minimum is
  // the lowest int, so the maximum can come down to 100 first, and a minimum equal to it is then
  // accepted.
  domain.set_max_value(Row_value(100));
  domain.set_min_value(Row_value(100));
  EXPECT_EQ(Row_value(100), domain.get_min_value());
  EXPECT_THROW(domain.set_min_value(Row_value(101)), Min_max_reversed_exception);
  EXPECT_EQ(Row_value(100), domain.get_min_value());
  // The minimum goes back to 0 so that the next maximum, -1, falls below it.
  domain.set_min_value(Row_value(0));
  EXPECT_THROW(domain.set_max_value(Row_value(-1)), Min_max_reversed_exception);
  // The value 5 lies inside 0 to 100, so only its 64-bit type can be the cause of the refusal.
  EXPECT_THROW(domain.set_max_value(Row_value(5LL)), Common::Sqlite_mismatch_exception);
  EXPECT_EQ(Row_value(100), domain.get_max_value());

  // Both ends belong to the range: 0 and 100 are valid, while their outer neighbours -1 and 101
  // are not.
  struct Case {
    Row_value value;
    bool valid;
  } cases[] = {{Row_value(0), true},
               {Row_value(100), true},
               {Row_value(-1), false},
               {Row_value(101), false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.valid, domain.is_valid(c.value)) << c.value.get_integer_();
  // A value of the wrong type is an error and not merely invalid, even where the number would fit.
  // The next check does the same with an int against an int16 domain.
  EXPECT_THROW(domain.is_valid(Row_value(static_cast<short>(5))),
               Common::Sqlite_mismatch_exception);
  EXPECT_THROW(Range_domain("S", Value_type::int16).is_valid(Row_value(5)),
               Common::Sqlite_mismatch_exception);
  // Comparisons of NaN with a bound are false, so a test that only rejects values below the
  // minimum or above the maximum would let it through.
  EXPECT_FALSE(heights().is_valid(Row_value(std::numeric_limits<double>::quiet_NaN())));
  const Range_domain dates("Dates", Value_type::date);
  EXPECT_TRUE(dates.is_valid(Row_value(at(0))));
  // This is 253402300799000 plus 1000 milliseconds, one second past the upper bound and so the
  // first second of the year 10000.
  EXPECT_FALSE(dates.is_valid(Row_value(at(253402300800000))));
}

TEST(Coded_value_domain, codes_are_unique_typed_and_kept_in_order)
{
  Coded_value_domain domain = land_use();
  EXPECT_THROW(domain.add_code(Row_value(static_cast<short>(1)), "Again"),
               Duplicate_code_exception);
  // Code 3 is not in use, so the refusal can only come from its int type in an int16 domain.
  EXPECT_THROW(domain.add_code(Row_value(3), "Wrong type"), Common::Sqlite_mismatch_exception);
  EXPECT_THROW(domain.delete_code(Row_value(static_cast<short>(7))), Missing_code_exception);
  // Three refused calls must leave the two original codes in place. The fatal assertion also
  // guards the indexing that follows.
  ASSERT_EQ(2u, domain.get_codes_and_values().size());
  EXPECT_EQ("Residential", domain.get_codes_and_values()[0].second);
  EXPECT_TRUE(domain.is_valid(Row_value(static_cast<short>(-2))));
  EXPECT_FALSE(domain.is_valid(Row_value(static_cast<short>(3))));
  EXPECT_THROW(domain.is_valid(Row_value(1)), Common::Sqlite_mismatch_exception);
  // Deleting code 1 moves -2 to the front, and adding 1 again appends it, hence index 1 for Back.
  // The validity check in between shows that the lookup follows the list.
  domain.delete_code(Row_value(static_cast<short>(1)));
  EXPECT_FALSE(domain.is_valid(Row_value(static_cast<short>(1))));
  domain.add_code(Row_value(static_cast<short>(1)), "Back");
  EXPECT_EQ("Back", domain.get_codes_and_values()[1].second);

  // 0.0 and -0.0 compare equal but differ in their bits, so a lookup by raw bits would miss the
  // match and accept the second code as new.
  Coded_value_domain reals("R", Value_type::float64);
  reals.add_code(Row_value(0.0), "zero");
  EXPECT_TRUE(reals.is_valid(Row_value(-0.0)));
  EXPECT_THROW(reals.add_code(Row_value(-0.0), "negative zero"), Duplicate_code_exception);
}

TEST(Domains, documents_are_written_as_the_checked_fixtures_and_read_back_equal)
{
  const Coded_value_domain coded = land_use();
  const std::string coded_document = stored_document(coded);
  maybe_refresh("domain_coded_land_use.xml", coded_document);
  EXPECT_EQ(fixture("domain_coded_land_use.xml"), coded_document);
  EXPECT_EQ(document_test::xmllint_order("domain_coded_land_use.xml"),
            document_test::reader_order(coded_document));
  const auto read_coded = document_test::read_document<Coded_value_domain>(coded_document);
  EXPECT_EQ(coded, read_coded);
  // Equality alone would not show that codes read from a document can be looked up; this asks the
  // read domain for one.
  EXPECT_TRUE(read_coded.is_valid(Row_value(static_cast<short>(-2))));

  const Range_domain range = heights();
  const std::string range_document = stored_document(range);
  maybe_refresh("domain_range_heights.xml", range_document);
  EXPECT_EQ(fixture("domain_range_heights.xml"), range_document);
  EXPECT_EQ(document_test::xmllint_order("domain_range_heights.xml"),
            document_test::reader_order(range_document));
  EXPECT_EQ(range, document_test::read_document<Range_domain>(range_document));

  // No bounds are set, so it is the default ones, Julian day 0 and the end of 9999, that must
  // survive being written and read.
  const Range_domain dates("Dates", Value_type::date);
  EXPECT_EQ(dates, document_test::read_document<Range_domain>(stored_document(dates, false)));
}

TEST(Domains, documents_that_do_not_fit_and_lenient_readings)
{
  const std::string range = fixture("domain_range_heights.xml");
  // The minimum before the maximum is not the stored order.
  std::string reversed = range;
  const std::size_t max_at = reversed.find("<MaxValue");
  const std::size_t min_at = reversed.find("<MinValue");
  const std::size_t end = reversed.find("</GPRangeDomain2>");
  // The text is cut into four pieces: everything up to the maximum, the minimum, the maximum, and
  // the closing tag onwards. Only the two middle pieces change places, so order is the sole reason
  // the reading fails.
  reversed = reversed.substr(0, max_at) + reversed.substr(min_at, end - min_at) +
             reversed.substr(max_at, min_at - max_at) + reversed.substr(end);
  EXPECT_THROW(document_test::read_document<Range_domain>(reversed), Bad_xml_exception);

  std::string policies = range;
  // The counts are the lengths of the replaced text: 16 for wexoSPTDuplicate, and 12 for the
  // opening tag plus 7 for Heights, making 19. The closing tags stay as they are.
  policies.replace(policies.find("wexoSPTDuplicate"), 16, "wexoSPTSomethingElse");
  policies.replace(policies.find("<DomainName>Heights"), 19, "<DomainName>main.\"Hei ghts\"");
  const auto lenient = document_test::read_document<Range_domain>(policies);
  // An unknown policy falls back to the default and does not fail the document. The name loses its
  // main. qualifier and its quotes but keeps the space inside them.
  EXPECT_EQ(Split_policy::default_value, lenient.get_split_policy());
  EXPECT_EQ("Hei ghts", lenient.get_name());

  // Without codes the list is written empty, and reads back as no codes,
  // also as an element closed at once; a document without the list still
  // does not read.
  const Coded_value_domain empty("Empty", Value_type::int32);
  const std::string empty_document = stored_document(empty);
  ASSERT_NE(std::string::npos, empty_document.find("></CodedValues>"));
  EXPECT_EQ(empty, document_test::read_document<Coded_value_domain>(empty_document));
  std::string closed = empty_document;
  const std::size_t list_at = closed.find("<CodedValues");
  const std::size_t list_end = closed.find("</CodedValues>") + std::strlen("</CodedValues>");
  closed.replace(list_at, list_end - list_at, "<CodedValues/>");
  const auto read_closed = document_test::read_document<Coded_value_domain>(closed);
  EXPECT_EQ(empty, read_closed);
  EXPECT_TRUE(read_closed.get_codes_and_values().empty());
  // The two offsets were taken before closed was changed, when it was still identical to
  // empty_document, so they fit this fresh copy as well.
  std::string without = empty_document;
  without.erase(list_at, list_end - list_at);
  EXPECT_THROW(document_test::read_document<Coded_value_domain>(without), Bad_xml_exception);
  // A child that is not a code ends the list; repeated codes are kept, and
  // one delete removes them all.
  std::string coded = fixture("domain_coded_land_use.xml");
  // The closing bracket here and the trailing space in the opening search keep both from matching
  // the surrounding CodedValues element.
  const std::string first_code_end = "</CodedValue>";
  const std::size_t cut = coded.find(first_code_end) + first_code_end.size();
  const std::string first =
      coded.substr(coded.find("<CodedValue "), cut - coded.find("<CodedValue "));
  // The list now runs code 1, code 1, Other, code -2. Reading stops at Other, so the two entries
  // counted below are both code 1 and -2 is never reached. Reading keeps the repeat that add_code
  // would refuse.
  coded.insert(cut, first + "<Other/>");
  auto read = document_test::read_document<Coded_value_domain>(coded);
  ASSERT_EQ(2u, read.get_codes_and_values().size());
  read.delete_code(Row_value(static_cast<short>(1)));
  EXPECT_TRUE(read.get_codes_and_values().empty());
}

TEST(Domains, equality_copies_and_assignment)
{
  Range_domain range = heights();
  Range_domain other_case = heights();
  // Range domains whose names differ only in case are equal, while for coded domains the same
  // difference makes them unequal, as the next pair shows.
  other_case.set_name("HEIGHTS");
  EXPECT_EQ(range, other_case);
  Coded_value_domain coded = land_use();
  Coded_value_domain coded_case = land_use();
  coded_case.set_name("LAND USE");
  EXPECT_NE(coded, coded_case);
  // Name, type, codes, description and merge policy all match land_use(). Only the sequence of the
  // codes differs, and that is enough to make the two unequal.
  Coded_value_domain reordered("Land Use", Value_type::int16);
  reordered.add_code(Row_value(static_cast<short>(-2)), "Shops & <offices>");
  reordered.add_code(Row_value(static_cast<short>(1)), "Residential");
  reordered.set_description("What a parcel is used for");
  reordered.set_merge_policy(Merge_policy::sum_values);
  EXPECT_NE(coded, reordered);
  coded_case.set_dataset_id_(5);
  EXPECT_EQ(Coded_value_domain(coded), coded);

  // A live domain takes over a new definition but keeps its name and id.
  Coded_value_domain live("Live", Value_type::int16);
  live.set_dataset_id_(9);
  live.assign_(coded);
  EXPECT_EQ("Live", live.get_name());
  EXPECT_EQ(9, live.get_dataset_id());
  // The lookup has to be taken over along with the list, or code 1 would be reported invalid here.
  EXPECT_TRUE(live.is_valid(Row_value(static_cast<short>(1))));
  EXPECT_THROW(live.assign_(range), Wrong_item_type_exception);

  // Unlike assign_, plain assignment also takes over the name, and the original name with it:
  // Heights replaces Old. The type changes too, from int32 to float64.
  Range_domain assigned("Old", Value_type::int32);
  assigned.clear_change_tracking_();
  assigned = range;
  EXPECT_EQ(range, assigned);
  EXPECT_EQ("Heights", assigned.get_original_name_());

  // The outputs start with values other than the expected ones, so a field the call leaves
  // untouched is noticed. Joining the five strings gives an empty result only if each of them was
  // cleared.
  std::string path = "x", info1 = "x", info2 = "x", text1 = "x", text2 = "x";
  int subtype1 = 0, subtype2 = 0, properties = 0;
  range.get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1, text2,
                                    properties);
  EXPECT_EQ("", path + info1 + info2 + text1 + text2);
  EXPECT_EQ(-1, subtype1);
  EXPECT_EQ(1, properties);
}
