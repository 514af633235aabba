// Cubic_bezier: evaluation, envelopes, splitting and cutting, axis crossings
// and point queries; the numerical measures go through Cubic_bezier::Helper.
#include "geometry/cubic_bezier.h"

#include "curves/cubic_bezier_helper.h"
#include "numerics/e_coordinate.h"
#include "geometry/envelope.h"
#include "geometry/envelope_3d.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/segment_buffer.h"
#include "geometry/transformation_2d.h"
#include "model/multi_path_impl.h"
#include "numerics/polynomial_solver.h"
#include "model/simple_geometry_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Wexo_ostrel {
namespace Geometry {

// Each constructor adds one to the shared curve count and the destructor takes one away, so a
// constructor added later has to count as well or the total drifts.
Cubic_bezier::Cubic_bezier()
{
  Multi_path_impl::st_total_curve_count.fetch_add(1);
}

// Takes just the description. The coordinates are left for a later construct() or copy_to(), as
// clone() does.
Cubic_bezier::Cubic_bezier(const Vertex_description* d) : Segment(d)
{
  Multi_path_impl::st_total_curve_count.fetch_add(1);
}

Cubic_bezier::Cubic_bezier(const Point_2D& s, const Point_2D& c1, const Point_2D& c2,
                           const Point_2D& e)
{
  construct(s, c1, c2, e);
  // Counted last: if construct() threw, the destructor would not run for this object, and an
  // earlier increment would never be taken back.
  Multi_path_impl::st_total_curve_count.fetch_add(1);
}

Cubic_bezier::Cubic_bezier(const Point_2D* points)
{
  construct(points);
  Multi_path_impl::st_total_curve_count.fetch_add(1);
}

// The base starts out default-constructed, and copy_to() then brings over the contents. Declaring
// this constructor also means that there is no implicit move, so returning or storing a curve by
// value may go through here and be counted.
Cubic_bezier::Cubic_bezier(const Cubic_bezier& other) : Segment()
{
  other.copy_to(*this);
  Multi_path_impl::st_total_curve_count.fetch_add(1);
}

// Assignment changes the contents of a curve that is already counted, so the curve count stays as
// it is.
Cubic_bezier& Cubic_bezier::operator=(const Cubic_bezier& other)
{
  if (&other != this)
    other.copy_to(*this);
  return *this;
}

Cubic_bezier::~Cubic_bezier()
{
  Multi_path_impl::st_total_curve_count.fetch_sub(1);
}

// Replaces all four points at once. The cached turning parameters and length belong to the old
// shape, so they are dropped after the last point is written.
void Cubic_bezier::construct(const Point_2D& s, const Point_2D& c1, const Point_2D& c2,
                             const Point_2D& e)
{
  set_start_xy(s);
  m_control_point_1 = c1;
  m_control_point_2 = c2;
  set_end_xy(e);
  Helper::reset_cached_values(*this);
  touch_();
}

// Reads exactly four points in curve order: start, first control, second control, end.
void Cubic_bezier::construct(const Point_2D* points)
{
  construct(points[0], points[1], points[2], points[3]);
}

// Changes the inner control points alone. Callers that also move the ends set those first and call
// this last, so that the cache is dropped once the whole new shape is in place.
void Cubic_bezier::set_controls_(const Point_2D& c1, const Point_2D& c2)
{
  m_control_point_1 = c1;
  m_control_point_2 = c2;
  Helper::reset_cached_values(*this);
  touch_();
}

// --- evaluation --------------------------------------------------------------

void Cubic_bezier::query_coord_2D_(double t, Point_2D& out, bool extend) const
{
  // Outside [0, 1] the curve goes on as a straight ray from its end in a unit direction, so one
  // unit of t there is one unit of length. With a start of (0, 0) and direction (1, 0), t = -2
  // gives (-2, 0). The length and closest-point functions of Helper use the same convention, so
  // the three have to change together.
  if (extend && t < 0.0) {
    out = m_start + get_end_direction_(0) * t;
    return;
  }
  if (extend && t > 1.0) {
    out = m_end + get_end_direction_(1) * (t - 1.0);
    return;
  }
  // Bernstein weights, which sum to one. With extend false there is no range check, and t outside
  // [0, 1] evaluates the polynomial itself rather than the straight extension.
  double u = 1.0 - t;
  double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
  out.x = b0 * m_start.x + b1 * m_control_point_1.x + b2 * m_control_point_2.x + b3 * m_end.x;
  out.y = b0 * m_start.y + b1 * m_control_point_1.y + b2 * m_control_point_2.y + b3 * m_end.y;
}

// Parameters outside [0, 1] are accepted and read from the straight extension.
double Cubic_bezier::get_coord_x(double t) const
{
  Point_2D p;
  query_coord_2D_(t, p, true);
  return p.x;
}

double Cubic_bezier::get_coord_y(double t) const
{
  Point_2D p;
  query_coord_2D_(t, p, true);
  return p.y;
}

// Derivatives of the polynomial by t, not by length, and not normalized. Order 0 is the point
// without the straight extension; every order other than 0 to 3 gives the zero vector, which is
// right for the higher ones because the curve is a cubic.
Point_2D Cubic_bezier::get_derivative_(int order, double t) const
{
  const Point_2D& s = m_start;
  const Point_2D& c1 = m_control_point_1;
  const Point_2D& c2 = m_control_point_2;
  const Point_2D& e = m_end;
  double u = 1.0 - t;
  switch (order) {
  case 0: {
    Point_2D p;
    query_coord_2D_(t, p, false);
    return p;
  }
  case 1:
    return ((c1 - s) * (u * u) + (c2 - c1) * (2 * t * u) + (e - c2) * (t * t)) * 3.0;
  case 2:
    return ((c2 - c1 * 2.0 + s) * u + (e - c2 * 2.0 + c1) * t) * 6.0;
  case 3:
    return (e - c2 * 3.0 + c1 * 3.0 - s) * 6.0;
  default:
    return Point_2D(0.0, 0.0);
  }
}

// Returns a unit vector in the direction of growing t at either end; it is never zero, so that the
// extension rays are defined for collapsed curves too.
Point_2D Cubic_bezier::get_end_direction_(int end) const
{
  // Near an end where the first k − 1 derivatives vanish the curve leaves
  // along the k-th; at the end point it arrives from (−1)^k times it.
  double t = end == 0 ? 0.0 : 1.0;
  // With the first control point on the start, the first derivative there is zero and the second
  // is 6·(c2 − s), so the curve leaves towards c2. With the second control point on the end, the
  // second derivative is 6·(c1 − e), and negating it gives the arrival direction from c1 to the
  // end.
  for (int k = 1; k <= 3; ++k) {
    Point_2D d = get_derivative_(k, t);
    if (d.x != 0.0 || d.y != 0.0) {
      if (end == 1 && k == 2)
        d = -d;
      return d.get_unit_vector();
    }
  }
  // All four points coincide: any direction will do.
  return Point_2D(1.0, 0.0);
}

// The parameter is clamped, so a request beyond an end gets the derivative at that end. The result
// is not a unit vector and is zero where the curve has a cusp or a control point lies on its end.
Point_2D Cubic_bezier::get_tangent_(double t) const
{
  return get_derivative_(1, std::min(1.0, std::max(0.0, t)));
}

// --- envelopes -----------------------------------------------------------------

void Cubic_bezier::query_loose_envelope(Envelope_2D& out) const
{
  // The box of the four control points. A Bezier curve stays within their convex hull, so this box
  // contains the curve but may be larger than it; the point queries use it as a cheap first
  // rejection.
  out.set_coords(m_start.x, m_start.y, m_start.x, m_start.y);
  out.merge(m_control_point_1);
  out.merge(m_control_point_2);
  out.merge(m_end);
}

void Cubic_bezier::query_loose_envelope(Envelope_3D& out) const
{
  Envelope_2D box;
  query_loose_envelope(box);
  with_end_z_(box, out);
}

// The tight box: the two ends plus the points where x or y turns inside the curve.
void Cubic_bezier::query_envelope(Envelope_2D& out) const
{
  out.set_coords(m_start.x, m_start.y, m_end.x, m_end.y);
  if (out.contains(m_control_point_1) && out.contains(m_control_point_2))
    return; // the curve lies in the hull of its control points
  E_coordinate roots[2];
  const double s[2] = {m_start.x, m_start.y}, p1[2] = {m_control_point_1.x, m_control_point_1.y},
               p2[2] = {m_control_point_2.x, m_control_point_2.y}, e[2] = {m_end.x, m_end.y};
  // The derivative of one ordinate is 3c3·t² + 2c2·t + c1. For ordinates 0, 1, 1, 0 the
  // coefficients are c1 = 3, c2 = -3 and c3 = 0, the root is t = 0.5, and the point there raises
  // the box to 0.75, below the 1 of the control points.
  for (int axis = 0; axis < 2; ++axis) {
    double c1 = 3 * (p1[axis] - s[axis]);
    double c2 = 3 * (p2[axis] - 2 * p1[axis] + s[axis]);
    double c3 = e[axis] - 3 * p2[axis] + 3 * p1[axis] - s[axis];
    int n = Polynomial_solver::quadratic_real_roots(E_coordinate(3 * c3), E_coordinate(2 * c2),
                                                    E_coordinate(c1), Envelope_1D(0, 1), roots);
    for (int i = 0; i < n; ++i) {
      double t = roots[i].value();
      // Roots at or beyond an end add nothing, since both ends are in the box already.
      if (t > 0.0 && t < 1.0) {
        // The whole point is merged, not just the ordinate that turns. It lies on the curve, so
        // the other ordinate cannot enlarge the box wrongly.
        Point_2D p;
        query_coord_2D_(t, p, false);
        out.merge(p);
      }
    }
  }
}

void Cubic_bezier::query_envelope(Envelope_3D& out) const
{
  Envelope_2D box;
  query_envelope(box);
  with_end_z_(box, out);
}

void Cubic_bezier::query_envelope(Envelope& out) const
{
  Envelope_2D e;
  query_envelope(e);
  query_envelope_with_intervals_(e, out);
}

// Positions need the turning points of the curve, so they are answered from the tight box; all
// other semantics go to the base class. For positions, ordinate 0 is x and every other value is y.
Envelope_1D Cubic_bezier::query_interval(Semantics s, int ordinate) const
{
  if (s != Vertex_description::enum_xy)
    return Segment::query_interval(s, ordinate);
  Envelope_2D e;
  query_envelope(e);
  return ordinate == 0 ? Envelope_1D(e.xmin, e.xmax) : Envelope_1D(e.ymin, e.ymax);
}

// --- copies and changes ----------------------------------------------------------

void Cubic_bezier::apply_transformation(const Transformation_2D& t)
{
  // Transforming the control points transforms the curve for an affine map, so no point on the
  // curve has to be computed. Going through construct() also drops the cached values, whose length
  // and turning parameters no longer hold.
  Point_2D pts[4] = {m_start, m_control_point_1, m_control_point_2, m_end};
  t.transform(pts, 4, pts);
  construct(pts);
}

void Cubic_bezier::apply_transformation(const Transformation_3D&)
{
  throw_not_implemented_exception("");
}

std::unique_ptr<Geometry> Cubic_bezier::create_instance() const
{
  return std::unique_ptr<Geometry>(new Cubic_bezier(m_description));
}

std::unique_ptr<Geometry> Cubic_bezier::clone() const
{
  std::unique_ptr<Cubic_bezier> c(new Cubic_bezier(m_description));
  copy_to(*c);
  return c;
}

// The target has to be a Cubic_bezier already, because the cast is unchecked. The cache is shared
// with the source rather than rebuilt, which is valid because both curves have the same shape; a
// source without a cache hands on an empty pointer.
void Cubic_bezier::copy_to_impl_(Segment& dst) const
{
  Cubic_bezier& b = static_cast<Cubic_bezier&>(dst);
  b.m_control_point_1 = m_control_point_1;
  b.m_control_point_2 = m_control_point_2;
  Helper::set_cached_values(b, Helper::get_bezier_cache_no_build(*this));
}

// The caches are exchanged together with the control points, so each stays with the shape it was
// computed for.
void Cubic_bezier::swap_impl_(Segment& other)
{
  Cubic_bezier& b = static_cast<Cubic_bezier&>(other);
  std::swap(m_control_point_1, b.m_control_point_1);
  std::swap(m_control_point_2, b.m_control_point_2);
  Helper::swap_cached_values(*this, b);
}

void Cubic_bezier::reverse_impl_()
{
  std::swap(m_control_point_1, m_control_point_2);
  Helper::reset_cached_values(*this);
}

// Makes the start the lower end, or the left one when both have the same y.
void Cubic_bezier::orient_bottom_up_()
{
  if (m_end.y < m_start.y || (m_end.y == m_start.y && m_start.x > m_end.x)) {
    std::swap(m_start, m_end);
    // The attributes are held as two blocks of n values, the start's followed by the end's, so
    // value k of one end is exchanged with value n + k. Without a block nothing is swapped.
    int n = attribute_block_();
    for (int k = 0; k < n && m_attributes; ++k)
      std::swap(m_attributes[k], m_attributes[n + k]);
    reverse_impl_();
  }
}

// Compares the control points exactly and nothing else; the other curve has to be a Cubic_bezier.
bool Cubic_bezier::equals_impl_(const Segment& other) const
{
  const Cubic_bezier& b = static_cast<const Cubic_bezier&>(other);
  return m_control_point_1 == b.m_control_point_1 && m_control_point_2 == b.m_control_point_2;
}

bool Cubic_bezier::equals_impl_(const Segment& other, double tolerance) const
{
  const Cubic_bezier& b = static_cast<const Cubic_bezier&>(other);
  // The tolerance applies to each ordinate by itself, so two control points may be up to √2 times
  // the tolerance apart and still match. A NaN ordinate never matches.
  return std::fabs(m_control_point_1.x - b.m_control_point_1.x) <= tolerance &&
         std::fabs(m_control_point_1.y - b.m_control_point_1.y) <= tolerance &&
         std::fabs(m_control_point_2.x - b.m_control_point_2.x) <= tolerance &&
         std::fabs(m_control_point_2.y - b.m_control_point_2.y) <= tolerance;
}

int Cubic_bezier::get_hash_code_impl_() const
{
  std::uint32_t h =
      hash_fold(hash_fold(hash_fold(hash_fold(11u, m_control_point_1.x), m_control_point_1.y),
                          m_control_point_2.x),
                m_control_point_2.y);
  // Clearing the top bit keeps the result from being negative.
  return static_cast<int>(h & 0x7FFFFFFFu);
}

int Cubic_bezier::estimate_memory_size_impl_() const
{
  // The estimate changes during the life of a curve, since the cached data count only once they
  // have been built.
  return 40 + Helper::estimate_cached_data_size(*this);
}

// --- measures ----------------------------------------------------------------------

double Cubic_bezier::calculate_length_2D() const
{
  return Helper::calculate_sub_length(*this, 1.0, false);
}

// Signed length from the start. A negative t gives a negative length and t above 1 a length beyond
// the total, so length_to_t() can invert it on the extensions too.
double Cubic_bezier::t_to_length(double t) const
{
  return Helper::calculate_sub_length(*this, t, true);
}

double Cubic_bezier::length_to_t(double length) const
{
  return Helper::calculate_t_from_length(*this, length, true);
}

// The length of the control polygon, which is never shorter than the curve. Helper scales its
// length tolerance by it and compares it with the chord to recognize a straight curve.
double Cubic_bezier::calculate_upper_length_2D() const
{
  return Point_2D::distance(m_start, m_control_point_1) +
         Point_2D::distance(m_control_point_1, m_control_point_2) +
         Point_2D::distance(m_control_point_2, m_end);
}

bool Cubic_bezier::is_degenerate_to_line() const
{
  return Helper::is_line_(*this);
}

// The integral of (y − start.y) dx along the curve, in closed form from the power coefficients of
// x and y. For (0,0), (0,1), (1,1), (1,0) the terms are 0, 3·0.5 and -2·0.45, which gives 0.6. The
// chord is not subtracted, so with ends at different heights the triangle below the chord is part
// of the result.
double Cubic_bezier::calculate_area_2D_helper_() const
{
  double ax = 3 * (m_control_point_1.x - m_start.x);
  double bx = 3 * (m_control_point_2.x - 2 * m_control_point_1.x + m_start.x);
  double cx = m_end.x - 3 * m_control_point_2.x + 3 * m_control_point_1.x - m_start.x;
  double ay = 3 * (m_control_point_1.y - m_start.y);
  double by = 3 * (m_control_point_2.y - 2 * m_control_point_1.y + m_start.y);
  double cy = m_end.y - 3 * m_control_point_2.y + 3 * m_control_point_1.y - m_start.y;
  return ax * (ay / 2 + by / 3 + cy / 4) + bx * (2 * ay / 3 + by / 2 + 2 * cy / 5) +
         cx * (3 * ay / 4 + 3 * by / 5 + cy / 2);
}

double Cubic_bezier::get_closest_coordinate(const Point_2D& p, bool extend) const
{
  return Helper::get_closest_coordinate(*this, p, extend);
}

// --- splitting and cutting -------------------------------------------------------------

void Cubic_bezier::split_bezier_ignore_attributes(double t, Cubic_bezier* left,
                                                  Cubic_bezier* right) const
{
  // The pieces are written while the points of this curve are still being read, so neither may be
  // this curve. Either pointer may be null when that piece is not wanted.
  if (left == this || right == this)
    throw_invalid_argument_exception("Cubic_bezier::split_bezier_ignore_attributes");
  Point_2D p;
  query_coord_2D_(t, p, true);
  // De Casteljau's construction written with the differences of neighbouring control points. For
  // ordinates 0, 1, 2, 3 and t = 0.5 the left piece gets 0, 0.5, 1, 1.5 and the right piece 1.5,
  // 2, 2.5, 3. Both pieces take the same p, so they meet exactly.
  Point_2D d0 = m_control_point_1 - m_start;
  Point_2D d1 = m_control_point_2 - m_control_point_1;
  Point_2D d2 = m_end - m_control_point_2;
  if (left != nullptr) {
    left->set_start_xy(m_start);
    left->set_end_xy(p);
    left->set_controls_(m_start + d0 * t, m_start + (d0 * 2.0 + (d1 - d0) * t) * t);
  }
  if (right != nullptr) {
    right->set_start_xy(p);
    right->set_end_xy(m_end);
    right->set_controls_(m_control_point_1 + (d1 * 2.0 + (d2 - d1) * t) * t,
                         m_control_point_2 + d2 * t);
  }
}

void Cubic_bezier::cut_bezier_ignore_attributes(double t1, double t2, Cubic_bezier& out) const
{
  // Written as a negated condition so that a NaN parameter is refused as well.
  if (!(t1 >= 0.0 && t1 <= 1.0 && t2 >= 0.0 && t2 <= 1.0) || t1 > t2)
    throw_invalid_argument_exception("Cubic_bezier::cut_bezier_ignore_attributes");
  if (t2 == 0.0) {
    // t1 = t2 = 0: the piece is the start point itself.
    out.set_start_xy(m_start);
    out.set_end_xy(m_start);
    out.set_controls_(m_start, m_start);
    return;
  }
  // Cuts off what follows t2, then removes what precedes t1 from that piece. The second parameter
  // is relative to the shortened curve: for 0.25 to 0.5 the left half is split again at 0.25 / 0.5
  // = 0.5. The division is why t2 = 0 is handled above.
  Cubic_bezier left;
  split_bezier_ignore_attributes(t2, &left, nullptr);
  if (&out == this) {
    Cubic_bezier piece;
    left.split_bezier_ignore_attributes(t1 / t2, nullptr, &piece);
    out.set_start_xy(piece.m_start);
    out.set_end_xy(piece.m_end);
    out.set_controls_(piece.m_control_point_1, piece.m_control_point_2);
    return;
  }
  left.split_bezier_ignore_attributes(t1 / t2, nullptr, &out);
}

Segment* Cubic_bezier::cut(double t1, double t2, Segment_buffer& buffer) const
{
  if (!(t1 >= 0.0 && t1 <= 1.0 && t2 >= 0.0 && t2 <= 1.0) || t1 > t2)
    throw_invalid_argument_exception("Cubic_bezier::cut");
  // Everything is read before the buffer's curve, which may be this one, is
  // written.
  Cubic_bezier piece;
  cut_bezier_ignore_attributes(t1, t2, piece);
  const Vertex_description* d = m_description;
  std::vector<double> starts, ends;
  read_cut_attributes_(t1, t2, starts, ends);
  // Holds a reference to the description for the rest of the call, so that d stays usable if the
  // buffer's curve is this one and gives up its own description.
  d->add_ref_();
  Vertex_description_ref keep(d);
  Cubic_bezier* out = buffer.create_cubic_bezier();
  out->assign_vertex_description(d);
  // The geometry comes from the local piece and the attributes from the two vectors, so from here
  // on nothing is read from this curve.
  out->set_start_xy(piece.m_start);
  out->set_end_xy(piece.m_end);
  out->set_controls_(piece.m_control_point_1, piece.m_control_point_2);
  out->write_cut_attributes_(*out, starts, ends);
  return out;
}

std::shared_ptr<Segment> Cubic_bezier::cut(double t1, double t2) const
{
  Segment_buffer buffer;
  cut(t1, t2, buffer);
  return buffer.release_segment();
}

double Cubic_bezier::get_attribute_as_dbl(double t, Semantics s, int ordinate) const
{
  if (s == Vertex_description::enum_xy)
    return ordinate == 0 ? get_coord_x(t) : get_coord_y(t);
  return attribute_by_length_(t, s, ordinate);
}

// --- crossings and point queries -----------------------------------------------------------

int Cubic_bezier::intersection_with_axis_2D_impl_(bool horizontal, double value, double* coords,
                                                  double* params) const
{
  // A straight curve is handed to Line, because its higher coefficients are mostly rounding noise
  // and would give the cubic solver unreliable roots.
  if (Helper::is_line_(*this))
    return Line(m_start, m_end).intersection_with_axis_2D_impl_(horizontal, value, coords, params);
  double s = horizontal ? m_start.y : m_start.x;
  double p1 = horizontal ? m_control_point_1.y : m_control_point_1.x;
  double p2 = horizontal ? m_control_point_2.y : m_control_point_2.x;
  double e = horizontal ? m_end.y : m_end.x;
  E_coordinate c1, c2, c3;
  Helper::power_coefficients_(s, p1, p2, e, c1, c2, c3);
  E_coordinate roots[3];
  // Solves ordinate(t) − value = 0. For ordinates 0, 1, 1, 0 the curve is 3t(1 − t), so the value
  // 0.48 gives t = 0.2 and t = 0.8.
  int n = Polynomial_solver::cubic_real_roots(c3, c2, c1, E_coordinate(s - value),
                                              Envelope_1D(0, 1), roots);
  // A result of zero or less is passed to the caller unchanged.
  if (n <= 0)
    return n;
  // Only crossings of the segment itself: a root outside [0, 1] within its
  // error is on the end, any other is dropped.
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    double t = roots[i].value();
    if (t < 0.0 || t > 1.0) {
      double over = t < 0.0 ? -t : t - 1.0;
      if (over > roots[i].error())
        continue;
      t = t < 0.0 ? 0.0 : 1.0;
    }
    // Stores the ordinate along the axis, x for a horizontal one and y for a vertical one. Both
    // arrays are optional and are filled in step, so entry k of each describes the same crossing;
    // on this path three entries are enough.
    if (coords != nullptr)
      coords[kept] = horizontal ? get_coord_x(t) : get_coord_y(t);
    if (params != nullptr)
      params[kept] = t;
    ++kept;
  }
  return kept;
}

double Cubic_bezier::intersection_of_y_monotonic_with_axis_x(double y, double x_default) const
{
  return y_monotonic_crossing_x_(y, x_default);
}

bool Cubic_bezier::is_intersecting_point_(const Point_2D& p, double tolerance,
                                          bool exclude_exact_ends) const
{
  // Only a point identical to an end is excluded; one within the tolerance of an end still counts
  // as a hit.
  if (exclude_exact_ends && (p == m_start || p == m_end))
    return false;
  Envelope_2D box;
  query_loose_envelope(box);
  box.inflate(tolerance, tolerance);
  if (!box.contains(p))
    return false;
  double t = get_closest_coordinate(p, false);
  Point_2D q;
  query_coord_2D_(t, q, true);
  return Point_2D::distance(p, q) <= tolerance;
}

// Returns the number of hits, at most one for each monotone piece. The vector is optional, but a
// given one may not be empty; it grows when needed and is never shortened, so only its first
// entries, as many as the result says, are meaningful.
int Cubic_bezier::intersect_(const Point_2D& p, std::vector<double>* parameters,
                             double tolerance) const
{
  if (parameters != nullptr && parameters->empty())
    throw_out_of_range_exception("");
  Envelope_2D box;
  query_loose_envelope(box);
  box.inflate(tolerance, tolerance);
  if (!box.contains(p))
    return 0;
  std::shared_ptr<Cubic_bezier_cache> cache = Helper::build_bezier_cache(*this);
  const std::vector<double>& s = cache->m_special_points;
  int hits = 0;
  bool previous_hit = false;
  Point_2D previous_point;
  for (std::size_t j = 1; j < s.size(); ++j) {
    double t, d;
    Point_2D q;
    Helper::calculate_closest_on_monotone(*this, p, s[j - 1], s[j], t, d, q);
    // The negated test also treats a NaN distance as a miss.
    if (!(d <= tolerance)) {
      previous_hit = false;
      continue;
    }
    // Both pieces at a shared end find the point there: one hit.
    Point_2D shared;
    // Two hits on neighbouring pieces are merged only if the parameter they share is itself within
    // the tolerance of p; otherwise the curve passes the point twice. Two points each within the
    // tolerance of p are at most twice the tolerance apart, hence the factor.
    query_coord_2D_(s[j - 1], shared, false);
    bool repeated = previous_hit && Point_2D::distance(shared, p) <= tolerance &&
                    Point_2D::distance(q, previous_point) <= 2 * tolerance;
    // Set for a repeated hit too, so that a run of short pieces around one point is still counted
    // once.
    previous_hit = true;
    previous_point = q;
    if (repeated)
      continue;
    if (parameters != nullptr) {
      if (static_cast<std::size_t>(hits) >= parameters->size())
        parameters->resize(static_cast<std::size_t>(hits) + 1);
      (*parameters)[static_cast<std::size_t>(hits)] = t;
    }
    ++hits;
  }
  return hits;
}

int Cubic_bezier::get_y_monotonic_parts_impl_(Segment_buffer* parts, unsigned count) const
{
  if (count < 2)
    throw_invalid_argument_exception("");
  // The derivative of y is quadratic, so y turns at most twice and the curve has at most three
  // parts.
  double ts[2];
  int n = Helper::y_extreme_parameters_(*this, ts);
  return cut_into_parts_(ts, n, parts, count);
}

} // namespace Geometry
} // namespace Wexo_ostrel
