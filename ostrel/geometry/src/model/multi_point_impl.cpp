// Multi_point_impl: the multipoint storage, the simplest client of the shared
// vertex streams (no paths, no segments).
#include "model/multi_point_impl.h"

#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/transformation_2d.h"
#include "geometry/transformation_3d.h"

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// The number of points in from..to-1 (to -1: up to count) of an array of
// count points; throws Invalid_argument_exception for a range outside it.
int points_in_range(int count, int from, int to)
{
  if (count < 0 || from < 0)
    throw_invalid_argument_exception(
        message_text("negative point count ", count, " or range start ", from).c_str());
  // Has to precede the range test. With 5 points, from 2 and to -1 this becomes 2 to 5, so 3
  // points.
  if (to < 0)
    to = count;
  if (!(from <= to && to <= count))
    throw_invalid_argument_exception(
        message_text("range ", from, " to ", to, " outside the ", count, " points").c_str());
  return to - from;
}

} // namespace

Multi_point_impl::Multi_point_impl(const Point_2D* points, int count)
{
  add_points(points, count, 0, count);
}

std::unique_ptr<Geometry> Multi_point_impl::create_instance() const
{
  return std::unique_ptr<Geometry>(new Multi_point_impl(m_description));
}

std::unique_ptr<Geometry> Multi_point_impl::clone() const
{
  throw_internal_error_exception("the storage of a multipoint is cloned through its Multi_point");
}

void Multi_point_impl::swap(Geometry&)
{
  throw_internal_error_exception("the storage of a multipoint is swapped through its Multi_point");
}

Envelope_2D Multi_point_impl::calculate_envelope_2D() const
{
  Envelope_2D e;
  // Without points the envelope is returned as constructed.
  if (m_point_count > 0)
    update_xy_impl_(true, e);
  return e;
}

// Makes room for k more points but gives them no values. Callers take the point count beforehand,
// use it as the index of the first new point and fill the slots themselves.
void Multi_point_impl::grow_(int k)
{
  resize_impl_(m_point_count + k);
  if (has_dirty_flag_protected_(dirty_verified_streams))
    verify_all_streams_after_size_change_impl_();
}

void Multi_point_impl::add(const Point& p)
{
  if (p.is_empty())
    throw_invalid_argument_exception("adding an empty point");
  // Comes before grow_, so that the streams are sized for the attributes the point brings along.
  merge_vertex_description(p.get_description());
  int n = m_point_count;
  grow_(1);
  // The spare room behind the points may hold stale values.
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    // With 3 points and an attribute of 2 components, the new values go to slots 6 and 7.
    for (int j = 0; j < c; ++j)
      stream_(a)->write_as_dbl(n * c + j, Vertex_description::get_default_value(s));
  }
  // Overwrites the defaults with what the point carries; attributes it lacks keep them.
  set_point_by_val(n, p);
}

void Multi_point_impl::add(double x, double y)
{
  int n = m_point_count;
  grow_(1);
  // Starts at 1 because attribute 0 is the position, which set_xy writes below.
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    for (int j = 0; j < c; ++j)
      stream_(a)->write_as_dbl(n * c + j, Vertex_description::get_default_value(s));
  }
  set_xy(n, x, y);
}

void Multi_point_impl::add(double x, double y, double z)
{
  int n = m_point_count;
  grow_(1);
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    for (int j = 0; j < c; ++j)
      stream_(a)->write_as_dbl(n * c + j, Vertex_description::get_default_value(s));
  }
  // Runs after the defaults, so a z attribute already present ends up with the given z.
  set_xyz(n, Point_3D(x, y, z));
}

void Multi_point_impl::add(const Multi_vertex_geometry_impl& src, int from, int to)
{
  // Growing would resize the very streams being read. The points are first copied into a
  // temporary, which is a different object in both nested calls, so neither comes back into this
  // branch. The requested range is checked in the second call.
  if (&src == this) {
    Multi_point_impl copy(m_description);
    // Same storage kind is not required: only the streams are read.
    copy.merge_vertex_description(src.get_description());
    copy.add(static_cast<const Multi_vertex_geometry_impl&>(src), 0, -1);
    add(copy, from, to);
    return;
  }
  if (to < 0)
    to = src.get_point_count();
  if (from < 0 || from > to || to > src.get_point_count())
    throw_invalid_argument_exception(message_text("range ", from, " to ", to, " outside the ",
                                                  src.get_point_count(), " source points")
                                         .c_str());
  // Leaves before the merge, so an empty range does not add the source's attributes.
  if (from == to)
    return;
  merge_vertex_description(src.get_description());
  const int old = m_point_count;
  const int k = to - from;
  grow_(k);
  const Vertex_description* sd = src.get_description();
  // Runs from 0, so the position is copied the same way as the other attributes.
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    std::shared_ptr<const Attribute_stream_base> from_stream;
    if (sd->has_attribute(s))
      from_stream = src.get_attribute_stream_ref(s);
    // Offsets count single values, not points. With 4 old points, source range 2 to 5 and 2
    // components, 6 values are read from offset 4 and inserted at 8. Passing old * c as the valid
    // size too makes this an append.
    if (from_stream)
      stream_(a)->insert_range(old * c, *from_stream, from * c, k * c, true, 1, old * c);
    else
      stream_(a)->insert_range(old * c, Vertex_description::get_default_value(s), k * c, old * c);
  }
}

void Multi_point_impl::add_points(const Point_2D* points, int count, int from, int to)
{
  const int k = points_in_range(count, from, to);
  if (k == 0)
    return;
  const int old = m_point_count;
  grow_(k);
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    for (int i = old * c; i < (old + k) * c; ++i)
      stream_(a)->write_as_dbl(i, Vertex_description::get_default_value(s));
  }
  // Reads the points as a plain run of doubles, which needs Point_2D to be exactly x followed by
  // y. Hence also the factor 2 in offset and length.
  position_stream_()->write_range(2 * old, 2 * k, reinterpret_cast<const double*>(points + from),
                                  true, 1);
  // The stream was written directly and not through set_xy, so the change has to be reported here.
  notify_modified(dirty_coordinates);
}

void Multi_point_impl::add_points(const Point_3D* points, int count, int from, int to)
{
  const int k = points_in_range(count, from, to);
  if (k == 0)
    return;
  const int old = m_point_count;
  grow_(k);
  // The z between the pairs rules out the block copy used for 2D points, so x and y are written
  // point by point.
  for (int j = 0; j < k; ++j)
    position_stream_()->write(2 * (old + j), Point_2D(points[from + j].x, points[from + j].y));
  std::shared_ptr<Attribute_stream_base> z = get_attribute_stream_ref(Vertex_description::enum_z);
  for (int j = 0; j < k; ++j)
    z->write_as_dbl(old + j, points[from + j].z);
  notify_modified(dirty_coordinates);
}

void Multi_point_impl::insert_point(int index, const Point_2D& p)
{
  const int n = m_point_count;
  // Tested before anything grows, so a bad index leaves the points as they were. An index equal to
  // n appends.
  if (index > n)
    throw_out_of_range_exception(message_text("insertion before point ", index, " of ", n).c_str());
  if (index < 0)
    index = n;
  grow_(1);
  // The valid size is that of the old points, without the slot just added. With 5 points and index
  // 2, the pair goes to offset 4 and only the values from 4 to 9 have to move up.
  position_stream_()->insert(2 * index, p, 2 * n);
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    stream_(a)->insert_range(index * c, Vertex_description::get_default_value(s), c, n * c);
  }
  notify_modified(dirty_coordinates);
}

void Multi_point_impl::insert_point(int index, const Point& p)
{
  const int n = m_point_count;
  if (index > n)
    throw_out_of_range_exception(message_text("insertion before point ", index, " of ", n).c_str());
  if (index < 0)
    index = n;
  // Must precede the merge, or a rejected point could still change the description.
  if (p.is_empty())
    throw_Empty_geometry_exception("inserting an empty point");
  merge_vertex_description(p.get_description());
  grow_(1);
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    Semantics s = m_description->get_semantics(a);
    int c = Vertex_description::get_component_count(s);
    // An attribute that only the multipoint has gets its default, so that the streams stay aligned
    // by point.
    if (p.has_attribute(s))
      stream_(a)->insert_attributes(index * c, p, s, n * c);
    else
      stream_(a)->insert_range(index * c, Vertex_description::get_default_value(s), c, n * c);
  }
  notify_modified(dirty_coordinates);
}

void Multi_point_impl::remove_point(int index)
{
  if (index < 0 || index >= m_point_count)
    throw_index_out_of_range("point index", index, m_point_count);
  const int n = m_point_count;
  // Each stream loses the same point; one left out would pair later points with their neighbours'
  // values. Attributes without a stream are passed over.
  for (int a = 0; a < m_description->get_attribute_count(); ++a) {
    if (stream_(a) == nullptr)
      continue;
    int c = Vertex_description::get_component_count(m_description->get_semantics(a));
    stream_(a)->erase_range(index * c, c, c * n);
  }
  // Both counts are lowered by hand, as no resize takes part in a removal.
  --m_point_count;
  --m_reserved_point_count;
  notify_modified(dirty_coordinates);
}

void Multi_point_impl::apply_transformation(const Transformation_2D& t)
{
  if (m_point_count == 0)
    return;
  position_stream_()->apply_transformation(t, 0, m_point_count);
  notify_modified(dirty_coordinates);
}

void Multi_point_impl::apply_transformation(const Transformation_3D& t)
{
  // An empty multipoint returns before z is added and so keeps its description.
  if (m_point_count == 0)
    return;
  // Gives a multipoint of x and y a z to take part in the transformation, and it keeps that
  // attribute afterwards. The stream pointer is fetched only after this, when the stream is sure
  // to belong to the description.
  add_attribute(Vertex_description::enum_z);
  Attribute_stream_base* z =
      stream_(m_description->get_attribute_index(Vertex_description::enum_z));
  for (int i = 0; i < m_point_count; ++i) {
    Point_2D xy = get_xy(i);
    // Each result depends on x, y and z together, so the three are read before any is written
    // back.
    Point_3D q = t.transform(Point_3D(xy.x, xy.y, z->read_as_dbl(i)));
    position_stream_()->write(2 * i, Point_2D(q.x, q.y));
    z->write_as_dbl(i, q.z);
  }
  notify_modified(dirty_coordinates);
}

} // namespace Geometry
} // namespace Wexo_ostrel
