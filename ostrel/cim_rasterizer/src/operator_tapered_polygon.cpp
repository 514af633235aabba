// The ring runs forward along the line's left offset and back along its
// right one, both at half the start width with mitred corners. The width
// stays the start width along the whole line: the end width and the taper
// length are read for the symbol but do not narrow the ring.
#include "operator_tapered_polygon.h"

#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "offset_path.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int { key_from_width = 0 };

class Operator_tapered_polygon_cursor final : public Path_geometry_cursor {
public:
  Operator_tapered_polygon_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                                  const Property_set& p, double scale)
      : Path_geometry_cursor(std::move(input), false, true),
        from_width_(p.get_as_double(key_from_width) * scale)
  {
  }

protected:
  std::shared_ptr<Geometry::Geometry>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    if (!std::isfinite(from_width_))
      return nullptr;
    auto line = std::make_shared<Geometry::Polyline>();
    line->add_path(*g, path, true);
    const auto right = offset_path(line, from_width_ / 2, Geometry::Operator_offset::Miter);
    const auto left = offset_path(line, -from_width_ / 2, Geometry::Operator_offset::Miter);
    if (!right || !left)
      return nullptr;
    auto ring = std::make_shared<Geometry::Polygon>();
    ring->add_path(*left, 0, true);
    ring->insert_points(0, -1, *right, 0, 0, right->get_path_end(0) - right->get_path_start(0),
                        false);
    return ring;
  }

private:
  double from_width_;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_tapered_polygon::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                                  const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_tapered_polygon_cursor>(input, properties ? *properties : none,
                                                           scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
