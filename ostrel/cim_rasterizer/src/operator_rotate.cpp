// A copy is turned, never the caller's geometry. A single point is its own
// envelope's centre, so it is passed on as it is.
#include "operator_rotate.h"

#include "cim_rasterizer/property_set.h"
#include "geometry/envelope_2d.h"
#include "geometry/transformation_2d.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

namespace {
// Turns multipoints, lines and polygons by a fixed angle in degrees, each about the centre of its
// own envelope. The constructor computes the sine and cosine once, and next applies them to one
// geometry per call, dropping empty geometries and types it does not handle.
constexpr double pi = 3.14159265358979323846;

class Operator_rotate_cursor final : public Geometry::Geometry_cursor {
public:
  Operator_rotate_cursor(std::shared_ptr<Geometry::Geometry_cursor> input, double angle)
      : input_(std::move(input)), cos_(std::cos(angle * pi / 180)), sin_(std::sin(angle * pi / 180))
  {
  }

  std::shared_ptr<Geometry::Geometry> next() override
  {
    while (std::shared_ptr<Geometry::Geometry> g = input_ ? input_->next() : nullptr) {
      // Taken before any filtering, so after a return it belongs to the geometry just handed out.
      id_ = input_->get_geometry_ID();
      if (g->is_empty())
        continue;
      switch (g->get_geometry_type()) {
      case Geometry::Geometry::enum_point:
        return g;
      case Geometry::Geometry::enum_multi_point:
      case Geometry::Geometry::enum_polyline:
      case Geometry::Geometry::enum_polygon: {
        // An infinite or NaN angle has no sine or cosine, so these geometries are dropped while
        // points still pass.
        if (!std::isfinite(cos_) || !std::isfinite(sin_))
          continue;
        Geometry::Envelope_2D e;
        // The envelope covers all parts, so they turn together and keep their places relative to
        // each other. Turned by 90°, a box of x 0 to 4 and y 0 to 2 keeps its centre (2, 1) and
        // spans x 1 to 3 and y -1 to 3.
        g->query_envelope(e);
        std::shared_ptr<Geometry::Geometry> copy = g->clone();
        Geometry::Transformation_2D t;
        t.set_identity();
        t.rotate(cos_, sin_, Geometry::Point_2D((e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2));
        copy->apply_transformation(t);
        return copy;
      }
      default:
        continue;
      }
    }
    return nullptr;
  }

  int get_geometry_ID() override { return id_; }

private:
  std::shared_ptr<Geometry::Geometry_cursor> input_;
  int id_ = -1;
  double cos_;
  double sin_;
};
} // namespace

std::shared_ptr<Geometry::Geometry_cursor>
Operator_rotate::execute(const std::shared_ptr<Geometry::Geometry_cursor>& input,
                         const Property_set* properties, double /*scale*/) const
{
  return std::make_shared<Operator_rotate_cursor>(input,
                                                  properties ? properties->get_as_double(0) : 0.0);
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
