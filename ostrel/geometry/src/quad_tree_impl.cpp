// Insertion, flushing, removal and counting of the quad tree, and its plain
// and sorted iterators.
#include "quad_tree_impl.h"

#include "geometry/geometry.h"
#include "geometry/geometry_exception.h"
#include "geometry/segment.h"

#include <algorithm>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// Keeps boxes in a tree of quads, each in one quad that holds it whole or, when duplicates are
// stored, in several quads it touches. Insertion descends from the root or from a hint's quad, and
// a quad that can flush hands its elements down. An element is recorded twice, in its quad's
// linked list and in one of three groups with bounds that queries scan, and both must change
// together. Subtree counts let queries skip empty branches and let counting add covered ones
// whole. The sorted iterator drains a plain one and orders its handles by element.
constexpr int box_block_size = 32768;
}

Quad_tree_impl::Quad_tree_impl(const Envelope_2D& extent, int height) : Quad_tree_impl(extent, height, false) {}

// The twelfth field of a quad is the contained count. It exists only when duplicates are stored,
// so code touching it must stay behind that flag.
Quad_tree_impl::Quad_tree_impl(const Envelope_2D& extent, int height, bool b_store_duplicates)
    : m_quad_tree_nodes(b_store_duplicates ? 12 : 11),
      m_element_nodes(5),
      m_data(box_block_size),
      m_b_store_duplicates(b_store_duplicates)
{
  m_free_data.set_capacity(65536);
  reset_(extent, height);
}

void Quad_tree_impl::stack_overflow_()
{
  throw_internal_error_exception("quad tree traversal stack overflow");
}

// Quadrants run anticlockwise from the upper right: 0 upper right, 1 upper left, 2 lower left, 3
// lower right. child_extent_ must keep this numbering and these midpoints, or extents derived from
// a path would differ from those met while descending.
void Quad_tree_impl::set_child_extents_(const Envelope_2D& e, Envelope_2D children[4])
{
  const double cx = (e.xmin + e.xmax) * 0.5;
  const double cy = (e.ymin + e.ymax) * 0.5;
  children[0].xmin = cx, children[0].ymin = cy, children[0].xmax = e.xmax, children[0].ymax = e.ymax;
  children[1].xmin = e.xmin, children[1].ymin = cy, children[1].xmax = cx, children[1].ymax = e.ymax;
  children[2].xmin = e.xmin, children[2].ymin = e.ymin, children[2].xmax = cx, children[2].ymax = cy;
  children[3].xmin = cx, children[3].ymin = e.ymin, children[3].xmax = e.xmax, children[3].ymax = cy;
}

Envelope_2D Quad_tree_impl::child_extent_(const Envelope_2D& e, int quadrant)
{
  const double cx = (e.xmin + e.xmax) * 0.5;
  const double cy = (e.ymin + e.ymax) * 0.5;
  Envelope_2D c;
  c.xmin = quadrant == 0 || quadrant == 3 ? cx : e.xmin;
  c.xmax = quadrant == 0 || quadrant == 3 ? e.xmax : cx;
  c.ymin = quadrant <= 1 ? cy : e.ymin;
  c.ymax = quadrant <= 1 ? e.ymax : cy;
  return c;
}

// Replays the path from the root, two bits a level, lowest first. With a root of 0 to 8 on both
// axes, path 6 and height 2 give quadrant 2, which is 0 to 4 on both axes, then quadrant 1, which
// is x 0 to 2 and y 2 to 4.
Envelope_2D Quad_tree_impl::get_extent(int quad) const
{
  Envelope_2D e = m_extent;
  const auto path = static_cast<unsigned>(qf_(quad, q_path));
  const int h = qf_(quad, q_height);
  for (int k = 0; k < h; ++k)
    e = child_extent_(e, static_cast<int>((path >> (2 * k)) & 3u));
  return e;
}

void Quad_tree_impl::reset_(const Envelope_2D& extent, int height)
{
  if (height < 0 || height > max_height)
    throw_invalid_argument_exception("invalid height");
  m_height = height;
  m_extent = extent;
  m_root = new_quad_();
  set_qf_(m_root, q_path, 0);
  set_qf_(m_root, q_local_count, 0);
  set_qf_(m_root, q_sub_tree_count, 0);
  set_qf_(m_root, q_height, 0);
  if (m_b_store_duplicates)
    set_qf_(m_root, q_contained_count, 0);
  m_data_extent.set_empty();
}

void Quad_tree_impl::reset(const Envelope_2D& extent, int height)
{
  // Refused first, so that a bad height leaves the tree as it was.
  if (height < 0 || height > max_height)
    throw_invalid_argument_exception("invalid height");
  m_quad_tree_nodes.delete_all(false);
  m_element_nodes.delete_all(false);
  m_data.resize(0);
  m_free_data.clear();
  m_quad_entries.clear();
  // The old quads are gone and their handles may be issued again, so the cached extent must not be
  // taken for that of a new quad.
  m_hint_quad = -1;
  reset_(extent, height);
}

int Quad_tree_impl::new_quad_()
{
  int quad = m_quad_tree_nodes.new_element();
  const auto index = static_cast<size_t>(m_quad_tree_nodes.element_to_index(quad));
  // The entry lists run parallel to the quad nodes by index. Growing the vector can move them, so
  // no reference to a group may be held across the creation of a quad.
  if (m_quad_entries.size() <= index)
    m_quad_entries.resize(index + 1);
  for (Quad_group& g : m_quad_entries[index].groups) {
    g.entries.clear();
    g.bounds.set_empty();
  }
  return quad;
}

int Quad_tree_impl::create_child_(int parent, int quadrant)
{
  int child = new_quad_();
  set_qf_(parent, quadrant, child);
  set_qf_(child, q_parent, parent);
  const int ph = qf_(parent, q_height);
  set_qf_(child, q_height, ph + 1);
  // The new quadrant goes above the parent's bits: quadrant 1 under a parent of height 1 and path
  // 2 gives 2 + 4 = 6.
  const unsigned path = static_cast<unsigned>(qf_(parent, q_path)) | (static_cast<unsigned>(quadrant) << (2 * ph));
  set_qf_(child, q_path, static_cast<int>(path));
  set_qf_(child, q_local_count, 0);
  set_qf_(child, q_sub_tree_count, 0);
  if (m_b_store_duplicates)
    set_qf_(child, q_contained_count, 0);
  return child;
}

int Quad_tree_impl::create_element_and_box_node_(int element, const Envelope_2D& box)
{
  int box_index;
  // Box slots of removed elements are used again before the array grows, so a box index says
  // nothing about insertion order.
  if (m_free_data.size() > 0) {
    box_index = m_free_data.back();
    m_free_data.remove_last();
    m_data[box_index] = box;
  } else {
    box_index = m_data.size();
    m_data.add(box);
  }
  int el = m_element_nodes.new_element();
  m_element_nodes.set_field(el, e_element, element);
  m_element_nodes.set_field(el, e_box, box_index);
  return el;
}

void Quad_tree_impl::free_element_and_box_node_(int element_handle)
{
  // The box index has to be saved before the record that holds it is deleted.
  m_free_data.add(m_element_nodes.get_field(element_handle, e_box));
  m_element_nodes.delete_element(element_handle);
}

// Takes the element out of its quad's list and group but leaves its record and box in place, so
// that a flush can link it in elsewhere. Subtree counts are not touched; removal adjusts them
// itself.
void Quad_tree_impl::disconnect_element_handle_(int el)
{
  int* r = m_element_nodes.record_(el);
  const int quad = r[e_quad];
  const int prev = r[e_prev];
  const int next = r[e_next];
  if (prev == -1)
    set_qf_(quad, q_head, next);
  else
    m_element_nodes.set_field(prev, e_next, next);
  if (next == -1)
    set_qf_(quad, q_tail, prev);
  else
    m_element_nodes.set_field(next, e_prev, prev);
  r = m_element_nodes.record_(el);
  r[e_prev] = -1;
  r[e_next] = -1;
  add_qf_(quad, q_local_count, -1);
  // Flushes take elements from the front; removals from anywhere. A group's
  // bounds stay as they were (still covering) until it empties.
  for (Quad_group& g : entries_(quad).groups) {
    for (auto it = g.entries.begin(); it != g.entries.end(); ++it) {
      if (it->element_handle == el) {
        // Erasing, rather than swapping in the last entry, keeps the group in ascending sequence,
        // which the iterator needs to merge the groups.
        g.entries.erase(it);
        if (g.entries.empty())
          g.bounds.set_empty();
        return;
      }
    }
  }
}

int Quad_tree_impl::insert(int element, const Envelope_2D& box) { return insert(element, box, -1); }

// Returns -1 when the box does not fit the tree's extent. When duplicates are stored, success
// gives 0 and not a handle, as the element may then have several nodes; the hint is not used in
// that mode.
int Quad_tree_impl::insert(int element, const Envelope_2D& box, int hint_element_handle)
{
  int handle = 0;
  if (m_b_store_duplicates) {
    if (!lies_within_(box, m_extent))
      return -1;
    insert_duplicates_(element, box, 0, m_extent, m_root, false, -1);
  } else {
    int quad = m_root;
    int height = 0;
    Envelope_2D extent = m_extent;
    // A removed or foreign hint would start from a freed record.
    if (hint_element_handle != -1 && m_element_nodes.is_live_element(hint_element_handle)) {
      quad = get_quad(hint_element_handle);
      height = get_height(quad);
      // Builders hint with the element stored just before, whose quad is
      // mostly the one whose extent was last derived.
      if (quad != m_hint_quad) {
        m_hint_quad = quad;
        m_hint_extent = get_extent(quad);
      }
      extent = m_hint_extent;
    }
    handle = insert_(element, box, height, extent, quad, false, -1);
    if (handle == -1)
      return -1;
  }
  // Reached only after a successful insertion, so a refused box does not widen the data extent.
  // Removal does not shrink it.
  if (m_data_extent.is_empty())
    m_data_extent = box;
  else
    m_data_extent.merge(box);
  return handle;
}

int Quad_tree_impl::insert_(int element, const Envelope_2D& box, int height, const Envelope_2D& extent, int quad,
                            bool b_flushing, int flushed_element_handle)
{
  // A box outside the hint's quad starts again from the root, before any count has changed. Only a
  // box outside the root's extent is refused.
  if (!lies_within_(box, extent)) {
    if (height == 0)
      return -1;
    return insert_(element, box, 0, m_extent, m_root, b_flushing, flushed_element_handle);
  }
  // A new element counts in the starting quad and in all its ancestors. A flushed one is counted
  // there already, and only the children it passes into gain.
  if (!b_flushing)
    for (int q = quad; q != -1; q = qf_(q, q_parent))
      add_qf_(q, q_sub_tree_count, 1);
  const int start = quad;
  Envelope_2D current = extent;
  while (height < m_height && can_push_down_(quad)) {
    const int quadrant = quadrant_of_(box, current);
    if (quadrant == -1)
      break;  // straddles a centre line
    int child = get_child_(quad, quadrant);
    if (child == -1)
      child = create_child_(quad, quadrant);
    add_qf_(child, q_sub_tree_count, 1);
    quad = child;
    current = child_extent_(current, quadrant);
    ++height;
  }
  return insert_at_quad_(element, box, height, current, quad, b_flushing, start, flushed_element_handle);
}

int Quad_tree_impl::insert_at_quad_(int element, const Envelope_2D& box, int height, const Envelope_2D& extent,
                                    int quad, bool b_flushing, int flushed_quad, int flushed_element_handle)
{
  int el;
  if (b_flushing) {
    // The element cannot go deeper and stays linked as it is. Moving it to the tail would put it
    // back in front of the walk in flush_, which would meet it again.
    if (quad == flushed_quad)
      return flushed_element_handle;
    // The record is moved, not replaced, so a handle given out earlier stays valid when its
    // element is flushed down.
    disconnect_element_handle_(flushed_element_handle);
    el = flushed_element_handle;
  } else {
    el = create_element_and_box_node_(element, box);
  }
  const int tail = qf_(quad, q_tail);
  int* r = m_element_nodes.record_(el);
  r[e_quad] = quad;
  r[e_prev] = tail;
  r[e_next] = -1;
  if (tail == -1)
    set_qf_(quad, q_head, el);
  else
    m_element_nodes.set_field(tail, e_next, el);
  set_qf_(quad, q_tail, el);
  add_qf_(quad, q_local_count, 1);
  Quad_group& group = entries_(quad).groups[group_of_(box, extent)];
  // Sequence numbers follow the order of linking, so each group is ascending and a merge of the
  // three restores the order of the quad's list.
  group.entries.push_back(Quad_entry{box, el, m_next_sequence++});
  if (group.bounds.is_empty())
    group.bounds = box;
  else
    group.bounds.merge(box);
  // Comes last because flushing can create quads and so move the group referred to above. The
  // element just added may itself end up deeper, under the same handle.
  if (can_flush_(quad))
    flush_(quad, height, extent);
  return el;
}

void Quad_tree_impl::flush_(int quad, int height, const Envelope_2D& extent)
{
  for (int el = qf_(quad, q_head); el != -1;) {
    // Read before the element moves, since linking it into a child overwrites its next field.
    const int next = get_next_element_(el);
    const Envelope_2D box = get_element_extent(el);
    if (m_b_store_duplicates)
      insert_duplicates_(get_element(el), box, height, extent, quad, true, el);
    else
      insert_(get_element(el), box, height, extent, quad, true, el);
    el = next;
  }
}

// Walks down with a stack and stores a node in each quad where the descent stops, so one element
// can end up in several quads. The contained count grows only in the root and in children that
// hold the box whole.
void Quad_tree_impl::insert_duplicates_(int element, const Envelope_2D& box, int height, const Envelope_2D& extent,
                                        int quad, bool b_flushing, int flushed_element_handle)
{
  if (!b_flushing) {
    add_qf_(m_root, q_sub_tree_count, 1);
    add_qf_(m_root, q_contained_count, 1);
  }
  struct Entry {
    int quad;
    int height;
    Envelope_2D extent;
  };
  Entry stack[stack_size_];
  int top = 0;
  stack[top++] = Entry{quad, height, extent};
  const double box_side = std::max(box.get_width(), box.get_height());
  bool reuse = b_flushing;
  Envelope_2D children[4];
  while (top > 0) {
    const Entry entry = stack[--top];
    // A box goes down only while its longer side is at most half the quad's: in a quad 8 wide, a
    // box of side 4 may descend and one of side 5 stays. This keeps large boxes from being copied
    // into many small quads.
    const bool split = entry.height + 1 < m_height && can_push_down_(entry.quad) &&
                       box_side <= 0.5 * std::max(entry.extent.get_width(), entry.extent.get_height());
    if (!split) {
      if (reuse) {
        // The first place reached takes over the flushed node; further places need nodes of their
        // own.
        reuse = false;
        insert_at_quad_(element, box, entry.height, entry.extent, entry.quad, true, quad, flushed_element_handle);
      } else {
        insert_at_quad_(element, box, entry.height, entry.extent, entry.quad, false, -1, -1);
      }
      continue;
    }
    set_child_extents_(entry.extent, children);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const bool inside = lies_within_(box, children[quadrant]);
      if (!inside && !children[quadrant].is_intersecting(box))
        continue;
      // Each level replaces one entry with up to four, so the stack can grow by three a level.
      // Raising the height limit means checking the stack size too.
      if (top == stack_size_)
        stack_overflow_();
      int child = get_child_(entry.quad, quadrant);
      if (child == -1)
        child = create_child_(entry.quad, quadrant);
      add_qf_(child, q_sub_tree_count, 1);
      if (inside)
        add_qf_(child, q_contained_count, 1);
      stack[top++] = Entry{child, entry.height + 1, children[quadrant]};
      // The box lies wholly in this child, so the others could at most share an edge with it and
      // would only add a needless copy.
      if (inside)
        break;
    }
  }
}

void Quad_tree_impl::remove_element(int element_handle)
{
  // With duplicates one element can have nodes in several quads, and a single handle would reach
  // just one of them.
  if (m_b_store_duplicates)
    throw_invalid_call_exception("");
  if (!m_element_nodes.is_live_element(element_handle))
    throw_invalid_argument_exception(message_text("no element with handle ", element_handle, " in the quad tree").c_str());
  // Read first, because the record is freed before the walk up the ancestors. Emptied quads stay
  // in the tree and are passed over by their count.
  const int quad = get_quad(element_handle);
  disconnect_element_handle_(element_handle);
  free_element_and_box_node_(element_handle);
  for (int q = quad; q != -1; q = qf_(q, q_parent))
    add_qf_(q, q_sub_tree_count, -1);
}

// A max_count of zero or less means no cap. With a cap the walk stops as soon as it is reached, so
// asking whether anything is hit costs little with a cap of 1.
int Quad_tree_impl::get_intersection_count(const Envelope_2D& query, double tolerance, int max_count) const
{
  Envelope_2D q = query;
  q.inflate(tolerance, tolerance);
  if (q.is_empty())
    return 0;
  struct Entry {
    int quad;
    Envelope_2D extent;
  };
  Entry stack[stack_size_];
  int top = 0;
  stack[top++] = Entry{m_root, m_extent};
  int n = 0;
  const bool capped = max_count > 0;
  Envelope_2D children[4];
  while (top > 0) {
    const Entry entry = stack[--top];
    // All elements below a covered quad lie inside the query, so its stored count is added without
    // visiting them.
    if (q.contains(entry.extent)) {
      n += get_sub_tree_element_count(entry.quad);
      // Adding a whole branch can overshoot: 3 found plus a branch of 10 with a cap of 5 must give
      // 5, not 13.
      if (capped && n >= max_count)
        return max_count;
      continue;
    }
    if (!q.is_intersecting(entry.extent))
      continue;
    for (const Quad_group& g : entries_(entry.quad).groups) {
      if (!boxes_meet_(g.bounds, q))
        continue;
      for (const Quad_entry& e : g.entries) {
        if (boxes_meet_(e.box, q)) {
          ++n;
          if (capped && n >= max_count)
            return max_count;
        }
      }
    }
    if (qf_(entry.quad, q_height) >= m_height)
      continue;
    set_child_extents_(entry.extent, children);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      // A quad emptied by removals still exists, so the count is checked as well as the handle.
      int child = get_child_(entry.quad, quadrant);
      // The extent test first: it reads no memory, the count reads the child.
      if (child == -1 || !boxes_meet_(children[quadrant], q) || get_sub_tree_element_count(child) <= 0)
        continue;
      if (top == stack_size_)
        stack_overflow_();
      stack[top++] = Entry{child, children[quadrant]};
    }
  }
  return n;
}

int Quad_tree_impl::estimate_memory_size() const
{
  // Summed in 64 bits and cut to the largest int at the end, so that a huge tree does not wrap to
  // a negative size.
  long long bytes = 376LL + m_quad_tree_nodes.estimate_memory_size() + m_element_nodes.estimate_memory_size() +
                    144LL * m_data.block_list_capacity() + 8LL * m_data.size() + 4LL * m_free_data.size();
  bytes += static_cast<long long>(m_quad_entries.capacity() * sizeof(Quad_entries));
  for (const Quad_entries& e : m_quad_entries)
    for (const Quad_group& g : e.groups)
      bytes += static_cast<long long>(g.entries.capacity() * sizeof(Quad_entry));
  return static_cast<int>(std::min<long long>(bytes, INT32_MAX));
}

// The iterator gets a bare pointer and does not keep the tree alive; the tree must outlast it.
std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl> Quad_tree_impl::get_iterator() const
{
  return std::make_shared<Quad_tree_iterator_impl>(this);
}

std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl> Quad_tree_impl::get_iterator(const Geometry& query,
                                                                                     double tolerance) const
{
  return std::make_shared<Quad_tree_iterator_impl>(this, query, tolerance);
}

std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl> Quad_tree_impl::get_iterator(const Envelope_2D& query,
                                                                                     double tolerance) const
{
  return std::make_shared<Quad_tree_iterator_impl>(this, query, tolerance);
}

std::shared_ptr<Quad_tree_impl::Quad_tree_sorted_iterator_impl> Quad_tree_impl::get_sorted_iterator() const
{
  return std::make_shared<Quad_tree_sorted_iterator_impl>(get_iterator());
}

std::shared_ptr<Quad_tree_impl::Quad_tree_sorted_iterator_impl> Quad_tree_impl::get_sorted_iterator(
    const Geometry& query, double tolerance) const
{
  return std::make_shared<Quad_tree_sorted_iterator_impl>(get_iterator(query, tolerance));
}

std::shared_ptr<Quad_tree_impl::Quad_tree_sorted_iterator_impl> Quad_tree_impl::get_sorted_iterator(
    const Envelope_2D& query, double tolerance) const
{
  return std::make_shared<Quad_tree_sorted_iterator_impl>(get_iterator(query, tolerance));
}

// Plain iterator.

using Plain_iterator = Quad_tree_impl::Quad_tree_iterator_impl;

Plain_iterator::Quad_tree_iterator_impl(const Quad_tree_impl* tree)
    : m_tolerance(std::numeric_limits<double>::quiet_NaN()), m_quad_tree(tree)
{
}

Plain_iterator::Quad_tree_iterator_impl(const Quad_tree_impl* tree, const Geometry& query, double tolerance)
    : Quad_tree_iterator_impl(tree)
{
  reset_iterator(query, tolerance);
}

Plain_iterator::Quad_tree_iterator_impl(const Quad_tree_impl* tree, const Envelope_2D& query, double tolerance)
    : Quad_tree_iterator_impl(tree)
{
  reset_iterator(query, tolerance);
}

// Leaves the stacks empty when the query misses the tree's extent, and next() then returns -1 at
// once.
void Plain_iterator::start_()
{
  m_quads_stack.clear();
  m_extents_stack.clear();
  m_current_element_handle = -1;
  const Envelope_2D& extent = m_quad_tree->get_quad_tree_extent();
  if (!m_query.is_intersecting(extent))
    return;
  if (m_b_linear && !meets_(extent))
    return;
  m_quads_stack.add(m_quad_tree->get_root());
  m_extents_stack.add(extent);
  enter_top_quad_();
}

// There is one set of cursors, for the quad on top of the stack. That is enough because a quad is
// finished and popped before its children are pushed. The cursors are positions in the entry
// lists, so the tree must not change during an iteration.
void Plain_iterator::enter_top_quad_()
{
  const Quad_entries& lists = m_quad_tree->entries_(m_quads_stack.back());
  for (int g = 0; g < 3; ++g) {
    m_next_in_group[g] = 0;
    const Quad_group& group = lists.groups[g];
    m_group_on[g] = !group.entries.empty() && meets_(group.bounds);
  }
}

void Plain_iterator::reset_iterator(const Envelope_2D& query, double tolerance)
{
  m_query = query;
  m_query.inflate(tolerance, tolerance);
  m_tolerance = std::numeric_limits<double>::quiet_NaN();
  m_b_linear = false;
  start_();
}

// Only a segment is tested beyond its envelope. For other geometries the hits are boxes that meet
// the query's envelope, and the caller has to test the shapes themselves.
void Plain_iterator::reset_iterator(const Geometry& query, double tolerance)
{
  query.query_envelope(m_query);
  m_query.inflate(tolerance, tolerance);
  m_b_linear = Geometry::is_segment(query.get_geometry_type());
  if (m_b_linear) {
    const auto& segment = static_cast<const Segment&>(query);
    m_query_start = segment.get_start_xy();
    m_query_end = segment.get_end_xy();
    m_tolerance = tolerance;
  } else {
    m_tolerance = std::numeric_limits<double>::quiet_NaN();
  }
  start_();
}

// The box test of every candidate: the envelope always, and for a segment
// query the box widened by the tolerance must still touch the segment.
bool Plain_iterator::meets_(const Envelope_2D& box) const
{
  if (!box.is_intersecting(m_query))
    return false;
  if (!m_b_linear)
    return true;
  Envelope_2D widened = box;
  widened.inflate(m_tolerance, m_tolerance);
  // Copies go into the clipping, so the stored ends of the query stay intact for the next box.
  Point_2D a = m_query_start;
  Point_2D b = m_query_end;
  return widened.clip_line(a, b) >= 1;
}

int Plain_iterator::next()
{
  if (m_quads_stack.empty())
    return -1;
  const Quad_tree_impl& tree = *m_quad_tree;
  Envelope_2D children[4];
  for (;;) {
    // The next hit of each group the query can meet; the earliest in list
    // order is returned.
    const Quad_entries& lists = tree.entries_(m_quads_stack.back());
    int best = -1;
    std::uint32_t best_sequence = 0;
    for (int g = 0; g < 3; ++g) {
      if (!m_group_on[g])
        continue;
      const std::vector<Quad_entry>& entries = lists.groups[g].entries;
      const int n = static_cast<int>(entries.size());
      int i = m_next_in_group[g];
      if (m_b_linear) {
        while (i < n && !meets_(entries[static_cast<size_t>(i)].box))
          ++i;
      } else {
        while (i < n && !boxes_meet_(entries[static_cast<size_t>(i)].box, m_query))
          ++i;
      }
      m_next_in_group[g] = i;
      if (i == n) {
        // Switched off once its entries run out, so later calls for this quad skip the group.
        m_group_on[g] = false;
        continue;
      }
      const std::uint32_t sequence = entries[static_cast<size_t>(i)].sequence;
      // If the groups' next hits have sequences 7, 4 and 9, the second group's is returned and
      // only its cursor moves on; 7 and 9 wait for the next call.
      if (best == -1 || sequence < best_sequence) {
        best = g;
        best_sequence = sequence;
      }
    }
    if (best != -1) {
      m_current_element_handle =
          lists.groups[best].entries[static_cast<size_t>(m_next_in_group[best]++)].element_handle;
      return m_current_element_handle;
    }
    const int quad = m_quads_stack.back();
    const Envelope_2D extent = m_extents_stack.back();
    // The quad leaves the stack before its children enter, and the last one pushed is visited
    // first, so quadrant 3 comes before quadrant 0.
    m_quads_stack.remove_last();
    m_extents_stack.remove_last();
    set_child_extents_(extent, children);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      int child = tree.get_child_(quad, quadrant);
      // The extent test first: it reads no memory, the count reads the child.
      if (child == -1 || !meets_(children[quadrant]) || tree.get_sub_tree_element_count(child) < 1)
        continue;
      __builtin_prefetch(&tree.entries_(child));  // read when the child is entered
      m_quads_stack.add(child);
      m_extents_stack.add(children[quadrant]);
    }
    if (m_quads_stack.empty()) {
      m_current_element_handle = -1;
      return -1;
    }
    enter_top_quad_();
  }
}

// Sorted iterator.

class Quad_tree_impl::Quad_tree_sorted_iterator_impl::Sorter final : public Bucket_sort::Sorter {
public:
  explicit Sorter(const Quad_tree_impl* tree) : m_tree(tree) {}
  // The element is an int, which a double holds exactly, so sorting by this value agrees with the
  // integer comparison in user_sort.
  double get_value(int handle) const override { return m_tree->get_element(handle); }
  void user_sort(int begin, int end, Dynamic_array<int, 10>& handles) override
  {
    const Quad_tree_impl* tree = m_tree;
    // Nodes of the same element compare equal, and std::sort does not promise to keep their order.
    std::sort(handles.data() + begin, handles.data() + end,
              [tree](int a, int b) { return tree->get_element(a) < tree->get_element(b); });
  }

private:
  const Quad_tree_impl* m_tree;
};

using Sorted_iterator = Quad_tree_impl::Quad_tree_sorted_iterator_impl;

// The tree is asked for through the member, because the parameter has been moved from by then.
// That needs the iterator member to be declared ahead of the tree member.
Sorted_iterator::Quad_tree_sorted_iterator_impl(std::shared_ptr<Quad_tree_iterator_impl> iterator)
    : m_quad_tree_iterator(std::move(iterator)), m_quad_tree(m_quad_tree_iterator->get_quad_tree())
{
}

void Sorted_iterator::reset_iterator(const Geometry& query, double tolerance)
{
  m_quad_tree_iterator->reset_iterator(query, tolerance);
  // Handles of the previous query would otherwise be returned along with the new ones; the index
  // of -1 makes next() collect again.
  m_sorted_handles.clear();
  m_index = -1;
}

void Sorted_iterator::reset_iterator(const Envelope_2D& query, double tolerance)
{
  m_quad_tree_iterator->reset_iterator(query, tolerance);
  m_sorted_handles.clear();
  m_index = -1;
}

int Sorted_iterator::next()
{
  // The first call drains the plain iterator and sorts, so it carries the cost of the whole query.
  // After an empty result the index stays at -1 and each call asks again, but the exhausted
  // iterator answers -1 at once.
  if (m_index == -1) {
    for (int h = m_quad_tree_iterator->next(); h != -1; h = m_quad_tree_iterator->next())
      m_sorted_handles.add(h);
    Sorter sorter(m_quad_tree);
    m_bucket_sort.sort(m_sorted_handles, 0, m_sorted_handles.size(), sorter);
  }
  // The index stays on the last handle at the end, so further calls keep returning -1.
  if (m_index + 1 == m_sorted_handles.size())
    return -1;
  return m_sorted_handles[++m_index];
}

}  // namespace Geometry
}  // namespace Wexo_ostrel
