// The per-path placement cursor: the shared path walk, without envelopes.
#include "cim_rasterizer/path_transformation_cursor.h"

namespace Wexo_ostrel {
namespace Cim_rasterizer {

// Steps the shared path visit and returns the first transformation that process_path makes, so a
// null from it skips to the next path and a null from next() means the end. Envelopes are refused
// through the last visit flag.
Path_transformation_cursor::Path_transformation_cursor(
    std::shared_ptr<Geometry::Geometry_cursor> input, bool process_polygons, bool process_polylines)
    : visit_(std::move(input), process_polygons, process_polylines, false)
{
}

Path_transformation_cursor::~Path_transformation_cursor() = default;

std::shared_ptr<Geometry::Transformation_2D> Path_transformation_cursor::next()
{
  while (visit_.advance(repeat_path_)) {
    if (std::shared_ptr<Geometry::Transformation_2D> result =
            process_path(visit_.current(), visit_.path_index()))
      return result;
  }
  return nullptr;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
