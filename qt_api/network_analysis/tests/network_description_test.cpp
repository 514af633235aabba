// Reading a network-analysis layer's description: cost and restriction
// attributes with their parameters' defaults, the stop at a nameless cost
// attribute, appending on a second read, the unit texts and copies.
#include "core_enumerations.h"
#include "network_description_impl.h"

#include "network_test_data.h"

#include "qt_api/network_description.h"

#include <gtest/gtest.h>

using namespace Gavlin;

// Feeds recorded and inline JSON to NetworkDescription and checks what is kept, skipped or
// defaulted. One description object may be read into repeatedly: lists grow with each read, a
// failed or empty read keeps what was there, and clear() is the way back to an empty object. The
// remaining tests cover copying and moving of the description and its attribute types, and the
// tables that turn numbers and texts into enumerations.
TEST(Network_description, reads_attributes_parameters_and_directions_lists)
{
  NetworkDescription description;
  ASSERT_TRUE(description.fromJson(network_test_data("network_description.json")));
  EXPECT_EQ(description.name(), QStringLiteral("Streets_ND"));

  const QList<CostAttribute> costs = description.costAttributes();
  ASSERT_EQ(costs.size(), 3) << "the hierarchy attribute is skipped";
  EXPECT_EQ(costs[0].name(), QStringLiteral("Minutes"));
  EXPECT_EQ(costs[0].units(), AttributeUnits::Minutes);
  EXPECT_EQ(costs[1].units(), AttributeUnits::Miles);
  EXPECT_TRUE(costs[1].parameters().isEmpty());
  EXPECT_EQ(costs[2].units(), AttributeUnits::Unknown) << "unit texts compare with case";

  const QList<RestrictionAttribute> restrictions = description.restrictionAttributes();
  ASSERT_EQ(restrictions.size(), 2);
  EXPECT_EQ(restrictions[0].restrictionUsageName(), QStringLiteral("Restriction Usage"));
  const QList<AttributeParameter> height = restrictions[0].parameters();
  ASSERT_EQ(height.size(), 3);
  EXPECT_EQ(height[0].name(), QStringLiteral("Vehicle"));
  EXPECT_EQ(height[0].defaultValue(), QStringLiteral("4.5")) << "the later value wins";
  EXPECT_EQ(height[1].defaultValue(), QStringLiteral("Avoid_Low"));
  EXPECT_TRUE(height[2].defaultValue().isNull()) << "no entry: a null default";
  EXPECT_FALSE(height[2].isEmpty());
  const AttributeParameter empty_default = restrictions[1].parameters().value(0);
  EXPECT_TRUE(empty_default.defaultValue().isEmpty());
  EXPECT_FALSE(empty_default.defaultValue().isNull());

  EXPECT_EQ(description.supportedDirectionsLanguages(), (QStringList{"en", "fr"}));
  EXPECT_EQ(description.supportedDirectionsStyles(), (QStringList{"NA Desktop", "NA Navigation"}));
  const Network_description& fields = Network_description_fields::of(description);
  EXPECT_EQ(fields.default_directions_language, QStringLiteral("en"));
  EXPECT_EQ(fields.directions_time_attribute, QStringLiteral("Minutes"));
  EXPECT_EQ(fields.impedance_attribute, QStringLiteral("Minutes"));
  EXPECT_EQ(fields.accumulate_attribute_names, QStringList{"Miles"});

  // A second read appends the lists.
  ASSERT_TRUE(description.fromJson(network_test_data("network_description.json")));
  EXPECT_EQ(description.costAttributes().size(), 6);
  EXPECT_EQ(description.restrictionAttributes().size(), 4);
  EXPECT_EQ(description.supportedDirectionsLanguages().size(), 4);
  EXPECT_EQ(Network_description_fields::of(description).accumulate_attribute_names.size(), 2);
}

// A nameless cost attribute makes fromJson return false, but what was read before it stays: the
// dataset name, one cost and one restriction. A caller that gets false therefore holds a partly
// filled description, not an empty one.
TEST(Network_description, a_cost_attribute_without_name_stops_reading)
{
  NetworkDescription description;
  EXPECT_FALSE(description.fromJson(network_test_data("network_empty_cost_name.json")));
  EXPECT_EQ(description.name(), QStringLiteral("Streets_ND"));
  ASSERT_EQ(description.costAttributes().size(), 1);
  EXPECT_EQ(description.costAttributes()[0].name(), QStringLiteral("Minutes"));
  EXPECT_EQ(description.restrictionAttributes().size(), 1);
  EXPECT_TRUE(description.supportedDirectionsLanguages().isEmpty()) << "later keys are not read";
  EXPECT_TRUE(Network_description_fields::of(description).default_directions_language.isEmpty());
}

// A true return does not mean that anything was read: both an empty dataset object and a text that
// isn't JSON give true.
TEST(Network_description, missing_dataset_or_bad_json_still_reads_the_rest)
{
  NetworkDescription description;
  EXPECT_TRUE(description.fromJson(QStringLiteral(R"({"networkDataset":{},"directionsStyleNames":["s"]})")));
  EXPECT_TRUE(description.name().isEmpty());
  EXPECT_EQ(description.supportedDirectionsStyles(), QStringList{"s"});
  EXPECT_TRUE(description.fromJson(QStringLiteral("not json")));
  // Unreadable text leaves the styles of the earlier read untouched, neither cleared nor appended
  // to.
  EXPECT_EQ(description.supportedDirectionsStyles(), QStringList{"s"});

  NetworkDescription language_only;
  language_only.fromJson(QStringLiteral(R"({"defaultLanguage":"de"})"));
  // A default language on its own is enough to make the description count as filled.
  EXPECT_FALSE(language_only.isEmpty());
  language_only.clear();
  EXPECT_TRUE(language_only.isEmpty());
}

// Each type is checked by clearing the source after the copy: if the two shared their data, the
// copy would lose its values as well.
TEST(Network_description, copies_never_share_and_moved_from_reads_empty)
{
  NetworkDescription description;
  description.fromJson(network_test_data("network_description.json"));
  NetworkDescription copy(description);
  description.clear();
  EXPECT_TRUE(description.isEmpty());
  EXPECT_EQ(copy.name(), QStringLiteral("Streets_ND"));
  NetworkDescription moved(std::move(copy));
  EXPECT_EQ(moved.costAttributes().size(), 3);
  EXPECT_TRUE(copy.isEmpty()); // NOLINT(bugprone-use-after-move)
  // An object that was moved from can be assigned to again and is then fully usable.
  copy = moved;
  EXPECT_EQ(copy.costAttributes().size(), 3);

  // The one parameter in the list is itself empty, yet it still counts as an entry and survives in
  // the copy.
  CostAttribute cost(QStringLiteral("Minutes"), AttributeUnits::Minutes, {AttributeParameter()});
  EXPECT_FALSE(cost.isEmpty());
  CostAttribute cost_copy(cost);
  cost.clear();
  EXPECT_TRUE(cost.isEmpty());
  EXPECT_EQ(cost_copy.parameters().size(), 1);
  RestrictionAttribute restriction(QString(), QString(), {});
  EXPECT_TRUE(restriction.isEmpty());
  // What matters is null against empty: the name is a null string, but the default is an empty
  // string that isn't null, so the parameter holds something.
  AttributeParameter parameter(QString(), QStringLiteral(""));
  EXPECT_FALSE(parameter.isEmpty()) << "an empty but known default";
  parameter.clear();
  EXPECT_TRUE(parameter.isEmpty());
}

// Pins the fixed texts and their order. The usage values run from prohibited through avoiding to
// preferring, and the list is compared in that order.
TEST(Network_description, usage_values_and_unit_texts)
{
  const QStringList usage = NetworkDescription::restrictionUsageParameterValues();
  EXPECT_EQ(usage, (QStringList{"Prohibited", "Avoid_High", "Avoid_Medium", "Avoid_Low", "Prefer_Low", "Prefer_Medium",
                                "Prefer_High"}));

  // A text's position is the number of its enumerator, so the order matters: index 2 is
  // "wexoTNUMiles" and has to convert to and from the value 2.
  const QStringList texts = {"wexoUnknownUnits",      "wexoTNUFeet",       "wexoTNUMiles",
                             "wexoTNUMeters",         "wexoTNUKilometers", "wexoTNUNauticalMiles",
                             "wexoTNUDecimalDegrees", "wexoTNUMinutes",    "wexoTNUHours"};
  // Three checks per value: to text, back from text, and from the core's number, which shares the
  // numbering.
  for (int v = 0; v < texts.size(); ++v) {
    EXPECT_EQ(AttributeUnitsUtils::toString(static_cast<AttributeUnits>(v)), texts[v]);
    EXPECT_EQ(AttributeUnitsUtils::fromString(texts[v]), static_cast<AttributeUnits>(v));
    EXPECT_EQ(attribute_units_from_core(v), static_cast<AttributeUnits>(v));
  }
  // 9 is the first value past the nine texts, -1 lies below them and 1000 far beyond; each falls
  // back to the unknown entry.
  for (int v : {9, -1, 1000}) {
    EXPECT_EQ(AttributeUnitsUtils::toString(static_cast<AttributeUnits>(v)), QStringLiteral("wexoUnknownUnits"));
    EXPECT_EQ(attribute_units_from_core(v), AttributeUnits::Unknown);
  }
  // Lower case does not match "wexoTNUMiles", and a null text is treated like any other text that
  // isn't known.
  EXPECT_EQ(AttributeUnitsUtils::fromString(QStringLiteral("wexotnumiles")), AttributeUnits::Unknown);
  EXPECT_EQ(AttributeUnitsUtils::fromString(QString()), AttributeUnits::Unknown);

  // 17 is the last string type and 18 the first number outside, which gives General, the same as
  // 0.
  EXPECT_EQ(to_directions_string_type(17), DirectionsStringType::Exit);
  EXPECT_EQ(to_directions_string_type(0), DirectionsStringType::General);
  for (int v : {18, -1})
    EXPECT_EQ(to_directions_string_type(v), DirectionsStringType::General);
}
