// A vertex is sharp when the direction turns there by more than the
// threshold; turns are compared on the unwrapped direction, so a turn
// across ±180° counts by its true size. A ring's closing segment counts as
// a turn at its last vertex, but its first vertex is never marked.
#include "operator_add_ctrl_pts.h"

#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
constexpr double pi = 3.14159265358979323846;
using Semantics = Geometry::Vertex_description::Semantics;

class Operator_add_ctrl_pts_cursor final : public Path_geometry_cursor {
public:
  Operator_add_ctrl_pts_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                               const Property_set& p)
      : Path_geometry_cursor(std::move(input), true, true),
        threshold_((1 - p.get_as_double(0) / 180) * pi)
  {
  }

protected:
  std::shared_ptr<Geometry::Geometry>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    const int n = g->get_path_end(path) - g->get_path_start(path);
    if (n < 2 || !(g->calculate_path_length_2D(path) > 0))
      return nullptr;
    const bool polygon = g->get_geometry_type() == Geometry::Geometry::enum_polygon;
    std::shared_ptr<Geometry::Multi_path> out;
    if (polygon)
      out = std::make_shared<Geometry::Polygon>();
    else
      out = std::make_shared<Geometry::Polyline>();
    out->add_path(*g, path, true);
    out->add_attribute(Semantics::enum_id);
    const int last = polygon ? n : n - 1;
    double g_previous = 0;
    for (int i = 1; i <= last; ++i) {
      const Geometry::Point_2D a = out->get_xy(i - 1), b = out->get_xy(i == n ? 0 : i);
      double d = std::atan2(b.y - a.y, b.x - a.x);
      if (i >= 2) {
        if (d > g_previous + pi)
          d -= 2 * pi;
        else if (d < g_previous - pi)
          d += 2 * pi;
        if (std::fabs(d - g_previous) > threshold_)
          out->set_attribute(Semantics::enum_id, i - 1, 0, 1);
      }
      g_previous = d;
    }
    return out;
  }

private:
  double threshold_;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_add_ctrl_pts::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                               const Property_set* properties, double /*scale*/) const
{
  static const Property_set none;
  return std::make_shared<Operator_add_ctrl_pts_cursor>(input, properties ? *properties : none);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
