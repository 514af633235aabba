// Randomised balanced search trees of int elements, many in one record pool,
// ordered by a caller's comparator. Every node is also threaded into an
// in-order list, so sweeps reach the neighbours of a node in constant time.
// Node handles stay valid, with their elements, until the node is deleted.
#pragma once

#include "index/strided_index_type_collection.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Treap {
public:
  class Comparator {
  public:
    virtual ~Comparator() = default;
    // Negative when element sorts before the element of node, 0 when equal.
    virtual int compare(const Treap& treap, int element, int node) = 0;
    virtual void on_delete(int) {}
    virtual void on_set(int) {}
    virtual void on_end_search(int) {}
    virtual void on_add_unique_element_failed(int) {}
    // The treap calls the notifications only when this is set.
    bool has_callbacks() const { return m_b_callbacks; }

  protected:
    explicit Comparator(bool b_callbacks = false) : m_b_callbacks(b_callbacks) {}

  private:
    bool m_b_callbacks;
  };

  // Compares a key it holds itself with the element of a node.
  class Moniker_comparator {
  public:
    virtual ~Moniker_comparator() = default;
    virtual int compare(const Treap& treap, int node) = 0;
  };

  static constexpr int max_priority = 0x3FFFFFFF;
  static int null_node() { return -1; }

  Treap();

  // Every user sets the comparator before the first insertion.
  void set_comparator(std::shared_ptr<Comparator> comparator)
  {
    m_comparator = std::move(comparator);
  }
  Comparator* get_comparator() const { return m_comparator.get(); }
  // Chosen before nodes are added; off, nothing rotates.
  void set_balancing(bool on) { m_b_balancing = on; }
  void set_capacity(int n) { m_nodes.set_capacity(n); }

  // In every operation a treap handle of -1 stands for the default treap.
  int create_treap(int treap_data);
  // Frees the treap record only; its nodes must be gone.
  void delete_treap(int treap);
  void clear();

  int add_element(int element, int treap) { return add_element_(element, false, treap); }
  // -1, and the equal node recorded as the duplicate, when an equal one exists.
  int add_unique_element(int element, int treap) { return add_element_(element, true, treap); }
  // For an element not smaller than any present; no comparison.
  int add_biggest_element(int element, int treap);
  // Inserts between two known neighbours (either -1 at an end).
  int add_element_at_position(int prev, int next, int element, bool add_unique, bool check_order,
                              int treap);

  int search(int element, int treap);
  int search_lower_bound(Moniker_comparator& moniker, int treap) const;
  int search_upper_bound(Moniker_comparator& moniker, int treap) const;

  void delete_node(int node, int treap);
  // Replaces the element in place; the caller keeps the order valid.
  void set_element(int node, int element);

  int get_left(int node) const { return m_nodes.get_field(node, n_left); }
  int get_right(int node) const { return m_nodes.get_field(node, n_right); }
  int get_parent(int node) const { return m_nodes.get_field(node, n_parent); }
  int get_element(int node) const { return m_nodes.get_field(node, n_element); }
  int get_priority(int node) const { return m_nodes.get_field(node, n_priority); }
  int get_prev(int node) const { return m_nodes.get_field(node, n_prev); }
  int get_next(int node) const { return m_nodes.get_field(node, n_next); }

  int get_root(int treap) const { return treap_field_(treap, t_root, -1); }
  int get_first(int treap) const { return treap_field_(treap, t_first, -1); }
  int get_last(int treap) const { return treap_field_(treap, t_last, -1); }
  int get_duplicate_element(int treap) const { return treap_field_(treap, t_duplicate, -1); }
  int size(int treap) const { return treap_field_(treap, t_size, 0); }
  int get_treap_data(int treap) const { return m_nodes.get_field(resolve_(treap), t_data); }

  int get_max_depth(int treap) const;
  int estimate_memory_size() const
  {
    return static_cast<int>(sizeof(*this)) + m_nodes.estimate_memory_size();
  }
  static bool is_valid_node(int node)
  {
    return Strided_index_type_collection::is_valid_element(node);
  }

private:
  enum {
    n_left = 0,
    n_right = 1,
    n_parent = 2,
    n_element = 3,
    n_priority = 4,
    n_prev = 5,
    n_next = 6
  };
  enum { t_root = 0, t_first = 1, t_last = 2, t_duplicate = 3, t_size = 4, t_data = 5 };

  int resolve_(int treap) const { return treap == -1 ? m_default_treap : treap; }
  int treap_field_(int treap, int field, int none) const
  {
    int t = resolve_(treap);
    return t == -1 ? none : m_nodes.get_field(t, field);
  }
  int resolve_or_create_(int treap);
  void set_(int node, int field, int value) { m_nodes.set_field(node, field, value); }

  int generate_priority_();
  int new_node_(int element);
  void free_node_(int node) { m_nodes.delete_element(node); }
  int add_element_(int element, bool unique, int treap);
  void unique_failed_(int element, int equal_node, int treap);
  // Attaches node as the given child of parent, then balances and links it.
  int attach_(int node, int parent, bool as_left, int treap);
  void add_to_list_(int before, int node, int treap);
  void remove_from_list_(int node, int treap);
  void lift_(int child);
  void bubble_up_(int node);
  void bubble_down_(int node);
  void delete_node_(int node, int treap);
  void unbalanced_delete_(int node, int treap);
  void swap_positions_(int a, int b, int treap);

  int m_default_treap = -1;
  std::uint32_t m_random = 124234251;
  std::shared_ptr<Comparator> m_comparator;
  Strided_index_type_collection m_nodes;
  bool m_b_balancing = true;
};

} // namespace Geometry
} // namespace Wexo_ostrel
