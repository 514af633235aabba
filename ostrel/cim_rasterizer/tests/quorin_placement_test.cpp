// Text placements made from the label engine's placement properties: the
// line, point and polygon conversions with their offsets in points, the
// external zone chosen by priority, and the text forms that read nothing.
#include "cim_rasterizer/quorin_placement.h"
#include "cim_rasterizer/text_placement.h"

#include "common/json_parser.h"
#include "torvik_rest/quorin_label_placement_properties.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using namespace Wexo_ostrel::Torvik_rest::CIM;

// Converts label placement properties to text placements and checks the keys that result. Most
// tests pass a fragment of JSON members through the helper here, which wraps it in an object of
// the right type and imports it. The zone test and the first part of the last test fill the
// properties in code and call the conversion directly. The numeric keys mean different things for
// line, point and polygon placements, so each test checks the type or sets the feature type before
// it reads them.
std::shared_ptr<Text_placement> placement_of(const std::string& members)
{
  return import_quorin_text_placement_from_JSON("{\"type\":\"CIMQuorinLabelPlacementProperties\"," +
                                                members + "}");
}

TEST(Quorin_placement, line_placements)
{
  const auto offset_curved = placement_of(
      "\"featureType\":\"Line\",\"linePlacementMethod\":\"OffsetCurvedFromLine\","
      "\"constrainOffset\":\"AboveLine\",\"primaryOffset\":2,\"primaryOffsetUnit\":\"MM\"");
  ASSERT_NE(offset_curved, nullptr);
  EXPECT_EQ(offset_curved->get_type(), text_placement_line);
  EXPECT_EQ(offset_curved->get_as_integer(0), 2);
  EXPECT_EQ(offset_curved->get_(1), nullptr); // no "centered": an offset placement
  // Lengths are converted to points, 72 to the inch: 2 mm / 25.4 * 72 = 5.669291338582678. The
  // comparison is exact, so another order of the arithmetic could fail it in the last digit.
  EXPECT_EQ(offset_curved->get_as_double(2), 5.669291338582678);
  EXPECT_EQ(offset_curved->get_as_integer(7), 1);

  // Centred placements take no offset constraint.
  const auto centred = placement_of("\"featureType\":\"Line\",\"linePlacementMethod\":"
                                    "\"CenteredStraightOnLine\",\"constrainOffset\":\"AboveLine\"");
  ASSERT_NE(centred, nullptr);
  EXPECT_EQ(centred->get_as_integer(0), 1);
  EXPECT_TRUE(centred->get_as_boolean(1));
  // Checked through get_ because get_as_integer would answer 0 for an absent key and could not
  // tell it from a stored 0.
  EXPECT_EQ(centred->get_(7), nullptr);

  // A percentage stays as it is and is marked with unit 3. Lengths become points with unit 2: 1
  // inch gives 72, and 10 mm gives 10 / 25.4 * 72 = 28.35 or so. A distance in map units keeps its
  // number, 4, and is also marked with 2.
  const struct {
    const char* along;
    double distance;
    int unit;
  } along[] = {{"\"distance\":50,\"distanceUnit\":\"Percentage\"", 50, 3},
               {"\"distance\":1,\"distanceUnit\":\"Inch\"", 72, 2},
               {"\"distance\":10,\"distanceUnit\":\"MM\"", 28.346456692913389, 2},
               {"\"distance\":4,\"distanceUnit\":\"Map\"", 4, 2}};
  for (const auto& c : along) {
    SCOPED_TRACE(c.along);
    const auto p =
        placement_of(std::string("\"featureType\":\"Line\",\"offsetAlongLineProperties\":{") +
                     c.along + ",\"placementMethod\":\"AlongLineFromEnd\"}");
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->get_as_double(5), c.distance);
    EXPECT_EQ(p->get_as_integer(6), c.unit);
    EXPECT_EQ(p->get_as_integer(4), 3);
  }
}

TEST(Quorin_placement, point_and_polygon_placements)
{
  const auto point =
      placement_of("\"featureType\":\"Point\",\"pointPlacementMethod\":\"NorthEastOfPoint\","
                   "\"primaryOffset\":0.5,\"primaryOffsetUnit\":\"Inch\"");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->get_type(), text_placement_point);
  EXPECT_EQ(point->get_as_integer(0), 3);
  // Half an inch is 36 points. For a point placement the offset is under key 1, whereas the line
  // placement above has it under key 2.
  EXPECT_EQ(point->get_as_double(1), 36);

  const auto boundary = placement_of(
      "\"featureType\":\"Polygon\",\"polygonPlacementMethod\":\"RepeatAlongBoundary\"");
  ASSERT_NE(boundary, nullptr);
  EXPECT_EQ(boundary->get_type(), text_placement_area);
  // Repeating along the boundary yields a polygon placement without a method under key 0, while
  // the curved method below stores 4 there.
  EXPECT_EQ(boundary->get_(0), nullptr);
  const auto around = placement_of(
      "\"featureType\":\"Polygon\",\"polygonPlacementMethod\":\"CurvedAroundPolygon\"");
  ASSERT_NE(around, nullptr);
  EXPECT_EQ(around->get_as_integer(0), 4);
}

TEST(Quorin_placement, external_zone_by_priority)
{
  // Zones are numbered from above left as 0, with above center as 1 and below right as 4. The
  // priority -1 means unset and 0 is a real priority, so all zeros choose zone 0 while all -1
  // choose none. With 3 for both above center and below right, zone 1 wins as the earlier one.
  const struct {
    const char* name;
    int above_left, above_center, below_right, others;
    int zone; // -1: none set
  } cases[] = {
      {"all unset", -1, -1, -1, -1, -1},
      {"all equal", 0, 0, 0, 0, 0},
      {"a tie keeps the earlier zone", -1, 3, 3, -1, 1},
      {"the highest wins", 1, 2, 5, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Quorin_external_zone_priorities zones;
    zones.set_above_left(c.above_left);
    zones.set_above_center(c.above_center);
    zones.set_below_right(c.below_right);
    zones.set_above_right(c.others);
    // The remaining five zones share one priority, low enough in each case not to beat the
    // expected zone.
    zones.set_center_right(c.others);
    zones.set_below_center(c.others);
    zones.set_below_left(c.others);
    zones.set_center_left(c.others);
    Quorin_label_placement_properties properties;
    properties.set_feature_type(feature_polygon);
    properties.set_polygon_external_zones(zones);
    Text_placement placement;
    Quorin_placement_helper::from_quorin_placement(placement, properties);
    // The two outcomes need different checks, because an absent key reads as the integer 0, which
    // is also the number of the first zone.
    if (c.zone < 0)
      EXPECT_EQ(placement.get_(1), nullptr);
    else
      EXPECT_EQ(placement.get_as_integer(1), c.zone);
  }
}

TEST(Quorin_placement, what_gives_no_placement)
{
  Quorin_label_placement_properties properties;
  // The value 3 is cast in because it matches no feature type that gets a placement. The target
  // must then stay as a new set is, with type -1 and no values.
  properties.set_feature_type(static_cast<Quorin_feature_type>(3));
  Text_placement placement;
  Quorin_placement_helper::from_quorin_placement(placement, properties);
  EXPECT_EQ(placement.get_type(), -1);
  EXPECT_EQ(placement.get_property_count(), 0u);

  // The form that takes a string answers null for text it cannot read, including an object that
  // breaks off after a colon.
  EXPECT_EQ(import_quorin_text_placement_from_JSON(""), nullptr);
  EXPECT_EQ(import_quorin_text_placement_from_JSON("not JSON"), nullptr);
  EXPECT_EQ(import_quorin_text_placement_from_JSON("{\"featureType\":"), nullptr);
  Common::JSON_parser on_array("[]");
  // The form that takes a parser throws when it meets an array instead of an object, so its
  // callers need a handler rather than a null check.
  EXPECT_THROW(import_quorin_text_placement_from_JSON(on_array), std::invalid_argument);
}

} // namespace
