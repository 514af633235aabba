// Small reads that the per-pair relation algorithms share: the storage of a
// multipath, its straight segments by start vertex, the quad trees of its
// accelerators, and a segment tree that is either the accelerator's or one
// built for a single call over the part of the geometry that can matter.
#pragma once

#include "model/geometry_accelerators.h"
#include "model/internal_utils.h"
#include "model/multi_path_impl.h"
#include "index/quad_tree_impl.h"

#include "geometry/line.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
namespace relate_segments {

inline const Multi_path_impl& storage_of(const Multi_path& m)
{
  return static_cast<const Multi_path_impl&>(*m.get_impl_());
}

// The segment of the path that starts at vertex v; closing segments wrap.
inline Line segment_at(const Multi_path_impl& m, int path, int v)
{
  const int end = v + 1 < m.get_path_end(path) ? v + 1 : m.get_path_start(path);
  return Line(m.get_xy(v), m.get_xy(end));
}

inline Line segment_at(const Multi_path_impl& m, int v)
{
  return segment_at(m, m.get_path_index_from_point_index(v), v);
}

// f(path, start vertex, segment) for every segment of m in order, closing
// segments included, until f returns true; whether one did.
template <class F>
bool any_segment(const Multi_path_impl& m, F&& f)
{
  for (int path = 0, pc = m.get_path_count(); path < pc; ++path) {
    const int start = m.get_path_start(path);
    for (int k = 0, n = m.get_segment_count(path); k < n; ++k)
      if (f(path, start + k, segment_at(m, path, start + k)))
        return true;
  }
  return false;
}

// Where two geometries can meet: their envelopes, each grown by t,
// intersected (empty when they are apart).
inline Envelope_2D common_window(const Geometry& a, const Geometry& b, double t)
{
  Envelope_2D ea, eb;
  a.query_envelope(ea);
  b.query_envelope(eb);
  ea.inflate(t, t);
  eb.inflate(t, t);
  if (!ea.intersect(eb))
    ea.set_empty();
  return ea;
}

inline const Quad_tree_impl* accelerator_tree(const Multi_path_impl& m, bool paths)
{
  const auto acc = m.get_accelerators_();
  if (!acc)
    return nullptr;
  return paths ? acc->get_quad_tree_for_paths() : acc->get_quad_tree();
}

// The segment tree of m: its accelerator's, or one built over the segments
// that meet the window, owned here.
class Segment_tree {
public:
  Segment_tree(const Multi_path_impl& m, const Envelope_2D& window)
  {
    m_tree = accelerator_tree(m, false);
    if (!m_tree) {
      m_owned.reset(Internal_utils::build_quad_tree(m, window));
      m_tree = m_owned.get();
    }
  }
  const Quad_tree_impl* get() const { return m_tree; }

private:
  std::unique_ptr<Quad_tree_impl> m_owned;
  const Quad_tree_impl* m_tree = nullptr;
};

// The closest point of the segment to p lies within t of it.
inline bool near_segment(const Line& s, const Point_2D& p, double t)
{
  Point_2D c;
  s.query_coord_2D(s.get_closest_coordinate(p, false), c);
  const double dx = c.x - p.x, dy = c.y - p.y;
  return dx * dx + dy * dy <= t * t;
}

// Whether p lies within t of a segment that the tree offers for it.
inline bool near_tree_segments(const Multi_path_impl& m,
                               Quad_tree_impl::Quad_tree_iterator_impl& it, const Point_2D& p,
                               double t)
{
  it.reset_iterator(Envelope_2D(p.x, p.y, p.x, p.y), t);
  for (int h = it.next(); h != -1; h = it.next())
    if (near_segment(segment_at(m, it.get_quad_tree()->get_element(h)), p, t))
      return true;
  return false;
}

// f(index, meets) for the points of m in order, meets telling whether the
// point lies within t of l, until f returns true. The segments are queried
// through l's trees, or a tree over those that meet the common window.
template <class F>
void visit_points_near(const Multi_path& l, const Multi_point& m, double t, F&& f)
{
  const Envelope_2D window = common_window(l, m, t);
  const int n = m.get_point_count();
  if (window.is_empty()) {
    for (int i = 0; i < n; ++i)
      if (f(i, false))
        return;
    return;
  }
  const Multi_path_impl& s = storage_of(l);
  const Segment_tree tree(s, window);
  const Quad_tree_impl* paths = accelerator_tree(s, true);
  auto it = tree.get()->get_iterator();
  for (int i = 0; i < n; ++i) {
    const Point_2D p = m.get_xy(i);
    const bool meets = window.contains(p) &&
                       (!paths || paths->has_data(Envelope_2D(p.x, p.y, p.x, p.y), t)) &&
                       near_tree_segments(s, *it, p, t);
    if (f(i, meets))
      return;
  }
}

} // namespace relate_segments
} // namespace Geometry
} // namespace Wexo_ostrel
