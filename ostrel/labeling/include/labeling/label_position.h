// Where a label goes relative to its feature. The numbers are part of the
// engine's interface: 0 to 7 are the offset positions around a point,
// counter-clockwise from the right, 8 the point itself, 9 and 10 offsets
// along an angle, 11 to 25 the line positions and 26 the polygon position.
#pragma once

#include <string>

namespace Wexo_ostrel {
namespace Labeling {

enum Label_position : int {
  Wexo_server_point_placement_center_right = 0,
  Wexo_server_point_placement_above_right = 1,
  Wexo_server_point_placement_above_center = 2,
  Wexo_server_point_placement_above_left = 3,
  Wexo_server_point_placement_center_left = 4,
  Wexo_server_point_placement_below_left = 5,
  Wexo_server_point_placement_below_center = 6,
  Wexo_server_point_placement_below_right = 7,
  Wexo_server_point_placement_center_center = 8,
  Wexo_server_point_placement_offset_angle = 9,
  Wexo_server_point_placement_offset_angle_attribute = 10,
  Wexo_server_line_placement_above_after = 11,
  Wexo_server_line_placement_above_along = 12,
  Wexo_server_line_placement_above_before = 13,
  Wexo_server_line_placement_above_start = 14,
  Wexo_server_line_placement_above_end = 15,
  Wexo_server_line_placement_below_after = 16,
  Wexo_server_line_placement_below_along = 17,
  Wexo_server_line_placement_below_before = 18,
  Wexo_server_line_placement_below_start = 19,
  Wexo_server_line_placement_below_end = 20,
  Wexo_server_line_placement_center_after = 21,
  Wexo_server_line_placement_center_along = 22,
  Wexo_server_line_placement_center_before = 23,
  Wexo_server_line_placement_center_start = 24,
  Wexo_server_line_placement_center_end = 25,
  Wexo_server_polygon_placement_always_horizontal = 26,

  // Ranges, end excluded.
  Wexo_server_point_placement_offset_begin = 0,
  Wexo_server_point_placement_offset_end = 8,
  Wexo_server_line_placement_begin = 11,
  Wexo_server_line_placement_end = 26
};

bool is_point(Label_position p);
bool is_horizontal_point(Label_position p);
bool is_fixed_position(Label_position p);
bool is_line(Label_position p);
bool is_above_line(Label_position p);
bool is_below_line(Label_position p);
bool is_centered(Label_position p);
bool is_along_line(Label_position p);
bool is_polygon(Label_position p);
bool overlap_extent_allowed(Label_position p);
// 0 none, 1 point, 2 line, 3 polygon.
int get_feature_type(Label_position p);

// The position of a label JSON placement name (exact, case-sensitive);
// any other text gives Wexo_server_point_placement_above_right.
Label_position get_label_position(const std::string& name);

} // namespace Labeling
} // namespace Wexo_ostrel
