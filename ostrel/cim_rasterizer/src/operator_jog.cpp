// The jog's direction is the angle measured from the x axis (90° minus
// the angle), not from the line, and alternate paths of the stream get it
// mirrored, so that neighbouring lines jog away from each other.
#include "operator_jog.h"

#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/polyline.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int { key_length = 0, key_angle = 1, key_position = 2 };
constexpr double pi = 3.14159265358979323846;
using Geometry::Point_2D;

// Only alternate_ carries over from one path to the next; everything else is fixed at
// construction. The length is scaled and its sign dropped, while the angle stays in degrees and
// the position is a percentage held between 20 and 80, which keeps the jog's centre away from both
// ends.
class Operator_jog_cursor final : public Path_geometry_cursor {
public:
  Operator_jog_cursor(std::shared_ptr<Geometry::Geometry_cursor> input, const Property_set& p,
                      double scale)
      : Path_geometry_cursor(std::move(input), false, true),
        length_(std::fabs(p.get_as_double(key_length) * scale)), angle_(p.get_as_double(key_angle)),
        position_(std::clamp(p.get_as_double(key_position), 20.0, 80.0))
  {
  }

protected:
  std::shared_ptr<Geometry::Geometry>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    const int first = g->get_path_start(path), last = g->get_path_end(path) - 1;
    // The position needs its own NaN test because std::clamp hands NaN back unchanged.
    if (last - first < 1 || !(g->calculate_path_length_2D(path) > 0) || !std::isfinite(length_) ||
        !std::isfinite(angle_) || std::isnan(position_))
      return nullptr;
    const Point_2D f = g->get_xy(first), e = g->get_xy(last);
    // The centre is measured along the straight line between the end vertices, not along the
    // original path.
    const Point_2D m = {f.x + (e.x - f.x) * position_ / 100, f.y + (e.y - f.y) * position_ / 100};
    const double theta = (90 - angle_) * pi / 180;
    const double u = std::cos(theta), v = alternate_ ? -std::sin(theta) : std::sin(theta);
    // Flipped only once a path has passed the checks above, so refused paths do not disturb the
    // alternation.
    alternate_ = !alternate_;
    const double half = length_ / 2;
    auto out = std::make_shared<Geometry::Polyline>();
    out->start_path(f);
    // From (0, 0) to (100, 0) with length 10, angle 30 and position 50, theta is 60 degrees and
    // the jog runs from about (47.5, -4.33) to (52.5, 4.33). Mirrored, it runs from (47.5, 4.33)
    // to (52.5, -4.33).
    out->line_to(m.x - half * u, m.y - half * v);
    out->line_to(m.x + half * u, m.y + half * v);
    out->line_to(e);
    return out;
  }

private:
  double length_;
  double angle_;
  double position_;
  bool alternate_ = false;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_jog::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                      const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_jog_cursor>(input, properties ? *properties : none, scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
