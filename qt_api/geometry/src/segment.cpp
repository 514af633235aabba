// Public segments and lines over core segments.
#include "qt_api/geometry/segment.h"

#include "geometry_impl.h"
#include "vertex_conversion.h"

#include "geometry/line.h"
#include "geometry/point.h"
#include "geometry/segment.h"

#include <cmath>
#include <vector>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace {

// Reads and writes the two ends of a core segment on behalf of the public Segment and Line. Each
// access fetches the core segment through a cast that may give null, and then answers zeros or an
// empty point, or writes nothing. Setters first adopt the point's spatial reference or detach, and
// only then fetch the core segment, so the write reaches the core this object holds after that
// step. A Line marks missing ends with NaN, which its emptiness test relies on.
core::Segment* segment_of(const Geometry& g) { return core_of<core::Segment>(g); }

// The attribute decides first (without it the core answers 0, not NaN);
// then one of the ends must hold a value.
bool has_attribute_at_an_end(const core::Segment* s, core::Vertex_description::Semantics semantics)
{
  if (!s || !s->has_attribute(semantics))
    return false;
  // One end with a value is enough: a start z of NaN and an end z of 5 still count as having z.
  return !std::isnan(s->get_attribute_as_dbl_(0, semantics, 0)) ||
         !std::isnan(s->get_attribute_as_dbl_(1, semantics, 0));
}

// The start (0) or end (1) x and y; (0, 0) without core segment.
core::Point_2D end_xy(const Geometry& g, int end)
{
  const auto* s = segment_of(g);
  return s ? s->get_xy_(end) : core::Point_2D(0.0, 0.0);
}

// A fresh segment's ends are empty, and the core refuses the z and m of an
// empty point: such an end is an empty point, as startXY gives.
Point full_point(const core::Point& p, const SpatialReference& sr)
{
  if (p.is_empty())
    return Point(sr);
  Point out(p.get_x(), p.get_y(), p.get_z(), sr);
  out.setM(p.get_m());
  return out;
}

} // namespace

Segment::Segment() : Geometry(new Segment_impl()) {}

double Segment::startX() const { return end_xy(*this, 0).x; }

double Segment::startY() const { return end_xy(*this, 0).y; }

double Segment::endX() const { return end_xy(*this, 1).x; }

double Segment::endY() const { return end_xy(*this, 1).y; }

Point Segment::startXY() const
{
  const auto* s = segment_of(*this);
  // Without a core segment the point is a default one, while startXYZ() gives an empty point that
  // still carries the spatial reference.
  return s ? Point(s->get_start_xy().x, s->get_start_xy().y, spatialReference()) : Point();
}

Point Segment::endXY() const
{
  const auto* s = segment_of(*this);
  return s ? Point(s->get_end_xy().x, s->get_end_xy().y, spatialReference()) : Point();
}

// Carries z but not m; queryStart() gives both. A missing core segment and an empty start both end
// as an empty point in this segment's reference.
Point Segment::startXYZ() const
{
  const auto* s = segment_of(*this);
  if (!s)
    return Point(spatialReference());
  core::Point p;
  s->query_start(p);
  if (p.is_empty())
    return Point(spatialReference());
  return Point(p.get_x(), p.get_y(), p.get_z(), spatialReference());
}

Point Segment::queryStart() const
{
  const auto* s = segment_of(*this);
  if (!s)
    return Point();
  core::Point p;
  s->query_start(p);
  return full_point(p, spatialReference());
}

Point Segment::queryEnd() const
{
  const auto* s = segment_of(*this);
  if (!s)
    return Point();
  core::Point p;
  s->query_end(p);
  return full_point(p, spatialReference());
}

bool Segment::hasZ() const
{
  // Decided by the attribute: the core's default z is 0, not NaN.
  return has_attribute_at_an_end(segment_of(*this), core::Vertex_description::enum_z);
}

bool Segment::hasM() const { return has_attribute_at_an_end(segment_of(*this), core::Vertex_description::enum_m); }

// The coordinates are written as they stand; nothing here projects them from the reference the
// segment had before.
void Segment::setStartXY(const Point& point)
{
  adoptSpatialReference_(point.spatialReference());
  if (auto* s = segment_of(*this))
    s->set_start_xy(point.x(), point.y());
}

void Segment::setStartXY(double x, double y)
{
  detach_();
  if (auto* s = segment_of(*this))
    s->set_start_xy(x, y);
}

void Segment::setStartXYZ(const Point& point)
{
  adoptSpatialReference_(point.spatialReference());
  if (auto* s = segment_of(*this))
    s->set_start_xyz(point.x(), point.y(), point.z());
}

void Segment::setStartXYZ(double x, double y, double z)
{
  detach_();
  if (auto* s = segment_of(*this))
    s->set_start_xyz(x, y, z);
}

// An empty point leaves the start as it was, yet its spatial reference has already been adopted by
// then. Unlike setStartXYZ(), this passes z and m on only when the point has them.
void Segment::setStart(const Point& point)
{
  adoptSpatialReference_(point.spatialReference());
  auto* s = segment_of(*this);
  if (s && !point.isEmpty())
    s->set_start(to_core_point(point));
}

void Segment::setEnd(const Point& point)
{
  adoptSpatialReference_(point.spatialReference());
  auto* s = segment_of(*this);
  if (s && !point.isEmpty())
    s->set_end(to_core_point(point));
}

// Answers no crossing and leaves both vectors untouched; Line has a version that asks the core.
int Segment::intersectionWithAxis2D(bool, double, QVector<double>&, QVector<double>&) const { return 0; }

Line::Line() : Line(SpatialReference()) {}

// Only the x of each end is looked at, so a NaN there is what makes an end missing. With the start
// at (1, 2) and the end not yet set, the line is still empty.
bool Line_impl::isEmpty() const
{
  const auto* line = dynamic_cast<const core::Line*>(m_sp_impl.get());
  return !line || std::isnan(line->get_start_xy().x) || std::isnan(line->get_end_xy().x);
}

void Line_impl::clear()
{
  Geometry_impl::clear();
  if (auto* line = dynamic_cast<core::Line*>(m_sp_impl.get())) {
    // NaN in both ends brings back the state the constructor makes, so isEmpty() answers true
    // afterwards.
    line->set_start_xy(std::nan(""), std::nan(""));
    line->set_end_xy(std::nan(""), std::nan(""));
  }
}

// The core line exists from the start with four NaN coordinates: the setters have something to
// write to, and the line stays empty until both ends have an x.
Line::Line(const SpatialReference& sr)
    : Segment(impl_in_core_block<Line_impl, core::Line>(sr, std::nan(""), std::nan(""), std::nan(""), std::nan("")))
{
}

double Line::calculateLength2D() const
{
  if (!core_of<core::Line>(*this))
    return 0.0;
  // Planar length in the units of the coordinates, without z: (0, 0) to (3, 4) gives 5, and a line
  // in degrees gives degrees.
  return std::hypot(endX() - startX(), endY() - startY());
}

int Line::intersectionWithAxis2D(bool horizontal, double value, QVector<double>& coordinates,
                                 QVector<double>& parameters) const
{
  const auto* line = core_of<core::Line>(*this);
  if (!line)
    return 0;
  std::vector<double> xs;
  std::vector<double> ts;
  const int answer = line->intersection_with_axis_2D(horizontal, value, &xs, &ts);
  // Element 0 is the result slot; an empty vector is given one first.
  if (coordinates.isEmpty())
    coordinates.resize(1);
  if (parameters.isEmpty())
    parameters.resize(1);
  // Only the first crossing is handed over, and further elements of the caller's vectors keep
  // their values. A 0.0 here can be a crossing at 0 or none at all, so it has to be read together
  // with the returned answer.
  coordinates[0] = xs.empty() ? 0.0 : xs[0];
  parameters[0] = ts.empty() ? 0.0 : ts[0];
  return answer;
}

} // namespace Gavlin
