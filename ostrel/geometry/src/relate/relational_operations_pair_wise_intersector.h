// The close pairs of two multipaths, one pair per call of next, so that a
// relation can stop at the first pair that decides it. Pairs are of paths
// (by their envelopes) or of segments (elements are start vertices). An
// accelerated operand's quad tree is queried with the other operand's paths
// or segments, which costs nothing to set up; otherwise a red-blue envelope
// sweep over both finds the pairs.
#pragma once

#include "relate/relational_operations.h"

#include "index/envelope_2d_intersector_impl.h"
#include "index/quad_tree_impl.h"

#include "geometry/envelope_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path_impl;

class Relational_operations::Pair_wise_intersector {
public:
  Pair_wise_intersector(const Multi_path_impl* red, const Multi_path_impl* blue, double tolerance,
                        bool by_paths);
  Pair_wise_intersector(const Pair_wise_intersector&) = delete;
  Pair_wise_intersector& operator=(const Pair_wise_intersector&) = delete;

  // True when a new pair is ready; false once the walk is exhausted, and on
  // every later call.
  bool next();
  int get_red_element() const;
  int get_blue_element() const;
  // The envelopes of the current pair's paths; Invalid_call_exception when
  // pairing segments.
  const Envelope_2D& get_red_envelope() const;
  const Envelope_2D& get_blue_envelope() const;

private:
  // The walk over the quad tree of one side: each step says whether to go
  // on stepping before a pair is ready (or the walk is done).
  bool next_path_();
  bool next_segment_();
  bool iterate_();
  // The walked side's element of the current pair.
  int walked_element_() const;

  const Multi_path_impl* m_red;
  const Multi_path_impl* m_blue;
  bool m_by_paths;
  bool m_use_quad_tree = false;
  bool m_done = false;
  bool m_quad_tree_is_red = false;
  double m_tolerance;
  // Paths mode: the walked path, counted down from the path count.
  int m_path_index = -1;
  // Segments mode: the walked path and its next segment.
  int m_segment_path = -1;
  int m_next_segment = 0;
  int m_segment_vertex = -1;
  int m_current_element = -1;
  Envelope_2D m_query_envelope;
  const Quad_tree_impl* m_quad_tree = nullptr;
  std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl> m_quad_tree_iterator;
  bool (Pair_wise_intersector::*m_state)() = nullptr;
  std::unique_ptr<Envelope_2D_intersector_impl> m_intersector;
};

} // namespace Geometry
} // namespace Wexo_ostrel
