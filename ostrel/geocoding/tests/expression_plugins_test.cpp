// The expression plugins: the numeric and logical folds over a table of
// mixed parameter lists (expected results from an independent model),
// OpNot, the IgnoreSpaces setting, the numeric reading of values, and the
// guards on integer overflow and division by zero.
#include "engine/plugins/expression_plugins.h"
#include "engine/plugins/numeric_value.h"

#include "common/exception.h"
#include "geocoding/property_set.h"
#include "geometry/point.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Parameters held as plain values; counts how often each is evaluated.
class Value_list final : public Value_buffer {
public:
  explicit Value_list(std::vector<Variant> values) : values_(std::move(values)) {}
  std::uint32_t size() const override { return static_cast<std::uint32_t>(values_.size()); }
  // Succeeds for each index in the list; at() throws for one past the end, so a fold that reads
  // too far fails visibly.
  bool get_value(std::uint32_t index, Variant& out) override
  {
    ++evaluations;
    out = values_.at(index);
    return true;
  }
  const Variant& get_value_ex(std::uint32_t index) const override { return values_.at(index); }
  // Only get_value raises this count; reads through get_value_ex leave it alone.
  int evaluations = 0;

private:
  std::vector<Variant> values_;
};

// The name must be one of the eight below, as there is no fallback plugin. The plugin is returned
// already initialized, with no field map entries.
std::unique_ptr<Plugin_method> make_plugin(const std::string& name, bool ignore_spaces = true)
{
  std::unique_ptr<Plugin_method> plugin;
  if (name == "OpAdd")
    plugin = std::make_unique<Plugin_op_add>();
  else if (name == "OpSubtract")
    plugin = std::make_unique<Plugin_op_sub>();
  else if (name == "OpMultiply")
    plugin = std::make_unique<Plugin_op_mul>();
  else if (name == "OpDivide")
    plugin = std::make_unique<Plugin_op_div>();
  else if (name == "OpAnd")
    plugin = std::make_unique<Plugin_op_and>();
  else if (name == "OpOr")
    plugin = std::make_unique<Plugin_op_or>();
  else if (name == "OpXor")
    plugin = std::make_unique<Plugin_op_xor>();
  else if (name == "OpNot")
    plugin = std::make_unique<Plugin_op_not>();
  Property_set_impl properties;
  // The property is set only to switch the behaviour off, so the other calls also show that spaces
  // are ignored by default.
  if (!ignore_spaces)
    properties.set_property("IgnoreSpaces", Variant(false));
  plugin->initialize(properties, nullptr, Plugin_field_map());
  return plugin;
}

// The first character picks the type, the second is a separator that is skipped, and the rest is
// the value: "i:42" gives the integer 42 and "b:1" gives true. A lone "e" is the empty value.
// Other kinds become text, widened byte by byte, which suits ASCII only.
Variant decode(const std::string& item)
{
  if (item == "e")
    return Variant();
  const std::string value = item.substr(2);
  switch (item[0]) {
  case 'b':
    return Variant(value == "1");
  case 'i':
    return Variant(static_cast<std::int32_t>(std::stol(value)));
  case 'd':
    return Variant(std::strtod(value.c_str(), nullptr));
  default:
    return Variant(std::wstring(value.begin(), value.end()));
  }
}

std::vector<Variant> decode_list(const std::string& text)
{
  std::vector<Variant> out;
  // An empty text means no parameters at all, which differs from "e", one parameter that is empty.
  if (text.empty())
    return out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(';', start);
    // For the last item end is npos, and the length npos - start still reaches past the text, so
    // substr takes all that remains.
    out.push_back(decode(text.substr(start, end - start)));
    if (end == std::string::npos)
      return out;
    start = end + 1;
  }
}

// Uses a new plugin and list per call, so nothing carries over between cases. If the fold throws,
// the partial result is lost with this frame; a test that wants to see it must call the plugin
// itself.
Variant calculate(const std::string& name, std::vector<Variant> params, bool ignore_spaces = true)
{
  Value_list list(std::move(params));
  Variant result;
  make_plugin(name, ignore_spaces)->calculate(&list, nullptr, result);
  return result;
}

// True only for an internal error with an empty message from the geocoding component. A call that
// returns normally gives false, and other exception types pass through to fail the test.
bool is_internal_error(const std::function<void()>& call)
{
  try {
    call();
  } catch (const Common::Internal_error_exception& e) {
    return std::string(e.message()).empty() && e.component() == Common::component_geocoding;
  }
  return false;
}

TEST(Expression_plugins, folds_match_the_independent_model)
{
  // Written by tests/tools/expression_fold_cases.py.
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/expression_fold_cases.txt");
  ASSERT_TRUE(in);
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    SCOPED_TRACE(line);
    // The name ends at the first bar and the expected result starts after the last, so a bar
    // inside a parameter text does no harm. "OpAdd|i:1;i:2|i:3" splits into the name, two integers
    // and the result 3.
    const std::size_t bar1 = line.find('|');
    const std::size_t bar2 = line.rfind('|');
    const std::string name = line.substr(0, bar1);
    const std::vector<Variant> params = decode_list(line.substr(bar1 + 1, bar2 - bar1 - 1));
    const std::string expected = line.substr(bar2 + 1);
    ++cases;
    if (expected == "error") {
      EXPECT_TRUE(is_internal_error([&] { calculate(name, params); }));
      continue;
    }
    const Variant result = calculate(name, params);
    const Variant want = decode(expected);
    // Types are compared first, since the integer 3 and the real 3.0 would pass as equal by value.
    ASSERT_EQ(result.type(), want.type());
    if (want.type() == Variant_type::real) {
      const double w = static_cast<double>(want);
      const double r = static_cast<double>(result);
      // NaN is unequal even to itself and needs its own check.
      if (std::isnan(w))
        EXPECT_TRUE(std::isnan(r));
      else
        EXPECT_EQ(r, w);
    } else {
      // The text form serves all the kinds that are not real.
      EXPECT_EQ(static_cast<std::wstring>(result), static_cast<std::wstring>(want));
    }
  }
  // Without a minimum, an empty or shortened data file would pass with little or nothing checked.
  EXPECT_GT(cases, 200);
}

TEST(Expression_plugins, logical_folds_evaluate_every_parameter)
{
  Value_list list({Variant(false), Variant(true), Variant(L"x")});
  Variant result;
  make_plugin("OpAnd")->calculate(&list, nullptr, result);
  EXPECT_FALSE(static_cast<bool>(result));
  // The first value already settles the result as false, yet all three are read: the fold does not
  // stop early.
  EXPECT_EQ(list.evaluations, 3);
}

TEST(Expression_plugins, ignore_spaces_decides_whether_a_blank_text_is_true)
{
  // The integer 1 is true, so OpAnd depends on the blank text alone: false when its spaces are
  // ignored, true when they count as content.
  const std::vector<Variant> params{Variant(std::int32_t{1}), Variant(L"  ")};
  EXPECT_FALSE(static_cast<bool>(calculate("OpAnd", params)));
  EXPECT_TRUE(static_cast<bool>(calculate("OpAnd", params, false)));
  EXPECT_TRUE(static_cast<bool>(calculate("OpNot", {Variant(L" \t")})));
  EXPECT_FALSE(static_cast<bool>(calculate("OpNot", {Variant(L" \t")}, false)));
}

TEST(Expression_plugins, op_not_negates_one_truth_value)
{
  // A number is true only above zero, so -5 and -0.5 negate to true just as 0 does, while 0.0001
  // negates to false. The empty value and the empty text are false.
  const struct {
    Variant value;
    bool expected;
  } cases[] = {
      {Variant(), true},
      {Variant(false), true},
      {Variant(true), false},
      {Variant(std::int32_t{0}), true},
      {Variant(std::int32_t{-5}), true},
      {Variant(std::int32_t{3}), false},
      {Variant(0.0001), false},
      {Variant(-0.5), true},
      {Variant(L""), true},
      {Variant(L"a"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<std::wstring>(c.value));
    const Variant result = calculate("OpNot", {c.value});
    ASSERT_EQ(result.type(), Variant_type::boolean);
    EXPECT_EQ(static_cast<bool>(result), c.expected);
  }
}

TEST(Expression_plugins, op_not_needs_exactly_one_parameter)
{
  EXPECT_TRUE(is_internal_error([] { calculate("OpNot", {Variant(true), Variant(true)}); }));
  EXPECT_TRUE(is_internal_error([] { calculate("OpNot", {}); }));
}

TEST(Expression_plugins, a_geometry_has_no_truth_value_but_counts_as_zero_in_sums)
{
  const Variant point(
      std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(1.0, 2.0)));
  try {
    // The leading true does not spare the point from being read, so the cast error still comes.
    calculate("OpOr", {Variant(true), point});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Variant casting issue");
  }
  // The point adds an integer zero, so the sum 0 + 4 keeps the integer type.
  const Variant sum = calculate("OpAdd", {point, Variant(std::int32_t{4})});
  ASSERT_EQ(sum.type(), Variant_type::integer);
  EXPECT_EQ(static_cast<std::int32_t>(sum), 4);
}

TEST(Expression_plugins, a_failed_fold_keeps_what_it_had_written)
{
  // The plugin is called directly so that result outlives the exception. The fold has stored its
  // first operand, 6, before the zero divisor makes it throw.
  Value_list list({Variant(std::int32_t{6}), Variant(std::int32_t{0})});
  Variant result;
  EXPECT_TRUE(
      is_internal_error([&] { make_plugin("OpDivide")->calculate(&list, nullptr, result); }));
  ASSERT_EQ(result.type(), Variant_type::integer);
  EXPECT_EQ(static_cast<std::int32_t>(result), 6);
}

TEST(Numeric_value, texts_read_as_numbers_only_when_whole)
{
  // A failed strict reading leaves the text, while the lenient one turns the same "4 2" into the
  // integer 0. A point or exponent makes a real, even for 1e3. Whole numbers beyond 32 bits stop
  // at the nearest limit: 2147483648 reads as 2147483647.
  const struct {
    const wchar_t* text;
    bool strict;
    bool ok;
    Variant_type type;
    double value;
  } cases[] = {
      {L"  42  ", true, true, Variant_type::integer, 42},
      {L"4 2", true, false, Variant_type::text, 0},
      {L"4 2", false, true, Variant_type::integer, 0},
      {L"1e3", true, true, Variant_type::real, 1000.0},
      {L"-17", true, true, Variant_type::integer, -17},
      {L"+.5", true, true, Variant_type::real, 0.5},
      {L"", true, false, Variant_type::text, 0},
      {L"\t", false, true, Variant_type::integer, 0},
      {L"2147483648", true, true, Variant_type::integer, 2147483647.0},
      {L"-99999999999", true, true, Variant_type::integer, -2147483648.0},
      {L"12abc", true, false, Variant_type::text, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.text) + (c.strict ? L" strict" : L""));
    Variant v(c.text);
    EXPECT_EQ(to_numeric(v, c.strict), c.ok);
    ASSERT_EQ(v.type(), c.type);
    // A refused text must come back exactly as it went in, blanks included.
    if (c.type == Variant_type::text)
      EXPECT_EQ(static_cast<std::wstring>(v), c.text);
    else
      EXPECT_EQ(static_cast<double>(v), c.value);
  }
}

// Short decimal texts of every shape against the C library: strtoll for a
// whole integer (saturated to 32 bits), else strtod for a whole number.
TEST(Numeric_value, short_texts_agree_with_the_c_library)
{
  // The fixed seed makes a failing text come up again on the next run.
  std::mt19937 random(136);
  // The digits are listed four times, so 40 of the 46 characters are digits and enough of the
  // texts form numbers.
  const char alphabet[] = "0123456789012345678901234567890123456789..-+ e";
  std::uniform_int_distribution<std::size_t> length(1, 20);
  // The upper bound is inclusive: sizeof counts the terminating zero, so 47 - 2 gives 45, the last
  // usable index.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  int numbers = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (std::size_t k = length(random); k > 0; --k)
      text += alphabet[pick(random)];
    SCOPED_TRACE(text);
    // Only blanks at the ends are cut; one in the middle stays and must make the strict reading
    // fail.
    std::size_t first = text.find_first_not_of(' ');
    std::string inner = first == std::string::npos
                            ? ""
                            : text.substr(first, text.find_last_not_of(' ') - first + 1);
    Variant v(std::wstring(text.begin(), text.end()));
    const bool ok = to_numeric(v, true);
    // The fold's reading answers the number that the lenient form leaves.
    Variant lenient(std::wstring(text.begin(), text.end()));
    // Both start from the same text, one going through to_numeric and the other through
    // read_numeric; the returned number and the argument left behind must each match the lenient
    // result.
    Variant read = lenient;
    to_numeric(lenient, false);
    const Numeric_value number = read_numeric(read);
    ASSERT_TRUE(read == lenient);
    if (number.integer)
      EXPECT_TRUE(Variant(number.int_value) == lenient);
    else
      EXPECT_TRUE(Variant(number.real_value) == lenient || std::isnan(number.real_value));
    char* end = nullptr;
    const long long whole = inner.empty() ? 0 : std::strtoll(inner.c_str(), &end, 10);
    // The text is a whole integer only if strtoll stopped at its very end; "12e" or "1.5" leaves a
    // rest and goes on to strtod.
    if (!inner.empty() && end == inner.c_str() + inner.size() &&
        inner.find(' ') == std::string::npos) {
      ASSERT_TRUE(ok);
      ASSERT_EQ(Variant_type::integer, v.type());
      // Twenty digits can exceed 64 bits too; strtoll then returns its own limit, which the clamp
      // takes to the same 32-bit limit.
      EXPECT_EQ(std::clamp<long long>(whole, INT32_MIN, INT32_MAX), static_cast<std::int32_t>(v));
      ++numbers;
      continue;
    }
    const double real = inner.empty() ? 0.0 : std::strtod(inner.c_str(), &end);
    if (!inner.empty() && end == inner.c_str() + inner.size()) {
      ASSERT_TRUE(ok);
      ASSERT_EQ(Variant_type::real, v.type());
      const double got = static_cast<double>(v);
      // The sign is compared apart because -0.0 equals 0.0, and a text such as "-.0" must keep its
      // minus.
      EXPECT_TRUE(got == real && std::signbit(got) == std::signbit(real))
          << got << " against " << real;
      ++numbers;
      continue;
    }
    // Reached by texts that neither function reads whole, and by texts of blanks alone.
    EXPECT_FALSE(ok);
    EXPECT_EQ(Variant_type::text, v.type());
  }
  EXPECT_GT(numbers, 2000) << "the generator makes too few numbers to test";
}

TEST(Numeric_value, other_kinds_fail_strictly_or_count_as_zero)
{
  Variant boolean(true);
  EXPECT_FALSE(to_numeric(boolean, true));
  EXPECT_EQ(boolean.type(), Variant_type::boolean);
  EXPECT_TRUE(to_numeric(boolean, false));
  EXPECT_EQ(boolean.type(), Variant_type::integer);
  // The empty value becomes an integer even in strict mode, unlike an empty text, which strict
  // mode refuses.
  Variant empty;
  EXPECT_TRUE(to_numeric(empty, true));
  EXPECT_EQ(empty.type(), Variant_type::integer);
  Variant real(2.5);
  EXPECT_TRUE(to_numeric(real, true));
  EXPECT_EQ(static_cast<double>(real), 2.5);
}

TEST(Numeric_value, variant_to_int_keeps_the_low_32_bits_of_the_64_bit_reading)
{
  // This cast wraps where to_numeric saturates: 4294967297 is 2^32 + 1 and leaves 1, and
  // 2147483648 sets just the sign bit, giving INT32_MIN. It also accepts leading blanks and stops
  // at the first character that is no digit.
  EXPECT_EQ(static_cast<std::int32_t>(Variant(L"4294967297")), 1);
  EXPECT_EQ(static_cast<std::int32_t>(Variant(L"2147483648")), INT32_MIN);
  EXPECT_EQ(static_cast<std::int32_t>(Variant(L"  12x")), 12);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
