// Small reads that the per-pair relation algorithms share: the storage of a
// multipath, its straight segments by start vertex, the quad trees of its
// accelerators, and a segment tree that is either the accelerator's or one
// built for a single call over the part of the geometry that can matter.
#pragma once

#include "geometry_accelerators.h"
#include "internal_utils.h"
#include "multi_path_impl.h"
#include "quad_tree_impl.h"

#include "geometry/line.h"
#include "geometry/multi_path.h"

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

}  // namespace relate_segments
}  // namespace Geometry
}  // namespace Wexo_ostrel
