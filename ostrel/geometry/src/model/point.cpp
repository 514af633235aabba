// Point: a single vertex with all attributes kept in the object, the value
// type that vertex-by-vertex code reads and writes.
#include "geometry/point.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/transformation_2d.h"
#include "geometry/transformation_3d.h"
#include "model/simple_geometry_support.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Keeps x and y in m_xy and the remaining attributes in one array of doubles, laid out by the
// vertex description. NaN coordinates stand for an empty point, and a null array means that the
// attributes have their default values. Readers test for emptiness first and fall back to
// defaults; writers call touch_, add the attribute to the description if needed, and then store.
// The description is reference counted, so construction, moves, swaps and destruction must keep
// one reference per point.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

} // namespace

Point::Point()
    : m_description(Vertex_description_designer::get_default_description_2D()),
      m_xy(nan_value, nan_value)
{
}

// Takes its own reference, which the destructor releases. The null check comes before add_ref_,
// which needs a real description.
Point::Point(const Vertex_description* d) : m_description(nullptr), m_xy(nan_value, nan_value)
{
  if (d == nullptr)
    throw_invalid_argument_exception("null argument");
  d->add_ref_();
  m_description = d;
  ensure_attributes_();
}

Point::Point(const Point_2D& p) : Point()
{
  set_xy(p);
}

Point::Point(double x, double y) : Point()
{
  set_xy(x, y);
}

Point::Point(double x, double y, double z)
    : m_description(Vertex_description_designer::get_default_description_3D()),
      m_xy(nan_value, nan_value)
{
  // set_xyz writes z straight into m_attributes[0], so the array is made first.
  ensure_attributes_();
  set_xyz(Point_3D(x, y, z));
}

// Delegating to Point() gives copy_to a complete target, and if the copy throws, the destructor
// still runs and releases the description.
Point::Point(const Point& other) : Point()
{
  other.copy_to(*this);
}

// Takes over the reference without changing its count. The source keeps its coordinates but has a
// null description, so methods that read the description, such as get_hash_code, must not be
// called on it.
Point::Point(Point&& other) noexcept
    : m_description(other.m_description), m_xy(other.m_xy),
      m_attributes(std::move(other.m_attributes))
{
  other.m_description = nullptr;
}

Point& Point::operator=(const Point& other)
{
  if (&other != this)
    other.copy_to(*this);
  return *this;
}

Point& Point::operator=(Point&& other) noexcept
{
  if (&other == this)
    return *this;
  // The old reference is given up before the pointer is overwritten; afterwards nothing would be
  // left to release it by. The self-assignment test above keeps a point from releasing and then
  // nulling its own description.
  Vertex_description_designer::release_vertex_description(m_description);
  m_description = other.m_description;
  m_xy = other.m_xy;
  m_attributes = std::move(other.m_attributes);
  other.m_description = nullptr;
  touch_();
  other.touch_();
  return *this;
}

Point::~Point()
{
  Vertex_description_designer::release_vertex_description(m_description);
}

// Leaves an existing array and its values as they are, unlike set_default_attribute_values, which
// overwrites them.
void Point::ensure_attributes_()
{
  if (!m_attributes)
    m_attributes = new_default_attributes(m_description, 1);
}

void Point::set_default_attribute_values()
{
  if (m_attributes)
    fill_default_attributes(m_description, m_attributes.get(), 1);
  else
    m_attributes = new_default_attributes(m_description, 1);
}

bool Point::dbg_default_attribs_() const
{
  if (!m_attributes)
    return true;
  // The default array starts with x and y, which m_attributes leaves out, hence the + 2. Comparing
  // bytes lets a NaN default match an identical NaN, which == would not.
  return std::memcmp(m_attributes.get(), m_description->get_default_point_attributes_() + 2,
                     static_cast<std::size_t>(attribute_count_()) * sizeof(double)) == 0;
}

double* Point::attribute_slot_(Semantics s, int ordinate) const
{
  int index = m_description->get_attribute_index(s);
  if (index < 0 || !m_attributes)
    return nullptr;
  // Offsets in the description count x and y, the array does not. With z right after them, its
  // offset is 2, so ordinate 0 gives 2 + 0 - 2 = 0, the slot set_xyz writes. Callers must handle
  // enum_xy themselves and check the ordinate first, since neither is tested here.
  return m_attributes.get() + m_description->get_point_attribute_offset_(index) + ordinate - 2;
}

void Point::assign_vertex_description(const Vertex_description* d)
{
  // Descriptions are compared by address; assigning the one already held does not reach touch_.
  if (d == m_description)
    return;
  assign_vertex_description_impl_(d);
}

void Point::assign_vertex_description_impl_(const Vertex_description* d)
{
  touch_();
  change_description(m_description, m_attributes, d, 1);
}

const Point_2D& Point::get_xy() const
{
  if (is_empty_impl_())
    throw_Empty_geometry_exception("coordinates of an empty point");
  return m_xy;
}

// Does not test for an empty point; callers do so first. The default is returned both when the
// description lacks z and when there is no array.
double Point::getZ_impl() const
{
  const double* z = attribute_slot_(Vertex_description::enum_z, 0);
  return z != nullptr ? *z : Vertex_description::get_default_value(Vertex_description::enum_z);
}

Point_3D Point::get_xyz() const
{
  if (is_empty_impl_())
    throw_Empty_geometry_exception("coordinates of an empty point");
  return Point_3D(m_xy.x, m_xy.y, getZ_impl());
}

double Point::get_z() const
{
  if (is_empty_impl_())
    throw_Empty_geometry_exception("z of an empty point");
  return getZ_impl();
}

double Point::get_attribute_as_dbl(Semantics s, int ordinate) const
{
  if (is_empty_impl_())
    throw_Empty_geometry_exception("attribute of an empty point");
  // x and y live in m_xy, outside the array that attribute_slot_ indexes, so they are answered
  // here.
  if (s == Vertex_description::enum_xy) {
    if (ordinate == 0)
      return m_xy.x;
    if (ordinate == 1)
      return m_xy.y;
    throw_index_out_of_range("ordinate", ordinate, 2);
  }
  if (ordinate < 0 || ordinate >= Vertex_description::get_component_count(s))
    throw_index_out_of_range("ordinate", ordinate, Vertex_description::get_component_count(s));
  const double* slot = attribute_slot_(s, ordinate);
  return slot != nullptr ? *slot : Vertex_description::get_default_value(s);
}

int Point::get_attribute_as_int(Semantics s, int ordinate) const
{
  double v = get_attribute_as_dbl(s, ordinate);
  // True just for NaN, whose conversion to int is undefined; it reads as 0. Other values lose
  // their fraction towards zero, so 2.9 gives 2 and -2.9 gives -2.
  if (!(v == v))
    return 0;
  return static_cast<int>(v);
}

void Point::set_xyz(const Point_3D& p)
{
  touch_();
  // Must come before the store below: without z in the description, slot 0 could belong to another
  // attribute or not exist.
  add_attribute(Vertex_description::enum_z);
  m_xy = Point_2D(p.x, p.y);
  m_attributes[0] = p.z; // z follows x, y in every description
}

void Point::set_attribute(Semantics s, int ordinate, double v)
{
  touch_();
  // Each coordinate is set alone: on an empty point, setting ordinate 0 to 5 leaves (5, NaN) until
  // ordinate 1 is set too.
  if (s == Vertex_description::enum_xy) {
    if (ordinate == 0)
      m_xy.x = v;
    else if (ordinate == 1)
      m_xy.y = v;
    else
      throw_index_out_of_range("ordinate", ordinate, 2);
    return;
  }
  if (ordinate < 0 || ordinate >= Vertex_description::get_component_count(s))
    throw_index_out_of_range("ordinate", ordinate, Vertex_description::get_component_count(s));
  // attribute_slot_ returns null for an attribute the description lacks, and its result is
  // dereferenced unchecked, so the attribute is added first.
  add_attribute(s);
  *attribute_slot_(s, ordinate) = v;
}

bool Point::is_equal_xy(const Point_2D& p, double tolerance) const
{
  // Tests each axis by itself, so the accepted area is a square: with tolerance 1, an offset of
  // (0.9, 0.9) passes although the distance is about 1.27. NaN coordinates fail the test.
  return std::fabs(m_xy.x - p.x) <= tolerance && std::fabs(m_xy.y - p.y) <= tolerance;
}

Envelope_1D Point::query_interval(Semantics s, int ordinate) const
{
  Envelope_1D e;
  // Returns the default-constructed interval; get_attribute_as_dbl would throw for an empty point.
  if (is_empty_impl_())
    return e;
  double v = get_attribute_as_dbl(s, ordinate);
  e.vmin = v;
  e.vmax = v;
  return e;
}

void Point::query_envelope(Envelope& out) const
{
  out.set_empty();
  // Gives the envelope the point's own attributes, in place of those it had before, ahead of the
  // merge.
  out.assign_vertex_description(m_description);
  out.merge(*this);
}

void Point::query_envelope(Envelope_2D& out) const
{
  if (is_empty_impl_()) {
    out.set_empty();
    return;
  }
  out.xmin = out.xmax = m_xy.x;
  out.ymin = out.ymax = m_xy.y;
}

void Point::query_envelope(Envelope_3D& out) const
{
  if (is_empty_impl_()) {
    out.set_empty();
    return;
  }
  out.set_coords(m_xy.x, m_xy.y, getZ_impl());
}

// Keeps the description and the array, and puts default values back into the array.
void Point::set_empty()
{
  touch_();
  m_xy.set_NAN();
  if (m_attributes)
    fill_default_attributes(m_description, m_attributes.get(), 1);
}

void Point::apply_transformation(const Transformation_2D& t)
{
  touch_();
  if (is_empty_impl_())
    return;
  set_xy(t.transform(static_cast<const Point_2D&>(m_xy)));
}

void Point::apply_transformation(const Transformation_3D& t)
{
  touch_();
  if (is_empty_impl_())
    return;
  // A point without z gains it here and enters the transformation with the default z; an empty
  // point has already returned and keeps its description.
  add_attribute(Vertex_description::enum_z);
  set_xyz(t.transform(Point_3D(m_xy.x, m_xy.y, getZ_impl())));
}

std::unique_ptr<Geometry> Point::create_instance() const
{
  return std::unique_ptr<Geometry>(new Point(m_description));
}

std::unique_ptr<Geometry> Point::clone() const
{
  // Owned before the copy starts, so an exception from copy_to frees the new point.
  std::unique_ptr<Point> p(new Point(m_description));
  copy_to(*p);
  return p;
}

void Point::copy_to(Geometry& dst) const
{
  if (&dst == this)
    return;
  // Checked before the cast and before dst is changed.
  if (dst.get_geometry_type() != enum_point)
    throw_invalid_argument_exception(
        message_text("copying a point into geometry type ", dst.get_geometry_type()).c_str());
  Point& target = static_cast<Point&>(dst);
  target.m_xy = m_xy;
  if (m_attributes) {
    // The description goes first, so that the target's array has the length the memcpy below
    // fills. A newly allocated array can stay uninitialised because that copy writes every
    // element.
    target.assign_vertex_description(m_description);
    if (!target.m_attributes)
      target.m_attributes.reset(new double[attribute_count_()]);
    std::memcpy(target.m_attributes.get(), m_attributes.get(),
                static_cast<std::size_t>(attribute_count_()) * sizeof(double));
  } else {
    // Dropping the array before the description changes leaves no old values to carry over, and
    // the target then reads as defaults, like the source.
    target.release_attributes_();
    target.assign_vertex_description(m_description);
  }
}

bool Point::equals(const Geometry& other) const
{
  bool verdict;
  if (equality_settled(*this, other, verdict))
    return verdict;
  const Point& p = static_cast<const Point&>(other);
  // Written as a negated equality so that NaN coordinates count as different. The cast above
  // relies on equality_settled having dealt with other geometry types.
  if (!(m_xy.x == p.m_xy.x && m_xy.y == p.m_xy.y))
    return false;
  return attributes_equal(m_attributes.get(), p.m_attributes.get(),
                          m_attributes ? attribute_count_() : 0);
}

bool Point::equals(const Geometry& other, double tolerance) const
{
  bool verdict;
  if (equality_settled(*this, other, verdict))
    return verdict;
  const Point& p = static_cast<const Point&>(other);
  // A difference equal to the tolerance still passes: x of 1.0 and 1.5 match at 0.5.
  if (tolerance < std::fabs(m_xy.x - p.m_xy.x) || tolerance < std::fabs(m_xy.y - p.m_xy.y))
    return false;
  return attributes_equal(m_attributes.get(), p.m_attributes.get(),
                          m_attributes ? attribute_count_() : 0, tolerance);
}

void Point::swap(Geometry& other)
{
  touch_();
  if (&other == this)
    return;
  if (other.get_geometry_type() != enum_point)
    throw_invalid_argument_exception("wrong geometry type");
  Point& p = static_cast<Point&>(other);
  p.touch_();
  // Each description reference travels with its pointer, so no count changes and nothing is
  // allocated.
  std::swap(m_description, p.m_description);
  std::swap(m_xy, p.m_xy);
  std::swap(m_attributes, p.m_attributes);
}

int Point::estimate_memory_size() const
{
  int size = static_cast<int>(sizeof(Point));
  if (m_attributes)
    size += 8 * attribute_count_();
  return size;
}

int Point::get_hash_code() const
{
  std::uint32_t h = static_cast<std::uint32_t>(m_description->get_semantics_mask());
  // Empty points hash to their semantics mask alone, whatever their array holds.
  if (is_empty_impl_())
    return static_cast<int>(h);
  // Clearing the top bit after the folds keeps the value non-negative when it is returned as an
  // int.
  h = hash_fold(hash_fold(h, m_xy.x), m_xy.y) & 0x7FFFFFFFu;
  for (int i = 0, n = attribute_count_(); i < n && m_attributes; ++i)
    h = hash_fold(h, m_attributes[i]) & 0x7FFFFFFFu;
  return static_cast<int>(h);
}

} // namespace Geometry
} // namespace Wexo_ostrel
