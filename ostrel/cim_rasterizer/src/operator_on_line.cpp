// Distances from the end are walked backwards rather than on a reversed
// copy of the caller's path, which other threads may be reading.
#include "operator_on_line.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/path_transformation_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/property_set_def.h"
#include "line_position.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
// Places at most one marker on each path it can handle. execute builds a cursor whose base class
// feeds paths to process_path, which turns the chosen reference and the scaled offset into a
// distance, asks position_at_distance for a point and an angle, and fills the inherited
// transformation_. That one object is refilled for the next marker, so a result must be used
// before the cursor is advanced.
enum : int { key_start_point_offset = 0, key_relative_to = 1, key_angle_to_line = 2 };
enum : int { line_middle = 0, line_beginning = 1, line_end = 2 };
constexpr double pi = 3.14159265358979323846;

class Operator_on_line_cursor final : public Path_transformation_cursor {
public:
  Operator_on_line_cursor(std::shared_ptr<Geometry::Geometry_cursor> input, const Property_set& p,
                          double scale)
      : Path_transformation_cursor(std::move(input), true, true),
        offset_(p.get_as_double(key_start_point_offset) * scale),
        relative_to_(get_as_enumeration(p, key_relative_to, s_on_line_relative_to)),
        angle_to_line_(p.get_as_boolean(key_angle_to_line)),
        valid_(std::isfinite(scale) && scale > 0)
  {
  }

protected:
  std::shared_ptr<Geometry::Transformation_2D>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    // A scale that is zero, negative or not finite yields no markers at all.
    if (!valid_)
      return nullptr;
    const double s = marker_scale_of(*g);
    // The geometry's own marker scale applies only when positive. An offset of 5 at scale 2 is
    // stored as 10, and a marker scale of 1.5 makes it 15.
    double d = s > 0 ? offset_ * s : offset_;
    Geometry::Point_2D point;
    double angle;
    bool found;
    switch (relative_to_) {
    case line_beginning:
      found = position_at_distance(*g, path, d, false, point, angle);
      break;
    case line_end:
      found = position_at_distance(*g, path, d, true, point, angle);
      // The half turn makes the marker face as if the path were walked from its end: 0° becomes
      // 180°.
      angle += pi;
      break;
    case line_middle:
      // The offset counts from half the length: on a path of length 100, an offset of 10 lands at
      // 60 and one of -10 at 40.
      found = position_at_distance(*g, path, d + 0.5 * g->calculate_path_length_2D(path), false,
                                   point, angle);
      break;
    default:
      found = false;
    }
    if (!found)
      return nullptr;
    set_marker_transform(*transformation_, s, angle_to_line_, angle, point);
    return transformation_;
  }

private:
  double offset_;
  int relative_to_;
  bool angle_to_line_;
  bool valid_;
};
} // namespace

std::shared_ptr<Transformation_cursor>
Operator_on_line::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                          const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_on_line_cursor>(input, properties ? *properties : none, scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
