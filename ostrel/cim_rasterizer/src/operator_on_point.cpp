// Geometries that are not points are passed over, as every other placement
// passes over what it cannot place on: a line in the middle of a stream
// must not drop the points after it. The offsets are in the marker's own
// units already, so the scale is not applied.
#include "operator_on_point.h"

#include "cim_rasterizer/marker_placement.h"
#include "cim_rasterizer/property_set.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
class Operator_on_point_cursor final : public Transformation_cursor {
public:
  Operator_on_point_cursor(std::shared_ptr<Geometry::Geometry_cursor> input, const Property_set& p)
      : input_(std::move(input)), offset_x_(p.get_as_double(On_point_key::offset_x)),
        offset_y_(p.get_as_double(On_point_key::offset_y))
  {
  }

  std::shared_ptr<Geometry::Transformation_2D> next() override
  {
    Geometry::Point_2D point;
    if (!next_point_(point))
      return nullptr;
    set_(point.x + offset_x_, point.y + offset_y_);
    return transformation_;
  }

  std::shared_ptr<Geometry::Transformation_2D> next(Geometry::Point_2D& map_point) override
  {
    if (!next_point_(map_point))
      return nullptr;
    set_(offset_x_, offset_y_);
    return transformation_;
  }

  bool supports_world_anchor() const override { return true; }

private:
  bool next_point_(Geometry::Point_2D& point)
  {
    for (;;) {
      if (points_) {
        if (++index_ < points_->get_point_count()) {
          point = points_->get_xy(index_);
          return true;
        }
        points_.reset();
        index_ = -1;
      }
      const std::shared_ptr<Geometry::Geometry> g = input_ ? input_->next() : nullptr;
      if (!g)
        return false;
      if (g->is_empty())
        continue;
      if (g->get_geometry_type() == Geometry::Geometry::enum_point) {
        point = static_cast<const Geometry::Point&>(*g).get_xy();
        return true;
      }
      if (g->get_geometry_type() == Geometry::Geometry::enum_multi_point)
        points_ = std::static_pointer_cast<const Geometry::Multi_point>(g);
    }
  }

  void set_(double x, double y)
  {
    auto& t = *transformation_;
    t.xx = t.yy = 1;
    t.xy = t.yx = 0;
    t.xd = x;
    t.yd = y;
  }

  std::shared_ptr<Geometry::Geometry_cursor> input_;
  std::shared_ptr<const Geometry::Multi_point> points_;
  std::int32_t index_ = -1;
  double offset_x_;
  double offset_y_;
};
} // namespace

std::shared_ptr<Transformation_cursor>
Operator_on_point::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                           const Property_set* properties, double /*scale*/) const
{
  static const Property_set none;
  return std::make_shared<Operator_on_point_cursor>(input, properties ? *properties : none);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
