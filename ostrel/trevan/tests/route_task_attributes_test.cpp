// What the route task derives from its network's attributes: the
// description, the default settings, and the time and distance attributes
// the helper picks.
#include "route_network_fixture.h"

#include "trevan/route_task_attributes.h"

namespace {

using namespace route_test;
using trevan::Route_task;
using Units = Definition::Attribute_units;
using Type = Definition::Attribute_type;
using Value = Definition::Attribute_value;

// Adds nothing to the fixture; it only gives the tests that open the town their own suite. The
// plain TEST cases here need no network and build their definitions or name lists by hand.
class Route_task_attributes : public Route_network_test {};

TEST_F(Route_task_attributes, the_description_lists_costs_and_restrictions_in_definition_order)
{
  const Route_task task(open_town());
  const trevan::Route_task_network_description description = task.get_network_description();
  EXPECT_EQ("Town_ND", description.m_name);
  // ASSERT rather than EXPECT, because the lines below index into the vector and must not run on a
  // shorter one.
  ASSERT_EQ(3u, description.m_cost_attributes.size());
  EXPECT_EQ("Minutes", description.m_cost_attributes[0].m_name);
  EXPECT_EQ(Units::minutes, description.m_cost_attributes[0].m_units);
  ASSERT_EQ(1u, description.m_cost_attributes[0].m_parameters.size());
  EXPECT_EQ("Lanes", description.m_cost_attributes[0].m_parameters[0].m_name);
  EXPECT_EQ(Value::of_int32(2), description.m_cost_attributes[0].m_parameters[0].m_default_value);
  EXPECT_EQ("TravelTime", description.m_cost_attributes[1].m_name);
  EXPECT_EQ("Scaled", description.m_cost_attributes[2].m_name);
  std::vector<std::string> restrictions;
  for (const auto& restriction : description.m_restriction_attributes) {
    restrictions.push_back(restriction.m_name);
    // Checked inside the loop, so each restriction of the town has to carry the usage parameter;
    // the vector built alongside then checks names and order in one comparison.
    EXPECT_EQ("Restriction Usage", restriction.m_restriction_usage_parameter_name);
  }
  EXPECT_EQ((std::vector<std::string>{"Oneway", "AvoidAvenues", "AvoidNorth", "Closed"}),
            restrictions);
}

// The second member of a parameter marks it as a usage parameter when it is 1. "Width" stands last
// in the list but has 0, so it is passed over, and of the two marked ones "Second usage" wins over
// "First usage".
TEST(Route_task_description, the_last_restriction_usage_parameter_names_the_usage)
{
  Definition definition;
  definition.set_name("N");
  Definition::Attribute restriction;
  restriction.name = "R";
  restriction.type = Type::restriction;
  restriction.parameters = {{"First usage", 1, Value::of_double(2.0)},
                            {"Second usage", 1, Value::of_double(3.0)},
                            {"Width", 0, Value::of_double(2.5)}};
  definition.add_attribute(restriction);
  // The copy keeps the restriction type, so it is still listed as a restriction, but its one
  // parameter is unmarked and its usage name must come out empty.
  Definition::Attribute plain = restriction;
  plain.name = "Plain";
  plain.parameters = {{"Width", 0, Value::of_double(2.5)}};
  definition.add_attribute(plain);
  // A descriptor is neither a cost nor a restriction. It must appear in neither list, which is why
  // the sizes below are 0 and 2 for three attributes.
  Definition::Attribute descriptor;
  descriptor.name = "D";
  descriptor.type = Type::descriptor;
  definition.add_attribute(descriptor);

  const auto description = trevan::describe_network_attributes(definition);
  EXPECT_TRUE(description.m_cost_attributes.empty());
  ASSERT_EQ(2u, description.m_restriction_attributes.size());
  EXPECT_EQ("Second usage",
            description.m_restriction_attributes[0].m_restriction_usage_parameter_name);
  // Usage parameters are not taken out of the list: all three parameters remain, beside the name
  // picked from them.
  EXPECT_EQ(3u, description.m_restriction_attributes[0].m_parameters.size());
  EXPECT_EQ("", description.m_restriction_attributes[1].m_restriction_usage_parameter_name);
}

TEST_F(Route_task_attributes, default_settings_follow_the_use_by_default_flags)
{
  Definition::Directions directions;
  directions.time_attribute_name = "TravelTime";
  const Route_task task(open_town(town_variant(
      [](std::vector<Definition::Attribute>& attributes) {
        // Two default costs: the later one is the impedance.
        attribute_named(attributes, "Minutes").use_by_default = true;
        attribute_named(attributes, "TravelTime").use_by_default = true;
        // Closed is flagged before Oneway, yet the expected list is Oneway, Closed: the names
        // follow the definition, not the order in which the flags were set here.
        attribute_named(attributes, "Closed").use_by_default = true;
        attribute_named(attributes, "Oneway").use_by_default = true;
        // Level is the attribute whose flag turns the hierarchy on; the next test leaves it
        // unflagged and expects the hierarchy off.
        attribute_named(attributes, "Level").use_by_default = true;
      },
      directions, 4326)));
  const trevan::Route_settings settings = task.get_default_settings();
  EXPECT_EQ("TravelTime", settings.m_impedance_attribute_name);
  EXPECT_EQ((std::vector<std::string>{"Oneway", "Closed"}), settings.m_restriction_attribute_names);
  EXPECT_TRUE(settings.m_use_hierarchy);
  EXPECT_TRUE(settings.m_relocate_stops);
  EXPECT_EQ("TravelTime", settings.m_directions_time_attribute_name);
  ASSERT_TRUE(settings.m_input_spatial_reference && settings.m_output_spatial_reference);
  EXPECT_EQ(4326, settings.m_input_spatial_reference->get_ID());
  EXPECT_EQ(4326, settings.m_output_spatial_reference->get_ID());
  // Compares the pointers, not the references they point to: input and output carry the same ID
  // but are separate objects, so replacing or changing one leaves the other alone.
  EXPECT_NE(settings.m_input_spatial_reference, settings.m_output_spatial_reference);
  EXPECT_TRUE(settings.m_accumulate_attribute_names.empty());
  EXPECT_EQ(trevan::Route_shape_type::true_shape, settings.m_output_lines);
  EXPECT_FALSE(settings.m_return_directions);
}

TEST_F(Route_task_attributes, default_settings_without_flags_or_spatial_reference)
{
  // A hierarchy attribute that is not flagged does not turn the
  // hierarchy on.
  const Route_task task(open_town());
  const trevan::Route_settings settings = task.get_default_settings();
  // With no cost flagged, the impedance stays empty instead of falling back to the first cost.
  EXPECT_EQ("", settings.m_impedance_attribute_name);
  EXPECT_TRUE(settings.m_restriction_attribute_names.empty());
  EXPECT_FALSE(settings.m_use_hierarchy);
  EXPECT_FALSE(settings.m_input_spatial_reference);
  EXPECT_FALSE(settings.m_output_spatial_reference);
}

TEST(Route_task_attribute_helper, picks_time_and_distance_attributes)
{
  // The two vectors run in parallel: the unit at an index belongs to the name at that index.
  // "Unknown" is listed but has no usable unit, so it can serve neither as a time nor as a
  // distance.
  const std::vector<std::string> names = {"Minutes", "Meters", "Hours", "Miles", "Unknown"};
  const std::vector<Units> units = {Units::minutes, Units::meters, Units::hours, Units::miles,
                                    Units::unknown};
  const trevan::Route_task_attribute_helper helper(names, units, "Hours", {}, "");
  // The fallback: Hours is the time, the first length among the costs
  // the distance.
  EXPECT_EQ("Hours", helper.m_fallback.m_time_attribute_name);
  // The time factor converts to minutes: 1.5 hours times 60 is 90 minutes.
  EXPECT_EQ(60.0, helper.m_fallback.m_time_factor);
  EXPECT_EQ("Meters", helper.m_fallback.m_distance_attribute_name);
  // The distance factors convert to miles and kilometers: 1609.344 meters times the first gives 1
  // mile, and 1000 meters times the second gives 1 kilometer.
  EXPECT_DOUBLE_EQ(1.0 / 1609.344, helper.m_fallback.m_miles_factor);
  EXPECT_EQ(0.001, helper.m_fallback.m_kilometers_factor);

  // One call and its outcome: the impedance and accumulated names passed in, the same two as
  // returned, then the names chosen for time and distance.
  struct Case {
    const char* label;
    std::string impedance;
    std::vector<std::string> accumulate;
    std::string expected_impedance;
    std::vector<std::string> expected_accumulate;
    std::string time;
    std::string distance;
  };
  // An attribute the caller named is preferred over the fallback, and the first fitting one
  // counts: with Miles and Meters accumulated, the distance is Miles. Whatever is still lacking is
  // appended after the caller's own names, time before distance, as in Nope, Hours, Meters. Names
  // that fit nothing are kept in the result, not dropped.
  const Case cases[] = {
      {"nothing named: the fallback", "", {}, "Hours", {"Meters"}, "Hours", "Meters"},
      {"a time impedance gains the distance",
       "Minutes",
       {},
       "Minutes",
       {"Meters"},
       "Minutes",
       "Meters"},
      {"a length impedance gains the time", "Miles", {}, "Miles", {"Hours"}, "Hours", "Miles"},
      {"both given: nothing added",
       "Minutes",
       {"Miles", "Meters"},
       "Minutes",
       {"Miles", "Meters"},
       "Minutes",
       "Miles"},
      {"accumulated only: the fallback becomes the impedance",
       "",
       {"Miles"},
       "Hours",
       {"Miles"},
       "Hours",
       "Miles"},
      {"unknown names count for nothing",
       "Unknown",
       {"Nope"},
       "Unknown",
       {"Nope", "Hours", "Meters"},
       "Hours",
       "Meters"},
  };
  for (const Case& c : cases) {
    // The helper is const and shared by all cases, so a case cannot alter the fallback that the
    // next one relies on.
    const auto result = helper.augment_attributes(c.impedance, c.accumulate);
    EXPECT_EQ(c.expected_impedance, result.m_impedance_attribute_name) << c.label;
    EXPECT_EQ(c.expected_accumulate, result.m_accumulate_attribute_names) << c.label;
    EXPECT_EQ(c.time, result.m_time_attribute_name) << c.label;
    EXPECT_EQ(c.distance, result.m_distance_attribute_name) << c.label;
  }
}

TEST(Route_task_attribute_helper, fallback_reports_whether_both_were_found)
{
  // Built without an impedance, so the value checked below can only come from the explicit call to
  // initialize_fallback.
  trevan::Route_task_attribute_helper both({"Minutes", "Meters"}, {Units::minutes, Units::meters},
                                           "", {}, "");
  EXPECT_TRUE(both.initialize_fallback("Minutes", {}, ""));
  EXPECT_EQ("Minutes", both.m_fallback.m_impedance_attribute_name);

  trevan::Route_task_attribute_helper times_only({"Minutes"}, {Units::minutes}, "", {}, "");
  // False means that one of the two is lacking, not that nothing was set: the time found is kept
  // and the distance name is left empty.
  EXPECT_FALSE(times_only.initialize_fallback("Minutes", {}, "Minutes"));
  EXPECT_EQ("Minutes", times_only.m_fallback.m_time_attribute_name);
  EXPECT_EQ("", times_only.m_fallback.m_distance_attribute_name);
}

TEST_F(Route_task_attributes, the_helper_of_a_task_reads_its_network)
{
  const Route_task task(open_town(town_variant([](std::vector<Definition::Attribute>& attributes) {
    // Gives the task's network a length among its costs, so that the helper has a distance to
    // find. In kilometers its factor is 1.0.
    attribute_named(attributes, "Scaled").units = Units::kilometers;
    // The flag makes TravelTime the default impedance, which is why it becomes the time although
    // Minutes comes first among the costs.
    attribute_named(attributes, "TravelTime").use_by_default = true;
  })));
  const trevan::Route_task_attribute_helper helper(task);
  // All costs are taken, flagged or not, in definition order.
  EXPECT_EQ((std::vector<std::string>{"Minutes", "TravelTime", "Scaled"}),
            helper.m_cost_attribute_names);
  EXPECT_EQ("TravelTime", helper.m_fallback.m_impedance_attribute_name);
  EXPECT_EQ("TravelTime", helper.m_fallback.m_time_attribute_name);
  EXPECT_EQ("Scaled", helper.m_fallback.m_distance_attribute_name);
  EXPECT_EQ(1.0, helper.m_fallback.m_kilometers_factor);
}

} // namespace
