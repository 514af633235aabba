// The order of edges along an upward sweep line, as the comparator of the
// treap that holds them, and the order of a point against those edges. An
// edge is the segment from a vertex of an edit shape to the next one, known
// by its start vertex. While it orders two edges the comparator notices when
// they cross, touch or coincide within the tolerance: it raises its
// intersection flag, records the pair, and from then on answers -1 so that
// the treap operation under way ends quickly and the owner can react.
//
// Straight edges only: a curved edge raises the not-implemented exception.
#pragma once

#include "topology/non_simple_result.h"
#include "index/treap.h"

#include "geometry/line.h"

#include <deque>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Edit_shape;

class Sweep_comparator : public Treap::Comparator {
public:
  // is_simple: coincident edges are reported (reason 5) and the pair of
  // every contact is kept.
  Sweep_comparator(const Edit_shape* shape, double tolerance, bool is_simple);

  int compare(const Treap& treap, int element, int node) override;
  // The ordering of two edges, cache keys and start vertices given apart.
  int compare_segments(int left_element, int left_vertex, int right_element, int right_vertex);

  void on_delete(int element) override { try_delete_cached_edge_(element); }
  void on_set(int element) override { try_delete_cached_edge_(element); }
  void on_end_search(int element) override { try_delete_cached_edge_(element); }
  void on_add_unique_element_failed(int element) override { try_delete_cached_edge_(element); }

  void set_sweep_point(double x, double y);
  bool intersection_detected() const { return m_b_intersection_detected; }
  void clear_intersection_flag() { m_b_intersection_detected = false; }
  const Non_simple_result& get_non_simple_result() const { return m_non_simple_result; }
  int get_current_node() const { return m_current_node; }
  // Edges whose lines are kept: those of the treap and the last few compared.
  int get_cache_size() const { return static_cast<int>(m_buffer.size() - m_recycled.size()); }

protected:
  struct Simple_edge {
    int m_value = -1;
    Line m_line;
    double m_x_min = 0;
    double m_x_max = 0;
    double m_dx_dy = 55555555.0;
    double m_band = 0; // where a closer look starts, along the sweep line
    bool m_b_horizontal = false;
  };

  int m_current_node = -1;

private:
  Simple_edge* try_get_cached_edge_(int element);
  Simple_edge* try_create_cached_edge_(int element);
  void try_delete_cached_edge_(int element);
  void init_simple_edge_(Simple_edge& edge, int vertex) const;
  Simple_edge& load_(int element, int vertex, int& last_vertex);
  int report_intersection_();
  int report_coincidence_();
  int compare_non_horizontal_(const Simple_edge& l, const Simple_edge& r);
  int compare_non_horizontal_end_(const Simple_edge& l, const Simple_edge& r, bool lower);
  int compare_horizontal_1_(const Line& h, const Line& n);
  int compare_horizontal_2_(const Line& l, const Line& r);

  const Edit_shape* m_shape;
  // An edge's line is worked out once while it is in the treap, which
  // tells the comparator when it leaves. Found by the handle of the start
  // vertex (handles are dense, and the sweeps add vertices but remove
  // none); the deque keeps the records in place as it grows.
  std::deque<Simple_edge> m_buffer;
  std::vector<Simple_edge*> m_cache;
  std::vector<Simple_edge*> m_recycled;
  int m_last_left_vertex = -1;
  int m_last_right_vertex = -1;
  Non_simple_result m_non_simple_result;
  double m_tolerance;
  double m_sweep_x = 0;
  double m_sweep_y = 0;
  bool m_b_is_simple;
  bool m_b_intersection_detected = false;
};

// Compares a query point with the edges of the sweep structure.
class Sweep_moniker_comparator : public Treap::Moniker_comparator {
public:
  Sweep_moniker_comparator(const Edit_shape* shape, double tolerance);
  int compare(const Treap& treap, int node) override;
  // -1 when the point lies left of the edge from vertex, 1 right, 0 on it.
  int compare_vertex_(const Treap& treap, int node, int vertex);

  void set_point(const Point_2D& p) { m_point = p; }
  bool is_found() const { return m_b_found; }
  int get_found_node() const { return m_found_node; }
  void reset_found()
  {
    m_b_found = false;
    m_found_node = -1;
    m_best_distance = 1.7976931348623157e308;
  }

private:
  const Edit_shape* m_shape;
  Line m_line;
  Point_2D m_point;
  double m_tolerance;
  double m_best_distance = 1.7976931348623157e308;
  int m_found_node = -1;
  bool m_b_found = false;
};

} // namespace Geometry
} // namespace Wexo_ostrel
