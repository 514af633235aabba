// The even-odd sweep behind the ring orientation fixer. Crossing the sweep
// line from the west, the edges of correctly nested rings alternate between
// running up and down in ring order, starting upwards; each ring is decided
// at the first sweep line that crosses it, so the sweep stops early.
#include "topology/ring_orientation_fixer.h"

#include "geometry/geometry_exception.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// The state kept per ring under state_index_. A ring leaves state_unknown once, and unknown_rings_
// goes down with it.
constexpr int state_unknown = 0;
constexpr int state_hole = 2;
constexpr int state_exterior = 3;
} // namespace

// Orders edges from west to east along the current sweep line. It reads sweep_y_ from the fixer at
// each call, so an answer is valid only for edges that reach that y. Nodes are not sorted again as
// the line rises, which is sound only while edges do not cross between their vertices.
class Ring_orientation_fixer::Ring_orientation_test_comparator final : public Treap::Comparator {
public:
  explicit Ring_orientation_test_comparator(Ring_orientation_fixer* fixer) : fixer_(fixer) {}

  // The cached x belongs to one sweep line and one edge slot. It has to be dropped before sweep_y_
  // moves and before freed slots are handed out again, or a new edge could be placed by an old x.
  void clear_cache() { cached_edge_ = -1; }

  int compare(const Treap& treap, int element, int node) override
  {
    int other = treap.get_element(node);
    double y = fixer_->sweep_y_;
    double xa;
    // One insertion compares the same new edge with several nodes, so its x is worked out once and
    // kept for the rest of the descent.
    if (element == cached_edge_) {
      xa = cached_x_;
    } else {
      xa = fixer_->edge_x_at_(element, y);
      cached_edge_ = element;
      cached_x_ = xa;
    }
    double xb = fixer_->edge_x_at_(other, y);
    if (xa == xb) {
      // Edges that meet on the sweep line are told apart a little above it.
      double m = std::min(fixer_->edge_upper_y_(element), fixer_->edge_upper_y_(other));
      // Halfway up to the lower of the two upper ends, so both edges still exist at that height.
      // With the sweep at y = 2 and upper ends at 6 and 4, m is 4 and the edges are compared at y
      // = 3. If the halfway point rounds back to y, the upper end itself is used.
      double y2 = y + (m - y) * 0.5;
      if (y2 == y)
        y2 = m;
      xa = fixer_->edge_x_at_(element, y2);
      xb = fixer_->edge_x_at_(other, y2);
    }
    if (xa < xb)
      return -1;
    if (xa > xb)
      return 1;
    return 0;
  }

private:
  Ring_orientation_fixer* fixer_;
  int cached_edge_ = -1;
  double cached_x_ = 0.0;
};

// Freed slots are used again first, the last freed before the others. While a slot is free, its
// vertex entry holds the index of the next free slot: after freeing 4 and then 7, free_head is 7
// and vertex[7] is 4, so the next edge gets 7.
int Ring_orientation_fixer::Edges::new_edge(int v, int next_vertex)
{
  if (free_head != -1) {
    int e = free_head;
    free_head = vertex[static_cast<std::size_t>(e)];
    vertex[static_cast<std::size_t>(e)] = v;
    next[static_cast<std::size_t>(e)] = next_vertex;
    return e;
  }
  vertex.push_back(v);
  next.push_back(next_vertex);
  return static_cast<int>(vertex.size()) - 1;
}

void Ring_orientation_fixer::Edges::free_edge(int edge)
{
  vertex[static_cast<std::size_t>(edge)] = free_head;
  next[static_cast<std::size_t>(edge)] = -1;
  free_head = edge;
}

Ring_orientation_fixer::Ring_orientation_fixer(Edit_shape& shape, int geometry,
                                               Index_multi_dc_list* sorted, bool fix_self_tangency)
    : shape_(shape), geometry_(geometry), sorted_(sorted), fix_self_tangency_(fix_self_tangency),
      sweep_y_(std::numeric_limits<double>::quiet_NaN())
{
  treap_.set_balancing(false);
}

bool Ring_orientation_fixer::execute(Edit_shape& shape, int geometry,
                                     Index_multi_dc_list* sorted_vertices, bool fix_self_tangency)
{
  Ring_orientation_fixer fixer(shape, geometry, sorted_vertices, fix_self_tangency);
  return fixer.fix_ring_orientation_();
}

// Compares the two ends in ring order as it is now, not as it was when the edge was stored. That
// keeps the edges already in the tree usable after reverse_ring_, without rewriting them.
bool Ring_orientation_fixer::edge_runs_upward_(int edge) const
{
  int v = edges_.vertex[static_cast<std::size_t>(edge)];
  int w = edges_.next[static_cast<std::size_t>(edge)];
  // A ring reversed after the edge was made reads the stored pair backwards.
  bool forward = shape_.get_next_vertex(v) == w;
  double yv = shape_.get_xy(v).y;
  double yw = shape_.get_xy(w).y;
  return forward ? yv < yw : yw < yv;
}

double Ring_orientation_fixer::edge_upper_y_(int edge) const
{
  return std::max(shape_.get_xy(edges_.vertex[static_cast<std::size_t>(edge)]).y,
                  shape_.get_xy(edges_.next[static_cast<std::size_t>(edge)]).y);
}

// Interpolates between the lower and the upper end: from (0, 0) to (10, 4) at y = 1, t is 0.25 and
// x is 2.5. A y outside the edge gives the nearer end. For a horizontal edge one of the two end
// tests holds for any y, so the division is not reached with a zero height.
double Ring_orientation_fixer::edge_x_at_(int edge, double y) const
{
  Point_2D a = shape_.get_xy(edges_.vertex[static_cast<std::size_t>(edge)]);
  Point_2D b = shape_.get_xy(edges_.next[static_cast<std::size_t>(edge)]);
  if (a.y > b.y)
    std::swap(a, b);
  // Exact at the ends, so edges meeting at a vertex compare equal there.
  if (y <= a.y)
    return a.x;
  if (y >= b.y)
    return b.x;
  double t = (y - a.y) / (b.y - a.y);
  return a.x + (b.x - a.x) * t;
}

// The first vertex stays, and the last one has to be set again: 1-2-3-4 becomes 1-4-3-2, so the
// last vertex changes from 4 to 2.
void Ring_orientation_fixer::reverse_ring_(int path)
{
  const int first = shape_.get_first_vertex(path);
  shape_.reverse_ring_internal_(first);
  shape_.set_last_vertex_(path, shape_.get_prev_vertex(first));
}

void Ring_orientation_fixer::split_loop_(int u, int w)
{
  // u and w coincide: the stretch after u up to w becomes a ring of its own,
  // and u continues where w did.
  const int ring = shape_.get_path_from_vertex(u);
  // Both successors are read before either link is changed, since the first link overwrites the
  // one after u.
  const int u_next = shape_.get_next_vertex(u);
  const int w_next = shape_.get_next_vertex(w);
  shape_.link_vertices_(u, w_next);
  shape_.link_vertices_(w, u_next);
  bool found = false;
  const int loop = shape_.insert_closed_path_(geometry_, w, -1, found);
  // The split-off stretch includes w but not u. In a ring of 8 vertices with u third and w sixth,
  // the loop takes 3 and the ring keeps 5.
  shape_.set_path_size_(ring, shape_.get_path_size(ring) - shape_.get_path_size(loop));
  // The ring's first vertex may have gone with the loop; u surely stayed, so it takes over. The
  // last vertex is then derived from the first, which is why it is set after this.
  if (shape_.get_path_from_vertex(shape_.get_first_vertex(ring)) != ring)
    shape_.set_first_vertex_(ring, u);
  shape_.set_last_vertex_(ring, shape_.get_prev_vertex(shape_.get_first_vertex(ring)));
}

// Splits self-tangent rings if asked, then sweeps upwards over the vertices in groups of equal y
// until each ring has been given a state, and finally sets the exterior flags and puts the rings
// in order. Returns whether a ring was split or reversed; a mere change of order or flags is not
// reported.
bool Ring_orientation_fixer::fix_ring_orientation_()
{
  bool changed = false;
  if (fix_self_tangency_)
    changed = fix_ring_self_tangency_();

  // Counted after the tangency pass, which may have added rings. A lone ring has nothing around
  // it, so it is exterior and the sign of its area settles its direction without a sweep; a zero
  // area leaves it as it is.
  if (shape_.get_path_count(geometry_) == 1) {
    int path = shape_.get_first_path(geometry_);
    shape_.set_exterior_path(path, true);
    if (shape_.get_ring_area(path) < 0.0) {
      reverse_ring_(path);
      return true;
    }
    return changed;
  }

  state_index_ = shape_.create_path_user_index();
  hole_link_index_ = shape_.create_path_user_index();
  for (int p = shape_.get_first_path(geometry_); p != -1; p = shape_.get_next_path(p))
    shape_.set_path_user_index(p, state_index_, state_unknown);
  node_index1_ = shape_.create_user_index();
  node_index2_ = shape_.create_user_index();
  unknown_rings_ = shape_.get_path_count(geometry_);
  comparator_ = std::make_shared<Ring_orientation_test_comparator>(this);
  treap_.set_comparator(comparator_);

  std::vector<int> bunch;
  int list = sorted_->get_first_list();
  for (int node = sorted_->get_first(list); node != -1 && unknown_rings_ > 0;
       node = sorted_->get_next(node)) {
    int v = sorted_->get_data(node);
    double y = shape_.get_xy(v).y;
    // A group is handled only once a vertex with another y turns up, while sweep_y_ still has the
    // group's own y. The sorted list must therefore hold equal y values next to each other.
    if (!bunch.empty() && y != sweep_y_) {
      changed |= process_bunch_for_ring_orientation_test_(bunch);
      comparator_->clear_cache();
      bunch.clear();
    }
    sweep_y_ = y;
    bunch.push_back(v);
  }
  // No later vertex triggers the last group, so it is handled here if a ring is still undecided.
  if (unknown_rings_ > 0 && !bunch.empty())
    changed |= process_bunch_for_ring_orientation_test_(bunch);

  shape_.remove_user_index(node_index1_);
  shape_.remove_user_index(node_index2_);

  // Exterior rings in their order, each followed by its holes.
  std::vector<int> order;
  for (int p = shape_.get_first_path(geometry_); p != -1; p = shape_.get_next_path(p)) {
    if (shape_.get_path_user_index(p, state_index_) != state_exterior) {
      shape_.set_exterior_path(p, false);
      continue;
    }
    shape_.set_exterior_path(p, true);
    order.push_back(p);
    // Follows the chain of links that starts at the exterior ring and runs from hole to hole.
    for (int h = shape_.get_path_user_index(p, hole_link_index_); h != -1;
         h = shape_.get_path_user_index(h, hole_link_index_))
      order.push_back(h);
  }
  // The paths are moved only after the whole order is known, because the loop above steps through
  // the same path list.
  for (int p : order)
    shape_.move_path(geometry_, -1, p);
  shape_.remove_path_user_index(state_index_);
  shape_.remove_path_user_index(hole_link_index_);
  return changed;
}

bool Ring_orientation_fixer::process_bunch_for_ring_orientation_test_(std::vector<int>& bunch)
{
  return process_bunch_for_ring_orientation_test_odd_even_(bunch);
}

// A vertex is the upper end of at most two edges, hence two indexes. They let the sweep find the
// tree nodes ending at a vertex without a search, and they stay right when the ring is reversed,
// since its upper ends do not change.
void Ring_orientation_fixer::record_upper_node_(int upper_vertex, int node)
{
  if (shape_.get_user_index(upper_vertex, node_index1_) == -1)
    shape_.set_user_index(upper_vertex, node_index1_, node);
  else
    shape_.set_user_index(upper_vertex, node_index2_, node);
}

// Adds the edges that leave the vertex upwards, none, one or two. Given a node to reuse, the first
// such edge goes into it and no comparison is made. Returns false if no edge goes up, which leaves
// the given node for the caller to delete.
bool Ring_orientation_fixer::insert_edge_(int vertex, int reused_node)
{
  bool inserted = false;
  int next = shape_.get_next_vertex(vertex);
  int prev = shape_.get_prev_vertex(vertex);
  double y = shape_.get_xy(vertex).y;
  // Both pairs are in ring order, the earlier vertex first, as edge_runs_upward_ expects.
  const int candidates[2][2] = {{vertex, next}, {prev, vertex}};
  const int uppers[2] = {next, prev};
  for (int k = 0; k < 2; ++k) {
    int upper = uppers[k];
    // Skips edges that go down and horizontal ones, so the tree holds only edges with a height.
    if (!(shape_.get_xy(upper).y > y))
      continue;
    int edge = edges_.new_edge(candidates[k][0], candidates[k][1]);
    int node;
    if (reused_node != -1) {
      node = reused_node;
      treap_.set_element(node, edge);
      reused_node = -1;
    } else {
      node = treap_.add_element(edge, -1);
    }
    record_upper_node_(upper, node);
    // Only edges of undecided rings are noted for classification; the others still go into the
    // tree, where they count for the parity.
    if (shape_.get_path_user_index(edge_path_(edge), state_index_) == state_unknown)
      new_nodes_.push_back(node);
    inserted = true;
  }
  return inserted;
}

// Takes out the edges that end on this sweep line and leaves in the bunch only vertices where none
// ended. This comes before any insertion: an ended edge has its upper end at sweep_y_, so the
// comparator would have no room above the line to tell it from a new edge starting at the same
// point.
void Ring_orientation_fixer::process_bunch_for_ring_orientation_remove_edges_(
    std::vector<int>& bunch)
{
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bunch.size(); ++i) {
    int v = bunch[i];
    int n1 = shape_.get_user_index(v, node_index1_);
    int n2 = shape_.get_user_index(v, node_index2_);
    if (n1 == -1 && n2 == -1) {
      // kept never runs ahead of i, so compacting in place overwrites no vertex still to be read.
      bunch[kept++] = v;
      continue;
    }
    shape_.set_user_index(v, node_index1_, -1);
    shape_.set_user_index(v, node_index2_, -1);
    // Both edges end here, a local top of the ring, so nothing continues upwards from this vertex.
    if (n1 != -1 && n2 != -1) {
      edges_.free_edge(treap_.get_element(n1));
      edges_.free_edge(treap_.get_element(n2));
      treap_.delete_node(n1, -1);
      treap_.delete_node(n2, -1);
      continue;
    }
    int node = n1 != -1 ? n1 : n2;
    edges_.free_edge(treap_.get_element(node));
    // The edge leaving upwards takes the place of the one that ended here.
    if (!insert_edge_(v, node))
      treap_.delete_node(node, -1);
  }
  bunch.resize(kept);
}

bool Ring_orientation_fixer::process_bunch_for_ring_orientation_test_odd_even_(
    std::vector<int>& bunch)
{
  bool changed = false;
  new_nodes_.clear();
  process_bunch_for_ring_orientation_remove_edges_(bunch);
  for (int v : bunch)
    insert_edge_(v, -1);

  // For each new edge of an undecided ring, walks west to the nearest edge of a decided ring, then
  // back east to the new edge, deciding the rings it meets on the way.
  for (int n : new_nodes_) {
    if (unknown_rings_ == 0)
      break;
    int edge = treap_.get_element(n);
    // A ring can have several new edges on one line; the first one handled decides it, and the
    // rest are passed over here.
    if (shape_.get_path_user_index(edge_path_(edge), state_index_) != state_unknown)
      continue;
    int west = treap_.get_prev(n);
    while (west != -1 && shape_.get_path_user_index(edge_path_(treap_.get_element(west)),
                                                    state_index_) == state_unknown)
      west = treap_.get_prev(west);
    int parity;
    int candidate;
    int start;
    // Nothing decided lies to the west, so the walk starts at the westmost edge from outside all
    // rings. Parity 1 means the next edge enters an area and should run upwards; 0 means it leaves
    // one and should run downwards.
    if (west == -1) {
      parity = 1;
      candidate = -1;
      start = treap_.get_first(-1);
    } else {
      // An exterior ring's west side runs upwards, a hole's downwards.
      parity = edge_runs_upward_(treap_.get_element(west)) ? 0 : 1;
      candidate = edge_path_(treap_.get_element(west));
      start = treap_.get_next(west);
    }
    for (int node = start; node != -1; node = treap_.get_next(node)) {
      int e = treap_.get_element(node);
      int ring = edge_path_(e);
      if (shape_.get_path_user_index(ring, state_index_) == state_unknown) {
        bool up = edge_runs_upward_(e);
        // The edge's direction disagrees with its place in the alternation, so the whole ring is
        // turned round. Later edges of this ring are read in the new direction.
        if (up != (parity == 1)) {
          reverse_ring_(ring);
          changed = true;
        }
        if (parity == 1) {
          shape_.set_path_user_index(ring, state_index_, state_exterior);
        } else {
          shape_.set_path_user_index(ring, state_index_, state_hole);
          // Links the new hole in directly behind candidate, which is the exterior ring or a hole
          // already in its chain. With E→H1, a hole H2 found east of H1 gives E→H1→H2, and a later
          // H3 found next to E gives E→H3→H1→H2. The old successor must be copied before
          // candidate's link is overwritten.
          shape_.set_path_user_index(ring, hole_link_index_,
                                     shape_.get_path_user_index(candidate, hole_link_index_));
          shape_.set_path_user_index(candidate, hole_link_index_, ring);
        }
        if (--unknown_rings_ == 0)
          return changed;
      }
      // Every edge passed flips the parity, also the second edge of a ring decided a moment ago.
      // The ring just passed becomes the candidate for a hole that follows.
      parity ^= 1;
      candidate = ring;
      if (node == n)
        break;
    }
  }
  new_nodes_.clear();
  return changed;
}

// First gives each run of coincident vertices of one ring a common id and counts its members, then
// walks every affected ring and cuts off a loop whenever it returns to the id on top of the stack.
bool Ring_orientation_fixer::fix_ring_self_tangency_()
{
  int tangency_index = -1;
  int first_tangent_index = -1;
  std::vector<int> rings;
  std::vector<int> id_counts;
  int list = sorted_->get_first_list();
  int prev = -1;
  int current_id = -1;
  for (int node = sorted_->get_first(list); node != -1; node = sorted_->get_next(node)) {
    int v = sorted_->get_data(node);
    if (prev != -1 && shape_.is_equal_xy(prev, v) &&
        shape_.get_path_from_vertex(prev) == shape_.get_path_from_vertex(v)) {
      if (tangency_index == -1) {
        tangency_index = shape_.create_user_index();
        first_tangent_index = shape_.create_path_user_index();
      }
      // A new id starts with prev, counted as 1, and each further vertex of the run adds one:
      // three coincident vertices share one id with a count of 3.
      if (current_id == -1 || shape_.get_user_index(prev, tangency_index) != current_id) {
        current_id = static_cast<int>(id_counts.size());
        id_counts.push_back(1);
        shape_.set_user_index(prev, tangency_index, current_id);
      }
      shape_.set_user_index(v, tangency_index, current_id);
      ++id_counts[static_cast<std::size_t>(current_id)];
      int ring = shape_.get_path_from_vertex(v);
      if (shape_.get_path_user_index(ring, first_tangent_index) == -1) {
        // Any marked vertex will do as the start of the later walk; storing it also keeps the ring
        // from being listed twice.
        shape_.set_path_user_index(ring, first_tangent_index, prev);
        rings.push_back(ring);
      }
    } else {
      current_id = -1;
    }
    prev = v;
  }
  if (tangency_index == -1)
    return false;

  for (int ring : rings) {
    int first = shape_.get_path_user_index(ring, first_tangent_index);
    std::vector<std::pair<int, int>> stack;
    int v = first;
    int steps = shape_.get_path_size(ring);
    // The size is taken before any loop is cut off, so it bounds the walk while the ring shrinks.
    for (int i = 0; i <= steps; ++i) {
      int id = shape_.get_user_index(v, tangency_index);
      if (id != -1) {
        // Only the top of the stack is compared, so nested loops come off from the inside out: for
        // the ids a b b a, the loop at b is split first and then the one at a.
        if (!stack.empty() && stack.back().second == id) {
          // The loop from u round to v becomes a ring of its own.
          int u = stack.back().first;
          split_loop_(u, v);
          shape_.set_user_index(v, tangency_index, -1);
          // One vertex fewer shares the point. With a count of 3, the first split leaves 2 and u
          // stays on the stack for the next return; the second leaves 1, and u is done.
          if (--id_counts[static_cast<std::size_t>(id)] == 1)
            stack.pop_back();
          // v now belongs to the split-off ring, so the walk goes on from u, whose successor is
          // what followed v before.
          v = u;
        } else {
          stack.emplace_back(v, id);
        }
      }
      v = shape_.get_next_vertex(v);
      if (v == first && stack.empty())
        break;
    }
  }
  shape_.remove_user_index(tangency_index);
  shape_.remove_path_user_index(first_tangent_index);
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
