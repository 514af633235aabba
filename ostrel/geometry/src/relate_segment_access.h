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
