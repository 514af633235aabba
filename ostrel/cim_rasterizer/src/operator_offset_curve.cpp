// The method is read as stored, not through its table: any value but the
// three named corner kinds joins square, as the symbol vocabulary's own
// "Square" does, rather than falling back to a mitre that can reach far
// out at sharp corners. Copies are made one per call, each path's series at 1, 2, ... times the
// distance, and a series ends at the first copy that collapses. The count
// comes from symbol JSON: a path whose series would exceed what a drawing
// can use is passed on whole instead of being copied millions of times.
#include "operator_offset_curve.h"

#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "line_position.h"
#include "offset_path.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int { key_offset = 0, key_method = 1, key_option = 3, key_count = 4 };
enum : int { mitered = 0, bevelled = 1, rounded = 2 };

Geometry::Operator_offset::Join_type join_of(int method)
{
  switch (method) {
  case mitered:
    return Geometry::Operator_offset::Miter;
  case bevelled:
    return Geometry::Operator_offset::Bevel;
  case rounded:
    return Geometry::Operator_offset::Round;
  default:
    return Geometry::Operator_offset::Square;
  }
}

class Operator_offset_curve_cursor final : public Path_geometry_cursor {
public:
  Operator_offset_curve_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                               const Property_set& p, double scale)
      : Path_geometry_cursor(std::move(input), true, true),
        distance_(p.get_as_double(key_offset) * scale),
        join_(join_of(p.get_as_integer(key_method))),
        count_(p.get_as_integer(key_count) < 1 ? 1 : p.get_as_integer(key_count))
  {
  }

protected:
  std::shared_ptr<Geometry::Geometry>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    if (!std::isfinite(distance_))
      return nullptr;
    std::int64_t c;
    if (left_ < 0) {
      accumulated_ = 0;
      c = count_;
      const std::int64_t vertices = g->get_path_end(path) - g->get_path_start(path);
      if (static_cast<double>(c) * static_cast<double>(vertices) > max_markers_per_path) {
        repeat_path_ = false;
        return copy_(*g, path);
      }
    } else {
      c = left_;
    }
    left_ = c - 1;
    if (c == 1) {
      repeat_path_ = false;
      left_ = -1;
    } else {
      repeat_path_ = true;
    }
    accumulated_ += distance_;
    auto result = offset_path(copy_(*g, path), -accumulated_, join_);
    if (!result) {
      repeat_path_ = false;
      left_ = -1;
    }
    return result;
  }

private:
  static std::shared_ptr<Geometry::Multi_path> copy_(const Geometry::Multi_path& g,
                                                     std::int32_t path)
  {
    std::shared_ptr<Geometry::Multi_path> one;
    if (g.get_geometry_type() == Geometry::Geometry::enum_polygon)
      one = std::make_shared<Geometry::Polygon>();
    else
      one = std::make_shared<Geometry::Polyline>();
    one->add_path(g, path, true);
    return one;
  }

  double distance_;
  Geometry::Operator_offset::Join_type join_;
  std::int64_t count_;
  std::int64_t left_ = -1;
  double accumulated_ = 0;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_offset_curve::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                               const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_offset_curve_cursor>(input, properties ? *properties : none,
                                                        scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
