// Curve parameters in and out of their two containers: the curve section of
// the binary shape record (a Byte_buffer) and the double stream in which path
// storage keeps the parameters of its curves. Beziers carry their two inner
// control points; arcs a circular (20-byte) or elliptic (44-byte) record and
// ten doubles in the stream.
#pragma once

#include "geometry/byte_buffer.h"
#include "geometry/attribute_stream.h"
#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"

namespace Wexo_ostrel {
namespace Geometry {

class Curve_segment_helper {
public:
  // The most doubles any curve keeps in path storage.
  static constexpr int max_size_in_buffer = 10;

  // Bytes of a curve's shape data: 44 for an arc marked elliptic, 20 for
  // another arc, 32 for a Bezier, 0 for a line.
  static int export_to_shape_data_size(const Segment& segment);
  static void export_to_shape_data(const Segment& segment, Byte_buffer& buffer, int offset);
  // Both arc readers answer false for a record flagged empty.
  static bool construct_circular_arc_from_shape_data(Elliptic_arc& arc, const Point_2D& start,
                                                     const Point_2D& end, const Byte_buffer& buffer,
                                                     int offset);
  static bool construct_elliptic_arc_from_shape_data(Elliptic_arc& arc, const Point_2D& start,
                                                     const Point_2D& end, const Byte_buffer& buffer,
                                                     int offset);
  static bool construct_cubic_bezier_from_shape_data(Cubic_bezier& bezier, const Point_2D& start,
                                                     const Point_2D& end, const Byte_buffer& buffer,
                                                     int offset);
  // Brings the start angle into (−π, π] and the sweep to the end angle (NaN
  // keeps the sweep) in the given direction; sets the direction and major
  // flags. Near-zero and near-full sweeps snap to 0 and ±2π.
  static void arcimpl_NormalizeAngles(Elliptic_arc& arc, double end_angle, bool counter_clockwise,
                                      bool minor);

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
  // Rewrites the stored parameters of a curve of the given segment flags so
  // that it runs from its end to its start (the caller swaps the vertices).
  static void reverse_in_buffer(Attribute_stream_of_dbl& stream, int index, int segment_flags);

private:
  // An arc that is the straight segment between its ends.
  static void set_line_(Elliptic_arc& arc);
};

} // namespace Geometry
} // namespace Wexo_ostrel
