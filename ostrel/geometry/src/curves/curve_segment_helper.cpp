// Curve_segment_helper: the byte layouts of arcs and Beziers in shape records
// and their double layouts in path storage, dispatched by geometry type.
#include "curves/curve_segment_helper.h"

#include "curves/elliptic_arc_helper.h"
#include "geometry/geometry_exception.h"

#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 2 * pi;
// Has two uses here: passed as an end angle it tells arcimpl_NormalizeAngles to keep the stored
// sweep, and set_line_ stores it as the centre of an arc that has none.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
// In radians. A sweep this close to zero or to a whole turn is replaced by exactly 0 or ±2π, so
// later code may compare with those values directly.
constexpr double angle_snap = 1e-12;

// Circular-arc record flags.
enum : int {
  // circ_interior tells what the two doubles before the flags mean: a point on the curve when set,
  // the centre when clear. Point records are the exception, as their doubles hold angles.
  circ_empty = 1,
  circ_ccw = 8,
  circ_minor = 16,
  circ_line = 32,
  circ_point = 64,
  circ_interior = 128
};

// Elliptic-arc record flags.
enum : int {
  // The writer sets ell_written and ell_written_8, but the reader does not look at them.
  // ell_line_2 and ell_line_3 are the reverse case: they are accepted on reading and never
  // written.
  ell_empty = 1,
  ell_written = 2,
  ell_written_8 = 8,
  ell_line = 64,
  ell_point = 128,
  ell_line_2 = 512,
  ell_line_3 = 1024,
  ell_ccw = 2048,
  ell_minor = 4096
};

void write_doubles(Byte_buffer& buffer, int offset, std::initializer_list<double> values)
{
  for (double v : values) {
    buffer.write_double(offset, v);
    offset += 8;
  }
}

// NaN fails both comparisons and comes back unchanged.
double into_half_turn(double angle)
{
  // Into (−π, π]. The angle may come from a file at any size: one exact
  // remainder, never a loop whose length the value decides.
  if (angle > pi || angle <= -pi) {
    angle = std::remainder(angle, two_pi);
    // The remainder lies in [−π, π], so the lower bound still has to move to π. For example 3π/2
    // becomes −π/2 and stays there, while −π becomes π.
    if (angle <= -pi)
      angle += two_pi;
  }
  return angle;
}

} // namespace

int Curve_segment_helper::export_to_shape_data_size(const Segment& segment)
{
  switch (segment.get_geometry_type()) {
  case Geometry::enum_bezier:
    return 32;
  case Geometry::enum_elliptic_arc:
    // The sizes are five doubles plus a 32-bit flag word (5·8 + 4 = 44) and two doubles plus the
    // same word (2·8 + 4 = 20). export_to_shape_data branches on the same flag, so both tests must
    // change together or the record overruns its space.
    return (static_cast<const Elliptic_arc&>(segment).get_flags() &
            Elliptic_arc::enum_elliptic_record) != 0
               ? 44
               : 20;
  default:
    return 0;
  }
}

void Curve_segment_helper::export_to_shape_data(const Segment& segment, Byte_buffer& buffer,
                                                int offset)
{
  switch (segment.get_geometry_type()) {
  case Geometry::enum_bezier: {
    const Cubic_bezier& b = static_cast<const Cubic_bezier&>(segment);
    // The end points are not part of the record; the reader receives them as arguments.
    write_doubles(buffer, offset,
                  {b.get_control_point_1().x, b.get_control_point_1().y, b.get_control_point_2().x,
                   b.get_control_point_2().y});
    return;
  }
  case Geometry::enum_elliptic_arc:
    break;
  default:
    return;
  }
  const Elliptic_arc& arc = static_cast<const Elliptic_arc&>(segment);
  const bool ccw = !arc.is_clockwise();
  if ((arc.get_flags() & Elliptic_arc::enum_elliptic_record) != 0) {
    int flags;
    // This test must come before the one for a zero semi-major axis: set_line_ also zeroes that
    // axis, so a line would otherwise be written as a point.
    if (arc.is_degenerate_to_line()) {
      write_doubles(buffer, offset,
                    {arc.get_center().x, arc.get_center().y, arc.get_start_angle(),
                     arc.get_semi_major_axis(), arc.get_sweep_angle()});
      flags = ell_line | ell_written_8 | ell_written;
    } else {
      if (arc.get_semi_major_axis() == 0.0) {
        write_doubles(buffer, offset,
                      {arc.get_start_angle(), arc.get_sweep_angle(), arc.get_axis_rotation(),
                       arc.get_semi_major_axis(), arc.get_minor_major_ratio()});
        flags = ell_point | ell_written_8 | ell_written;
      } else {
        write_doubles(buffer, offset,
                      {arc.get_center().x, arc.get_center().y, arc.get_axis_rotation(),
                       arc.get_semi_major_axis(), arc.get_minor_major_ratio()});
        flags = ell_written;
      }
      // Direction and size bits are added for points and true arcs but not for lines. A
      // counter-clockwise minor ellipse gets 2 + 2048 + 4096 = 6146.
      if (ccw)
        flags |= ell_ccw;
      if (!arc.is_major())
        flags |= ell_minor;
    }
    buffer.write_int32(offset + 40, flags);
    return;
  }
  int flags;
  Point_2D p;
  if (arc.is_degenerate_to_line()) {
    p = arc.get_interior_point();
    flags = circ_interior | circ_line;
  } else if (arc.get_semi_major_axis() == 0.0) {
    // A point arc is its center whatever its angles: the two doubles keep
    // the angles, which the reader takes back as such.
    p = Point_2D(arc.get_start_angle(), arc.get_sweep_angle());
    flags = circ_point;
  } else if (arc.get_start_xy() == arc.get_end_xy()) {
    // With coinciding ends, an interior point would not fix the circle, so the centre is stored
    // and circ_interior stays clear. On reading, both end angles are then equal, and the minor bit
    // tells a whole turn from an empty sweep.
    p = arc.get_center();
    flags = 0;
  } else {
    // Two distinct ends and a third point determine the circle, so no radius or centre is written.
    // A counter-clockwise minor arc gets 128 + 8 + 16 = 152.
    p = arc.get_interior_point();
    flags = circ_interior;
  }
  if (!arc.is_degenerate_to_line()) {
    if (ccw)
      flags |= circ_ccw;
    if (!arc.is_major())
      flags |= circ_minor;
  }
  write_doubles(buffer, offset, {p.x, p.y});
  buffer.write_int32(offset + 16, flags);
}

// Works in place on the arc's stored angles, so the start angle must be set beforehand, and the
// sweep too when end_angle is NaN. The start point must also be in place, because a zero or
// whole-turn sweep copies it over the end point.
void Curve_segment_helper::arcimpl_NormalizeAngles(Elliptic_arc& arc, double end_angle, bool ccw,
                                                   bool minor)
{
  double start = into_half_turn(arc.m_start_angle);
  double sweep = arc.m_sweep_angle;
  double m;
  // A zero sweep has no sign to read a direction from, so the flag is taken from the ccw argument.
  auto zero_sweep = [&] {
    arc.m_start_angle = start;
    arc.m_sweep_angle = 0.0;
    arc.set_end_xy(arc.get_start_xy());
    arc.m_flags &= ~Elliptic_arc::enum_major;
    arc.m_flags = ccw ? arc.m_flags | Elliptic_arc::enum_counter_clockwise
                      : arc.m_flags & ~Elliptic_arc::enum_counter_clockwise;
  };
  if (std::isnan(end_angle)) {
    m = std::fabs(sweep);
  } else {
    double e = into_half_turn(end_angle);
    // Moves the end angle to the side of the start that the direction demands. Counter-clockwise
    // from 3.0 to −3.0, the end becomes about 3.283 and the sweep 0.283; clockwise from −3.0 to
    // 3.0, the sweep is −0.283.
    if (ccw) {
      if (e < start)
        e += two_pi;
    } else if (e > start) {
      e -= two_pi;
    }
    sweep = e - start;
    m = std::fabs(sweep);
    // Equal angles could mean no sweep or a whole turn, and only the minor bit can decide. Without
    // it the arc is a full turn in the given direction.
    if (m < angle_snap && !minor) {
      sweep = ccw ? two_pi : -two_pi;
      // The opposite rounding case: an end a hair behind the start yields almost 2π. A minor arc
      // cannot sweep that far, so it collapses to zero instead.
      m = two_pi;
    } else if (m >= angle_snap && m > two_pi - angle_snap && minor) {
      zero_sweep();
      return;
    }
  }
  // Also caps a kept sweep longer than one turn: 7.0 becomes 2π. The end point is made identical
  // to the start so that the curve closes exactly.
  if (m > two_pi - angle_snap) {
    sweep = sweep >= 0.0 ? two_pi : -two_pi;
    arc.set_end_xy(arc.get_start_xy());
    m = two_pi;
  } else if (m < angle_snap) {
    zero_sweep();
    return;
  }
  // The comparison is strict, so a sweep of exactly π is not major.
  arc.m_flags =
      m > pi ? arc.m_flags | Elliptic_arc::enum_major : arc.m_flags & ~Elliptic_arc::enum_major;
  // The sign of the sweep wins over the ccw argument. A kept sweep of −1 clears the
  // counter-clockwise flag even when ccw is true.
  const bool positive = sweep != 0.0 ? sweep > 0.0 : ccw;
  arc.m_flags = positive ? arc.m_flags | Elliptic_arc::enum_counter_clockwise
                         : arc.m_flags & ~Elliptic_arc::enum_counter_clockwise;
  arc.m_start_angle = start;
  arc.m_sweep_angle = sweep;
}

// Leaves the ends, flags, rotation and interior point alone; callers set the interior point
// themselves afterwards.
void Curve_segment_helper::set_line_(Elliptic_arc& arc)
{
  arc.m_semi_major_axis = 0.0;
  arc.m_minor_major_ratio = 1.0;
  arc.m_center = Point_2D(nan_value, nan_value);
  arc.m_sweep_angle = 0.0;
  arc.m_start_angle = 0.0;
}

bool Curve_segment_helper::construct_circular_arc_from_shape_data(Elliptic_arc& arc,
                                                                  const Point_2D& start,
                                                                  const Point_2D& end,
                                                                  const Byte_buffer& buffer,
                                                                  int offset)
{
  arc.touch_();
  // Values cached for the arc's former shape would no longer match the fields written below.
  Elliptic_arc::Helper::reset_cached_values(arc);
  arc.m_flags = 0;
  // Rotation, cosine and sine are set together because they must describe the same angle; a
  // circular record carries no rotation.
  arc.m_axis_rotation = 0.0;
  arc.m_cos_rotation = 1.0;
  arc.m_sin_rotation = 0.0;
  arc.set_start_xy(start);
  arc.set_end_xy(end);
  Point_2D p(buffer.read_double(offset), buffer.read_double(offset + 8));
  const int bits = buffer.read_int32(offset + 16);
  // The arc is still left in a defined state, as a line between the given ends with the record's
  // point as its interior point, although the answer is false.
  if ((bits & circ_empty) != 0) {
    set_line_(arc);
    arc.m_interior_point = p;
    return false;
  }
  bool point = (bits & circ_point) != 0;
  bool line = (bits & circ_line) != 0;
  const bool interior = (bits & circ_interior) != 0;
  const bool ccw = (bits & circ_ccw) != 0;
  const bool minor = (bits & circ_minor) != 0;
  // The actual ends overrule the record. A point whose ends differ becomes a line, and a line
  // whose ends coincide becomes a point. In the second case p held coordinates, not angles, so it
  // is zeroed before being read as angles below.
  if (point && start != end) {
    point = false;
    line = true;
  } else if (line && start == end) {
    line = false;
    point = true;
    p = Point_2D(0.0, 0.0);
  }
  if (point) {
    arc.m_center = start;
    arc.m_start_angle = p.x;
    arc.m_sweep_angle = p.y;
    arcimpl_NormalizeAngles(arc, nan_value, ccw, minor);
    arc.m_semi_major_axis = 0.0;
    arc.m_minor_major_ratio = 1.0;
    arc.m_interior_point = start;
  } else if (line) {
    set_line_(arc);
    // A point record turned into a line normally lacks circ_interior, since its doubles are
    // angles; the midpoint then stands in.
    arc.m_interior_point = interior ? p : (start + end) * 0.5;
  } else if (interior) {
    // The three points settle direction and size, so the ccw and minor bits are not consulted
    // here.
    arc.construct_circular_arc(start, end, p);
  } else {
    arc.m_center = p;
    arc.m_start_angle = std::atan2(start.y - p.y, start.x - p.x);
    arcimpl_NormalizeAngles(arc, std::atan2(end.y - p.y, end.x - p.x), ccw, minor);
    // The stored centre need not be equally far from both ends, so the radius is the mean:
    // distances 4.9 and 5.1 give 5.
    double radius = (Point_2D::distance(p, start) + Point_2D::distance(p, end)) / 2;
    // Kept in a local because the construct call below rewrites the arc, and the choice of end
    // point needs the normalised value.
    const double sweep = arc.m_sweep_angle;
    arc.construct_elliptic_arc(radius, 1.0, p, arc.m_start_angle, sweep, 0.0);
    // The angles only place the arc: its ends stay the vertices it joins.
    arc.set_start_xy_internal_(start);
    // Exact comparison works because arcimpl_NormalizeAngles has already snapped the sweep to 0 or
    // ±2π.
    arc.set_end_xy_internal_(sweep == 0.0 || std::fabs(sweep) == two_pi ? start : end);
  }
  // Ensures that a later export picks the 20-byte record again.
  arc.m_flags &= ~Elliptic_arc::enum_elliptic_record;
  return true;
}

bool Curve_segment_helper::construct_elliptic_arc_from_shape_data(Elliptic_arc& arc,
                                                                  const Point_2D& start,
                                                                  const Point_2D& end,
                                                                  const Byte_buffer& buffer,
                                                                  int offset)
{
  arc.touch_();
  Elliptic_arc::Helper::reset_cached_values(arc);
  arc.m_flags = 0;
  Point_2D center(buffer.read_double(offset), buffer.read_double(offset + 8));
  double rotation = buffer.read_double(offset + 16);
  double semi_major = buffer.read_double(offset + 24);
  double ratio = buffer.read_double(offset + 32);
  const int bits = buffer.read_int32(offset + 40);
  arc.m_center = center;
  arc.set_rotation_(rotation);
  arc.m_semi_major_axis = semi_major;
  arc.m_minor_major_ratio = ratio;
  arc.set_start_xy_internal_(start);
  arc.set_end_xy_internal_(end);
  // The fields above are already overwritten at this point, but the elliptic flag is not set.
  if ((bits & ell_empty) != 0)
    return false;
  bool point = (bits & ell_point) != 0;
  // The two extra line bits count only when the point bit is clear, whereas ell_line counts
  // regardless. If point and line are both set, the ends decide below.
  bool line = (bits & ell_line) != 0 || (!point && (bits & (ell_line_2 | ell_line_3)) != 0);
  if (point && start != end) {
    point = false;
    line = true;
  } else if (line && start == end) {
    line = false;
    point = true;
  }
  const bool ccw = (bits & ell_ccw) != 0;
  const bool minor = (bits & ell_minor) != 0;
  if (point) {
    // The writer keeps a point arc's angles in the first two doubles.
    arc.m_center = start;
    arc.set_rotation_(rotation);
    arc.m_start_angle = center.x;
    arc.m_sweep_angle = center.y;
    arcimpl_NormalizeAngles(arc, nan_value, ccw, minor);
    arc.m_semi_major_axis = 0.0;
    arc.m_interior_point = start;
  } else if (line) {
    set_line_(arc);
    arc.m_minor_major_ratio = ratio;
    // An elliptic record has no slot for an interior point, so the midpoint is used.
    arc.m_interior_point = (start + end) * 0.5;
  } else {
    // The record says minor while this call takes the negation, in line with the arc's own major
    // flag.
    Elliptic_arc::Helper::construct_elliptic_arc_(arc, start, end, semi_major, ratio, rotation,
                                                  !minor, ccw, center);
  }
  // Set last so that it holds whatever the construction above did to the flags; it makes a later
  // export choose the 44-byte record.
  arc.m_flags |= Elliptic_arc::enum_elliptic_record;
  return true;
}

bool Curve_segment_helper::construct_cubic_bezier_from_shape_data(Cubic_bezier& bezier,
                                                                  const Point_2D& start,
                                                                  const Point_2D& end,
                                                                  const Byte_buffer& buffer,
                                                                  int offset)
{
  Point_2D c1(buffer.read_double(offset), buffer.read_double(offset + 8));
  Point_2D c2(buffer.read_double(offset + 16), buffer.read_double(offset + 24));
  bezier.construct(start, c1, c2, end);
  return true;
}

int Curve_segment_helper::size_in_buffer(int segment_flags)
{
  // Higher flag bits are masked off, so 12 & 7 = 4 still counts as an arc.
  switch (segment_flags & 7) {
  case 4:
    return 10;
  case 2:
    return 4;
  default:
    return 0;
  }
}

int Curve_segment_helper::size_in_buffer(const Segment& segment)
{
  switch (segment.get_geometry_type()) {
  case Geometry::enum_bezier:
    return 4;
  case Geometry::enum_elliptic_arc:
    return 10;
  default:
    // Unlike the overload taking flags, which answers 0 for anything but a curve.
    throw_internal_error_exception("");
  }
}

int Curve_segment_helper::write_in_buffer(Attribute_stream_of_dbl& stream, int index,
                                          const Segment& segment)
{
  switch (segment.get_geometry_type()) {
  case Geometry::enum_bezier: {
    const Cubic_bezier& b = static_cast<const Cubic_bezier&>(segment);
    const double v[4] = {b.get_control_point_1().x, b.get_control_point_1().y,
                         b.get_control_point_2().x, b.get_control_point_2().y};
    stream.write_range(index, 4, v, true, 1);
    return index + 4;
  }
  case Geometry::enum_elliptic_arc: {
    const Elliptic_arc& a = static_cast<const Elliptic_arc&>(segment);
    // The order is shared with read_from_buffer, and reverse_in_buffer relies on slots 0, 6 and 7,
    // so all three must change together. The flags survive the trip through a double because it
    // represents each 32-bit integer exactly. The rotation's cosine and sine are not stored.
    const double v[10] = {static_cast<double>(a.m_flags),
                          a.m_semi_major_axis,
                          a.m_minor_major_ratio,
                          a.m_axis_rotation,
                          a.m_center.x,
                          a.m_center.y,
                          a.m_sweep_angle,
                          a.m_start_angle,
                          a.m_interior_point.x,
                          a.m_interior_point.y};
    stream.write_range(index, 10, v, true, 1);
    return index + 10;
  }
  default:
    throw_internal_error_exception("");
  }
}

void Curve_segment_helper::read_from_buffer(const Attribute_stream_of_dbl& stream, int index,
                                            Segment& segment)
{
  switch (segment.get_geometry_type()) {
  case Geometry::enum_bezier: {
    Cubic_bezier& b = static_cast<Cubic_bezier&>(segment);
    double v[4];
    stream.read_range(index, 4, v, true, 1);
    // Passes the segment's own ends back in, so the caller must have set them before this call.
    b.construct(b.get_start_xy(), Point_2D(v[0], v[1]), Point_2D(v[2], v[3]), b.get_end_xy());
    return;
  }
  case Geometry::enum_elliptic_arc: {
    Elliptic_arc& a = static_cast<Elliptic_arc&>(segment);
    double v[10];
    stream.read_range(index, 10, v, true, 1);
    a.touch_();
    a.m_flags = static_cast<int>(v[0]);
    a.m_semi_major_axis = v[1];
    a.m_minor_major_ratio = v[2];
    // Goes through the setter, not the bare field, because the stream holds the angle without its
    // cosine and sine.
    a.set_rotation_(v[3]);
    a.m_center = Point_2D(v[4], v[5]);
    a.m_sweep_angle = v[6];
    a.m_start_angle = v[7];
    a.m_interior_point = Point_2D(v[8], v[9]);
    Elliptic_arc::Helper::reset_cached_values(a);
    return;
  }
  default:
    throw_internal_error_exception("");
  }
}

void Curve_segment_helper::reverse_in_buffer(Attribute_stream_of_dbl& stream, int index,
                                             int segment_flags)
{
  switch (segment_flags & 7) {
  case 2: {
    double c[4];
    stream.read_range(index, 4, c, true, 1);
    // Reversing S, c1, c2, E gives E, c2, c1, S, so only the two control points trade places here.
    const double swapped[4] = {c[2], c[3], c[0], c[1]};
    stream.write_range(index, 4, swapped, true, 1);
    return;
  }
  case 4: {
    // As Elliptic_arc::reverse_impl_: the sweep runs back from the end angle.
    double v[10];
    stream.read_range(index, 10, v, true, 1);
    v[0] = static_cast<double>(static_cast<int>(v[0]) ^ Elliptic_arc::enum_counter_clockwise);
    // The start must move before the sweep changes sign. Start 0.5 with sweep 1.0 becomes start
    // 1.5 with sweep −1.0; in the other order the start would end up at −0.5. The new start is not
    // brought back into (−π, π].
    v[7] += v[6];
    v[6] = -v[6];
    stream.write_range(index, 10, v, true, 1);
    return;
  }
  default:
    return;
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
