// Curve parameters in and out of their two containers: the curve section of
// the binary shape record (a Byte_buffer) and the double stream in which path
// storage keeps the parameters of its curves. Beziers carry their two inner
// control points; elliptic arcs are not available yet and are refused.
#pragma once

#include "byte_buffer.h"
#include "geometry/attribute_stream.h"
#include "geometry/cubic_bezier.h"

namespace Wexo_ostrel {
namespace Geometry {

class Curve_segment_helper {
public:
  // Bytes of a curve's shape data: 32 for a Bezier, 0 for a line.
  static int export_to_shape_data_size(const Segment& segment);
  static void export_to_shape_data(const Segment& segment, Byte_buffer& buffer, int offset);
  static bool construct_cubic_bezier_from_shape_data(Cubic_bezier& bezier, const Point_2D& start,
                                                     const Point_2D& end, const Byte_buffer& buffer, int offset);

  // Doubles per curve in path storage by the segment flags (only the low
  // three bits count): 10 for an arc, 4 for a Bezier, else 0.
  static int size_in_buffer(int segment_flags);
  // The same for a segment; a line raises an internal error.
  static int size_in_buffer(const Segment& segment);
  // Returns the index after the written doubles.
  static int write_in_buffer(Attribute_stream_of_dbl& stream, int index, const Segment& segment);
  // Reads into a segment of the matching kind; the end points are the
  // caller's.
  static void read_from_buffer(const Attribute_stream_of_dbl& stream, int index, Segment& segment);
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
