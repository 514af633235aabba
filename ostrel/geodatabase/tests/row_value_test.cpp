// Row values: each kind reads only as itself, equality is exact and order
// folds letter case, values of two kinds are never ordered, and geometries
// are shared and compared with the tolerance of the reference they came
// with.
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"

#include "common/sqlite_exception.h"

#include "geometry/operators/operator_wkt.h"

#include <gtest/gtest.h>

#include <random>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

std::shared_ptr<Geometry::Geometry> from_wkt(const std::string& wkt)
{
  return Geometry::Operator_import_from_WKT::local()->execute(0, Geometry::Geometry::enum_unknown,
                                                              wkt, nullptr);
}

boost::uuids::uuid guid_with(unsigned char first, unsigned char last)
{
  boost::uuids::uuid guid{};
  guid.data[0] = first;
  guid.data[15] = last;
  return guid;
}

} // namespace

TEST(Row_value, each_kind_reads_as_itself_and_nothing_wider)
{
  EXPECT_EQ(-7, static_cast<short>(Row_value(static_cast<short>(-7))));
  EXPECT_EQ(70000, static_cast<int>(Row_value(70000)));
  EXPECT_EQ(1LL << 40, static_cast<long long>(Row_value(1LL << 40)));
  EXPECT_EQ(0.5f, static_cast<float>(Row_value(0.5f)));
  EXPECT_EQ(0.25, static_cast<double>(Row_value(0.25)));
  EXPECT_EQ("t", static_cast<std::string>(Row_value("t")));
  const auto moment = Common::Date_time::from_unix_milliseconds(-1234);
  EXPECT_EQ(moment, static_cast<Common::Date_time>(Row_value(moment)));
  const std::vector<unsigned char> bytes{1, 2};
  EXPECT_EQ(bytes, static_cast<std::vector<unsigned char>>(Row_value(bytes)));
  EXPECT_EQ(guid_with(9, 1), static_cast<boost::uuids::uuid>(Row_value(guid_with(9, 1))));

  // No widening between kinds: the width read must be the width held.
  EXPECT_THROW(static_cast<long long>(Row_value(5)), Common::Sqlite_mismatch_exception);
  EXPECT_THROW(static_cast<int>(Row_value(static_cast<short>(5))),
               Common::Sqlite_mismatch_exception);
  EXPECT_THROW(static_cast<double>(Row_value(0.5f)), Common::Sqlite_mismatch_exception);
  EXPECT_THROW(static_cast<long long>(Row_value(moment)), Common::Sqlite_mismatch_exception);
  EXPECT_THROW(static_cast<std::string>(Row_value(1)), Common::Sqlite_mismatch_exception);
  try {
    static_cast<long long>(Row_value(5));
    FAIL();
  } catch (const Common::Sqlite_mismatch_exception& e) {
    EXPECT_EQ(1020, e.code());
  }
}

TEST(Row_value, a_null_value_reads_as_nothing_even_as_its_former_kind)
{
  Row_value value(3);
  value.set_null();
  EXPECT_TRUE(value.is_null());
  EXPECT_EQ(Value_type::null, value.get_type());
  try {
    static_cast<int>(value);
    FAIL();
  } catch (const Common::Null_value_exception& e) {
    EXPECT_EQ(2, e.code());
  }
  EXPECT_THROW(static_cast<std::string>(Row_value()), Common::Null_value_exception);
  EXPECT_EQ(Row_value(), value);
}

TEST(Row_value, set_null_and_other_kinds_drop_the_geometry)
{
  const auto point = from_wkt("POINT (1 2)");
  Row_value value(point);
  EXPECT_EQ(point, static_cast<std::shared_ptr<Geometry::Geometry>>(value));
  EXPECT_EQ(2, point.use_count());
  value.set_null();
  // A null value holds nothing: the unchecked geometry read gives none.
  EXPECT_EQ(nullptr, static_cast<std::shared_ptr<Geometry::Geometry>>(value));
  EXPECT_EQ(1, point.use_count());
  value = point;
  value = 4;
  EXPECT_EQ(nullptr, static_cast<std::shared_ptr<Geometry::Geometry>>(value));
  EXPECT_EQ(1, point.use_count());
  // An empty pointer is a geometry value holding none, read without error.
  const Row_value empty{std::shared_ptr<Geometry::Geometry>()};
  EXPECT_FALSE(empty.is_null());
  EXPECT_EQ(nullptr, static_cast<std::shared_ptr<Geometry::Geometry>>(empty));
}

TEST(Row_value, copies_share_the_geometry_and_moves_take_the_payloads)
{
  const auto point = from_wkt("POINT (1 2)");
  const Row_value original(point);
  const Row_value copy = original;
  EXPECT_EQ(point.get(), copy.get_geometry_().get());
  EXPECT_EQ(3, point.use_count());

  Row_value text("abc");
  const Row_value moved(std::move(text));
  EXPECT_EQ("abc", static_cast<std::string>(moved));
  EXPECT_EQ(Value_type::text, text.get_type()); // NOLINT: the kind stays with the source
}

// Every kind, short and long texts and bytes, geometries with and without
// a reference: a copy, a move and an assignment over a value of any other
// kind each give the same kind and payload, and the reference goes along.
TEST(Row_value, every_kind_survives_copies_moves_and_assignments_over_any_other)
{
  const auto point = from_wkt("POINT (10 20)");
  const auto wgs84 = Geometry::Spatial_reference::create(4326);
  Row_value with_reference;
  with_reference = Geometry::Map_geometry(point, wgs84);
  const std::vector<Row_value> values = {
      Row_value(),
      Row_value(short{-7}),
      Row_value(123456),
      Row_value(-9000000000LL),
      Row_value(guid_with(0xF0, 0x0F)),
      Row_value(1.5f),
      Row_value(-2.25),
      Row_value(Common::Date_time::from_unix_milliseconds(1700000000123LL)),
      Row_value(""),
      Row_value("short"),
      Row_value(std::string(100, 'x')),
      Row_value(std::vector<unsigned char>{}),
      Row_value(std::vector<unsigned char>(300, 0xAB)),
      Row_value(point),
      with_reference,
      Row_value(std::shared_ptr<Geometry::Geometry>()),
  };
  const auto same = [](const Row_value& a, const Row_value& b) {
    return a.get_type() == b.get_type() && a == b && a.get_text_() == b.get_text_() &&
           a.get_blob_() == b.get_blob_() && a.get_geometry_() == b.get_geometry_() &&
           a.get_spatial_reference_() == b.get_spatial_reference_() &&
           a.get_integer_() == b.get_integer_() && a.get_real_() == b.get_real_();
  };
  EXPECT_EQ(wgs84, with_reference.get_spatial_reference_());
  EXPECT_EQ(nullptr, values[13].get_spatial_reference_());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Row_value copy = values[i];
    EXPECT_TRUE(same(values[i], copy)) << i;
    Row_value source = values[i];
    const Row_value moved(std::move(source));
    EXPECT_TRUE(same(values[i], moved)) << i;
    EXPECT_EQ(values[i].get_type(), source.get_type()) << i; // NOLINT: kept by the source
    for (std::size_t j = 0; j < values.size(); ++j) {
      Row_value target = values[j];
      target = values[i];
      EXPECT_TRUE(same(values[i], target)) << i << " over " << j;
      Row_value moved_over = values[j];
      Row_value taken = values[i];
      moved_over = std::move(taken);
      EXPECT_TRUE(same(values[i], moved_over)) << i << " moved over " << j;
    }
  }
  // Held by this test and three values, no more: nothing was leaked or
  // released twice along the way.
  EXPECT_EQ(4, point.use_count());
}

namespace {

enum class Order { equal, less, greater, unordered, mismatch };

struct Comparison {
  const char* name;
  Row_value a;
  Row_value b;
  Order order;
};

// How the two compare: equality first, then both orders.
Order order_of(const Row_value& a, const Row_value& b)
{
  const bool equal = a == b;
  EXPECT_EQ(!equal, a != b);
  bool less = false;
  bool greater = false;
  try {
    less = a < b;
    greater = b < a;
  } catch (const Data_type_mismatch_exception& e) {
    EXPECT_EQ(3002, e.code());
    EXPECT_STREQ("The data types are not compatible.", e.what());
    EXPECT_FALSE(equal);
    return Order::mismatch;
  }
  EXPECT_FALSE(less && greater);
  if (equal) {
    EXPECT_FALSE(less || greater);
    return Order::equal;
  }
  return less ? Order::less : greater ? Order::greater : Order::unordered;
}

using Blob = std::vector<unsigned char>;
const double not_a_number = std::numeric_limits<double>::quiet_NaN();

} // namespace

class Row_value_comparison : public ::testing::TestWithParam<Comparison> {};

TEST_P(Row_value_comparison, equality_and_order)
{
  const Comparison& c = GetParam();
  EXPECT_EQ(c.order, order_of(c.a, c.b)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Row_value, Row_value_comparison,
    ::testing::Values(
        Comparison{"two nulls", Row_value(), Row_value(), Order::equal},
        Comparison{"null against a value", Row_value(), Row_value(0), Order::mismatch},
        Comparison{"int32 5 and int64 5", Row_value(5), Row_value(5LL), Order::mismatch},
        Comparison{"int16 and int32", Row_value(static_cast<short>(1)), Row_value(1),
                   Order::mismatch},
        Comparison{"float32 and float64", Row_value(1.0f), Row_value(1.0), Order::mismatch},
        Comparison{"text and blob", Row_value("a"), Row_value(Blob{'a'}), Order::mismatch},
        Comparison{"int16 signed", Row_value(static_cast<short>(-1)),
                   Row_value(static_cast<short>(1)), Order::less},
        Comparison{"int64 beyond 32 bits", Row_value(1LL << 40), Row_value(1LL << 41), Order::less},
        Comparison{"int64 negative", Row_value(-(1LL << 40)), Row_value(3LL), Order::less},
        Comparison{"dates", Row_value(Common::Date_time::from_unix_milliseconds(-5)),
                   Row_value(Common::Date_time::from_unix_milliseconds(5)), Order::less},
        Comparison{"same date", Row_value(Common::Date_time::from_unix_milliseconds(7)),
                   Row_value(Common::Date_time::from_unix_milliseconds(7)), Order::equal},
        Comparison{"NaN and NaN", Row_value(not_a_number), Row_value(not_a_number),
                   Order::unordered},
        Comparison{"NaN and 1", Row_value(not_a_number), Row_value(1.0), Order::unordered},
        Comparison{"+0 and -0", Row_value(0.0), Row_value(-0.0), Order::equal},
        Comparison{"float32 order", Row_value(-0.5f), Row_value(0.25f), Order::less},
        Comparison{"abc and ABC", Row_value("abc"), Row_value("ABC"), Order::unordered},
        Comparison{"ab and ABC", Row_value("ab"), Row_value("ABC"), Order::less},
        Comparison{"ABC and abd", Row_value("ABC"), Row_value("abd"), Order::less},
        // Upper-case order: '_' (0x5F) comes after 'Z' (0x5A), where a
        // lower-case fold would put it before 'z'.
        Comparison{"a_ and aZ", Row_value("a_"), Row_value("az"), Order::greater},
        Comparison{"bytes past 0x7F", Row_value("\x7F"), Row_value("\xC3\xA9"), Order::less},
        Comparison{"empty text first", Row_value(""), Row_value("a"), Order::less},
        Comparison{"same text", Row_value("Ab"), Row_value(std::string("Ab")), Order::equal},
        Comparison{"blob prefix", Row_value(Blob{0x01}), Row_value(Blob{0x01, 0x00}), Order::less},
        Comparison{"blob unsigned", Row_value(Blob{0xFF}), Row_value(Blob{0x01, 0x02}),
                   Order::greater},
        Comparison{"same blob", Row_value(Blob{0x01, 0x02}), Row_value(Blob{0x01, 0x02}),
                   Order::equal},
        Comparison{"GUIDs by their first byte", Row_value(guid_with(0x01, 0xFF)),
                   Row_value(guid_with(0x80, 0x00)), Order::less},
        Comparison{"GUIDs by their last byte", Row_value(guid_with(0x01, 0x02)),
                   Row_value(guid_with(0x01, 0x01)), Order::greater},
        Comparison{"same GUID", Row_value(guid_with(3, 4)), Row_value(guid_with(3, 4)),
                   Order::equal}),
    [](const ::testing::TestParamInfo<Comparison>& info) {
      std::string name;
      for (const char* p = info.param.name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

namespace {

// Text order as the locale's table gives it, one byte at a time: the
// order every shortcut of the comparison must keep.
bool upper_case_less(const std::string& a, const std::string& b)
{
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = std::toupper(static_cast<unsigned char>(a[i]));
    const int y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y)
      return x < y;
  }
  return a.size() < b.size();
}

// Pairs that sit where a comparison reading several bytes at once can
// slip: the letters' neighbours, the first and last byte of each word
// read, the end of a short string's own buffer, bytes past 0x7F (which
// some locales fold) and NUL inside a text.
std::vector<std::pair<std::string, std::string>> tricky_text_pairs()
{
  using namespace std::string_literals;
  std::vector<std::pair<std::string, std::string>> pairs{
      {"i", "J"},
      {"I", "i"},
      {"i", "I"},
      {"_", "a"},
      {"_", "Z"},
      {"`", "A"},
      {"{", "Z"},
      {"@", "a"},
      {"[", "z"},
      {"", ""},
      {"", "a"},
      {"a", ""},
      {"abc", "ABCD"},
      {"ABCD", "abc"},
      {"ab", "aB"},
      {"aBc", "AbD"},
      {"a\0b"s, "a\0B"s},
      {"a"s, "a\0"s},
      {"\0"s, ""s},
      {"a\0c"s, "a\xff"s},
      {"\xe9", "\xc9"},
      {"\xe9", "Z"},
      {"\xff", "\x80"},
      {"\xdd", "i"},
      {"\xfd", "I"},
      {"\x7f", "\x80"},
      {"zzzzzzzz\xe9", "ZZZZZZZZ\xc9"},
      {"abcdefghijklmnop", "ABCDEFGHIJKLMNOq"},
      {"abcdefghijklmno", "ABCDEFGHIJKLMNO"},
      {"abcdefghijklmnopqrstuvwx", "ABCDEFGHIJKLMNOPQRSTUVWx"},
  };
  // One difference at every position of texts of 1 to 40 bytes, the rest
  // equal but for letter case.
  for (std::size_t length = 1; length <= 40; ++length)
    for (std::size_t at = 0; at < length; ++at) {
      std::string a(length, 'm');
      std::string b(length, 'M');
      a[at] = 'i';
      b[at] = at % 2 == 0 ? 'J' : '_';
      pairs.emplace_back(a, b);
    }
  // Random texts over the bytes above, and a second text made from the
  // first by flipping letter case, changing a byte, cutting or growing.
  const std::string alphabet = "azAZiI_`@[{0\x7f\x80\xc9\xdd\xe9\xfd\xff"s + '\0';
  std::mt19937 random(111);
  for (int k = 0; k < 4000; ++k) {
    std::string a(random() % 41, ' ');
    for (char& c : a)
      c = alphabet[random() % alphabet.size()];
    std::string b = a;
    for (char& c : b)
      if (std::isalpha(static_cast<unsigned char>(c)) && random() % 2 == 0)
        c = static_cast<char>(c ^ 0x20);
    if (!b.empty() && random() % 2 == 0)
      b[random() % b.size()] = alphabet[random() % alphabet.size()];
    if (random() % 4 == 0)
      b.resize(random() % 41, alphabet[random() % alphabet.size()]);
    pairs.emplace_back(a, b);
  }
  return pairs;
}

} // namespace

// The order must be the byte-by-byte order of the current locale's upper
// case in every locale, including those whose ASCII letters fold in their
// own way (Turkish 'i') or that fold bytes past 0x7F (ISO 8859), and after
// a change of locale between two comparisons.
TEST(Row_value, text_order_is_the_locale_upper_case_order_byte_by_byte)
{
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const auto pairs = tricky_text_pairs();
  // Locales this machine lacks are left out; "C" is always there.
  for (const char* name :
       {"C", "tr_TR.ISO-8859-9", "en_US.UTF-8", "tr_TR.UTF-8", "de_DE.ISO-8859-1", "C"}) {
    if (std::setlocale(LC_ALL, name) == nullptr)
      continue;
    for (const auto& [a, b] : pairs) {
      const Row_value x(a);
      const Row_value y(b);
      ASSERT_EQ(upper_case_less(a, b), x < y)
          << name << ": " << ::testing::PrintToString(a) << " < " << ::testing::PrintToString(b);
      ASSERT_EQ(upper_case_less(b, a), y < x)
          << name << ": " << ::testing::PrintToString(b) << " < " << ::testing::PrintToString(a);
    }
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(Row_value, geometries_compare_exactly_or_with_the_tolerance_they_came_with)
{
  const auto a = from_wkt("POINT (10 20)");
  const auto near = from_wkt("POINT (10.000000001 20)");
  const auto same = from_wkt("POINT (10 20)");
  EXPECT_EQ(Row_value(a), Row_value(same));
  EXPECT_NE(Row_value(a), Row_value(near));

  // WGS 84's x/y tolerance is coarser than 1e-9 degrees.
  Row_value with_reference;
  with_reference = Geometry::Map_geometry(a, Geometry::Spatial_reference::create(4326));
  EXPECT_EQ(with_reference, Row_value(near));
  EXPECT_EQ(Row_value(near), with_reference) << "the other value's reference serves too";

  const Row_value none{std::shared_ptr<Geometry::Geometry>()};
  EXPECT_EQ(none, Row_value(std::shared_ptr<Geometry::Geometry>()));
  EXPECT_NE(none, Row_value(a));
  EXPECT_NE(Row_value(a), none);

  try {
    (void)(Row_value(a) < Row_value(same));
    FAIL();
  } catch (const Common::Not_implemented_exception& e) {
    EXPECT_STREQ("Sorting rows values by geometries not implemented", e.message());
  }
}

TEST(Row_value, lists_are_equal_element_by_element)
{
  EXPECT_TRUE(vectors_are_equal(std::vector<std::string>{"a", "b"}, {"a", "b"}));
  EXPECT_FALSE(vectors_are_equal(std::vector<std::string>{"a"}, {"a", "b"}));
  EXPECT_FALSE(vectors_are_equal(std::vector<std::string>{"a", "B"}, {"a", "b"}));
  // A NaN element makes two lists unequal, as it makes two values unequal.
  using Pair = std::pair<Row_value, std::string>;
  EXPECT_TRUE(vectors_are_equal(std::vector<Pair>{{Row_value(1), "x"}}, {{Row_value(1), "x"}}));
  EXPECT_FALSE(vectors_are_equal(std::vector<Pair>{{Row_value(not_a_number), "x"}},
                                 {{Row_value(not_a_number), "x"}}));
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
