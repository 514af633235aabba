// The segment buffer: the scratch segment of each kind that segment readers,
// cutters and the point, clip and cut engines reuse for a whole walk.
#include "geometry/segment_buffer.h"

#include "geometry/geometry_exception.h"

namespace Wexo_ostrel {
namespace Geometry {

// Goes through copy_to because a memberwise copy would leave m_seg pointing at the other buffer's
// segment.
Segment_buffer::Segment_buffer(const Segment_buffer& other)
{
  other.copy_to(*this);
}

Segment_buffer& Segment_buffer::operator=(const Segment_buffer& other)
{
  // Without this test, a self-assignment would run create on the very segment it is about to read.
  if (&other != this)
    other.copy_to(*this);
  return *this;
}

void Segment_buffer::create(Geometry::Geometry_type type)
{
  switch (type) {
  case Geometry::enum_line:
    create_line();
    return;
  case Geometry::enum_bezier:
    create_cubic_bezier();
    return;
  case Geometry::enum_elliptic_arc:
    create_elliptic_arc();
    return;
  default:
    throw_invalid_argument_exception("Segment_buffer::create");
  }
}

void Segment_buffer::copy_to(Segment_buffer& dst) const
{
  // An empty source empties the destination too.
  if (m_seg == nullptr) {
    dst.m_seg = nullptr;
    return;
  }
  // Must come before the copy, as it makes dst.m_seg point to a segment of the same kind.
  dst.create(m_seg->get_geometry_type());
  m_seg->copy_to(*dst.m_seg);
}

// Hands out a separate copy and leaves the buffer empty, so reusing the buffer later does not
// change the result; an empty buffer gives null.
std::shared_ptr<Segment> Segment_buffer::release_segment()
{
  Segment* held = m_seg;
  m_seg = nullptr;
  if (held == nullptr)
    return nullptr;
  std::shared_ptr<Segment> out;
  switch (held->get_geometry_type()) {
  case Geometry::enum_line:
    out = std::make_shared<Line>(held->get_description());
    break;
  case Geometry::enum_elliptic_arc:
    out = std::make_shared<Elliptic_arc>(held->get_description());
    break;
  // Curves are the one kind left of the three that create accepts.
  default:
    out = std::make_shared<Cubic_bezier>(held->get_description());
    break;
  }
  held->copy_to(*out);
  return out;
}

} // namespace Geometry
} // namespace Wexo_ostrel
