// The pair walk shared by the line and area relations. With a quad tree on
// one side the other side is walked path by path (last to first) or segment
// by segment and each piece queries the tree; without one, the envelope
// sweep pairs both sides at once. Only the set of pairs is promised, not
// their order.
#include "relate/relational_operations_pair_wise_intersector.h"

#include "relate/relate_segment_access.h"

#include "geometry/geometry_exception.h"

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using relate_segments::segment_at;

const Quad_tree_impl* tree_of(const Multi_path_impl* m, bool by_paths)
{
  return relate_segments::accelerator_tree(*m, by_paths);
}

// Only a stored answer above zero counts as simple; zero or less is passed to the path sweep as
// not known to be simple.
bool known_simple(const Multi_path_impl* m)
{
  double stored = 0;
  return m->get_is_simple(0.0, stored) > 0;
}

} // namespace

using Intersector = Relational_operations::Pair_wise_intersector;

// Red's tree is preferred, and blue's is looked up only when red has none. Whichever side owns the
// tree, the other is walked. When a tree is found, m_intersector stays null, so the getters must
// branch on m_use_quad_tree.
Intersector::Pair_wise_intersector(const Multi_path_impl* red, const Multi_path_impl* blue,
                                   double tolerance, bool by_paths)
    : m_red(red), m_blue(blue), m_by_paths(by_paths), m_tolerance(tolerance)
{
  const Quad_tree_impl* tree = tree_of(red, by_paths);
  m_quad_tree_is_red = tree != nullptr;
  if (!tree)
    tree = tree_of(blue, by_paths);
  if (tree) {
    m_use_quad_tree = true;
    m_quad_tree = tree;
    m_quad_tree_iterator = tree->get_iterator();
    m_state = &Pair_wise_intersector::next_path_;
    const Multi_path_impl* walked = m_quad_tree_is_red ? blue : red;
    // The index starts one past the last path because next_path_ decrements before use: three
    // paths are walked as 2, 1, 0. Segment mode starts at -1 for the same reason, as it increments
    // first.
    m_path_index = by_paths ? walked->get_path_count() : -1;
    m_segment_path = -1;
    return;
  }
  m_intersector.reset(by_paths
                          ? Internal_utils::get_envelope_2D_intersector_for_parts(
                                *red, *blue, tolerance, known_simple(red), known_simple(blue))
                          : Internal_utils::get_envelope_2D_intersector(*red, *blue, tolerance));
}

bool Intersector::next()
{
  if (!m_use_quad_tree)
    return m_intersector && m_intersector->next();
  if (m_done)
    return false;
  // Each step picks its successor through m_state. The loop stops when a step returns false, which
  // means either a pair is ready or m_done was set, so m_done tells the two apart.
  while ((this->*m_state)()) {
  }
  return !m_done;
}

bool Intersector::next_path_()
{
  const Multi_path_impl* walked = m_quad_tree_is_red ? m_blue : m_red;
  if (m_by_paths) {
    if (--m_path_index < 0) {
      m_done = true;
      return false;
    }
    walked->query_path_envelope(m_path_index, m_query_envelope);
    m_quad_tree_iterator->reset_iterator(m_query_envelope, m_tolerance);
    m_state = &Pair_wise_intersector::iterate_;
    return true;
  }
  if (++m_segment_path >= walked->get_path_count()) {
    m_done = true;
    return false;
  }
  m_next_segment = 0;
  m_state = &Pair_wise_intersector::next_segment_;
  return true;
}

// Queries the tree with one segment at a time. A path without segments, or one that is used up,
// hands control back to next_path_, so empty paths yield no pair and do not end the walk.
bool Intersector::next_segment_()
{
  const Multi_path_impl* walked = m_quad_tree_is_red ? m_blue : m_red;
  if (m_next_segment < walked->get_segment_count(m_segment_path)) {
    m_segment_vertex = walked->get_path_start(m_segment_path) + m_next_segment++;
    const Line s = segment_at(*walked, m_segment_path, m_segment_vertex);
    m_quad_tree_iterator->reset_iterator(s, m_tolerance);
    m_state = &Pair_wise_intersector::iterate_;
  } else {
    m_state = &Pair_wise_intersector::next_path_;
  }
  return true;
}

// On a hit the state stays here, so the following call of next continues the same query. Only when
// the iterator returns -1 does the walk move on to its next path or segment.
bool Intersector::iterate_()
{
  m_current_element = m_quad_tree_iterator->next();
  if (m_current_element != -1)
    return false;
  m_state = m_by_paths ? &Pair_wise_intersector::next_path_ : &Pair_wise_intersector::next_segment_;
  return true;
}

int Intersector::walked_element_() const
{
  return m_by_paths ? m_path_index : m_segment_vertex;
}

// m_current_element is the iterator's handle, not a path or vertex index; get_element translates
// it. Valid only after next has returned true.
int Intersector::get_red_element() const
{
  if (!m_use_quad_tree)
    return m_intersector->get_red_element(m_intersector->get_handle_a());
  return m_quad_tree_is_red ? m_quad_tree->get_element(m_current_element) : walked_element_();
}

int Intersector::get_blue_element() const
{
  if (!m_use_quad_tree)
    return m_intersector->get_blue_element(m_intersector->get_handle_b());
  return m_quad_tree_is_red ? walked_element_() : m_quad_tree->get_element(m_current_element);
}

// On the walked side this refers to m_query_envelope, which next_path_ overwrites, so a caller
// that needs the envelope after a further call of next must copy it.
const Envelope_2D& Intersector::get_red_envelope() const
{
  if (!m_by_paths)
    throw_invalid_call_exception("");
  if (!m_use_quad_tree)
    return m_intersector->get_red_envelope(m_intersector->get_handle_a());
  return m_quad_tree_is_red ? m_quad_tree->get_element_extent(m_current_element) : m_query_envelope;
}

const Envelope_2D& Intersector::get_blue_envelope() const
{
  if (!m_by_paths)
    throw_invalid_call_exception("");
  if (!m_use_quad_tree)
    return m_intersector->get_blue_envelope(m_intersector->get_handle_b());
  return m_quad_tree_is_red ? m_query_envelope : m_quad_tree->get_element_extent(m_current_element);
}

} // namespace Geometry
} // namespace Wexo_ostrel
