// Public polylines and polygons: the two kinds of multipath, made empty or
// from lists of paths, compared only with their own kind.
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"

#include "geometry_impl.h"

#include "geometry/multi_path.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <vector>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

// Each list goes in whole, from 0 with its full size. Empty lists are left out, so path numbers
// can differ from list positions: of {a, b}, {}, {c, d} the third list becomes path 1.
void add_paths(MultiPath& target, const QList<QList<QPointF>>& paths)
{
  for (const QList<QPointF>& path : paths)
    if (!path.isEmpty())
      target.insertPath(-1, path, 0, path.size(), true);
}

// This overload of insertPath() also adopts a spatial reference, from the first point of each
// list.
void add_paths(MultiPath& target, const QList<QList<Point>>& paths)
{
  for (const QList<Point>& path : paths)
    if (!path.isEmpty())
      target.insertPath(-1, path, 0, path.size(), true);
}

} // namespace

Polyline::Polyline() : Polyline(SpatialReference()) {}

Polyline::Polyline(const SpatialReference& sr) : MultiPath(impl_in_core_block<Polyline_impl, core::Polyline>(sr)) {}

// Delegating creates the core polyline first; without one insertPath() would change nothing.
Polyline::Polyline(const QList<QList<QPointF>>& paths, const SpatialReference& sr) : Polyline(sr)
{
  add_paths(*this, paths);
}

// Starts with an empty reference and leaves it to the points to bring theirs.
Polyline::Polyline(const QList<QList<Point>>& paths) : Polyline() { add_paths(*this, paths); }

Polygon::Polygon() : Polygon(SpatialReference()) {}

Polygon::Polygon(const SpatialReference& sr) : MultiPath(impl_in_core_block<Polygon_impl, core::Polygon>(sr)) {}

Polygon::Polygon(const QList<QList<QPointF>>& rings, const SpatialReference& sr) : Polygon(sr)
{
  add_paths(*this, rings);
}

Polygon::Polygon(const QList<QList<Point>>& rings) : Polygon() { add_paths(*this, rings); }

double Polygon::calculateRingArea2D(int ring) const
{
  const auto* p = core_of<core::Polygon>(*this);
  // The ring is checked here: with 2 rings only 0 and 1 reach the core. A result of 0.0 can
  // therefore mean a missing ring as well as a ring without area.
  return p && ring >= 0 && ring < p->get_path_count() ? p->calculate_ring_area_2D(ring) : 0.0;
}

void Polygon::setXY(int index, double x, double y)
{
  detach_();
  if (auto* p = core_of<core::Polygon>(*this))
    p->set_xy(index, x, y);
}

} // namespace Gavlin
