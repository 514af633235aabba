// The enumerations of the Quorin label placement settings. Each travels in
// JSON as a string literal; the numbers are stored, so they are fixed, and
// the literals are what peers' documents hold, so they are fixed too (see
// enumeration_literals.cpp). Values outside a table may be stored: they are
// written as the literal of 0, and an unknown literal reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Wexo_ostrel {
namespace Torvik_rest {
namespace CIM {

enum Quorin_connection_type : std::int32_t {
  connection_minimize_labels = 0,
  connection_unambiguous = 1
};

enum Quorin_constrain_offset : std::int32_t {
  constrain_no_constraint = 0,
  constrain_above_line = 1,
  constrain_below_line = 2,
  constrain_left_of_line = 3,
  constrain_right_of_line = 4
};

enum Quorin_contour_alignment_type : std::int32_t {
  contour_alignment_uphill = 0,
  contour_alignment_page = 1
};

enum Quorin_contour_ladder_type : std::int32_t {
  contour_ladder_none = 0,
  contour_ladder_straight = 1,
  contour_ladder_curved = 2
};

enum Quorin_feature_type : std::int32_t {
  feature_point = 0,
  feature_line = 1,
  feature_polygon = 2
};

enum Quorin_graticule_alignment_type : std::int32_t {
  graticule_straight = 0,
  graticule_straight_no_flip = 1,
  graticule_curved = 2,
  graticule_curved_no_flip = 3
};

enum Quorin_line_feature_type : std::int32_t {
  line_feature_general = 0,
  line_feature_street = 1,
  line_feature_street_address_range = 2,
  line_feature_contour = 3,
  line_feature_river = 4
};

enum Quorin_line_placement_method : std::int32_t {
  line_centered_horizontal_on_line = 0,
  line_centered_straight_on_line = 1,
  line_centered_curved_on_line = 2,
  line_centered_perpendicular_on_line = 3,
  line_offset_horizontal_from_line = 4,
  line_offset_straight_from_line = 5,
  line_offset_curved_from_line = 6,
  line_offset_perpendicular_from_line = 7
};

enum Quorin_multi_part_option : std::int32_t {
  one_label_per_feature = 0,
  one_label_per_part = 1,
  one_label_per_segment = 2
};

enum Quorin_point_placement_method : std::int32_t {
  point_around = 0,
  point_centered = 1,
  point_north = 2,
  point_north_east = 3,
  point_east = 4,
  point_south_east = 5,
  point_south = 6,
  point_south_west = 7,
  point_west = 8,
  point_north_west = 9
};

enum Quorin_anchor_point_type : std::int32_t {
  anchor_geometric_center = 0,
  anchor_eroded_center = 1,
  anchor_perimeter = 2,
  anchor_unclipped_geometric_center = 3
};

enum Quorin_polygon_feature_type : std::int32_t {
  polygon_feature_general = 0,
  polygon_feature_land_parcel = 1,
  polygon_feature_river = 2,
  polygon_feature_boundary = 3
};

enum Quorin_polygon_placement_method : std::int32_t {
  polygon_horizontal_in = 0,
  polygon_straight_in = 1,
  polygon_curved_in = 2,
  polygon_horizontal_around = 3,
  polygon_repeat_along_boundary = 4,
  polygon_curved_around = 5
};

enum Quorin_unit : std::int32_t {
  unit_map = 0,
  unit_mm = 1,
  unit_inch = 2,
  unit_point = 3,
  unit_percentage = 4
};

enum Quorin_offset_along_line_method : std::int32_t {
  along_line_best_position = 0,
  along_line_before_start = 1,
  along_line_from_start = 2,
  along_line_from_end = 3,
  along_line_after_end = 4
};

enum Quorin_label_anchor_point : std::int32_t {
  label_anchor_center = 0,
  label_anchor_nearest_side = 1,
  label_anchor_furthest_side = 2
};

enum Quorin_label_rotation_type : std::int32_t {
  rotation_geographic = 0,
  rotation_arithmetic = 1,
  rotation_radians = 2,
  rotation_bx3 = 3
};

enum Quorin_rotation_alignment_type : std::int32_t {
  rotation_alignment_straight = 0,
  rotation_alignment_horizontal = 1,
  rotation_alignment_perpendicular = 2
};

enum Quorin_stacking_alignment : std::int32_t {
  stack_choose_best = 0,
  stack_constrain_left_or_right = 1,
  stack_constrain_left = 2,
  stack_constrain_right = 3,
  stack_constrain_center = 4
};

// The literals of one enumeration, indexed by value, as text and as the
// JSON string written for each.
struct Literal_table {
  const std::string* literals;
  const std::string* JSON_strings;
  std::int32_t count;
};

Literal_table literal_table(Quorin_connection_type);
Literal_table literal_table(Quorin_constrain_offset);
Literal_table literal_table(Quorin_contour_alignment_type);
Literal_table literal_table(Quorin_contour_ladder_type);
Literal_table literal_table(Quorin_feature_type);
Literal_table literal_table(Quorin_graticule_alignment_type);
Literal_table literal_table(Quorin_line_feature_type);
Literal_table literal_table(Quorin_line_placement_method);
Literal_table literal_table(Quorin_multi_part_option);
Literal_table literal_table(Quorin_point_placement_method);
Literal_table literal_table(Quorin_anchor_point_type);
Literal_table literal_table(Quorin_polygon_feature_type);
Literal_table literal_table(Quorin_polygon_placement_method);
Literal_table literal_table(Quorin_unit);
Literal_table literal_table(Quorin_offset_along_line_method);
Literal_table literal_table(Quorin_label_anchor_point);
Literal_table literal_table(Quorin_label_rotation_type);
Literal_table literal_table(Quorin_rotation_alignment_type);
Literal_table literal_table(Quorin_stacking_alignment);

// The literal written for a stored value: its own, or that of 0 when the
// value is outside the table.
template <class Enum>
std::int32_t literal_index(Enum value, const Literal_table& table)
{
  const auto index = static_cast<std::int32_t>(value);
  return index >= 0 && index < table.count ? index : 0;
}

template <class Enum>
const std::string& enum_literal(Enum value)
{
  const Literal_table table = literal_table(Enum{});
  return table.literals[literal_index(value, table)];
}

// The same literal in quotes, ready to be written as a JSON value.
template <class Enum>
const std::string& enum_literal_JSON(Enum value)
{
  const Literal_table table = literal_table(Enum{});
  return table.JSON_strings[literal_index(value, table)];
}

// The value of a literal, compared byte for byte in table order; a text
// that is no literal gives 0.
template <class Enum>
Enum enum_from_literal(const char* text, std::size_t length)
{
  const Literal_table table = literal_table(Enum{});
  for (std::int32_t i = 0; i < table.count; ++i) {
    const std::string& literal = table.literals[i];
    if (literal.size() == length && std::memcmp(literal.data(), text, length) == 0)
      return static_cast<Enum>(i);
  }
  return static_cast<Enum>(0);
}

} // namespace CIM
} // namespace Torvik_rest
} // namespace Wexo_ostrel
