// Converting the label engine's placement properties into text placements:
// methods map onto the placement kinds' methods where their orders match,
// offsets are turned into points, and values out of range leave their
// property unset so that the drawing code's defaults apply.
#include "cim_rasterizer/quorin_placement.h"

#include "cim_rasterizer/text_placement.h"

#include "common/json_parser.h"
#include "torvik_rest/json_helper.h"
#include "torvik_rest/quorin_label_placement_properties.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

using namespace Torvik_rest::CIM;

namespace {

constexpr double points_per_mm = 2.834645669291339; // 72 / 25.4

// Keys of the text placement kinds.
namespace Point_key {
// Keys are only unique within one kind: 1 is the offset of a point placement but the centred flag
// of a line placement. A key has meaning only together with the type given to set_type, so each
// converter must write with the keys of the type it sets.
enum : int { method = 0, offset = 1 };
}
namespace Line_key {
enum : int {
  method = 0,
  centered = 1,
  offset = 2,
  multipart_option = 3,
  offset_along_method = 4,
  offset_along = 5,
  offset_along_unit = 6,
  constraint_offset = 7,
  use_line_direction = 8,
  repeat_label = 9,
  min_repeat_interval = 10
};
}
namespace Area_key {
enum : int {
  method = 0,
  external_zone = 1,
  offset = 2,
  multipart_option = 3,
  avoid_holes = 4,
  can_place_outside = 5
};
}
// Values stored under offset_along_unit, which tell whether offset_along is a length in points or
// a percentage.
constexpr int unit_pt = 2;
constexpr int unit_percent = 3;

// Millimetres and inches are scaled, so 10 mm gives about 28.35 and 0.5 inch gives 36. A value in
// any other unit comes back unchanged and is taken as points.
double offset_in_points(double value, Quorin_unit unit)
{
  if (unit == unit_mm)
    return value * points_per_mm;
  if (unit == unit_inch)
    return value * 72;
  return value;
}

// Both ends count as inside.
bool within(int value, int low, int high)
{
  return value >= low && value <= high;
}

} // namespace

// The feature type alone picks the converter, and each converter sets the placement's type itself.
// With any other feature type the placement is left untouched, its type included.
void Quorin_placement_helper::from_quorin_placement(Text_placement& placement,
                                                    const Quorin_label_placement_properties& p)
{
  switch (p.get_feature_type()) {
  case feature_point:
    from_quorin_placement_point_(placement, p);
    break;
  case feature_line:
    from_quorin_placement_line_(placement, p);
    break;
  case feature_polygon:
    from_quorin_placement_polygon_(placement, p);
    break;
  default:
    break;
  }
}

void Quorin_placement_helper::from_quorin_placement_point_(
    Text_placement& placement, const Quorin_label_placement_properties& p)
{
  placement.set_type(text_placement_point);
  const int method = p.get_point_placement_method();
  // Point methods carry over with the same number. For a method such as 10 the key is not written,
  // but the offset below still is.
  if (within(method, 0, 9))
    placement.set_as_integer(Point_key::method, method);
  placement.set_as_double(Point_key::offset,
                          offset_in_points(p.get_primary_offset(), p.get_primary_offset_unit()));
}

void Quorin_placement_helper::from_quorin_placement_line_(
    Text_placement& placement, const Quorin_label_placement_properties& p)
{
  placement.set_type(text_placement_line);
  // Eight source methods fold into four line methods plus the centred flag: 0 to 3 keep their
  // number and are centred, 4 to 7 drop by 4 and leave the flag unset. So 2 and 6 both give method
  // 2, and only the flag tells them apart. Any other number gives a centred placement with no
  // method.
  const int method = p.get_line_placement_method();
  const bool offset_placement = within(method, 4, 7);
  if (within(method, 0, 3)) {
    placement.set_as_integer(Line_key::method, method);
    placement.set_as_boolean(Line_key::centered, true);
  } else if (offset_placement)
    placement.set_as_integer(Line_key::method, method - 4);
  else
    placement.set_as_boolean(Line_key::centered, true);
  placement.set_as_double(Line_key::offset,
                          offset_in_points(p.get_primary_offset(), p.get_primary_offset_unit()));
  const int multipart = p.get_multi_part_option();
  if (within(multipart, 0, 2))
    placement.set_as_integer(Line_key::multipart_option, multipart);
  from_quorin_offset_along_line_properties_(placement, p.get_offset_along_line_properties());
  const int constraint = p.get_constrain_offset();
  // The constraint is carried over only for the methods 4 to 7; a centred placement never gets
  // one, even when the source holds a valid value.
  if (offset_placement && within(constraint, 0, 4))
    placement.set_as_integer(Line_key::constraint_offset, constraint);
  placement.set_as_boolean(Line_key::repeat_label, p.get_repeat_label());
  placement.set_as_double(Line_key::min_repeat_interval, p.get_minimum_repetition_interval());
}

void Quorin_placement_helper::from_quorin_offset_along_line_properties_(
    Text_placement& placement, const Quorin_offset_along_line_properties& p)
{
  const int method = p.get_placement_method();
  if (within(method, 0, 4))
    placement.set_as_integer(Line_key::offset_along_method, method);
  // Distance and unit are written as a pair. Lengths are brought to points, so 2 inches are stored
  // as 144 with unit_pt, while 50 percent stays 50 with unit_percent. Units not listed keep their
  // number and count as points.
  double distance = p.get_distance();
  int unit = unit_pt;
  switch (p.get_distance_unit()) {
  case unit_inch:
    distance *= 72;
    break;
  case unit_mm:
    distance *= points_per_mm;
    break;
  case unit_percentage:
    unit = unit_percent;
    break;
  default:
    break;
  }
  placement.set_as_double(Line_key::offset_along, distance);
  placement.set_as_integer(Line_key::offset_along_unit, unit);
  placement.set_as_boolean(Line_key::use_line_direction, p.get_use_line_direction());
}

void Quorin_placement_helper::from_quorin_placement_polygon_(
    Text_placement& placement, const Quorin_label_placement_properties& p)
{
  placement.set_type(text_placement_area);
  const int method = p.get_polygon_placement_method();
  // Numbers 0 to 3 carry over directly. Curved-around is matched by name because its target
  // number, 4, is assigned here; other methods leave the key unset.
  if (within(method, 0, 3))
    placement.set_as_integer(Area_key::method, method);
  else if (method == polygon_curved_around)
    placement.set_as_integer(Area_key::method, 4);
  from_quorin_polygon_external_zones_(placement, p.get_polygon_external_zones());
  placement.set_as_double(Area_key::offset,
                          offset_in_points(p.get_primary_offset(), p.get_primary_offset_unit()));
  const int multipart = p.get_multi_part_option();
  // Areas take only options 0 and 1, whereas lines also take 2.
  if (within(multipart, 0, 1))
    placement.set_as_integer(Area_key::multipart_option, multipart);
  placement.set_as_boolean(Area_key::avoid_holes, p.get_avoid_polygon_holes());
  placement.set_as_boolean(Area_key::can_place_outside, p.get_can_place_label_outside_polygon());
}

// Picks the single zone with the highest priority number. Zones are numbered clockwise from above
// left (0) to centre left (7).
void Quorin_placement_helper::from_quorin_polygon_external_zones_(
    Text_placement& placement, const Quorin_external_zone_priorities& zones)
{
  int best = -1;
  int zone = 8; // centre
  if (zones.get_above_left() >= 0) {
    best = zones.get_above_left();
    zone = 0;
  }
  // In this order; ties keep the earlier zone.
  const std::pair<int, int> others[] = {
      {zones.get_above_center(), 1}, {zones.get_above_right(), 2}, {zones.get_center_left(), 7},
      {zones.get_center_right(), 3}, {zones.get_below_left(), 6},  {zones.get_below_center(), 5},
      {zones.get_below_right(), 4}};
  // The strict comparison makes the list order the tie-break: with above left 2 and both above
  // centre and centre right 5, above centre wins and zone 1 is stored. Starting from -1 lets a
  // priority of 0 win but never a negative one.
  for (const auto& other : others)
    if (other.first > best) {
      best = other.first;
      zone = other.second;
    }
  // Still -1 means that every priority was negative, so no zone is stored.
  if (best != -1)
    placement.set_as_integer(Area_key::external_zone, zone);
}

std::shared_ptr<Text_placement> import_quorin_text_placement_from_JSON(Common::JSON_parser& parser)
{
  // Accepts a parser that has not read anything yet as well as one already standing on the opening
  // brace; only the former is advanced.
  if (parser.current_token() == Common::JSON_parser::no_token)
    parser.next_token();
  if (parser.current_token() != Common::JSON_parser::start_object)
    throw std::invalid_argument("Invalid JSON. Current token is not a start object");
  const auto properties = Torvik_rest::from_JSON<Quorin_label_placement_properties>(parser);
  auto placement = std::make_shared<Text_placement>();
  Quorin_placement_helper::from_quorin_placement(*placement, properties);
  return placement;
}

// Unlike the parser overload, which lets exceptions through, this one turns every failure into
// null. Callers must check the result, and cannot tell empty text from malformed text.
std::shared_ptr<Text_placement> import_quorin_text_placement_from_JSON(const std::string& text)
{
  if (text.empty())
    return nullptr;
  try {
    Common::JSON_parser parser(text);
    return import_quorin_text_placement_from_JSON(parser);
  } catch (...) {
    return nullptr;
  }
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
