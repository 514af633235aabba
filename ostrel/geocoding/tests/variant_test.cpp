// The engine's tagged value: the conversion table (texts read against an
// independent prefix model and the C library), unit names, change_type,
// copies sharing or copying payloads, and the failed casts.
#include "geocoding/variant.h"

#include "common/string_utils.h"
#include "geometry/point.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Decodes UTF-8 with the project's own converter, so the tests below read non-ASCII bytes as whole
// characters.
std::wstring wide(const std::string& utf8)
{
  std::wstring out;
  Common::String_utils::string_to_wstring(utf8, out);
  return out;
}

// One row of the data file: the raw bytes of a text and what each cast of a Variant holding it
// must give.
struct Text_case {
  std::string utf8;
  std::int32_t as_int;
  double as_double;
  bool as_bool;
};

std::vector<Text_case> load_text_cases()
{
  // Written by tests/tools/variant_text_conversions.py.
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/variant_text_conversions.txt");
  // A file that cannot be opened leaves this list empty without an error here; the fixture test
  // below turns that into a failure.
  std::vector<Text_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string hex, as_int, as_double, as_bool;
    fields >> hex >> as_int >> as_double >> as_bool;
    Text_case c;
    // "-" stands for the empty text, since >> cannot deliver an empty field. Otherwise two hex
    // digits make a byte, so "2037" is a space followed by 7; hex keeps spaces inside a text from
    // splitting the line.
    if (hex != "-")
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        c.utf8.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    c.as_int = static_cast<std::int32_t>(std::stol(as_int));
    c.as_double = std::strtod(as_double.c_str(), nullptr);
    c.as_bool = as_bool == "1";
    cases.push_back(c);
  }
  return cases;
}

// Bytes outside printable ASCII are escaped: test names must stay one line.
void PrintTo(const Text_case& c, std::ostream* os)
{
  static const char digits[] = "0123456789abcdef";
  *os << '"';
  // Bytes are taken as unsigned: a negative char would fail the range test and give a negative
  // index into digits.
  for (unsigned char b : c.utf8) {
    // The backslash is escaped too, so a "\x" in the output can only start an escaped byte. The
    // byte 0xc3 prints as "\xc3", from digits[12] and digits[3].
    if (b >= 0x20 && b < 0x7f && b != '\\')
      *os << static_cast<char>(b);
    else
      *os << "\\x" << digits[b >> 4] << digits[b & 15];
  }
  *os << '"';
}

// Each row becomes a test of its own, so one failing text does not hide the others.
class Variant_text_reading : public ::testing::TestWithParam<Text_case> {};

TEST_P(Variant_text_reading, matches_the_prefix_model_and_the_c_library)
{
  const Text_case& c = GetParam();
  const std::wstring text = wide(c.utf8);
  const Variant v(text);
  EXPECT_EQ(c.as_int, static_cast<std::int32_t>(v));
  // EXPECT_DOUBLE_EQ accepts results within four units in the last place, so the two readers need
  // not agree to the last bit.
  EXPECT_DOUBLE_EQ(c.as_double, static_cast<double>(v));
  EXPECT_EQ(c.as_bool, static_cast<bool>(v));
  EXPECT_EQ(text, static_cast<std::wstring>(v));

  // The C library under the "C" locale reads the same prefixes; its long is
  // 64 bits here and saturates the same way.
  const long library_int = std::wcstol(text.c_str(), nullptr, 10);
  // The library's 64-bit result is cut to its low 32 bits, so integers read from text wrap:
  // "4294967297" gives 1, and a text saturated at the largest long gives -1. Reals are clamped
  // instead, as the scalar cases show.
  EXPECT_EQ(static_cast<std::int32_t>(static_cast<std::uint32_t>(library_int)),
            static_cast<std::int32_t>(v));
  EXPECT_DOUBLE_EQ(std::wcstod(text.c_str(), nullptr), static_cast<double>(v));
}

// The rows are loaded while the tests are being registered, before any test body runs, so a
// missing file cannot be reported from here.
INSTANTIATE_TEST_SUITE_P(Texts, Variant_text_reading, ::testing::ValuesIn(load_text_cases()));

TEST(Variant_text_reading_fixture, is_present)
{
  EXPECT_GT(load_text_cases().size(), 30u);
}

// as_text has to be ASCII, because the test also narrows it character by character to compare it
// with utf8_text().
struct Scalar_case {
  const char* name;
  Variant value;
  bool as_bool;
  std::int32_t as_int;
  double as_double;
  const wchar_t* as_text;
};

TEST(Variant_conversions, scalar_kinds)
{
  // Numbers read as true only above zero, so -1 and -0.9 are false. Reals lose their fraction
  // toward zero on the way to an integer (0.9 and -0.9 both give 0) and stop at the 32-bit limits
  // (3e9 gives INT32_MAX). Their text has six significant digits, so 1234567 becomes 1.23457e+06.
  const Scalar_case cases[] = {
      {"empty", Variant(), false, 0, 0.0, L""},
      {"true", Variant(true), true, 1, 1.0, L"true"},
      {"false", Variant(false), false, 0, 0.0, L"false"},
      {"int 7", Variant(7), true, 7, 7.0, L"7"},
      {"int 0", Variant(0), false, 0, 0.0, L"0"},
      {"int -1", Variant(-1), false, -1, -1.0, L"-1"},
      {"real 0.9", Variant(0.9), true, 0, 0.9, L"0.9"},
      {"real -0.9", Variant(-0.9), false, 0, -0.9, L"-0.9"},
      {"real 2.5", Variant(2.5), true, 2, 2.5, L"2.5"},
      {"real 1234567", Variant(1234567.0), true, 1234567, 1234567.0, L"1.23457e+06"},
      {"real 0.0001", Variant(0.0001), true, 0, 0.0001, L"0.0001"},
      {"real 1e-5", Variant(1e-5), true, 0, 1e-5, L"1e-05"},
      {"real 3e9", Variant(3e9), true, INT32_MAX, 3e9, L"3e+09"},
      {"real -3e9", Variant(-3e9), false, INT32_MIN, -3e9, L"-3e+09"},
  };
  for (const Scalar_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.as_bool, static_cast<bool>(c.value));
    EXPECT_EQ(c.as_int, static_cast<std::int32_t>(c.value));
    EXPECT_DOUBLE_EQ(c.as_double, static_cast<double>(c.value));
    EXPECT_EQ(std::wstring(c.as_text), static_cast<std::wstring>(c.value));
    const std::wstring wide(c.as_text);
    EXPECT_EQ(std::string(wide.begin(), wide.end()), c.value.utf8_text());
  }
  // Covers characters of two and three UTF-8 bytes. The expected literal is split because a hex
  // escape takes in as many hex digits as follow: unsplit, the "e" would join "\x9f".
  EXPECT_EQ(Variant(std::wstring(L"Stra\u00dfe \u6771")).utf8_text(), "Stra\xc3\x9f"
                                                                      "e \xe6\x9d\xb1");
}

TEST(Variant_conversions, real_text_rounds_to_six_digits_as_the_c_library)
{
  // The C library's "%g" rounds the exact binary value, ties to even.
  // Values sit at rounding edges (a 5 after the sixth digit, carries into
  // a new digit, the fixed and scientific boundaries), and at random over
  // the whole range of magnitudes.
  const auto c_library = [](double v) {
    // "%g" writes at most six digits, a sign, a point and an exponent, far below 64 characters. It
    // follows the C numeric locale, so the reference holds only while that uses a decimal point.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", v);
    return std::string(buffer);
  };
  // Examples: 1234565 is an exact tie and goes to the even digit, 1.23456e+06, while 1234575 goes
  // up to 1.23458e+06. 999999.5 carries into a seventh digit and so switches to the scientific
  // form, 1e+06.
  std::vector<double> values{1234565.0,
                             1234575.0,
                             0.1234565,
                             2.5e-5,
                             9.999995,
                             9.9999949999,
                             999999.5,
                             999999.4999,
                             99999.95,
                             0.0001,
                             0.000099999995,
                             1e-4,
                             123456.0,
                             1234567.0,
                             100000.0,
                             1e6,
                             1e15,
                             1e16,
                             0.3,
                             1.0 / 3.0,
                             -2.5,
                             -0.000123456789,
                             5e-324,
                             2.2250738585072014e-308,
                             1.7976931348623157e308,
                             87.654,
                             0.87654 * 100.0,
                             12.5,
                             -138.7072,
                             9.9999951,
                             999999.51,
                             99999.951,
                             0.000099999951,
                             -9.99999500001e10};
  // The fixed seed gives the same values on each run with the same standard library, so a mismatch
  // can be reproduced.
  std::mt19937_64 random(142);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // The range goes a little past what a double holds, to reach subnormal values at the low end and
  // the largest ones at the high end.
  std::uniform_int_distribution<int> exponent(-310, 310);
  for (int i = 0; i < 200000; ++i) {
    const double v = mantissa(random) * std::pow(10.0, exponent(random)) * (i % 2 ? -1.0 : 1.0);
    // Near exponent 310 the product overflows to infinity; those values are dropped, since only
    // finite reals are compared here.
    if (std::isfinite(v))
      values.push_back(v);
  }
  // Six-digit values and the halves between them, where ties are most
  // likely.
  for (int i = 0; i < 20000; ++i)
    values.push_back((100000 + i * 43 + 0.5) * std::pow(10.0, i % 13 - 8));
  // Each mismatch is counted but only the first ten are printed, so a systematic error does not
  // flood the log and the final check still sees the full number.
  int mismatches = 0;
  for (const double v : values) {
    const std::string got = Variant(v).utf8_text();
    if (got != c_library(v) && ++mismatches <= 10)
      ADD_FAILURE() << v << ": " << got << " vs " << c_library(v);
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(static_cast<std::wstring>(Variant(-0.25)), L"-0.25");
}

TEST(Variant_conversions, real_text_ignores_the_global_locale)
{
  // With a null name setlocale only reports the current setting. A later call may overwrite the
  // returned string, so it is copied before the locale is changed.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  // A locale with a decimal comma, where one is installed.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
    GTEST_SKIP() << "no de_DE locale";
  // setlocale above switches the C functions, and this switches the locale that newly made C++
  // streams take, so a conversion built on either would show the comma.
  std::locale::global(std::locale(std::locale::classic(), "de_DE.UTF-8", std::locale::numeric));
  // Both results are taken under the comma locale but checked after it is undone, so the checks
  // and their messages run under the restored settings.
  const std::wstring text = static_cast<std::wstring>(Variant(2.5));
  const double read = static_cast<double>(Variant(L"2.5"));
  // This comes before the setlocale call: making the classic locale global also resets the C
  // locale, which would wipe out a saved setting restored earlier.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(L"2.5", text);
  EXPECT_EQ(2.5, read);
}

TEST(Variant_conversions, pointer_and_array_kinds_throw_and_stay_unchanged)
{
  // Two of the pointers are null on purpose: the kind decides that a cast throws, not whether
  // there is an object behind it. An array of one integer is not read as that integer either.
  const Variant values[] = {
      Variant(std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>())),
      Variant(std::shared_ptr<Geometry::Spatial_reference>()),
      Variant(std::shared_ptr<Candidate>()),
      Variant(std::vector<Variant>{Variant(1)}),
  };
  for (const Variant& v : values) {
    SCOPED_TRACE(static_cast<int>(v.type()));
    EXPECT_THROW((void)static_cast<bool>(v), std::runtime_error);
    EXPECT_THROW((void)static_cast<std::int32_t>(v), std::runtime_error);
    EXPECT_THROW((void)static_cast<double>(v), std::runtime_error);
    EXPECT_THROW((void)static_cast<std::wstring>(v), std::runtime_error);
    EXPECT_THROW((void)v.utf8_text(), std::runtime_error);
    // The unit cast is the exception: for these kinds it gives the default unit and does not
    // throw.
    EXPECT_EQ(Unit_type::reference_data_units, static_cast<Unit_type>(v));
    // The change is tried on a copy, which must keep its kind after the failure.
    Variant changed(v);
    EXPECT_THROW(changed.change_type(Variant_type::integer), std::runtime_error);
    EXPECT_EQ(v.type(), changed.type());
  }
  try {
    (void)static_cast<int>(values[3]);
  } catch (const std::runtime_error& e) {
    // That the cast throws is asserted in the loop above; this pins the text of the message.
    EXPECT_STREQ("Variant casting issue", e.what());
  }
}

TEST(Variant_conversions, payload_reads_of_another_kind_throw)
{
  const Variant number(3);
  EXPECT_THROW(number.get_geometry(), std::runtime_error);
  EXPECT_THROW(number.get_spatial_reference(), std::runtime_error);
  EXPECT_THROW(number.get_candidate(), std::runtime_error);
  EXPECT_THROW(number.get_array(), std::runtime_error);
  EXPECT_THROW(s_null.get_geometry(), std::runtime_error);
  // s_null is used as a shared constant, so the refused read must leave it empty.
  EXPECT_EQ(Variant_type::empty, s_null.type());
}

// A name must match in full apart from case: spaces around it, a leading number or the singular
// "meter" give reference_data_units. An unknown name is therefore not an error, and it cannot be
// told from the default written out.
TEST(Variant_units, names_read_whole_and_without_case)
{
  const struct {
    const wchar_t* text;
    Unit_type unit;
  } cases[] = {
      {L"meters", Unit_type::meters},
      {L"METERS", Unit_type::meters},
      {L"Meters", Unit_type::meters},
      {L" meters", Unit_type::reference_data_units},
      {L"3 meters", Unit_type::reference_data_units},
      {L"meters ", Unit_type::reference_data_units},
      {L"meter", Unit_type::reference_data_units},
      {L"ReferenceDataUnits", Unit_type::reference_data_units},
      {L"Inches", Unit_type::inches},
      {L"points", Unit_type::points},
      {L"feet", Unit_type::feet},
      {L"yards", Unit_type::yards},
      {L"miles", Unit_type::miles},
      {L"nauticalmiles", Unit_type::nautical_miles},
      {L"Millimeters", Unit_type::millimeters},
      {L"Centimeters", Unit_type::centimeters},
      {L"kilometers", Unit_type::kilometers},
      {L"DECIMALDEGREES", Unit_type::decimal_degrees},
      {L"decimeters", Unit_type::decimeters},
      {L"", Unit_type::reference_data_units},
  };
  for (const auto& c : cases) {
    // The narrow copy serves only the failure message, which goes to a narrow stream.
    std::string name;
    Common::String_utils::wstring_to_string(c.text, name);
    EXPECT_EQ(c.unit, static_cast<Unit_type>(Variant(c.text))) << '"' << name << '"';
  }
  // An integer is not a unit name and gets the default as well.
  EXPECT_EQ(Unit_type::reference_data_units, static_cast<Unit_type>(Variant(9)));
}

TEST(Variant_change_type, converts_in_place_by_the_table)
{
  // Each conversion starts from the result of the one before, so losses add up: "42.7" becomes
  // 42.7, then 42, then true, and ends as the text "true", not "42.7".
  Variant v(L"42.7");
  v.change_type(Variant_type::real);
  EXPECT_EQ(Variant_type::real, v.type());
  EXPECT_DOUBLE_EQ(42.7, static_cast<double>(v));
  v.change_type(Variant_type::integer);
  EXPECT_EQ(42, static_cast<int>(v));
  v.change_type(Variant_type::boolean);
  EXPECT_TRUE(static_cast<bool>(v));
  v.change_type(Variant_type::text);
  EXPECT_EQ(L"true", static_cast<std::wstring>(v));
  // Changing to the kind the value already has must leave it as it is.
  v.change_type(Variant_type::text);
  EXPECT_EQ(L"true", static_cast<std::wstring>(v));
}

TEST(Variant_change_type, array_wraps_the_old_value)
{
  // The old value becomes the only element and keeps its kind; it is not turned into text or
  // copied apart.
  Variant five(5);
  five.change_type(Variant_type::array);
  ASSERT_EQ(Variant_type::array, five.type());
  ASSERT_EQ(1u, five.get_array().size());
  EXPECT_EQ(Variant_type::integer, five.get_array()[0].type());
  EXPECT_EQ(5, static_cast<int>(five.get_array()[0]));

  // An empty value gives an array of no elements, not an array holding one empty value.
  Variant nothing;
  nothing.change_type(Variant_type::array);
  EXPECT_TRUE(nothing.get_array().empty());
}

TEST(Variant_change_type, pointer_kinds_drop_the_old_value)
{
  auto point = std::make_shared<Geometry::Point>();
  Variant v{std::shared_ptr<Geometry::Geometry>(point)};
  // The two owners are the local pointer and v; the temporary used to build v is already gone.
  EXPECT_EQ(2, point.use_count());
  v.change_type(Variant_type::candidate);
  EXPECT_EQ(Variant_type::candidate, v.type());
  // Nothing can be converted into a pointer kind, so the new payload is null, while the old
  // geometry is released, as the count of one shows.
  EXPECT_EQ(nullptr, v.get_candidate());
  EXPECT_EQ(1, point.use_count());
  v.change_type(Variant_type::spatial_reference);
  EXPECT_EQ(nullptr, v.get_spatial_reference());
}

TEST(Variant_copies, share_pointers_and_copy_texts_and_arrays)
{
  auto point = std::make_shared<Geometry::Point>();
  const Variant geometry{std::shared_ptr<Geometry::Geometry>(point)};
  Variant copy = geometry;
  // A copied geometry is the same object, so a change made through one Variant would be seen
  // through the other.
  EXPECT_EQ(point.get(), copy.get_geometry().get());

  Variant array(std::vector<Variant>{Variant(L"a"), Variant(2)});
  Variant array_copy = array;
  // The original gives up its array here; the copy must still have both elements because it holds
  // its own.
  array = Variant(1);
  ASSERT_EQ(2u, array_copy.get_array().size());
  EXPECT_EQ(L"a", static_cast<std::wstring>(array_copy.get_array()[0]));

  // Assigning an element of its own array to the array.
  Variant nested(std::vector<Variant>{Variant(L"inner")});
  // The source lives inside the array that the assignment replaces, so its value has to be taken
  // before the old array is freed.
  nested = nested.get_array()[0];
  EXPECT_EQ(L"inner", static_cast<std::wstring>(nested));

  Variant self(L"same");
  const Variant& alias = self;
  // Self-assignment must not release the text before copying it.
  self = alias;
  EXPECT_EQ(L"same", static_cast<std::wstring>(self));
}

TEST(Variant_copies, assignment_releases_the_previous_payload)
{
  auto point = std::make_shared<Geometry::Point>();
  Variant v{std::shared_ptr<Geometry::Geometry>(point)};
  v = Variant(3);
  // Only the local pointer is left: replacing a geometry by an integer has to drop its reference.
  EXPECT_EQ(1, point.use_count());
  Variant moved(std::move(v));
  EXPECT_EQ(3, static_cast<int>(moved));
}

// One value of each of seven kinds (0 empty … 6 an array), the geometry
// kind holding the given point, for tests that go over every pair of kinds.
Variant value_of_kind(int kind, const std::shared_ptr<Geometry::Point>& point)
{
  switch (kind) {
  case 0:
    return Variant();
  case 1:
    return Variant(true);
  case 2:
    return Variant(std::int32_t{7});
  case 3:
    return Variant(2.5);
  case 4:
    // Long enough to be allocated, so moves and copies deal with a heap buffer and not only with
    // characters stored inside the string object.
    return Variant(L"a text longer than the short-string buffer");
  case 5:
    return Variant(std::shared_ptr<Geometry::Geometry>(point));
  default:
    return Variant(std::vector<Variant>{Variant(L"element"), Variant(std::int32_t{1})});
  }
}

// Every kind moved over every kind: the new value reads as itself and the
// old payload is let go (geometries counted), including an array moved
// one of its own elements.
TEST(Variant_copies, moves_over_every_kind_take_the_new_value_and_drop_the_old)
{
  auto point = std::make_shared<Geometry::Point>();
  const auto make = [&point](int kind) { return value_of_kind(kind, point); };
  for (int from = 0; from < 7; ++from)
    for (int to = 0; to < 7; ++to) {
      Variant v = make(from);
      Variant w = make(to);
      // The kind is noted before the move, since w is not to be relied on afterwards.
      const Variant_type want = w.type();
      v = std::move(w);
      EXPECT_EQ(want, v.type()) << from << " <- " << to;
      if (to == 4) {
        EXPECT_EQ(L"a text longer than the short-string buffer", v.get_text());
      } else if (to == 2) {
        EXPECT_EQ(7, static_cast<int>(v));
      } else if (to == 6) {
        EXPECT_EQ(L"element", static_cast<std::wstring>(v.get_array()[0]));
      }
      // With a geometry moved in, the owners are point and v, so the count of two also shows that
      // w let go of its share. For another new kind, one owner remains even if v held the geometry
      // before.
      EXPECT_EQ(to == 5 ? 2 : 1, point.use_count()) << from << " <- " << to;
    }
  Variant nested(std::vector<Variant>{Variant(L"inner text, long enough to be allocated")});
  // get_array() gives const access, and a const element would be copied even through std::move.
  // The cast makes this a real move from an element whose array is freed by the same assignment.
  nested = std::move(const_cast<Variant&>(nested.get_array()[0]));
  EXPECT_EQ(L"inner text, long enough to be allocated", nested.get_text());
}

// Every kind copied over every kind: the copy reads as its source, the
// source is unchanged and the old payload is let go; a text copied over a
// text, and an array over one of its own elements, included.
TEST(Variant_copies, copies_over_every_kind_take_the_new_value_and_drop_the_old)
{
  auto point = std::make_shared<Geometry::Point>();
  const auto make = [&point](int kind) { return value_of_kind(kind, point); };
  for (int from = 0; from < 7; ++from)
    for (int to = 0; to < 7; ++to) {
      SCOPED_TRACE(std::to_string(from) + " <- " + std::to_string(to));
      Variant v = make(from);
      const Variant w = make(to);
      v = w;
      EXPECT_TRUE(v == w);
      // The comparison value is temporary and gone by the end of this statement, so its share of
      // the point does not enter the count below.
      EXPECT_TRUE(w == make(to)) << "the source changed";
      // Unlike after a move, the source keeps its share: point, v and w make three. For other
      // kinds the count of one shows that the old geometry in v was released.
      EXPECT_EQ(to == 5 ? 3 : 1, point.use_count());
    }
  Variant nested(std::vector<Variant>{Variant(L"inner text, long enough to be allocated")});
  nested = nested.get_array()[0];
  EXPECT_EQ(L"inner text, long enough to be allocated", nested.get_text());
}

// The in-place setters (and clear) over every kind: the value equals the
// one built by the constructor, and the old payload is let go.
TEST(Variant_in_place, setters_over_every_kind_equal_a_new_value_and_drop_the_old)
{
  auto point = std::make_shared<Geometry::Point>();
  // The array kind holds the point too, so that letting it go is counted.
  const auto make = [&point](int kind) {
    if (kind < 6)
      return value_of_kind(kind, point);
    return Variant(
        std::vector<Variant>{Variant(std::shared_ptr<Geometry::Geometry>(point)), Variant(L"e")});
  };
  const std::wstring long_text = L"another text, also beyond the short-string buffer";
  const struct {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the text they
    // need comes as the second argument.
    void (*set)(Variant&, const std::wstring&);
    Variant want;
  } setters[] = {
      {"boolean", [](Variant& v, const std::wstring&) { v.set_boolean(false); }, Variant(false)},
      {"integer", [](Variant& v, const std::wstring&) { v.set_integer(-5); },
       Variant(std::int32_t{-5})},
      {"real", [](Variant& v, const std::wstring&) { v.set_real(-0.25); }, Variant(-0.25)},
      {"clear", [](Variant& v, const std::wstring&) { v.clear(); }, Variant()},
      {"text", [](Variant& v, const std::wstring& t) { v.set_text(t); }, Variant(long_text)},
      {"characters", [](Variant& v, const std::wstring& t) { v.set_text(t.data(), 3); },
       Variant(L"ano")},
      {"read text",
       [](Variant& v, const std::wstring& t) {
         EXPECT_TRUE(v.read_text([&t](std::wstring& out) {
           out = t;
           return true;
         }));
       },
       Variant(long_text)},
  };
  // Seven setters over seven starting kinds, 49 combinations, each on a fresh value so that no
  // setter sees the result of another.
  for (const auto& setter : setters)
    for (int from = 0; from < 7; ++from) {
      SCOPED_TRACE(std::string(setter.name) + " over kind " + std::to_string(from));
      Variant v = make(from);
      setter.set(v, long_text);
      EXPECT_TRUE(v == setter.want);
      // No expected value holds the point, so any count above one means the old geometry, alone or
      // inside the array, was kept.
      EXPECT_EQ(1, point.use_count());
      // The value goes on behaving as a fresh one: copied, moved over and
      // converted.
      Variant copy(v);
      EXPECT_TRUE(copy == setter.want);
      // Assigning a long text puts a new payload over whatever the setter left, which would go
      // wrong if the kind and the stored value did not match.
      copy = make(4);
      EXPECT_EQ(L"a text longer than the short-string buffer", static_cast<std::wstring>(copy));
    }
}

TEST(Variant_in_place, texts_taken_from_the_value_itself)
{
  Variant nested(std::vector<Variant>{Variant(L"inner text, long enough to be allocated")});
  // A reference into the array that set_text() is about to replace. The characters must be copied
  // before the array goes, and inner must not be used after the call.
  const std::wstring& inner = nested.get_array()[0].get_text();
  nested.set_text(inner.data(), inner.size());
  EXPECT_EQ(L"inner text, long enough to be allocated", nested.get_text());
  Variant text(L"a text that refers to itself when it is set again");
  // Source and destination are the same string: from offset 2 of "a text that ...", four
  // characters give "text".
  text.set_text(text.get_text().data() + 2, 4);
  EXPECT_EQ(L"text", text.get_text());
}

TEST(Variant_in_place, a_failed_read_leaves_other_kinds_as_they_were)
{
  auto point = std::make_shared<Geometry::Point>();
  // A reader that fails without writing. It also checks that it is given an empty buffer, which is
  // the state read_text() promises to readers in these cases.
  const auto fails = [](std::wstring& out) {
    EXPECT_TRUE(out.empty()) << "the reader was handed a used buffer";
    return false;
  };
  for (Variant v : {Variant(), Variant(true), Variant(std::int32_t{3}), Variant(1.5),
                    Variant(std::shared_ptr<Geometry::Geometry>(point))}) {
    // The copy shares the geometry, so comparing with it shows that v still holds the same value
    // and not merely the same kind.
    const Variant before = v;
    EXPECT_FALSE(v.read_text(fails));
    EXPECT_TRUE(v == before);
    // A later read into the same value still starts from an empty buffer.
    EXPECT_FALSE(v.read_text(fails));
  }
  Variant scalar(std::int32_t{3});
  // Here the reader writes before it fails; the integer must survive, and the characters written
  // must not reach a later read.
  EXPECT_FALSE(scalar.read_text([](std::wstring& out) {
    out = L"partly written";
    return false;
  }));
  EXPECT_EQ(Variant_type::integer, scalar.type());
  // This reader writes nothing and succeeds only if its buffer is empty, so a true result shows
  // that "partly written" is gone. The value then becomes an empty text, which is still the text
  // kind and not empty.
  EXPECT_TRUE(scalar.read_text([](std::wstring& out) { return out.empty(); }));
  EXPECT_EQ(L"", scalar.get_text()) << "a failed read left characters behind";
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
