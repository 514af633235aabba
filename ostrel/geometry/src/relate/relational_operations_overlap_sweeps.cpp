// How far two linear paths lie on each other, segment by segment: each
// segment of the walked path gathers its shared stretches with the other
// path's segments as overlap events, sorts them along itself and sweeps
// them for gaps longer than the tolerance. Within, equals and overlaps of
// lines, and the dimension of a line-line intersection, are read from that.
#include "relate/relational_operations.h"

#include "relate/relate_segment_access.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

using namespace relate_segments;

namespace {

// The segments of the other path that can meet a walked segment, and how
// one of them meets it: the count of meetings and, for a shared stretch,
// the parameters of its two ends on both, in the walked segment's order.
class Candidates {
public:
  Candidates(const Multi_path_impl& other, const Envelope_2D& window, double t)
      : m_other(other), m_window(window), m_tree(other, window),
        m_paths(accelerator_tree(other, true)), m_iterator(m_tree.get()->get_iterator()), m_t(t)
  {
  }

  // Starts the candidates of s; false when nothing of the other path can
  // come near it.
  bool start(const Line& s)
  {
    Envelope_2D es;
    s.query_envelope(es);
    if (!es.is_intersecting(m_window) || (m_paths && !m_paths->has_data(es, m_t)))
      return false;
    m_iterator->reset_iterator(s, m_t);
    return true;
  }
  // The start vertex of the next candidate, -1 at the end.
  int next()
  {
    const int h = m_iterator->next();
    return h == -1 ? -1 : m_tree.get()->get_element(h);
  }
  int meet(const Line& s, int vertex)
  {
    const int met = s.intersect_(segment_at(m_other, vertex), nullptr, &pa, &pb, m_t);
    if (met == 2 && pa[0] > pa[1]) {
      std::swap(pa[0], pa[1]);
      std::swap(pb[0], pb[1]);
    }
    return met;
  }
  int path_of(int vertex) const { return m_other.get_path_index_from_point_index(vertex); }

  std::vector<double> pa = std::vector<double>(2), pb = std::vector<double>(2);

private:
  const Multi_path_impl& m_other;
  Envelope_2D m_window;
  Segment_tree m_tree;
  const Quad_tree_impl* m_paths;
  std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl> m_iterator;
  double m_t;
};

} // namespace

int Relational_operations::compare_overlap_events_(int i, int j) const
{
  const Overlap_event& a = m_overlap_events[i];
  const Overlap_event& b = m_overlap_events[j];
  if (a.path_a != b.path_a)
    return a.path_a < b.path_a ? -1 : 1;
  if (a.vertex_a != b.vertex_a)
    return a.vertex_a < b.vertex_a ? -1 : 1;
  if (a.t_a_from != b.t_a_from)
    return a.t_a_from < b.t_a_from ? -1 : 1;
  if (a.t_a_to != b.t_a_to)
    return a.t_a_to < b.t_a_to ? -1 : 1;
  return a.vertex_b < b.vertex_b ? -1 : 1;
}

bool Relational_operations::linear_path_within_linear_path_(const Multi_path& a,
                                                            const Multi_path& b, double t,
                                                            bool same_direction)
{
  const Envelope_2D window = common_window(a, b, t);
  if (window.is_empty())
    return a.get_segment_count() == 0;
  const Multi_path_impl& sa = storage_of(a);
  Candidates candidates(storage_of(b), window, t);
  const std::vector<double>&pa = candidates.pa, &pb = candidates.pb;
  Relational_operations ops;
  std::vector<int> order;
  order.reserve(20);
  for (int path = 0, pc = sa.get_path_count(); path < pc; ++path) {
    const int start = sa.get_path_start(path);
    for (int k = 0, n = sa.get_segment_count(path); k < n; ++k) {
      const Line s = segment_at(sa, path, start + k);
      if (!candidates.start(s))
        return false;
      const double length = s.calculate_length_2D();
      ops.m_overlap_events.clear();
      order.clear();
      bool covered = false, touched = false;
      for (int vb = candidates.next(); vb != -1 && !covered; vb = candidates.next()) {
        const int met = candidates.meet(s, vb);
        touched = touched || met > 0;
        if (met != 2 || (same_direction && pb[0] > pb[1]))
          continue;
        if (t >= length * pa[0] && t >= length * (1.0 - pa[1])) {
          covered = true;
          break;
        }
        order.push_back(ops.m_overlap_events.size());
        ops.m_overlap_events.add(
            {start + k, path, pa[0], pa[1], vb, candidates.path_of(vb), pb[0], pb[1]});
      }
      // A segment no longer than the tolerance lies on b when it meets it.
      if (covered || (length <= t && touched))
        continue;
      if (order.empty())
        return false;
      std::sort(order.begin(), order.end(), Overlap_comparer{&ops});
      double reached = 0.0;
      for (const int e : order) {
        const Overlap_event& ev = ops.m_overlap_events[e];
        if (reached > ev.t_a_from && reached > ev.t_a_to)
          continue;
        if (length * (ev.t_a_from - reached) > t)
          return false;
        reached = ev.t_a_to;
        if (length * (1.0 - ev.t_a_to) <= t || ev.t_a_to == 1.0) {
          covered = true;
          break;
        }
      }
      if (!covered && length * (1.0 - reached) > t)
        return false;
    }
  }
  return true;
}

bool Relational_operations::linear_path_equals_linear_path_(const Multi_path& a,
                                                            const Multi_path& b, double t,
                                                            bool same_direction)
{
  return linear_path_within_linear_path_(a, b, t, same_direction) &&
         linear_path_within_linear_path_(b, a, t, same_direction);
}

bool Relational_operations::linear_path_overlaps_linear_path_(const Multi_path& a,
                                                              const Multi_path& b, double t)
{
  if (linear_path_intersects_linear_path_max_dim_(a, b, t, nullptr) < 1)
    return false;
  Envelope_2D ea, eb;
  a.query_envelope(ea);
  b.query_envelope(eb);
  const bool a_out = interior_env_exterior_env_(ea, eb, t);
  const bool b_out = interior_env_exterior_env_(eb, ea, t);
  if (a_out && b_out)
    return true;
  if (a_out)
    return !linear_path_within_linear_path_(b, a, t, false);
  if (b_out)
    return !linear_path_within_linear_path_(a, b, t, false);
  if (linear_path_within_linear_path_(a, b, t, false))
    return false;
  return !linear_path_within_linear_path_(b, a, t, false);
}

int Relational_operations::linear_path_intersects_linear_path_max_dim_(const Multi_path& a,
                                                                       const Multi_path& b,
                                                                       double t,
                                                                       std::vector<double>* points)
{
  const bool walk_a = a.get_segment_count() <= b.get_segment_count();
  const Multi_path& walked = walk_a ? a : b;
  const Multi_path& indexed = walk_a ? b : a;
  const Envelope_2D window = common_window(a, b, t);
  if (window.is_empty())
    return -1;
  const Multi_path_impl& sw = storage_of(walked);
  Candidates candidates(storage_of(indexed), window, t);
  const std::vector<double>&pa = candidates.pa, &pb = candidates.pb;
  Relational_operations ops;
  std::vector<int> order;
  order.reserve(20);
  int answer = -1;
  for (int path = 0, pc = sw.get_path_count(); path < pc; ++path) {
    const int start = sw.get_path_start(path);
    // The length of the shared stretch that runs on into this segment.
    double joined = 0.0;
    for (int k = 0, n = sw.get_segment_count(path); k < n; ++k) {
      const Line s = segment_at(sw, path, start + k);
      const double length = s.calculate_length_2D();
      ops.m_overlap_events.clear();
      order.clear();
      if (candidates.start(s)) {
        for (int vb = candidates.next(); vb != -1; vb = candidates.next()) {
          const int met = candidates.meet(s, vb);
          if (met == 0)
            continue;
          if (points) {
            Point_2D p;
            s.query_coord_2D(pa[0], p);
            points->push_back(p.x);
            points->push_back(p.y);
          }
          answer = std::max(answer, 0);
          if (met == 1)
            continue;
          if (length * (pa[1] - pa[0]) > t)
            return 1;
          order.push_back(ops.m_overlap_events.size());
          ops.m_overlap_events.add(
              {start + k, path, pa[0], pa[1], vb, candidates.path_of(vb), pb[0], pb[1]});
        }
      }
      double reached = 0.0;
      if (!order.empty()) {
        std::sort(order.begin(), order.end(), Overlap_comparer{&ops});
        for (const int e : order) {
          const Overlap_event& ev = ops.m_overlap_events[e];
          if (reached > ev.t_a_from && reached > ev.t_a_to)
            continue;
          if (length * (ev.t_a_from - reached) > t) {
            joined = length * (ev.t_a_to - ev.t_a_from);
          } else {
            // Only what this event adds beyond the reach so far: stretches of
            // coinciding segments of the other path must not count twice.
            joined += length * (ev.t_a_to - std::max(ev.t_a_from, reached));
            if (joined > t)
              return 1;
          }
          reached = std::max(reached, ev.t_a_to);
          if (ev.t_a_to == 1.0)
            break;
        }
      }
      if (length * (1.0 - reached) > t)
        joined = 0.0;
    }
  }
  return answer;
}

} // namespace Geometry
} // namespace Wexo_ostrel
