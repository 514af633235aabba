// The zone table gives, per preferred zone, where on the envelope the
// anchor goes, which way the offset pushes the text and how it aligns, so
// that the text stays outside the area.
#include "operator_text_on_area.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/property_set_def.h"
#include "single_text_placement_cursor.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int { key_method = 0, key_external_zone = 1, key_offset = 2 };
enum : int { method_horizontal_around = 3, method_curved_around = 4 };

struct Zone {
  // Anchor position on the envelope: -1 min, 0 centre, 1 max, per axis;
  // the offset's direction is the same.
  int x, y;
  int horizontal, vertical;
};
// In the order of the zone enumeration; "center" (8) and unknown values
// keep the centre with no alignment.
constexpr Zone zones[] = {
    {-1, 1, 2, 3}, {0, 1, 1, 3},  {1, 1, 0, 3},   {1, 0, 0, 1},
    {1, -1, 0, 0}, {0, -1, 1, 0}, {-1, -1, 2, 0}, {-1, 0, 2, 1},
};

double pick(int side, double min, double max)
{
  return side < 0 ? min : side > 0 ? max : (min + max) / 2;
}
} // namespace

std::shared_ptr<Text_transformation_cursor>
Operator_text_on_area::execute(const std::shared_ptr<Geometry::Geometry>& geometry,
                               const Property_set* properties, double /*scale*/,
                               const Geometry::Envelope_2D& /*symbol_extent*/) const
{
  if (!geometry || geometry->is_empty() || !properties)
    return std::make_shared<Single_text_placement_cursor>(nullptr, Geometry::Point_2D(), -1, -1);
  Geometry::Envelope_2D box;
  geometry->query_envelope(box);
  Geometry::Point_2D anchor = box.get_center();
  auto placement = std::make_shared<Geometry::Transformation_2D>();
  int horizontal = -1, vertical = -1;

  const int method = get_as_enumeration(*properties, key_method, s_tp_area_method);
  if (method == method_horizontal_around || method == method_curved_around) {
    const int zone = get_as_enumeration(*properties, key_external_zone, s_tp_area_preferred_zone);
    if (zone >= 0 && zone < static_cast<int>(sizeof zones / sizeof zones[0])) {
      const Zone& z = zones[zone];
      const double offset = properties->get_as_double(key_offset);
      anchor = Geometry::Point_2D(pick(z.x, box.xmin, box.xmax), pick(z.y, box.ymin, box.ymax));
      placement->set_shift(z.x * offset, z.y * offset);
      horizontal = z.horizontal;
      vertical = z.vertical;
    }
  }
  return std::make_shared<Single_text_placement_cursor>(std::move(placement), anchor, horizontal,
                                                        vertical);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
