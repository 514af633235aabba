// The nested placement groups: which members are written when, distance
// units and rotation types that read as 0, signed zero and NaN distances,
// the separator list, and equality.
#include "test_support.h"
#include "torvik_rest/quorin_sub_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Torvik_rest;
using namespace Wexo_ostrel::Torvik_rest::CIM;
using torvik_rest_test::read;
using torvik_rest_test::write;

TEST(Torvik_rest_sub_properties, zone_priorities_are_written_only_off_their_defaults)
{
  // A value of 1 leaves only the type in the text, so 1 is the default of aboveRight, and 4 is
  // written because it differs.
  Quorin_external_zone_priorities external;
  external.set_above_right(1);
  EXPECT_EQ(write(external), R"({"type":"CIMQuorinExternalZonePriorities"})");
  external.set_above_right(4);
  EXPECT_EQ(write(external), R"({"type":"CIMQuorinExternalZonePriorities","aboveRight":4})");

  Quorin_internal_zone_priorities internal;
  // The internal defaults differ by zone: 1 for center, 0 for belowLeft. Setting center to 0 below
  // therefore makes it appear, so the writer must compare with each member's own default and not
  // with zero.
  internal.set_center(1);
  internal.set_below_left(0);
  EXPECT_EQ(write(internal), R"({"type":"CIMQuorinInternalZonePriorities"})");
  internal.set_center(0);
  internal.set_below_left(3);
  internal.set_above_left(-2);
  // Members come out in a fixed order, not in the order of the setter calls, and a negative
  // priority is written like any other.
  EXPECT_EQ(write(internal), R"({"type":"CIMQuorinInternalZonePriorities","aboveLeft":-2,)"
                             R"("belowLeft":3,"center":0})");
  EXPECT_TRUE(read<Quorin_internal_zone_priorities>(write(internal)) == internal);
}

TEST(Torvik_rest_sub_properties, unknown_distance_units_and_rotation_types_read_as_zero_null_keeps)
{
  // An unrecognised name gives unit_map while null leaves the default, unit_percentage. Because
  // the two differ, the test can tell a fallback to 0 from a member left alone.
  const auto unknown = read<Quorin_offset_along_line_properties>(R"({"distanceUnit":"Points"})");
  EXPECT_EQ(unknown.get_distance_unit(), unit_map);
  const auto null = read<Quorin_offset_along_line_properties>(R"({"distanceUnit":null})");
  EXPECT_EQ(null.get_distance_unit(), unit_percentage);

  const auto rotation = read<Quorin_rotation_properties>(R"({"rotationType":"arithmetic"})");
  EXPECT_EQ(rotation.get_rotation_type(), rotation_geographic);

  // Names match by exact case: "ConstrainLeft" is the accepted spelling, so a lower-case first
  // letter falls back. A bare number is not taken as an enumerator's value either; both read as
  // stack_choose_best without throwing.
  for (const char* text : {R"("constrainLeft")", "2"}) {
    const auto stacking =
        read<Quorin_label_stacking_properties>(std::string(R"({"stackAlignment":)") + text + "}");
    EXPECT_EQ(stacking.get_stack_alignment(), stack_choose_best) << text;
  }
}

TEST(Torvik_rest_sub_properties, signed_zero_is_the_default_distance_and_nan_is_written_as_null)
{
  Quorin_offset_along_line_properties object;
  // -0.0 == 0.0 holds numerically, so both equality and the off-default check must compare values,
  // not bits.
  object.set_distance(-0.0);
  EXPECT_TRUE(object == Quorin_offset_along_line_properties());
  // The closing quote in the searched text keeps "distanceUnit" from matching.
  EXPECT_EQ(write(object).find("distance\""), std::string::npos);

  object.set_distance(std::numeric_limits<double>::quiet_NaN());
  // NaN is unequal to itself, so an object holding one differs even from itself; a shortcut that
  // compares addresses first would break this.
  EXPECT_FALSE(object == object);
  EXPECT_TRUE(object != object);
  // JSON has no NaN, so null stands in for it. Reading null keeps the default, so the value comes
  // back as 0.0, and signbit is checked because -0.0 would also pass the comparison with 0.0.
  const std::string written = write(object);
  EXPECT_NE(written.find(R"("distance":null)"), std::string::npos) << written;
  const auto back = read<Quorin_offset_along_line_properties>(written);
  EXPECT_EQ(back.get_distance(), 0.0);
  EXPECT_FALSE(std::signbit(back.get_distance()));

  // Replacing the NaN is what lets the final round trip compare equal.
  object.set_distance(12.5);
  object.set_tolerance(0.1);
  object.set_use_line_direction(false);
  object.set_placement_method(along_line_from_end);
  object.set_label_anchor_point(label_anchor_furthest_side);
  object.set_distance_unit(unit_mm);
  // Doubles are written with enough digits to restore the same value: 0.1 becomes
  // 0.10000000000000001, while 12.5 is exact and stays short.
  EXPECT_EQ(write(object), R"({"type":"CIMQuorinOffsetAlongLineProperties",)"
                           R"("placementMethod":"AlongLineFromEnd",)"
                           R"("labelAnchorPoint":"FurthestSideOfLabel","distance":12.5,)"
                           R"("tolerance":0.10000000000000001,"distanceUnit":"MM",)"
                           R"("useLineDirection":false})");
  EXPECT_TRUE(read<Quorin_offset_along_line_properties>(write(object)) == object);
}

TEST(Torvik_rest_sub_properties, separators_skip_nulls_and_an_empty_list_is_not_written)
{
  const auto one = read<Quorin_label_stacking_properties>(
      R"({"separators":[null,{"separator":",","visible":true},null]})");
  // ASSERT ends the test here on a wrong size, before the element accesses below could run past
  // the list.
  ASSERT_EQ(one.get_separators().size(), 1u);
  EXPECT_EQ(one.get_separators()[0].get_separator(), ",");
  EXPECT_TRUE(one.get_separators()[0].get_visible());
  // stackAlignment is written even at its default, ChooseBest, unlike the members that are left
  // out.
  EXPECT_EQ(write(one),
            R"({"type":"CIMQuorinLabelStackingProperties","stackAlignment":"ChooseBest",)"
            R"("separators":[{"type":"CIMQuorinStackingSeparator","separator":",",)"
            R"("visible":true}]})");

  // An empty list, a list of nulls only and a null member all end as the same empty list, so they
  // write the same text.
  for (const char* empty : {"[]", "[null,null]", "null"}) {
    const auto none =
        read<Quorin_label_stacking_properties>(std::string(R"({"separators":)") + empty + "}");
    EXPECT_TRUE(none.get_separators().empty()) << empty;
    EXPECT_EQ(write(none),
              R"({"type":"CIMQuorinLabelStackingProperties","stackAlignment":"ChooseBest"})");
  }
}

TEST(Torvik_rest_sub_properties, separators_of_the_wrong_kind_fail)
{
  // Null is absent from these values because it is accepted. The try block is there to check the
  // code as well as the type.
  for (const char* value : {"5", R"({"separator":" "})", R"("x")", "true"}) {
    try {
      read<Quorin_label_stacking_properties>(std::string(R"({"separators":)") + value + "}");
      FAIL() << value;
    } catch (const Common::JSON_object_expecting_start_array_exception& e) {
      EXPECT_EQ(e.code(), 6021) << value;
    }
  }
  // One good element does not excuse a later bad one: the 7 after {} still fails the whole read.
  EXPECT_THROW(read<Quorin_label_stacking_properties>(R"({"separators":[{},7]})"),
               Common::JSON_object_expecting_start_object_exception);
  EXPECT_THROW(read<Quorin_label_stacking_properties>(R"({"separators":[[]]})"),
               Common::JSON_object_expecting_start_object_exception);
}

TEST(Torvik_rest_sub_properties, a_separator_keeps_its_own_unknown_members)
{
  const std::string document =
      R"({"type":"CIMQuorinLabelStackingProperties","stackAlignment":"ConstrainLeft",)"
      R"("separators":[{"type":"CIMQuorinStackingSeparator","separator":" ","z":[1, 2],)"
      R"("a":"\u0041"}],"later":{ }})";
  const auto object = read<Quorin_label_stacking_properties>(document);
  EXPECT_EQ(object.get_unknown_JSON(), (Unknown_JSON_map{{"later", "{ }"}}));
  ASSERT_EQ(object.get_separators().size(), 1u);
  EXPECT_EQ(object.get_separators()[0].get_unknown_JSON(),
            (Unknown_JSON_map{{"a", R"("\u0041")"}, {"z", "[1, 2]"}}));
  // Unknown members follow the known ones in name order, so a comes before z although z was read
  // first.
  EXPECT_EQ(write(object),
            R"({"type":"CIMQuorinLabelStackingProperties","stackAlignment":"ConstrainLeft",)"
            R"("separators":[{"type":"CIMQuorinStackingSeparator","separator":" ",)"
            R"("a":"\u0041","z":[1, 2]}],"later":{ }})");
}

TEST(Torvik_rest_sub_properties, separator_order_counts_in_equality)
{
  Quorin_stacking_separator comma;
  comma.set_separator(",");
  Quorin_stacking_separator space;
  space.set_separator(" ");
  Quorin_label_stacking_properties a;
  a.set_separators({comma, space});
  Quorin_label_stacking_properties b;
  b.set_separators({space, comma});
  EXPECT_TRUE(a != b);
  b.set_separators({comma, space});
  EXPECT_TRUE(a == b);
  // A list that is only the beginning of the other is unequal too.
  b.set_separators({comma});
  EXPECT_TRUE(a != b);
}

TEST(Torvik_rest_sub_properties, a_nested_member_is_replaced_whole_by_what_is_read)
{
  // The earlier separators and counts do not survive a second member text.
  const auto object = read<Quorin_label_stacking_properties>(
      R"({"maximumNumberOfLines":5,"separators":[{"separator":"a"},{"separator":"b"}],)"
      R"("separators":[{"separator":"c"}]})");
  // A result of c alone shows that the second list replaces the first; appending would give three
  // separators.
  ASSERT_EQ(object.get_separators().size(), 1u);
  EXPECT_EQ(object.get_separators()[0].get_separator(), "c");
  // The line count appears once, so reading separators again leaves it at 5.
  EXPECT_EQ(object.get_maximum_number_of_lines(), 5);
}

} // namespace
