// Text placements from the label engine's placement properties, which
// symbols of the military dictionary carry instead of a text placement:
// the properties' point, line or polygon settings become a "point", "line"
// or "area" placement with its offsets in points.
#pragma once

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
}
namespace Torvik_rest {
namespace CIM {
class Quorin_label_placement_properties;
class Quorin_offset_along_line_properties;
class Quorin_external_zone_priorities;
} // namespace CIM
} // namespace Torvik_rest
namespace Cim_rasterizer {

class Text_placement;

// Null for empty text and for text that does not read.
std::shared_ptr<Text_placement> import_quorin_text_placement_from_JSON(const std::string& text);
// From the object the parser stands on (a fresh parser is advanced once);
// std::invalid_argument when that is not an object, the reader's
// exceptions otherwise.
std::shared_ptr<Text_placement> import_quorin_text_placement_from_JSON(Common::JSON_parser& parser);

class Quorin_placement_helper {
public:
  // By feature type; other feature types leave the placement untouched.
  static void from_quorin_placement(Text_placement& placement,
                                    const Torvik_rest::CIM::Quorin_label_placement_properties& p);

private:
  static void
  from_quorin_placement_point_(Text_placement& placement,
                               const Torvik_rest::CIM::Quorin_label_placement_properties& p);
  static void
  from_quorin_placement_line_(Text_placement& placement,
                              const Torvik_rest::CIM::Quorin_label_placement_properties& p);
  static void
  from_quorin_placement_polygon_(Text_placement& placement,
                                 const Torvik_rest::CIM::Quorin_label_placement_properties& p);
  static void from_quorin_offset_along_line_properties_(
      Text_placement& placement, const Torvik_rest::CIM::Quorin_offset_along_line_properties& p);
  static void from_quorin_polygon_external_zones_(
      Text_placement& placement, const Torvik_rest::CIM::Quorin_external_zone_priorities& zones);
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
