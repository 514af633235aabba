// Attribute values as ints and texts, by held type: what converts, what is
// refused as not fitting or not whole (bad_lexical_cast), and the types
// outside the tables (Conversion_failed_exception "Data type Unknown").
#include "cim_rule_engine/attribute_value.h"

#include "common/exception.h"

#include <boost/lexical_cast.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;

// The casts in the table decide which type the boost::any holds, and so which conversion is
// tested; a bare 4326 is held as an int.
TEST(Attribute_value, ints_of_every_held_type)
{
  const struct {
    boost::any value;
    int result;
  } whole[] = {
      {static_cast<std::int16_t>(-7), -7},
      {static_cast<std::uint16_t>(65535), 65535},
      {4326, 4326},
      {static_cast<std::uint32_t>(2147483647u), 2147483647},
      {static_cast<unsigned long>(5), 5},
      {static_cast<std::int64_t>(-2147483648LL), std::numeric_limits<int>::min()},
      {static_cast<long long>(12), 12},
      {static_cast<unsigned long long>(13), 13},
      {true, 1},
      {false, 0},
      {4326.0, 4326},
      {4326.0f, 4326},
      {0.5, 0}, // magnitudes below 1 give 0
      {-0.9f, 0},
      {-2147483648.0, std::numeric_limits<int>::min()},
      {std::string("4326"), 4326},
      {std::string("-12"), -12},
      {std::string("+12"), 12},
      {static_cast<const char*>("77"), 77},
  };
  // The expected number is streamed into the message because a failure inside the loop would not
  // otherwise show which row it came from.
  for (const auto& c : whole)
    EXPECT_EQ(rule::convert_to_int(c.value), c.result) << c.result;

  // Numbers just outside the range, such as 2147483648u, sit beside fractions and texts that are
  // not wholly a number. -2147483648.0f is refused although the same value as a double converts in
  // the table above, so the two types have different lower limits.
  const boost::any refused[] = {
      static_cast<std::uint32_t>(2147483648u),
      static_cast<std::int64_t>(5000000000LL),
      static_cast<unsigned long long>(1ULL << 40),
      4326.5,
      2147483648.0,
      2147483648.0f,
      -2147483648.0f,
      std::nan(""),
      std::numeric_limits<double>::infinity(),
      std::string("abc"),
      std::string(""),
      std::string("4326.0"),
      std::string(" 4326"),
      std::string("99999999999"),
  };
  for (const auto& value : refused)
    EXPECT_THROW(rule::convert_to_int(value), boost::bad_lexical_cast);
  // Written out instead of EXPECT_THROW because the message and component of the caught exception
  // are checked as well.
  try {
    rule::convert_to_int(std::vector<int>{1});
    ADD_FAILURE() << "no failure";
  } catch (const Wexo_ostrel::Common::Conversion_failed_exception& e) {
    EXPECT_STREQ(e.message(), "Data type Unknown");
    EXPECT_EQ(e.component(), 4u);
  }
}

TEST(Attribute_value, texts_of_every_held_type)
{
  // 17 and 9 significant digits are enough to read a double or a float back unchanged, which is
  // why 0.1 shows its rounding. The smallest int is written as -2147483647 - 1 because 2147483648
  // does not fit an int, so its negation would be held as a wider type.
  const struct {
    boost::any value;
    const char* text;
  } cases[] = {
      {static_cast<std::int16_t>(-7), "-7"},
      {static_cast<std::uint16_t>(7), "7"},
      {-2147483647 - 1, "-2147483648"},
      {static_cast<std::uint32_t>(4000000000u), "4000000000"},
      {static_cast<std::int64_t>(-5000000000LL), "-5000000000"},
      {static_cast<unsigned long long>(18446744073709551615ULL), "18446744073709551615"},
      {true, "1"},
      {false, "0"},
      {12.5, "12.5"},
      {0.1, "0.10000000000000001"}, // 17 significant digits
      {0.1f, "0.100000001"},        // 9 for a float
      {1e300, "1.0000000000000001e+300"},
      {std::numeric_limits<double>::infinity(), "infinity"},
      {-std::numeric_limits<float>::infinity(), "-infinity"},
      {std::nan(""), "nan"},
      {-std::nan(""), "-nan"},
      {std::string("text"), "text"},
      {static_cast<const char*>("chars"), "chars"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rule::convert_to_text(c.value), c.text) << c.text;
  EXPECT_THROW(rule::convert_to_text(std::vector<int>{1}),
               Wexo_ostrel::Common::Conversion_failed_exception);
  // A plain char is outside the table, although bool and the wider integers are in it.
  EXPECT_THROW(rule::convert_to_text('c'), Wexo_ostrel::Common::Conversion_failed_exception);
}

} // namespace
