// Public multipoints over core multipoints; every core exception of a
// change is caught so that a bad index is simply no change.
#include "qt_api/geometry/multi_point.h"

#include "geometry_impl.h"
#include "vertex_conversion.h"

#include "geometry/multi_point.h"

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

core::Multi_point* points_of(const Geometry& g) { return core_of<core::Multi_point>(g); }

// Runs the change at once, so the callers' lambdas can capture their locals and arguments by
// reference. They also convert points inside the lambda, which puts an exception from the
// conversion under the same catch.
template <class Change>
void guarded(Change&& change)
{
  try {
    change();
  } catch (...) {
    // The core refused the index or range; the points stay as they were.
  }
}

} // namespace

MultiPoint::MultiPoint() : MultiPoint(SpatialReference()) {}

MultiPoint::MultiPoint(const SpatialReference& sr)
    : Geometry(impl_in_core_block<Multipoint_impl, core::Multi_point>(sr))
{
}

// Delegating first gives add() a core multipoint to fill. The reference comes from the points as
// add() adopts it, and empty points are skipped, so pointCount() can be less than the size of the
// list.
MultiPoint::MultiPoint(const QList<Point>& points) : MultiPoint()
{
  for (const Point& p : points)
    add(p);
}

int MultiPoint::pointCount() const
{
  const auto* mp = points_of(*this);
  // -1 also serves the writers below: their test index >= pointCount() then refuses an index of 0
  // or more.
  return mp ? mp->get_point_count() : -1;
}

Point MultiPoint::point(int index) const
{
  const auto* mp = points_of(*this);
  if (!mp || index >= mp->get_point_count())
    return Point();
  // Whatever the core refuses beyond the test above comes back as an empty point, not as an
  // exception.
  try {
    core::Point p;
    mp->get_point_by_val(index, p);
    Point out(p.get_x(), p.get_y(), spatialReference());
    // z and m are copied only where the core point has them. Copying z regardless would turn the
    // core's default of 0 into a real z of the result.
    if (p.has_attribute(core::Vertex_description::enum_z))
      out.setZ(p.get_z());
    if (p.has_attribute(core::Vertex_description::enum_m))
      out.setM(p.get_m());
    return out;
  } catch (...) {
    return Point();
  }
}

bool MultiPoint::hasZ() const
{
  // The core's default z is 0, not NaN: the attribute itself decides.
  const auto* mp = points_of(*this);
  return mp && mp->get_point_count() > 0 && mp->has_attribute(core::Vertex_description::enum_z);
}

bool MultiPoint::hasM() const
{
  const auto* mp = points_of(*this);
  // The attribute alone decides: unlike MultiPath::hasM(), this does not look for a value other
  // than NaN.
  return mp && mp->get_point_count() > 0 && mp->has_attribute(core::Vertex_description::enum_m);
}

void MultiPoint::add(const Point& point)
{
  // Returns before the adoption, so an empty point does not hand over its spatial reference
  // either.
  if (point.isEmpty())
    return;
  adoptSpatialReference_(point.spatialReference());
  if (auto* mp = points_of(*this))
    guarded([&] { mp->add(to_core_point(point)); });
}

// The temporary point carries this multipoint's own reference, so the adoption in add() meets no
// foreign one.
void MultiPoint::add(double x, double y) { add(Point(x, y, spatialReference())); }

void MultiPoint::add(double x, double y, double z) { add(Point(x, y, z, spatialReference())); }

void MultiPoint::add(const MultiPoint& other, int first, int end)
{
  adoptSpatialReference_(other.spatialReference());
  auto* mp = points_of(*this);
  const auto* theirs = points_of(other);
  if (mp && theirs)
    guarded([&] { mp->add(*theirs, first, end); });
}

void MultiPoint::insertPoint(int index, const Point& point)
{
  detach_();
  // Inserting at the end is refused as well: with 3 points the positions 0 to 2 are accepted, and
  // appending is left to add().
  if (index >= pointCount())
    return;
  adoptSpatialReference_(point.spatialReference());
  if (auto* mp = points_of(*this))
    guarded([&] { mp->insert_point(index, to_core_point(point)); });
}

void MultiPoint::removePoint(int index)
{
  detach_();
  if (index >= pointCount())
    return;
  if (auto* mp = points_of(*this))
    guarded([&] { mp->remove_point(index); });
}

void MultiPoint::setPoint(int index, const Point& point)
{
  detach_();
  if (point.isEmpty() || index >= pointCount())
    return;
  adoptSpatialReference_(point.spatialReference());
  if (auto* mp = points_of(*this))
    guarded([&] { mp->set_point_by_val(index, to_core_point(point)); });
}

void MultiPoint::setXY(int index, double x, double y)
{
  detach_();
  if (index >= pointCount())
    return;
  // Bare coordinates have no reference to adopt, so the multipoint keeps its own.
  if (auto* mp = points_of(*this))
    guarded([&] { mp->set_point_by_val(index, core::Point(x, y)); });
}

} // namespace Gavlin
