// Contact tests are made with exact orientation signs, so that a chord
// grazing a vertex is refused however small the gap it would close.
#include "generalize_ring_guard.h"

#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Whether q, known to lie on the line through p0 and p1, lies strictly
// between them.
bool strictly_between(const Point_2D& q, const Point_2D& p0, const Point_2D& p1)
{
  if (q == p0 || q == p1)
    return false;
  if (p0.x != p1.x)
    return q.x > std::min(p0.x, p1.x) && q.x < std::max(p0.x, p1.x);
  return q.y > std::min(p0.y, p1.y) && q.y < std::max(p0.y, p1.y);
}

// Whether the segment p0 p1 without its end points meets the closed
// segment q0 q1.
bool open_segment_meets(const Point_2D& p0, const Point_2D& p1, const Point_2D& q0,
                        const Point_2D& q1)
{
  if (p0 == p1)
    return false;
  const int o0 = Point_2D::orientation_robust(p0, p1, q0);
  const int o1 = Point_2D::orientation_robust(p0, p1, q1);
  if (o0 == o1 && o0 != 0)
    return false;
  if (o0 == 0 && o1 == 0) {
    // On one line: an overlap longer than a point meets the interior.
    const bool by_x = p0.x != p1.x;
    const double plo = by_x ? std::min(p0.x, p1.x) : std::min(p0.y, p1.y);
    const double phi = by_x ? std::max(p0.x, p1.x) : std::max(p0.y, p1.y);
    const double qlo = by_x ? std::min(q0.x, q1.x) : std::min(q0.y, q1.y);
    const double qhi = by_x ? std::max(q0.x, q1.x) : std::max(q0.y, q1.y);
    if (std::min(phi, qhi) > std::max(plo, qlo))
      return true;
  }
  if ((o0 == 0 && strictly_between(q0, p0, p1)) || (o1 == 0 && strictly_between(q1, p0, p1)))
    return true;
  if (o0 == 0 || o1 == 0)
    return false;
  // q0 and q1 on opposite sides: the segments cross unless p0 or p1 is on
  // q's side, which is contact at an end of p.
  const int o2 = Point_2D::orientation_robust(q0, q1, p0);
  const int o3 = Point_2D::orientation_robust(q0, q1, p1);
  return o2 * o3 < 0;
}

bool on_closed_segment(const Point_2D& p, const Point_2D& u, const Point_2D& v)
{
  return Point_2D::orientation_robust(u, v, p) == 0 && p.x >= std::min(u.x, v.x) &&
         p.x <= std::max(u.x, v.x) && p.y >= std::min(u.y, v.y) && p.y <= std::max(u.y, v.y);
}

constexpr int run_shift = 4;

} // namespace

template <class Hit>
bool Generalize_ring_guard::any_near_(const Envelope_2D& box, Hit&& hit) const
{
  const int n = static_cast<int>(m_path_of.size());
  const int runs = static_cast<int>(m_run_box.size());
  for (int g = 0; g < static_cast<int>(m_group_box.size()); ++g) {
    if (!m_group_box[g].is_intersecting(box))
      continue;
    for (int r = g << run_shift, r_end = std::min(runs, (g + 1) << run_shift); r < r_end; ++r) {
      if (!m_run_box[r].is_intersecting(box))
        continue;
      for (int e = r << run_shift, e_end = std::min(n, (r + 1) << run_shift); e < e_end; ++e)
        if (m_edge_box[e].is_intersecting(box) && hit(e))
          return true;
      for (int c = m_run_chords[r]; c != -1; c = m_chord_next[c])
        if (hit(n + c))
          return true;
    }
  }
  return false;
}

void Generalize_ring_guard::reset(const Multi_path& rings, const Point_2D* xy)
{
  m_xy = xy;
  const int paths = rings.get_path_count();
  const int n = rings.get_point_count();
  m_path_of.assign(static_cast<std::size_t>(n), 0);
  m_first.assign(static_cast<std::size_t>(paths), 0);
  m_last.assign(static_cast<std::size_t>(paths), 0);
  m_chords.clear();
  m_chord_next.clear();
  for (int p = 0; p < paths; ++p) {
    m_first[p] = rings.get_path_start(p);
    m_last[p] = rings.get_path_end(p) - 1;
    std::fill(m_path_of.begin() + m_first[p], m_path_of.begin() + m_last[p] + 1, p);
  }
  const int runs = (n + (1 << run_shift) - 1) >> run_shift;
  m_edge_box.resize(static_cast<std::size_t>(n));
  m_run_box.assign(static_cast<std::size_t>(runs), Envelope_2D());
  m_group_box.assign(static_cast<std::size_t>((runs + (1 << run_shift) - 1) >> run_shift),
                     Envelope_2D());
  m_run_chords.assign(static_cast<std::size_t>(runs), -1);
  for (auto& b : m_run_box)
    b.set_empty();
  for (auto& b : m_group_box)
    b.set_empty();
  for (int v = 0; v < n; ++v) {
    Envelope_2D& box = m_edge_box[v];
    box.set_empty();
    box.merge(xy[v]);
    box.merge(xy[next_(v)]);
    m_run_box[v >> run_shift].merge(box);
  }
  for (int r = 0; r < runs; ++r)
    m_group_box[r >> run_shift].merge(m_run_box[r]);
}

bool Generalize_ring_guard::in_run_(int path, int a, int b, int edge) const
{
  if (m_path_of[edge] != path)
    return false;
  return a < b ? edge >= a && edge < b : edge >= a;
}

bool Generalize_ring_guard::keeps_apart(int path, int a, int b)
{
  if (b == next_(a))
    return true;
  const int n = static_cast<int>(m_path_of.size());
  const Point_2D p0 = m_xy[a], p1 = m_xy[b];
  Envelope_2D box;
  box.set_empty();
  box.merge(p0);
  box.merge(p1);
  const bool meets = any_near_(box, [&](int e) {
    if (e < n)
      return !in_run_(path, a, b, e) && open_segment_meets(p0, p1, m_xy[e], m_xy[next_(e)]);
    const Chord& c = m_chords[static_cast<std::size_t>(e - n)];
    // A ring reduced to two vertices is written as a flat ring: its second
    // chord lies on its first. (Such rings do not come here: they are
    // generalized without the guard.)
    return !(c.path == path && c.a == b && c.b == a) &&
           open_segment_meets(p0, p1, m_xy[c.a], m_xy[c.b]);
  });
  if (meets)
    return false;
  if (m_first.size() < 2)
    return true;

  for (int v = a; v != b; v = next_(v))
    box.merge(m_xy[v]);
  return !any_near_(box, [&](int e) {
    if (e >= n || m_path_of[e] == path)
      return false;
    const Point_2D q = m_xy[e];
    return box.contains(q) && vertex_in_removed_area_(q, a, b);
  });
}

bool Generalize_ring_guard::vertex_in_removed_area_(const Point_2D& p, int a, int b) const
{
  if (p == m_xy[a] || p == m_xy[b])
    return false;
  // A vertex on the run loses its contact with the ring; one inside the
  // area between run and chord ends up on the other side of it.
  int winding = 0;
  int v = a;
  do {
    const int w = v == b ? a : next_(v);
    const Point_2D u = m_xy[v], t = m_xy[w];
    if (v != b && on_closed_segment(p, u, t))
      return true;
    if (u.y <= p.y) {
      if (t.y > p.y && Point_2D::orientation_robust(u, t, p) > 0)
        ++winding;
    } else if (t.y <= p.y && Point_2D::orientation_robust(u, t, p) < 0) {
      --winding;
    }
    v = w;
  } while (v != a);
  return winding != 0;
}

void Generalize_ring_guard::accept(int path, int a, int b)
{
  if (b == next_(a))
    return;
  Envelope_2D box;
  box.set_empty();
  box.merge(m_xy[a]);
  box.merge(m_xy[b]);
  const int run = a >> run_shift;
  m_run_box[run].merge(box);
  m_group_box[run >> run_shift].merge(box);
  m_chord_next.push_back(m_run_chords[run]);
  m_run_chords[run] = static_cast<int>(m_chords.size());
  m_chords.push_back(Chord{path, a, b});
}

} // namespace Geometry
} // namespace Wexo_ostrel
