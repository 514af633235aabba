// The envelope centre is cheap but may fall outside a concave polygon; the
// label point costs an operator run and lies inside. "Clipping" is kept by
// the placement for the drawing code and does not move the marker.
#include "operator_polygon_center.h"

#include "cim_rasterizer/enum_tables.h"
#include "cim_rasterizer/property_set.h"
#include "cim_rasterizer/transformation_cursor.h"
#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_label_point.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
// Pulls geometries from the input and returns one unrotated marker transformation for each polygon
// that yields a position. next skips empty geometries and other types, and polygon_center finds
// the position by the chosen method and adds the offset. The offset is scaled once, in the
// constructor, and the inherited transformation_ is refilled for each marker.
enum : int { key_offset_x = 0, key_offset_y = 1, key_method = 2 };
enum : int { envelope_center = 0 };

class Operator_polygon_center_cursor final : public Transformation_cursor {
public:
  Operator_polygon_center_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                                 const Property_set& p, double scale)
      : input_(std::move(input)), offset_x_(p.get_as_double(key_offset_x) * scale),
        offset_y_(p.get_as_double(key_offset_y) * scale),
        method_(get_as_enumeration(p, key_method, s_polygon_center_method))
  {
  }

  using Transformation_cursor::next;
  std::shared_ptr<Geometry::Transformation_2D> next() override
  {
    while (const std::shared_ptr<Geometry::Geometry> g = input_ ? input_->next() : nullptr) {
      if (g->get_geometry_type() != Geometry::Geometry::enum_polygon || g->is_empty())
        continue;
      // A polygon without a usable position does not end the stream, because nullptr from next
      // means that the input is exhausted.
      if (auto t = polygon_center(g))
        return t;
    }
    return nullptr;
  }

  // Returns nullptr when no position is found. Any method value other than envelope_center takes
  // the label point branch.
  std::shared_ptr<Geometry::Transformation_2D>
  polygon_center(const std::shared_ptr<Geometry::Geometry>& polygon)
  {
    Geometry::Point_2D at;
    if (method_ == envelope_center) {
      Geometry::Envelope_2D e;
      polygon->query_envelope(e);
      if (e.is_empty())
        return nullptr;
      // For an envelope from 0 to 10 in x and 0 to 4 in y, this gives (5, 2); a scaled offset of
      // (1, 0) then moves the marker to (6, 2).
      at = {(e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2};
    } else {
      // Looked up once and shared by all cursors; a null result is kept too.
      static const auto label_point = Geometry::Operator_label_point::local();
      if (!label_point)
        return nullptr;
      at = label_point->execute_xy(polygon);
      // A NaN coordinate means no label point, and would otherwise spread into the transformation.
      if (std::isnan(at.x) || std::isnan(at.y))
        return nullptr;
    }
    auto& t = *transformation_;
    // Clears the terms left from the previous marker before the unit scale and the shift are set.
    t.set_zero();
    t.xx = t.yy = 1;
    t.xd = at.x + offset_x_;
    t.yd = at.y + offset_y_;
    return transformation_;
  }

private:
  std::shared_ptr<Geometry::Geometry_cursor> input_;
  double offset_x_;
  double offset_y_;
  int method_;
};
} // namespace

std::shared_ptr<Transformation_cursor>
Operator_polygon_center::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                                 const Property_set* properties, double scale) const
{
  static const Property_set none;
  return std::make_shared<Operator_polygon_center_cursor>(input, properties ? *properties : none,
                                                          scale);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
