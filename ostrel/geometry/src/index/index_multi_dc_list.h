// Any number of doubly linked lists of int data in two pooled record stores,
// addressed by int handles. The interval tree keeps its secondary lists here,
// the envelope intersector its queues; tearing lists down and building them
// again reuses the freed records.
#pragma once

#include "index/strided_index_type_collection.h"

namespace Wexo_ostrel {
namespace Geometry {

class Index_multi_dc_list {
public:
  Index_multi_dc_list() : Index_multi_dc_list(false) {}
  // With the flag every node also records its list (get_list).
  explicit Index_multi_dc_list(bool b_store_list_index_with_node);
  ~Index_multi_dc_list();

  void reserve_lists(int n) { m_lists.set_capacity(n); }
  void reserve_nodes(int n) { m_nodes.set_capacity(n); }

  // A new empty list at the head of the chain of lists.
  int create_list(int list_data);
  // Returns the list that followed it in the chain (-1 when none).
  int delete_list(int list);
  // Frees the nodes; the list stays, empty.
  void clear(int list);
  // Deletes every list.
  void clear();

  // Inserts before the given node (-1 appends); returns the new node.
  int insert_element(int list, int before, int data);
  int add_element(int list, int data) { return insert_element(list, -1, data); }
  // Returns the node that followed the deleted one (-1 when it was last).
  int delete_element(int list, int node);

  int get_data(int node) const { return m_nodes.get_field(node, f_data); }
  void set_data(int node, int data) { m_nodes.set_field(node, f_data, data); }
  int get_prev(int node) const { return m_nodes.get_field(node, f_prev); }
  int get_next(int node) const { return m_nodes.get_field(node, f_next); }
  int get_first(int list) const { return m_lists.get_field(list, l_first); }
  int get_last(int list) const { return m_lists.get_field(list, l_last); }
  bool is_empty(int list) const { return get_first(list) == -1; }
  int get_list_size(int list) const { return m_lists.get_field(list, l_size); }
  int get_list_data(int list) const { return m_lists.get_field(list, l_data); }
  void set_list_data(int list, int data) { m_lists.set_field(list, l_data, data); }
  // Only for a list object made with the flag.
  int get_list(int node) const { return m_nodes.get_field(node, f_list); }
  // First list of the chain, newest first; walk on with get_next_list.
  int get_first_list() const { return m_list_of_lists; }
  int get_next_list(int list) const { return m_lists.get_field(list, l_next_list); }

  int get_node_count() const { return m_nodes.size(); }
  bool is_empty() const { return m_nodes.size() == 0; }
  int estimate_memory_size() const;

private:
  enum { f_data = 0, f_prev = 1, f_next = 2, f_list = 3 };
  enum { l_first = 0, l_last = 1, l_prev_list = 2, l_next_list = 3, l_size = 4, l_data = 5 };

  void set_prev_(int node, int p) { m_nodes.set_field(node, f_prev, p); }
  void set_next_(int node, int n) { m_nodes.set_field(node, f_next, n); }

  Strided_index_type_collection m_nodes;
  Strided_index_type_collection m_lists;
  int m_list_of_lists = -1;
  bool m_b_store_list_index_with_node;
};

} // namespace Geometry
} // namespace Wexo_ostrel
