// The placement enumerations against their literal tables: every literal
// read and written both ways, letter case, numbers and values outside the
// tables, and literals that mean different values in different
// enumerations.
#include "test_support.h"
#include "torvik_rest/quorin_label_placement_properties.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Torvik_rest;
using namespace Wexo_ostrel::Torvik_rest::CIM;

// An enumeration seen through integers, so that one table drives them all.
struct Enumeration {
  // Printed after a failed check, so that a failure inside the shared loops tells which
  // enumeration it came from.
  const char* name;
  // The index of a literal is the value it must read as. Entry 0 has a second role: it is the
  // literal expected for values outside the table.
  std::vector<std::string> literals; // by value
  // Takes a whole JSON value as text, with its own quotes if it is a string. That lets the same
  // function be given numbers, booleans and containers.
  std::function<std::int32_t(const std::string& JSON_value)> read;
  std::function<std::string(std::int32_t)> write;
};

// Only the two lambdas know the enumeration type; they convert to and from integers, so the tests
// can loop over unlike enumerations. The name is kept as a pointer, so it has to outlive the
// table, which string literals do.
template <class Enum>
Enumeration enumeration(const char* name, std::vector<std::string> literals)
{
  return Enumeration{name, std::move(literals),
                     [](const std::string& value) {
                       // The value is read as the sole element of an array. The first next_token
                       // reaches the bracket and the second the value, which has to be the current
                       // token when from_JSON is called.
                       Common::JSON_parser parser("[" + value + "]");
                       parser.next_token();
                       parser.next_token();
                       return static_cast<std::int32_t>(from_JSON<Enum>(parser));
                     },
                     [](std::int32_t value) {
                       // The literal is written as an array element, so the result keeps its
                       // brackets: value 1 of the unit table gives ["MM"], and expectations have
                       // to include them.
                       Common::JSON_string_writer writer;
                       writer.start_array();
                       // The cast does no range check, which is how values such as -1 get to
                       // to_JSON.
                       to_JSON(static_cast<Enum>(value), writer);
                       writer.end_array();
                       return writer.get_JSON_string();
                     }};
}

// Built once, on the first call, and shared by the tests that loop over it. The order of entries
// matters: text_that_is_no_literal_reads_as_zero takes the unit table by its index 13, so an entry
// added or removed before it means changing that index. Reordering the literals inside an entry
// changes the values expected of them.
const std::vector<Enumeration>& enumerations()
{
  static const std::vector<Enumeration> all{
      enumeration<Quorin_connection_type>("connection type", {"MinimizeLabels", "Unambiguous"}),
      enumeration<Quorin_constrain_offset>(
          "constrain offset",
          {"NoConstraint", "AboveLine", "BelowLine", "LeftOfLine", "RightOfLine"}),
      enumeration<Quorin_contour_alignment_type>("contour alignment", {"Uphill", "Page"}),
      enumeration<Quorin_contour_ladder_type>("contour ladder", {"None", "Straight", "Curved"}),
      enumeration<Quorin_feature_type>("feature type", {"Point", "Line", "Polygon"}),
      enumeration<Quorin_graticule_alignment_type>(
          "graticule alignment", {"Straight", "StraightNoFlip", "Curved", "CurvedNoFlip"}),
      enumeration<Quorin_line_feature_type>(
          "line feature type", {"General", "Street", "StreetAddressRange", "Contour", "River"}),
      enumeration<Quorin_line_placement_method>(
          "line placement",
          {"CenteredHorizontalOnLine", "CenteredStraightOnLine", "CenteredCurvedOnLine",
           "CenteredPerpendicularOnLine", "OffsetHorizontalFromLine", "OffsetStraightFromLine",
           "OffsetCurvedFromLine", "OffsetPerpendicularFromLine"}),
      enumeration<Quorin_multi_part_option>(
          "multi part", {"OneLabelPerFeature", "OneLabelPerPart", "OneLabelPerSegment"}),
      enumeration<Quorin_point_placement_method>(
          "point placement", {"AroundPoint", "CenteredOnPoint", "NorthOfPoint", "NorthEastOfPoint",
                              "EastOfPoint", "SouthEastOfPoint", "SouthOfPoint", "SouthWestOfPoint",
                              "WestOfPoint", "NorthWestOfPoint"}),
      enumeration<Quorin_anchor_point_type>(
          "anchor point",
          {"GeometricCenter", "ErodedCenter", "Perimeter", "UnclippedGeometricCenter"}),
      enumeration<Quorin_polygon_feature_type>("polygon feature type",
                                               {"General", "LandParcel", "River", "Boundary"}),
      enumeration<Quorin_polygon_placement_method>("polygon placement",
                                                   {"HorizontalInPolygon", "StraightInPolygon",
                                                    "CurvedInPolygon", "HorizontalAroundPolygon",
                                                    "RepeatAlongBoundary", "CurvedAroundPolygon"}),
      enumeration<Quorin_unit>("unit", {"Map", "MM", "Inch", "Point", "Percentage"}),
      enumeration<Quorin_offset_along_line_method>(
          "offset along line", {"BestPositionAlongLine", "BeforeStartOfLine", "AlongLineFromStart",
                                "AlongLineFromEnd", "AfterEndOfLine"}),
      enumeration<Quorin_label_anchor_point>(
          "label anchor", {"CenterOfLabel", "NearestSideOfLabel", "FurthestSideOfLabel"}),
      enumeration<Quorin_label_rotation_type>("rotation type",
                                              {"Geographic", "Arithmetic", "Radians", "BX3"}),
      enumeration<Quorin_rotation_alignment_type>("rotation alignment",
                                                  {"Straight", "Horizontal", "Perpendicular"}),
      enumeration<Quorin_stacking_alignment>("stacking alignment",
                                             {"ChooseBest", "ConstrainLeftOrRight", "ConstrainLeft",
                                              "ConstrainRight", "ConstrainCenter"}),
  };
  return all;
}

// Adds the quotes but escapes nothing, so it suits only texts free of quotes and backslashes, as
// the literals in the tables are.
std::string in_quotes(const std::string& literal)
{
  return "\"" + literal + "\"";
}

TEST(Torvik_rest_enumerations, every_literal_reads_and_writes_its_value)
{
  for (const Enumeration& e : enumerations()) {
    for (std::size_t value = 0; value < e.literals.size(); ++value) {
      // In the unit table, index 2 holds "Inch": writing 2 must give ["Inch"], and reading "Inch"
      // must give 2. Checking each direction against the table, not against the other direction,
      // catches an error that both share.
      const auto v = static_cast<std::int32_t>(value);
      EXPECT_EQ(e.write(v), "[" + in_quotes(e.literals[value]) + "]") << e.name << " " << v;
      EXPECT_EQ(e.read(in_quotes(e.literals[value])), v) << e.name << " " << e.literals[value];
    }
  }
}

TEST(Torvik_rest_enumerations, values_outside_a_table_write_the_literal_of_zero)
{
  for (const Enumeration& e : enumerations()) {
    // The first value after the table. For units it is 5, so 5 and 10 are tried next to -1 and the
    // two ends of the 32-bit range, and each must be written as "Map".
    const auto past_end = static_cast<std::int32_t>(e.literals.size());
    for (const std::int32_t value : {-1, past_end, past_end + 5, INT32_MIN, INT32_MAX}) {
      EXPECT_EQ(e.write(value), "[" + in_quotes(e.literals[0]) + "]") << e.name << " " << value;
      EXPECT_EQ(e.read(in_quotes(e.literals[0])), 0);
    }
  }
}

TEST(Torvik_rest_enumerations, text_that_is_no_literal_reads_as_zero)
{
  for (const Enumeration& e : enumerations()) {
    for (const std::string& literal : e.literals) {
      // Literals are matched with their exact letter case. For entry 0 the lowered text gives 0
      // whether it matches or falls back, so it is the later entries that prove the rule: "mm"
      // must give 0, not 1.
      std::string lower = literal;
      for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // A literal without capitals would equal its lowered form and rightly read as its own value,
      // so it is left out of this check.
      if (lower != literal) {
        EXPECT_EQ(e.read(in_quotes(lower)), 0) << e.name << " " << lower;
      }
      // A trailing space is not trimmed before the match.
      EXPECT_EQ(e.read(in_quotes(literal + " ")), 0) << e.name << " " << literal;
      // A text cut short by one letter must not match by prefix: "Inc" gives 0, not 2. This holds
      // while no table has a literal that is another one plus a single letter.
      EXPECT_EQ(e.read(in_quotes(literal.substr(0, literal.size() - 1))), 0) << e.name;
    }
    // A number is not taken as the enumeration's value, with or without quotes: 1 is in range for
    // every table here and still reads as 0.
    for (const char* other : {"1", "2", "true", "false", R"("")", R"("1")"})
      EXPECT_EQ(e.read(other), 0) << e.name << " " << other;
  }
  // Index 13 is the unit table. If letter case were ignored, "mm" would read as 1 and "point" as
  // 3.
  EXPECT_EQ(enumerations()[13].read(R"("mm")"), 0);
  EXPECT_EQ(enumerations()[13].read(R"("map")"), 0);
  EXPECT_EQ(enumerations()[13].read(R"("point")"), 0);
}

TEST(Torvik_rest_enumerations, a_container_in_place_of_a_literal_fails)
{
  for (const Enumeration& e : enumerations()) {
    // Scalars that match nothing fall back to zero, but a container raises an exception. After the
    // wrapping in read, the parser sees [{}] here and [["Map"]] in the next check.
    EXPECT_THROW(e.read("{}"), Common::JSON_parser_invalid_token_exception) << e.name;
    EXPECT_THROW(e.read("[\"Map\"]"), Common::JSON_parser_invalid_token_exception) << e.name;
  }
}

TEST(Torvik_rest_enumerations, one_literal_means_different_values_in_different_enumerations)
{
  // The tag is passed only for its type, which decltype turns into the template argument; its
  // value is not used. As in enumeration(), two steps bring the parser to the element inside the
  // array.
  auto read = [](auto tag, const char* literal) {
    Common::JSON_parser parser(std::string("[\"") + literal + "\"]");
    parser.next_token();
    parser.next_token();
    return static_cast<int>(from_JSON<decltype(tag)>(parser));
  };
  // The ladder table starts with "None", which moves "Straight" to 1, while the other two tables
  // start with "Straight" itself.
  EXPECT_EQ(read(Quorin_contour_ladder_type{}, "Straight"), 1);
  EXPECT_EQ(read(Quorin_graticule_alignment_type{}, "Straight"), 0);
  EXPECT_EQ(read(Quorin_rotation_alignment_type{}, "Straight"), 0);
  EXPECT_EQ(read(Quorin_contour_ladder_type{}, "Curved"), 2);
  EXPECT_EQ(read(Quorin_graticule_alignment_type{}, "Curved"), 2);
  // The position in each table decides: "River" is the fifth line feature type but the third
  // polygon feature type.
  EXPECT_EQ(read(Quorin_line_feature_type{}, "River"), 4);
  EXPECT_EQ(read(Quorin_polygon_feature_type{}, "River"), 2);
  EXPECT_EQ(read(Quorin_line_feature_type{}, "General"), 0);
  EXPECT_EQ(read(Quorin_polygon_feature_type{}, "General"), 0);
  EXPECT_EQ(read(Quorin_feature_type{}, "Point"), 0);
  // The same text is 0 as a feature type and 3 as a unit, so a lookup shared between the tables
  // would give a wrong value.
  EXPECT_EQ(read(Quorin_unit{}, "Point"), 3);
}

TEST(Torvik_rest_enumerations, a_unit_member_given_an_unknown_text_reads_as_map_not_its_default)
{
  // The default of this member is unit_point, so ending at unit_map shows that the unmatched value
  // was stored as zero and not skipped. The number 3 is the value of Point and still gives Map.
  for (const char* text : {"\"point\"", "\"Points\"", "\"POINT\"", "3", "true"}) {
    const auto object = torvik_rest_test::read<Quorin_label_placement_properties>(
        std::string(R"({"primaryOffsetUnit":)") + text + "}");
    EXPECT_EQ(object.get_primary_offset_unit(), unit_map) << text;
  }
  // Null is different from an unknown text: it leaves the member as it was, here at its default.
  const auto kept =
      torvik_rest_test::read<Quorin_label_placement_properties>(R"({"primaryOffsetUnit":null})");
  EXPECT_EQ(kept.get_primary_offset_unit(), unit_point);
}

TEST(Torvik_rest_enumerations, a_member_holding_a_value_outside_its_table_is_written_as_zero)
{
  Quorin_label_placement_properties object;
  // The connection table has two literals and the unit table five, so 7 and 9 lie outside them.
  // The default connection type is Unambiguous, so finding MinimizeLabels shows that the fallback
  // is value zero and not the member's default.
  object.set_connection_type(static_cast<Quorin_connection_type>(7));
  object.set_thinning_distance_unit(static_cast<Quorin_unit>(9));
  const std::string written = torvik_rest_test::write(object);
  EXPECT_NE(written.find(R"("connectionType":"MinimizeLabels")"), std::string::npos);
  EXPECT_NE(written.find(R"("thinningDistanceUnit":"Map")"), std::string::npos);
  // The value outside the table is lost on the way: 7 goes out as "MinimizeLabels" and comes back
  // as 0.
  const auto back = torvik_rest_test::read<Quorin_label_placement_properties>(written);
  EXPECT_EQ(back.get_connection_type(), connection_minimize_labels);
  EXPECT_EQ(back.get_thinning_distance_unit(), unit_map);
}

} // namespace
