// "Both" visits each path twice (start, then end) through the base's
// repeat flag; the end is found walking backwards, so the input is never
// reversed in place.
#include "operator_at_extremities.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/path_transformation_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/property_set_def.h"
#include "line_position.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int { key_placement = 0, key_offset_along_line = 1, key_angle_to_line = 2 };
enum : int { both = 0, just_begin = 1, just_end = 2 };
constexpr double pi = 3.14159265358979323846;

// The only state kept between calls is the toggle for the mode that visits both ends. The
// constructor copies each property it needs, so the property set is not used after execute
// returns.
class Operator_at_extremities_cursor final : public Path_transformation_cursor {
public:
  Operator_at_extremities_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                                 const Property_set& p, double scale)
      : Path_transformation_cursor(std::move(input), false, true),
        mode_(get_as_enumeration(p, key_placement, s_at_extremities_placement)),
        offset_(p.get_as_double(key_offset_along_line) * scale),
        angle_to_line_(p.get_as_boolean(key_angle_to_line)),
        valid_(std::isfinite(scale) && scale > 0)
  {
  }

protected:
  std::shared_ptr<Geometry::Transformation_2D>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    if (!valid_)
      return nullptr;
    bool from_end;
    switch (mode_) {
    case just_begin:
      from_end = false;
      break;
    case just_end:
      from_end = true;
      break;
    case both:
      // With both, the first call takes the start and sets the two flags; the second takes the end
      // and clears them. They change before the position is looked up, so a start that cannot be
      // placed still leaves the end as the next one to try.
      from_end = second_end_pending_;
      second_end_pending_ = !second_end_pending_;
      repeat_path_ = second_end_pending_;
      break;
    default:
      return nullptr;
    }
    const double s = marker_scale_of(*g);
    // A positive marker scale stretches the offset as well: offset 4 at scale 2 gives 8. Otherwise
    // the offset is used unchanged.
    const double d = s > 0 ? offset_ * s : offset_;
    Geometry::Point_2D point;
    double angle;
    if (!position_at_distance(*g, path, d, from_end, point, angle))
      return nullptr;
    // The angle follows the walk, which leads inwards from either end, so half a turn makes the
    // marker face outwards. On a line running left to right the start gets 0 + pi, the end pi +
    // pi.
    set_marker_transform(*transformation_, s, angle_to_line_, angle + pi, point);
    return transformation_;
  }

private:
  int mode_;
  double offset_;
  bool angle_to_line_;
  bool valid_;
  bool second_end_pending_ = false;
};
} // namespace

std::shared_ptr<Transformation_cursor>
Operator_at_extremities::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                                 const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_at_extremities_cursor>(input, properties ? *properties : none,
                                                          scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
