// Attribute resolution as the online tasks use it: the unit-name table,
// the calls that cannot run, and the unit factors of the resolved time and
// distance attributes against the figures of unit_factors.csv.
#include "network_test_data.h"
#include "route_attribute_resolution.h"

#include "qt_api/network_description.h"

#include <QHash>
#include <QStringList>

#include <cmath>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

// unit name → [minutes, miles, kilometres] per unit; empty cells are NaN.
QHash<QString, QList<double>> unit_factors()
{
  QHash<QString, QList<double>> factors;
  // Skipping empty parts drops the blank entry that a final newline would give.
  const QStringList lines = network_test_data("unit_factors.csv").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Starts at 1 to pass over the heading line.
  for (int i = 1; i < lines.size(); ++i) {
    // Empty cells are kept here, unlike empty lines above, so every figure stays in its column:
    // "X,60,," gives the row [60, NaN, NaN]. A NaN fails any EXPECT_NEAR, so a missing figure
    // cannot pass as a match.
    const QStringList cells = lines[i].split(QLatin1Char(','));
    QList<double> row;
    for (int c = 1; c < cells.size(); ++c)
      row.append(cells[c].isEmpty() ? std::nan("") : cells[c].toDouble());
    factors.insert(cells[0], row);
  }
  return factors;
}

// A relative bound suits factors that range from about 0.00019 (feet to miles) to 60 (hours to
// minutes); a fixed one would be too loose for the small ones.
void expect_relative(double expected, double actual, const char* what)
{
  EXPECT_NEAR(expected, actual, std::abs(expected) * 1e-9) << what;
}

} // namespace

TEST(Route_attribute_resolution, unit_names_give_their_codes_and_unknown_names_give_zero)
{
  // The position in this list is the expected code, from 0 for the unknown unit to 8 for hours, so
  // the order must not change.
  const QStringList names = {"wexoUnknownUnits",      "wexoTNUFeet",       "wexoTNUMiles",
                             "wexoTNUMeters",         "wexoTNUKilometers", "wexoTNUNauticalMiles",
                             "wexoTNUDecimalDegrees", "wexoTNUMinutes",    "wexoTNUHours"};
  for (int code = 0; code < names.size(); ++code)
    EXPECT_EQ(code, attribute_unit_code(names[code])) << names[code].toStdString();
  // Matching is case-sensitive: the lower-case name gives 0 and not 8.
  EXPECT_EQ(0, attribute_unit_code(QStringLiteral("wexotnuhours")));
  EXPECT_EQ(0, attribute_unit_code(QString()));
}

TEST(Route_attribute_resolution, an_unknown_unit_name_keeps_the_lists_parallel)
{
  // "Custom" has a unit outside the table: the attributes after it keep
  // their own units, so Meters still resolves as the distance.
  Attribute_resolver resolver;
  // Names and units are paired by position. If the unknown unit were dropped, the rest would shift
  // and "Minutes" would be paired with metres.
  ASSERT_TRUE(create_attribute_helper(resolver, nullptr, {"Custom", "Minutes", "Meters"},
                                      {"wexoTNUFurlongs", "wexoTNUMinutes", "wexoTNUMeters"}, "Minutes", {}, ""));
  // Both lists are filled in place and must hold three entries. The names end up as the time
  // attribute twice and then the distance; the factors are for minutes, miles and kilometres,
  // starting from the neutral 1.0.
  QStringList names = {"", "", ""};
  QList<double> factors = {1.0, 1.0, 1.0};
  augment_route_attributes(resolver, QStringLiteral("Minutes"), {}, names, factors);
  EXPECT_EQ((QStringList{"Minutes", "Minutes", "Meters"}), names);
  EXPECT_EQ(1.0, factors[0]);
  EXPECT_EQ(0.001, factors[2]);
}

TEST(Route_attribute_resolution, calls_that_cannot_run_change_nothing)
{
  Attribute_resolver none;
  // Either list being empty is enough for a refusal, and the resolver stays unset.
  EXPECT_FALSE(create_attribute_helper(none, nullptr, {}, {"wexoTNUMinutes"}, "", {}, ""));
  EXPECT_FALSE(create_attribute_helper(none, nullptr, {"Minutes"}, {}, "", {}, ""));
  EXPECT_FALSE(none);
  Attribute_resolver resolver;
  // A working resolver, so that the two size cases below can fail only because of their list
  // sizes.
  ASSERT_TRUE(create_attribute_helper(resolver, nullptr, {"Minutes"}, {"wexoTNUMinutes"}, "Minutes", {}, ""));

  struct Case {
    const char* label;
    const Attribute_resolver* resolver;
    QStringList names;
    QList<double> factors;
  };
  const Case cases[] = {
      {"no resolver", &none, {"", "", ""}, {1.0, 1.0, 1.0}},
      {"two names", &resolver, {"", ""}, {1.0, 1.0, 1.0}},
      {"four factors", &resolver, {"", "", ""}, {1.0, 1.0, 1.0, 1.0}},
  };
  for (const Case& c : cases) {
    // The call writes into its arguments, so it gets copies and the originals remain for the
    // comparison.
    QStringList names = c.names;
    QList<double> factors = c.factors;
    EXPECT_TRUE(augment_route_attributes(*c.resolver, QStringLiteral("Minutes"), {}, names, factors).isEmpty())
        << c.label;
    EXPECT_EQ(c.names, names) << c.label;
    EXPECT_EQ(c.factors, factors) << c.label;
  }
}

TEST(Route_attribute_resolution, factors_of_the_resolved_units)
{
  const auto expected = unit_factors();
  struct Case {
    const char* time_unit;
    const char* distance_unit;
  };
  const Case cases[] = {{"wexoTNUMinutes", "wexoTNUMeters"},
                        {"wexoTNUHours", "wexoTNUMiles"},
                        {"wexoTNUMinutes", "wexoTNUKilometers"},
                        {"wexoTNUHours", "wexoTNUFeet"},
                        {"wexoTNUMinutes", "wexoTNUNauticalMiles"}};
  for (const Case& c : cases) {
    Attribute_resolver resolver;
    // The names "Time" and "Length" say nothing about units; the factors can only come from the
    // unit given at the same position.
    ASSERT_TRUE(create_attribute_helper(resolver, nullptr, {"Time", "Length"},
                                        {QLatin1String(c.time_unit), QLatin1String(c.distance_unit)}, "Time", {}, ""));
    QStringList names = {"", "", ""};
    QList<double> factors = {1.0, 1.0, 1.0};
    // No impedance is requested, so the default passed to the helper, "Time", is used. The
    // distance attribute was not requested either, yet it comes back as the one to accumulate.
    const QStringList accumulate = augment_route_attributes(resolver, QString(), {}, names, factors);
    SCOPED_TRACE(c.distance_unit);
    EXPECT_EQ((QStringList{"Time", "Time", "Length"}), names);
    EXPECT_EQ(QStringList{"Length"}, accumulate);
    expect_relative(expected.value(QLatin1String(c.time_unit))[0], factors[0], "minutes");
    // Miles and kilometres are two columns of the same distance row: for metres, about 0.000621
    // and 0.001.
    expect_relative(expected.value(QLatin1String(c.distance_unit))[1], factors[1], "miles");
    expect_relative(expected.value(QLatin1String(c.distance_unit))[2], factors[2], "kilometres");
  }
}

TEST(Route_attribute_resolution, a_description_gives_its_defaults)
{
  NetworkDescription description;
  ASSERT_TRUE(description.fromJson(network_test_data("route_layer.json")));
  Attribute_resolver resolver;
  ASSERT_TRUE(create_attribute_helper(resolver, description));
  QStringList names = {"", "", ""};
  QList<double> factors = {1.0, 1.0, 1.0};
  // Nothing requested: the layer's impedance and accumulate names.
  EXPECT_EQ(QStringList{"Meters"}, augment_route_attributes(resolver, QString(), {}, names, factors));
  // The layer's impedance also serves as the time attribute for directions, hence "Minutes" twice.
  EXPECT_EQ((QStringList{"Minutes", "Minutes", "Meters"}), names);
  // An hours impedance gains the distance the layer offers first.
  EXPECT_EQ(QStringList{"Meters"}, augment_route_attributes(resolver, QStringLiteral("Hours"), {}, names, factors));
  // The lists still held the results of the first call; the hours impedance replaces the minutes
  // factor 1 with 60.
  EXPECT_EQ(60.0, factors[0]);

  NetworkDescription bare;
  bare.fromJson(network_test_data("route_layer_no_costs.json"));
  Attribute_resolver no_costs;
  // A layer without cost attributes gives no resolver. The online task test with the same layer
  // file sees its parameters and totals left alone.
  EXPECT_FALSE(create_attribute_helper(no_costs, bare));
  EXPECT_FALSE(no_costs);
}
