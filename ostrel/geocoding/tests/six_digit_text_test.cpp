// Six-digit texts made from the shortest digits against the library's own
// rounding of the exact binary value (std::to_chars with precision 6): the
// same text for numbers of every size, for those whose shortest digits sit
// on or near a rounding boundary, and for zeros and non-finite numbers.
#include "engine/six_digit_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace Wexo_ostrel::Geocoding;

namespace {

std::string exactly_rounded(double value)
{
  char buffer[32];
  const auto written =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
  return std::string(buffer, written.ptr);
}

} // namespace

TEST(Six_digit_text, chosen_numbers_read_as_the_exact_rounding)
{
  const double numbers[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.5,
                            2.5,
                            0.1,
                            1e-5,
                            1e-4,
                            0.0001234565,
                            0.00012345650000000001,
                            123456.0,
                            999999.0,
                            999999.5,
                            9999995.0,
                            999999.4999999999,
                            1234565.0,
                            123456.5,
                            12345.65,
                            1.000005,
                            1.0000049999999999,
                            9.999995,
                            9.9999949999999999,
                            100000.0,
                            1e6,
                            1e15,
                            1e21,
                            1e100,
                            1e-100,
                            1.7976931348623157e308,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min(),
                            87.5,
                            87.25,
                            -179.99999,
                            -84.000005,
                            20037508.342789244,
                            0.30000000000000004,
                            1.2345e-7,
                            5e-324,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            1e22,
                            1e23,
                            1e27,
                            1e28,
                            1e-16,
                            1e-17,
                            1e-18,
                            9.9999949e27};
  for (const double x : numbers)
    EXPECT_EQ(six_digit_text(x), exactly_rounded(x)) << exactly_rounded(x);
  // Next to the ends of the six digits' range and to powers of ten, where
  // the scaling and the exponent's estimate may cross a boundary.
  for (const double edge :
       {999999.5, 99999.5, 1e6, 1e5, 1.0, 0.9999995, 9.999995e-5, 1e-4, 1e15, 9999995e10})
    for (const double x : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e300)})
      EXPECT_EQ(six_digit_text(x), exactly_rounded(x)) << exactly_rounded(x);
}

// Random bit patterns cover every exponent; numbers of few decimal digits
// (scores, coordinates in percent or degrees) put the shortest digits next
// to the six-digit boundaries, where the fast reading must leave off.
TEST(Six_digit_text, random_numbers_read_as_the_exact_rounding)
{
  std::mt19937_64 random(191);
  std::uniform_int_distribution<int> digits(1, 9), exponent(-12, 12);
  int differing = 0;
  for (int i = 0; i < 200000 && differing < 10; ++i) {
    const std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    // n significant decimal digits at a random scale, then a neighbour.
    const int n = digits(random);
    const double scaled =
        std::floor(static_cast<double>(random() % 2000000000ULL) / std::pow(10.0, 10 - n)) *
        std::pow(10.0, exponent(random));
    const double near = std::nextafter(scaled, i % 2 ? 1e300 : -1e300);
    for (const double x : {any, scaled, near, -scaled}) {
      if (six_digit_text(x) != exactly_rounded(x)) {
        ADD_FAILURE() << exactly_rounded(x) << " read as " << six_digit_text(x);
        ++differing;
      }
    }
  }
}
