// Many singly linked lists of ints sharing one node pool. The clusterer keeps
// one list per cluster and joins them in constant time; the hash table chains
// its buckets through one of these.
#pragma once

#include "index/strided_index_type_collection.h"

namespace Wexo_ostrel {
namespace Geometry {

class Index_multi_list {
public:
  Index_multi_list() : Index_multi_list(true) {}
  // Without navigation the lists are not chained together (smaller lists).
  explicit Index_multi_list(bool allow_navigation_between_lists);

  static int null_node() { return -1; }

  // With navigation the new list becomes the head of the list of lists.
  int create_list();
  // Frees every node, then the list.
  void delete_list(int list);
  // Appends at the tail; returns the new node.
  int add_element(int list, int element);
  // Unlinks node, whose predecessor is prev_node (-1 when it is the first).
  void delete_element(int list, int prev_node, int node);
  // Finds the predecessor by walking from the first node.
  void delete_element(int list, int node);
  // Moves all nodes of list_2 behind list_1 and frees list_2.
  int concatenate_lists(int list_1, int list_2);

  int get_first(int list) const { return m_lists.get_field(list, l_first); }
  int get_next(int node) const { return m_nodes.get_field(node, n_next); }
  int get_element(int node) const { return m_nodes.get_field(node, n_element); }
  void set_element(int node, int element) { m_nodes.set_field(node, n_element, element); }
  int get_first_element(int list) const { return get_element(get_first(list)); }
  bool is_empty(int list) const { return get_first(list) == -1; }
  bool is_empty() const { return m_nodes.size() == 0; }

  // Newest list first; only with navigation.
  int get_first_list() const { return m_list_of_lists; }
  int get_next_list(int list) const { return m_lists.get_field(list, l_next_list); }

  void reserve_lists(int n) { m_lists.set_capacity(n); }
  void reserve_nodes(int n) { m_nodes.set_capacity(n); }
  void clear();
  int get_node_count() const { return m_nodes.size(); }
  int estimate_memory_size() const;

private:
  enum { n_element = 0, n_next = 1 };
  enum { l_first = 0, l_last = 1, l_prev_list = 2, l_next_list = 3 };

  void unlink_list_(int list);

  Strided_index_type_collection m_nodes;
  Strided_index_type_collection m_lists;
  int m_list_of_lists = -1;
  bool m_b_navigation;
};

} // namespace Geometry
} // namespace Wexo_ostrel
