// A centred interval tree over closed intervals on the real line, answering
// which stored intervals meet a query interval or point widened by a
// tolerance. The envelope intersector keeps the x extents of its active
// envelopes in two of these while it sweeps in y.
//
// Static mode indexes every interval given during construction at once.
// Offline dynamic mode takes the intervals given during construction as a
// fixed universe, addressed by index, and then inserts and removes single
// members of it at will; the skeleton over the sorted end points is built
// once and reused.
//
// The skeleton (primary nodes) is a balanced subdivision of the distinct end
// values; each interval lives at the first primary node whose discriminant
// it contains, in that node's secondary list (static) or treap (dynamic). A
// compressed "active" tree over the primary nodes skips the nodes that hold
// nothing, so a query costs the path to its fork plus the hits.
#pragma once

#include "index/bucket_sort.h"
#include "index/index_multi_dc_list.h"
#include "index/strided_index_type_collection.h"
#include "index/treap.h"

#include "geometry/block_array.h"
#include "geometry/dynamic_array.h"
#include "geometry/envelope_1d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Interval_tree_impl {
public:
  class Interval_tree_iterator_impl;

  explicit Interval_tree_impl(bool b_offline_dynamic);
  ~Interval_tree_impl();
  Interval_tree_impl(const Interval_tree_impl&) = delete;
  Interval_tree_impl& operator=(const Interval_tree_impl&) = delete;

  // Opens construction and empties the universe.
  void start_construction();
  // Appends an interval; reversed bounds are swapped. An empty interval (a
  // NaN bound) is rejected: it has no place in the order of end points.
  void add_interval(const Envelope_1D& interval);
  void add_interval(double vmin, double vmax);
  // Static mode builds the index here.
  void end_construction();

  // Offline dynamic mode, after construction. The index must be that of an
  // interval of the universe not yet in the tree.
  void insert(int interval);
  void remove(int interval);
  // Empties the index and keeps the universe and its sorted end points.
  void reset();

  int size() const { return m_count; }
  bool is_offline_dynamic() const { return m_b_offline_dynamic; }

  std::shared_ptr<Interval_tree_iterator_impl> get_iterator() const;
  std::shared_ptr<Interval_tree_iterator_impl> get_iterator(const Envelope_1D& query,
                                                            double tolerance) const;
  std::shared_ptr<Interval_tree_iterator_impl> get_iterator(double point, double tolerance) const;

  // Debugging aid: the active tree reaches exactly 2 * size() end indices,
  // every stored interval contains its node's discriminant, and the parent
  // links agree with the child links.
  bool check_validation_() const;

private:
  friend class Interval_tree_iterator_impl;
  class Secondary_comparator;
  class Interval_tree_bucket_sort_helper;

  enum {
    p_disc_1 = 0,
    p_disc_2 = 1,
    p_secondary = 2,
    p_left = 3,
    p_right = 4,
    p_lptr = 5,
    p_rptr = 6,
    p_pptr = 7
  };
  enum { i_secondary = 0, i_left_end = 1, i_right_end = 2 };

  static bool is_left_(int end_index) { return (end_index & 1) == 0; }
  static bool is_right_(int end_index) { return (end_index & 1) != 0; }
  double get_min_(int interval) const { return (*m_intervals)[interval].vmin; }
  double get_max_(int interval) const { return (*m_intervals)[interval].vmax; }
  double get_value_(int end_index) const
  {
    const Envelope_1D& e = (*m_intervals)[end_index >> 1];
    return is_left_(end_index) ? e.vmin : e.vmax;
  }
  bool end_less_(int a, int b) const;

  int pf_(int node, int field) const { return m_primary_nodes.get_field(node, field); }
  void set_pf_(int node, int field, int value) { m_primary_nodes.set_field(node, field, value); }
  // NaN until the node's discriminant indices are set.
  double get_discriminant_(int node) const
  {
    return m_discriminants[static_cast<size_t>(m_primary_nodes.element_to_index(node))];
  }
  void set_discriminant_indices_(int node, int end_1, int end_2);
  int get_secondary_from_primary(int node) const { return pf_(node, p_secondary); }
  int get_lptr_(int node) const { return pf_(node, p_lptr); }
  int get_rptr_(int node) const { return pf_(node, p_rptr); }
  int get_pptr_(int node) const { return pf_(node, p_pptr); }

  // Secondary structures: lists in static mode, treaps in dynamic mode.
  int create_secondary_(int primary);
  int add_end_index_(int secondary, int end_index);
  int get_first_(int secondary) const;
  int get_last_(int secondary) const;
  int get_next_(int element) const;
  int get_prev_(int element) const;
  int get_current_end_index_(int element) const;
  int secondary_size_(int secondary) const;

  void reset_(bool start);
  void sort_end_indices_(Dynamic_array<int, 10>& ends);
  void build_unique_end_indices_();
  int create_primary_node_();
  int insert_interval_end_(int left_end_index);
  void insert_intervals_static_();
  void splice_out_(int node);
  bool is_needed_in_active_tree_(int node) const;

  bool m_b_offline_dynamic;
  std::unique_ptr<Block_array<Envelope_1D>> m_intervals;
  Strided_index_type_collection m_primary_nodes;
  // The discriminant of each primary node by its index, kept beside the
  // nodes so that a descent does not read the intervals at every level.
  std::vector<double> m_discriminants;
  Strided_index_type_collection m_interval_nodes;
  std::vector<int> m_interval_handles;
  std::unique_ptr<Index_multi_dc_list> m_secondary_lists;
  std::unique_ptr<Treap> m_secondary_treaps;
  Dynamic_array<int, 10> m_end_indices_unique;
  int m_count = 0;
  int m_root = -1;
  bool m_b_sort_intervals = false;
  bool m_b_constructing = false;
  bool m_b_construction_ended = false;
  Bucket_sort m_bucket_sort;
};

// Enumerates the stored intervals that meet a query, each exactly once. It
// reads the tree, which must not change between reset_iterator and the last
// next of that query, and must outlive the iterator.
class Interval_tree_impl::Interval_tree_iterator_impl {
public:
  explicit Interval_tree_iterator_impl(const Interval_tree_impl* tree);
  Interval_tree_iterator_impl(const Interval_tree_impl* tree, const Envelope_1D& query,
                              double tolerance);
  Interval_tree_iterator_impl(const Interval_tree_impl* tree, double point, double tolerance);

  // The query becomes [vmin - tolerance, vmax + tolerance]; an empty query
  // meets nothing.
  void reset_iterator(const Envelope_1D& query, double tolerance);
  void reset_iterator(double point, double tolerance);
  // Index of the next interval that meets the query, or -1 when none is left.
  int next();

private:
  enum class State { initialize, p_in, p_l, p_r, p_t, left, right, all };

  bool step_(State s);
  void scan_(int primary, bool from_first, State scan);
  void push_(State s) { m_function_stack[++m_function_index] = s; }

  const Interval_tree_impl* m_tree;
  Envelope_1D m_query;
  int m_current_primary = -1;
  int m_next_primary = -1;
  int m_fork_primary = -1;
  int m_current_end = -1;
  int m_next_end = -1;
  Dynamic_array<int, 10> m_node_stack;
  int m_function_index = -1;
  State m_function_stack[2] = {State::initialize, State::initialize};
};

} // namespace Geometry
} // namespace Wexo_ostrel
