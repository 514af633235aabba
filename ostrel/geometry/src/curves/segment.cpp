// Segment: what every segment kind shares (end points, attributes, pairwise
// tests); the shape-specific parts live in the concrete classes.
#include "geometry/segment.h"

#include "geometry/envelope.h"
#include "geometry/envelope_3d.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/point.h"
#include "geometry/segment_buffer.h"
#include "model/simple_geometry_support.h"

// get_boundary: the model's one edge into the operators.
#include "geometry/operators/boundary.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

// Keeps the two end points of a segment in m_start and m_end, and its other vertex attributes in
// one array of two equal blocks, the start's first, laid out by the reference-counted
// m_description. Access by end and semantics goes through attribute_slot_, and an attribute the
// description lacks reads as its default value. Copying, swapping, comparing and reversing treat
// this common state here and call the _impl_ hooks for what a concrete class adds. The pairwise
// intersection tests accept two lines only; distance uses them first and then compares the four
// ends with their nearest points on the other segment.
Segment::Segment() : m_description(Vertex_description_designer::get_default_description_2D()) {}

// Takes its own reference on the description, which the destructor gives back, and creates default
// attribute values for two ends. The null test must come first because add_ref_ is called through
// the pointer.
Segment::Segment(const Vertex_description* d) : m_description(nullptr)
{
  if (d == nullptr)
    throw_invalid_argument_exception("null vertex description");
  d->add_ref_();
  m_description = d;
  m_attributes = new_default_attributes(d, 2);
}

Segment::~Segment()
{
  Vertex_description_designer::release_vertex_description(m_description);
}

void Segment::assign_vertex_description(const Vertex_description* d)
{
  // The same description pointer changes nothing, so the attribute values stay and touch_ is not
  // called.
  if (d == m_description)
    return;
  assign_vertex_description_impl_(d);
}

void Segment::assign_vertex_description_impl_(const Vertex_description* d)
{
  touch_();
  // The description and the array are changed together because block size and offsets come from
  // the description. The 2 is the number of ends stored.
  change_description(m_description, m_attributes, d, 2);
}

// Locates one ordinate in m_attributes, or gives null when the description lacks the attribute or
// there is no array. Point offsets count x and y, which live in m_start and m_end instead, hence
// the 2 taken off. With a block of 3 doubles, point offset 3 is slot 1 for the start and slot 4
// for the end.
double* Segment::attribute_slot_(int end, Semantics s, int ordinate) const
{
  int index = m_description->get_attribute_index(s);
  if (index < 0 || !m_attributes)
    return nullptr;
  return m_attributes.get() + end * attribute_block_() +
         m_description->get_point_attribute_offset_(index) - 2 + ordinate;
}

double Segment::get_attribute_as_dbl_(int end, Semantics s, int ordinate) const
{
  if (s == Vertex_description::enum_xy) {
    if (ordinate != 0 && ordinate != 1)
      throw_index_out_of_range("ordinate", ordinate, 2);
    const Point_2D& p = get_xy_(end);
    return ordinate == 0 ? p.x : p.y;
  }
  if (ordinate < 0 || ordinate >= Vertex_description::get_component_count(s))
    throw_index_out_of_range("ordinate", ordinate, Vertex_description::get_component_count(s));
  // Reading never adds an attribute: a missing one gives its default value and leaves the
  // description alone.
  const double* slot = attribute_slot_(end, s, ordinate);
  return slot != nullptr ? *slot : Vertex_description::get_default_value(s);
}

int Segment::get_attribute_as_int_(int end, Semantics s, int ordinate) const
{
  double v = get_attribute_as_dbl_(end, s, ordinate);
  // Only NaN differs from itself. It becomes 0 because its conversion to int is undefined; a
  // fraction is cut towards zero, so 2.9 gives 2.
  if (!(v == v))
    return 0;
  return static_cast<int>(v);
}

void Segment::set_attribute_(int end, Semantics s, int ordinate, double v)
{
  if (s == Vertex_description::enum_xy) {
    if (ordinate != 0 && ordinate != 1)
      throw_index_out_of_range("ordinate", ordinate, 2);
    Point_2D& p = end == 0 ? m_start : m_end;
    (ordinate == 0 ? p.x : p.y) = v;
    return;
  }
  // Tested before add_attribute, so that a bad ordinate leaves the description as it was.
  if (ordinate < 0 || ordinate >= Vertex_description::get_component_count(s))
    throw_index_out_of_range("ordinate", ordinate, Vertex_description::get_component_count(s));
  // The attribute has to be in the description before its slot is looked up, or the write would go
  // through null. Setting it at one end therefore gives it to the other end as well.
  add_attribute(s);
  *attribute_slot_(end, s, ordinate) = v;
  touch_();
}

void Segment::set_xy_(int end, const Point_2D& p)
{
  (end == 0 ? m_start : m_end) = p;
  touch_();
}

Point_3D Segment::get_xyz_(int end) const
{
  const Point_2D& p = get_xy_(end);
  const double* z = attribute_slot_(end, Vertex_description::enum_z, 0);
  return Point_3D(p.x, p.y,
                  z != nullptr ? *z
                               : Vertex_description::get_default_value(Vertex_description::enum_z));
}

void Segment::set_xyz_(int end, const Point_3D& p)
{
  // Adding z may replace the attribute array, so the slot is looked up only afterwards.
  add_attribute(Vertex_description::enum_z);
  (end == 0 ? m_start : m_end) = Point_2D(p.x, p.y);
  *attribute_slot_(end, Vertex_description::enum_z, 0) = p.z;
  touch_();
}

void Segment::get_(int end, Point& p) const
{
  p.assign_vertex_description(m_description);
  p.set_xy(get_xy_(end));
  // Index 0 is the position, already copied by set_xy; the attribute loops of this class start at
  // 1 for that reason.
  for (int i = 1; i < m_description->get_attribute_count(); ++i) {
    Semantics s = m_description->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j)
      p.set_attribute(s, j, get_attribute_as_dbl_(end, s, j));
  }
}

// Copies the position and each attribute that p has. Those the segment lacks are added by
// set_attribute_, while those only the segment has keep their values. An empty p is refused before
// anything is written.
void Segment::set_(int end, const Point& p)
{
  if (p.is_empty())
    throw_Empty_geometry_exception("setting a segment end from an empty point");
  set_xy_(end, p.get_xy());
  const Vertex_description* pd = p.get_description();
  for (int i = 1; i < pd->get_attribute_count(); ++i) {
    Semantics s = pd->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j)
      set_attribute_(end, s, j, p.get_attribute_as_dbl(s, j));
  }
}

// Spans the two end values only: ends 7 and 3 give the interval 3 to 7. For x or y of a curve this
// can be narrower than the shape itself, which is why the envelope query takes its box from the
// caller.
Envelope_1D Segment::query_interval(Semantics s, int ordinate) const
{
  Envelope_1D e;
  e.vmin = e.vmax = get_attribute_as_dbl_(0, s, ordinate);
  e.merge_ne(get_attribute_as_dbl_(1, s, ordinate));
  return e;
}

void Segment::query_envelope_with_intervals_(const Envelope_2D& box, Envelope& out) const
{
  out.set_empty();
  out.assign_vertex_description(m_description);
  out.set_envelope(box);
  for (int i = 1; i < m_description->get_attribute_count(); ++i) {
    Semantics s = m_description->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j)
      out.set_interval(s, j, query_interval(s, j));
  }
}

// Reads the values at both cut parameters before write_cut_attributes_ changes any end, since the
// piece may be this very segment. With linear values 0 to 10 and a cut from 0.2 to 0.6 of the
// length, the results are 2 and 6; had the start already been set to 2, the second read would give
// 2 + 0.6 * 8 = 6.8.
void Segment::read_cut_attributes_(double t1, double t2, std::vector<double>& starts,
                                   std::vector<double>& ends) const
{
  starts.clear();
  ends.clear();
  for (int i = 1; i < m_description->get_attribute_count(); ++i) {
    Semantics sem = m_description->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(sem); j < c; ++j) {
      starts.push_back(get_attribute_as_dbl(t1, sem, j));
      ends.push_back(get_attribute_as_dbl(t2, sem, j));
    }
  }
}

void Segment::write_cut_attributes_(Segment& piece, const std::vector<double>& starts,
                                    const std::vector<double>& ends) const
{
  // The piece has this segment's description (and may be this segment).
  const Vertex_description* d = piece.get_description();
  // k follows the order in which read_cut_attributes_ filled the vectors, so the two loops must
  // visit attributes and components alike.
  std::size_t k = 0;
  for (int i = 1; i < d->get_attribute_count(); ++i) {
    Semantics sem = d->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(sem); j < c; ++j, ++k) {
      piece.set_start_attribute(sem, j, starts[k]);
      piece.set_end_attribute(sem, j, ends[k]);
    }
  }
}

// Interpolates by the share of the length covered at t, not by t itself, as the two can differ on
// a curve.
double Segment::attribute_by_length_(double t, Semantics s, int ordinate) const
{
  double length = calculate_length_2D();
  // A segment of no length would divide by zero; its share is taken as 0, which gives the start's
  // value.
  double h = length > 0.0 ? t_to_length(t) / length : 0.0;
  double a0 = get_attribute_as_dbl_(0, s, ordinate);
  double a1 = get_attribute_as_dbl_(1, s, ordinate);
  switch (Vertex_description::get_interpolation(s)) {
  case Vertex_description::enum_linear: {
    // From the nearer end, so that both ends come out exactly.
    double m = (h <= 0.5 ? h : 1.0 - h) * (a1 - a0);
    // With values 10 and 20 and h = 0.75, m is 0.25 * 10 = 2.5 and the result 20 - 2.5 = 17.5. At
    // h = 1, m is 0 and the end's value is returned unrounded.
    return h <= 0.5 ? a0 + m : a1 - m;
  }
  case Vertex_description::enum_none:
    // Values that cannot be blended come from the nearer end; the exact middle goes to the end
    // point.
    return h < 0.5 ? a0 : a1;
  case Vertex_description::enum_angular:
    throw_not_implemented_exception("");
  }
  throw_internal_error_exception("");
}

// Merging two opposite corners is enough to span the whole box, and giving each corner the z of
// one end spans both z values. Which corner gets which z does not matter to the result.
void Segment::with_end_z_(const Envelope_2D& box, Envelope_3D& out) const
{
  out.set_empty();
  out.merge(box.xmin, box.ymin, get_attribute_as_dbl_(0, Vertex_description::enum_z, 0));
  out.merge(box.xmax, box.ymax, get_attribute_as_dbl_(1, Vertex_description::enum_z, 0));
}

// Gives the x where a y-monotonic segment crosses the given y, or NaN where it does not reach it.
// A horizontal segment on that y has no single x, so the caller's x_default is returned.
double Segment::y_monotonic_crossing_x_(double y, double x_default) const
{
  if (m_start.y == m_end.y)
    return y == m_start.y ? x_default : std::numeric_limits<double>::quiet_NaN();
  // At the height of an end its stored x is returned as it is, so that segments joined at that end
  // agree exactly.
  if (y == m_start.y)
    return m_start.x;
  if (y == m_end.y)
    return m_end.x;
  double xs[9];
  int n = intersection_with_axis_2D_impl_(true, y, xs, nullptr);
  // A result of -1 is no count of crossings; it is answered like the horizontal case.
  if (n == -1)
    return x_default;
  return n > 0 ? xs[0] : std::numeric_limits<double>::quiet_NaN();
}

// Cuts at n ascending parameters into n + 1 pieces: 0.25 and 0.6 give 0 to 0.25, 0.25 to 0.6 and
// 0.6 to 1, and the result 3. With no cuts the result is 0 and parts is left untouched, so the
// caller must then use the segment itself.
int Segment::cut_into_parts_(const double* ts, int n, Segment_buffer* parts, unsigned count) const
{
  if (n == 0)
    return 0;
  // n cuts need room for n + 1 pieces; this is tested before the first piece is written.
  if (static_cast<unsigned>(n + 1) > count)
    throw_invalid_argument_exception("");
  double lo = 0.0;
  for (int i = 0; i <= n; ++i) {
    double hi = i < n ? ts[i] : 1.0;
    cut(lo, hi, parts[i]);
    lo = hi;
  }
  return n + 1;
}

void Segment::query_coord(double t, Point& p) const
{
  p.set_xy(get_coord_2D(t));
  for (int i = 1; i < m_description->get_attribute_count(); ++i) {
    Semantics s = m_description->get_semantics(i);
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j)
      p.set_attribute(s, j, get_attribute_as_dbl(t, s, j));
  }
}

// Either vector may be null. A given one is sized to nine entries for the implementation to fill
// and is not shortened afterwards, so the return value, not the vector's size, tells how many are
// valid.
int Segment::intersection_with_axis_2D(bool horizontal, double ordinate,
                                       std::vector<double>* values,
                                       std::vector<double>* parameters) const
{
  if (values != nullptr)
    values->resize(9);
  if (parameters != nullptr)
    parameters->resize(9);
  return intersection_with_axis_2D_impl_(horizontal, ordinate,
                                         values != nullptr ? values->data() : nullptr,
                                         parameters != nullptr ? parameters->data() : nullptr);
}

int Segment::get_y_monotonic_parts(std::vector<Segment_buffer>& parts) const
{
  // The vector keeps three buffers whatever the outcome; callers must go by the returned count.
  parts.resize(3);
  return get_y_monotonic_parts_impl_(parts.data(), 3);
}

std::unique_ptr<Segment> Segment::get_reversed() const
{
  std::unique_ptr<Geometry> g = clone();
  // The clone has this segment's own type, so the downcast holds; ownership passes over in the
  // same statement.
  std::unique_ptr<Segment> s(static_cast<Segment*>(g.release()));
  s->reverse();
  return s;
}

void Segment::reverse()
{
  // The hook runs while the ends are still in their old order; a concrete class must not expect
  // them swapped.
  reverse_impl_();
  std::swap(m_start, m_end);
  int n = attribute_block_();
  // Exchanges the two attribute blocks slot by slot: with a block of 2, slot 0 changes with 2 and
  // slot 1 with 3.
  for (int k = 0; k < n && m_attributes; ++k)
    std::swap(m_attributes[k], m_attributes[n + k]);
  touch_();
}

int Segment::is_intersecting_(const Segment& other, double tolerance, bool exclude_exact_ends) const
{
  // The casts to Line below rest on this test, so it must stay ahead of them.
  if (get_geometry_type() != enum_line || other.get_geometry_type() != enum_line)
    throw_internal_error_exception(message_text("intersection test of segment types ",
                                                get_geometry_type(), " and ",
                                                other.get_geometry_type(), ": only lines so far")
                                       .c_str());
  return Line::is_intersecting_line_line_(static_cast<const Line&>(*this),
                                          static_cast<const Line&>(other), tolerance,
                                          exclude_exact_ends);
}

int Segment::intersect_(const Segment& other, std::vector<Point_2D>* points,
                        std::vector<double>* parameters, std::vector<double>* other_parameters,
                        double tolerance) const
{
  if (get_geometry_type() != enum_line || other.get_geometry_type() != enum_line)
    throw_internal_error_exception(message_text("intersection of segment types ",
                                                get_geometry_type(), " and ",
                                                other.get_geometry_type(), ": only lines so far")
                                       .c_str());
  return Line::intersect_line_line_(static_cast<const Line&>(*this),
                                    static_cast<const Line&>(other), points, parameters,
                                    other_parameters, tolerance);
}

// Gives 0 for segments that meet, and otherwise the smallest of four distances, each from an end
// to the other segment. Unless the intersection test is skipped, a pair other than two lines
// throws in is_intersecting_. The parameters are optional and mark the nearest place on each
// segment.
double Segment::distance(const Segment& other, bool skip_intersection_test, double* t_this,
                         double* t_other) const
{
  // Two lines of no length are two points, which meet only as one: the
  // distance of the ends below tells that, and exactly. The side tests take
  // any two of them to meet wherever they lie.
  const bool points = get_geometry_type() == enum_line && other.get_geometry_type() == enum_line &&
                      m_start == m_end && other.m_start == other.m_end;
  // Two lines that all but lie on each other, such as a ring's edge and the
  // same edge shifted by a rounding along itself, meet by the sides of their
  // ends while the crossing of their carriers cannot be placed on both. They
  // are at distance 0 all the same; the nearest pair of an end and its foot
  // below stands for the place where they meet.
  bool meets = false;
  if (!skip_intersection_test && !points && is_intersecting_(other, 0.0, false) != 0) {
    // Without parameters to report, knowing that the lines meet is enough and the crossing need
    // not be computed.
    if (t_this == nullptr && t_other == nullptr)
      return 0.0;
    std::vector<double> p1(9), p2(9);
    if (intersect_(other, nullptr, &p1, &p2, 0.0) != 0) {
      if (t_this != nullptr)
        *t_this = p1[0];
      if (t_other != nullptr)
        *t_other = p2[0];
      return 0.0;
    }
    meets = true;
  }
  double best = DBL_MAX;
  double best_this = 0.0, best_other = 0.0;
  // Ties keep the earlier candidate.
  auto consider = [&](double d, double a, double b) {
    if (d < best) {
      best = d;
      best_this = a;
      best_other = b;
    }
  };
  // This segment's ends have the fixed parameters 0 and 1 and the foot on the other segment
  // varies; the last two candidates swap these roles.
  double t = other.get_closest_coordinate(m_start, false);
  consider(Point_2D::distance(m_start, other.get_coord_2D(t)), 0.0, t);
  t = other.get_closest_coordinate(m_end, false);
  consider(Point_2D::distance(m_end, other.get_coord_2D(t)), 1.0, t);
  t = get_closest_coordinate(other.m_start, false);
  consider(Point_2D::distance(other.m_start, get_coord_2D(t)), t, 0.0);
  t = get_closest_coordinate(other.m_end, false);
  consider(Point_2D::distance(other.m_end, get_coord_2D(t)), t, 1.0);
  // Written before the meeting is judged, so the parameters name the nearest pair even when 0 is
  // returned below.
  if (t_this != nullptr)
    *t_this = best_this;
  if (t_other != nullptr)
    *t_other = best_other;
  // A meeting without a crossing stands only where the nearest end lies
  // within a rounding of the other line.
  if (meets) {
    const double magnitudes = std::fabs(m_start.x) + std::fabs(m_start.y) + std::fabs(m_end.x) +
                              std::fabs(m_end.y) + std::fabs(other.m_start.x) +
                              std::fabs(other.m_start.y) + std::fabs(other.m_end.x) +
                              std::fabs(other.m_end.y);
    // The bound grows with the coordinates: eight ordinates of about 100 sum to 800 and allow
    // roughly 2.8e-12. Beyond it the side tests are overruled and the measured distance is
    // returned.
    if (best <= 16.0 * DBL_EPSILON * magnitudes)
      return 0.0;
  }
  return best;
}

void Segment::copy_to(Geometry& dst) const
{
  if (dst.get_geometry_type() != get_geometry_type())
    throw_invalid_argument_exception(message_text("copying segment type ", get_geometry_type(),
                                                  " into geometry type ", dst.get_geometry_type())
                                         .c_str());
  Segment& target = static_cast<Segment&>(dst);
  if (&target == this)
    return;
  // Gives both arrays the same layout and size, which the raw copy of two blocks below depends on.
  target.assign_vertex_description(m_description);
  if (target.m_attributes && m_attributes)
    std::memcpy(target.m_attributes.get(), m_attributes.get(),
                static_cast<std::size_t>(2 * attribute_block_()) * sizeof(double));
  target.m_start = m_start;
  target.m_end = m_end;
  target.touch_();
  copy_to_impl_(target);
}

std::unique_ptr<Geometry> Segment::get_boundary() const
{
  return Boundary::calculate(*this, nullptr);
}

bool Segment::equals(const Geometry& other) const
{
  if (other.get_geometry_type() != get_geometry_type())
    return false;
  const Segment& s = static_cast<const Segment&>(other);
  // Descriptions are compared by address, so the attribute arrays compared further down have the
  // same layout.
  if (s.m_description != m_description)
    return false;
  if (!(m_start.x == s.m_start.x && m_end.x == s.m_end.x && m_start.y == s.m_start.y &&
        m_end.y == s.m_end.y))
    return false;
  if (!attributes_equal(m_attributes.get(), s.m_attributes.get(), 2 * attribute_block_()))
    return false;
  return equals_impl_(s);
}

bool Segment::equals(const Geometry& other, double tolerance) const
{
  if (other.get_geometry_type() != get_geometry_type())
    return false;
  const Segment& s = static_cast<const Segment&>(other);
  if (s.m_description != m_description)
    return false;
  // The tolerance applies to each ordinate alone, not to the distance of the ends: with tolerance
  // 1, an end moved by (1, 1) still passes although it is about 1.41 away.
  auto near = [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; };
  if (!(near(m_start.x, s.m_start.x) && near(m_end.x, s.m_end.x) && near(m_start.y, s.m_start.y) &&
        near(m_end.y, s.m_end.y)))
    return false;
  if (!attributes_equal(m_attributes.get(), s.m_attributes.get(), 2 * attribute_block_(),
                        tolerance))
    return false;
  return equals_impl_(s, tolerance);
}

void Segment::swap(Geometry& other)
{
  touch_();
  if (&other == this)
    return;
  if (other.get_geometry_type() != get_geometry_type())
    throw_invalid_argument_exception("wrong geometry type");
  Segment& s = static_cast<Segment&>(other);
  s.touch_();
  // The references on the descriptions change hands with the pointers, so no count needs
  // adjusting. The arrays must move along, as their layout belongs to the description.
  std::swap(m_description, s.m_description);
  std::swap(m_start, s.m_start);
  std::swap(m_end, s.m_end);
  std::swap(m_attributes, s.m_attributes);
  swap_impl_(s);
}

int Segment::estimate_memory_size() const
{
  int size = static_cast<int>(sizeof(Segment));
  if (m_attributes)
    size += 16 * attribute_block_();
  return size + estimate_memory_size_impl_();
}

int Segment::get_hash_code() const
{
  // Starts from the set of semantics, then folds in the ends in order, so a segment and its
  // reverse generally hash differently.
  std::uint32_t h = static_cast<std::uint32_t>(m_description->get_semantics_mask());
  h = hash_fold(hash_fold(h, m_start.x), m_start.y);
  h = hash_fold(hash_fold(h, m_end.x), m_end.y) & 0x7FFFFFFFu;
  for (int i = 0, n = 2 * attribute_block_(); i < n; ++i)
    h = hash_fold(h, m_attributes[i]) & 0x7FFFFFFFu;
  return static_cast<int>(h ^ static_cast<std::uint32_t>(get_hash_code_impl_()));
}

} // namespace Geometry
} // namespace Wexo_ostrel
