// Segment iteration over multipaths: every measure and operator walks
// polylines and polygons segment by segment, so the common case (lines of x
// and y only) avoids building a segment per step.
#include "model/multi_path_segment_iterator_impl.h"

#include "curves/curve_segment_helper.h"

#include "geometry/geometry_exception.h"
#include "model/multi_path_impl.h"

namespace Wexo_ostrel {
namespace Geometry {

// Walks a Multi_path_impl with a two-level cursor: next_path or previous_path picks a path,
// enter_path_ loads its bounds, and next_segment and previous_segment step inside it. An iterator
// made from the parent alone has no current path, and stepping it before next_path throws in
// update_segment_. The cursor lives in m_walk, where inline_end decides whether the header's
// next_segment may move the ends of one kept line or must go through next_segment_general_. The
// limited iterator filters such a walk by an envelope.
Segment_iterator_impl::Segment_iterator_impl(const Multi_path_impl* parent) : m_parent(parent)
{
  m_walk.segment_count = parent->get_path_count() > 0 ? parent->get_segment_count(0) : 0;
  prepare_();
}

// The segment number is the vertex's offset in its path: vertex 13 in a path that begins at 10
// gives segment 3. The last vertex of an open path starts no segment, so has_next_segment is false
// there.
Segment_iterator_impl::Segment_iterator_impl(const Multi_path_impl* parent, int vertex)
    : m_parent(parent)
{
  if (vertex < 0 || vertex >= parent->get_point_count())
    throw_index_out_of_range("vertex index", vertex, parent->get_point_count());
  int p = parent->get_path_index_from_point_index(vertex);
  enter_path_(p);
  m_walk.next_segment = vertex - m_walk.path_begin;
  // Must follow enter_path_, which still saw m_b_xy_lines as false; the second update_inline_step_
  // in here can then switch the inline step on.
  prepare_();
}

Segment_iterator_impl::Segment_iterator_impl(const Multi_path_impl* parent, int path, int segment)
    : m_parent(parent)
{
  if (path < 0 || path >= parent->get_path_count() || segment < 0 ||
      segment >= parent->get_segment_count(path))
    throw_out_of_range_exception(message_text("segment ", segment, " of path ", path,
                                              " out of range (", parent->get_path_count(),
                                              " paths)")
                                     .c_str());
  enter_path_(path);
  m_walk.next_segment = segment;
  prepare_();
}

void Segment_iterator_impl::prepare_()
{
  m_b_circular = false;
  m_b_xy_lines = false;
  // An empty run makes the first read_xy_ fetch a block address rather than use a stale one.
  m_walk.run_size = 0;
  if (m_parent->get_point_count() == 0) {
    m_seg_flag_stream = nullptr;
    m_xy_stream = nullptr;
    update_inline_step_();
    return;
  }
  m_seg_flag_stream = m_parent->get_segment_flags_stream_();
  m_xy_stream = m_parent->get_position_stream_();
  const Vertex_description* d = m_parent->get_description();
  // Both conditions are needed because the inline step reads neither segment flags nor attributes
  // beyond x and y.
  m_b_xy_lines = m_seg_flag_stream == nullptr && d->get_attribute_count() == 1;
  if (m_b_xy_lines) {
    Line* line = m_segment_buffer.create_line();
    if (line->get_description() != d)
      line->assign_vertex_description(d);
    m_walk.line = line;
  }
  update_inline_step_();
}

// Has to run after each change of the path, the circulator or m_b_xy_lines, since next_segment
// trusts these values without testing the causes again.
void Segment_iterator_impl::update_inline_step_()
{
  const bool inline_step = m_b_xy_lines && !m_b_circular && m_current_path_index >= 0;
  // An inline_end of 0 fails the unsigned compare in next_segment for every k, so the step takes
  // the general route.
  m_walk.inline_end = inline_step ? m_walk.segment_count : 0;
  // In a closed path of 4 segments, segment 3 ends at path_begin. The -1 for an open path matches
  // no segment number.
  m_walk.wrap_segment = m_b_closed ? m_walk.segment_count - 1 : -1;
}

void Segment_iterator_impl::enter_path_(int path)
{
  m_current_path_index = path;
  m_next_path_index = path + 1;
  m_walk.current_segment = -1;
  m_walk.next_segment = 0;
  m_walk.segment_count = m_parent->get_segment_count(path);
  m_walk.path_begin = m_parent->path_start_unchecked_(path);
  m_b_closed = m_parent->is_closed_path(path);
  update_inline_step_();
}

// The copy takes over the position but has no loaded segment, so it must step before its start and
// end indices mean anything.
std::shared_ptr<Segment_iterator_impl> Segment_iterator_impl::clone() const
{
  auto copy = std::make_shared<Segment_iterator_impl>(m_parent);
  copy->reset_to(*this);
  return copy;
}

void Segment_iterator_impl::reset_to(const Segment_iterator_impl& other)
{
  if (other.m_parent != m_parent)
    throw_invalid_call_exception("iterators of different multipaths");
  m_current_path_index = other.m_current_path_index;
  m_next_path_index = other.m_next_path_index;
  m_walk.next_segment = other.m_walk.next_segment;
  m_walk.segment_count = other.m_walk.segment_count;
  m_walk.path_begin = other.m_walk.path_begin;
  m_b_closed = other.m_b_closed;
  m_b_circular = other.m_b_circular;
  // The other iterator's segment sits in its own buffer, so this one must load afresh.
  m_walk.current_segment = -1;
  update_inline_step_();
}

bool Segment_iterator_impl::next_path()
{
  m_current_path_index = m_next_path_index;
  if (m_current_path_index >= m_parent->get_path_count()) {
    update_inline_step_();
    return false;
  }
  enter_path_(m_current_path_index);
  return true;
}

// The path cursor stands between paths, so turning around gives the same path again: after
// next_path entered path 2 the next index is 3, and previous_path enters path 2 once more, now at
// its end for a backward walk.
bool Segment_iterator_impl::previous_path()
{
  if (m_next_path_index == 0)
    return false;
  int p = m_next_path_index - 1;
  enter_path_(p);
  // Overrides the p + 1 set by enter_path_, so that a further call goes on to p - 1.
  m_next_path_index = p;
  reset_to_last_segment();
  return true;
}

void Segment_iterator_impl::reset_to_first_path()
{
  m_current_path_index = -1;
  m_next_path_index = 0;
  m_walk.current_segment = -1;
  m_walk.next_segment = 0;
  m_walk.segment_count = 0;
  m_walk.path_begin = -1;
  m_b_closed = false;
  update_inline_step_();
}

void Segment_iterator_impl::reset_to_last_path()
{
  reset_to_first_path();
  m_next_path_index = m_parent->get_path_count();
}

// Only places the cursor before the path; next_path then enters it. The path count itself is
// allowed and means behind the last path, from where previous_path enters the last one.
void Segment_iterator_impl::reset_to_path(int path)
{
  if (path < 0 || path > m_parent->get_path_count())
    throw_out_of_range_exception(
        message_text("path index ", path, " out of range [0, ", m_parent->get_path_count(), "]")
            .c_str());
  reset_to_first_path();
  m_next_path_index = path;
}

void Segment_iterator_impl::reset_to_vertex(int vertex, int path_hint)
{
  if (vertex < 0 || vertex >= m_parent->get_point_count())
    throw_index_out_of_range("vertex index", vertex, m_parent->get_point_count());
  const int c = m_parent->get_path_count();
  // A vertex of the current path needs no lookup and no reload of the path bounds. The hint comes
  // next and is tested before use, so a wrong hint costs only the search.
  if (m_current_path_index >= 0 && m_current_path_index < c && m_walk.path_begin <= vertex &&
      vertex < m_parent->get_path_end(m_current_path_index)) {
    m_walk.next_segment = vertex - m_walk.path_begin;
    m_walk.current_segment = -1;
    return;
  }
  int p;
  if (path_hint >= 0 && path_hint < c && m_parent->get_path_start(path_hint) <= vertex &&
      vertex < m_parent->get_path_end(path_hint))
    p = path_hint;
  else
    p = m_parent->get_path_index_from_point_index(vertex);
  enter_path_(p);
  m_walk.next_segment = vertex - m_walk.path_begin;
}

int Segment_iterator_impl::get_end_point_index() const
{
  if (m_b_closed && m_walk.current_segment == m_walk.segment_count - 1)
    return m_walk.path_begin;
  return m_walk.path_begin + m_walk.current_segment + 1;
}

void Segment_iterator_impl::update_segment_()
{
  if (m_walk.next_segment < 0 || m_walk.next_segment >= m_walk.segment_count ||
      m_current_path_index < 0)
    throw_out_of_range_exception(message_text("no segment ", m_walk.next_segment,
                                              " in the current path (", m_walk.segment_count,
                                              " segments, path ", m_current_path_index, ")")
                                     .c_str());
  m_walk.current_segment = m_walk.next_segment;
  const int s = m_walk.path_begin + m_walk.current_segment;
  // Relies on current_segment having just been set, as the wrap of a closed path is decided from
  // it.
  const int e = get_end_point_index();
  // The kind sits in the low three bits of the flags at the segment's start vertex; without a flag
  // stream each segment is a line.
  int kind = m_seg_flag_stream != nullptr ? (m_seg_flag_stream->read(s) & 7)
                                          : Multi_path_impl::enum_line_seg;
  const Vertex_description* d = m_parent->get_description();
  if (kind == Multi_path_impl::enum_line_seg && d->get_attribute_count() == 1) {
    // The common case: a line with x and y only, without virtual calls.
    Line* line = m_segment_buffer.create_line();
    if (line->get_description() != d)
      line->assign_vertex_description(d);
    line->set_start_xy(m_xy_stream->read_point_2D(2 * s));
    line->set_end_xy(m_xy_stream->read_point_2D(2 * e));
    return;
  }
  Segment* seg;
  switch (kind) {
  case Multi_path_impl::enum_line_seg:
    seg = m_segment_buffer.create_line();
    break;
  case Multi_path_impl::enum_bezier_seg:
    seg = m_segment_buffer.create_cubic_bezier();
    break;
  case Multi_path_impl::enum_arc_seg:
    seg = m_segment_buffer.create_elliptic_arc();
    break;
  default:
    throw_internal_error_exception(
        message_text("unknown segment kind ", kind, " at vertex ", s).c_str());
  }
  seg->assign_vertex_description(d);
  seg->set_start_xy(m_xy_stream->read_point_2D(2 * s));
  seg->set_end_xy(m_xy_stream->read_point_2D(2 * e));
  if (kind != Multi_path_impl::enum_line_seg)
    Curve_segment_helper::read_from_buffer(*m_parent->get_segment_params_stream_(),
                                           m_parent->get_segment_param_index_stream_()->read(s),
                                           *seg);
  // Attribute 0 is the position, already set through the ends above.
  for (int a = 1; a < d->get_attribute_count(); ++a) {
    Vertex_description::Semantics sem = d->get_semantics(a);
    for (int j = 0, c = Vertex_description::get_component_count(sem); j < c; ++j) {
      seg->set_start_attribute(sem, j, m_parent->get_attribute_as_dbl(sem, s, j));
      seg->set_end_attribute(sem, j, m_parent->get_attribute_as_dbl(sem, e, j));
    }
  }
}

Segment* Segment_iterator_impl::next_segment_general_()
{
  // After previous_segment both numbers are equal, so a change of direction hands out the buffered
  // segment again without loading it.
  if (m_walk.next_segment != m_walk.current_segment)
    update_segment_();
  if (m_b_circular)
    m_walk.next_segment = (m_walk.next_segment + 1) % m_walk.segment_count;
  else {
    if (m_walk.next_segment == m_walk.segment_count)
      throw_out_of_range_exception(
          message_text("no segment after the last of path ", m_current_path_index).c_str());
    ++m_walk.next_segment;
  }
  return m_segment_buffer.get();
}

Segment* Segment_iterator_impl::previous_segment()
{
  if (m_b_circular) {
    // Must come before the modulo, which would divide by zero.
    if (m_walk.segment_count == 0)
      throw_out_of_range_exception(
          message_text("no segment in path ", m_current_path_index).c_str());
    // Adding the count first keeps the dividend from going negative: with 4 segments and the
    // cursor at 0, (4 + 0 - 1) % 4 gives 3.
    m_walk.next_segment = (m_walk.segment_count + m_walk.next_segment - 1) % m_walk.segment_count;
  } else {
    if (m_walk.next_segment == 0)
      throw_out_of_range_exception(
          message_text("no segment before the first of path ", m_current_path_index).c_str());
    --m_walk.next_segment;
  }
  if (m_walk.next_segment != m_walk.current_segment)
    update_segment_();
  return m_segment_buffer.get();
}

Segment* Segment_iterator_impl::next_curve()
{
  // Without curves the cursor goes to the end of the path, as if the lines had been walked. The
  // flag stream is read only past this test.
  if (!m_parent->has_non_linear_segments()) {
    reset_to_last_segment();
    return nullptr;
  }
  if (m_walk.next_segment == m_walk.segment_count || m_walk.segment_count == 0)
    return nullptr;
  for (int steps = 0; (m_seg_flag_stream->read(m_walk.path_begin + m_walk.next_segment) & 7) ==
                      Multi_path_impl::enum_line_seg;) {
    if (m_b_circular)
      m_walk.next_segment = (m_walk.next_segment + 1) % m_walk.segment_count;
    else
      ++m_walk.next_segment;
    // The step count ends the search on a circulator, which never reaches segment_count: with 4
    // lines and the cursor at 1 it visits 2, 3, 0 and 1, then gives up where it began.
    if (m_walk.next_segment == m_walk.segment_count || ++steps >= m_walk.segment_count)
      return nullptr;
  }
  return next_segment();
}

// Limited iteration.

Limited_segment_iterator_impl::Limited_segment_iterator_impl(const Multi_path_impl* parent,
                                                             const Envelope_2D& e)
    : m_envelope(e), m_parent(parent)
{
}

Segment* Limited_segment_iterator_impl::next_segment()
{
  if (m_bfirst)
    m_segment_iter = m_parent->query_segment_iterator();
  for (;;) {
    // The first call has to enter a path before it may ask for segments. Looping back after
    // next_path also passes over paths that have none.
    if (m_bfirst || !m_segment_iter->has_next_segment()) {
      m_bfirst = false;
      if (!m_segment_iter->next_path())
        return nullptr;
      continue;
    }
    Segment* seg = m_segment_iter->next_segment();
    Envelope_2D box;
    // The loose envelope may be larger than the segment, so a returned segment need not itself
    // touch the query envelope.
    seg->query_loose_envelope(box);
    if (box.is_intersecting(m_envelope)) {
      m_last_vertex_index = m_segment_iter->get_start_point_index();
      return seg;
    }
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
