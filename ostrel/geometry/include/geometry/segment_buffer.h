// A reusable holder of one segment of each kind, into which segments are
// read, cut and rebuilt without allocating one object per segment. Filling
// it as another kind is a pointer store; each member keeps what it last
// held, and the caller that fills it overwrites what it needs.
#pragma once

#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/geometry.h"
#include "geometry/line.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Segment_buffer {
public:
  // Empty: no current segment.
  Segment_buffer() = default;
  // Holds a copy of other's current segment (empty when other is).
  Segment_buffer(const Segment_buffer& other);
  // other.copy_to(*this); assigning the buffer to itself changes nothing.
  Segment_buffer& operator=(const Segment_buffer& other);

  // Makes the member of that kind current and returns it.
  Line* create_line()
  {
    m_seg = &m_line;
    return &m_line;
  }
  Elliptic_arc* create_elliptic_arc()
  {
    m_seg = &m_elliptic_arc;
    return &m_elliptic_arc;
  }
  Cubic_bezier* create_cubic_bezier()
  {
    m_seg = &m_bezier;
    return &m_bezier;
  }
  // The same by segment type; any other type raises Invalid_argument_exception
  // "Segment_buffer::create" and leaves the buffer as it was.
  void create(Geometry::Geometry_type type);

  // The current segment, null when the buffer is empty.
  Segment* get() { return m_seg; }
  const Segment* get() const { return m_seg; }

  // Makes dst current on its member of the current segment's kind and copies
  // the segment into it; an empty buffer empties dst. dst's other members
  // keep what they held.
  void copy_to(Segment_buffer& dst) const;

  // A new heap copy of the current segment, or empty when none is current;
  // the buffer is empty afterwards and its members keep their contents.
  std::shared_ptr<Segment> release_segment();

private:
  Line m_line;
  Elliptic_arc m_elliptic_arc;
  Cubic_bezier m_bezier;
  Segment* m_seg = nullptr;
};

} // namespace Geometry
} // namespace Wexo_ostrel
