// Every node of the grid range that covers the polygon is handed out, row
// by row: nodes are not tested against the polygon, since the drawing
// clips markers to it anyway. The range is found in the grid's own axes
// from the envelope's corners when the grid is axis-parallel, else from
// every vertex. Ranges are 64-bit, and a polygon that would take more
// nodes than a drawing can use (tiny steps from symbol JSON) gets none.
#include "operator_inside_polygon.h"

#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"
#include "line_position.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
constexpr double pi = 3.14159265358979323846;
// Below this a sine or cosine counts as zero: the grid is axis-parallel.
constexpr double axis_epsilon = 4.440892098500626e-16; // 2^-51

// The offset moved by whole steps into [-step/2, step/2).
double reduce(double offset, double step)
{
  return step > 0 ? offset - step * std::floor(offset / step + 0.5) : offset;
}

class Operator_inside_polygon_cursor final : public Transformation_cursor {
public:
  Operator_inside_polygon_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                                 const Property_set& p, double scale)
      : input_(std::move(input)), step_x_(p.get_as_double(Inside_polygon_key::step_x) * scale),
        step_y_(p.get_as_double(Inside_polygon_key::step_y) * scale),
        shift_odd_rows_(p.get_as_boolean(Inside_polygon_key::shift_odd_rows))
  {
    offset_x_ = reduce(p.get_as_double(Inside_polygon_key::offset_x) * scale, step_x_);
    offset_y_ = reduce(p.get_as_double(Inside_polygon_key::offset_y) * scale, step_y_);
    const double angle = p.get_as_double(Inside_polygon_key::grid_angle) * pi / 180;
    cos_ = std::cos(angle);
    sin_ = std::sin(angle);
    valid_ = step_x_ > 0 && step_y_ > 0 && std::isfinite(step_x_) && std::isfinite(step_y_) &&
             std::isfinite(offset_x_) && std::isfinite(offset_y_) && std::isfinite(angle);
  }

  using Transformation_cursor::next;
  std::shared_ptr<Geometry::Transformation_2D> next() override
  {
    if (!valid_)
      return nullptr;
    if (polygon_) {
      if (next_column_ <= last_column_)
        return node_(next_column_++, row_);
      if (++row_ <= last_row_)
        return start_row_();
      polygon_.reset();
    }
    while (const std::shared_ptr<Geometry::Geometry> g = input_ ? input_->next() : nullptr) {
      if (g->get_geometry_type() != Geometry::Geometry::enum_polygon || g->is_empty())
        continue;
      polygon_ = std::static_pointer_cast<const Geometry::Multi_path>(g);
      if (calculate_min_max() && first_row_ <= last_row_ && first_column_ <= last_column_) {
        row_ = first_row_;
        return start_row_();
      }
      polygon_.reset();
    }
    return nullptr;
  }

  // The column and row ranges of the current polygon; false when there is
  // none, or when the range is not finite or holds too many nodes.
  bool calculate_min_max()
  {
    if (!polygon_)
      return false;
    double u_min = std::numeric_limits<double>::max(), u_max = -u_min;
    double v_min = u_min, v_max = -u_min;
    auto sample = [&](double x, double y) {
      const double dx = x - offset_x_, dy = y - offset_y_;
      const double u = dx * cos_ + dy * sin_, v = -dx * sin_ + dy * cos_;
      u_min = std::min(u_min, u);
      u_max = std::max(u_max, u);
      v_min = std::min(v_min, v);
      v_max = std::max(v_max, v);
    };
    if (std::fabs(sin_) < axis_epsilon || std::fabs(cos_) < axis_epsilon) {
      Geometry::Envelope_2D e;
      polygon_->query_envelope(e);
      if (e.is_empty())
        return false;
      sample(e.xmin, e.ymin);
      sample(e.xmin, e.ymax);
      sample(e.xmax, e.ymin);
      sample(e.xmax, e.ymax);
    } else {
      for (int i = 0; i < polygon_->get_point_count(); ++i) {
        const Geometry::Point_2D p = polygon_->get_xy(i);
        sample(p.x, p.y);
      }
    }
    const double c0 = std::floor(u_min / step_x_ + 0.5), c1 = std::floor(u_max / step_x_ + 0.5);
    const double r0 = std::floor(v_min / step_y_ + 0.5), r1 = std::floor(v_max / step_y_ + 0.5);
    if (!(std::isfinite(c0) && std::isfinite(c1) && std::isfinite(r0) && std::isfinite(r1)) ||
        (c1 - c0 + 2) * (r1 - r0 + 1) > max_markers_per_path)
      return false;
    first_column_ = static_cast<std::int64_t>(c0);
    last_column_ = static_cast<std::int64_t>(c1);
    first_row_ = static_cast<std::int64_t>(r0);
    last_row_ = static_cast<std::int64_t>(r1);
    return true;
  }

private:
  std::shared_ptr<Geometry::Transformation_2D> start_row_()
  {
    if (shift_odd_rows_ && (row_ & 1)) {
      next_column_ = first_column_;
      return node_(first_column_ - 1, row_);
    }
    next_column_ = first_column_ + 1;
    return node_(first_column_, row_);
  }

  std::shared_ptr<Geometry::Transformation_2D> node_(std::int64_t column, std::int64_t row)
  {
    double u = offset_x_ + step_x_ * static_cast<double>(column);
    if (shift_odd_rows_ && (row & 1))
      u += step_x_ / 2;
    const double v = offset_y_ + step_y_ * static_cast<double>(row);
    auto& t = *transformation_;
    t.xx = t.yy = 1;
    t.xy = t.yx = 0;
    t.xd = cos_ * u - sin_ * v;
    t.yd = sin_ * u + cos_ * v;
    return transformation_;
  }

  std::shared_ptr<Geometry::Geometry_cursor> input_;
  double step_x_;
  double step_y_;
  bool shift_odd_rows_;
  double offset_x_ = 0;
  double offset_y_ = 0;
  double cos_ = 1;
  double sin_ = 0;
  bool valid_ = false;
  std::shared_ptr<const Geometry::Multi_path> polygon_;
  std::int64_t first_column_ = 0, last_column_ = -1, first_row_ = 0, last_row_ = -1;
  std::int64_t next_column_ = 0, row_ = 0;
};
} // namespace

std::shared_ptr<Transformation_cursor>
Operator_inside_polygon::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                                 const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_inside_polygon_cursor>(input, properties ? *properties : none,
                                                          scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
