// Pieces of a path between two distances, for the effects that shorten or
// cut lines. Segments are cut with their own parameterisation, so curves
// stay curves; zero-length segments are passed over as the walker does.
#include "cim_rasterizer/geometry_walker.h"

#include "geometry/segment.h"
#include "geometry/segment_buffer.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

bool append_sub_curve(Geometry::Multi_path& out, const Geometry::Multi_path& source,
                      std::int32_t path_index, double from, double to)
{
  if (path_index < 0 || path_index >= source.get_path_count() || !(to > from) || std::isnan(from))
    return true;
  auto it = source.query_segment_iterator();
  it.reset_to_path(path_index);
  if (!it.next_path())
    return true;
  Geometry::Segment_buffer piece;
  double acc = 0;
  bool started = false;
  while (it.has_next_segment()) {
    const Geometry::Segment* segment = it.next_segment();
    const double length = segment->calculate_length_2D();
    if (length == 0)
      continue;
    const double end = acc + length;
    if (!started) {
      if (end > from) {
        const double t1 = std::max(0.0, (from - acc) / length);
        const bool last = to < end;
        out.add_segment(*segment->cut(t1, last ? (to - acc) / length : 1, piece), true);
        if (last)
          return true;
        started = true;
      }
    } else if (end > to) {
      out.add_segment(*segment->cut(0, (to - acc) / length, piece), false);
      return true;
    } else {
      out.add_segment(*segment, false);
    }
    acc = end;
  }
  return true;
}

std::shared_ptr<Geometry::Polyline> get_sub_curve(const Geometry::Multi_path& source,
                                                  std::int32_t path_index, double from, double to)
{
  auto out = std::make_shared<Geometry::Polyline>();
  append_sub_curve(*out, source, path_index, from, to);
  return out;
}

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
