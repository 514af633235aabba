// The units converter against conversions computed in exact fractions
// from the units' definitions (tests/data/unit_conversions.csv, written by
// make_unit_conversions.py), and the cases whose outcome matters most to
// its callers: a time in seconds, refusals that leave the value alone.
#include "attribute_units_converter.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Wexo_ostrel::Trevan::Attribute_units_converter;
using Wexo_ostrel::Trevan::Distance_units;
using Units = Attribute_units_converter::Attribute_units;

// Passes only when the call throws std::invalid_argument with exactly this message. A value
// returned is recorded as a failure, and an exception of another type leaves the helper and fails
// the calling test.
void expect_unsupported(const std::function<double()>& convert)
{
  try {
    convert();
    ADD_FAILURE() << "converted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ("Unsupported conversion", error.what());
  }
}

TEST(Attribute_units_converter, matches_the_unit_definitions_and_refuses_the_rest)
{
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/unit_conversions.csv");
  ASSERT_TRUE(in) << "unit_conversions.csv";
  std::string line;
  int rows = 0;
  // The file must have no heading row or blank line: std::stoi would throw on either and end the
  // test.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, source, value, target, expected;
    std::getline(fields, kind, ',');
    std::getline(fields, source, ',');
    std::getline(fields, value, ',');
    std::getline(fields, target, ',');
    std::getline(fields, expected, ',');
    const Attribute_units_converter converter(static_cast<Units>(std::stoi(source)),
                                              std::stod(value));
    // Kinds A and X convert to an attribute unit, the others to a distance unit. The conversion
    // waits in a lambda so that a refusal is thrown inside expect_unsupported and not here.
    const auto convert = [&]() -> double {
      if (kind == "A" || kind == "X")
        return converter.to(static_cast<Units>(std::stoi(target)));
      return converter.to(static_cast<Distance_units>(std::stoi(target)));
    };
    SCOPED_TRACE(line);
    if (kind == "X" || kind == "Y") {
      expect_unsupported(convert);
    } else {
      const double want = std::stod(expected);
      // The tolerance is relative: a wanted 1609.344 may be off by about 1.6e-9, while a wanted 0
      // must be met exactly.
      EXPECT_NEAR(want, convert(), 1e-12 * std::fabs(want));
    }
    ++rows;
  }
  // Without this count a file cut short, or an empty one, would pass with few or no rows checked.
  EXPECT_GT(rows, 500);
}

TEST(Attribute_units_converter, lengths_and_times_in_their_base_units)
{
  const Attribute_units_converter metres(Units::meters, 1609.344);
  EXPECT_NEAR(1.0, metres.to(Units::miles), 1e-12);
  EXPECT_NEAR(5280.0, metres.to(Units::feet), 1e-9);

  // Times have the second as base, so 2 minutes are held as 2 * 60 = 120 and divided by 60 again
  // on the way out.
  const Attribute_units_converter minutes(Units::minutes, 2);
  EXPECT_DOUBLE_EQ(120.0, minutes.get_base_value());
  EXPECT_DOUBLE_EQ(2.0, minutes.to(Units::minutes));
  expect_unsupported([&] { return minutes.to(Units::kilometers); });
  // A time is never an output distance.
  for (int units = 0; units < 4; ++units)
    expect_unsupported([&] { return minutes.to(static_cast<Distance_units>(units)); });
  // A refusal leaves the converter as it was.
  EXPECT_DOUBLE_EQ(2.0, minutes.to(Units::minutes));

  // With true as the first argument the number is read as miles, hence 1609.344 metres below.
  const Attribute_units_converter mile(true, 1.0);
  EXPECT_NEAR(1609.344, mile.to(Distance_units::meters), 1e-9);
  // 4 and -1 lie just outside the values 0 to 3 that the loop above casts to Distance_units.
  expect_unsupported([&] { return mile.to(static_cast<Distance_units>(4)); });
  expect_unsupported([&] { return mile.to(static_cast<Distance_units>(-1)); });
}

TEST(Attribute_units_converter, a_unit_without_factor_converts_to_nothing)
{
  // With no factor to apply, the value itself serves as base value: 5 stays 5.
  const Attribute_units_converter unknown(Units::unknown, 5);
  EXPECT_DOUBLE_EQ(5.0, unknown.get_base_value());
  for (int units = 0; units <= 8; ++units)
    expect_unsupported([&] { return unknown.to(static_cast<Units>(units)); });
  for (int units = 0; units < 4; ++units)
    expect_unsupported([&] { return unknown.to(static_cast<Distance_units>(units)); });
  // Read again after the 9 + 4 refusals above, to show that none of them changed the value.
  EXPECT_DOUBLE_EQ(5.0, unknown.get_base_value());
}

} // namespace
