// Variant kinds and conversions, and the case-insensitive property set.
#include "map_renderer/property_set.h"
#include "map_renderer/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/exception.h"

namespace {

using Wexo_ostrel::Map_renderer::Property_set;
using Wexo_ostrel::Map_renderer::Variant;

// Byte i is i * 17, which is 0x11 * i: 00, 11, 22 up to 15 * 17 = 255 = ff. Each byte prints as
// one doubled hex digit, so a lost or swapped byte shows in the text. ConversionTablePerKind
// spells this value out as a literal, so the two must change together.
boost::uuids::uuid sample_uuid()
{
  boost::uuids::uuid u{};
  for (int i = 0; i < 16; ++i)
    u.data[i] = static_cast<std::uint8_t>(i * 17);
  return u;
}

TEST(Variant, KindsInDetectionOrder)
{
  // Kinds are written as plain numbers, so a renumbering of the kinds fails here. The "text" row
  // needs care: a const char* converts to bool by a built-in conversion that C++ prefers over
  // building a std::string, so without handling of its own a literal would come out as kind 8. The
  // std::int64_t row must give 6 whether the platform defines that type as long or long long.
  const struct {
    Variant v;
    int kind;
  } cases[] = {
      {Variant(std::string("x")), 0},
      {Variant(static_cast<short>(-2)), 1},
      {Variant(static_cast<unsigned short>(2)), 2},
      {Variant(-3), 3},
      {Variant(3u), 4},
      {Variant(2.5), 5},
      {Variant(-4LL), 6},
      {Variant(4ULL), 7},
      {Variant(true), 8},
      {Variant(0.5f), 9},
      {Variant(Variant::Date_wrapper{3.5}), 10},
      {Variant(sample_uuid()), 12},
      {Variant(Variant::Unknown{}), 13},
      {Variant(), 14},
      {Variant(Variant::Null{}), 15},
      {Variant("text"), 0},
      {Variant(static_cast<std::int64_t>(1)), 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.v.type(), c.kind) << c.kind;
  EXPECT_TRUE(Variant().is_empty());
  EXPECT_TRUE(Variant(Variant::Unknown{}).is_unknown());
}

TEST(Variant, CopiesAreDeep)
{
  Variant a(std::string("one"));
  Variant b = a;
  // Overwriting the source after the copy is the check: storage shared between the two would let b
  // change as well.
  a = Variant(2);
  EXPECT_EQ(b.value_as_string(), "one");
  EXPECT_EQ(a.value_as_int32(), 2);
}

TEST(Variant, MovedFromValuesAreEmpty)
{
  // The kind travels with the value: a moved-from Variant answers as an
  // empty one, never as the kind it held.
  Variant text(std::string("abc"));
  Variant moved(std::move(text));
  EXPECT_EQ(moved.type(), Variant::kind_string);
  EXPECT_EQ(moved.value_as_string(), "abc");
  EXPECT_EQ(text.type(), Variant::kind_empty); // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(text.is_empty());
  // The text accessor goes by the kind, so a moved-from text gives the empty string here, where a
  // number would throw.
  EXPECT_EQ(text.value_as_const_string_ref(), "");
  Variant target(42);
  target = std::move(moved);
  EXPECT_EQ(target.type(), Variant::kind_string);
  EXPECT_EQ(moved.type(), Variant::kind_empty); // NOLINT(bugprone-use-after-move)
  // The reference makes this a move onto itself without spelling it so. The value must survive, so
  // move assignment may not clear its source after, or its target before, taking the value when
  // both are the same object.
  Variant& self = target;
  target = std::move(self);
  EXPECT_EQ(target.value_as_string(), "abc");
  // Copying, unlike moving, must leave the source with its kind.
  Variant copy = target;
  EXPECT_EQ(copy.type(), Variant::kind_string);
  EXPECT_EQ(target.type(), Variant::kind_string);
}

// Numbers are held in place and texts apart: the untyped value still comes
// out as the kind's own type, and a number copied or moved over a text (or
// a text over a number) leaves nothing of the value before.
TEST(Variant, UntypedValueIsTheKindsType)
{
  // any_cast throws unless the held type is exactly the one named, so each of these lines checks
  // the type as well as the value: a short stored as an int would fail even though -2 compares
  // equal.
  EXPECT_EQ(boost::any_cast<short>(Variant(static_cast<short>(-2)).any_value()), -2);
  EXPECT_EQ(boost::any_cast<unsigned short>(Variant(static_cast<unsigned short>(2)).any_value()),
            2);
  EXPECT_EQ(boost::any_cast<int>(Variant(-3).any_value()), -3);
  EXPECT_EQ(boost::any_cast<unsigned int>(Variant(3u).any_value()), 3u);
  EXPECT_EQ(boost::any_cast<double>(Variant(2.5).any_value()), 2.5);
  EXPECT_EQ(boost::any_cast<long long>(Variant(-4LL).any_value()), -4);
  EXPECT_EQ(boost::any_cast<unsigned long long>(Variant(4ULL).any_value()), 4u);
  EXPECT_EQ(boost::any_cast<bool>(Variant(true).any_value()), true);
  EXPECT_EQ(boost::any_cast<float>(Variant(0.5f).any_value()), 0.5f);
  EXPECT_EQ(
      boost::any_cast<Variant::Date_wrapper>(Variant(Variant::Date_wrapper{3.5}).any_value()).value,
      3.5);
  EXPECT_EQ(boost::any_cast<std::string>(Variant("x").any_value()), "x");
  EXPECT_TRUE(boost::any_cast<boost::uuids::uuid>(Variant(sample_uuid()).any_value()) ==
              sample_uuid());
  // Null carries nothing to compare, so a cast that does not throw is the whole check.
  EXPECT_NO_THROW(boost::any_cast<Variant::Null>(Variant(Variant::Null{}).any_value()));
  EXPECT_TRUE(Variant().any_value().empty());

  Variant value(std::string("text"));
  value = Variant(7LL);
  EXPECT_EQ(value.type(), Variant::kind_int64);
  EXPECT_EQ(value.value_as_string(), "7");
  EXPECT_EQ(boost::any_cast<long long>(value.any_value()), 7);
  Variant number(2.25);
  Variant moved(std::move(number));
  EXPECT_EQ(moved.value_as_double(), 2.25);
  EXPECT_TRUE(number.is_empty()); // NOLINT(bugprone-use-after-move)
  moved = Variant(std::string("back"));
  EXPECT_EQ(moved.value_as_const_string_ref(), "back");
  // The 2.25 held before must be gone: "back" has no leading number, so asking for a double throws
  // instead of returning the old value.
  EXPECT_THROW(moved.value_as_double(), std::runtime_error);
  Variant date(Variant::Date_wrapper{1.5});
  // Asking for the writable string turns the value into a text; the date it held is dropped, not
  // formatted.
  date.string_for_writing() = "written";
  EXPECT_EQ(date.type(), Variant::kind_string);
  EXPECT_EQ(date.value_as_string(), "written");
}

TEST(Variant, ConversionTablePerKind)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One row gives the expected result of every conversion of v. Integer kinds narrow by keeping
  // the low bits: 0x100000002 becomes 2 as an int, and 18446744073709551615 becomes -1. Texts are
  // false as booleans here even when they start with a number. An empty text is NaN as a double
  // but 0 as an integer. Floating values print with six significant digits, so 45000.25 gives
  // "45000.2".
  const struct {
    Variant v;
    double d;
    long long i64;
    int i32;
    bool b;
    const char* s;
  } cases[] = {
      {Variant(static_cast<short>(-7)), -7, -7, -7, true, "-7"},
      {Variant(static_cast<unsigned short>(65535)), 65535, 65535, 65535, true, "65535"},
      {Variant(-2147483647 - 1), -2147483648.0, -2147483648LL, -2147483647 - 1, true,
       "-2147483648"},
      {Variant(4294967295u), 4294967295.0, 4294967295LL, -1, true, "4294967295"},
      {Variant(-3.9), -3.9, -3, -3, true, "-3.9"},
      {Variant(0.0), 0, 0, 0, false, "0"},
      {Variant(0x100000002LL), 4294967298.0, 0x100000002LL, 2, true, "4294967298"},
      {Variant(18446744073709551615ULL), 18446744073709551616.0, -1, -1, true,
       "18446744073709551615"},
      {Variant(true), 1, 1, 1, true, "true"},
      {Variant(false), 0, 0, 0, false, "false"},
      {Variant(0.5f), 0.5, 0, 0, true, "0.5"},
      {Variant(Variant::Date_wrapper{45000.25}), 45000.25, 45000, 45000, true, "45000.2"},
      {Variant(sample_uuid()), 0, 0, 0, false, "00112233-4455-6677-8899-aabbccddeeff"},
      {Variant(Variant::Unknown{}), 0, 0, 0, false, ""},
      {Variant(), 0, 0, 0, false, ""},
      {Variant(Variant::Null{}), 0, 0, 0, false, ""},
      {Variant(std::string("12abc")), 12, 12, 12, false, "12abc"},
      {Variant(std::string(" 7")), 7, 7, 7, false, " 7"},
      {Variant(std::string("1e3")), 1000, 1000, 1000, false, "1e3"},
      {Variant(std::string("3.9")), 3.9, 3, 3, false, "3.9"},
      {Variant(std::string("-3.9")), -3.9, -3, -3, false, "-3.9"},
      {Variant(std::string("")), nan, 0, 0, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    // NaN equals nothing, itself included, so rows that expect it need a test of their own.
    if (std::isnan(c.d)) {
      EXPECT_TRUE(std::isnan(c.v.value_as_double()));
      EXPECT_TRUE(std::isnan(c.v.value_as_float()));
    } else {
      EXPECT_DOUBLE_EQ(c.v.value_as_double(), c.d);
      EXPECT_FLOAT_EQ(c.v.value_as_float(), static_cast<float>(c.d));
    }
    EXPECT_EQ(c.v.value_as_int64(), c.i64);
    EXPECT_EQ(c.v.value_as_int32(), c.i32);
    EXPECT_EQ(c.v.value_as_bool(), c.b);
    EXPECT_EQ(c.v.value_as_string(), c.s);
  }
}

TEST(Variant, FloatingTextMatchesPrintfG)
{
  // The seed is fixed so that a failing value comes back on the next run.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> mant(-10, 10);
  // Exponents on both sides of zero make %g use its plain and its exponent notation.
  std::uniform_int_distribution<int> ex(-30, 30);
  for (int i = 0; i < 2000; ++i) {
    const double v = mant(rng) * std::pow(10.0, ex(rng));
    char expect[64];
    std::snprintf(expect, sizeof expect, "%g", v);
    EXPECT_EQ(Variant(v).value_as_string(), expect);
  }
  // With six significant digits, %g changes to exponent form once the exponent reaches 6: 1234567
  // is 1.23457e+06. Trailing zeros and a bare point are dropped, so 100.0 is "100".
  EXPECT_EQ(Variant(1234567.0).value_as_string(), "1.23457e+06");
  EXPECT_EQ(Variant(100.0).value_as_string(), "100");
  EXPECT_EQ(Variant(0.1).value_as_string(), "0.1");
}

TEST(Variant, TextParsingAgreesWithStreamExtraction)
{
  const char* texts[] = {"0",
                         "-0",
                         "+5",
                         "1.5.3",
                         ".5",
                         "5.",
                         "1e5e3",
                         "1E-2",
                         "0x10",
                         "  \t42z",
                         "1e",
                         "2e+",
                         ".",
                         "-",
                         "+",
                         "e5",
                         "inf",
                         "nan",
                         "1e400",
                         "-1e400",
                         "1e-400",
                         "12abc",
                         "00012",
                         "3.9",
                         "-3.9",
                         "1,5",
                         " ",
                         "\n-7.25e1x",
                         "123456789012345678901234567890",
                         "9007199254740993"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    std::istringstream in(t);
    // The classic locale keeps the reference result independent of the global locale, whose
    // decimal separator could be a comma.
    in.imbue(std::locale::classic());
    double expect = 0;
    // The stream decides both the value and whether there is one. An overflow such as 1e400 sets
    // the fail bit, so the Variant must throw there as well and not return infinity.
    const bool ok = static_cast<bool>(in >> expect);
    const Variant v{std::string(t)};
    if (ok) {
      // Compared exactly, with no tolerance: both sides must round alike, as for 9007199254740993,
      // which lies halfway between two doubles.
      EXPECT_EQ(v.value_as_double(), expect);
    } else {
      EXPECT_THROW(v.value_as_double(), std::runtime_error);
    }
  }
}

TEST(Variant, TextWithoutANumberThrowsTheText)
{
  try {
    // The exception's message is the offending text itself, with nothing added.
    Variant(std::string("abc")).value_as_double();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "abc");
  }
  // Blanks alone throw, whereas the empty text converts to 0 in ConversionTablePerKind.
  EXPECT_THROW(Variant(std::string("   ")).value_as_int32(), std::runtime_error);
  EXPECT_THROW(Variant(std::string("x1")).value_as_int64(), std::runtime_error);
}

TEST(Variant, BooleanTextIsOnlyTrue)
{
  EXPECT_TRUE(Variant(std::string("TRUE")).value_as_bool());
  EXPECT_TRUE(Variant(std::string("tRuE")).value_as_bool());
  // The whole text must match apart from case: a trailing blank or letter makes it false, and so
  // does "1", although the number 1 is true.
  for (const char* t : {"1", "yes", "true ", "truex", "", "false"})
    EXPECT_FALSE(Variant(std::string(t)).value_as_bool()) << t;
}

TEST(Variant, WholeIntegerTextKeepsAll64Bits)
{
  // 2^53 + 1 and the extremes do not survive a trip through a double.
  EXPECT_EQ(Variant(std::string("9007199254740993")).value_as_int64(), 9007199254740993LL);
  // Blanks on both sides still count as wholly an integer. Through a double, neighbours of this
  // size would merge, since doubles near 2^63 are at least 1024 apart.
  EXPECT_EQ(Variant(std::string(" -9223372036854775808 ")).value_as_int64(),
            std::numeric_limits<long long>::min());
  EXPECT_EQ(Variant(std::string("+9223372036854775807")).value_as_int64(),
            std::numeric_limits<long long>::max());
  // This is above the signed maximum, so the unsigned accessor cannot go through the signed parse.
  EXPECT_EQ(Variant(std::string("18446744073709551615")).value_as_uint64(),
            18446744073709551615ULL);
  // Beyond the range: saturated.
  EXPECT_EQ(Variant(std::string("99999999999999999999")).value_as_int64(),
            std::numeric_limits<long long>::max());
  EXPECT_EQ(Variant(std::string("-99999999999999999999")).value_as_int64(),
            std::numeric_limits<long long>::min());
  EXPECT_EQ(Variant(std::string("99999999999999999999")).value_as_uint64(),
            std::numeric_limits<unsigned long long>::max());
  // A negative text clamps to 0 for an unsigned target; it does not wrap to 2^64 - 5.
  EXPECT_EQ(Variant(std::string("-5")).value_as_uint64(), 0u);
  // Anything that is not wholly an integer still goes through the double.
  EXPECT_EQ(Variant(std::string("9007199254740993.0")).value_as_int64(), 9007199254740992LL);
  // The trailing letters send this through the double, which reads the leading number and stops
  // there.
  EXPECT_EQ(Variant(std::string("12abc")).value_as_int64(), 12);
  EXPECT_EQ(Variant(std::string("1e3")).value_as_uint64(), 1000u);
}

TEST(Variant, FloatingValuesSaturateIntegerTargets)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Casting NaN or an out-of-range double to an integer is undefined in C++, so the range must be
  // checked before the cast. NaN gives 0, the rest the nearest limit. Integer kinds differ: they
  // keep their low bits.
  EXPECT_EQ(Variant(nan).value_as_int32(), 0);
  EXPECT_EQ(Variant(nan).value_as_uint64(), 0u);
  EXPECT_EQ(Variant(std::numeric_limits<float>::quiet_NaN()).value_as_int64(), 0);
  EXPECT_EQ(Variant(1e300).value_as_int32(), std::numeric_limits<int>::max());
  EXPECT_EQ(Variant(-1e300).value_as_int32(), std::numeric_limits<int>::min());
  EXPECT_EQ(Variant(inf).value_as_int64(), std::numeric_limits<long long>::max());
  EXPECT_EQ(Variant(-inf).value_as_uint32(), 0u);
  // 2^32 is the first value past the range and saturates; 4294967295.9 on the next line is still
  // in range once its fraction is cut. Both end at the same maximum.
  EXPECT_EQ(Variant(4294967296.0).value_as_uint32(), std::numeric_limits<unsigned int>::max());
  EXPECT_EQ(Variant(4294967295.9).value_as_uint32(), 4294967295u);
  EXPECT_EQ(Variant(-0.9).value_as_uint32(), 0u);
  // This is 2^63, one more than the largest long long. That maximum itself rounds up to 2^63 as a
  // double, so a check for "greater than the maximum" would let this value through to the cast.
  EXPECT_EQ(Variant(9223372036854775808.0).value_as_int64(), std::numeric_limits<long long>::max());
  EXPECT_EQ(Variant(Variant::Date_wrapper{1e30}).value_as_int32(), std::numeric_limits<int>::max());
  EXPECT_EQ(Variant(std::string("1e30")).value_as_int32(), std::numeric_limits<int>::max());
}

TEST(Variant, StringReferenceOnlyForTextAndAbsentValues)
{
  Variant text(std::string("abc"));
  // Equal addresses on two calls show that the reference is to the held text, not to a fresh copy.
  EXPECT_EQ(&text.value_as_const_string_ref(), &text.value_as_const_string_ref());
  EXPECT_EQ(text.value_as_const_string_ref(), "abc");
  // Addresses are compared, not texts: every absent kind must hand out the one shared empty
  // string, which outlives the Variant.
  for (const Variant& v : {Variant(), Variant(Variant::Null{}), Variant(Variant::Unknown{})})
    EXPECT_EQ(&v.value_as_const_string_ref(), &Variant::ms_empty_string);
  try {
    // Numbers are not formatted on demand here, since a reference needs a stored string to point
    // to; value_as_string does that conversion.
    Variant(5).value_as_const_string_ref();
    FAIL();
  } catch (const Wexo_ostrel::Common::Conversion_failed_exception& e) {
    EXPECT_STREQ(e.message(), "Value is not a string");
    EXPECT_EQ(e.component(), 11u);
  }
}

TEST(Variant, DateAndUuidAccessors)
{
  EXPECT_DOUBLE_EQ(Variant(Variant::Date_wrapper{2.5}).value_as_date().value, 2.5);
  // A number is taken as the date's raw value, unchanged.
  EXPECT_DOUBLE_EQ(Variant(7).value_as_date().value, 7.0);
  EXPECT_EQ(Variant(sample_uuid()).value_as_uuid(), sample_uuid());
  // Text is not parsed as a uuid: even a well-formed one gives the nil uuid, without throwing.
  EXPECT_TRUE(
      Variant(std::string("00112233-4455-6677-8899-aabbccddeeff")).value_as_uuid().is_nil());
}

TEST(Property_set, KeysIgnoreCaseAndKeepTheLatestSpelling)
{
  Property_set p;
  p.set_property("Name", Variant(1));
  // The second call replaces both the value and the stored spelling, so the count stays at 1 and
  // names() gives "NAME".
  p.set_property("NAME", Variant(2));
  EXPECT_EQ(p.count(), 1u);
  EXPECT_EQ(p.property("name").value_as_int32(), 2);
  EXPECT_EQ(p.names(), std::vector<std::string>{"NAME"});
  EXPECT_EQ(p.name("nAmE"), "NAME");
  // An unknown name comes back as it was asked for.
  EXPECT_EQ(p.name("other"), "other");
  EXPECT_TRUE(p.exists("name"));
  // A missing key gives a reference to the shared empty value; comparing addresses also shows that
  // the lookup returns no temporary.
  EXPECT_EQ(&p.property("missing"), &Property_set::m_empty);
}

TEST(Property_set, OrderIgnoresCaseAndNamesMatchValues)
{
  Property_set p;
  p.set_property("b", Variant(2));
  p.set_property("A", Variant(1));
  p.set_property("c", Variant(3));
  p.set_property("ab", Variant(4));
  EXPECT_EQ(p.names(), (std::vector<std::string>{"A", "ab", "b", "c"}));
  // names() and values() run in parallel: "ab", set last, sorts to index 1 and its value 4 must be
  // there too.
  const auto values = p.values();
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[1].value_as_int32(), 4);
  EXPECT_EQ(values[2].value_as_int32(), 2);
}

TEST(Property_set, RemoveAndTake)
{
  Property_set p;
  p.set_property("x", Variant(std::string("v")));
  // Taking a missing key returns an empty value and leaves the set as it was, which the count
  // confirms.
  EXPECT_TRUE(p.take("missing").is_empty());
  EXPECT_EQ(p.count(), 1u);
  EXPECT_FALSE(p.remove("missing"));
  // Take returns the value and removes the entry in one step, finding "x" by "X".
  EXPECT_EQ(p.take("X").value_as_string(), "v");
  EXPECT_EQ(p.count(), 0u);
  p.set_property("y", Variant(1));
  EXPECT_TRUE(p.remove("Y"));
  EXPECT_EQ(p.count(), 0u);
}

} // namespace
