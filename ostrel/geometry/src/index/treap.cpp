// Treap insertion, deletion and searches. Priorities come from a fixed
// linear congruential generator so that a run is reproducible.
#include "index/treap.h"

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// Keeps each treap as a binary tree in comparator order, with an in-order list threaded through
// the same nodes; with balancing on, no parent has a larger priority than its children. Insertion
// finds a free child slot, then attach_ links the new leaf into tree and list and rotates it up.
// Deletion rotates the node down to a leaf and cuts it off, or splices it out when balancing is
// off. Rotations change neither the list nor the stored root, so their callers update the root.
constexpr int deleted_priority = 0x7FFFFFFF; // above every generated one
}

// Seven ints are what a node needs, n_left to n_next. Treap records come from the same pool and
// use six of them.
Treap::Treap() : m_nodes(7) {}

// Sets only the size and the data. The root, first and last fields must already read -1 in a new
// record, as that is how an empty treap is recognised.
int Treap::create_treap(int treap_data)
{
  int t = m_nodes.new_element();
  set_(t, t_size, 0);
  set_(t, t_data, treap_data);
  return t;
}

void Treap::delete_treap(int treap)
{
  int t = resolve_(treap);
  // Forgetting the default handle lets the next insertion with -1 create a new default treap
  // instead of using a freed record.
  if (t == m_default_treap)
    m_default_treap = -1;
  m_nodes.delete_element(t);
}

void Treap::clear()
{
  // Nodes and treap records go together, so handles from create_treap end here too. The generator
  // state is kept, so later priorities continue the sequence.
  m_nodes.delete_all(false);
  m_default_treap = -1;
}

int Treap::resolve_or_create_(int treap)
{
  if (treap != -1)
    return treap;
  if (m_default_treap == -1)
    m_default_treap = create_treap(-1);
  return m_default_treap;
}

int Treap::generate_priority_()
{
  // The state has 31 bits but a priority takes only the low 30, so it never exceeds max_priority
  // and stays below deleted_priority.
  m_random = (m_random * 1103515245u + 12345u) & 0x7FFFFFFFu;
  return static_cast<int>(m_random & 0x3FFFFFFFu);
}

int Treap::new_node_(int element)
{
  int node = m_nodes.new_element();
  set_(node, n_priority, generate_priority_());
  set_(node, n_element, element);
  return node;
}

// Links node in front of before, or at the end of the list when before is -1. The size is counted
// here and in remove_from_list_, so each insertion and deletion must pass through them exactly
// once.
void Treap::add_to_list_(int before, int node, int treap)
{
  int prev = before == -1 ? get_last(treap) : get_prev(before);
  set_(node, n_prev, prev);
  set_(node, n_next, before);
  if (prev == -1)
    set_(treap, t_first, node);
  else
    set_(prev, n_next, node);
  if (before == -1)
    set_(treap, t_last, node);
  else
    set_(before, n_prev, node);
  set_(treap, t_size, size(treap) + 1);
}

void Treap::remove_from_list_(int node, int treap)
{
  int prev = get_prev(node);
  int next = get_next(node);
  if (prev == -1)
    set_(treap, t_first, next);
  else
    set_(prev, n_next, next);
  if (next == -1)
    set_(treap, t_last, prev);
  else
    set_(next, n_prev, prev);
  set_(treap, t_size, size(treap) - 1);
}

int Treap::attach_(int node, int parent, bool as_left, int treap)
{
  set_(parent, as_left ? n_left : n_right, node);
  set_(node, n_parent, parent);
  // A new left leaf comes directly before its parent in order, and a new right leaf directly after
  // it, so the list position follows without a search.
  add_to_list_(as_left ? parent : get_next(parent), node, treap);
  bubble_up_(node);
  // Without a parent after the rotations, node has become the top of the tree, and the stored root
  // must follow.
  if (get_parent(node) == -1)
    set_(treap, t_root, node);
  return node;
}

void Treap::unique_failed_(int element, int equal_node, int treap)
{
  if (m_comparator->has_callbacks())
    m_comparator->on_add_unique_element_failed(element);
  // The duplicate stays recorded until the next failed insertion overwrites it; a successful one
  // does not reset it.
  set_(treap, t_duplicate, equal_node);
}

int Treap::add_element_(int element, bool unique, int treap)
{
  treap = resolve_or_create_(treap);
  int cur = get_root(treap);
  if (cur == -1) {
    int node = new_node_(element);
    set_(treap, t_root, node);
    add_to_list_(-1, node, treap);
    return node;
  }
  for (;;) {
    int c = m_comparator->compare(*this, element, cur);
    if (c == 0 && unique) {
      unique_failed_(element, cur, treap);
      return -1;
    }
    // An equal element goes right when duplicates are allowed, so equal elements are kept in the
    // order of their insertion.
    int child = c < 0 ? get_left(cur) : get_right(cur);
    if (child == -1)
      return attach_(new_node_(element), cur, c < 0, treap);
    cur = child;
  }
}

int Treap::add_biggest_element(int element, int treap)
{
  treap = resolve_or_create_(treap);
  int last = get_last(treap);
  if (last == -1) {
    int node = new_node_(element);
    set_(treap, t_root, node);
    add_to_list_(-1, node, treap);
    return node;
  }
  // The last node in order can have no right child, so that slot is free and no comparison is
  // needed.
  return attach_(new_node_(element), last, false, treap);
}

// In a treap that has nodes, at least one of prev and next must be a real node, since the descent
// starts from it. Without check_order the caller's neighbours are believed and the comparator is
// not called, so add_unique has no effect either.
int Treap::add_element_at_position(int prev, int next, int element, bool add_unique,
                                   bool check_order, int treap)
{
  treap = resolve_or_create_(treap);
  if (get_root(treap) == -1) {
    int node = new_node_(element);
    set_(treap, t_root, node);
    add_to_list_(-1, node, treap);
    return node;
  }
  // These defaults mean that element sorts before next and after prev.
  int cn = -1, cp = 1;
  if (check_order) {
    if (next != -1)
      cn = m_comparator->compare(*this, element, next);
    if (prev != -1)
      cp = m_comparator->compare(*this, element, prev);
  }
  if (add_unique && (cn == 0 || cp == 0)) {
    unique_failed_(element, cn != 0 ? prev : next, treap);
    return -1;
  }
  bool from_next;
  if (prev == -1) {
    from_next = true;
  } else if (next == -1) {
    from_next = false;
  } else {
    // Picks the starting neighbour from a generator step that is computed but not stored, so the
    // choice does not shift the sequence of priorities.
    std::uint32_t peek = (m_random * 1103515245u + 12345u) & 0x7FFFFFFFu;
    from_next = ((peek >> 1) & 0x3FFFFFFFu) < m_random;
  }
  int cur = from_next ? next : prev;
  int h = from_next ? cn : cp;
  for (;;) {
    int child = h < 0 ? get_left(cur) : get_right(cur);
    if (child == -1)
      return attach_(new_node_(element), cur, h < 0, treap);
    // The direction turns once, after the starting node. From next, h = -1 takes the left child
    // and then goes right until a slot is free, which is the place directly before next; from prev
    // it is the mirror image.
    if (cur == (from_next ? next : prev))
      h = -h;
    cur = child;
  }
}

// Among equal elements this returns the one met first on the way down, which need not be the first
// in order.
int Treap::search(int element, int treap)
{
  for (int cur = get_root(treap); cur != -1;) {
    int c = m_comparator->compare(*this, element, cur);
    if (c == 0)
      return cur;
    cur = c < 0 ? get_left(cur) : get_right(cur);
  }
  if (m_comparator->has_callbacks())
    m_comparator->on_end_search(element);
  return -1;
}

// Finds the last node whose element is not after the key, or -1. With 10, 20 and 30 stored, a key
// of 25 gives the node of 20 and a key of 5 gives -1.
int Treap::search_lower_bound(Moniker_comparator& moniker, int treap) const
{
  int candidate = -1;
  for (int cur = get_root(treap); cur != -1;) {
    int c = moniker.compare(*this, cur);
    if (c == 0)
      return cur;
    if (c < 0) {
      cur = get_left(cur);
    } else {
      candidate = cur;
      cur = get_right(cur);
    }
  }
  return candidate;
}

// Finds the first node whose element is not before the key, or -1. With 10, 20 and 30 stored, a
// key of 25 gives the node of 30 and a key of 35 gives -1.
int Treap::search_upper_bound(Moniker_comparator& moniker, int treap) const
{
  int candidate = -1;
  for (int cur = get_root(treap); cur != -1;) {
    int c = moniker.compare(*this, cur);
    if (c == 0)
      return cur;
    if (c < 0) {
      candidate = cur;
      cur = get_left(cur);
    } else {
      cur = get_right(cur);
    }
  }
  return candidate;
}

void Treap::set_element(int node, int element)
{
  // The callback receives the old element, so it has to run before the overwrite.
  if (m_comparator && m_comparator->has_callbacks())
    m_comparator->on_set(get_element(node));
  set_(node, n_element, element);
}

// Lifts node c above its parent p; the in-order sequence stays. The child
// of c on p's side moves under p.
void Treap::lift_(int c)
{
  const int p = get_parent(c);
  const int g = get_parent(p);
  const bool left = get_left(p) == c;
  const int inner = left ? get_right(c) : get_left(c);
  set_(p, left ? n_left : n_right, inner);
  if (inner != -1)
    set_(inner, n_parent, p);
  set_(c, left ? n_right : n_left, p);
  set_(p, n_parent, c);
  set_(c, n_parent, g);
  if (g != -1)
    set_(g, get_left(g) == p ? n_left : n_right, c);
}

void Treap::bubble_up_(int node)
{
  if (!m_b_balancing)
    return;
  // Smaller priorities belong nearer the root; equal ones stay where they are.
  for (int p = get_parent(node); p != -1 && get_priority(node) < get_priority(p);
       p = get_parent(node)) {
    lift_(node);
  }
}

void Treap::bubble_down_(int node)
{
  for (;;) {
    int l = get_left(node);
    int r = get_right(node);
    if (l == -1 && r == -1)
      return;
    // A missing left child counts as the largest priority, so an existing right child with a
    // generated priority wins and lift_ is not given -1.
    int lp = l == -1 ? deleted_priority : get_priority(l);
    if (r != -1 && get_priority(r) < lp) {
      if (get_priority(r) >= get_priority(node))
        return;
      lift_(r);
    } else {
      if (lp >= get_priority(node))
        return;
      lift_(l);
    }
  }
}

void Treap::delete_node(int node, int treap)
{
  treap = resolve_(treap);
  if (m_comparator && m_comparator->has_callbacks())
    m_comparator->on_delete(get_element(node));
  if (m_b_balancing)
    delete_node_(node, treap);
  else
    unbalanced_delete_(node, treap);
}

void Treap::delete_node_(int node, int treap)
{
  // With a priority above all generated ones, bubble_down_ cannot stop before the node is a leaf.
  set_(node, n_priority, deleted_priority);
  const bool was_root = get_root(treap) == node;
  const int left = get_left(node);
  const int right = get_right(node);
  if (was_root && left == -1 && right == -1) {
    remove_from_list_(node, treap);
    free_node_(node);
    set_(treap, t_root, -1);
    return;
  }
  bubble_down_(node);
  int p = get_parent(node);
  if (p != -1)
    set_(p, get_left(p) == node ? n_left : n_right, -1);
  remove_from_list_(node, treap);
  free_node_(node);
  // The first rotation put one of the root's two former children on top, and that is the one left
  // without a parent.
  if (was_root)
    set_(treap, t_root, left != -1 && get_parent(left) == -1 ? left : right);
}

// Exchanges the tree places of a and b, leaving their list links and priorities alone. The nodes
// may be parent and child: other() then turns a link that would point a node at itself into one to
// its partner.
void Treap::swap_positions_(int a, int b, int treap)
{
  const int pa = get_parent(a), la = get_left(a), ra = get_right(a);
  const int pb = get_parent(b), lb = get_left(b), rb = get_right(b);
  auto other = [a, b](int v) { return v == a ? b : v == b ? a : v; };
  const bool a_left_of_pa = pa != -1 && get_left(pa) == a;
  const bool b_left_of_pb = pb != -1 && get_left(pb) == b;
  set_(a, n_parent, other(pb));
  set_(a, n_left, other(lb));
  set_(a, n_right, other(rb));
  set_(b, n_parent, other(pa));
  set_(b, n_left, other(la));
  set_(b, n_right, other(ra));
  if (pa != -1 && pa != b)
    set_(pa, a_left_of_pa ? n_left : n_right, b);
  if (pb != -1 && pb != a)
    set_(pb, b_left_of_pb ? n_left : n_right, a);
  for (int v : {a, b}) {
    for (int field : {n_left, n_right}) {
      int c = m_nodes.get_field(v, field);
      if (c != -1)
        set_(c, n_parent, v);
    }
  }
  int root = get_root(treap);
  if (root == a)
    set_(treap, t_root, b);
  else if (root == b)
    set_(treap, t_root, a);
}

void Treap::unbalanced_delete_(int node, int treap)
{
  const int prev = get_prev(node);
  const int next = get_next(node);
  remove_from_list_(node, treap);
  // A neighbour in order of a node with two children lies in its subtrees and has at most one
  // child. After the swap, node can therefore be spliced out like any node with a single child.
  if (get_left(node) != -1 && get_right(node) != -1) {
    generate_priority_();
    // The top bit of the 31-bit state decides between successor and predecessor, so deletions do
    // not always take from the same side.
    swap_positions_(node, m_random > static_cast<std::uint32_t>(max_priority) ? next : prev, treap);
  }
  int child = get_left(node) != -1 ? get_left(node) : get_right(node);
  int p = get_parent(node);
  if (child != -1)
    set_(child, n_parent, p);
  if (p == -1)
    set_(treap, t_root, child);
  else
    set_(p, get_left(p) == node ? n_left : n_right, child);
  free_node_(node);
}

int Treap::get_max_depth(int treap) const
{
  int root = get_root(treap);
  if (root == -1)
    return 0;
  // Walk the tree by its parent links, so no stack is needed.
  int depth = 1, best = 1, cur = root, from = -1;
  // The node just left tells what comes next: from the parent go left, from the left child go
  // right, otherwise go up. Depth counts nodes, so a lone root gives 1.
  while (cur != -1) {
    int l = get_left(cur), r = get_right(cur), p = get_parent(cur);
    int go;
    if (from == p)
      go = l != -1 ? l : r != -1 ? r : p;
    else if (from == l)
      go = r != -1 ? r : p;
    else
      go = p;
    if (cur == root && go == p)
      break;
    depth += go == p ? -1 : 1;
    if (depth > best)
      best = depth;
    from = cur;
    cur = go;
  }
  return best;
}

} // namespace Geometry
} // namespace Wexo_ostrel
