// Conversions of whole paths between the screen (the 2D kit's paths, origin
// top left, y down) and the map (multipaths), under the state mutex like
// every other conversion. Curves have no map equivalent here and are
// refused.
#include "common/exception.h"
#include "geometry/multi_path.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/map.h"
#include "map_renderer/map_layer_manager.h"
#include "platform/sk_path.h"

namespace Wexo_ostrel {
namespace Map_renderer {

bool Map::display_to_map(Geometry::Multi_path& out, const SkPath& screen) const
{
  if (screen.isEmpty())
    return false;
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  const auto dp = live_view_();
  if (!dp)
    return false;
  const double h = dp->height();
  const auto to_map = [&](const SkPoint& p) {
    return dp->display_to_map(Geometry::Point_2D(p.fX, h - p.fY));
  };
  out.set_empty();
  out.reserve(screen.countPoints());
  SkPath::Iter it(screen);
  SkPoint pts[4];
  for (;;) {
    switch (it.next(pts)) {
    case SkPath::kMove_Verb:
      out.start_path(to_map(pts[0]));
      break;
    case SkPath::kLine_Verb:
      // The line back to a contour's start that only closes it: the part
      // stays open, as the close itself is ignored.
      if (!it.isCloseLine())
        out.line_to(to_map(pts[1]));
      break;
    case SkPath::kClose_Verb:
      break;
    case SkPath::kDone_Verb:
      return out.get_point_count() > 1;
    default:
      throw Common::Not_implemented_exception("SkPath default", Common::component_map_renderer);
    }
  }
}

bool Map::map_to_display(SkPath& out, const Geometry::Multi_path& path) const
{
  if (path.is_empty())
    return false;
  std::lock_guard<Common::Mutex> lock(state_mutex_);
  const auto dp = live_view_();
  if (!dp)
    return false;
  const double h = dp->height();
  out.rewind();
  out.incReserve(static_cast<unsigned>(path.get_point_count()));
  for (int part = 0, parts = path.get_path_count(); part < parts; ++part) {
    const int start = path.get_path_start(part), end = path.get_path_end(part);
    if (start >= end)
      continue;
    for (int i = start; i < end; ++i) {
      const Geometry::Point_2D d = dp->map_to_display(path.get_xy(i));
      const float x = static_cast<float>(d.x), y = static_cast<float>(h - d.y);
      if (i == start)
        out.moveTo(x, y);
      else
        out.lineTo(x, y);
    }
    if (path.is_closed_path(part))
      out.close();
  }
  return out.countPoints() > 1;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
