// The definition document writer and the values documents share: escaping,
// number forms that read back exactly, the field type texts and typed
// values, dates against Python's datetime.
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"
#include "test_data_dir.h"

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// The string is built from the pointer and the byte length, not by searching for a zero byte, so a
// wrong length shows up as a failed comparison in the tests that use it.
std::string text_of(Xml_writer& writer)
{
  return std::string(writer.get_bytes(), writer.get_byte_len());
}

// Gives each call a fresh writer, so texts never mix. The result is a copy, which outlives the
// writer whose buffer it came from.
template <typename Write>
std::string written(Write write)
{
  Xml_writer writer;
  write(writer);
  return text_of(writer);
}

} // namespace

TEST(Xml_writer, escapes_content_and_attribute_values_and_reads_them_back)
{
  // Holds the five characters that become entities in the output, plus é as two UTF-8 bytes, which
  // must pass through unchanged.
  const std::string content = "a<b&\"c\" it's > \xC3\xA9";
  const std::string document = written([&](Xml_writer& w) {
    w.begin_start_element("Name");
    // An attribute value taken from another document is escaped too.
    w.add_attribute("xsi:type", "typens:\"x\"<&>");
    w.end_start_element();
    w.add_content(content);
    w.add_end_element("Name");
  });
  EXPECT_EQ("<Name xsi:type=\"typens:&quot;x&quot;&lt;&amp;&gt;\">a&lt;b&amp;&quot;c&quot; "
            "it&apos;s &gt; \xC3\xA9</Name>",
            document);
  Xml_reader reader;
  reader.load(document.data(), static_cast<int>(document.size()));
  EXPECT_EQ(content, reader.get_content_as_string());
  EXPECT_EQ("typens:\"x\"<&>", reader.get_attribute_value("xsi:type"));
}

TEST(Xml_writer, writes_tags_without_declaration_or_indentation)
{
  EXPECT_EQ("<Domains xsi:type=\"typens:ArrayOfDomain\" />", written([](Xml_writer& w) {
              w.begin_start_element("Domains");
              w.add_attribute("xsi:type", "typens:ArrayOfDomain");
              w.end_empty_element();
            }));
  EXPECT_EQ("<a><b>&x;</b></a>", written([](Xml_writer& w) {
              w.begin_start_element("a");
              w.end_start_element();
              // Raw content goes out byte for byte, so the reference stays &x;. Through
              // add_content its ampersand would become &amp;.
              w.add_raw_content("<b>&x;</b>");
              w.add_end_element("a");
            }));
  EXPECT_EQ("<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:typens=\"" +
                std::string(Xml_namespaces::TYPENS) + "\">",
            written([](Xml_writer& w) {
              w.begin_start_element("r");
              // The declarations are attributes of the tag still open, so this call has to come
              // between begin_start_element and end_start_element.
              add_namespaces(w);
              w.end_start_element();
            }));
}

TEST(Xml_writer, numbers_read_back_to_the_same_value_in_any_locale)
{
  // A double is written with up to 17 significant digits and a float with up to 9, enough to get
  // the same binary value back; hence 0.1 gives 0.10000000000000001 but 0.1f gives 0.100000001.
  // The casts and suffixes pick the overload under test.
  struct Case {
    std::function<void(Xml_writer&)> write;
    const char* text;
  } cases[] = {
      {[](Xml_writer& w) { w.add_content(0.1); }, "0.10000000000000001"},
      {[](Xml_writer& w) { w.add_content(0.1f); }, "0.100000001"},
      {[](Xml_writer& w) { w.add_content(-1LL); }, "-1"},
      {[](Xml_writer& w) { w.add_content(static_cast<short>(-32768)); }, "-32768"},
      {[](Xml_writer& w) { w.add_content(2147483647); }, "2147483647"},
      {[](Xml_writer& w) { w.add_content(static_cast<long long>(INT64_MIN)); },
       "-9223372036854775808"},
      {[](Xml_writer& w) { w.add_content(1e300); }, "1.0000000000000001e+300"},
      {[](Xml_writer& w) { w.add_content(true); }, "true"},
      {[](Xml_writer& w) { w.add_content(false); }, "false"},
      {[](Xml_writer& w) {
         w.add_content(boost::uuids::string_generator()("12345678-abcd-ef01-2345-6789abcdef01"));
       },
       "{12345678-ABCD-EF01-2345-6789ABCDEF01}"},
  };
  // A decimal comma in the process locale must not reach a document.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = previous ? previous : "C";
  // When the locale is not installed, setlocale returns null and changes nothing, so the loop
  // still runs, in the current locale.
  const bool comma_locale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  for (const Case& c : cases)
    EXPECT_EQ(c.text, written(c.write));
  // The locale belongs to the whole process, so it must be put back for later tests. EXPECT_EQ
  // carries on after a failure and so still gets here; an ASSERT in the loop would return first.
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma_locale)
    GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; numbers checked in the current locale only";

  // One third has no finite binary form, and -2.5e-310 is a subnormal, below the smallest normal
  // double of about 2.2e-308. The comparison is exact, with no tolerance.
  for (double value : {0.1, 1.0 / 3, -2.5e-310, 123456789.123456789}) {
    const std::string document = written([&](Xml_writer& w) {
      w.begin_start_element("v");
      w.end_start_element();
      w.add_content(value);
      w.add_end_element("v");
    });
    Xml_reader reader;
    reader.load(document.data(), static_cast<int>(document.size()));
    EXPECT_EQ(value, reader.get_content_as_double()) << document;
  }
}

TEST(Xml_writer, buffer_grows_by_doubling_and_keeps_everything)
{
  Xml_writer writer;
  std::string expected;
  // The numbers 0 to 4999 take 18890 digits and the escaped ampersands 25000 bytes, 43890 in all.
  // Mixing plain and escaped pieces lets the buffer fill up during either kind of write.
  for (int i = 0; i < 5000; ++i) {
    writer.add_content(i);
    expected += std::to_string(i);
    writer.add_content("&");
    expected += "&amp;";
  }
  EXPECT_EQ(expected, text_of(writer));
  // The length leaves out the terminating zero, which the writer keeps just past the text.
  EXPECT_EQ('\0', writer.get_bytes()[writer.get_byte_len()]);
}

TEST(Xml_field_types, the_fourteen_texts_both_ways_and_nothing_else)
{
  // The position in this array is the enum value less one: type 1 is texts[0], the small integer,
  // and type 7 is texts[6], the date. Reordering the entries breaks the loop below.
  const char* texts[] = {
      "wexoFieldTypeSmallInteger", "wexoFieldTypeInteger", "wexoFieldTypeInteger64",
      "wexoFieldTypeGUID",         "wexoFieldTypeSingle",  "wexoFieldTypeDouble",
      "wexoFieldTypeDate",         "wexoFieldTypeString",  "wexoFieldTypeOID",
      "wexoFieldTypeGlobalID",     "wexoFieldTypeBlob",    "wexoFieldTypeGeometry",
      "wexoFieldTypeRaster",       "wexoFieldTypeXML"};
  for (int type = 1; type <= 14; ++type) {
    EXPECT_EQ(static_cast<Value_type>(type), read_fieldtype_from_text(texts[type - 1]));
    EXPECT_EQ(texts[type - 1], written([&](Xml_writer& w) {
                write_fieldtype_text(w, static_cast<Value_type>(type));
              }));
  }
  // 0 and 15 are the neighbours of the valid range 1 to 14. The length check shows that the throw
  // comes before any byte is written.
  for (int type : {0, 15, -1}) {
    Xml_writer writer;
    EXPECT_THROW(write_fieldtype_text(writer, static_cast<Value_type>(type)), Bad_xml_exception);
    EXPECT_EQ(0u, writer.get_byte_len());
  }
  // Matching is exact: a different case, a trailing space or a missing prefix is refused, as is an
  // empty text.
  for (const char* text : {"", "wexoFieldTypeinteger", "wexoFieldTypeInteger ", "Integer"})
    EXPECT_THROW(read_fieldtype_from_text(text), Bad_xml_exception) << text;
}

namespace {

// The value is read straight after load, with no move of the reader, so the document must have the
// typed element as its root.
Row_value read_typed(const std::string& document)
{
  Xml_reader reader;
  reader.load(document.data(), static_cast<int>(document.size()));
  return read_value_with_type(reader);
}

} // namespace

TEST(Xml_typed_values, each_typed_kind_reads_back_equal)
{
  // Runs parallel to types below: values[i] must be written with types[i], so add or move entries
  // in both.
  const Row_value values[] = {
      Row_value(static_cast<short>(-12)),
      Row_value(5),
      Row_value(-1LL),
      Row_value(0.1f),
      Row_value(0.1),
      Row_value(std::string("a<b & 'c'")),
      Row_value(Common::Date_time::from_unix_milliseconds(951868799999)),
  };
  const char* types[] = {"xs:short",  "xs:int",    "xs:long",    "xs:float",
                         "xs:double", "xs:string", "xs:dateTime"};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const std::string document =
        written([&](Xml_writer& w) { write_value_with_type(w, "DefaultValue", values[i]); });
    // A find result of 0 means the document starts with this tag. The value's own text is left to
    // the round trip that follows.
    EXPECT_EQ(0u, document.find(std::string("<DefaultValue xsi:type=\"") + types[i] + "\">"))
        << document;
    EXPECT_EQ(values[i], read_typed(document)) << document;
  }
  // Milliseconds come out as six fraction digits, .999 as .999000, with no zone suffix. The moment
  // is the last millisecond of a leap day.
  EXPECT_EQ("<D xsi:type=\"xs:dateTime\">2000-02-29T23:59:59.999000</D>",
            written([](Xml_writer& w) {
              write_value_with_type(
                  w, "D", Row_value(Common::Date_time::from_unix_milliseconds(951868799999)));
            }));
}

TEST(Xml_typed_values, kinds_without_a_typed_form_write_nothing)
{
  const Row_value values[] = {Row_value(), Row_value(boost::uuids::uuid{}),
                              Row_value(std::vector<unsigned char>{1, 2}),
                              Row_value(std::shared_ptr<Geometry::Geometry>())};
  for (const Row_value& value : values) {
    // A new writer for each value keeps the zero length meaningful: the refusal must leave not
    // even an opened tag behind.
    Xml_writer writer;
    EXPECT_THROW(write_value_with_type(writer, "V", value), Common::Invalid_argument_exception);
    EXPECT_EQ(0u, writer.get_byte_len());
  }
}

TEST(Xml_typed_values, nil_missing_unknown_and_malformed_values)
{
  EXPECT_TRUE(read_typed("<V xsi:nil=\"true\"/>").is_null());
  // A true nil decides before the type is looked at, so the empty type does no harm here. In the
  // list below, nil="false" without a type is an error.
  EXPECT_TRUE(read_typed("<V xsi:nil='true' xsi:type=''></V>").is_null());
  for (const char* document :
       {"<V>1</V>", "<V xsi:nil=\"false\"/>", "<V xsi:type=\"xs:integer\">1</V>",
        "<V xsi:type=\"xs:dateTime\">2020-13-01T00:00:00</V>",
        "<V xsi:type=\"xs:dateTime\">2020-01-01 00:00:00</V>",
        "<V xsi:type=\"xs:dateTime\">not a date</V>",
        "<V xsi:type=\"xs:dateTime\">2020-01-01T25:00:00</V>",
        "<V xsi:type=\"xs:dateTime\">2020-01-01T00:00:00.</V>",
        "<V xsi:type=\"xs:short\">40000</V>"})
    EXPECT_THROW(read_typed(document), Bad_xml_exception) << document;
  // Dates as documents write them, with or without a time and a zone.
  EXPECT_EQ(Row_value(Common::Date_time::from_unix_milliseconds(86400000)),
            read_typed("<V xsi:type=\"xs:dateTime\">1970-01-02</V>"));
  // The fraction .5 is 500 ms, which added to one second gives 1500, and the Z shifts nothing.
  EXPECT_EQ(Row_value(Common::Date_time::from_unix_milliseconds(1500)),
            read_typed("<V xsi:type=\"xs:dateTime\">1970-01-01T00:00:01.5Z</V>"));
}

TEST(Xml_typed_values, marker_timestamps_round_up_to_the_second)
{
  // 1200 ms rounds up to second 2, while 1000 is already whole and stays. 86399001 is
  // 23:59:59.001, so rounding up carries into the next day.
  const auto at = [](long long ms) { return Common::Date_time::from_unix_milliseconds(ms); };
  EXPECT_EQ("<T xsi:type=\"xs:dateTime\">1970-01-01T00:00:02.000000</T>",
            written([&](Xml_writer& w) { write_marker_timestamp_with_type(w, "T", at(1200)); }));
  EXPECT_EQ("<T xsi:type=\"xs:dateTime\">1970-01-01T00:00:01.000000</T>",
            written([&](Xml_writer& w) { write_marker_timestamp_with_type(w, "T", at(1000)); }));
  EXPECT_EQ(
      "<T xsi:type=\"xs:dateTime\">1970-01-02T00:00:00.000000</T>",
      written([&](Xml_writer& w) { write_marker_timestamp_with_type(w, "T", at(86399001)); }));
}

TEST(Xml_typed_values, dates_agree_with_python_datetime_to_the_millisecond)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/document_dates.csv");
  ASSERT_TRUE(in);
  std::string line;
  // Drops the header line, which would otherwise reach std::stoll and throw.
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    std::stringstream split(line);
    std::string text;
    std::string ms;
    std::string days;
    std::getline(split, text, ',');
    std::getline(split, ms, ',');
    // When a row has no third column this read leaves days empty, and the day-number check below
    // is skipped for it.
    std::getline(split, days, ',');
    const Common::Date_time moment = Common::Date_time::from_unix_milliseconds(std::stoll(ms));
    EXPECT_EQ(Row_value(moment), read_typed("<V xsi:type=\"xs:dateTime\">" + text + "</V>"))
        << text;
    // The text must come back character for character, so rows in the data file have to use the
    // writer's own form, with six fraction digits and no zone.
    EXPECT_EQ("<V xsi:type=\"xs:dateTime\">" + text + "</V>",
              written([&](Xml_writer& w) { write_value_with_type(w, "V", Row_value(moment)); }));
    if (!days.empty()) {
      EXPECT_EQ(moment, Common::Date_time::from_ole(std::stod(days))) << text;
    }
    ++rows;
  }
  // Without this, a file holding only its header would pass with nothing compared; at least 41
  // rows are needed.
  EXPECT_GT(rows, 40);
}
