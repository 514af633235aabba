// One label per line. The distance along the line is measured on the path
// the walker walks (path 0), so a label of a multi-path line lands on it.
// Near the ends (15 % and less) the text grows away from its end instead of
// being centred on the anchor.
#include "operator_text_on_line.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/geometry_walker.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/property_set_def.h"
#include "single_text_placement_cursor.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
// Computes one text placement in stages: a distance along the line, a shift and side along it,
// then a shift and side across it. The text method decides which text axis each belongs to. A
// walker turns the distance into an anchor and a direction, and the result is a single-placement
// cursor. If the walk is ruled out or fails, the anchor stays at the envelope's centre with no
// rotation.
enum : int {
  key_method = 0,
  key_centered = 1,
  key_offset = 2,
  key_offset_along_method = 4,
  key_offset_along = 5,
  key_offset_along_unit = 6,
  key_constraint_offset = 7
};
enum : int { horizontal = 0, straight = 1, curved = 2, perpendicular = 3 };
enum : int { best = 0, before_start = 1, from_start = 2, from_end = 3, after_end = 4 };
enum : int { unit_mm = 0, unit_in = 1, unit_pt = 2, unit_percent = 3 };
enum : int { above_line = 1, below_line = 2 };

constexpr double pi = 3.14159265358979323846;
constexpr double end_percent = 15;
// Just inside the end, where the walker still finds a segment.
constexpr double end_inset = 1e-9;

// Geometry units per given unit, from points per unit and the scale.
double length_in_geometry_units(double value, int unit, double scale)
{
  // At scale 2, both 1 in and 25.4 mm give 144. The callers deal with percentages first, and any
  // other unit counts as points.
  switch (unit) {
  case unit_mm:
    return value * 72 / 25.4 * scale;
  case unit_in:
    return value * 72 * scale;
  default:
    return value * scale;
  }
}
} // namespace

std::shared_ptr<Text_transformation_cursor>
Operator_text_on_line::execute(const std::shared_ptr<Geometry::Geometry>& geometry,
                               const Property_set* properties, double scale,
                               const Geometry::Envelope_2D& symbol_extent) const
{
  auto none = [] {
    return std::make_shared<Single_text_placement_cursor>(nullptr, Geometry::Point_2D(), -1, -1);
  };
  if (!geometry || !properties || geometry->is_empty() ||
      !Geometry::Geometry::is_multi_path(geometry->get_geometry_type()))
    return none();
  const auto lines = std::static_pointer_cast<const Geometry::Multi_path>(geometry);
  Geometry::Envelope_2D box;
  lines->query_envelope(box);
  Geometry::Point_2D anchor = box.get_center();
  // An empty extent is replaced by zeros, so the text's height adds nothing to the offset below.
  const Geometry::Envelope_2D e =
      symbol_extent.is_empty() ? Geometry::Envelope_2D(0, 0, 0, 0) : symbol_extent;

  const double length = lines->calculate_path_length_2D(0);
  const double a = properties->get_as_double(key_offset_along);
  const double o = properties->get_as_double(key_offset);
  // An absent unit is the table's own default, points.
  const int unit =
      properties->get_(key_offset_along_unit)
          ? get_as_enumeration(*properties, key_offset_along_unit, s_tp_line_offset_along_unit)
          : unit_pt;
  // A percentage needs only the path's length, so a bad scale rules out just the absolute units.
  const bool unit_usable = unit == unit_percent || (std::isfinite(scale) && scale > 0);

  bool walk = true;
  // m is the distance from the start of the path, s an extra shift along the line, and k the side
  // that picks the alignment: -1, 0 or 1.
  double m = 0, s = 0;
  int k = 0;
  switch (get_as_enumeration(*properties, key_offset_along_method, s_tp_line_offset_along_method)) {
  case best:
    m = length / 2;
    break;
  case before_start:
    s = -a;
    k = -1;
    break;
  case from_start:
    // On a length of 200, 50 % gives m = 100 with centred text, while 10 % gives m = 20 with k =
    // 1.
    if (unit == unit_percent) {
      m = a * length / 100;
      k = a > end_percent ? 0 : 1;
    } else {
      m = length_in_geometry_units(a, unit, scale);
      k = 1;
    }
    walk = unit_usable;
    break;
  case from_end:
    if (unit == unit_percent) {
      // On a length of 200, 10 % from the end gives m = 180 with k = -1.
      m = length * (1 - a / 100);
      k = a > end_percent ? 0 : -1;
    } else {
      m = length - length_in_geometry_units(a, unit, scale);
      k = -1;
    }
    walk = unit_usable;
    break;
  case after_end:
    m = length - end_inset;
    s = a;
    k = 1;
    break;
  default:
    walk = false;
  }

  // p is the shift across the line and c its side. Both stay 0 for centred text or an unknown
  // constraint.
  double p = 0;
  int c = 0;
  if (!properties->get_as_boolean(key_centered)) {
    const int constraint =
        get_as_enumeration(*properties, key_constraint_offset, s_tp_line_constraint_offset);
    if (constraint == above_line) {
      // With an offset of 2 and an extent from -3 to 8, p is 10 above the line and, in the next
      // branch, -5 below it.
      p = o + e.ymax;
      c = 1;
    } else if (constraint == below_line) {
      p = e.ymin - o;
      c = -1;
    }
  }

  const int method = get_as_enumeration(*properties, key_method, s_tp_line_method);
  auto code = [](int side, int zero, int plus, int minus) {
    return side == 0 ? zero : side > 0 ? plus : minus;
  };
  int h, v;
  double dx, dy;
  // Perpendicular text swaps the axes: the side and shift along the line become vertical, those
  // across it horizontal. With k = 1 and c = 0, h and v are 0 and 1 here but 1 and 3 in the other
  // branch.
  if (method != perpendicular) {
    h = code(k, 1, 0, 2);
    v = code(c, 1, 3, 0);
    dx = s;
    dy = p;
  } else {
    v = code(k, 1, 3, 0);
    h = code(c, 1, 2, 0);
    dx = p;
    dy = s;
  }

  double angle = 0;
  if (walk && std::isfinite(m)) {
    Geometry_walker walker;
    walker.init(lines, 0, Dash_pattern(), false);
    Geometry::Point_2D point;
    double direction = 0;
    // Horizontal text takes only the point, so its angle stays 0 and its shift follows the map
    // axes.
    if (method == horizontal) {
      if (walker.next_point(m, point))
        anchor = point;
    } else if (method == straight || method == curved || method == perpendicular) {
      if (walker.next_point_and_angle(m, point, direction)) {
        anchor = point;
        // A quarter turn back from the line's direction makes the text's vertical axis run along
        // the line, which is why dy holds the shift along it.
        angle = method == perpendicular ? direction - pi / 2 : direction;
      }
    }
  }

  auto placement = std::make_shared<Geometry::Transformation_2D>();
  // The shift is set before the rotation so that it turns with the text and stays relative to the
  // line.
  placement->set_shift(dx, dy);
  if (angle != 0)
    placement->rotate(angle);
  return std::make_shared<Single_text_placement_cursor>(std::move(placement), anchor, h, v);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
