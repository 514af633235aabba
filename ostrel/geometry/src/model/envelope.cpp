// Envelope: the box of a geometry with an interval for every attribute, so
// that z, m and ids can be bounded and queried like x and y.
#include "geometry/envelope.h"

#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/transformation_2d.h"
#include "geometry/transformation_3d.h"
#include "model/simple_geometry_support.h"

// get_boundary: the model's one edge into the operators.
#include "geometry/operators/boundary.h"

#include <cstdint>
#include <cstring>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Takes one reference on d for the envelope that will hold it, which the destructor or a later
// change of description gives back. It runs inside the constructors' initializer lists, so a null
// description throws before any member is built.
const Vertex_description* checked(const Vertex_description* d)
{
  if (d == nullptr)
    throw_invalid_argument_exception("null vertex description");
  d->add_ref_();
  return d;
}

} // namespace

Envelope::Envelope() : m_description(Vertex_description_designer::get_default_description_2D()) {}

Envelope::Envelope(const Envelope_2D& e) : Envelope()
{
  m_envelope = e;
  m_envelope.normalize();
}

Envelope::Envelope(double xmin, double ymin, double xmax, double ymax) : Envelope()
{
  m_envelope.set_coords(xmin, ymin, xmax, ymax);
}

Envelope::Envelope(const Vertex_description* d) : m_description(checked(d))
{
  // The block is sized from m_description, so the description has to be in place first.
  ensure_attributes_();
}

Envelope::Envelope(const Vertex_description* d, const Envelope_2D& e)
    : m_description(checked(d)), m_envelope(e)
{
  ensure_attributes_();
  m_envelope.normalize();
}

// An empty point contributes only its description and default attribute values; the box stays as
// it was default-constructed.
Envelope::Envelope(const Point& p, double width, double height)
    : m_description(checked(p.get_description()))
{
  ensure_attributes_();
  if (!p.is_empty())
    set_from_point_(p, width, height);
}

// Delegates to the default constructor first because copy_to compares and releases the target's
// description, so the target must already hold one.
Envelope::Envelope(const Envelope& other) : Envelope()
{
  other.copy_to(*this);
}

// The reference moves along with the pointer, so no count changes. The source keeps its
// coordinates but has a null description and no attribute block; methods that read the description
// must not be called on it until it is assigned to again.
Envelope::Envelope(Envelope&& other) noexcept
    : m_description(other.m_description), m_envelope(other.m_envelope),
      m_attributes(std::move(other.m_attributes))
{
  other.m_description = nullptr;
}

Envelope& Envelope::operator=(const Envelope& other)
{
  other.copy_to(*this);
  return *this;
}

Envelope& Envelope::operator=(Envelope&& other) noexcept
{
  // Without this test a self-move would release the very description and attributes it is about to
  // take over.
  if (&other == this)
    return *this;
  release_attributes_();
  Vertex_description_designer::release_vertex_description(m_description);
  m_description = other.m_description;
  m_envelope = other.m_envelope;
  m_attributes = std::move(other.m_attributes);
  other.m_description = nullptr;
  touch_();
  return *this;
}

Envelope::~Envelope()
{
  release_attributes_();
  Vertex_description_designer::release_vertex_description(m_description);
}

// The block holds the attributes of the low end point followed by those of the high one, each
// attribute_block_() doubles long. x and y are not in it; they live in m_envelope. Code that
// indexes m_attributes relies on a block being there whenever attribute_block_() is above zero.
void Envelope::ensure_attributes_()
{
  // An envelope of x and y alone has no attribute block.
  if (!m_attributes && attribute_block_() > 0)
    m_attributes = new_default_attributes(m_description, 2);
}

void Envelope::reset_attributes_to_defaults_()
{
  if (m_attributes)
    fill_default_attributes(m_description, m_attributes.get(), 2);
}

void Envelope::assign_vertex_description(const Vertex_description* d)
{
  // Descriptions are compared by address here and in copy_to; assigning the one already held
  // changes nothing.
  if (d == m_description)
    return;
  assign_vertex_description_impl_(d);
}

void Envelope::assign_vertex_description_impl_(const Vertex_description* d)
{
  touch_();
  change_description(m_description, m_attributes, d, 2);
}

// Reads one bound: end_point 0 is the low one and 1 the high one. An empty envelope throws for any
// attribute, even one that the description lacks, so callers test for emptiness first. On a box
// that is not empty, an attribute missing from the description reads as its default value.
double Envelope::get_attribute_as_dbl_impl_(int end_point, Semantics s, int ordinate) const
{
  if (m_envelope.is_empty())
    throw_Empty_geometry_exception("attribute of an empty envelope");
  if (s == Vertex_description::enum_xy) {
    if (ordinate == 0)
      return end_point != 0 ? m_envelope.xmax : m_envelope.xmin;
    return end_point != 0 ? m_envelope.ymax : m_envelope.ymin;
  }
  if (ordinate < 0 || ordinate >= Vertex_description::get_component_count(s))
    throw_index_out_of_range("ordinate", ordinate, Vertex_description::get_component_count(s));
  int index = m_description->get_attribute_index(s);
  if (index < 0)
    return Vertex_description::get_default_value(s);
  // Point offsets count x and y first, and the block leaves them out, hence the 2 taken off. With
  // x, y, z and m in that order, m has point offset 3, so k is 1; a block is 2 doubles long, and
  // the high m is at 1 * 2 + 1 = 3.
  int k = m_description->get_point_attribute_offset_(index) - 2 + ordinate;
  return m_attributes[end_point * attribute_block_() + k];
}

// Writes one bound of an attribute other than x and y, which have no place in the block;
// set_interval deals with enum_xy before calling here. Low and high are not put in order, so that
// is left to the callers.
void Envelope::set_attribute_as_dbl_impl_(int end_point, Semantics s, int ordinate, double value)
{
  if (ordinate < 0 || ordinate >= Vertex_description::get_component_count(s))
    throw_index_out_of_range("ordinate", ordinate, Vertex_description::get_component_count(s));
  // Adding the attribute can replace both the description and the block, so the index and offset
  // are looked up only afterwards.
  add_attribute(s);
  int index = m_description->get_attribute_index(s);
  int k = m_description->get_point_attribute_offset_(index) - 2 + ordinate;
  m_attributes[end_point * attribute_block_() + k] = value;
}

Envelope_1D Envelope::query_interval(Semantics s, int ordinate) const
{
  Envelope_1D e;
  e.vmin = get_attribute_as_dbl_impl_(0, s, ordinate);
  e.vmax = get_attribute_as_dbl_impl_(1, s, ordinate);
  e.normalize();
  return e;
}

// Throws on an empty envelope, through the attribute read. Without z in the description, both z
// bounds are the default z.
void Envelope::query_envelope(Envelope_3D& out) const
{
  double zlow = get_attribute_as_dbl_impl_(0, Vertex_description::enum_z, 0);
  double zhigh = get_attribute_as_dbl_impl_(1, Vertex_description::enum_z, 0);
  out.set_coords(m_envelope.xmin, m_envelope.ymin, zlow, m_envelope.xmax, m_envelope.ymax, zhigh);
}

// Emptying keeps the description: the attributes remain but go back to their default values.
void Envelope::set_empty()
{
  touch_();
  m_envelope.set_empty();
  reset_attributes_to_defaults_();
}

void Envelope::set_coords(double xmin, double ymin, double xmax, double ymax)
{
  touch_();
  m_envelope.set_coords(xmin, ymin, xmax, ymax);
}

void Envelope::set_envelope(const Envelope_2D& e)
{
  touch_();
  m_envelope = e;
  m_envelope.normalize();
}

// Adds z to the description if it is missing. Attributes other than z keep the intervals they had.
void Envelope::set_envelope(const Envelope_3D& e)
{
  touch_();
  add_attribute(Vertex_description::enum_z);
  m_envelope.xmin = e.xmin;
  m_envelope.ymin = e.ymin;
  m_envelope.xmax = e.xmax;
  m_envelope.ymax = e.ymax;
  m_envelope.normalize();
  set_interval(Vertex_description::enum_z, 0, e.zmin, e.zmax);
}

// Stores the interval as given, without ordering its ends; the overload with low and high
// normalizes first. For enum_xy it replaces one axis of the box, ordinate 0 being x and 1 being y,
// and leaves the other axis alone.
void Envelope::set_interval(Semantics s, int ordinate, const Envelope_1D& interval)
{
  touch_();
  if (s == Vertex_description::enum_xy) {
    if (ordinate == 0) {
      m_envelope.xmin = interval.vmin;
      m_envelope.xmax = interval.vmax;
    } else if (ordinate == 1) {
      m_envelope.ymin = interval.vmin;
      m_envelope.ymax = interval.vmax;
    } else {
      throw_index_out_of_range("ordinate", ordinate, 2);
    }
    return;
  }
  if (ordinate < 0 || ordinate >= Vertex_description::get_component_count(s))
    throw_index_out_of_range("ordinate", ordinate, Vertex_description::get_component_count(s));
  // The first of these calls adds the attribute if needed. Values can be stored while the box is
  // empty, but reading them back throws until the box has coordinates.
  set_attribute_as_dbl_impl_(0, s, ordinate, interval.vmin);
  set_attribute_as_dbl_impl_(1, s, ordinate, interval.vmax);
}

void Envelope::set_interval(Semantics s, int ordinate, double low, double high)
{
  Envelope_1D i;
  i.vmin = low;
  i.vmax = high;
  i.normalize();
  set_interval(s, ordinate, i);
}

void Envelope::move(double dx, double dy)
{
  touch_();
  m_envelope.move(dx, dy);
}

void Envelope::center_at(double x, double y)
{
  touch_();
  if (m_envelope.is_empty())
    return;
  // The box is shifted by the distance between the centres and keeps its size. A box of 0 to 4 by
  // 0 to 2 has its centre at (2, 1); centring it at (10, 10) moves it by (8, 9), to 8 to 12 by 9
  // to 11.
  Point_2D c = m_envelope.get_center();
  m_envelope.move(x - c.x, y - c.y);
}

void Envelope::reaspect(double a, double b)
{
  touch_();
  m_envelope.reaspect(a, b);
}

void Envelope::inflate(double dx, double dy)
{
  touch_();
  m_envelope.inflate(dx, dy);
}

void Envelope::merge(const Point_2D& p)
{
  touch_();
  m_envelope.merge(p);
}

void Envelope::merge(const Envelope_2D& e)
{
  touch_();
  // Written as the negation of an ordered box, so that a NaN coordinate which is_empty() does not
  // report also throws, since any comparison with NaN is false.
  if (!e.is_empty() && !(e.xmin <= e.xmax && e.ymin <= e.ymax))
    throw_invalid_argument_exception(message_text("merging an inverted envelope [", e.xmin, ", ",
                                                  e.xmax, "] x [", e.ymin, ", ", e.ymax, "]")
                                         .c_str());
  m_envelope.merge(e);
}

void Envelope::merge(const Envelope& other)
{
  touch_();
  if (other.is_empty())
    return;
  // Brings in the attributes of the other envelope before the loop below widens them one by one.
  merge_vertex_description(other.m_description);
  m_envelope.merge(other.m_envelope);
  const Vertex_description* od = other.m_description;
  for (int i = 1; i < od->get_attribute_count(); ++i) {
    Semantics s = od->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j) {
      Envelope_1D mine = query_interval(s, j);
      mine.merge(other.query_interval(s, j));
      set_interval(s, j, mine);
    }
  }
}

void Envelope::merge(const Point& p)
{
  touch_();
  if (p.is_empty())
    return;
  merge_vertex_description(p.get_description());
  // The first point defines the envelope: its attribute values become both ends of their intervals
  // instead of widening the default values that an empty envelope holds.
  if (m_envelope.is_empty()) {
    set_from_point_(p);
    return;
  }
  m_envelope.merge(p.get_xy());
  const Vertex_description* pd = p.get_description();
  for (int i = 1; i < pd->get_attribute_count(); ++i) {
    Semantics s = pd->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j) {
      Envelope_1D mine = query_interval(s, j);
      mine.merge(p.get_attribute_as_dbl(s, j));
      set_interval(s, j, mine);
    }
  }
}

// Makes a box of zero size at the point, with each of the point's attributes as an interval whose
// ends are equal. set_interval adds those the description lacks; attributes that the point does
// not have are left as they are. The point must not be empty, which the callers check.
void Envelope::set_from_point_(const Point& p)
{
  const Point_2D& xy = p.get_xy();
  m_envelope.xmin = m_envelope.xmax = xy.x;
  m_envelope.ymin = m_envelope.ymax = xy.y;
  const Vertex_description* pd = p.get_description();
  for (int i = 1; i < pd->get_attribute_count(); ++i) {
    Semantics s = pd->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j) {
      double v = p.get_attribute_as_dbl(s, j);
      set_interval(s, j, v, v);
    }
  }
}

void Envelope::set_from_point_(const Point& p, double width, double height)
{
  set_from_point_(p);
  // Replaces the zero-size box just set; the attribute intervals stay at the point's single
  // values.
  m_envelope.set_coords(p.get_xy(), width, height);
}

void Envelope::apply_transformation(const Transformation_2D& t)
{
  touch_();
  t.transform(m_envelope);
}

void Envelope::apply_transformation(const Transformation_3D& t)
{
  touch_();
  // query_envelope throws on an empty envelope, so this return has to come before it.
  if (m_envelope.is_empty())
    return;
  Envelope_3D e;
  query_envelope(e);
  // A box with x and y but an empty z interval cannot be transformed in three dimensions, so the
  // result is empty as a whole.
  if (e.is_empty_z())
    e.set_empty();
  else
    t.transform(e);
  // Adds z even if the envelope had none; its default z then went into the transformation. Other
  // attributes, such as m and ids, are not transformed.
  set_envelope(e);
}

std::unique_ptr<Geometry> Envelope::create_instance() const
{
  return std::unique_ptr<Geometry>(new Envelope(m_description));
}

std::unique_ptr<Geometry> Envelope::clone() const
{
  // Built on the same description, so copy_to finds the addresses equal and only copies values.
  std::unique_ptr<Envelope> e(new Envelope(m_description));
  copy_to(*e);
  return e;
}

// Makes the target match this envelope in description, box and attributes; a target of another
// geometry type throws before it is changed.
void Envelope::copy_to(Geometry& dst) const
{
  if (&dst == this)
    return;
  if (dst.get_geometry_type() != enum_envelope)
    throw_invalid_argument_exception(
        message_text("copying an envelope into geometry type ", dst.get_geometry_type()).c_str());
  Envelope& target = static_cast<Envelope&>(dst);
  int n = attribute_block_();
  if (target.m_description != m_description) {
    // The old block was sized for the old description, so it cannot be reused. If this envelope
    // has only x and y, the target is left without a block.
    target.release_attributes_();
    m_description->add_ref_();
    Vertex_description_designer::release_vertex_description(target.m_description);
    target.m_description = m_description;
    if (n > 0)
      target.m_attributes.reset(new double[2 * n]);
  }
  // Equal descriptions mean equal block sizes, so an existing block is overwritten in place. A new
  // one needs no initial values, because the copy fills all 2 * n doubles.
  if (n > 0) {
    if (!target.m_attributes)
      target.m_attributes.reset(new double[2 * n]);
    std::memcpy(target.m_attributes.get(), m_attributes.get(),
                static_cast<std::size_t>(2 * n) * sizeof(double));
  }
  target.m_envelope = m_envelope;
}

double Envelope::calculate_area_2D() const
{
  return m_envelope.get_area();
}

// The perimeter of the box: 3 wide and 2 high gives 10.
double Envelope::calculate_length_2D() const
{
  if (m_envelope.is_empty())
    return 0.0;
  return 2.0 * (m_envelope.get_width() + m_envelope.get_height());
}

std::unique_ptr<Geometry> Envelope::get_boundary() const
{
  return Boundary::calculate(*this, nullptr);
}

bool Envelope::equals(const Geometry& other) const
{
  bool verdict;
  // A true return means the answer is already in verdict. The code after it casts to Envelope and
  // reads both blocks with this envelope's length, so it depends on a different type or
  // description having been settled here.
  if (equality_settled(*this, other, verdict))
    return verdict;
  const Envelope& e = static_cast<const Envelope&>(other);
  if (!(m_envelope.xmin == e.m_envelope.xmin && m_envelope.ymin == e.m_envelope.ymin &&
        m_envelope.xmax == e.m_envelope.xmax && m_envelope.ymax == e.m_envelope.ymax))
    return false;
  return attributes_equal(m_attributes.get(), e.m_attributes.get(), 2 * attribute_block_());
}

// The tolerance applies to the attributes as well as to the box.
bool Envelope::equals(const Geometry& other, double tolerance) const
{
  bool verdict;
  if (equality_settled(*this, other, verdict))
    return verdict;
  const Envelope& e = static_cast<const Envelope&>(other);
  if (!m_envelope.equals(e.m_envelope, tolerance))
    return false;
  return attributes_equal(m_attributes.get(), e.m_attributes.get(), 2 * attribute_block_(),
                          tolerance);
}

// Descriptions change hands together with their references, so no count changes. Both envelopes
// are touched, as both get new content.
void Envelope::swap(Geometry& other)
{
  touch_();
  if (&other == this)
    return;
  if (other.get_geometry_type() != enum_envelope)
    throw_invalid_argument_exception("wrong geometry type");
  Envelope& e = static_cast<Envelope&>(other);
  e.touch_();
  std::swap(m_description, e.m_description);
  std::swap(m_envelope, e.m_envelope);
  std::swap(m_attributes, e.m_attributes);
}

int Envelope::estimate_memory_size() const
{
  if (!m_attributes)
    return 48;
  // Counts two doubles, 16 bytes, for each component with x and y included, plus 16. x, y and z
  // give 64; x and y alone would give the 48 returned above.
  return 16 * m_description->get_total_component_count() + 16;
}

// Empty envelopes hash by their attributes' mask alone, whatever values the block holds. The hash
// takes exact values, so envelopes equal only within a tolerance can hash differently.
int Envelope::get_hash_code() const
{
  std::uint32_t h = static_cast<std::uint32_t>(m_description->get_semantics_mask());
  if (is_empty())
    return static_cast<int>(h);
  h = hash_fold(hash_fold(h, m_envelope.xmin), m_envelope.ymin);
  h = hash_fold(hash_fold(h, m_envelope.xmax), m_envelope.ymax) & 0x7FFFFFFFu;
  // The top bit is cleared after each fold, not just at the end, so it never feeds the next one;
  // the result for a non-empty envelope is not negative.
  for (int i = 0, n = 2 * attribute_block_(); i < n; ++i)
    h = hash_fold(h, m_attributes[i]) & 0x7FFFFFFFu;
  return static_cast<int>(h);
}

// Looks at x and y only; z, m and other attributes do not matter.
bool Envelope::contains(const Point& p) const
{
  if (p.is_empty())
    return false;
  return m_envelope.contains(p.get_xy());
}

void Envelope::query_coordinates(Point_2D out[4]) const
{
  if (is_empty())
    throw_invalid_argument_exception("corners of an empty envelope");
  m_envelope.query_corners(out);
}

void Envelope::query_corner_by_val(int index, Point& out) const
{
  // The cast turns a negative index into a large number, so one comparison covers both ends of the
  // range 0 to 3.
  if (static_cast<unsigned>(index) > 3u)
    throw_index_out_of_range("corner index", index, 4);
  out.assign_vertex_description(m_description);
  // Attributes have only two ends for four corners: corners 0 and 2 take the low values, 1 and 3
  // the high ones. With z from 10 to 20, corner 2 gets 10 and corner 3 gets 20.
  int end = index & 1;
  for (int i = 1; i < m_description->get_attribute_count(); ++i) {
    Semantics s = m_description->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j)
      out.set_attribute(s, j, get_attribute_as_dbl_impl_(end, s, j));
  }
  out.set_xy(m_envelope.query_corner(index));
}

// Each attribute gets the middle of its interval, so z from 10 to 20 gives 15.
void Envelope::get_center(Point& out) const
{
  out.assign_vertex_description(m_description);
  // Reading attributes of an empty envelope throws, so this case ends here, with an empty point
  // that has the envelope's description.
  if (is_empty()) {
    out.set_empty();
    return;
  }
  for (int i = 1; i < m_description->get_attribute_count(); ++i) {
    Semantics s = m_description->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j)
      out.set_attribute(
          s, j, (get_attribute_as_dbl_impl_(0, s, j) + get_attribute_as_dbl_impl_(1, s, j)) * 0.5);
  }
  out.set_xy(m_envelope.get_center());
}

} // namespace Geometry
} // namespace Wexo_ostrel
