// Line: the straight segment and its robust predicates; every polyline and
// polygon measure and every intersection runs through this code.
#include "geometry/line.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/segment_buffer.h"
#include "geometry/transformation_2d.h"
#include "geometry/transformation_3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double eps = 2.220446049250313e-16;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// Output vectors of the line–line intersection must have room for two
// results; a smaller one would be written past its end.
void check_room(const void* v, std::size_t size)
{
  if (v != nullptr && size < 2)
    throw_out_of_range_exception(
        message_text("result vectors of size ", size, " hold fewer than the two results").c_str());
}

} // namespace

Line::Line() = default;

Line::Line(const Vertex_description* d) : Segment(d) {}

Line::Line(double x1, double y1, double x2, double y2)
{
  m_start = Point_2D(x1, y1);
  m_end = Point_2D(x2, y2);
}

Line::Line(const Point_2D& start, const Point_2D& end)
{
  m_start = start;
  m_end = end;
}

Line::Line(const Line& other) : Segment()
{
  other.copy_to(*this);
}

Line& Line::operator=(const Line& other)
{
  if (&other != this)
    other.copy_to(*this);
  return *this;
}

Line::~Line() = default;

void Line::query_envelope(Envelope& out) const
{
  Envelope_2D e;
  query_envelope(e);
  query_envelope_with_intervals_(e, out);
}

void Line::query_envelope(Envelope_2D& out) const
{
  out.set_coords(m_start.x, m_start.y, m_end.x, m_end.y);
}

void Line::query_envelope(Envelope_3D& out) const
{
  out.set_empty();
  out.merge(m_start.x, m_start.y, get_attribute_as_dbl_(0, Vertex_description::enum_z, 0));
  out.merge(m_end.x, m_end.y, get_attribute_as_dbl_(1, Vertex_description::enum_z, 0));
}

void Line::apply_transformation(const Transformation_2D& t)
{
  t.transform(m_start);
  t.transform(m_end);
}

void Line::apply_transformation(const Transformation_3D& t)
{
  for (int end = 0; end < 2; ++end) {
    Point_3D p = t.transform(get_xyz_(end));
    (end == 0 ? m_start : m_end) = Point_2D(p.x, p.y);
    set_attribute_(end, Vertex_description::enum_z, 0, p.z);
  }
}

std::unique_ptr<Geometry> Line::create_instance() const
{
  return std::unique_ptr<Geometry>(new Line(m_description));
}

std::unique_ptr<Geometry> Line::clone() const
{
  std::unique_ptr<Line> l(new Line(m_description));
  copy_to(*l);
  return l;
}

double Line::calculate_length_2D() const
{
  double dx = m_start.x - m_end.x;
  double dy = m_start.y - m_end.y;
  return std::sqrt(dx * dx + dy * dy);
}

Segment* Line::cut(double t1, double t2, Segment_buffer& buffer) const
{
  // Values first: the buffer's line may be this line.
  Point_2D s, e;
  query_coord_2D_(t1, s);
  query_coord_2D_(t2, e);
  const Vertex_description* d = m_description;
  std::vector<double> starts, ends;
  read_cut_attributes_(t1, t2, starts, ends);
  d->add_ref_();
  Vertex_description_ref keep(d);
  Line* line = buffer.create_line();
  line->assign_vertex_description(d);
  line->set_start_xy(s);
  line->set_end_xy(e);
  line->write_cut_attributes_(*line, starts, ends);
  return line;
}

std::shared_ptr<Segment> Line::cut(double t1, double t2) const
{
  Segment_buffer buffer;
  cut(t1, t2, buffer);
  return buffer.release_segment();
}

double Line::get_attribute_as_dbl(double t, Semantics s, int ordinate) const
{
  if (s == Vertex_description::enum_xy)
    return ordinate == 0 ? get_coord_x_(t) : get_coord_y_(t);
  double a0 = get_attribute_as_dbl_(0, s, ordinate);
  double a1 = get_attribute_as_dbl_(1, s, ordinate);
  switch (Vertex_description::get_interpolation(s)) {
  case Vertex_description::enum_linear:
    return eval_(t, a0, a1);
  case Vertex_description::enum_none:
    return t < 0.5 ? a0 : a1;
  case Vertex_description::enum_angular:
    throw_not_implemented_exception(
        message_text("no interpolation along a line for angular semantics ", static_cast<int>(s))
            .c_str());
  }
  throw_internal_error_exception(
      message_text("unknown interpolation of semantics ", static_cast<int>(s)).c_str());
}

double Line::get_closest_coordinate(const Point_2D& p, bool extrapolate) const
{
  return closest_coordinate_(m_start, m_end, p, extrapolate);
}

double Line::intersection_of_y_monotonic_with_axis_x(double y, double x_parallel) const
{
  if (m_end.y == m_start.y)
    return y == m_end.y ? x_parallel : nan_value;
  double t = (y - m_start.y) / (m_end.y - m_start.y);
  if (t == 1.0)
    return m_end.x;
  return get_coord_x_(t);
}

int Line::intersection_with_axis_2D_impl_(bool horizontal, double v, double* values,
                                          double* parameters) const
{
  double a0 = horizontal ? m_start.y : m_start.x;
  double a1 = horizontal ? m_end.y : m_end.x;
  if (a1 - a0 == 0.0)
    return v == a1 ? -1 : 0;
  double t = (v - a0) / (a1 - a0);
  if (t < 0.0 || t > 1.0)
    return 0;
  if (values != nullptr)
    values[0] = horizontal ? get_coord_x_(t) : get_coord_y_(t);
  if (parameters != nullptr)
    parameters[0] = t;
  return 1;
}

void Line::orient_bottom_up_()
{
  if (m_end.y < m_start.y || (m_end.y == m_start.y && m_start.x > m_end.x)) {
    std::swap(m_start, m_end);
    int n = attribute_block_();
    for (int k = 0; k < n && m_attributes; ++k)
      std::swap(m_attributes[k], m_attributes[n + k]);
  }
}

int Line::side_(double x, double y) const
{
  double a = (x - m_start.x) * (m_end.y - m_start.y);
  double b = (y - m_start.y) * (m_end.x - m_start.x);
  double det = b - a;
  double e = (std::fabs(a) + std::fabs(b)) * 4.0 * eps;
  if (det > e)
    return -1;
  if (det < -e)
    return 1;
  return 0;
}

namespace {

// Every parameter a line finds for a point belongs to a point within the
// tolerance of an end or of a point computed on the line, so a point
// farther than this margin outside the line's box has none. The margin
// covers the rounding of those points and distances for coordinates whose
// magnitudes sum to at most `magnitudes`; NaNs fail the comparisons and
// take the full test.
double box_margin(double tolerance, double magnitudes)
{
  return tolerance * (1.0 + 64.0 * eps) + 64.0 * eps * magnitudes;
}

double magnitudes(const Point_2D& p)
{
  return std::fabs(p.x) + std::fabs(p.y);
}

bool beyond_box(const Point_2D& s, const Point_2D& e, const Point_2D& p, double margin)
{
  return p.x < std::min(s.x, e.x) - margin || p.x > std::max(s.x, e.x) + margin ||
         p.y < std::min(s.y, e.y) - margin || p.y > std::max(s.y, e.y) + margin;
}

} // namespace

double Line::intersection_(const Point_2D& p, double tolerance, bool exclude_exact_ends) const
{
  if (beyond_box(m_start, m_end, p,
                 box_margin(tolerance, magnitudes(m_start) + magnitudes(m_end) + magnitudes(p))))
    return nan_value;
  return intersection_near_(p, tolerance, exclude_exact_ends);
}

double Line::intersection_near_(const Point_2D& p, double tolerance, bool exclude_exact_ends) const
{
  double d0 = Point_2D::distance(p, m_start);
  if (d0 <= std::max(tolerance, 3.0 * eps * d0))
    return exclude_exact_ends && d0 == 0.0 ? nan_value : 0.0;
  double d1 = Point_2D::distance(p, m_end);
  if (d1 <= std::max(tolerance, 3.0 * eps * d1))
    return exclude_exact_ends && d1 == 0.0 ? nan_value : 1.0;
  Point_2D v = m_end - m_start;
  double len = v.length();
  if (!(len > 0.0))
    return nan_value;
  Point_2D u = v * (1.0 / len);
  Point_2D h = p - m_start;
  double along = u.dot_product(h);
  double e_a = std::max(tolerance, 8.0 * eps * (std::fabs(u.x * h.x) + std::fabs(u.y * h.y)));
  if (along < -e_a || along > len + e_a)
    return nan_value;
  double across = u.x * h.y - u.y * h.x;
  double e_c = std::max(tolerance, 8.0 * eps * (std::fabs(u.y * h.x) + std::fabs(u.x * h.y)));
  if (std::fabs(across) > e_c)
    return nan_value;
  double t = along / len;
  if (t < 0.0)
    return d0 <= tolerance ? 0.0 : nan_value;
  if (t > 1.0)
    return d1 <= tolerance ? 1.0 : nan_value;
  Point_2D q;
  query_coord_2D_(t, q);
  if (Point_2D::distance(q, p) > tolerance)
    return nan_value;
  if (t < 0.5) {
    if (Point_2D::distance(q, m_start) <= tolerance)
      return 0.0;
  } else if (Point_2D::distance(q, m_end) <= tolerance) {
    return 1.0;
  }
  return t;
}

bool Line::is_intersecting_point_(const Point_2D& p, double tolerance,
                                  bool exclude_exact_ends) const
{
  return !std::isnan(intersection_(p, tolerance, exclude_exact_ends));
}

int Line::intersect_(const Point_2D& p, std::vector<double>* parameters, double tolerance) const
{
  double t = intersection_(p, tolerance, false);
  if (parameters == nullptr)
    return std::isnan(t) ? 0 : 1;
  if (parameters->empty())
    throw_out_of_range_exception("empty parameter vector for the intersection result");
  (*parameters)[0] = t;
  return std::isnan(t) ? 0 : 1;
}

bool Line::projection_intersect_helper_(const Line& other, const Point_2D& w, bool at_start) const
{
  const Point_2D& o = at_start ? m_start : m_end;
  for (const Point_2D* q : {&other.m_end, &other.m_start}) {
    Point_2D d = *q - o;
    double dot = w.dot_product(d);
    double e = 3.0 * eps * (std::fabs(w.x * d.x) + std::fabs(w.y * d.y));
    if (dot <= e)
      return true;
  }
  return false;
}

bool Line::projection_intersect_(const Line& other) const
{
  Point_2D v = m_end - m_start;
  if (!projection_intersect_helper_(other, v, false))
    return false;
  return projection_intersect_helper_(other, -v, true);
}

bool Line::is_intersecting_helper_(const Line& l1, const Line& l2)
{
  // Against a line of no length every side is 0 and every projection
  // passes, so two of them, such as the repeated vertices of two rings apart,
  // would meet wherever they lay: two points meet only as one. A single one
  // still takes the tests below, which put its point on the other line.
  if (l1.m_start == l1.m_end && l2.m_start == l2.m_end)
    return l1.m_start == l2.m_start;
  int s1 = l1.side_(l2.m_start);
  int s2 = l1.side_(l2.m_end);
  if (s1 != 0 && s1 == s2)
    return false;
  s1 = l2.side_(l1.m_start);
  s2 = l2.side_(l1.m_end);
  if (s1 != 0 && s1 == s2)
    return false;
  const bool l1_longer = l1.calculate_length_2D() > l2.calculate_length_2D();
  const Line& longer = l1_longer ? l1 : l2;
  const Line& shorter = l1_longer ? l2 : l1;
  return longer.projection_intersect_(shorter);
}

int Line::is_intersecting_line_line_(const Line& l1, const Line& l2, double tolerance,
                                     bool exclude_exact_ends)
{
  bool shared = false;
  if (l1.m_start == l2.m_start || l1.m_start == l2.m_end) {
    if (!exclude_exact_ends)
      return 1;
    shared = true;
  }
  if (l1.m_end == l2.m_start || l1.m_end == l2.m_end) {
    if (!exclude_exact_ends)
      return 1;
    if (shared)
      return 2;
    shared = true;
  }
  if (l2.is_intersecting_point_(l1.m_start, tolerance, true) ||
      l2.is_intersecting_point_(l1.m_end, tolerance, true) ||
      l1.is_intersecting_point_(l2.m_start, tolerance, true) ||
      l1.is_intersecting_point_(l2.m_end, tolerance, true))
    return 4;
  if (shared)
    return 0;
  return is_intersecting_helper_(l1, l2) ? 4 : 0;
}

namespace {

// The interior crossing of two lines, with error bounds on both parameters.
bool intersect_helper_1(const Line& l1, const Line& l2, double tolerance, double& t1, double& t2)
{
  Point_2D d1 = l1.get_end_xy() - l1.get_start_xy();
  Point_2D d2 = l2.get_end_xy() - l2.get_start_xy();
  Point_2D w = l2.get_start_xy() - l1.get_start_xy();
  double det = d2.x * d1.y - d1.x * d2.y;
  if (det == 0.0)
    return false;
  double e_det = 4.0 * eps * (std::fabs(d2.x * d1.y) + std::fabs(d1.x * d2.y));
  // Lines parallel but for the rounding of det: the parameters' bounds then
  // grow past any length and the clamped ends of two parallel segments far
  // apart would pass for a crossing, such as those of the sides (0.03, 0),
  // (0.02, 0.02) and (0.03, 0.02), (0.04, 0) of a parallelogram. Unless the
  // sides of their ends say they cross, they do not meet: a meeting within
  // the tolerance is an end on the other line, which the callers test first.
  if (std::fabs(det) <= e_det && !Line::is_intersecting_helper_(l1, l2))
    return false;
  double det2 = det * det;
  double num1 = d2.x * w.y - w.x * d2.y;
  t1 = num1 / det;
  double e1 = 4.0 * eps * (std::fabs(d2.x * w.y) + std::fabs(w.x * d2.y));
  double err1 = (e_det * std::fabs(num1) + e1 * std::fabs(det)) / det2 + eps * std::fabs(t1);
  if (t1 < -err1 || t1 > 1.0 + err1)
    return false;
  double num2 = d1.x * w.y - w.x * d1.y;
  t2 = num2 / det;
  double e2 = 4.0 * eps * (std::fabs(d1.x * w.y) + std::fabs(w.x * d1.y));
  double err2 = (e_det * std::fabs(num2) + e2 * std::fabs(det)) / det2 + eps * std::fabs(t2);
  if (t2 < -err2 || t2 > 1.0 + err2)
    return false;
  t1 = std::min(1.0, std::max(0.0, t1));
  t2 = std::min(1.0, std::max(0.0, t2));
  Point_2D p1 = l1.get_coord_2D(t1);
  Point_2D p2 = l2.get_coord_2D(t2);
  // The two computed points of a true crossing differ by rounding; with a
  // zero tolerance an exact comparison would miss almost every crossing, so
  // the points are compared within the error bound of the parameters too.
  double bound = err1 * d1.length() + err2 * d2.length() + 4.0 * eps * (p1.norm(0) + p2.norm(0));
  double reach = std::max(tolerance, bound);
  if (Point_2D::distance(p1, p2) <= reach)
    return true;
  Point_2D m = (p1 + p2) * 0.5;
  t1 = l1.get_closest_coordinate(m, false);
  t2 = l2.get_closest_coordinate(m, false);
  return Point_2D::distance(l1.get_coord_2D(t1), l2.get_coord_2D(t2)) <= reach;
}

} // namespace

int Line::intersect_line_line_(const Line& l1, const Line& l2, std::vector<Point_2D>* points,
                               std::vector<double>* t1s, std::vector<double>* t2s, double tolerance)
{
  check_room(points, points != nullptr ? points->size() : 0);
  check_room(t1s, t1s != nullptr ? t1s->size() : 0);
  check_room(t2s, t2s != nullptr ? t2s->size() : 0);
  // One margin for the four end tests, grown to cover all four ends: most
  // pairs meet at no end, and the box tests settle that without the rest.
  const double margin = box_margin(tolerance, magnitudes(l1.m_start) + magnitudes(l1.m_end) +
                                                  magnitudes(l2.m_start) + magnitudes(l2.m_end));
  auto end_on = [&](const Line& line, const Point_2D& p) {
    return beyond_box(line.m_start, line.m_end, p, margin)
               ? nan_value
               : line.intersection_near_(p, tolerance, false);
  };
  double ta = end_on(l1, l2.m_start);
  double tb = end_on(l1, l2.m_end);
  double tc = end_on(l2, l1.m_start);
  double td = end_on(l2, l1.m_end);
  int n = 0;
  auto put = [&](double a, double b, const Point_2D& p) {
    if (n >= 2)
      return;
    if (points != nullptr)
      (*points)[n] = p;
    if (t1s != nullptr)
      (*t1s)[n] = a;
    if (t2s != nullptr)
      (*t2s)[n] = b;
    ++n;
  };
  if (!std::isnan(ta))
    put(ta, 0.0, l2.m_start);
  if (!std::isnan(tb))
    put(tb, 1.0, l2.m_end);
  if (!std::isnan(tc) && !((ta == 0.0 && tc == 0.0) || (tb == 0.0 && tc == 1.0)))
    put(0.0, tc, l1.m_start);
  if (!std::isnan(td) && !((ta == 1.0 && td == 0.0) || (tb == 1.0 && td == 1.0)))
    put(1.0, td, l1.m_end);
  if (n == 0) {
    double t1, t2;
    if (!intersect_helper_1(l1, l2, tolerance, t1, t2))
      return 0;
    put(t1, t2, l1.get_coord_2D(t1));
    return 1;
  }
  if (n == 2 && t1s != nullptr && (*t1s)[0] > (*t1s)[1]) {
    std::swap((*t1s)[0], (*t1s)[1]);
    if (t2s != nullptr)
      std::swap((*t2s)[0], (*t2s)[1]);
    if (points != nullptr)
      std::swap((*points)[0], (*points)[1]);
  }
  return n;
}

int Line::intersect_line_line_exact_(const Line& l1, const Line& l2, std::vector<Point_2D>* points,
                                     std::vector<double>* t1s, std::vector<double>* t2s)
{
  check_room(points, points != nullptr ? points->size() : 0);
  check_room(t1s, t1s != nullptr ? t1s->size() : 0);
  check_room(t2s, t2s != nullptr ? t2s->size() : 0);
  int n = 0;
  bool third = false;
  auto put = [&](double a, double b, const Point_2D& p) {
    if (n >= 2) {
      third = true;
      return;
    }
    if (points != nullptr)
      (*points)[n] = p;
    if (t1s != nullptr)
      (*t1s)[n] = a;
    if (t2s != nullptr)
      (*t2s)[n] = b;
    ++n;
  };
  if (l1.m_start == l2.m_start)
    put(0.0, 0.0, l1.m_start);
  if (l1.m_start == l2.m_end)
    put(0.0, 1.0, l1.m_start);
  if (l1.m_end == l2.m_start)
    put(1.0, 0.0, l1.m_end);
  if (l1.m_end == l2.m_end)
    put(1.0, 1.0, l1.m_end);
  if (third) {
    // All four end points coincide.
    if (t1s != nullptr) {
      (*t1s)[0] = 0.0;
      (*t1s)[1] = 1.0;
    }
    if (t2s != nullptr)
      (*t2s)[0] = 1.0;
    if (points != nullptr) {
      (*points)[0] = l1.m_end;
      (*points)[1] = l1.m_end;
    }
    return 2;
  }
  return n;
}

bool Line::intersect_infinite_lines(const Line& a, const Line& b, double* ta, double* tb)
{
  Point_2D da = a.m_end - a.m_start;
  Point_2D db = b.m_end - b.m_start;
  Point_2D w = b.m_start - a.m_start;
  double det = db.x * da.y - da.x * db.y;
  if (det == 0.0)
    return false;
  double r = 1.0 / det;
  if (ta != nullptr)
    *ta = (db.x * w.y - w.x * db.y) * r;
  if (tb != nullptr)
    *tb = (da.x * w.y - w.x * da.y) * r;
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
