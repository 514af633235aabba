// Construction, insertion and removal of the interval tree, and its query
// iterator.
#include "index/interval_tree_impl.h"

#include "geometry/geometry_exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// Lists the stored intervals that meet a query by walking a tree of discriminants. Interval i is
// handled as end indices 2i (left) and 2i + 1 (right), both kept in the secondary of one primary
// node whose discriminant it contains. The static mode places all intervals when construction
// ends; the dynamic mode sorts the ends at the first insert and then places or removes intervals
// singly. Insertion descends the skeleton links p_left and p_right and repairs the shorter active
// tree p_lptr and p_rptr, which removal prunes and the iterator follows.
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();
constexpr int interval_block_size = 32768;
} // namespace

// Orders the end indices of one treap by value; at equal values left ends
// come first. Unordered values sort after, so a treap never loops on them.
class Interval_tree_impl::Secondary_comparator final : public Treap::Comparator {
public:
  explicit Secondary_comparator(const Interval_tree_impl* tree) : m_tree(tree) {}
  int compare(const Treap& treap, int e, int node) override
  {
    int f = treap.get_element(node);
    double ve = m_tree->get_value_(e);
    double vf = m_tree->get_value_(f);
    if (ve < vf)
      return -1;
    if (!(ve == vf))
      return 1;
    bool le = is_left_(e), lf = is_left_(f);
    if (le && !lf)
      return -1;
    if (!le && lf)
      return 1;
    // Ends on the same side with equal values tie even when they belong to different intervals.
    // remove works from stored element handles, so it never has to tell them apart.
    return 0;
  }

private:
  const Interval_tree_impl* m_tree;
};

// Gives Bucket_sort a numeric key per end index and an exact order within a sub-range. The key
// alone cannot put a left end before a right end of equal value; that rule enters through
// end_less_.
class Interval_tree_impl::Interval_tree_bucket_sort_helper final : public Bucket_sort::Sorter {
public:
  explicit Interval_tree_bucket_sort_helper(const Interval_tree_impl* tree) : m_tree(tree) {}
  double get_value(int end_index) const override { return m_tree->get_value_(end_index); }
  void user_sort(int begin, int end, Dynamic_array<int, 10>& indices) override
  {
    const Interval_tree_impl* tree = m_tree;
    std::sort(indices.data() + begin, indices.data() + end,
              [tree](int a, int b) { return tree->end_less_(a, b); });
  }

private:
  const Interval_tree_impl* m_tree;
};

// p_pptr is field 7, so the 7-field static nodes have no parent link. Code that runs in both modes
// must test the mode before touching it.
Interval_tree_impl::Interval_tree_impl(bool b_offline_dynamic)
    : m_b_offline_dynamic(b_offline_dynamic), m_primary_nodes(b_offline_dynamic ? 8 : 7),
      m_interval_nodes(3)
{
}

Interval_tree_impl::~Interval_tree_impl() = default;

// A strict order, as std::sort requires; it holds only because add_interval keeps NaN bounds out.
bool Interval_tree_impl::end_less_(int a, int b) const
{
  double va = get_value_(a), vb = get_value_(b);
  if (va < vb)
    return true;
  return va == vb && is_left_(a) && is_right_(b);
}

// Ends valued 2 and 5 give 3.5. Equal ends return the value itself, since 1e308 + 1e308 would
// overflow to infinity and halving would not bring it back. p_disc_1 also marks the node as done:
// insertion sets a discriminant only while that field is -1.
void Interval_tree_impl::set_discriminant_indices_(int node, int end_1, int end_2)
{
  set_pf_(node, p_disc_1, end_1);
  set_pf_(node, p_disc_2, end_2);
  double a = get_value_(end_1);
  double b = get_value_(end_2);
  m_discriminants[static_cast<size_t>(m_primary_nodes.element_to_index(node))] =
      a == b ? a : (a + b) * 0.5;
}

void Interval_tree_impl::start_construction()
{
  reset_(true);
}

void Interval_tree_impl::add_interval(const Envelope_1D& interval)
{
  if (!m_b_constructing)
    throw_invalid_call_exception("");
  Envelope_1D e = interval;
  e.normalize();
  if (e.is_empty())
    throw_invalid_argument_exception("an empty interval cannot be indexed");
  // The position in this array is the index that insert, remove and the iterator's next use.
  m_intervals->add(e);
}

void Interval_tree_impl::add_interval(double vmin, double vmax)
{
  add_interval(Envelope_1D{vmin, vmax});
}

void Interval_tree_impl::end_construction()
{
  if (!m_b_constructing)
    throw_invalid_call_exception("");
  m_b_constructing = false;
  m_b_construction_ended = true;
  if (!m_b_offline_dynamic) {
    insert_intervals_static_();
    m_count = m_intervals->size();
  }
}

// With start false only the index is emptied. m_interval_handles is left stale on purpose of
// neither mode: it is ignored while m_root is -1, and the next first insert refills it.
void Interval_tree_impl::reset_(bool start)
{
  if (start) {
    m_b_sort_intervals = true;
    m_b_constructing = true;
    m_b_construction_ended = false;
    m_end_indices_unique.clear();
    if (m_intervals)
      m_intervals->resize(0);
    else
      m_intervals = std::make_unique<Block_array<Envelope_1D>>(interval_block_size);
  }
  // A reset keeps the sort flag: a tree reset before its first insertion has
  // not sorted its end points yet and must still do so.
  if (m_b_offline_dynamic) {
    if (!m_secondary_treaps) {
      m_secondary_treaps = std::make_unique<Treap>();
      // The comparator is installed only here, when the treaps are created; later resets clear the
      // same Treap object.
      m_secondary_treaps->set_comparator(std::make_shared<Secondary_comparator>(this));
    } else {
      m_secondary_treaps->clear();
    }
  } else {
    if (!m_secondary_lists)
      m_secondary_lists = std::make_unique<Index_multi_dc_list>();
    else
      m_secondary_lists->clear();
  }
  m_interval_nodes.delete_all(false);
  // The skeleton goes too and is regrown by later descents from the same sorted end values.
  m_primary_nodes.delete_all(false);
  m_root = -1;
  m_count = 0;
}

// Intervals [1, 3] and [3, 5] have ends 0 to 3 with values 1, 3, 3, 5 and come out as 0, 2, 1, 3:
// at value 3 the left end goes first.
void Interval_tree_impl::sort_end_indices_(Dynamic_array<int, 10>& ends)
{
  const int n = m_intervals->size();
  ends.resize(2 * n);
  for (int i = 0; i < 2 * n; ++i)
    ends[i] = i;
  Interval_tree_bucket_sort_helper helper(this);
  m_bucket_sort.sort(ends, 0, 2 * n, helper);
}

void Interval_tree_impl::build_unique_end_indices_()
{
  Dynamic_array<int, 10> sorted;
  sort_end_indices_(sorted);
  m_end_indices_unique.clear();
  if (m_end_indices_unique.capacity() < sorted.size())
    m_end_indices_unique.set_capacity(sorted.size());
  // NaN equals nothing, so the first value is kept without a special case. Sorted ends 0, 2, 1, 3
  // with values 1, 3, 3, 5 leave 0, 2, 3.
  double prev = nan_;
  for (int k = 0; k < sorted.size(); ++k) {
    double v = get_value_(sorted[k]);
    if (!(v == prev)) {
      m_end_indices_unique.add(sorted[k]);
      prev = v;
    }
  }
}

int Interval_tree_impl::create_primary_node_()
{
  int node = m_primary_nodes.new_element();
  const auto index = static_cast<size_t>(m_primary_nodes.element_to_index(node));
  if (m_discriminants.size() <= index)
    m_discriminants.resize(index + 1);
  // m_discriminants is not shortened by a reset, so the slot may still hold the value of an
  // earlier node.
  m_discriminants[index] = nan_;
  return node;
}

// The primary node is stored as the secondary's data; remove reads it back from the treap to find
// the node to prune.
int Interval_tree_impl::create_secondary_(int primary)
{
  return m_b_offline_dynamic ? m_secondary_treaps->create_treap(primary)
                             : m_secondary_lists->create_list(primary);
}

int Interval_tree_impl::add_end_index_(int secondary, int end_index)
{
  return m_b_offline_dynamic ? m_secondary_treaps->add_element(end_index, secondary)
                             : m_secondary_lists->add_element(secondary, end_index);
}

int Interval_tree_impl::get_first_(int secondary) const
{
  return m_b_offline_dynamic ? m_secondary_treaps->get_first(secondary)
                             : m_secondary_lists->get_first(secondary);
}

int Interval_tree_impl::get_last_(int secondary) const
{
  return m_b_offline_dynamic ? m_secondary_treaps->get_last(secondary)
                             : m_secondary_lists->get_last(secondary);
}

int Interval_tree_impl::get_next_(int element) const
{
  return m_b_offline_dynamic ? m_secondary_treaps->get_next(element)
                             : m_secondary_lists->get_next(element);
}

int Interval_tree_impl::get_prev_(int element) const
{
  return m_b_offline_dynamic ? m_secondary_treaps->get_prev(element)
                             : m_secondary_lists->get_prev(element);
}

int Interval_tree_impl::get_current_end_index_(int element) const
{
  return m_b_offline_dynamic ? m_secondary_treaps->get_element(element)
                             : m_secondary_lists->get_data(element);
}

int Interval_tree_impl::secondary_size_(int secondary) const
{
  return m_b_offline_dynamic ? m_secondary_treaps->size(secondary)
                             : m_secondary_lists->get_list_size(secondary);
}

// Walks the skeleton from the root by binary search over the distinct end
// values, creating primary nodes on the way, and repairs the active tree so
// that the node that takes the interval, and every node where the active
// paths now fork, is active.
//
// The midpoint of two values whose sum passes the largest double is an
// infinity, and the search's range below it no longer holds every interval
// sent that way (the tree stays ordered by its discriminants). Past the
// range's end the search still reaches the interval on the right, the value
// at lo growing, but on the left its new nodes would repeat the value at lo
// for ever. There the descent leaves the range and gives each new node the
// interval's own left end, a value within every bound on the way down, so
// the node takes the interval. The midpoint itself stays: another one would
// move intervals to other nodes and change the order of every query's hits.
int Interval_tree_impl::insert_interval_end_(int left_end_index)
{
  const int interval = left_end_index >> 1;
  const double min = get_min_(interval);
  const double max = get_max_(interval);
  const bool dyn = m_b_offline_dynamic;
  int node = m_root;
  // node walks the skeleton while expected is the next active node on the same path. While they
  // differ, node is inactive and lies between last_active and expected, or below the last active
  // node when expected is -1.
  int expected = m_root;
  double expected_d = nan_;
  int last_active = -1;
  double last_d = nan_;
  // lo and hi bound the distinct values still in play. With values 1, 3, 5, 8 the root splits at
  // (3 + 5) / 2 = 4; interval [5, 8] goes right with lo = 2, hi = 3 and stops at (5 + 8) / 2 =
  // 6.5, which it contains.
  int lo = 0;
  int hi = m_end_indices_unique.size() - 1;
  bool off_range = false;
  // Overwrites the link that led from last_active to expected, so the caller must hang expected
  // under n if there is one. last_active is set by then, because the root is always on the active
  // path.
  auto link_under_last = [&](int n, double d) {
    set_pf_(last_active, last_d > d ? p_lptr : p_rptr, n);
    if (dyn)
      set_pf_(n, p_pptr, last_active);
  };
  for (;;) {
    int mid = lo;
    if (off_range) {
      if (pf_(node, p_disc_1) == -1)
        set_discriminant_indices_(node, left_end_index, left_end_index);
    } else if (lo < hi) {
      mid = lo + (hi - lo) / 2;
      // Within the range the same path always yields the same lo and hi, so a discriminant left by
      // an earlier interval equals the one computed here.
      if (pf_(node, p_disc_1) == -1)
        set_discriminant_indices_(node, m_end_indices_unique[mid], m_end_indices_unique[mid + 1]);
    } else if (pf_(node, p_disc_1) == -1) {
      // lo may have passed hi. With values 1e308 and 1.5e308 the first midpoint is infinite;
      // [1.5e308, 1.5e308] goes left to hi = 0, then right of 1e308 to lo = 1, and this node takes
      // 1.5e308.
      set_discriminant_indices_(node, m_end_indices_unique[lo], m_end_indices_unique[lo]);
    }
    const double d = get_discriminant_(node);
    if (node == expected && std::isnan(expected_d))
      expected_d = d;
    // Both tests are strict, so an interval that merely touches the discriminant stays at this
    // node.
    if (max < d || min > d) {
      const bool go_left = max < d;
      // On the active path, just step along it. Off it, the node matters only if expected lies on
      // the other side. With end values 1 to 8 and [7, 8] stored, the active tree is 4.5 -> 7.5;
      // inserting [5, 6] turns left at 6.5, so 6.5 becomes a fork with 7.5 on its right and 5.5 on
      // its left.
      if (node == expected) {
        last_active = node;
        last_d = d;
        expected = pf_(node, go_left ? p_lptr : p_rptr);
        expected_d = expected == -1 ? nan_ : get_discriminant_(expected);
      } else if (expected != -1 && (go_left ? expected_d > d : expected_d < d)) {
        // The active path leaves ours here: this node becomes a fork.
        link_under_last(node, d);
        set_pf_(node, go_left ? p_rptr : p_lptr, expected);
        if (dyn)
          set_pf_(expected, p_pptr, node);
        last_active = node;
        last_d = d;
        // The old active path now hangs on the other side of the fork, so nothing active remains
        // below on ours.
        expected = -1;
        expected_d = nan_;
      }
      int child = pf_(node, go_left ? p_left : p_right);
      if (child == -1) {
        // Skeleton nodes are made when a descent first needs them and stay until a reset, even
        // after removal has emptied them.
        child = create_primary_node_();
        set_pf_(node, go_left ? p_left : p_right, child);
      }
      // This must be tested before hi moves: from lo = 0, hi = 1 a left turn sets hi to 0, and a
      // later test would leave the range one level early.
      if (go_left && lo >= hi)
        off_range = true;
      if (go_left)
        hi = mid;
      else
        lo = mid + 1;
      node = child;
      continue;
    }
    int secondary = pf_(node, p_secondary);
    // The root or a fork can be active without a secondary, so this case does not mean the node is
    // new to the active tree.
    if (secondary == -1) {
      secondary = create_secondary_(node);
      set_pf_(node, p_secondary, secondary);
    }
    // Only the left end is stored here. The caller must add the right end to the same secondary
    // and fill i_right_end.
    int interval_node = m_interval_nodes.new_element();
    m_interval_nodes.set_field(interval_node, i_secondary, secondary);
    m_interval_nodes.set_field(interval_node, i_left_end,
                               add_end_index_(secondary, left_end_index));
    // The node has just become active. With 4.5 -> 7.5 active, an interval [6, 7] stops at 6.5 and
    // the chain becomes 4.5 -> 6.5 -> 7.5.
    if (node != expected) {
      link_under_last(node, d);
      if (expected != -1) {
        set_pf_(node, expected_d < d ? p_lptr : p_rptr, expected);
        if (dyn)
          set_pf_(expected, p_pptr, node);
      }
    }
    return interval_node;
  }
}

// Ends are appended in sorted order, so each list is sorted without comparisons. As every interval
// at a node contains its discriminant, all left ends precede all right ends; the iterator's scans
// depend on this.
void Interval_tree_impl::insert_intervals_static_()
{
  const int n = m_intervals->size();
  Dynamic_array<int, 10> sorted;
  sort_end_indices_(sorted);
  m_end_indices_unique.clear();
  m_end_indices_unique.set_capacity(std::max(2 * n, 10));
  double prev = nan_;
  for (int k = 0; k < sorted.size(); ++k) {
    double v = get_value_(sorted[k]);
    if (!(v == prev)) {
      m_end_indices_unique.add(sorted[k]);
      prev = v;
    }
  }
  m_interval_nodes.set_capacity(n);
  m_secondary_lists->reserve_nodes(2 * n);
  std::vector<int> placed(static_cast<std::size_t>(n), -1);
  m_root = create_primary_node_();
  for (int k = 0; k < sorted.size(); ++k) {
    const int e = sorted[k];
    int& slot = placed[static_cast<std::size_t>(e >> 1)];
    // An interval's left end sorts before its right end, even for a single point, so the first
    // visit always brings the left end that insert_interval_end_ expects.
    if (slot == -1) {
      slot = insert_interval_end_(e);
    } else {
      int secondary = m_interval_nodes.get_field(slot, i_secondary);
      m_interval_nodes.set_field(slot, i_right_end, add_end_index_(secondary, e));
    }
  }
}

void Interval_tree_impl::insert(int interval)
{
  if (!m_b_offline_dynamic || !m_b_construction_ended)
    throw_invalid_call_exception("");
  const int n = m_intervals->size();
  if (interval < 0 || interval >= n)
    throw_invalid_argument_exception(
        message_text("interval index ", interval, " out of range [0, ", n, ")").c_str());
  // Handles count only while a root exists; after a reset they still name deleted nodes.
  if (m_root != -1 && m_interval_handles[static_cast<std::size_t>(interval)] != -1)
    throw_invalid_argument_exception("the interval is already in the interval tree");
  if (m_root == -1) {
    if (m_b_sort_intervals) {
      build_unique_end_indices_();
      m_b_sort_intervals = false;
    }
    m_interval_handles.assign(static_cast<std::size_t>(n), -1);
    m_root = create_primary_node_();
  }
  int interval_node = insert_interval_end_(2 * interval);
  int secondary = m_interval_nodes.get_field(interval_node, i_secondary);
  m_interval_nodes.set_field(interval_node, i_right_end,
                             add_end_index_(secondary, 2 * interval + 1));
  m_interval_handles[static_cast<std::size_t>(interval)] = interval_node;
  ++m_count;
}

// The root stays even when empty, because descents and queries start there. Any other node must
// hold intervals or join two active children.
bool Interval_tree_impl::is_needed_in_active_tree_(int node) const
{
  return pf_(node, p_secondary) != -1 || node == m_root ||
         (get_lptr_(node) != -1 && get_rptr_(node) != -1);
}

// The node must have a parent and at most one active child, or a subtree would be lost. The
// skeleton links are untouched, so later inserts can still pass through the node.
void Interval_tree_impl::splice_out_(int node)
{
  int child = get_lptr_(node) != -1 ? get_lptr_(node) : get_rptr_(node);
  int parent = get_pptr_(node);
  set_pf_(parent, get_lptr_(parent) == node ? p_lptr : p_rptr, child);
  if (child != -1)
    set_pf_(child, p_pptr, parent);
  set_pf_(node, p_lptr, -1);
  set_pf_(node, p_rptr, -1);
  set_pf_(node, p_pptr, -1);
}

void Interval_tree_impl::remove(int interval)
{
  if (!m_b_offline_dynamic || !m_b_construction_ended)
    throw_invalid_call_exception("");
  const int n = m_intervals->size();
  if (interval < 0 || interval >= n)
    throw_invalid_argument_exception(
        message_text("interval index ", interval, " out of range [0, ", n, ")").c_str());
  int interval_node = m_root == -1 ? -1 : m_interval_handles[static_cast<std::size_t>(interval)];
  if (interval_node == -1)
    throw_invalid_argument_exception("the interval does not exist in the interval tree");
  m_interval_handles[static_cast<std::size_t>(interval)] = -1;
  --m_count;
  Treap& treaps = *m_secondary_treaps;
  int secondary = m_interval_nodes.get_field(interval_node, i_secondary);
  // Read this before delete_treap, since the link back to the primary node lives in the treap.
  int primary = treaps.get_treap_data(secondary);
  treaps.delete_node(m_interval_nodes.get_field(interval_node, i_left_end), secondary);
  treaps.delete_node(m_interval_nodes.get_field(interval_node, i_right_end), secondary);
  if (treaps.size(secondary) == 0) {
    treaps.delete_treap(secondary);
    set_pf_(primary, p_secondary, -1);
  }
  m_interval_nodes.delete_element(interval_node);
  if (is_needed_in_active_tree_(primary))
    return;
  int parent = get_pptr_(primary);
  splice_out_(primary);
  // Removing a childless node can leave an empty fork with one child. One step up is enough: the
  // fork's other child takes its place, so the grandparent keeps as many children as before.
  if (!is_needed_in_active_tree_(parent))
    splice_out_(parent);
}

void Interval_tree_impl::reset()
{
  if (!m_b_offline_dynamic || !m_b_construction_ended)
    throw_invalid_call_exception("");
  reset_(false);
}

bool Interval_tree_impl::check_validation_() const
{
  if (m_root == -1)
    return m_count == 0;
  int ends = 0;
  std::vector<int> stack{m_root};
  while (!stack.empty()) {
    int node = stack.back();
    stack.pop_back();
    const double d = get_discriminant_(node);
    int secondary = pf_(node, p_secondary);
    if (secondary != -1) {
      ends += secondary_size_(secondary);
      for (int el = get_first_(secondary); el != -1; el = get_next_(el)) {
        int i = get_current_end_index_(el) >> 1;
        // The negated form makes a NaN discriminant fail as well.
        if (!(get_min_(i) <= d && d <= get_max_(i)))
          return false;
      }
    } else if (node != m_root && (get_lptr_(node) == -1 || get_rptr_(node) == -1)) {
      return false; // an empty node with fewer than two active children
    }
    for (int field : {p_lptr, p_rptr}) {
      int child = pf_(node, field);
      if (child == -1)
        continue;
      if (m_b_offline_dynamic && get_pptr_(child) != node)
        return false;
      stack.push_back(child);
    }
  }
  return ends == 2 * m_count;
}

std::shared_ptr<Interval_tree_impl::Interval_tree_iterator_impl>
Interval_tree_impl::get_iterator() const
{
  return std::make_shared<Interval_tree_iterator_impl>(this);
}

std::shared_ptr<Interval_tree_impl::Interval_tree_iterator_impl>
Interval_tree_impl::get_iterator(const Envelope_1D& query, double tolerance) const
{
  return std::make_shared<Interval_tree_iterator_impl>(this, query, tolerance);
}

std::shared_ptr<Interval_tree_impl::Interval_tree_iterator_impl>
Interval_tree_impl::get_iterator(double point, double tolerance) const
{
  return std::make_shared<Interval_tree_iterator_impl>(this, point, tolerance);
}

// Iterator.

using Iterator = Interval_tree_impl::Interval_tree_iterator_impl;

// With no query set, m_function_index stays at -1 and next reports no hits until reset_iterator is
// called.
Iterator::Interval_tree_iterator_impl(const Interval_tree_impl* tree) : m_tree(tree)
{
  m_node_stack.set_capacity(20);
}

Iterator::Interval_tree_iterator_impl(const Interval_tree_impl* tree, const Envelope_1D& query,
                                      double tolerance)
    : Interval_tree_iterator_impl(tree)
{
  reset_iterator(query, tolerance);
}

Iterator::Interval_tree_iterator_impl(const Interval_tree_impl* tree, double point,
                                      double tolerance)
    : Interval_tree_iterator_impl(tree)
{
  reset_iterator(point, tolerance);
}

void Iterator::reset_iterator(const Envelope_1D& query, double tolerance)
{
  m_query.vmin = query.vmin - tolerance;
  m_query.vmax = query.vmax + tolerance;
  m_node_stack.clear();
  m_current_end = -1;
  // A negative tolerance can empty a query too: [1, 2] with -1 becomes [2, 1].
  if (!(m_query.vmin <= m_query.vmax)) {
    m_function_index = -1; // an empty (NaN) query meets nothing
    return;
  }
  m_function_index = 0;
  // Slot 0 holds the tree walk and slot 1 the scan of one secondary. Scan states push nothing, so
  // two slots suffice.
  m_function_stack[0] = State::initialize;
}

void Iterator::reset_iterator(double point, double tolerance)
{
  reset_iterator(Envelope_1D{point, point}, tolerance);
}

int Iterator::next()
{
  if (!m_tree->m_b_construction_ended)
    throw_invalid_call_exception("");
  if (m_function_index < 0)
    return -1;
  // step_ returns true while there is work to do and false on a hit or at the end. The final
  // states clear m_current_end, because a finished scan may leave it on the element that failed
  // its test.
  while (step_(m_function_stack[m_function_index])) {
  }
  return m_current_end == -1 ? -1 : m_tree->get_current_end_index_(m_current_end) >> 1;
}

// Going from the first element runs up the left ends, going from the last runs down the right
// ends. Without a secondary nothing is pushed and the walk simply continues.
void Iterator::scan_(int primary, bool from_first, State scan)
{
  int secondary = m_tree->get_secondary_from_primary(primary);
  if (secondary == -1)
    return;
  m_next_end = from_first ? m_tree->get_first_(secondary) : m_tree->get_last_(secondary);
  push_(scan);
}

bool Iterator::step_(State s)
{
  const Interval_tree_impl& t = *m_tree;
  switch (s) {
  case State::initialize:
    m_current_primary = m_next_primary = m_fork_primary = m_current_end = -1;
    if (t.m_root == -1) {
      m_function_index = -1;
      return false;
    }
    m_function_stack[0] = State::p_in;
    m_next_primary = t.m_root;
    return true;
  case State::p_in: {
    m_current_primary = m_next_primary;
    if (m_current_primary == -1) {
      m_function_index = -1;
      m_current_end = -1;
      return false;
    }
    double d = t.get_discriminant_(m_current_primary);
    // The discriminant lies right of the query, so an interval here meets it exactly when its left
    // end is at most vmax. At 4.5 with [1, 6] and [4, 5], query [2, 3] accepts left end 1 and
    // stops at 4.
    if (m_query.vmax < d) {
      m_next_primary = t.get_lptr_(m_current_primary);
      scan_(m_current_primary, true, State::left);
    } else if (d < m_query.vmin) {
      m_next_primary = t.get_rptr_(m_current_primary);
      scan_(m_current_primary, false, State::right);
    } else {
      // The discriminant lies inside the query, so every interval here is a hit. Both sides must
      // now be searched, the left first, and the fork is kept for the right. A static tree with no
      // intervals also arrives here, its root discriminant being NaN, and finds nothing.
      m_function_stack[0] = State::p_l;
      m_fork_primary = m_current_primary;
      m_next_primary = t.get_lptr_(m_current_primary);
      scan_(m_current_primary, true, State::all);
    }
    return true;
  }
  case State::p_l: {
    m_current_primary = m_next_primary;
    if (m_current_primary == -1) {
      m_function_stack[0] = State::p_r;
      m_next_primary = t.get_rptr_(m_fork_primary);
      return true;
    }
    double d = t.get_discriminant_(m_current_primary);
    // Left of the fork no discriminant exceeds vmax, so only vmin needs testing.
    if (d < m_query.vmin) {
      m_next_primary = t.get_rptr_(m_current_primary);
      scan_(m_current_primary, false, State::right);
    } else {
      m_next_primary = t.get_lptr_(m_current_primary);
      scan_(m_current_primary, true, State::all);
      // Discriminants in the right subtree lie between this one and the fork's, all within the
      // query, so the whole subtree is a hit and waits on the stack for p_t.
      int r = t.get_rptr_(m_current_primary);
      if (r != -1)
        m_node_stack.add(r);
    }
    return true;
  }
  case State::p_r: {
    m_current_primary = m_next_primary;
    if (m_current_primary == -1) {
      m_function_stack[0] = State::p_t;
      return true;
    }
    double d = t.get_discriminant_(m_current_primary);
    // The mirror case: right of the fork only vmax can exclude, and left subtrees are stacked
    // whole.
    if (m_query.vmax < d) {
      m_next_primary = t.get_lptr_(m_current_primary);
      scan_(m_current_primary, true, State::left);
    } else {
      m_next_primary = t.get_rptr_(m_current_primary);
      scan_(m_current_primary, true, State::all);
      int l = t.get_lptr_(m_current_primary);
      if (l != -1)
        m_node_stack.add(l);
    }
    return true;
  }
  case State::p_t: {
    if (m_node_stack.empty()) {
      m_function_index = -1;
      m_current_end = -1;
      return false;
    }
    // Everything below a stacked node is a hit, so no discriminant is compared.
    m_current_primary = m_node_stack.back();
    m_node_stack.remove_last();
    scan_(m_current_primary, true, State::all);
    int l = t.get_lptr_(m_current_primary);
    int r = t.get_rptr_(m_current_primary);
    if (l != -1)
      m_node_stack.add(l);
    if (r != -1)
      m_node_stack.add(r);
    return true;
  }
  case State::left:
    m_current_end = m_next_end;
    if (m_current_end != -1) {
      int e = t.get_current_end_index_(m_current_end);
      // Left ends come first and ascend, so the first right end or the first value past vmax
      // closes the scan.
      if (is_left_(e) && t.get_value_(e) <= m_query.vmax) {
        // The successor is saved before returning, so the following call to next resumes there.
        m_next_end = t.get_next_(m_current_end);
        return false;
      }
    }
    --m_function_index;
    return true;
  case State::right:
    m_current_end = m_next_end;
    if (m_current_end != -1) {
      int e = t.get_current_end_index_(m_current_end);
      // Coming from the back, right ends descend, so the first value below vmin, or the first left
      // end, closes the scan.
      if (is_right_(e) && t.get_value_(e) >= m_query.vmin) {
        m_next_end = t.get_prev_(m_current_end);
        return false;
      }
    }
    --m_function_index;
    return true;
  case State::all:
    m_current_end = m_next_end;
    // Visiting left ends only reports each interval once, although both its ends are stored.
    if (m_current_end != -1 && is_left_(t.get_current_end_index_(m_current_end))) {
      m_next_end = t.get_next_(m_current_end);
      return false;
    }
    --m_function_index;
    return true;
  }
  return false;
}

} // namespace Geometry
} // namespace Wexo_ostrel
