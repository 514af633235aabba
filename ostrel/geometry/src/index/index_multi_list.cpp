// The linking steps of the pooled singly linked lists.
#include "index/index_multi_list.h"

namespace Wexo_ostrel {
namespace Geometry {

// List records carry the two chain links only when navigation is on; otherwise they hold just the
// first and last node.
Index_multi_list::Index_multi_list(bool allow_navigation_between_lists)
    : m_nodes(2), m_lists(allow_navigation_between_lists ? 4 : 2),
      m_b_navigation(allow_navigation_between_lists)
{
}

int Index_multi_list::create_list()
{
  int list = m_lists.new_element();
  if (m_b_navigation) {
    m_lists.set_field(list, l_next_list, m_list_of_lists);
    if (m_list_of_lists != -1)
      m_lists.set_field(m_list_of_lists, l_prev_list, list);
    m_list_of_lists = list;
  }
  return list;
}

void Index_multi_list::unlink_list_(int list)
{
  // Without navigation the records have no chain fields to read.
  if (!m_b_navigation)
    return;
  int p = m_lists.get_field(list, l_prev_list);
  int n = m_lists.get_field(list, l_next_list);
  if (p == -1)
    m_list_of_lists = n;
  else
    m_lists.set_field(p, l_next_list, n);
  if (n != -1)
    m_lists.set_field(n, l_prev_list, p);
}

void Index_multi_list::delete_list(int list)
{
  for (int node = get_first(list); node != -1;) {
    int next = get_next(node);
    m_nodes.delete_element(node);
    node = next;
  }
  unlink_list_(list);
  m_lists.delete_element(list);
}

// Appends through the stored last node, without a walk. The new node's next link is not written,
// so it must come from the store as -1 to end the list.
int Index_multi_list::add_element(int list, int element)
{
  int node = m_nodes.new_element();
  m_nodes.set_field(node, n_element, element);
  int last = m_lists.get_field(list, l_last);
  if (last == -1)
    m_lists.set_field(list, l_first, node);
  else
    m_nodes.set_field(last, n_next, node);
  m_lists.set_field(list, l_last, node);
  return node;
}

// prev_node must be the node directly before, or -1 for the first. Deleting the only node sets
// both first and last to -1.
void Index_multi_list::delete_element(int list, int prev_node, int node)
{
  int next = get_next(node);
  if (prev_node == -1)
    m_lists.set_field(list, l_first, next);
  else
    m_nodes.set_field(prev_node, n_next, next);
  if (m_lists.get_field(list, l_last) == node)
    m_lists.set_field(list, l_last, prev_node);
  m_nodes.delete_element(node);
}

// Walks from the head to find the predecessor, so the cost grows with the node's position. The
// node must be in the list, because only reaching it ends the loop.
void Index_multi_list::delete_element(int list, int node)
{
  int prev = -1;
  for (int n = get_first(list); n != node; n = get_next(n))
    prev = n;
  delete_element(list, prev, node);
}

// Relinks the nodes instead of copying them, so their handles stay valid, while the handle of
// list_2 is freed. Joining 1, 2 with 3 points 2 at 3 and makes 3 the last. The two lists must
// differ.
int Index_multi_list::concatenate_lists(int list_1, int list_2)
{
  int first_2 = get_first(list_2);
  if (first_2 != -1) {
    int last_1 = m_lists.get_field(list_1, l_last);
    if (last_1 == -1)
      m_lists.set_field(list_1, l_first, first_2);
    else
      m_nodes.set_field(last_1, n_next, first_2);
    m_lists.set_field(list_1, l_last, m_lists.get_field(list_2, l_last));
  }
  unlink_list_(list_2);
  m_lists.delete_element(list_2);
  return list_1;
}

void Index_multi_list::clear()
{
  m_nodes.delete_all(true);
  m_lists.delete_all(true);
  // The old head would otherwise name a record that was just deleted.
  m_list_of_lists = -1;
}

int Index_multi_list::estimate_memory_size() const
{
  return static_cast<int>(sizeof(*this)) + m_nodes.estimate_memory_size() +
         m_lists.estimate_memory_size();
}

} // namespace Geometry
} // namespace Wexo_ostrel
