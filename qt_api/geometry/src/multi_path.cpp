// Public multipaths over core multipaths. Indexes are checked here before
// they reach the core wherever the core would read outside the geometry;
// a handle without core multipath answers the fallbacks and changes nothing
// but its spatial reference.
#include "qt_api/geometry/multi_path.h"

#include "qt_api/geometry/segment.h"

#include "geometry_impl.h"
#include "vertex_conversion.h"

#include "geometry/envelope.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <cmath>
#include <vector>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

// Null for a handle without core multipath, so callers test it or go through validPath_() first.
// Methods that change the geometry fetch it after detach_() or adoptSpatialReference_(), because a
// pointer taken earlier could still lead to state shared with other handles.
core::Multi_path* path_of(const Geometry& g) { return core_of<core::Multi_path>(g); }

Geometry_impl* new_multipath_impl(const GeometryType& type, const SpatialReference& sr)
{
  // Polygon is the only type tested for; whatever else is passed makes a polyline.
  if (type == GeometryType::Polygon)
    return impl_in_core_block<Multipath_impl, core::Polygon>(sr);
  return impl_in_core_block<Multipath_impl, core::Polyline>(sr);
}

} // namespace

MultiPath::MultiPath(const GeometryType& type, const SpatialReference& sr) : Geometry(new_multipath_impl(type, sr)) {}

int MultiPath::pointCount() const
{
  const auto* mp = path_of(*this);
  // -1 tells a handle without multipath from an empty one, which answers 0. pathCount() makes no
  // such difference and answers 0 for both.
  return mp ? mp->get_point_count() : -1;
}

Point MultiPath::getXY(int index) const
{
  const auto* mp = path_of(*this);
  // An index equal to the count is already outside: with 5 points the last one read is 4.
  if (!mp || index >= mp->get_point_count())
    return Point();
  const core::Point_2D p = mp->get_xy(index);
  return Point(p.x, p.y, spatialReference());
}

QPointF MultiPath::qxy(int index) const
{
  const auto* mp = path_of(*this);
  if (!mp || index >= mp->get_point_count())
    return QPointF(0, 0);
  const core::Point_2D p = mp->get_xy(index);
  return QPointF(p.x, p.y);
}

Point MultiPath::xyz(int index) const
{
  const auto* mp = path_of(*this);
  if (!mp || index >= mp->get_point_count())
    return Point();
  const core::Point_3D p = mp->get_xyz(index);
  return Point(p.x, p.y, p.z, spatialReference());
}

Point MultiPath::point(int index) const
{
  const auto* mp = path_of(*this);
  if (!mp || index >= mp->get_point_count())
    return Point();
  core::Point p;
  mp->get_point_by_val(index, p);
  Point out(p.get_x(), p.get_y(), p.get_z(), spatialReference());
  // The constructor has no place for m, so it is set on the finished point.
  out.setM(p.get_m());
  return out;
}

QPointF MultiPath::Qpoint(int index) const
{
  const auto* mp = path_of(*this);
  if (!mp || index >= mp->get_point_count())
    return QPointF(0, 0);
  core::Point p;
  mp->get_point_by_val(index, p);
  return QPointF(p.get_x(), p.get_y());
}

QList<Point> MultiPath::points() const
{
  QList<Point> out;
  // Without a multipath n is -1, so the loop does not run and the list comes back empty.
  const int n = pointCount();
  for (int i = 0; i < n; ++i)
    out.append(point(i));
  return out;
}

int MultiPath::pathCount() const
{
  const auto* mp = path_of(*this);
  return mp ? mp->get_path_count() : 0;
}

// The result of path_of() is dereferenced untested, here and in the other one-line path readers,
// so validPath_() has to be false for a handle without multipath as well as for a path out of
// range.
int MultiPath::pathSize(int path) const { return validPath_(path) ? path_of(*this)->get_path_size(path) : 0; }

int MultiPath::pathStart(int path) const { return validPath_(path) ? path_of(*this)->get_path_start(path) : 0; }

int MultiPath::pathEnd(int path) const { return validPath_(path) ? path_of(*this)->get_path_end(path) : 0; }

int MultiPath::pathIndexFromPointIndex(int index) const
{
  const auto* mp = path_of(*this);
  if (!mp || index < 0 || index >= mp->get_point_count())
    return -1;
  return mp->get_path_index_from_point_index(index);
}

bool MultiPath::isClosedPath(int path) const { return validPath_(path) && path_of(*this)->is_closed_path(path); }

int MultiPath::segmentCount(int path) const { return validPath_(path) ? path_of(*this)->get_segment_count(path) : -1; }

int MultiPath::segmentCount() const
{
  const int points = pointCount();
  if (points == -1)
    return -1;
  // Rings are closed without repeating the first vertex, so each vertex starts exactly one
  // segment: a ring of 4 vertices has 4 segments.
  if (geometryType() == GeometryType::Polygon)
    return points;
  const int paths = pathCount();
  // An open path has one segment fewer than it has points, and a closed one gets its closing
  // segment back in the loop. Two open paths of 4 and 3 points give 7 - 2 = 5; with the first one
  // closed it is 6.
  int count = points - paths;
  for (int p = 0; p < paths; ++p)
    count += isClosedPath(p) ? 1 : 0;
  return count;
}

bool MultiPath::hasZ() const
{
  // The core answers 0 for the z of a geometry without z, so the attribute
  // itself decides.
  const auto* mp = path_of(*this);
  return mp && mp->get_point_count() > 0 && mp->has_attribute(core::Vertex_description::enum_z);
}

bool MultiPath::hasM() const
{
  const auto* mp = path_of(*this);
  if (!mp || !mp->has_attribute(core::Vertex_description::enum_m))
    return false;
  // Having the attribute is not enough here: at least one vertex must carry an m that is not NaN.
  // The scan stops at the first such vertex, so only a multipath with all m unset is read to its
  // end.
  for (int i = 0; i < mp->get_point_count(); ++i)
    if (!std::isnan(mp->get_attribute_as_dbl(core::Vertex_description::enum_m, i, 0)))
      return true;
  return false;
}

void MultiPath::setXYZ(int index, const Point& point)
{
  detach_();
  // Tested before the reference is adopted, so a refused index leaves the spatial reference alone
  // too. Without a multipath pointCount() is -1, which stops an index of 0 or more here.
  if (index >= pointCount())
    return;
  adoptSpatialReference_(point.spatialReference());
  if (auto* mp = path_of(*this))
    mp->set_xyz(index, core::Point_3D(point.x(), point.y(), point.z()));
}

void MultiPath::setPoint(int index, const Point& point)
{
  detach_();
  if (index >= pointCount())
    return;
  adoptSpatialReference_(point.spatialReference());
  // Only the core call is covered: a reference adopted above stays adopted when the core throws.
  try {
    if (auto* mp = path_of(*this))
      mp->set_point_by_val(index, to_core_point(point));
  } catch (...) {
    // A bad index leaves the vertices as they were.
  }
}

// A QPointF brings no spatial reference, so this overload adopts none.
void MultiPath::setPoint(int index, const QPointF& point)
{
  detach_();
  if (index >= pointCount())
    return;
  try {
    if (auto* mp = path_of(*this))
      mp->set_point_by_val(index, core::Point(point.x(), point.y()));
  } catch (...) {
    // As above.
  }
}

void MultiPath::add(const MultiPath& other, bool reversed)
{
  adoptSpatialReference_(other.spatialReference());
  auto* mp = path_of(*this);
  // Both pointers are taken after the adoption. If other is this very object, one taken earlier
  // could lead to the state it had before.
  const auto* theirs = path_of(other);
  if (mp && theirs)
    mp->add(*theirs, reversed);
}

void MultiPath::addPath(const MultiPath& other, int path, bool forward)
{
  adoptSpatialReference_(other.spatialReference());
  auto* mp = path_of(*this);
  const auto* theirs = path_of(other);
  // The path number counts in other, so it is other that checks it.
  if (mp && theirs && other.validPath_(path))
    mp->add_path(*theirs, path, forward);
}

void MultiPath::addSegment(const Segment& segment, bool startNewPath)
{
  // Segments that are not lines are dropped before anything changes, the spatial reference
  // included.
  if (segment.type() != GeometryType::Line)
    return;
  detach_();
  if (!path_of(*this))
    return;
  adoptSpatialReference_(segment.spatialReference());
  // An empty multipath has no vertex to draw a line from, so a path is started even if the caller
  // did not ask for one. Otherwise the start of the segment is not used: after (0,0)-(1,0), adding
  // (1,0)-(1,1) with startNewPath false appends only (1,1), and a segment starting elsewhere is
  // still joined to the last vertex.
  if (startNewPath || isEmpty())
    startPath(segment.queryStart());
  lineTo(segment.queryEnd());
}

void MultiPath::addEnvelope(const Envelope& envelope, bool reversed)
{
  adoptSpatialReference_(envelope.spatialReference());
  if (auto* mp = path_of(*this))
    mp->add_envelope(core::Envelope(envelope.xMin(), envelope.yMin(), envelope.xMax(), envelope.yMax()), reversed);
}

void MultiPath::reverseAllPaths()
{
  detach_();
  if (auto* mp = path_of(*this))
    mp->reverse_all_paths();
}

void MultiPath::reversePath(int path)
{
  detach_();
  if (validPath_(path))
    path_of(*this)->reverse_path(path);
}

void MultiPath::removePath(int path)
{
  detach_();
  if (validPath_(path))
    path_of(*this)->remove_path(path);
}

void MultiPath::insertPath(int path, const MultiPath& other, int otherPath, bool forward)
{
  adoptSpatialReference_(other.spatialReference());
  auto* mp = path_of(*this);
  const auto* theirs = path_of(other);
  // Only otherPath is checked. The target position goes to the core as given, because -1 is a
  // value in use there: add_paths() in polyline.cpp passes it for each path.
  if (mp && theirs && other.validPath_(otherPath))
    mp->insert_path(path, *theirs, otherPath, forward);
}

namespace {

// Compares with size - count because first + count could overflow for large arguments; with count
// known not to be negative, the subtraction cannot. For size 5, first 3 with count 2 passes (3 <=
// 3) and with count 3 fails (3 <= 2).
bool range_in_list(int first, int count, int size) { return first >= 0 && count >= 0 && first <= size - count; }

} // namespace

void MultiPath::insertPath(int path, const QList<Point>& points, int first, int count, bool forward)
{
  detach_();
  // An empty list has to stop here, since first() below needs an element. A count of 0 passes the
  // range test and is therefore refused separately.
  if (!path_of(*this) || points.isEmpty() || !range_in_list(first, count, points.size()) || count == 0)
    return;
  // The reference comes from the head of the list, even when the inserted range starts further on.
  adoptSpatialReference_(points.first().spatialReference());
  std::vector<core::Point_2D> xy;
  xy.reserve(points.size());
  // The whole list is converted, not just the range, because first is an offset into this array.
  // Only x and y are carried over; z and m of the points do not reach the new path.
  for (const Point& p : points)
    xy.emplace_back(p.x(), p.y());
  path_of(*this)->insert_path(path, xy.data(), first, count, forward);
}

void MultiPath::insertPath(int path, const QList<QPointF>& points, int first, int count, bool forward)
{
  detach_();
  // Needs no test for an empty list: with size 0 only a count of 0 passes the range test, and that
  // is refused next.
  if (!path_of(*this) || !range_in_list(first, count, points.size()) || count == 0)
    return;
  std::vector<core::Point_2D> xy;
  xy.reserve(points.size());
  for (const QPointF& p : points)
    xy.emplace_back(p.x(), p.y());
  path_of(*this)->insert_path(path, xy.data(), first, count, forward);
}

void MultiPath::insertPoints(int path, int before, const MultiPath& other, int otherPath, int otherPoint, int count,
                             bool forward)
{
  adoptSpatialReference_(other.spatialReference());
  auto* mp = path_of(*this);
  const auto* theirs = path_of(other);
  if (mp && theirs && validPath_(path) && other.validPath_(otherPath))
    mp->insert_points(path, before, *theirs, otherPath, otherPoint, count, forward);
}

void MultiPath::insertPoint(int path, int before, const Point& point)
{
  adoptSpatialReference_(point.spatialReference());
  if (validPath_(path))
    path_of(*this)->insert_point(path, before, to_core_point(point));
}

void MultiPath::insertPoint(int path, int before, const QPointF& point)
{
  detach_();
  // Only x and y are handed over, whereas the Point overload converts the whole point and adopts
  // its reference.
  if (validPath_(path))
    path_of(*this)->insert_point(path, before, core::Point_2D(point.x(), point.y()));
}

void MultiPath::removePoint(int path, int index)
{
  detach_();
  if (validPath_(path))
    path_of(*this)->remove_point(path, index);
}

void MultiPath::startPath(double x, double y)
{
  detach_();
  if (auto* mp = path_of(*this))
    mp->start_path(x, y);
}

void MultiPath::startPath(const Point& point)
{
  adoptSpatialReference_(point.spatialReference());
  if (auto* mp = path_of(*this))
    mp->start_path(to_core_point(point));
}

// Ends in the overload for plain coordinates, so no spatial reference is adopted.
void MultiPath::startPath(const QPointF& point) { startPath(point.x(), point.y()); }

void MultiPath::lineTo(double x, double y)
{
  // Called once per vertex, so the common case (this handle alone holds a
  // multipath) goes to the core in a few instructions and without a frame
  // of its own; shared and unbound handles detach out of line.
  if (Geometry_impl* impl = soleImpl_()) {
    if (core::Multi_path* mp = impl->m_multi_path)
      mp->line_to(x, y);
    // A sole handle without multipath also leaves here unchanged and does not go on to
    // lineToShared_().
    return;
  }
  lineToShared_(x, y);
}

void MultiPath::lineToShared_(double x, double y)
{
  detach_();
  if (auto* mp = path_of(*this))
    mp->line_to(x, y);
}

void MultiPath::lineTo(const Point& point)
{
  adoptSpatialReference_(point.spatialReference());
  if (auto* mp = path_of(*this))
    mp->line_to(to_core_point(point));
}

// Takes the short way of the coordinate overload, with no reference to adopt.
void MultiPath::lineTo(const QPointF& point) { lineTo(point.x(), point.y()); }

void MultiPath::closePathWithLine()
{
  detach_();
  if (auto* mp = path_of(*this))
    mp->close_path_with_line();
}

void MultiPath::closeAllPaths()
{
  detach_();
  if (auto* mp = path_of(*this))
    mp->close_all_paths();
}

} // namespace Gavlin
