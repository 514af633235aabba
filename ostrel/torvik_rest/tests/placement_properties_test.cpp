// The full placement set: the members a default object writes and their
// order, members that appear only off their defaults, the texts whose
// default is not empty, nested objects given the wrong kind, and the
// getters the symbol model's import reads.
#include "test_support.h"
#include "torvik_rest/quorin_label_placement_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Torvik_rest;
using namespace Wexo_ostrel::Torvik_rest::CIM;
using torvik_rest_test::read;
using torvik_rest_test::write;

// Compared as a whole string, so it fixes the order of members, the lack of white space and every
// default shown. Enumerations, nested objects and the two truncation texts are present even at
// their defaults; members such as canStackLabel or primaryOffset are absent because they are at
// theirs. Several enumeration defaults are not value zero, for example Unambiguous and
// CurvedInPolygon.
const char* const default_document =
    R"({"type":"CIMQuorinLabelPlacementProperties","connectionType":"Unambiguous",)"
    R"("constrainOffset":"NoConstraint","contourAlignmentType":"Page",)"
    R"("contourLadderType":"Straight","featureType":"Line","graticuleAlignmentType":"Straight",)"
    R"("labelStackingProperties":{"type":"CIMQuorinLabelStackingProperties",)"
    R"("stackAlignment":"ChooseBest"},"lineFeatureType":"General",)"
    R"("linePlacementMethod":"OffsetCurvedFromLine","maximumLabelOverrunUnit":"Point",)"
    R"("minimumFeatureSizeUnit":"Map","multiPartOption":"OneLabelPerPart",)"
    R"("offsetAlongLineProperties":{"type":"CIMQuorinOffsetAlongLineProperties",)"
    R"("placementMethod":"BestPositionAlongLine","labelAnchorPoint":"CenterOfLabel",)"
    R"("distanceUnit":"Percentage"},)"
    R"("pointExternalZonePriorities":{"type":"CIMQuorinExternalZonePriorities"},)"
    R"("pointPlacementMethod":"AroundPoint","polygonAnchorPointType":"GeometricCenter",)"
    R"("polygonExternalZones":{"type":"CIMQuorinExternalZonePriorities"},)"
    R"("polygonFeatureType":"General",)"
    R"("polygonInternalZones":{"type":"CIMQuorinInternalZonePriorities"},)"
    R"("polygonPlacementMethod":"CurvedInPolygon","primaryOffsetUnit":"Point",)"
    R"("repetitionIntervalUnit":"Map",)"
    R"("rotationProperties":{"type":"CIMQuorinRotationProperties","rotationType":"Arithmetic",)"
    R"("alignmentType":"Straight"},)"
    R"("strategyPriorities":{"type":"CIMQuorinStrategyPriorities"},)"
    R"("thinningDistanceUnit":"Map","truncationMarkerCharacter":".",)"
    R"("truncationPreferredCharacters":"aeiou"})";

TEST(Torvik_rest_placement_properties, a_default_object_writes_the_always_written_members_in_order)
{
  EXPECT_EQ(write(Quorin_label_placement_properties()), default_document);
  // An empty document sets nothing, so it must equal a default object. The next check reads the
  // full default text, where each member is given explicitly, and must reach the same state.
  EXPECT_TRUE(read<Quorin_label_placement_properties>("{}") == Quorin_label_placement_properties());
  EXPECT_TRUE(read<Quorin_label_placement_properties>(default_document) ==
              Quorin_label_placement_properties());
}

// A member that is written only off its default: the value that must not
// show, the value that must, and the text it shows as.
TEST(Torvik_rest_placement_properties, scalar_members_appear_only_off_their_defaults)
{
  // Holds two setters for one member and the exact text expected when it is off its default. The
  // name serves only the failure messages.
  struct Case {
    const char* name;
    // Puts the member back to its default by an explicit call. If a default changes in the class,
    // this value and default_document may both need to follow.
    std::function<void(Quorin_label_placement_properties&)> set_default;
    std::function<void(Quorin_label_placement_properties&)> set_other;
    const char* written;
  };
  // Some values look empty but are off their defaults: label priority 0 must be written because
  // the default is -1. Negative zero must keep its sign in the text, as -0; the equality check
  // after reading could not show a lost sign, since -0.0 == 0.0.
  const std::vector<Case> cases{
      {"can stack", [](auto& o) { o.set_can_stack_label(true); },
       [](auto& o) { o.set_can_stack_label(false); }, R"("canStackLabel":false)"},
      {"label priority", [](auto& o) { o.set_label_priority(-1); },
       [](auto& o) { o.set_label_priority(0); }, R"("labelPriority":0)"},
      {"primary offset", [](auto& o) { o.set_primary_offset(1.0); },
       [](auto& o) { o.set_primary_offset(2.5); }, R"("primaryOffset":2.5)"},
      {"width reduction", [](auto& o) { o.set_font_width_reduction_limit(90.0); },
       [](auto& o) { o.set_font_width_reduction_limit(80.0); }, R"("fontWidthReductionLimit":80)"},
      {"dictionary", [](auto& o) { o.set_dictionary_name(""); },
       [](auto& o) { o.set_dictionary_name("abbr"); }, R"("dictionaryName":"abbr")"},
      {"secondary offset", [](auto& o) { o.set_secondary_offset(100.0); },
       [](auto& o) { o.set_secondary_offset(-0.0); }, R"("secondaryOffset":-0)"},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that exactly one member is off its default and a failure
    // points to it.
    Quorin_label_placement_properties object;
    c.set_other(object);
    std::string written = write(object);
    EXPECT_NE(written.find(c.written), std::string::npos) << c.name << ": " << written;
    EXPECT_TRUE(read<Quorin_label_placement_properties>(written) == object) << c.name;
    // The same object is set back, and the member has to vanish from the text again. Whether it is
    // written thus depends on its current value, not on a setter having been called.
    c.set_default(object);
    EXPECT_EQ(write(object), default_document) << c.name;
  }
}

TEST(Torvik_rest_placement_properties, texts_set_empty_survive_a_round_trip)
{
  Quorin_label_placement_properties object;
  // The defaults of these two texts are "." and "aeiou". If an empty text were left out when
  // written, as an empty dictionary name is, reading would bring the default back: "" would turn
  // into ".". So both are written even when empty.
  object.set_truncation_marker_character("");
  object.set_truncation_preferred_characters("");
  const std::string written = write(object);
  EXPECT_NE(written.find(R"("truncationMarkerCharacter":"")"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("truncationPreferredCharacters":"")"), std::string::npos) << written;
  const auto back = read<Quorin_label_placement_properties>(written);
  EXPECT_EQ(back.get_truncation_marker_character(), "");
  EXPECT_EQ(back.get_truncation_preferred_characters(), "");
  EXPECT_TRUE(back == object);
  // Documents without the member still read the default.
  EXPECT_EQ(read<Quorin_label_placement_properties>("{}").get_truncation_marker_character(), ".");
}

TEST(Torvik_rest_placement_properties, a_sparse_document_keeps_defaults_and_its_unknown_array)
{
  const auto object = read<Quorin_label_placement_properties>(
      R"({"featureType":"Polygon","zzUnknown":[1,{"a":[]}, "x"],"repeatLabel":true})");
  EXPECT_EQ(object.get_feature_type(), feature_polygon);
  EXPECT_TRUE(object.get_repeat_label());
  // The value is kept as its source text, including the space before "x", and not rebuilt from
  // parsed values. The members the class knows, such as repeatLabel, must not show up in this map.
  EXPECT_EQ(object.get_unknown_JSON(), (Unknown_JSON_map{{"zzUnknown", R"([1,{"a":[]}, "x"])"}}));
  // Built through setters alone, so equality with the object read shows that reading changed
  // nothing but these three things, and that the unknown text matches too.
  Quorin_label_placement_properties expected;
  expected.set_feature_type(feature_polygon);
  expected.set_repeat_label(true);
  expected.insert_unknown_JSON("zzUnknown", R"([1,{"a":[]}, "x"])");
  EXPECT_TRUE(object == expected);

  const std::string written = write(object);
  // Unknown members follow the last known one, truncationPreferredCharacters, and their text goes
  // out unchanged, with the inner space.
  const std::string tail = R"("truncationPreferredCharacters":"aeiou",)"
                           R"("zzUnknown":[1,{"a":[]}, "x"]})";
  // The subtraction below is unsigned and would wrap if the written text were shorter than the
  // tail, so the test stops here in that case.
  ASSERT_GE(written.size(), tail.size());
  EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
  EXPECT_NE(written.find(R"("repeatLabel":true)"), std::string::npos);
  EXPECT_NE(written.find(R"("featureType":"Polygon")"), std::string::npos);
}

TEST(Torvik_rest_placement_properties, a_nested_object_of_the_wrong_kind_fails_and_null_keeps_it)
{
  // One value of each JSON kind that is neither an object nor null. An array is refused as well,
  // although it is a container.
  for (const char* value : {"5", "[]", R"("x")", "true"}) {
    try {
      read<Quorin_label_placement_properties>(std::string(R"({"labelStackingProperties":)") +
                                              value + "}");
      // Reached only if the read raised nothing. FAIL leaves the test at once, so the remaining
      // values are not tried.
      FAIL() << value;
    } catch (const Common::JSON_object_expecting_start_object_exception& e) {
      // The number is checked as well as the type, because callers can get it from code() without
      // knowing the exception class.
      EXPECT_EQ(e.code(), 6020);
    }
  }
  // Null neither fails nor clears the nested object, which keeps its defaults.
  const auto kept = read<Quorin_label_placement_properties>(R"({"labelStackingProperties":null})");
  EXPECT_TRUE(kept == Quorin_label_placement_properties());

  // When a member is repeated, the later object replaces the earlier one and is not merged into
  // it. The second object has no aboveLeft, so that zone is back at its default 4 and not at the 9
  // given first.
  const auto replaced = read<Quorin_label_placement_properties>(
      R"({"polygonExternalZones":{"aboveLeft":9},"polygonExternalZones":{"belowLeft":1}})");
  EXPECT_EQ(replaced.get_polygon_external_zones().get_above_left(), 4);
  EXPECT_EQ(replaced.get_polygon_external_zones().get_below_left(), 1);
}

TEST(Torvik_rest_placement_properties, a_nan_member_makes_the_object_unequal_to_itself)
{
  Quorin_label_placement_properties object;
  // NaN compares unequal to everything, itself included, so an object holding one differs even
  // from itself.
  object.set_thinning_distance(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(object != object);
  const std::string written = write(object);
  // JSON has no NaN, so null is written. The member does appear, although thinningDistance is
  // absent from a default document.
  EXPECT_NE(written.find(R"("thinningDistance":null)"), std::string::npos);
  // Null keeps the default on reading, so the NaN does not survive the trip and the object read
  // back is equal to a default one.
  EXPECT_TRUE(read<Quorin_label_placement_properties>(written) ==
              Quorin_label_placement_properties());
}

TEST(Torvik_rest_placement_properties, the_getters_of_the_import_answer_what_was_read)
{
  // Nearly every value differs from its default, so a getter that answered from an unread member
  // would be noticed. The exception is featureType, where "Line" is also the default.
  const auto line = read<Quorin_label_placement_properties>(
      R"({"featureType":"Line","linePlacementMethod":"CenteredCurvedOnLine",)"
      R"("constrainOffset":"BelowLine","offsetAlongLineProperties":{"distance":3,)"
      R"("distanceUnit":"MM","useLineDirection":false,"placementMethod":"AlongLineFromStart"},)"
      R"("repeatLabel":true,"minimumRepetitionInterval":120.5,)"
      R"("multiPartOption":"OneLabelPerSegment","primaryOffset":4,"primaryOffsetUnit":"Inch"})");
  EXPECT_EQ(line.get_feature_type(), feature_line);
  EXPECT_EQ(line.get_line_placement_method(), line_centered_curved_on_line);
  EXPECT_EQ(line.get_constrain_offset(), constrain_below_line);
  const auto along = line.get_offset_along_line_properties();
  // Written in the document as the whole number 3, yet read into a floating-point member, like
  // primaryOffset below.
  EXPECT_EQ(along.get_distance(), 3.0);
  EXPECT_EQ(along.get_distance_unit(), unit_mm);
  EXPECT_FALSE(along.get_use_line_direction());
  EXPECT_EQ(along.get_placement_method(), along_line_from_start);
  EXPECT_TRUE(line.get_repeat_label());
  EXPECT_EQ(line.get_minimum_repetition_interval(), 120.5);
  EXPECT_EQ(line.get_multi_part_option(), one_label_per_segment);
  EXPECT_EQ(line.get_primary_offset(), 4.0);
  EXPECT_EQ(line.get_primary_offset_unit(), unit_inch);

  // "NorthWestOfPoint" is the last literal of its table and the default is AroundPoint, so a
  // missed literal, which falls back to zero, would show.
  const auto point = read<Quorin_label_placement_properties>(
      R"({"featureType":"Point","pointPlacementMethod":"NorthWestOfPoint"})");
  EXPECT_EQ(point.get_feature_type(), feature_point);
  EXPECT_EQ(point.get_point_placement_method(), point_north_west);

  const auto polygon = read<Quorin_label_placement_properties>(
      R"({"featureType":"Polygon","polygonPlacementMethod":"RepeatAlongBoundary",)"
      R"("avoidPolygonHoles":false,"canPlaceLabelOutsidePolygon":false,)"
      R"("polygonExternalZones":{"aboveLeft":1,"centerLeft":"2"}})");
  EXPECT_EQ(polygon.get_polygon_placement_method(), polygon_repeat_along_boundary);
  // The document states false for both of these, so the getters must answer the value read and not
  // treat false as absent.
  EXPECT_FALSE(polygon.get_avoid_polygon_holes());
  EXPECT_FALSE(polygon.get_can_place_label_outside_polygon());
  const auto zones = polygon.get_polygon_external_zones();
  EXPECT_EQ(zones.get_above_left(), 1);
  // Given in quotes, as "2": an integer member also accepts a string that holds a number.
  EXPECT_EQ(zones.get_center_left(), 2);
  // Not in the document, so it keeps its default of 2, although other zones of the same object
  // were set.
  EXPECT_EQ(zones.get_above_center(), 2);
}

} // namespace
