// The network definition as a value: copies and moves, name lookups, unit
// factors and table-name unqualifying. Its document has tests of its own
// (network_document_test.cpp).
#include "geodatabase/transportation_network_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace Wexo_ostrel::Geodatabase;
using Definition = Transportation_network_definition;
using Units = Definition::Attribute_units;

namespace {

// Fills the lists that the move checks later expect to find empty in the moved-from object; an
// empty list here would make those checks pass without showing anything.
Definition small_network()
{
  Definition definition;
  definition.set_name("City");
  definition.set_dataset_id_(9);
  definition.set_spatial_reference_code(4326);
  definition.add_source({"streets", Definition::Element_type::edge, true});
  // Differs from the source before it only in the case of the S, so a lookup that ignored case
  // would answer 0 for "Streets" where 1 is expected.
  definition.add_source({"Streets", Definition::Element_type::edge, false});
  Definition::Attribute minutes;
  minutes.name = "Minutes";
  minutes.value_type = Definition::Attribute_value_type::float64;
  minutes.parameters.push_back({"Factor", 0, Definition::Attribute_value::of_double(1.5)});
  definition.add_attribute(minutes);
  Definition::Assignment assignment;
  assignment.attribute_name = "Minutes";
  assignment.evaluator_properties.push_back({"Value", "double", "1"});
  definition.add_assignment(assignment);
  definition.set_time_zone_table_name("Zones");
  Definition::Directions directions;
  directions.length_attribute_name = "Meters";
  directions.source_directions.push_back({"streets", "Borough", {}, {}, {}, {}});
  definition.set_directions(directions);
  return definition;
}

} // namespace

TEST(Network_definition, copies_are_deep_and_moved_from_definitions_are_empty)
{
  const Definition fresh;
  EXPECT_EQ(Item_type::network_dataset_item_type, fresh.get_item_type());
  EXPECT_EQ(-1, fresh.get_dataset_id());
  EXPECT_EQ(0, fresh.get_spatial_reference_code());
  EXPECT_EQ(-1, fresh.get_traffic_data().time_slice_duration_minutes);
  EXPECT_EQ(-1, fresh.get_traffic_data().first_time_slice_start_minutes);
  EXPECT_TRUE(Definition::Source().default_locatable);
  EXPECT_EQ(Definition::Attribute_value_type::none, Definition::Attribute_value().type);

  Definition original = small_network();
  Definition copy = original;
  EXPECT_EQ(original, copy);
  // If the copy shared its source list with the original, this would raise the original's count to
  // 3.
  copy.add_source({"Turns", Definition::Element_type::turn, true});
  EXPECT_EQ(2, original.get_source_count());
  EXPECT_NE(original, copy);

  Definition moved(std::move(copy));
  EXPECT_EQ(3, moved.get_source_count());
  EXPECT_EQ(7, static_cast<int>(moved.get_item_type()));
  // The moved-from object is read on purpose. The standard library leaves a moved-from string
  // valid but unspecified, so the empty state checked here is a promise of the definition itself.
  EXPECT_EQ(0, copy.get_source_count());
  EXPECT_EQ(0, copy.get_attribute_count());
  EXPECT_TRUE(copy.get_assignments().empty());
  EXPECT_TRUE(copy.get_time_zone_table_name().empty());
  EXPECT_TRUE(copy.get_directions().source_directions.empty());
  EXPECT_EQ(7, static_cast<int>(copy.get_item_type()));

  Definition assigned;
  // Assignment replaces the state of an object that already exists and is a separate operation
  // from the move constructor above, so its source is checked for emptiness again.
  assigned = std::move(moved);
  EXPECT_EQ(3, assigned.get_source_count());
  EXPECT_EQ(0, moved.get_source_count());
  EXPECT_EQ(0, moved.get_attribute_count());
  EXPECT_TRUE(moved.get_assignments().empty());
}

TEST(Network_definition, lookups_take_the_first_exact_name)
{
  const Definition network = small_network();
  struct Case {
    const char* name;
    int source;
  } cases[] = {{"Streets", 1}, {"streets", 0}, {"Street", -1}, {"STREETS", -1}, {"", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(c.source, network.find_source(c.name)) << c.name;

  Definition duplicates = network;
  // Lands at index 2 behind the existing Streets, so a search that went from the back would return
  // 2 instead of 1.
  duplicates.add_source({"Streets", Definition::Element_type::junction, true});
  EXPECT_EQ(1, duplicates.find_source("Streets"));
  EXPECT_EQ(0, network.find_attribute("Minutes"));
  EXPECT_EQ(-1, network.find_attribute("minutes"));
}

TEST(Network_definition, unit_factors_cover_lengths_and_times_only)
{
  struct Case {
    // An int rather than the enum, so the table can hold 9 and -1, which must get -1.0 from all
    // three conversions.
    int units;
    double meters;
    double miles;
    double seconds;
  } cases[] = {
      {0, -1.0, -1.0, -1.0},
      {1, 0.3048, 1.0 / 5280, -1.0},
      {2, 1609.344, 1.0, -1.0},
      {3, 1.0, 1.0 / 1609.344, -1.0},
      {4, 1000.0, 1000.0 / 1609.344, -1.0},
      {5, 1852.0, 1852.0 / 1609.344, -1.0},
      {6, 111120.0, 111120.0 / 1609.344, -1.0},
      {7, -1.0, -1.0, 60.0},
      {8, -1.0, -1.0, 3600.0},
      {9, -1.0, -1.0, -1.0},
      {-1, -1.0, -1.0, -1.0},
  };
  for (const Case& c : cases) {
    const Units units = static_cast<Units>(c.units);
    EXPECT_DOUBLE_EQ(c.meters, Definition::convert_units_to_meters(units)) << c.units;
    EXPECT_DOUBLE_EQ(c.miles, Definition::convert_units_to_miles(units)) << c.units;
    // 60 and 3600 are exact in a double and can be compared as such; quotients such as 1.0 / 5280
    // are rounded, so the two checks above allow a few units in the last place.
    EXPECT_EQ(c.seconds, Definition::convert_units_to_seconds(units)) << c.units;
  }
  // Miles and meters are each other's inverse to the last bits.
  EXPECT_NEAR(1.0, Definition::convert_units_to_miles(Units::meters) * 1609.344, 1e-15);
  // 60 * 1852 = 111120, one nautical mile for each minute of a degree.
  EXPECT_EQ(111120.0, Definition::convert_units_to_meters(Units::decimal_degrees));
}

TEST(Network_definition, table_names_lose_everything_up_to_the_first_dot)
{
  struct Case {
    const char* name;
    // The cut ignores quotes: in "a.b".c the first dot lies inside them, so b".c remains. A
    // trailing dot leaves an empty name.
    const char* unqualified;
  } cases[] = {{"Streets", "Streets"}, {"a.b", "b"}, {"a.", ""},         {"a.b.c", "b.c"},
               {"\"a.b\".c", "b\".c"}, {"", ""},     {".Roads", "Roads"}};
  for (const Case& c : cases)
    EXPECT_EQ(c.unqualified, Definition::unqualify_table_name(c.name)) << c.name;
}

TEST(Network_definition, has_no_catalog_dataset_fields)
{
  // Preset to values that differ from the expected ones, so an output the call left untouched
  // would be noticed.
  std::string path = "x", info1 = "x", info2 = "x", text1 = "x", text2 = "x";
  int subtype1 = 5, subtype2 = 5, properties = 5;
  small_network().get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1, text2,
                                              properties);
  EXPECT_EQ("", path + info1 + info2 + text1 + text2);
  EXPECT_EQ(-1, subtype1);
  EXPECT_EQ(-1, subtype2);
  EXPECT_EQ(0, properties);
}
