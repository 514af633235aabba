// A reusable holder of one segment of each kind, into which segments are
// iterated and cut without allocating.
#pragma once

#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/line.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Segment_buffer {
public:
  Segment_buffer() = default;
  Segment_buffer(const Segment_buffer& other);
  Segment_buffer& operator=(const Segment_buffer& other);

  // Makes the line current and returns it; it keeps whatever it held.
  Line* create_line()
  {
    m_seg = &m_line;
    return &m_line;
  }
  Cubic_bezier* create_cubic_bezier()
  {
    m_seg = &m_bezier;
    return &m_bezier;
  }
  Elliptic_arc* create_elliptic_arc()
  {
    m_seg = &m_arc;
    return &m_arc;
  }

  Segment* get() { return m_seg; }
  const Segment* get() const { return m_seg; }
  // A new copy of the current segment, or empty when none is current; the
  // buffer then has no current segment.
  std::shared_ptr<Segment> release_segment();

private:
  Line m_line;
  Cubic_bezier m_bezier;
  Elliptic_arc m_arc;
  Segment* m_seg = nullptr;
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
