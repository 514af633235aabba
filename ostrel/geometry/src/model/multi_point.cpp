// Multi_point facade: forwarding to the shared vertex storage, like the
// multipath facades.
#include "geometry/multi_point.h"

#include "geometry/geometry_exception.h"
#include "model/multi_point_impl.h"

namespace Wexo_ostrel {
namespace Geometry {

// Owns one Multi_point_impl and forwards its calls there, adding only type, range and ownership
// checks. Copying fills the target's own storage through copy_to, while moving and swapping pass
// the storage pointer along without touching a point. A moved-from object has no storage left: it
// may be destroyed, assigned to or swapped, but most forwarding calls dereference the pointer
// without a test.
Multi_point::Multi_point() : m_impl(new Multi_point_impl()) {}
Multi_point::Multi_point(const Vertex_description* d) : m_impl(new Multi_point_impl(d)) {}
Multi_point::Multi_point(const Point_2D* points, int count)
    : m_impl(new Multi_point_impl(points, count))
{
}
// The empty storage has to exist before the body runs, because copy_to rejects a destination whose
// get_impl_ is null.
Multi_point::Multi_point(const Multi_point& other)
    : Multi_vertex_geometry(other), m_impl(new Multi_point_impl())
{
  other.copy_to(*this);
}
Multi_point::Multi_point(Multi_point&& other) noexcept : m_impl(std::move(other.m_impl)) {}
Multi_point::~Multi_point() = default;

Multi_point& Multi_point::operator=(const Multi_point& other)
{
  if (&other != this) {
    // A move may have taken this object's storage, and copy_to needs one to write into.
    if (!m_impl)
      m_impl.reset(new Multi_point_impl());
    other.copy_to(*this);
  }
  return *this;
}

Multi_point& Multi_point::operator=(Multi_point&& other) noexcept
{
  if (&other != this) {
    m_impl = std::move(other.m_impl);
    // Null when the source had itself been moved from; this object then has no storage either.
    if (m_impl)
      m_impl->touch_();
  }
  return *this;
}

const Vertex_description* Multi_point::get_description() const
{
  return m_impl->get_description();
}
void Multi_point::assign_vertex_description(const Vertex_description* d)
{
  m_impl->assign_vertex_description(d);
}
void Multi_point::merge_vertex_description(const Vertex_description* d)
{
  m_impl->merge_vertex_description(d);
}
bool Multi_point::has_attribute(Semantics s) const
{
  return m_impl->has_attribute(s);
}
void Multi_point::add_attribute(Semantics s)
{
  m_impl->add_attribute(s);
}
void Multi_point::drop_attribute(Semantics s)
{
  m_impl->drop_attribute(s);
}
void Multi_point::drop_all_attributes()
{
  m_impl->drop_all_attributes();
}
Envelope_1D Multi_point::query_interval(Semantics s, int o) const
{
  return m_impl->query_interval(s, o);
}
void Multi_point::query_envelope(Envelope& out) const
{
  m_impl->query_envelope(out);
}
void Multi_point::query_envelope(Envelope_2D& out) const
{
  m_impl->query_envelope(out);
}
void Multi_point::query_envelope(Envelope_3D& out) const
{
  m_impl->query_envelope(out);
}
void Multi_point::query_loose_envelope(Envelope_2D& out) const
{
  m_impl->query_loose_envelope(out);
}
void Multi_point::query_loose_envelope(Envelope_3D& out) const
{
  m_impl->query_loose_envelope(out);
}
bool Multi_point::is_empty() const
{
  return m_impl->is_empty();
}
void Multi_point::set_empty()
{
  m_impl->set_empty_impl_();
}
void Multi_point::apply_transformation(const Transformation_2D& t)
{
  m_impl->apply_transformation(t);
}
void Multi_point::apply_transformation(const Transformation_3D& t)
{
  m_impl->apply_transformation(t);
}

// Keeps the vertex description but takes no points, which lets clone fill the result through
// copy_to.
std::unique_ptr<Geometry> Multi_point::create_instance() const
{
  return std::unique_ptr<Geometry>(new Multi_point(get_description()));
}

// Works from storage to storage, so the destination must be a multipoint that still has its
// storage. Anything else throws before the destination is changed.
void Multi_point::copy_to(Geometry& dst) const
{
  if (dst.get_geometry_type() != enum_multi_point || dst.get_impl_() == nullptr)
    throw_invalid_argument_exception(
        message_text("copying a multipoint into geometry type ", dst.get_geometry_type()).c_str());
  m_impl->copy_to(*dst.get_impl_());
}

std::unique_ptr<Geometry> Multi_point::clone() const
{
  // The unique_ptr frees the new multipoint if the copy throws.
  std::unique_ptr<Geometry> g = create_instance();
  copy_to(*g);
  return g;
}

bool Multi_point::equals(const Geometry& other) const
{
  // Another geometry type, or a multipoint without storage, simply counts as different here,
  // whereas copy_to throws for the same condition.
  if (other.get_geometry_type() != enum_multi_point || other.get_impl_() == nullptr)
    return false;
  return m_impl->equals(*other.get_impl_());
}

bool Multi_point::equals(const Geometry& other, double tolerance) const
{
  if (other.get_geometry_type() != enum_multi_point || other.get_impl_() == nullptr)
    return false;
  return m_impl->equals(*other.get_impl_(), tolerance);
}

void Multi_point::swap(Geometry& other)
{
  // An object that returns itself from get_impl_ is storage and not a facade, so the static_cast
  // below would be invalid for it. A null storage passes this test and is just exchanged.
  if (other.get_geometry_type() != enum_multi_point || other.get_impl_() == &other)
    throw_invalid_argument_exception(
        message_text("swapping a multipoint with geometry type ", other.get_geometry_type())
            .c_str());
  // Takes constant time whatever the number of points. A raw pointer got earlier from get_impl_
  // keeps pointing to the same storage, which now belongs to the other multipoint.
  std::swap(m_impl, static_cast<Multi_point&>(other).m_impl);
}

int Multi_point::estimate_memory_size() const
{
  return m_impl->estimate_memory_size() + 8;
}
int Multi_point::get_state_flag() const
{
  return m_impl->get_state_flag();
}
void Multi_point::modify_state_flag()
{
  m_impl->modify_state_flag();
}
int Multi_point::get_hash_code() const
{
  return m_impl->get_hash_code();
}
// The pointer stays owned by this object and is null after a move. Assigning a moved multipoint
// replaces the storage, so the pointer should not be kept across that.
Geometry* Multi_point::get_impl_()
{
  return m_impl.get();
}
const Geometry* Multi_point::get_impl_() const
{
  return m_impl.get();
}
void Multi_point::prefetch_storage(int level) const noexcept
{
  // With no storage there is nothing to prefetch, and the call does nothing.
  if (m_impl)
    m_impl->prefetch_storage(level);
}

int Multi_point::get_point_count() const
{
  return m_impl->get_point_count();
}
void Multi_point::get_point_by_val(int i, Point& out) const
{
  m_impl->get_point_by_val(i, out);
}
void Multi_point::set_point_by_val(int i, const Point& p)
{
  m_impl->set_point_by_val(i, p);
}

Point_2D Multi_point::get_xy(int i) const
{
  // Tested here before the storage is asked: with 3 points the indices 0 to 2 pass, while 3 and -1
  // throw. The other indexed calls hand their index on untested.
  if (i < 0 || i >= m_impl->get_point_count())
    throw_index_out_of_range("vertex index", i, m_impl->get_point_count());
  return m_impl->get_xy(i);
}

void Multi_point::set_xy(int i, const Point_2D& p)
{
  m_impl->set_xy(i, p);
}
void Multi_point::set_xy(int i, double x, double y)
{
  m_impl->set_xy(i, x, y);
}
Point_3D Multi_point::get_xyz(int i) const
{
  return m_impl->get_xyz(i);
}
void Multi_point::set_xyz(int i, const Point_3D& p)
{
  m_impl->set_xyz(i, p);
}
int Multi_point::query_coordinates(Point_2D* dst, int n, int start, int end) const
{
  return m_impl->query_coordinates(dst, n, start, end);
}
int Multi_point::query_coordinates(Point_3D* dst, int n, int start, int end) const
{
  return m_impl->query_coordinates(dst, n, start, end);
}
double Multi_point::get_attribute_as_dbl(Semantics s, int i, int o) const
{
  return m_impl->get_attribute_as_dbl(s, i, o);
}
int Multi_point::get_attribute_as_int(Semantics s, int i, int o) const
{
  return m_impl->get_attribute_as_int(s, i, o);
}
void Multi_point::set_attribute(Semantics s, int i, int o, double v)
{
  m_impl->set_attribute(s, i, o, v);
}
void Multi_point::set_attribute(Semantics s, int i, int o, int v)
{
  m_impl->set_attribute(s, i, o, v);
}
std::shared_ptr<const Attribute_stream_base>
Multi_point::get_attribute_stream_ref(Semantics s) const
{
  // The smart pointer gives non-const access even in a const method, so the cast is what selects
  // the const overload and its read-only stream.
  return static_cast<const Multi_point_impl&>(*m_impl).get_attribute_stream_ref(s);
}
std::shared_ptr<Attribute_stream_base> Multi_point::get_attribute_stream_ref(Semantics s)
{
  return m_impl->get_attribute_stream_ref(s);
}
void Multi_point::notify_modified()
{
  // Raises the same flag that the storage raises after its own direct stream writes, for callers
  // that changed a stream obtained from get_attribute_stream_ref.
  m_impl->notify_modified(Multi_vertex_geometry_impl::dirty_coordinates);
}
void Multi_point::reserve(int n)
{
  m_impl->reserve(n);
}

void Multi_point::add(const Point& p)
{
  m_impl->add(p);
}
void Multi_point::add(double x, double y)
{
  m_impl->add(x, y);
}
void Multi_point::add(double x, double y, double z)
{
  m_impl->add(x, y, z);
}
void Multi_point::add(const Point_2D& p)
{
  m_impl->add(p.x, p.y);
}
void Multi_point::add(const Point_3D& p)
{
  m_impl->add(p.x, p.y, p.z);
}

void Multi_point::add(const Multi_vertex_geometry& src, int from, int to)
{
  // The source can be another kind of multi-vertex geometry, since only its vertex streams are
  // read, but it must have storage. Passing this multipoint itself is allowed; the storage then
  // works from a copy.
  m_impl->add(static_cast<const Multi_vertex_geometry_impl&>(*src.get_impl_()), from, to);
}

void Multi_point::add_points(const Point_2D* points, int count, int from, int to)
{
  m_impl->add_points(points, count, from, to);
}
void Multi_point::add_points(const Point_3D* points, int count, int from, int to)
{
  m_impl->add_points(points, count, from, to);
}
void Multi_point::insert_point(int index, const Point_2D& p)
{
  // A negative index appends, as does an index equal to the point count.
  m_impl->insert_point(index, p);
}
void Multi_point::insert_point(int index, const Point& p)
{
  m_impl->insert_point(index, p);
}
void Multi_point::remove_point(int index)
{
  m_impl->remove_point(index);
}
Envelope_2D Multi_point::calculate_envelope_2D() const
{
  return m_impl->calculate_envelope_2D();
}

} // namespace Geometry
} // namespace Wexo_ostrel
