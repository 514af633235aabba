// Offset curves: ring offset with joins and caps, then the repair that cuts
// the loops behind bad construction segments, then the parts of the
// repaired ring (for an open path, its near side only; cut again on the
// near side alone where the first cuts left none of it, and, where a loop
// was left uncut, only its stretches at the distance from the whole path,
// taken from the ring as built where the cuts left none).
#include "construct/construct_offset.h"

#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/line.h"
#include "geometry/multi_path.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 2.0 * pi;
constexpr double half_pi = pi / 2.0;
constexpr double one_degree = pi / 180.0;
using Gp = Construct_offset::Graphic_point;

// The stretch [t0, t1] of p0 -> p1 (within [0, 1]) nearer than r to the
// segment a -> b, if any: the points nearer than r to a segment make a
// convex set, the union of the two end discs and the band along it, so the
// line meets it in one stretch, the union of the stretches of the three.
bool within_of_segment(const Point_2D& p0, const Point_2D& p1, const Point_2D& a, const Point_2D& b,
                       double r, double& t0, double& t1)
{
  const Point_2D v = p1 - p0;
  double lo = INFINITY, hi = -INFINITY;
  auto add = [&](double l, double h) {
    if (l < h) {
      lo = std::min(lo, l);
      hi = std::max(hi, h);
    }
  };
  const double vv = v.dot_product(v);
  for (const Point_2D& c : {a, b}) {
    const Point_2D w = p0 - c;
    const double cc = w.dot_product(w) - r * r;
    if (vv == 0.0) {
      if (cc < 0.0)
        add(0.0, 1.0);
      continue;
    }
    const double bh = v.dot_product(w);
    const double disc = bh * bh - vv * cc;
    if (disc > 0.0) {
      const double root = std::sqrt(disc);
      add((-bh - root) / vv, (-bh + root) / vv);
    }
  }
  const Point_2D u = b - a;
  const double uu = u.dot_product(u);
  if (uu > 0.0) {
    // Along the segment (0 < s < 1) and across it (|h| < r), each linear
    // in t: s = s0 + t * ds, h = h0 + t * dh.
    const Point_2D w = p0 - a;
    const double len = std::sqrt(uu);
    const double s0 = w.dot_product(u) / uu, ds = v.dot_product(u) / uu;
    const double h0 = u.cross_product(w) / len, dh = u.cross_product(v) / len;
    double l = -INFINITY, h = INFINITY;
    auto within = [&](double x0, double dx, double below, double above) {
      if (dx == 0.0) {
        if (!(x0 > below && x0 < above))
          h = -INFINITY;
        return;
      }
      double e0 = (below - x0) / dx, e1 = (above - x0) / dx;
      if (e0 > e1)
        std::swap(e0, e1);
      l = std::max(l, e0);
      h = std::min(h, e1);
    };
    within(s0, ds, 0.0, 1.0);
    within(h0, dh, -r, r);
    add(l, h);
  }
  t0 = std::max(lo, 0.0);
  t1 = std::min(hi, 1.0);
  return t0 < t1;
}

// q times 2^e, exact unless it falls among the denormals.
Point_2D times_power_of_two(const Point_2D& q, int e)
{
  return e == 0 ? q : Point_2D(std::ldexp(q.x, e), std::ldexp(q.y, e));
}

int sign(double v)
{
  return v > 0.0 ? 1 : v < 0.0 ? -1 : 0;
}

// The crossing of p1->p2 and p3->p4 strictly inside both (or exactly at
// ends of both, reported through at_ends).
bool find_intersection(const Point_2D& p1, const Point_2D& p2, const Point_2D& p3,
                       const Point_2D& p4, Point_2D& out, bool& at_ends)
{
  const Point_2D a = p2 - p1, b = p4 - p3, c = p3 - p1;
  const double den = a.cross_product(b);
  if (den == 0.0)
    return false;
  const double t1 = c.cross_product(b) / den, t2 = c.cross_product(a) / den;
  if (!(t1 >= 0.0 && t1 <= 1.0 && t2 >= 0.0 && t2 <= 1.0))
    return false;
  const bool end1 = t1 == 0.0 || t1 == 1.0, end2 = t2 == 0.0 || t2 == 1.0;
  if (end1 != end2)
    return false;
  at_ends = end1;
  out = p1 + a * t1;
  return true;
}

// The direction of the edge after a corner, taken round from the one
// before on the offset's side (the side d points to), and the turn
// between them: the mitre and square joins and the check of their
// corners measure a corner alike.
void turn_at_corner(double alpha, double beta, double d, double& t, double& turn)
{
  if (d > 0.0) {
    t = beta > alpha ? beta - two_pi : beta;
    turn = alpha - t;
  } else {
    t = beta < alpha ? beta + two_pi : beta;
    turn = t - alpha;
  }
}

} // namespace

std::shared_ptr<Geometry> Construct_offset::execute(const std::shared_ptr<Geometry>& geometry,
                                                    double distance,
                                                    Operator_offset::Join_type join,
                                                    double bevel_ratio, double flatten_error,
                                                    Progress_tracker* progress)
{
  if (!geometry || geometry->get_dimension() == 0)
    throw_invalid_argument_exception("");
  if (distance == 0.0 || geometry->is_empty())
    return geometry;
  Construct_offset offset(distance, join, bevel_ratio, flatten_error, progress);
  return offset.construct_offset_(geometry);
}

std::shared_ptr<Geometry>
Construct_offset::construct_offset_(const std::shared_ptr<Geometry>& geometry)
{
  const int type = geometry->get_geometry_type();
  const double d = m_distance;
  if (type == Geometry::enum_line) {
    const auto& line = static_cast<const Line&>(*geometry);
    Point_2D u = line.get_end_xy() - line.get_start_xy();
    u.normalize();
    const Point_2D shift(-u.y * d, u.x * d);
    std::shared_ptr<Line> r(static_cast<Line*>(line.clone().release()));
    r->set_start_xy(line.get_start_xy() + shift);
    r->set_end_xy(line.get_end_xy() + shift);
    return r;
  }
  if (type == Geometry::enum_envelope) {
    const auto& envelope = static_cast<const Envelope&>(*geometry);
    if (d > 0.0 && m_join != Operator_offset::Miter) {
      auto polygon = std::make_shared<Polygon>(envelope.get_description());
      polygon->add_envelope(envelope, false);
      // The clockwise ring offset to its left grows, as the inflated
      // envelope does for the same distance.
      Construct_offset outward(-d, m_join, m_bevel_ratio, m_flatten_error, m_progress);
      return outward.construct_offset_(polygon);
    }
    std::shared_ptr<Envelope> r(static_cast<Envelope*>(envelope.clone().release()));
    Envelope_2D e;
    r->query_envelope(e);
    e.inflate(d, d);
    if (e.is_empty() || e.xmin > e.xmax || e.ymin > e.ymax)
      r->set_empty();
    else
      r->set_coords(e.xmin, e.ymin, e.xmax, e.ymax);
    return r;
  }
  if (Geometry::is_segment(type)) {
    auto polyline = std::make_shared<Polyline>(geometry->get_description());
    polyline->add_segment(static_cast<const Segment&>(*geometry), true);
    return construct_offset_(polyline);
  }
  if (type != Geometry::enum_polyline && type != Geometry::enum_polygon)
    throw_not_implemented_exception("");
  const auto& mp = static_cast<const Multi_path&>(*geometry);
  // Where the coordinates and the distance are all tiny, the products the
  // joins and the loop cutting turn on underflow (the cross product of two
  // edges is 0 and no crossing is found), and the offset falls apart. Scaled
  // by a power of two such a path keeps every bit, its offset is taken at a
  // scale near 1 and scaled back. A join's side is the distance times a
  // cross product, of degree three, and an open path's trimming solves
  // quadratics of degree four: below 2^-145 the fourth power of an edge
  // 2^-111 of the extent is a denormal.
  Envelope_2D extent;
  mp.query_envelope(extent);
  const double size = std::max({std::fabs(extent.xmin), std::fabs(extent.xmax),
                                std::fabs(extent.ymin), std::fabs(extent.ymax), std::fabs(d)});
  if (size > 0 && size < 0x1p-145) {
    // (A path all at the origin under a zero or NaN distance has no scale.)
    m_scale_exp = -std::ilogb(size);
  } else if (size > 0x1p250 && std::isfinite(size)) {
    // At the other end the same products overflow: an edge or a distance
    // of 2^251, with the point beside it 2^252 away, has a fourth power
    // within 2^16 of the largest double, room for the few terms of a
    // discriminant. Scaled down, a coordinate keeps its bits unless it falls
    // among the denormals (a path far from the origin keeps them all, its
    // extent too); where one would not, the path is offset as it stands.
    const int e = -std::ilogb(size);
    auto kept = [e](double v) { return std::isnan(v) || std::ldexp(std::ldexp(v, e), -e) == v; };
    bool exact = kept(m_distance) && kept(m_flatten_error);
    for (int i = 0; exact && i < mp.get_point_count(); ++i) {
      const Point_2D q = mp.get_xy(i);
      exact = kept(q.x) && kept(q.y);
    }
    if (exact)
      m_scale_exp = e;
  }
  if (m_scale_exp != 0) {
    m_distance = std::ldexp(m_distance, m_scale_exp);
    m_flatten_error = std::ldexp(m_flatten_error, m_scale_exp);
  }
  std::shared_ptr<Multi_path> result;
  if (type == Geometry::enum_polygon)
    result = std::make_shared<Polygon>();
  else
    result = std::make_shared<Polyline>();
  for (int p = 0; p < mp.get_path_count(); ++p)
    offset_path_(mp, p, *result);
  return result;
}

void Construct_offset::step_()
{
  if ((++m_steps & 0xFF) == 0)
    geometry_progress(m_progress);
}

void Construct_offset::offset_path_(const Multi_path& mp, int path, Multi_path& result)
{
  m_in.clear();
  m_out.clear();
  m_open = !mp.is_closed_path(path);
  m_near_only = false;
  m_uncut = false;
  m_refused = Gp::bad;
  m_left_out = 0;
  int first = mp.get_path_start(path), last = mp.get_path_end(path) - 1;
  if (last < first)
    return;
  auto at = [&](int i, int flags) {
    const Point_2D q = times_power_of_two(mp.get_xy(i), m_scale_exp);
    return Gp(q.x, q.y, flags);
  };
  // A repeated vertex has no direction to go by: its mitre is NaN, which
  // takes the loop cutting down with it, and the other joins turn from an
  // arbitrary direction and leave a spike on the offset. Each run of equal
  // vertices counts once, so that the offset is that of the path without
  // the repeats.
  if (mp.is_closed_path(path)) {
    const Point_2D p0 = mp.get_xy(first);
    while (last > first && mp.get_xy(last) == p0)
      --last;
    for (int i = first; i <= last; ++i) {
      if (i == first || !(mp.get_xy(i) == mp.get_xy(i - 1)))
        m_in.add(at(i, 0));
    }
    if (m_in.size() < 2)
      return;
    if (build_offset_())
      add_part_(result, 0, m_out.size() - 1);
    return;
  }
  while (first < last && mp.get_xy(first + 1) == mp.get_xy(first))
    ++first;
  while (last > first && mp.get_xy(last - 1) == mp.get_xy(last))
    --last;
  if (last - first + 1 < 2)
    return;
  m_in.add(at(first, Gp::end | Gp::far_side));
  for (int i = first + 1; i < last; ++i) {
    if (!(mp.get_xy(i) == mp.get_xy(i - 1)))
      m_in.add(at(i, 0));
  }
  m_in.add(at(last, Gp::end));
  for (int i = last - 1; i > first; --i) {
    if (!(mp.get_xy(i) == mp.get_xy(i + 1)))
      m_in.add(at(i, Gp::far_side));
  }
  m_path.assign(static_cast<std::size_t>(last - first) + 1, Point_2D());
  m_path_tree.reset();
  for (int i = first; i <= last; ++i)
    m_path[static_cast<std::size_t>(i - first)] = times_power_of_two(mp.get_xy(i), m_scale_exp);
  const int parts = result.get_path_count();
  if (build_offset_())
    add_near_side_(result, m_left_out > 0 ? Near_side::at_distance : Near_side::as_cut);
  if (result.get_path_count() != parts)
    return;
  // Where the path doubles back across its own offset, the nearest crossing
  // of a loop may join the near side to the far side or a cap, and such
  // cuts can eat the whole near side, pieces at the distance from the path
  // with it. Cut again without them, so that something is left.
  m_out.clear();
  m_near_only = true;
  m_refused = Gp::bad | Gp::far_side;
  if (!build_offset_())
    return;
  add_near_side_(result, Near_side::at_distance);
  if (result.get_path_count() != parts)
    return;
  // The cut of a loop that has no crossing of its own is made farther round
  // and may take stretches at the distance with it. Trimmed to the
  // distance, the ring as built keeps every such stretch (its detours run
  // by the vertices, nearer the path), so where the cuts left none it is
  // tried as it stands.
  m_out.clear();
  m_uncut = true;
  const bool built = build_offset_();
  m_uncut = false;
  // Where still nothing is left, no point of the near side lies at the
  // distance from the whole path (the inside of a narrow corner or of a bend
  // tighter than the distance, a distance beyond the path's size): the
  // offset of that path is empty, as the buffer of that distance has no
  // boundary on that side.
  if (built)
    add_near_side_(result, Near_side::at_distance);
}

void Construct_offset::add_near_side_(Multi_path& result, Near_side keep)
{
  // The near-side runs, each starting where it leaves the far side.
  const int n = m_out.size();
  auto is_far = [&](int i) { return (m_out[i].flags & (Gp::far_side | Gp::left_out)) != 0; };
  bool prev_far = is_far(n - 1);
  int start = -1;
  for (int i = 0; i < n; ++i) {
    const bool far = is_far(i);
    if (!far && start < 0)
      start = prev_far && i > 0 ? i - 1 : i;
    if (far && start >= 0) {
      add_run_(result, start, i - start, keep);
      start = -1;
    }
    prev_far = far;
  }
  if (start >= 0)
    add_run_(result, start, n - start, keep);
}

void Construct_offset::add_run_(Multi_path& result, int first, int count, Near_side part)
{
  if (part == Near_side::as_cut) {
    add_part_(result, first, count);
    return;
  }
  // A round join's chords come within half the flattening error of the
  // distance: nearer than that, a stretch is not on the offset curve.
  const double r = std::fabs(m_distance) - m_flatten_error / 2.0;
  if (!(r > 0.0) || count < 2) {
    add_part_(result, first, count);
    return;
  }
  if (!m_path_tree)
    build_path_tree_();
  std::vector<Point_2D> piece;
  auto flush = [&]() {
    if (piece.size() >= 2) {
      for (Point_2D& q : piece)
        q = times_power_of_two(q, -m_scale_exp);
      result.add_path(piece.data(), static_cast<int>(piece.size()), true);
    }
    piece.clear();
  };
  auto keep = [&](const Point_2D& q) {
    if (piece.empty() || !(piece.back() == q))
      piece.push_back(q);
  };
  auto keep_stretch = [&](const Point_2D& p0, const Point_2D& p1, double t0, double t1) {
    if (t0 > 0.0)
      flush();
    keep(t0 > 0.0 ? p0 + (p1 - p0) * t0 : p0);
    keep(t1 < 1.0 ? p0 + (p1 - p0) * t1 : p1);
    if (t1 < 1.0)
      flush();
  };
  std::vector<std::pair<double, double>>& near = m_near_stretches;
  for (int i = first + 1; i < first + count; ++i) {
    const Point_2D p0 = m_out[i - 1].xy(), p1 = m_out[i].xy();
    // A join at a vertex with a NaN coordinate has no direction to go by;
    // such a segment lies nowhere, and the piece ends before it.
    if (std::isnan(p0.x) || std::isnan(p0.y) || std::isnan(p1.x) || std::isnan(p1.y)) {
      flush();
      continue;
    }
    near.clear();
    Envelope_2D box(p0.x, p0.y, p1.x, p1.y);
    m_path_query->reset_iterator(box, r);
    for (int h = m_path_query->next(); h >= 0; h = m_path_query->next()) {
      const int s = m_path_tree->get_element(h);
      double t0 = 0.0, t1 = 0.0;
      if (within_of_segment(p0, p1, m_path[static_cast<std::size_t>(s)],
                            m_path[static_cast<std::size_t>(s) + 1], r, t0, t1))
        near.emplace_back(t0, t1);
    }
    std::sort(near.begin(), near.end());
    // The stretches of this segment farther than r from every part of the
    // path, in order; a piece goes on across a vertex only where both
    // segments are far from the path there.
    double from = 0.0;
    for (const auto& stretch : near) {
      if (stretch.first > from)
        keep_stretch(p0, p1, from, stretch.first);
      else if (from == 0.0)
        flush();
      from = std::max(from, stretch.second);
      if (from >= 1.0)
        break;
    }
    if (from < 1.0)
      keep_stretch(p0, p1, from, 1.0);
  }
  flush();
}

void Construct_offset::build_path_tree_()
{
  Envelope_2D extent;
  extent.set_empty();
  for (const Point_2D& q : m_path)
    extent.merge(q);
  m_path_tree = std::make_unique<Quad_tree_impl>(extent, 8);
  for (std::size_t s = 0; s + 1 < m_path.size(); ++s) {
    const Point_2D a = m_path[s], b = m_path[s + 1];
    m_path_tree->insert(static_cast<int>(s), Envelope_2D(a.x, a.y, b.x, b.y));
  }
  m_path_query = m_path_tree->get_iterator();
}

void Construct_offset::add_part_(Multi_path& result, int first, int count) const
{
  if (count < 2)
    return;
  std::vector<Point_2D> pts;
  pts.reserve(static_cast<std::size_t>(count));
  for (int i = first; i < first + count; ++i)
    pts.push_back(times_power_of_two(m_out[i].xy(), -m_scale_exp));
  result.add_path(pts.data(), count, true);
}

Gp Construct_offset::build_point_(const Gp& v, double radius, double angle) const
{
  return Gp(v.x + radius * std::cos(angle), v.y + radius * std::sin(angle), v.flags);
}

void Construct_offset::add_point_(const Gp& p)
{
  m_out.add(p);
}

int Construct_offset::arc_steps_(double sweep) const
{
  const double x = 1.0 - (m_flatten_error / 2.0) / std::fabs(m_distance);
  int n = 1;
  if (x > -1.0 && x < 1.0) {
    const double step = std::max(2.0 * std::acos(x), one_degree);
    n = static_cast<int>(std::floor(std::fabs(sweep) / step + 1.5));
  }
  return std::max(n, static_cast<int>(std::ceil(std::fabs(sweep) / half_pi - 1e-9)));
}

void Construct_offset::add_detour_(const Gp& o, const Gp& o2, const Gp& at)
{
  if (m_join == Operator_offset::Bevel || m_join == Operator_offset::Miter) {
    add_point_(Gp((o.x + at.x) * 0.5, (o.y + at.y) * 0.5, at.flags));
    add_point_(Gp((o2.x + at.x) * 0.5, (o2.y + at.y) * 0.5, at.flags | Gp::bad));
    add_point_(o2);
  } else {
    Gp bad = o2;
    bad.flags |= Gp::bad;
    add_point_(bad);
  }
}

void Construct_offset::add_point_(const Gp& np, int i, int depth)
{
  if (m_out.empty()) {
    add_point_(np);
    return;
  }
  const int n = m_in.size();
  const Gp& q = m_in[(i - 1 + n) % n];
  const Gp& r = m_in[i];
  const Point_2D qr = r.xy() - q.xy();
  const Point_2D s = m_out.back().xy();
  const double t = qr.dot_product(np.xy() - s);
  if (t > 0.0) {
    add_point_(np);
    return;
  }
  if (!(t < 0.0))
    return;
  const double d = m_distance;
  if (qr.dot_product(s - r.xy()) > 0.0) {
    const Gp& e = m_in[(i - 2 + 2 * n) % n];
    const Gp o = build_point_(q, d, std::atan2(q.y - e.y, q.x - e.x) - half_pi);
    m_out.back() = o;
    add_detour_(o, build_point_(q, d, m_alpha + half_pi), q);
    // Bounded: the detour ends on the offset of q->r, which the point
    // then follows.
    if (depth < 4)
      add_point_(np, i, depth + 1);
    return;
  }
  const Gp o = build_point_(r, d, m_alpha + half_pi);
  add_point_(o);
  add_detour_(o, build_point_(r, d, m_beta - half_pi), r);
}

bool Construct_offset::build_offset_()
{
  const int n = m_in.size();
  const double d = m_distance;
  double alpha0 = 0.0, beta0 = 0.0;
  // The vertex whose mitre was last cut, and whether the first one's was:
  // the cuts of the vertices beside such a vertex may end past its own.
  int cut_at = -1;
  bool cut_first = false;
  for (int i = 0; i < n; ++i) {
    step_();
    const Gp& v = m_in[i];
    const Gp& p = m_in[(i - 1 + n) % n];
    const Gp& nx = m_in[(i + 1) % n];
    const double alpha = std::atan2(p.y - v.y, p.x - v.x);
    const double beta = std::atan2(nx.y - v.y, nx.x - v.x);
    m_alpha = alpha;
    m_beta = beta;
    if (i == 0) {
      alpha0 = alpha;
      beta0 = beta;
    }
    const double beta1 = alpha > beta ? beta + two_pi : beta;
    const double s = alpha + half_pi, e = beta1 - half_pi;
    const double b = (alpha + beta1) / 2.0, h = (beta1 - alpha) / 2.0;
    const double cross = (p.x - v.x) * (nx.y - v.y) - (nx.x - v.x) * (p.y - v.y);
    const Operator_offset::Join_type join = m_join;
    if (d * cross > 0.0) {
      const Gp a = build_point_(v, d, s), bb = build_point_(v, d, e);
      // The route in by the vertex leaves a loop that is cut where the two
      // offset lines cross. Where the path runs nearly straight on, they
      // cross at a tiny angle beside their own points at the vertex, and
      // rounding moves that crossing by more than its distance from them:
      // the loop has nothing to cross, its point and its route in stay as a
      // spike, and the cutting takes other loops farther round (a ring is
      // lost). There the corner is that crossing, as for the other joins.
      const bool nearly_straight = Point_2D::distance(a.xy(), bb.xy()) < 0.001 * std::fabs(d);
      if ((join == Operator_offset::Bevel || join == Operator_offset::Miter) && !nearly_straight) {
        add_point_(a);
        add_point_(Gp(v.x + 0.001 * (a.x - v.x), v.y + 0.001 * (a.y - v.y), v.flags));
        add_point_(Gp(v.x + 0.001 * (bb.x - v.x), v.y + 0.001 * (bb.y - v.y), v.flags | Gp::bad));
        add_point_(bb);
      } else {
        add_point_(build_point_(v, d / std::fabs(std::sin(h)), b), i);
      }
      continue;
    }
    if (v.flags & Gp::end) {
      // A cap is a half turn, in at least two steps.
      const int steps = std::max(2, arc_steps_(pi));
      const double sigma = (d > 0.0 ? pi : -pi) / steps;
      Gp first = build_point_(v, d, s);
      if (i == 0)
        first.flags |= Gp::far_side;
      add_point_(first, i);
      for (int k = 0; k < steps; ++k) {
        Gp c = build_point_(v, d / std::cos(sigma / 2.0), s + sigma / 2.0 + k * sigma);
        c.flags |= Gp::far_side;
        add_point_(c);
      }
      Gp last = build_point_(v, d, e);
      last.flags |= Gp::far_side;
      add_point_(last);
      continue;
    }
    switch (join) {
    case Operator_offset::Bevel: {
      const Gp from = build_point_(v, d, s), to = build_point_(v, d, e);
      add_point_(from, i);
      // Where the path goes straight on, both ends of the bevel are the
      // point at the distance: it is taken once.
      const bool straight = cross == 0.0 && (p.xy() - v.xy()).dot_product(nx.xy() - v.xy()) < 0.0;
      if (!straight && !(to.x == from.x && to.y == from.y))
        add_point_(to);
      break;
    }
    case Operator_offset::Round: {
      double sigma = e - s;
      const int steps = arc_steps_(sigma);
      if (steps > 1)
        sigma /= steps;
      for (int k = 0; k < steps; ++k) {
        const Gp c = build_point_(v, d / std::cos(sigma / 2.0), s + sigma / 2.0 + k * sigma);
        if (k == 0)
          add_point_(c, i);
        else
          add_point_(c);
      }
      break;
    }
    case Operator_offset::Miter:
    case Operator_offset::Square: {
      double t, turn;
      turn_at_corner(alpha, beta, d, t, turn);
      auto squared = [&] {
        const double r = d * std::sqrt(2.0);
        if (r < 0.0) {
          add_point_(build_point_(v, r, alpha + pi / 4.0), i);
          add_point_(build_point_(v, r, t - pi / 4.0));
        } else {
          add_point_(build_point_(v, r, alpha + 3.0 * pi / 4.0), i);
          add_point_(build_point_(v, r, t - 3.0 * pi / 4.0));
        }
      };
      if (join == Operator_offset::Square) {
        if (turn < half_pi) {
          squared();
        } else {
          const double t2 = alpha > t ? t + two_pi : t;
          add_point_(
              build_point_(v, d / std::fabs(std::sin((t - alpha) / 2.0)), (alpha + t2) / 2.0), i);
        }
        break;
      }
      const Point_2D pv = p.xy() - v.xy(), nv = nx.xy() - v.xy();
      double k = pv.dot_product(nv) / (pv.length() * nv.length());
      // An edge whose squared length underflows has a length of 0, and k
      // comes out 0 / 0 or infinite; the edges' directions, each scaled on
      // its own, still give the cosine. Only such a k is taken again, so
      // that every other mitre keeps its bits.
      if (!std::isfinite(k) && std::isfinite(pv.x) && std::isfinite(pv.y) && std::isfinite(nv.x) &&
          std::isfinite(nv.y)) {
        const double lp = std::hypot(pv.x, pv.y), ln = std::hypot(nv.x, nv.y);
        k = (pv.x / lp) * (nv.x / ln) + (pv.y / lp) * (nv.y / ln);
      }
      // The rounded quotient of two exactly opposite edges can fall an ulp
      // below -1, where acos gives NaN and the tip would be cut to NaN. The
      // NaN of a vertex with a NaN coordinate stays: the loop cutting drops
      // its points.
      if (k < -1.0)
        k = -1.0;
      if (k > 0.99999999) {
        // The path turns back on itself: the tip is squared off as the
        // square join does.
        squared();
        break;
      }
      const double m = std::fabs(d / std::sin(std::acos(k) / 2.0));
      const double l = std::fabs(d * m_bevel_ratio);
      const Gp miter = build_point_(v, d / std::fabs(std::sin(h)), b);
      // A straight vertex has no tip: its miter is the point at the
      // distance, and a cut nearer than that would meet the offset lines
      // nowhere (m * m - d * d is 0 below). So has a vertex where the path
      // turns by so little (some 1e-8) that m rounds to the distance: the
      // cut's width would be infinite and its ends NaN, and the ring lost.
      if (m <= l || k == -1.0 || m * m <= d * d) {
        add_point_(miter, i);
        break;
      }
      const Point_2D u = miter.xy() - v.xy();
      const Point_2D z = v.xy() + u * (l / u.length());
      const double w = (m - l) * std::fabs(d) / std::sqrt(m * m - d * d);
      Point_2D tv = d > 0.0 ? Point_2D(-u.y, u.x) : Point_2D(u.y, -u.x);
      tv = tv * (w / tv.length());
      // z - t lies on the incoming offset line and z + t on the outgoing
      // one; the other order would cross the cut over itself.
      const Point_2D in = z - tv, out = z + tv;
      bool add_in = true, add_out = true;
      // The offset lines' own points at the vertex lie d * d / m out along
      // the bisector. A cut nearer than that ends back along both lines,
      // by more the straighter the path runs (without bound as it
      // straightens, where a straight vertex goes straight through). Where
      // it ends past a vertex beside it, the offset runs back over that
      // vertex's own points, the loop cutting finds nothing to cross and
      // the offset is lost or reaches far out: there the corner is cut at
      // those points, the bevel.
      if (l * m < d * d) {
        const Gp from = build_point_(v, d, s);
        bool bevel = (in - from.xy()).length() > std::min(pv.length(), nv.length());
        // Two such cuts beside one short edge can pass each other on its
        // offset line: the offset would run back over the corner before's
        // cut, which crosses this one the wrong way round for the loop
        // cutting, and the ring would be lost. The two cuts meet where they
        // cross instead; so do the last corner's and the first's, round the
        // ring. Past any other corner, this one is the bevel.
        const int last = m_out.size() - 1;
        Point_2D x, y;
        bool at_ends = false;
        const bool past_before = last >= 1 && (in - m_out[last].xy()).dot_product(pv) > 0.0;
        if (past_before)
          bevel = bevel || cut_at != i - 1 ||
                  !find_intersection(m_out[last - 1].xy(), m_out[last].xy(), in, out, x, at_ends);
        const Point_2D start = past_before ? x : in;
        const bool past_first =
            i == n - 1 && i > 1 && last >= 1 && (m_out[0].xy() - out).dot_product(nv) < 0.0;
        if (past_first)
          bevel = bevel || !cut_first ||
                  !find_intersection(start, out, m_out[0].xy(), m_out[1].xy(), y, at_ends);
        if (!bevel && past_before) {
          m_out[last].x = x.x;
          m_out[last].y = x.y;
          add_in = false;
        }
        if (!bevel && past_first) {
          m_out[0].x = y.x;
          m_out[0].y = y.y;
          add_out = false;
        }
        if (bevel) {
          add_point_(from, i);
          add_point_(build_point_(v, d, e));
          break;
        }
      }
      if (add_in)
        add_point_(Gp(in.x, in.y, v.flags), i);
      if (add_out)
        add_point_(Gp(out.x, out.y, v.flags));
      cut_at = i;
      if (i == 0)
        cut_first = true;
      break;
    }
    }
  }
  if (m_out.empty())
    return false;
  m_alpha = alpha0;
  m_beta = beta0;
  const Gp first = m_out[0];
  add_point_(first, 0);
  m_out[0] = m_out.back();
  if (m_open)
    return remove_bad_segs_fast_();
  if (m_defer)
    return remove_bad_segs_fast_() && keeps_turn_() && clear_of_joins_();
  if (remove_bad_segs_fast_()) {
    // Where the offset lines of edges facing each other pass one another (a
    // comb shrunk past its base's half-height), the cuts close each
    // corner's loop and leave a ring of those lines that turns against the
    // input: the band between them, all nearer the ring than the distance,
    // which is none of the offset (cut again with some cuts put off, such
    // rings of combs and stars came to nothing too). A cut joining the
    // offset lines of edges far apart round the ring can close a small ring
    // beside a vertex, such as a five-toothed comb shrunk past its teeth
    // and its base, that lies wholly within the distance of one edge:
    // none of the offset either.
    return keeps_turn_() && !within_one_sweep_();
  }
  // Round joins route no corner in by its vertex, and a ring of them that
  // the cuts lost has come to nothing: tried again, it only took twice as
  // long to find so.
  if (m_join == Operator_offset::Round)
    return false;
  // Between two corners routed in by their vertices, with edges far
  // shorter than the distance beside them, the first corner's nearest
  // crossing can lie back round the ring: its cut then keeps only the
  // loops of the corners after it, which have nothing left to cross, and
  // the ring is lost. Built again, such cuts wait until those loops are
  // gone. Only a ring the first cuts lost is tried so, and what comes of
  // it is kept only where no point of it lies within what the edges and
  // the joins sweep on their way out: elsewhere nothing is left.
  m_out.clear();
  m_defer = true;
  const bool cut = build_offset_();
  m_defer = false;
  return cut;
}

namespace {

// Whether q lies inside the convex polygon by more than margin from each
// side, whichever way round it runs.
bool well_inside(const std::vector<Point_2D>& poly, const Point_2D& q, double margin)
{
  int sides = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point_2D a = poly[i], b = poly[(i + 1) % poly.size()];
    const double len = Point_2D::distance(a, b);
    if (len == 0.0)
      continue;
    const double h = (b - a).cross_product(q - a) / len;
    if (std::fabs(h) <= margin)
      return false;
    const int side = h > 0.0 ? 1 : -1;
    if (sides != 0 && side != sides)
      return false;
    sides = side;
  }
  return sides != 0;
}

double distance_to_segment(const Point_2D& q, const Point_2D& a, const Point_2D& b)
{
  const Point_2D ab = b - a, aq = q - a;
  const double len2 = ab.dot_product(ab);
  const double t = len2 > 0.0 ? std::min(1.0, std::max(0.0, aq.dot_product(ab) / len2)) : 0.0;
  return Point_2D::distance(q, a + ab * t);
}

} // namespace

// The offset of a ring lies on its offset side and runs round the same way
// as the ring; a ring of no area (out along itself and back) turns either
// way. The areas are taken about a vertex of each ring, so that a ring far
// from the origin keeps the bits of its own size.
bool Construct_offset::keeps_turn_() const
{
  const int n = m_in.size();
  double in = 0.0, out = 0.0;
  const Point_2D o_in = m_in[0].xy(), o_out = m_out[0].xy();
  for (int i = 1; i + 1 < n; ++i)
    in += (m_in[i].xy() - o_in).cross_product(m_in[i + 1].xy() - o_in);
  for (int i = 1; i + 1 < m_out.size(); ++i)
    out += (m_out[i].xy() - o_out).cross_product(m_out[i + 1].xy() - o_out);
  return in == 0.0 || !(in * out < 0.0);
}

// Whether every point of the repaired ring of a shrinking ring lies nearer
// one edge than the distance, or within one band or join's corner swept on
// the way out, farther inside than a rounding. Each point within the
// distance of an edge, on either side of it, is swept by the edge's band or
// a join's disc under the round and square joins and the mitres cut no
// nearer than the distance, so no point of the shrunk ring lies there;
// under the others only the bands and the joins' corners are certain. Each
// of those sets is convex, so a ring whose points all lie in one of them
// encloses nothing else and holds none of the offset. A ring that is right
// reaches the distance from every edge somewhere, so it never passes for
// one.
bool Construct_offset::within_one_sweep_() const
{
  const int n = m_in.size();
  const int points = m_out.size() - 1;
  if (points < 3)
    return false;
  const double d = m_distance;
  double area = 0.0;
  const Point_2D o = m_in[0].xy();
  for (int i = 1; i + 1 < n; ++i)
    area += (m_in[i].xy() - o).cross_product(m_in[i + 1].xy() - o);
  if (!((d > 0.0) == (area < 0.0)))
    return false;
  Envelope_2D box;
  box.set_empty();
  for (int k = 0; k < points; ++k)
    box.merge(m_out[k].xy());
  const double margin =
      1e-9 * std::fabs(d) + 1e-12 * std::max({std::fabs(box.xmin), std::fabs(box.xmax),
                                              std::fabs(box.ymin), std::fabs(box.ymax)});
  const double r = std::fabs(d) - margin;
  if (!(r > 0.0))
    return false;
  const bool discs = m_join != Operator_offset::Bevel &&
                     (m_join != Operator_offset::Miter || std::fabs(m_bevel_ratio) >= 1.0);
  if (discs) {
    for (int i = 0; i < n; ++i) {
      const Point_2D a = m_in[i].xy(), b = m_in[(i + 1) % n].xy();
      // The ring's box must lie within the edge's box grown by the
      // distance: most edges fail this at once, so the check costs little
      // beside the cuts.
      if (box.xmin < std::min(a.x, b.x) - r || box.xmax > std::max(a.x, b.x) + r ||
          box.ymin < std::min(a.y, b.y) - r || box.ymax > std::max(a.y, b.y) + r)
        continue;
      bool all = true;
      for (int k = 0; all && k < points; ++k)
        all = distance_to_segment(m_out[k].xy(), a, b) < r;
      if (all)
        return true;
    }
  }
  // Under every join the bands and the joins' corners are swept whole, and
  // each is convex too.
  return any_swept_region_(
      [&](const std::vector<Point_2D>& region) {
        for (int k = 0; k < points; ++k) {
          if (!well_inside(region, m_out[k].xy(), margin))
            return false;
        }
        return true;
      },
      &box);
}

// Whether holds is true of one of the convex regions swept on the way out
// to the offset: each edge's band, and the corner each join sweeps past the
// bands of its two edges.
bool Construct_offset::any_swept_region_(
    const std::function<bool(const std::vector<Point_2D>&)>& holds, const Envelope_2D* within) const
{
  const int n = m_in.size();
  const double d = m_distance;
  const double l = std::fabs(d * m_bevel_ratio);
  // The band of p -> v and the corner at v lie within the box of p and v
  // grown by this much: a square's corners lie sqrt(2) times the distance
  // out, a mitre's cut the ratio's length out along the bisector and at
  // most the distance across it.
  const double reach = std::fabs(d) * std::sqrt(2.0) + (m_join == Operator_offset::Miter ? l : 0.0);
  std::vector<Point_2D> region;
  for (int i = 0; i < n; ++i) {
    const Point_2D p = m_in[(i - 1 + n) % n].xy(), v = m_in[i].xy(), nx = m_in[(i + 1) % n].xy();
    // Only regions that could hold the box are built, so that a large ring
    // pays for the angles of few of its vertices.
    if (within &&
        (within->xmin < std::min(p.x, v.x) - reach || within->xmax > std::max(p.x, v.x) + reach ||
         within->ymin < std::min(p.y, v.y) - reach || within->ymax > std::max(p.y, v.y) + reach))
      continue;
    const Point_2D pv = p - v, nv = nx - v;
    const double alpha = std::atan2(pv.y, pv.x), beta = std::atan2(nv.y, nv.x);
    const Point_2D a = v + Point_2D(std::cos(alpha + half_pi), std::sin(alpha + half_pi)) * d;
    // The band the edge p -> v sweeps on its way out to its offset.
    region.assign({p, v, a, p + (a - v)});
    if (holds(region))
      return true;
    if (!(d * pv.cross_product(nv) < 0.0))
      continue;
    // The corner the join sweeps past the two bands.
    const double beta1 = alpha > beta ? beta + two_pi : beta;
    const double h = (beta1 - alpha) / 2.0, bis = (alpha + beta1) / 2.0;
    const Point_2D b = v + Point_2D(std::cos(beta1 - half_pi), std::sin(beta1 - half_pi)) * d;
    region.assign({v, a});
    const double m = std::fabs(d / std::sin(h));
    if (m_join == Operator_offset::Square) {
      // The square's corners as the join puts them: past a sharp corner
      // the square across it, elsewhere the mitre.
      double t, turn;
      turn_at_corner(alpha, beta, d, t, turn);
      auto at = [&](double radius, double angle) {
        return v + Point_2D(std::cos(angle), std::sin(angle)) * radius;
      };
      if (turn < half_pi) {
        const double r = d * std::sqrt(2.0);
        const double quarter = r < 0.0 ? pi / 4.0 : 3.0 * pi / 4.0;
        region.push_back(at(r, alpha + quarter));
        region.push_back(at(r, t - quarter));
      } else {
        const double t2 = alpha > t ? t + two_pi : t;
        region.push_back(at(d / std::fabs(std::sin((t - alpha) / 2.0)), (alpha + t2) / 2.0));
      }
    }
    // A cut nearer the vertex than the offset lines' own points there is
    // the bevel.
    if (m_join == Operator_offset::Miter && !(l * m < d * d)) {
      const Point_2D tip = v + Point_2D(std::cos(bis), std::sin(bis)) * m;
      if (m <= l) {
        region.push_back(tip);
      } else {
        // The cut square to the bisector l out, where it meets a -> tip
        // and b -> tip (a and b lie d * d / m out along it).
        const double t = (l - d * d / m) / (m - d * d / m);
        region.push_back(a + (tip - a) * t);
        region.push_back(b + (tip - b) * t);
      }
    }
    region.push_back(b);
    if (holds(region))
      return true;
  }
  return false;
}

// Whether the repaired ring keeps clear of the band each edge sweeps out to
// its offset and of the corner each join sweeps past those bands: points,
// edge middles and the centre of the ring, each farther inside than a
// rounding. Such a ring lies on the offset's boundary; the second try's
// cuts can leave a sliver within those sweeps, which is none.
bool Construct_offset::clear_of_joins_() const
{
  const int n = m_in.size();
  const int points = m_out.size() - 1;
  // Checked pair by pair: past this the ring is not taken.
  if (points < 3 || static_cast<double>(n) * points > 1e7)
    return false;
  const double d = m_distance;
  const double margin = 1e-9 * std::fabs(d);
  std::vector<Point_2D> probes;
  Point_2D centre(0.0, 0.0);
  for (int k = 0; k < points; ++k) {
    probes.push_back(m_out[k].xy());
    probes.push_back((m_out[k].xy() + m_out[k + 1].xy()) * 0.5);
    centre = centre + m_out[k].xy();
  }
  probes.push_back(centre * (1.0 / points));
  auto covered = [&](const std::vector<Point_2D>& region) {
    return std::any_of(probes.begin(), probes.end(),
                       [&](const Point_2D& q) { return well_inside(region, q, margin); });
  };
  // Every point of the offset lies on the ring's offset side. Round and
  // square joins, and mitres cut no nearer than the distance, sweep at
  // least the disc of the distance round their vertex, so under them no
  // point of the offset lies nearer the ring than the distance either;
  // a bevel or a nearer cut sweeps less, and only its corner below tells.
  // The centre is left out here: that of a bent ring lies off it.
  const bool discs = m_join != Operator_offset::Bevel &&
                     (m_join != Operator_offset::Miter || std::fabs(m_bevel_ratio) >= 1.0);
  double area = 0.0;
  for (int i = 0; i < n; ++i)
    area += m_in[i].xy().cross_product(m_in[(i + 1) % n].xy());
  const bool inward = (d > 0.0) == (area < 0.0);
  for (std::size_t k = 0; k + 1 < probes.size(); ++k) {
    const Point_2D q = probes[k];
    double near = std::numeric_limits<double>::infinity();
    bool inside = false;
    for (int i = 0; i < n; ++i) {
      const Point_2D a = m_in[i].xy(), b = m_in[(i + 1) % n].xy();
      near = std::min(near, distance_to_segment(q, a, b));
      if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (b.x - a.x) * (q.y - a.y) / (b.y - a.y))
        inside = !inside;
    }
    // A rounding of the coordinates themselves counts too: far from the
    // origin it can pass the distance's.
    const double slack = margin + 1e-12 * (std::fabs(q.x) + std::fabs(q.y));
    if (near > slack && inside != inward)
      return false;
    if (discs && near < std::fabs(d) - slack)
      return false;
  }
  return !any_swept_region_(covered, nullptr);
}

bool Construct_offset::remove_bad_segs_fast_()
{
  const int n = m_out.size();
  if (n < 2)
    return false;
  for (int i = 0; i < n - 1; ++i) {
    m_out[i].next = i + 1;
    m_out[i].prev = i - 1;
  }
  m_out[n - 2].next = 0;
  m_out[0].prev = n - 2;
  m_out[n - 1].next = m_out[n - 1].prev = -1;
  m_live = n - 1;
  int at = 0;
  for (int k = 0; !m_uncut && k < n; ++k) {
    step_();
    const int flags = m_out[at].flags;
    // A point left out keeps its loop: the walk may come round to it again
    // after the ring has shrunk, and its search would fail again.
    if ((flags & Gp::bad) == 0 || (flags & Gp::left_out) != 0 ||
        (m_near_only && (flags & Gp::far_side) != 0)) {
      at = m_out[at].next;
      continue;
    }
    if (m_defer && (flags & Gp::deferred) != 0) {
      at = m_out[at].next;
      continue;
    }
    const int cut_to = delete_closed_seg_(at);
    if (cut_to >= 0) {
      at = cut_to;
      continue;
    }
    // No crossing is left to close this loop (a cut before took the
    // segments it would have closed with). A ring must stay whole; an open
    // path only loses the construction segment, not all its offset.
    if (!m_open)
      return false;
    m_out[at].flags |= Gp::left_out;
    ++m_left_out;
    at = m_out[at].next;
  }
  if (m_defer) {
    // The cuts put off come last, once the loops they would have kept
    // are gone; each is taken as it comes now.
    m_defer = false;
    for (int k = 0; k < n; ++k) {
      if ((m_out[at].flags & Gp::deferred) == 0) {
        at = m_out[at].next;
        continue;
      }
      m_out[at].flags &= ~Gp::deferred;
      const int cut_to = delete_closed_seg_(at);
      if (cut_to < 0)
        return false;
      at = cut_to;
    }
  }
  // Compact from the lowest index reachable backwards from where the walk
  // stopped.
  while (m_out[at].prev >= 0 && m_out[at].prev < at)
    at = m_out[at].prev;
  std::vector<Gp> ring;
  int c = at;
  do {
    ring.push_back(m_out[c]);
    c = m_out[c].next;
  } while (c != at && ring.size() <= static_cast<std::size_t>(n));
  m_out.clear();
  for (const Gp& g : ring)
    m_out.add(g);
  m_out.add(ring.front());
  return true;
}

// The crossing that cuts out a bad segment is the nearest one along the
// ring: the pair (u a segments back, w b segments ahead) with the fewest
// segments a + b between them, the one nearer behind first when several
// tie. Trying every pair in that order costs the square of the loop's
// length, so the pairs are found by a sweep over the segments' boxes within
// a window that doubles until the best pair found lies inside it: any pair
// nearer than that one has both its segments inside the window too.
int Construct_offset::delete_closed_seg_(int bad)
{
  // Spans up to the array's length go round a shortened ring and may cut
  // its loops the other way round; rings keep those cuts. Once an open
  // path's point has been left out, each further point left out costs a
  // whole search, so the spans count only the nodes still on the ring.
  const int n = m_left_out > 0 || m_near_only ? m_live + 1 : m_out.size();
  if (n <= 3)
    return -1;
  // a and b each run to n - 3 with a + b at most n - 2; a walk once round
  // the ring only repeats pairs already seen nearer.
  const int most = n - 3;
  // Most loops are short: their few pairs are tried in order, for less than
  // a sort costs. Past this many spans the first sweep costs little beside
  // the pairs already tried, even where a loop ends just beyond them.
  const int short_spans = std::min(most, 128);
  for (int i = 1; i <= short_spans; ++i) {
    int g = bad;
    for (int k = 0; k < i; ++k)
      g = m_out[g].next;
    int u = bad, w = g;
    for (int j = 1; j <= i; ++j) {
      u = m_out[u].prev;
      if (j > 1)
        w = m_out[w].prev;
      step_();
      Closed_pair_ pair;
      if ((m_out[u].flags & m_refused) == 0 && (m_out[w].flags & m_refused) == 0 &&
          closed_intersection_(u, w, pair.x)) {
        pair.u = u;
        pair.w = w;
        if (defers_(bad, pair))
          return bad;
        apply_closed_intersection_(pair);
        return w;
      }
    }
  }
  if (short_spans == most)
    return -1;
  std::vector<Closed_seg_>& back = m_back_segs;
  std::vector<Closed_seg_>& ahead = m_ahead_segs;
  back.clear();
  ahead.clear();
  int u = bad, w = bad, reached = 0;
  bool wrapped = false;
  // Every pair of span up to short_spans + 1 has been tried and failed.
  int settled = short_spans + 1;
  int window = 2 * settled;
  for (;;) {
    window = std::min(window, most);
    while (reached < window && !wrapped) {
      step_();
      u = m_out[u].prev;
      w = m_out[w].next;
      if (u == bad) {
        wrapped = true;
        break;
      }
      ++reached;
      push_closed_seg_(back, u, reached);
      push_closed_seg_(ahead, w, reached);
    }
    // Both segments of a pair of span up to reached + 1 lie within reached
    // steps, so the round settles those spans; once the walk can go no
    // farther it settles them all.
    const bool last = wrapped || reached >= most;
    const int upto = last ? n - 2 : reached + 1;
    Closed_pair_ best;
    find_closed_pair_(settled, upto, best);
    if (best.u >= 0) {
      if (defers_(bad, best))
        return bad;
      apply_closed_intersection_(best);
      return best.w;
    }
    if (last)
      return -1;
    settled = upto;
    window = reached * 2;
  }
}

void Construct_offset::push_closed_seg_(std::vector<Closed_seg_>& segs, int node, int steps)
{
  const Gp& p = m_out[node];
  if (p.flags & m_refused)
    return;
  const Point_2D p0 = m_out[p.prev].xy(), p1 = p.xy();
  // A segment with a NaN coordinate never crosses: every term of the
  // crossing's denominator is NaN then.
  if (std::isnan(p0.x) || std::isnan(p0.y) || std::isnan(p1.x) || std::isnan(p1.y))
    return;
  Closed_seg_ s;
  s.node = node;
  s.steps = steps;
  s.xmin = std::min(p0.x, p1.x);
  s.xmax = std::max(p0.x, p1.x);
  s.ymin = std::min(p0.y, p1.y);
  s.ymax = std::max(p0.y, p1.y);
  segs.push_back(s);
}

void Construct_offset::find_closed_pair_(int settled, int upto, Closed_pair_& best)
{
  // Both sides in order of their boxes' left sides; each segment meets the
  // other side's segments still open when it starts. Each pair whose boxes
  // meet is tried as it is met, if it comes before the best found so far,
  // so that only the best is kept: where the boxes of many segments meet,
  // their pairs would not fit in memory.
  std::vector<const Closed_seg_*>& order = m_seg_order;
  order.clear();
  for (const Closed_seg_& s : m_back_segs)
    order.push_back(&s);
  for (const Closed_seg_& s : m_ahead_segs)
    order.push_back(&s);
  const Closed_seg_* const back_end = m_back_segs.data() + m_back_segs.size();
  auto is_back = [&](const Closed_seg_* s) { return s >= m_back_segs.data() && s < back_end; };
  std::sort(order.begin(), order.end(),
            [](const Closed_seg_* l, const Closed_seg_* r) { return l->xmin < r->xmin; });
  std::vector<const Closed_seg_*>* open[2] = {&m_open_back, &m_open_ahead};
  m_open_back.clear();
  m_open_ahead.clear();
  for (const Closed_seg_* s : order) {
    const bool from_back = is_back(s);
    std::vector<const Closed_seg_*>& others = *open[from_back ? 1 : 0];
    for (std::size_t k = 0; k < others.size();) {
      // Many boxes may meet without a pair worth trying: progress is still
      // reported as the sweep goes.
      step_();
      const Closed_seg_* o = others[k];
      if (o->xmax < s->xmin) {
        others[k] = others.back();
        others.pop_back();
        continue;
      }
      ++k;
      if (o->ymax < s->ymin || s->ymax < o->ymin)
        continue;
      const Closed_seg_& b = from_back ? *s : *o;
      const Closed_seg_& a = from_back ? *o : *s;
      const int span = b.steps + a.steps;
      if (span <= settled || span > upto)
        continue;
      if (best.u >= 0 && (span > best.span || (span == best.span && b.steps > best.back_steps)))
        continue;
      Point_2D x;
      if (!closed_intersection_(b.node, a.node, x))
        continue;
      best.u = b.node;
      best.w = a.node;
      best.span = span;
      best.back_steps = b.steps;
      best.x = x;
    }
    open[from_back ? 0 : 1]->push_back(s);
  }
}

bool Construct_offset::closed_intersection_(int u, int w, Point_2D& x) const
{
  const Gp& pu = m_out[u];
  const Gp& pw = m_out[w];
  const Point_2D u0 = m_out[pu.prev].xy(), u1 = pu.xy();
  const Point_2D w0 = m_out[pw.prev].xy(), w1 = pw.xy();
  // Bounding boxes must overlap, touching included.
  if (std::max(u0.x, u1.x) < std::min(w0.x, w1.x) || std::max(w0.x, w1.x) < std::min(u0.x, u1.x) ||
      std::max(u0.y, u1.y) < std::min(w0.y, w1.y) || std::max(w0.y, w1.y) < std::min(u0.y, u1.y))
    return false;
  if (sign((u1 - u0).cross_product(w1 - w0)) == sign(m_distance))
    return false;
  bool at_ends = false;
  return find_intersection(u0, u1, w0, w1, x, at_ends) && !at_ends;
}

// Whether the cut of bad waits: on the second try of a ring, a cut that
// would keep less of the ring than it takes, and keep a bad point not yet
// cut, waits for that point's own cut.
bool Construct_offset::defers_(int bad, const Closed_pair_& pair)
{
  if (!m_defer)
    return false;
  int removed = 0;
  for (int c = m_out[pair.u].next; c != pair.w; c = m_out[c].next)
    ++removed;
  const int kept = m_live - removed;
  if (kept > removed)
    return false;
  for (int c = pair.w; c != pair.u; c = m_out[c].next) {
    if ((m_out[c].flags & (Gp::bad | Gp::deferred)) == Gp::bad) {
      m_out[bad].flags |= Gp::deferred;
      return true;
    }
  }
  return false;
}

void Construct_offset::apply_closed_intersection_(const Closed_pair_& pair)
{
  Gp& pu = m_out[pair.u];
  for (int c = pu.next; c != pair.w; c = m_out[c].next)
    --m_live;
  pu.x = pair.x.x;
  pu.y = pair.x.y;
  pu.next = pair.w;
  m_out[pair.w].prev = pair.u;
}

} // namespace Geometry
} // namespace Wexo_ostrel
