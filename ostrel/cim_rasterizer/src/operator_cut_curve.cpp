// The inverted cut's end piece runs from the path's end inwards; it is cut
// forwards from the caller's path and turned round in the result, which is
// ours, so the input is never written (other threads may be reading it).
// The marker scale a geometry carries is read and passed on only where
// there is a vertex 1 to hold it.
#include "operator_cut_curve.h"

#include "cim_rasterizer/geometry_walker.h"
#include "cim_rasterizer/path_geometry_cursor.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/polyline.h"
#include "line_position.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int { key_begin_cut = 0, key_end_cut = 1, key_invert = 2 };
using Semantics = Geometry::Vertex_description::Semantics;

double non_negative(double v)
{
  return v > 0 ? v : 0;
}

class Operator_cut_curve_cursor final : public Path_geometry_cursor {
public:
  Operator_cut_curve_cursor(std::shared_ptr<Geometry::Geometry_cursor> input, const Property_set& p,
                            double scale)
      : Path_geometry_cursor(std::move(input), false, true),
        begin_(non_negative(p.get_as_double(key_begin_cut) * scale)),
        end_(non_negative(p.get_as_double(key_end_cut) * scale)),
        invert_(p.get_as_boolean(key_invert))
  {
  }

protected:
  std::shared_ptr<Geometry::Geometry>
  process_path(const std::shared_ptr<const Geometry::Multi_path>& g, std::int32_t path) override
  {
    const double s = marker_scale_of(*g);
    const double b = s > 0 ? begin_ * s : begin_, e = s > 0 ? end_ * s : end_;
    if (!std::isfinite(b) || !std::isfinite(e))
      return nullptr;
    const double length = g->calculate_path_length_2D(path);
    auto out = std::make_shared<Geometry::Polyline>();
    if (!invert_) {
      if (!(length > b + e))
        return nullptr;
      append_sub_curve(*out, *g, path, b, length - e);
    } else if (length > b + e) {
      append_sub_curve(*out, *g, path, 0, b);
      if (e > 0) {
        append_sub_curve(*out, *g, path, length - e, length);
        out->reverse_path(out->get_path_count() - 1);
      }
    } else {
      out->add_path(*g, path, true);
    }
    if (out->is_empty())
      return nullptr;
    if (s > 0 && out->get_point_count() >= 2) {
      out->add_attribute(Semantics::enum_texture_1d);
      out->set_attribute(Semantics::enum_texture_1d, 1, 0, s);
    }
    return out;
  }

private:
  double begin_;
  double end_;
  bool invert_;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_cut_curve::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                            const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_cut_curve_cursor>(input, properties ? *properties : none, scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
