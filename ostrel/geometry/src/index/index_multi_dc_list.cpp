// The linking steps of the indexed doubly linked lists.
#include "index/index_multi_dc_list.h"

namespace Wexo_ostrel {
namespace Geometry {

// The fourth node field exists only with the flag, so get_list must not be used without it.
Index_multi_dc_list::Index_multi_dc_list(bool b_store_list_index_with_node)
    : m_nodes(b_store_list_index_with_node ? 4 : 3), m_lists(6),
      m_b_store_list_index_with_node(b_store_list_index_with_node)
{
}

Index_multi_dc_list::~Index_multi_dc_list()
{
  m_lists.delete_all(true);
  m_nodes.delete_all(true);
}

// The first, last and previous-list fields are not written here; the list counts as empty only
// because a new record is expected to hold -1 in them.
int Index_multi_dc_list::create_list(int list_data)
{
  int list = m_lists.new_element();
  m_lists.set_field(list, l_data, list_data);
  m_lists.set_field(list, l_size, 0);
  m_lists.set_field(list, l_next_list, m_list_of_lists);
  if (m_list_of_lists != -1)
    m_lists.set_field(m_list_of_lists, l_prev_list, list);
  m_list_of_lists = list;
  return list;
}

int Index_multi_dc_list::delete_list(int list)
{
  // The nodes go first, while the list record that leads to them still exists.
  clear(list);
  int pl = m_lists.get_field(list, l_prev_list);
  int nl = m_lists.get_field(list, l_next_list);
  if (pl == -1)
    m_list_of_lists = nl;
  else
    m_lists.set_field(pl, l_next_list, nl);
  if (nl != -1)
    m_lists.set_field(nl, l_prev_list, pl);
  m_lists.delete_element(list);
  return nl;
}

void Index_multi_dc_list::clear(int list)
{
  for (int node = get_last(list); node != -1;) {
    // Read before the node's record is freed, since the link lives in that record.
    int p = get_prev(node);
    m_nodes.delete_element(node);
    node = p;
  }
  m_lists.set_field(list, l_first, -1);
  m_lists.set_field(list, l_last, -1);
  m_lists.set_field(list, l_size, 0);
}

void Index_multi_dc_list::clear()
{
  // Each pass deletes the head, which moves the head to the next list until none is left.
  while (m_list_of_lists != -1)
    delete_list(m_list_of_lists);
}

// The before node must belong to this list. Inserting B before C in A, C reads A as the
// predecessor, then links A to B and B to C both ways.
int Index_multi_dc_list::insert_element(int list, int before, int data)
{
  int node = m_nodes.new_element();
  if (before == -1) {
    set_next_(node, -1);
  } else {
    int p = get_prev(before);
    set_prev_(node, p);
    set_prev_(before, node);
    set_next_(node, before);
    if (p != -1)
      set_next_(p, node);
  }
  // Also true when appending to an empty list, where both sides are -1, so the node becomes first
  // as well as last.
  if (before == get_first(list))
    m_lists.set_field(list, l_first, node);
  if (before == -1) {
    int last = get_last(list);
    set_prev_(node, last);
    if (last != -1)
      set_next_(last, node);
    m_lists.set_field(list, l_last, node);
  }
  set_data(node, data);
  m_lists.set_field(list, l_size, get_list_size(list) + 1);
  if (m_b_store_list_index_with_node)
    m_nodes.set_field(node, f_list, list);
  return node;
}

// The list must be the node's own, as its ends and size are updated without a check. A walk that
// deletes as it goes can continue from the returned node.
int Index_multi_dc_list::delete_element(int list, int node)
{
  int p = get_prev(node);
  int n = get_next(node);
  if (p == -1)
    m_lists.set_field(list, l_first, n);
  else
    set_next_(p, n);
  if (n == -1)
    m_lists.set_field(list, l_last, p);
  else
    set_prev_(n, p);
  m_nodes.delete_element(node);
  m_lists.set_field(list, l_size, get_list_size(list) - 1);
  return n;
}

int Index_multi_dc_list::estimate_memory_size() const
{
  return static_cast<int>(sizeof(*this)) + m_nodes.estimate_memory_size() +
         m_lists.estimate_memory_size();
}

} // namespace Geometry
} // namespace Wexo_ostrel
