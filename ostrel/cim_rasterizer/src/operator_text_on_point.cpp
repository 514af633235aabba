// The text sits just outside the symbol's extent on the chosen side, moved
// a further offset away, and aligns so that it grows away from the symbol.
// A multipoint shares one transformation; only the anchor changes per point.
#include "operator_text_on_point.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/property_set_def.h"
#include "geometry/multi_point.h"
#include "single_text_placement_cursor.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
enum : int { key_method = 0, key_offset = 1 };

struct Direction {
  // Side of the extent, per axis: -1 min side, 0 centre, 1 max side.
  int x, y;
  int horizontal, vertical;
};
// Methods 1 ("centered") to 9 ("northwest"), in enumeration order; 0
// ("around") and other values give no shift and no alignment.
constexpr Direction directions[] = {
    {0, 0, 1, 1},  {0, 1, 1, 3},   {1, 1, 0, 3},  {1, 0, 0, 1},  {1, -1, 0, 0},
    {0, -1, 1, 0}, {-1, -1, 2, 0}, {-1, 0, 2, 1}, {-1, 1, 2, 3},
};

double side_value(int side, double min, double max, double offset)
{
  return side < 0 ? min - offset : side > 0 ? max + offset : (min + max) / 2;
}

class Multi_point_text_cursor final : public Text_transformation_cursor {
public:
  Multi_point_text_cursor(std::shared_ptr<const Geometry::Multi_point> points,
                          std::shared_ptr<Geometry::Transformation_2D> placement, int horizontal,
                          int vertical)
      : points_(std::move(points)), placement_(std::move(placement)), horizontal_(horizontal),
        vertical_(vertical)
  {
  }

  std::shared_ptr<Geometry::Transformation_2D> next(Geometry::Point_2D& anchor, int& horizontal,
                                                    int& vertical) override
  {
    if (point_index_ + 1 >= points_->get_point_count())
      return nullptr;
    anchor = points_->get_xy(++point_index_);
    if (horizontal_ != -1)
      horizontal = horizontal_;
    if (vertical_ != -1)
      vertical = vertical_;
    return placement_;
  }

private:
  std::shared_ptr<const Geometry::Multi_point> points_;
  std::shared_ptr<Geometry::Transformation_2D> placement_;
  int point_index_ = -1;
  int horizontal_;
  int vertical_;
};
} // namespace

std::shared_ptr<Text_transformation_cursor>
Operator_text_on_point::execute(const std::shared_ptr<Geometry::Geometry>& geometry,
                                const Property_set* properties, double /*scale*/,
                                const Geometry::Envelope_2D& symbol_extent) const
{
  if (!geometry || geometry->is_empty() || !properties)
    return std::make_shared<Single_text_placement_cursor>(nullptr, Geometry::Point_2D(), -1, -1);

  auto placement = std::make_shared<Geometry::Transformation_2D>();
  int horizontal = -1, vertical = -1;
  const int method = get_as_enumeration(*properties, key_method, s_tp_point_method);
  if (method >= 1 && method <= static_cast<int>(sizeof directions / sizeof directions[0])) {
    const Direction& d = directions[method - 1];
    const double offset = properties->get_as_double(key_offset);
    // An empty extent is a symbol of no size at the point.
    const Geometry::Envelope_2D e =
        symbol_extent.is_empty() ? Geometry::Envelope_2D(0, 0, 0, 0) : symbol_extent;
    placement->set_shift(side_value(d.x, e.xmin, e.xmax, offset),
                         side_value(d.y, e.ymin, e.ymax, offset));
    horizontal = d.horizontal;
    vertical = d.vertical;
  }

  if (geometry->get_geometry_type() == Geometry::Geometry::enum_multi_point)
    return std::make_shared<Multi_point_text_cursor>(
        std::static_pointer_cast<const Geometry::Multi_point>(geometry), std::move(placement),
        horizontal, vertical);
  Geometry::Envelope_2D box;
  geometry->query_envelope(box);
  return std::make_shared<Single_text_placement_cursor>(std::move(placement), box.get_center(),
                                                        horizontal, vertical);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
