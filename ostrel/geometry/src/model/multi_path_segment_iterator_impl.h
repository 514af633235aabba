// Iteration objects over the segments of a Multi_path_impl. The segment
// handed out lives in the iterator's buffer and stays valid until the next
// step; any change of the multipath invalidates its iterators.
#pragma once

#include "geometry/attribute_stream.h"
#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"
#include "geometry/segment_buffer.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Multi_path_impl;

class Segment_iterator_impl {
public:
  // Before the first path.
  explicit Segment_iterator_impl(const Multi_path_impl* parent);
  // Inside the path of the vertex, so that next_segment returns the segment
  // that starts at it.
  Segment_iterator_impl(const Multi_path_impl* parent, int vertex);
  Segment_iterator_impl(const Multi_path_impl* parent, int path, int segment);

  std::shared_ptr<Segment_iterator_impl> clone() const;
  // Requires the same multipath (else Invalid_call_exception).
  void reset_to(const Segment_iterator_impl& other);

  bool next_path();
  bool previous_path();
  void reset_to_first_path();
  void reset_to_last_path();
  void reset_to_path(int path);
  void reset_to_vertex(int vertex, int path_hint);

  bool has_next_segment() const { return m_walk.next_segment < m_walk.segment_count; }
  bool has_previous_segment() const { return m_walk.next_segment > 0; }
  // Inline for lines of x and y only, the walk every measure and operator
  // does: the one line object stays and only its ends move, the start taken
  // from the previous end when stepping on.
  Segment* next_segment()
  {
    const int k = m_walk.next_segment;
    if (static_cast<unsigned>(k) >= static_cast<unsigned>(m_walk.inline_end))
      return next_segment_general_();
    const int s = m_walk.path_begin + k;
    const int e = k == m_walk.wrap_segment ? m_walk.path_begin : s + 1;
    Line* line = m_segment_buffer.create_line();
    if (k == m_walk.current_segment + 1 && m_walk.current_segment >= 0)
      line->set_start_xy(line->get_end_xy());
    else
      line->set_start_xy(read_xy_(s));
    line->set_end_xy(read_xy_(e));
    m_walk.current_segment = k;
    m_walk.next_segment = k + 1;
    return line;
  }
  Segment* previous_segment();
  // The next segment that is not a line, or null.
  Segment* next_curve();
  void reset_to_first_segment()
  {
    m_walk.next_segment = 0;
    m_walk.current_segment = -1;
  }
  void reset_to_last_segment()
  {
    m_walk.next_segment = m_walk.segment_count;
    m_walk.current_segment = -1;
  }
  void set_circulator(bool on)
  {
    m_b_circular = on;
    update_inline_step_();
  }

  int get_path_index() const { return m_current_path_index; }
  int get_start_point_index() const { return m_walk.path_begin + m_walk.current_segment; }
  int get_end_point_index() const;
  bool is_first_segment_in_path() const { return m_walk.current_segment == 0; }
  bool is_last_segment_in_path() const
  {
    return m_walk.current_segment == m_walk.segment_count - 1;
  }
  bool is_closing_segment() const { return m_b_closed && is_last_segment_in_path(); }
  bool is_path_closed() const { return m_b_closed; }
  const Multi_path_impl* get_parent_() const { return m_parent; }
  Segment_walk_state* get_walk_state_() { return &m_walk; }

private:
  // Vertex i's x, y through the cached run of the position stream's block
  // that held the last vertex read, so that a walk reads each block's
  // address once.
  Point_2D read_xy_(int i)
  {
    const unsigned offset = static_cast<unsigned>(2 * i - m_walk.run_first);
    if (offset >= static_cast<unsigned>(m_walk.run_size)) {
      m_walk.run = m_xy_stream->get_element_address(2 * i);
      m_walk.run_first = 2 * i;
      m_walk.run_size = m_xy_stream->block_array().contiguous_from(2 * i);
      return Point_2D(m_walk.run[0], m_walk.run[1]);
    }
    return Point_2D(m_walk.run[offset], m_walk.run[offset + 1]);
  }
  Segment* next_segment_general_();
  // Brings the inline-step facts of m_walk in line with the path, the
  // circulator and the kind of segments.
  void update_inline_step_();
  void prepare_();
  void enter_path_(int path);
  void update_segment_();

  Segment_buffer m_segment_buffer;
  int m_current_path_index = -1;
  int m_next_path_index = 0;
  const Multi_path_impl* m_parent;
  const Attribute_stream_of_int_8* m_seg_flag_stream = nullptr;
  const Attribute_stream_of_dbl* m_xy_stream = nullptr;
  bool m_b_closed = false;
  bool m_b_circular = false;
  // Every segment is a line without attributes beyond x and y; then the
  // buffer's line keeps the parent's description and next_segment only moves
  // its ends.
  bool m_b_xy_lines = false;
  // The cursor, the loaded segment and the inline-step facts, shared with the
  // facade's inline next_segment.
  Segment_walk_state m_walk;
};

// Hands out the segments whose loose envelope meets a query envelope. With a
// cached segment quad tree it would walk the tree's hits; the quad tree comes
// with the spatial indexes, so for now it scans the segments in path order.
class Limited_segment_iterator_impl {
public:
  Limited_segment_iterator_impl(const Multi_path_impl* parent, const Envelope_2D& e);
  // The next segment meeting the envelope, or null at the end.
  Segment* next_segment();

private:
  Envelope_2D m_envelope;
  bool m_bfirst = true;
  int m_last_vertex_index = -100;
  const Multi_path_impl* m_parent;
  std::shared_ptr<Segment_iterator_impl> m_segment_iter;
};

} // namespace Geometry
} // namespace Wexo_ostrel
