// The attribute table: the type mapping and conversions of every field
// kind, the field count from the header length, and the files a corrupted
// header or a short file make.
#include "data_sources/d_base_file.h"

#include "shape_set_writer.h"

#include "common/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

namespace {

using namespace shape_test;
using Wexo_ostrel::Data_sources::Shape_file::Shape_file;
using Wexo_ostrel::Geodatabase::Row_value;
using Wexo_ostrel::Geodatabase::Value_type;
using D_base_file = Shape_file::D_base_file;

// One single-field table with one row holding the text.
Row_value read_one(const Field& field, const std::string& text, Value_type* type = nullptr)
{
  Temp_dir dir;
  Set set;
  set.fields = {field};
  set.rows = {{text}};
  write_set(dir.file("t"), set);
  D_base_file file;
  EXPECT_TRUE(file.open(dir.file("t.dbf")));
  if (type)
    *type = D_base_file::get_value_type_from_field_type(file.field_headers().at(0));
  std::vector<Row_value> values;
  file.query_field_values(0, values);
  EXPECT_EQ(values.size(), 1u);
  return values.at(0);
}

TEST(D_base_file, numbers_map_by_type_length_and_decimals)
{
  const struct {
    Field field;
    const char* text;
    Value_type type;
    double value;
  } cases[] = {
      {{"N4", 'N', 4, 0}, " -12", Value_type::int16, -12},
      {{"N4", 'N', 4, 0}, "    ", Value_type::int16, 0},
      {{"N4", 'N', 4, 0}, "9999", Value_type::int16, 9999},
      {{"N5", 'N', 5, 0}, "70000", Value_type::int32, 70000},
      {{"N9", 'N', 9, 0}, " -12.9", Value_type::int32, -12},
      {{"N9", 'N', 9, 0}, "abc", Value_type::int32, 0},
      {{"N10", 'N', 10, 0}, "9876543210", Value_type::float64, 9876543210.0},
      {{"N8_2", 'N', 8, 2}, "  -1.25", Value_type::float32, -1.25},
      {{"N9_2", 'N', 9, 2}, "123456.78", Value_type::float64, 123456.78},
      {{"F14", 'F', 14, 5}, "1.5e3", Value_type::float64, 1500},
      {{"F13", 'F', 13, 5}, "0.5", Value_type::float32, 0.5},
  };
  for (const auto& c : cases) {
    Value_type type;
    const Row_value value = read_one(c.field, c.text, &type);
    EXPECT_EQ(type, c.type) << c.field.name << " '" << c.text << "'";
    EXPECT_EQ(value.get_type(), c.type) << c.field.name;
    const double got = (c.type == Value_type::int16 || c.type == Value_type::int32)
                           ? static_cast<double>(value.get_integer_())
                           : value.get_real_();
    if (c.type == Value_type::float32)
      EXPECT_FLOAT_EQ(static_cast<float>(got), static_cast<float>(c.value)) << c.field.name;
    else
      EXPECT_EQ(got, c.value) << c.field.name << " '" << c.text << "'";
  }
}

// Numeric fields read as the C library's strtod reads their text, to the
// last bit, whichever way the reader takes to the value.
TEST(D_base_file, numbers_read_as_strtod_reads_them)
{
  std::vector<std::string> texts = {"  -12",
                                    "-0",
                                    "-0.0",
                                    "+5",
                                    "12.",
                                    ".5",
                                    "0.1",
                                    "2.675",
                                    "123456789012345",
                                    "1234567890123456",
                                    "-99999999999999.9",
                                    "0.000000000000001",
                                    "1e5",
                                    "12 34",
                                    "12abc",
                                    "0x1A",
                                    "",
                                    "-",
                                    ".",
                                    "1.5.5",
                                    "inf",
                                    "-1.25   ",
                                    "000000000000007"};
  std::mt19937_64 random(118);
  for (int i = 0; i < 2000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text = (random() % 2) ? "-" : "";
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point)
        text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    texts.push_back(text);
  }
  Temp_dir dir;
  Set set;
  set.fields = {{"VALUE", 'N', 19, 6}};
  for (const auto& text : texts)
    set.rows.push_back({text});
  write_set(dir.file("t"), set);
  D_base_file file;
  ASSERT_TRUE(file.open(dir.file("t.dbf")));
  ASSERT_EQ(D_base_file::get_value_type_from_field_type(file.field_headers().at(0)),
            Value_type::float64);
  std::vector<Row_value> values;
  for (std::size_t row = 0; row < texts.size(); ++row) {
    values.clear();
    file.query_field_values(static_cast<int>(row), values);
    const double expected = std::strtod(texts[row].c_str(), nullptr);
    const double got = values.at(0).get_real_();
    EXPECT_EQ(got, expected) << "'" << texts[row] << "'";
    EXPECT_EQ(std::signbit(got), std::signbit(expected)) << "'" << texts[row] << "'";
  }
}

TEST(D_base_file, a_short_integer_keeps_the_low_sixteen_bits)
{
  // 4 characters hold at most 9999 in decimal, but a field of length 4 can
  // still carry any text; 70000 does not fit and wraps as stored.
  const Row_value value = read_one({"N4", 'N', 4, 0}, "1e5");
  EXPECT_EQ(value.get_type(), Value_type::int16);
  EXPECT_EQ(value.get_integer_(), static_cast<short>(static_cast<unsigned short>(100000)));
}

TEST(D_base_file, logical_text_and_unmapped_fields)
{
  const struct {
    char type;
    int length;
    const char* text;
    Row_value expected;
  } cases[] = {
      {'L', 1, "y", Row_value(short(1))},   {'L', 1, "T", Row_value(short(1))},
      {'L', 1, "N", Row_value(short(0))},   {'L', 1, "?", Row_value(short(0))},
      {'C', 6, "abc   ", Row_value("abc")}, {'C', 6, "  x", Row_value("  x")},
      {'C', 6, "      ", Row_value("")},    {'M', 10, "0000000001", Row_value()},
      {'B', 8, "xxxxxxxx", Row_value()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_one({"F", c.type, c.length, 0}, c.text), c.expected)
        << c.type << " '" << c.text << "'";
}

// A field read for handing on (as the module hands it to SQLite) is its row
// value's number or text, to the bit: text trimmed of its trailing blanks
// however many of them fill a wide field, numbers of every mapped type,
// and the kinds read only as row values named as such.
TEST(D_base_file, a_field_reading_is_its_row_value)
{
  using Kind = D_base_file::Field_reading::Kind;
  const std::string zero_inside("ab\0cd", 5);
  // The field's name as a plain pointer: GCC's release build cannot follow
  // the destruction of a long array of strings inside aggregates and warns
  // of strings it thinks uninitialized.
  struct Case {
    struct {
      const char* name;
      char type;
      int length;
      int decimals;
    } field;
    std::string text;
    Kind kind;
  };
  const Case cases[] = {
      {{"C", 'C', 6, 0}, "abc   ", Kind::text},
      {{"C", 'C', 6, 0}, "      ", Kind::text},
      {{"C", 'C', 6, 0}, "  x", Kind::text},
      {{"C", 'C', 6, 0}, zero_inside, Kind::text},
      {{"C8", 'C', 8, 0}, "", Kind::text},
      {{"C8", 'C', 8, 0}, "abcdefgh", Kind::text},
      {{"C9", 'C', 9, 0}, "a", Kind::text},
      {{"C16", 'C', 16, 0}, "a b", Kind::text},
      {{"C17", 'C', 17, 0}, "abcdefghi        ", Kind::text},
      {{"C80", 'C', 80, 0}, "p12345", Kind::text},
      {{"C80", 'C', 80, 0}, "p1 2 3 4 5 6 7 8 9 10 11 12 13", Kind::text},
      {{"C80", 'C', 80, 0}, std::string(80, 'z'), Kind::text},
      {{"C255", 'C', 255, 0}, std::string(200, ' ') + "end", Kind::text},
      {{"N4", 'N', 4, 0}, " -12", Kind::integer},
      {{"N4", 'N', 4, 0}, "1e5", Kind::integer},
      {{"N4", 'N', 4, 0}, "    ", Kind::integer},
      {{"N9", 'N', 9, 0}, "        1", Kind::integer},
      {{"N9", 'N', 9, 0}, " -12.9", Kind::integer},
      {{"N9", 'N', 9, 0}, "*********", Kind::integer},
      {{"N10", 'N', 10, 0}, "9876543210", Kind::real},
      {{"N8_2", 'N', 8, 2}, "  -1.25", Kind::real},
      {{"N9_2", 'N', 9, 2}, "123456.78", Kind::real},
      {{"F13", 'F', 13, 5}, "0.1", Kind::real},
      {{"F13", 'F', 13, 5}, "1e300", Kind::real},
      {{"F13", 'F', 13, 5}, "-1e300", Kind::real},
      {{"F14", 'F', 14, 5}, "1.5e3", Kind::real},
      {{"L", 'L', 1, 0}, "T", Kind::other},
      {{"D", 'D', 8, 0}, "20240229", Kind::other},
      {{"M", 'M', 10, 0}, "0000000001", Kind::other},
  };
  for (const auto& c : cases) {
    Temp_dir dir;
    Set set;
    set.fields = {{c.field.name, c.field.type, c.field.length, c.field.decimals}};
    set.rows = {{c.text}};
    write_set(dir.file("t"), set);
    D_base_file file;
    ASSERT_TRUE(file.open(dir.file("t.dbf")));
    const Row_value value = file.get_field_value(0, 0);
    const D_base_file::Field_reading reading = file.read_field(0, 0);
    const std::string name = std::string(c.field.name) + " '" + c.text + "'";
    ASSERT_EQ(reading.kind, c.kind) << name;
    switch (c.kind) {
    case Kind::text:
      EXPECT_EQ(value.get_type(), Value_type::text) << name;
      EXPECT_EQ(std::string(reading.text, reading.size), value.get_text_()) << name;
      break;
    case Kind::integer:
      EXPECT_TRUE(value.get_type() == Value_type::int16 || value.get_type() == Value_type::int32)
          << name;
      EXPECT_EQ(reading.integer, value.get_integer_()) << name;
      break;
    case Kind::real: {
      EXPECT_TRUE(value.get_type() == Value_type::float32 ||
                  value.get_type() == Value_type::float64)
          << name;
      const double expected = value.get_real_();
      EXPECT_EQ(std::memcmp(&reading.real, &expected, sizeof expected), 0)
          << name << ": " << reading.real << " against " << expected;
      break;
    }
    case Kind::other:
      EXPECT_TRUE(value.get_type() != Value_type::text && value.get_type() != Value_type::int32 &&
                  value.get_type() != Value_type::float32 &&
                  value.get_type() != Value_type::float64)
          << name;
      break;
    }
  }
  // Positions outside the fields read as nothing, as their row values do.
  Temp_dir dir;
  Set set;
  set.fields = {{"C", 'C', 6, 0}};
  set.rows = {{"abc"}};
  write_set(dir.file("t"), set);
  D_base_file file;
  ASSERT_TRUE(file.open(dir.file("t.dbf")));
  EXPECT_EQ(file.read_field(0, 1).kind, Kind::other);
  EXPECT_EQ(file.read_field(0, -1).kind, Kind::other);
  EXPECT_THROW(file.read_field(1, 0), std::runtime_error);
}

// Wide text fields lose their blanks in steps of sixteen and eight bytes and
// are looked through for a zero only before them; integer fields are read
// without the double. Each reading is checked against the plain meaning of
// the text (its bytes to the first zero, trailing blanks dropped; the
// number a general parse of it gives), whatever the steps, the zero's
// place or the characters around the digits.
TEST(D_base_file, text_and_integer_fields_read_as_their_plain_meaning)
{
  using Kind = D_base_file::Field_reading::Kind;
  const auto plain_text = [](std::string text) {
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    return text;
  };
  const std::string zero(1, '\0');
  for (const int length : {7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 48, 80, 254}) {
    const std::size_t size = static_cast<std::size_t>(length);
    std::vector<std::string> texts = {"",
                                      "a",
                                      std::string(size, 'x'),
                                      std::string(size - 1, 'y') + " ",
                                      " " + std::string(size - 1, 'z'),
                                      "a" + std::string(size - 2, ' ') + "b",
                                      zero + "tail",
                                      "ab" + zero + "cd",
                                      std::string(size, ' ')};
    for (std::size_t blanks :
         {std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(9), std::size_t(15),
          std::size_t(16), std::size_t(17), std::size_t(32)}) {
      if (blanks + 2 > size)
        continue;
      // The text, its blanks, a zero and more text after it; and the zero
      // right after text, with blanks before the field's end.
      texts.push_back("q" + std::string(blanks, ' ') + zero + "r");
      texts.push_back(std::string(size - blanks - 1, 's') + zero + std::string(blanks, ' '));
      texts.push_back("t" + std::string(blanks, ' ') + "u");
    }
    Temp_dir dir;
    Set set;
    set.fields = {{"C", 'C', length, 0}};
    for (const std::string& text : texts)
      set.rows.push_back({text.substr(0, size)});
    write_set(dir.file("t"), set);
    D_base_file file;
    ASSERT_TRUE(file.open(dir.file("t.dbf")));
    for (std::size_t row = 0; row < texts.size(); ++row) {
      const std::string expected = plain_text(set.rows[row][0]);
      const D_base_file::Field_reading reading = file.read_field(static_cast<int>(row), 0);
      ASSERT_EQ(reading.kind, Kind::text) << length << " row " << row;
      EXPECT_EQ(std::string(reading.text, reading.size), expected) << length << " row " << row;
      EXPECT_EQ(file.get_field_value(static_cast<int>(row), 0), Row_value(expected))
          << length << " row " << row;
    }
  }

  const struct {
    int length;
    std::string text;
    long long expected;
  } numbers[] = {
      {9, "        1", 1},
      {9, "    12345", 12345},
      {9, "12345    ", 12345},
      {9, "  -123456", -123456},
      {9, "+7", 7},
      {9, "-0", 0},
      {9, "007", 7},
      {9, "999999999", 999999999},
      {9, "-99999999", -99999999},
      {9, "  12.9", 12},
      {9, " -12.9", -12},
      {9, ".5", 0},
      {9, "1e3", 1000},
      {9, "12" + zero + "34", 12},
      {9, "  " + zero + "7", 0},
      {9, "*********", 0},
      {9, "         ", 0},
      {9, "-", 0},
      {9, "1 2", 1},
      {9, "12:", 12},
      {9, "/5", 0},
      {8, "12345678", 12345678},
      {8, "       8", 8},
      {5, "-9999", -9999},
      {4, "9999", 9999},
      {4, " -12", -12},
      {4, "1e5", static_cast<short>(static_cast<unsigned short>(100000))},
      {2, "-9", -9},
  };
  for (const auto& n : numbers) {
    Temp_dir dir;
    Set set;
    set.fields = {{"N", 'N', n.length, 0}};
    set.rows = {{n.text}};
    write_set(dir.file("t"), set);
    D_base_file file;
    ASSERT_TRUE(file.open(dir.file("t.dbf")));
    const D_base_file::Field_reading reading = file.read_field(0, 0);
    ASSERT_EQ(reading.kind, Kind::integer) << "'" << n.text << "'";
    EXPECT_EQ(reading.integer, n.expected) << "'" << n.text << "'";
    EXPECT_EQ(file.get_field_value(0, 0).get_integer_(), n.expected) << "'" << n.text << "'";
  }
}

// A character field's text ends at its last byte that is no blank, or
// before its first zero byte, wherever in the field either lies: every
// place of the last such byte in fields of 16 bytes and more (read sixteen
// at a time) and of fewer, with a zero at every place up to it (the zero
// itself the last byte that is no blank), a tab and other bytes that are
// no blank, checked against a plain trim.
TEST(D_base_file, a_text_ends_where_its_last_byte_that_is_no_blank_or_its_first_zero_lies)
{
  const auto plain_text = [](std::string text) {
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    return text;
  };
  for (const int length : {12, 15, 16, 17, 20, 31, 32, 33, 47, 48, 49, 64, 80}) {
    const std::size_t size = static_cast<std::size_t>(length);
    std::vector<std::string> texts;
    for (std::size_t last = 0; last < size; ++last) {
      std::string text(size, ' ');
      text[last] = last % 3 == 0 ? '\t' : 'a';
      texts.push_back(text);
      // A byte that is no blank at the start too, and blanks between.
      if (last > 1) {
        text[0] = 'b';
        texts.push_back(text);
      }
      for (std::size_t zero = 0; zero <= last; ++zero) {
        std::string cut = text;
        cut[zero] = '\0';
        texts.push_back(cut);
      }
    }
    Temp_dir dir;
    Set set;
    set.fields = {{"C", 'C', length, 0}};
    for (const std::string& text : texts)
      set.rows.push_back({text});
    write_set(dir.file("t"), set);
    D_base_file file;
    ASSERT_TRUE(file.open(dir.file("t.dbf")));
    for (std::size_t row = 0; row < texts.size(); ++row) {
      const D_base_file::Field_reading reading = file.read_field(static_cast<int>(row), 0);
      ASSERT_EQ(reading.kind, D_base_file::Field_reading::Kind::text);
      ASSERT_EQ(std::string(reading.text, reading.size), plain_text(texts[row]))
          << length << " row " << row;
    }
  }
}

TEST(D_base_file, text_ends_at_a_zero_byte)
{
  EXPECT_EQ(read_one({"C", 'C', 6, 0}, std::string("ab\0cd", 5)), Row_value("ab"));
}

TEST(D_base_file, dates_read_as_midnight_and_bad_dates_as_null)
{
  using Wexo_ostrel::Common::Date_time;
  EXPECT_EQ(read_one({"D", 'D', 8, 0}, "20130415"),
            Row_value(Date_time::from_string("2013-04-15T00:00:00")));
  for (const char* text :
       {"        ", "2013041", "2013-4-1", "20131301", "20130230", "20130229", "00000000"})
    EXPECT_TRUE(read_one({"D", 'D', 8, 0}, text).is_null()) << "'" << text << "'";
  EXPECT_FALSE(read_one({"D", 'D', 8, 0}, "20120229").is_null());
}

// Every day of years around the calendar reform, the epoch, century and
// leap-year rules and the last four-digit year reads as the calendar of
// Date_time::from_string gives it.
TEST(D_base_file, dates_read_as_the_date_text_reads)
{
  using Wexo_ostrel::Common::Date_time;
  Set set;
  set.fields = {{"DAY", 'D', 8, 0}};
  std::vector<std::string> iso;
  for (const int first : {1, 1581, 1599, 1899, 1969, 1999, 2099, 9998}) {
    for (int year = first; year < first + 3 && year <= 9999; ++year) {
      for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
          char text[40];
          std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
          Row_value expected;
          try {
            expected = Row_value(Date_time::from_string(text));
          } catch (const std::exception&) {
            continue; // days the reform skipped
          }
          if (Date_time::from_string(text).to_string().substr(0, 10) != text)
            continue; // no such day: the text would roll over
          iso.push_back(text);
          set.rows.push_back(
              {std::string(text, 4) + std::string(text + 5, 2) + std::string(text + 8, 2)});
        }
      }
    }
  }
  ASSERT_GT(iso.size(), 8000u); // every real day of the 24 years
  Temp_dir dir;
  write_set(dir.file("t"), set);
  D_base_file file;
  ASSERT_TRUE(file.open(dir.file("t.dbf")));
  std::vector<Row_value> values;
  for (std::size_t row = 0; row < iso.size(); ++row) {
    values.clear();
    file.query_field_values(static_cast<int>(row), values);
    EXPECT_EQ(values.at(0), Row_value(Date_time::from_string(iso[row]))) << iso[row];
  }
}

TEST(D_base_file, field_count_comes_from_the_header_length)
{
  Temp_dir dir;
  Set set;
  set.fields = {{"A", 'C', 2, 0}, {"B", 'C', 2, 0}, {"C", 'C', 2, 0}};
  set.rows = {{"a", "b", "c"}};
  write_set(dir.file("t"), set);
  patch(dir.file("t.dbf"), 8, {97, 0});
  D_base_file file;
  ASSERT_TRUE(file.open(dir.file("t.dbf")));
  ASSERT_EQ(file.field_headers().size(), 2u);
  EXPECT_EQ(file.field_headers()[1].offset, 3);
}

TEST(D_base_file, rows_marked_deleted_read_normally_and_names_ignore_case)
{
  Temp_dir dir;
  Set set;
  set.fields = {{"Name", 'C', 4, 0}, {"Num", 'N', 5, 0}};
  set.rows = {{"ab", "1"}, {"cd", "2"}};
  write_set(dir.file("t"), set);
  // Row 1's deletion flag: header 32 + 2 * 32 + 1, record length 10.
  patch(dir.file("t.dbf"), 97 + 10, {'*'});
  D_base_file file;
  ASSERT_TRUE(file.open(dir.file("t.dbf")));
  const auto values = file.get_field_values(1);
  EXPECT_EQ(values.at("NAME").get_text_(), "cd");
  EXPECT_EQ(values.at("num").get_integer_(), 2);
}

TEST(D_base_file, a_row_beyond_the_file_end_fails_instead_of_repeating_the_last_one)
{
  Temp_dir dir;
  Set set;
  set.fields = {{"N", 'C', 4, 0}};
  set.rows = {{"ab"}, {"cd"}, {"ef"}};
  write_set(dir.file("t"), set);
  Bytes content = read_file(dir.file("t.dbf"));
  content.resize(content.size() - 6); // the end marker and most of row 2
  write_file(dir.file("t.dbf"), content);
  D_base_file file;
  ASSERT_TRUE(file.open(dir.file("t.dbf")));
  std::vector<Row_value> values;
  file.query_field_values(1, values);
  EXPECT_EQ(values.at(0).get_text_(), "cd");
  values.clear();
  EXPECT_THROW(file.query_field_values(2, values), std::runtime_error);
  EXPECT_THROW(file.query_field_values(-1, values), std::runtime_error);
  // The stream recovers for rows that are there.
  values.clear();
  file.query_field_values(0, values);
  EXPECT_EQ(values.at(0).get_text_(), "ab");
}

TEST(D_base_file, corrupted_headers_do_not_open)
{
  const struct {
    const char* name;
    std::size_t offset;
    Bytes bytes;
  } cases[] = {
      {"header length below 32", 8, {20, 0}},
      {"record length 0", 10, {0, 0}},
      {"field running past the record", 32 + 16, {200}},
      {"record count beyond 31 bits", 4, {0xff, 0xff, 0xff, 0xff}},
      {"descriptors past the file end", 8, {0xff, 0x7f}},
  };
  for (const auto& c : cases) {
    Temp_dir dir;
    Set set;
    set.fields = {{"A", 'C', 4, 0}};
    set.rows = {{"ab"}};
    write_set(dir.file("t"), set);
    patch(dir.file("t.dbf"), c.offset, c.bytes);
    D_base_file file;
    EXPECT_FALSE(file.open(dir.file("t.dbf"))) << c.name;
    EXPECT_TRUE(file.field_headers().empty()) << c.name;
  }
}

TEST(D_base_file, lengths_above_32767_are_unsigned)
{
  Temp_dir dir;
  Set set;
  set.fields.clear();
  for (int i = 0; i < 130; ++i)
    set.fields.push_back({"F" + std::to_string(i), 'C', 254, 0});
  set.rows = {std::vector<std::string>(130, "x")};
  set.rows[0][129] = "last";
  write_set(dir.file("t"), set);
  D_base_file file;
  ASSERT_TRUE(file.open(dir.file("t.dbf")));
  std::vector<Row_value> values;
  file.query_field_values(0, values);
  ASSERT_EQ(values.size(), 130u);
  EXPECT_EQ(values[129].get_text_(), "last");
}

} // namespace
