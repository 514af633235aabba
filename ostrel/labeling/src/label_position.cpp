// Placement position predicates, default priorities and the label JSON
// placement names.
#include "labeling/label_class.h"

#include <iterator>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

// Classifies placement positions by numeric range, maps the label JSON names to positions and
// supplies default values for a label class. The range predicates share one inclusive test, so
// they depend on the numeric order of the Label_position values: 0 to 10 are points, 11 to 25 are
// lines, and the line range splits into three runs of five. The feature type, the default priority
// and the default stacking build on those predicates, so renumbering a position changes them as
// well.
bool within(Label_position p, int first, int last)
{
  return p >= first && p <= last;
}

} // namespace

bool is_point(Label_position p)
{
  return within(p, 0, 10);
}
bool is_horizontal_point(Label_position p)
{
  return is_point(p);
}
// These two values also pass is_point, so code that treats them specially has to test for them
// before the general point case.
bool is_fixed_position(Label_position p)
{
  return within(p, 9, 10);
}
bool is_line(Label_position p)
{
  return within(p, 11, 25);
}
bool is_above_line(Label_position p)
{
  return within(p, 11, 15);
}
bool is_below_line(Label_position p)
{
  return within(p, 16, 20);
}
bool is_centered(Label_position p)
{
  return within(p, 21, 25);
}
bool is_along_line(Label_position p)
{
  return p == Wexo_server_line_placement_above_along ||
         p == Wexo_server_line_placement_below_along ||
         p == Wexo_server_line_placement_center_along;
}
bool is_polygon(Label_position p)
{
  return p == Wexo_server_polygon_placement_always_horizontal;
}
// True for everything except the three along positions, so points, the polygon position and values
// outside the known ranges pass too.
bool overlap_extent_allowed(Label_position p)
{
  return !is_along_line(p);
}

// A value that is in none of the three groups gives 0 rather than an error.
int get_feature_type(Label_position p)
{
  if (is_point(p))
    return 1;
  if (is_line(p))
    return 2;
  if (is_polygon(p))
    return 3;
  return 0;
}

// The match is exact and case-sensitive. An unknown or empty name yields the above-right point
// position, which a caller cannot tell apart from a real request for it.
Label_position get_label_position(const std::string& name)
{
  static const struct {
    const char* name;
    Label_position position;
  } names[] = {
      {"wexoServerPointLabelPlacementCenterRight", Wexo_server_point_placement_center_right},
      {"wexoServerPointLabelPlacementAboveRight", Wexo_server_point_placement_above_right},
      {"wexoServerPointLabelPlacementAboveCenter", Wexo_server_point_placement_above_center},
      {"wexoServerPointLabelPlacementAboveLeft", Wexo_server_point_placement_above_left},
      {"wexoServerPointLabelPlacementCenterLeft", Wexo_server_point_placement_center_left},
      {"wexoServerPointLabelPlacementBelowLeft", Wexo_server_point_placement_below_left},
      {"wexoServerPointLabelPlacementBelowCenter", Wexo_server_point_placement_below_center},
      {"wexoServerPointLabelPlacementBelowRight", Wexo_server_point_placement_below_right},
      {"wexoServerPointLabelPlacementCenterCenter", Wexo_server_point_placement_center_center},
      {"wexoServerLinePlacementAboveAfter", Wexo_server_line_placement_above_after},
      {"wexoServerLinePlacementAboveAlong", Wexo_server_line_placement_above_along},
      {"wexoServerLinePlacementAboveBefore", Wexo_server_line_placement_above_before},
      {"wexoServerLinePlacementAboveStart", Wexo_server_line_placement_above_start},
      {"wexoServerLinePlacementAboveEnd", Wexo_server_line_placement_above_end},
      {"wexoServerLinePlacementBelowAfter", Wexo_server_line_placement_below_after},
      {"wexoServerLinePlacementBelowAlong", Wexo_server_line_placement_below_along},
      {"wexoServerLinePlacementBelowBefore", Wexo_server_line_placement_below_before},
      {"wexoServerLinePlacementBelowStart", Wexo_server_line_placement_below_start},
      {"wexoServerLinePlacementBelowEnd", Wexo_server_line_placement_below_end},
      {"wexoServerLinePlacementCenterAfter", Wexo_server_line_placement_center_after},
      {"wexoServerLinePlacementCenterAlong", Wexo_server_line_placement_center_along},
      {"wexoServerLinePlacementCenterBefore", Wexo_server_line_placement_center_before},
      {"wexoServerLinePlacementCenterStart", Wexo_server_line_placement_center_start},
      {"wexoServerLinePlacementCenterEnd", Wexo_server_line_placement_center_end},
      {"wexoServerPolygonPlacementAlwaysHorizontal",
       Wexo_server_polygon_placement_always_horizontal},
  };
  for (const auto& n : names)
    if (name == n.name)
      return n.position;
  return Wexo_server_point_placement_above_right;
}

int get_default_label_priority(Label_class::Priority_level level, Label_position position)
{
  switch (level) {
  case Label_class::priority_by_feature_type:
    return is_point(position) ? 12 : is_line(position) ? 15 : 18;
  case Label_class::priority_lowest:
    return 100;
  case Label_class::priority_low:
    return 25;
  case Label_class::priority_medium:
    return 15;
  case Label_class::priority_high:
    return 5;
  case Label_class::priority_highest:
    return 0;
  // A level outside the enumeration is treated like medium.
  default:
    return 15;
  }
}

// The class is not consulted; the answer is the same for each one.
Label_class::Remove_duplicates get_default_remove_duplicates(const Label_class&)
{
  return Label_class::remove_duplicates_none;
}

// Only line positions turn stacking off; points and polygons both get it on.
Label_class::Stacking get_default_stacking(const Label_class& cls)
{
  return is_line(cls.get_placement_position()) ? Label_class::stacking_off
                                               : Label_class::stacking_on;
}

// Minus five degrees converted to radians, about -0.0873.
double get_default_left_to_right_threshold_rad()
{
  return -5.0 * 0.017453292519943295;
}

} // namespace Labeling
} // namespace Wexo_ostrel
