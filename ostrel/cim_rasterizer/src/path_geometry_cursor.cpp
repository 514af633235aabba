// The shared walk over the paths of an effect's input, and the envelope's
// ring form that effects see instead of the envelope itself.
#include "cim_rasterizer/path_geometry_cursor.h"

#include "geometry/envelope.h"
#include "geometry/polygon.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// Gives an effect its input path by path: next() steps the shared visit and hands each path to
// process_path, whose null result means that the path yields nothing and the walk goes on.
// Envelopes arrive there as four-cornered polygons built by to_multi_path, which returns other
// geometries, null included, as they came.
std::shared_ptr<Geometry::Geometry>
to_multi_path(const std::shared_ptr<Geometry::Geometry>& geometry)
{
  if (!geometry || geometry->get_geometry_type() != Geometry::Geometry::enum_envelope)
    return geometry;
  const auto& envelope = static_cast<const Geometry::Envelope&>(*geometry);
  auto polygon = std::make_shared<Geometry::Polygon>();
  if (envelope.is_empty())
    return polygon;
  const double xmin = envelope.get_xmin(), ymin = envelope.get_ymin();
  const double xmax = envelope.get_xmax(), ymax = envelope.get_ymax();
  // The corners run clockwise with y up, and the edge back to the first corner is not added here.
  // An empty envelope has left above with a polygon without paths.
  polygon->start_path(xmin, ymin);
  polygon->line_to(xmin, ymax);
  polygon->line_to(xmax, ymax);
  polygon->line_to(xmax, ymin);
  return polygon;
}

Path_geometry_cursor::Path_geometry_cursor(std::shared_ptr<Geometry::Geometry_cursor> input,
                                           bool process_polygons, bool process_polylines)
    : visit_(std::move(input), process_polygons, process_polylines, true)
{
}

Path_geometry_cursor::~Path_geometry_cursor() = default;

std::shared_ptr<Geometry::Geometry> Path_geometry_cursor::next()
{
  while (visit_.advance(repeat_path_)) {
    if (std::shared_ptr<Geometry::Geometry> result =
            process_path(visit_.current(), visit_.path_index()))
      return result;
  }
  return nullptr;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
