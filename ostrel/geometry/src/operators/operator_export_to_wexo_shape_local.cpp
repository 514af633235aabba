// Writing binary shape records. One pass counts the bytes (in 64 bits, so
// that no record size wraps), the same pass then writes them once the
// buffer is known to hold the whole record, curve section included.
#include "operator_wexo_shape_local.h"

#include "geometry/byte_buffer.h"
#include "curves/curve_segment_helper.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "geometry/segment_buffer.h"
#include "model/multi_path_impl.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using Flags = Operator_export_to_wexo_shape;
using VD = Vertex_description;

// The lowest finite double, which readers take for "no data".
constexpr double nan_replacement = -std::numeric_limits<double>::max();

// IDs are stored as int32: doubles (envelope ID intervals) truncate toward
// zero, saturating instead of overflowing.
std::int32_t id_value(double v)
{
  // NaN passes neither range test below, and converting it to an integer is undefined, so it has
  // to be caught first.
  if (std::isnan(v))
    return 0;
  // The bounds are tested before the cast because an out-of-range double to int32 conversion is
  // undefined: 3e9 gives INT_MAX, while 7.9 gives 7 and -7.9 gives -7.
  if (v >= 2147483647.0)
    return INT_MAX;
  if (v <= -2147483648.0)
    return INT_MIN;
  return static_cast<std::int32_t>(v);
}

// Writes at a running offset; without a buffer it only counts.
class Shape_out {
public:
  // The geometry is consulted only here, to settle which sections the record has, and is not kept.
  // A temporary is therefore enough as g. An attribute is written when the geometry has it and no
  // drop flag removes it.
  Shape_out(int flags, const Geometry& g, Byte_buffer* buffer)
      : m_keep_nan((flags & Flags::export_keep_nan) != 0),
        m_z((flags & Flags::export_drop_z) == 0 && g.has_attribute(VD::enum_z)),
        m_m((flags & Flags::export_drop_m) == 0 && g.has_attribute(VD::enum_m)),
        m_ids((flags & Flags::export_drop_ids) == 0 && g.has_attribute(VD::enum_id)),
        m_buffer(buffer)
  {
  }

  // The type code of a kind: the plain code of the z/m combination, or
  // the general code with flag bits when IDs (or curves) demand it.
  std::int32_t code(int plain, int plain_z, int plain_m, int plain_zm, int general,
                    bool curves) const
  {
    // The plain codes cover just the z and m combinations. A point with z alone gets point_z, but
    // with z and IDs it gets general_point with the has_z and has_ids bits set.
    if (m_ids || curves) {
      std::uint32_t c = static_cast<std::uint32_t>(general);
      c |= m_z ? Wexo_shape::has_z : 0u;
      c |= m_m ? Wexo_shape::has_m : 0u;
      c |= m_ids ? Wexo_shape::has_ids : 0u;
      c |= curves ? Wexo_shape::has_curves : 0u;
      return static_cast<std::int32_t>(c);
    }
    return m_z && m_m ? plain_zm : m_z ? plain_z : m_m ? plain_m : plain;
  }

  // The offset advances with or without a buffer, which is what makes the counting pass and the
  // writing pass agree on every position.
  void i32(std::int32_t v)
  {
    if (m_buffer)
      m_buffer->write_int32(at_(), v);
    m_at += 4;
  }
  void dbl(double v)
  {
    if (m_buffer)
      m_buffer->write_double(at_(), v);
    m_at += 8;
  }
  // A z, m or point coordinate: NaN becomes the lowest double unless kept.
  void attribute(double v) { dbl(std::isnan(v) && !m_keep_nan ? nan_replacement : v); }
  // Bounds go through dbl, so a NaN here is written as it is, whatever m_keep_nan says.
  void box(const Envelope_2D& e)
  {
    dbl(e.xmin);
    dbl(e.ymin);
    dbl(e.xmax);
    dbl(e.ymax);
  }
  // Moves past bytes that are either only counted or already put into the buffer by other code, as
  // in curve_section.
  void skip(std::int64_t bytes) { m_at += bytes; }

  bool writing() const { return m_buffer != nullptr; }
  Byte_buffer* buffer() const { return m_buffer; }
  std::int64_t offset() const { return m_at; }

  // Fixed for the whole pass. Both passes must be built from the same flags and geometry, or the
  // counted size would not match the bytes written.
  const bool m_keep_nan, m_z, m_m, m_ids;

private:
  // The narrowing holds because this is reached only with a buffer, and write_record refuses
  // records of INT_MAX bytes or more before it makes such a Shape_out.
  int at_() const { return static_cast<int>(m_at); }

  Byte_buffer* m_buffer;
  std::int64_t m_at = 0;
};

// An empty point keeps its full layout, with NaN coordinates and ID 0, so its size depends on the
// attributes alone: with z only it is 4 + 3 * 8 = 28 bytes.
void point_(Shape_out& w, const Point& p)
{
  using namespace Wexo_shape;
  w.i32(w.code(point, point_z, point_m, point_zm, general_point, false));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const bool empty = p.is_empty();
  w.attribute(empty ? nan : p.get_x());
  w.attribute(empty ? nan : p.get_y());
  if (w.m_z)
    w.attribute(empty ? nan : p.get_z());
  if (w.m_m)
    w.attribute(empty ? nan : p.get_m());
  if (w.m_ids)
    w.i32(empty ? 0 : p.get_ID());
}

// The z or m section of vertices: the range, then one value per vertex
// produced by value(k) for k = 0 … n - 1 (only when n > 0).
template <typename Value>
void attribute_section(Shape_out& w, const Envelope_1D& range, std::int64_t n, const Value& value)
{
  // The range is written even when n is 0, so the section takes 16 + 8 * n bytes.
  w.attribute(range.vmin);
  w.attribute(range.vmax);
  // Counting needs no values, so the geometry is not read vertex by vertex in that pass.
  if (!w.writing()) {
    w.skip(8 * n);
    return;
  }
  for (std::int64_t k = 0; k < n; ++k)
    w.attribute(value(k));
}

// Unlike the z and m sections this one has no leading range: 4 * n bytes in all.
template <typename Value>
void id_section(Shape_out& w, std::int64_t n, const Value& value)
{
  if (!w.writing()) {
    w.skip(4 * n);
    return;
  }
  for (std::int64_t k = 0; k < n; ++k)
    w.i32(value(k));
}

// Three points without attributes take 4 for the code, 32 for the box, 4 for the count and 3 * 16
// for the coordinates: 88 bytes.
void multi_point_(Shape_out& w, const Multi_point& mp)
{
  using namespace Wexo_shape;
  w.i32(w.code(multi_point, multi_point_z, multi_point_m, multi_point_zm, general_multi_point,
               false));
  Envelope_2D box;
  mp.query_envelope(box);
  w.box(box);
  const int n = mp.is_empty() ? 0 : mp.get_point_count();
  w.i32(n);
  if (!w.writing()) {
    w.skip(16 * std::int64_t(n));
  } else {
    for (int i = 0; i < n; ++i) {
      const Point_2D p = mp.get_xy(i);
      // Vertex coordinates are written with dbl, so the NaN replacement applied to z and m does
      // not touch them.
      w.dbl(p.x);
      w.dbl(p.y);
    }
  }
  if (w.m_z)
    attribute_section(w, mp.query_interval(VD::enum_z, 0), n, [&](std::int64_t k) {
      return mp.get_attribute_as_dbl(VD::enum_z, int(k), 0);
    });
  if (w.m_m)
    attribute_section(w, mp.query_interval(VD::enum_m, 0), n, [&](std::int64_t k) {
      return mp.get_attribute_as_dbl(VD::enum_m, int(k), 0);
    });
  if (w.m_ids)
    id_section(w, n,
               [&](std::int64_t k) { return mp.get_attribute_as_int(VD::enum_id, int(k), 0); });
}

// The record's point array of a multipath: each path's vertices, then its
// first vertex again for a polygon ring or a closed polyline path.
struct Record_points {
  // An empty multipath leaves all the arrays empty, so a record with no parts and no points
  // results.
  Record_points(const Multi_path& mp, bool is_polygon) : m_mp(mp)
  {
    const int paths = mp.is_empty() ? 0 : mp.get_path_count();
    for (int p = 0; p < paths; ++p) {
      const bool closed = is_polygon || mp.is_closed_path(p);
      // Taken before the path's vertices are added, so it is the index of its first record point.
      // Two rings of 4 vertices start at 0 and 5, as the first one's closing point takes index 4.
      part_starts.push_back(static_cast<std::int32_t>(vertices.size()));
      const int start = mp.get_path_start(p), end = mp.get_path_end(p);
      for (int v = start; v < end; ++v)
        vertices.push_back(v);
      // A path without vertices has nothing to repeat, though it still has its entry in
      // part_starts.
      if (closed && end > start)
        vertices.push_back(start);
      // Record points so far less geometry vertices so far leaves the closing points. For two
      // rings of 4 vertices that is 5 - 4 = 1, then 10 - 8 = 2.
      closings_before.push_back(static_cast<int>(vertices.size()) - end);
    }
  }
  std::int64_t count() const { return static_cast<std::int64_t>(vertices.size()); }

  const Multi_path& m_mp;
  std::vector<std::int32_t> part_starts;
  // The geometry vertex behind each record point.
  std::vector<int> vertices;
  // Closing points written up to the end of each path.
  std::vector<int> closings_before;
};

// Both arc kinds share one geometry type, so a flag on the arc decides between the two codes. Any
// other segment type throws.
int curve_type_of(const Segment& s)
{
  if (s.get_geometry_type() == Geometry::enum_bezier)
    return Wexo_shape::cubic_bezier;
  if (s.get_geometry_type() == Geometry::enum_elliptic_arc)
    return (static_cast<const Elliptic_arc&>(s).get_flags() & Elliptic_arc::enum_elliptic_record) !=
                   0
               ? Wexo_shape::elliptic_arc
               : Wexo_shape::circular_arc;
  throw_internal_error_exception("");
}

void curve_section(Shape_out& w, const Multi_path& mp, const Record_points& points)
{
  const auto* impl = static_cast<const Multi_path_impl*>(mp.get_impl_());
  // The count stands ahead of the entries, so the curves are counted in a loop of their own first.
  std::int32_t count = 0;
  const int paths = mp.get_path_count();
  for (int p = 0; p < paths; ++p)
    for (int v = mp.get_path_start(p); v < mp.get_path_end(p); ++v)
      if (impl->is_non_linear_segment(v))
        ++count;
  w.i32(count);
  Segment_buffer segment_buffer;
  for (int p = 0; p < paths; ++p) {
    // Closing points of the earlier paths shift the record's indices. In the second of two
    // 4-vertex rings, geometry vertex 4 is record point 4 + 1 = 5; the path's own closing point
    // comes after its vertices and does not count.
    const int closings = p == 0 ? 0 : points.closings_before[static_cast<std::size_t>(p - 1)];
    for (int v = mp.get_path_start(p); v < mp.get_path_end(p); ++v) {
      if (!impl->is_non_linear_segment(v))
        continue;
      const Segment* s = impl->get_segment(v, segment_buffer, true);
      w.i32(v + closings);
      w.i32(curve_type_of(*s));
      // Each entry is the start point's index, the curve type and then data of this size.
      const int size = Curve_segment_helper::export_to_shape_data_size(*s);
      if (w.writing())
        Curve_segment_helper::export_to_shape_data(*s, *w.buffer(), static_cast<int>(w.offset()));
      // The export puts its bytes straight into the buffer without moving the offset, so the
      // offset is advanced here in both passes.
      w.skip(size);
    }
  }
}

// A polygon of one 4-vertex ring, without attributes or curves, takes 4 + 32 + 8 + 4 + 5 * 16 =
// 128 bytes, the fifth point being the closing one.
void multi_path_(Shape_out& w, const Multi_path& mp, bool is_polygon)
{
  using namespace Wexo_shape;
  const auto* impl = static_cast<const Multi_path_impl*>(mp.get_impl_());
  const bool curves = !mp.is_empty() && impl->has_non_linear_segments();
  w.i32(is_polygon
            ? w.code(polygon, polygon_z, polygon_m, polygon_zm, general_polygon, curves)
            : w.code(polyline, polyline_z, polyline_m, polyline_zm, general_polyline, curves));
  Envelope_2D box;
  mp.query_envelope(box);
  w.box(box);
  const Record_points points(mp, is_polygon);
  const std::int64_t n = points.count();
  // The point count is stored as int32, so it is checked before being narrowed below.
  if (n >= INT_MAX)
    throw_invalid_call_exception("");
  w.i32(static_cast<std::int32_t>(points.part_starts.size()));
  w.i32(static_cast<std::int32_t>(n));
  for (std::int32_t start : points.part_starts)
    w.i32(start);
  if (!w.writing()) {
    w.skip(16 * n);
  } else {
    for (int v : points.vertices) {
      const Point_2D p = mp.get_xy(v);
      w.dbl(p.x);
      w.dbl(p.y);
    }
  }
  // Maps a record point back to its geometry vertex, so a closing point repeats the attribute of
  // the path's first vertex. The semantics is captured by value because the parameter is gone once
  // the inner lambda is returned.
  auto per_point = [&](VD::Semantics s) {
    return [&points, &mp, s](std::int64_t k) {
      return mp.get_attribute_as_dbl(s, points.vertices[static_cast<std::size_t>(k)], 0);
    };
  };
  if (w.m_z)
    attribute_section(w, mp.query_interval(VD::enum_z, 0), n, per_point(VD::enum_z));
  if (w.m_m)
    attribute_section(w, mp.query_interval(VD::enum_m, 0), n, per_point(VD::enum_m));
  // Curves go between m and the IDs; the order of these sections is part of the layout.
  if (curves)
    curve_section(w, mp, points);
  if (w.m_ids)
    id_section(w, n, [&](std::int64_t k) {
      return mp.get_attribute_as_int(VD::enum_id, points.vertices[static_cast<std::size_t>(k)], 0);
    });
}

// Written as a polygon of one ring with 5 points, the last closing it. An empty envelope keeps the
// code, the box and two zero counts, 44 bytes without attributes.
void envelope_(Shape_out& w, const Envelope& e)
{
  using namespace Wexo_shape;
  w.i32(w.code(polygon, polygon_z, polygon_m, polygon_zm, general_polygon, false));
  Envelope_2D box;
  e.query_envelope(box);
  w.box(box);
  const bool empty = e.is_empty();
  w.i32(empty ? 0 : 1);
  w.i32(empty ? 0 : 5);
  if (!empty)
    w.i32(0);
  // The corners go from lower left to upper left, upper right and lower right: clockwise with y
  // pointing up.
  const double xs[5] = {box.xmin, box.xmin, box.xmax, box.xmax, box.xmin};
  const double ys[5] = {box.ymin, box.ymax, box.ymax, box.ymin, box.ymin};
  for (int k = 0; k < (empty ? 0 : 5); ++k) {
    w.dbl(xs[k]);
    w.dbl(ys[k]);
  }
  const int n = empty ? 0 : 5;
  // Minimum, maximum, minimum, … around the ring.
  auto alternating = [](const Envelope_1D& range) {
    // The ring has an odd number of points, so k = 0 and k = 4 both give the minimum and the
    // closing point matches the first.
    return [range](std::int64_t k) { return k % 2 == 0 ? range.vmin : range.vmax; };
  };
  if (w.m_z) {
    const Envelope_1D z = e.query_interval(VD::enum_z, 0);
    attribute_section(w, z, n, alternating(z));
  }
  if (w.m_m) {
    const Envelope_1D m = e.query_interval(VD::enum_m, 0);
    attribute_section(w, m, n, alternating(m));
  }
  if (w.m_ids) {
    const Envelope_1D ids = e.query_interval(VD::enum_id, 0);
    // ID intervals are held as doubles, hence the conversion through id_value.
    id_section(w, n, [&](std::int64_t k) { return id_value(k % 2 == 0 ? ids.vmin : ids.vmax); });
  }
}

void write(Shape_out& w, const Geometry* g)
{
  if (!g) {
    // A null geometry is a record of the type code alone, 4 bytes.
    w.i32(Wexo_shape::null_shape);
    return;
  }
  switch (g->get_geometry_type()) {
  case Geometry::enum_point:
    point_(w, static_cast<const Point&>(*g));
    return;
  case Geometry::enum_envelope:
    envelope_(w, static_cast<const Envelope&>(*g));
    return;
  case Geometry::enum_multi_point:
    multi_point_(w, static_cast<const Multi_point&>(*g));
    return;
  case Geometry::enum_polyline:
    multi_path_(w, static_cast<const Multi_path&>(*g), false);
    return;
  case Geometry::enum_polygon:
    multi_path_(w, static_cast<const Multi_path&>(*g), true);
    return;
  default:
    // Reached in the counting pass already, so an unsupported type throws before the buffer is
    // touched.
    throw_invalid_argument_exception("Not a feature geometry");
  }
}

// Gives the buffer its byte order back however the write ends.
class Byte_order_scope {
public:
  // Remembers the order even when it is not going to change it, so the destructor can restore it
  // without asking. With a null buffer m_was is not used.
  Byte_order_scope(Byte_buffer* b, bool native)
      : m_buffer(b), m_was(b ? b->is_native_byte_order() : true)
  {
    if (m_buffer && native)
      m_buffer->set_native_byte_order();
  }
  ~Byte_order_scope()
  {
    if (m_buffer)
      m_buffer->set_byte_order(m_was);
  }
  // A copy would restore the order a second time, at the end of its own life.
  Byte_order_scope(const Byte_order_scope&) = delete;
  Byte_order_scope& operator=(const Byte_order_scope&) = delete;

private:
  Byte_buffer* m_buffer;
  bool m_was;
};

// Returns the record's size in bytes. Without a buffer that is all it does; with one it also
// writes the record from offset 0.
int write_record(int flags, const Geometry* g, Byte_buffer* buffer)
{
  // A single segment is written as the one-path polyline holding it.
  std::unique_ptr<Polyline> segment_path;
  if (g && (g->get_geometry_type() == Geometry::enum_line ||
            g->get_geometry_type() == Geometry::enum_bezier ||
            g->get_geometry_type() == Geometry::enum_elliptic_arc)) {
    // The path takes the segment's vertex description so that its attributes are carried over. It
    // is declared outside the block because g points into it until the end of the function.
    segment_path = std::make_unique<Polyline>(g->get_description());
    segment_path->add_segment(static_cast<const Segment&>(*g), true);
    g = segment_path.get();
  }
  // A null geometry still needs something to take attributes from; a default Point stands in, and
  // write then emits only the null code.
  Shape_out counter(flags, g ? *g : static_cast<const Geometry&>(Point()), nullptr);
  write(counter, g);
  if (counter.offset() >= INT_MAX)
    throw_invalid_call_exception("");
  const int size = static_cast<int>(counter.offset());
  if (!buffer)
    return size;
  // Checked before the first write, so a buffer that is too small is left as it was. A larger one
  // is accepted, and the return value tells how much of it is used.
  if (buffer->size() < size)
    throw_Buffer_is_too_small_exception("");
  // Declared before the writing starts, so the order is also restored if a write throws.
  Byte_order_scope order(buffer, (flags & Flags::export_keep_byte_order) == 0);
  Shape_out out(flags, g ? *g : static_cast<const Geometry&>(Point()), buffer);
  write(out, g);
  return size;
}

} // namespace

int Operator_export_to_wexo_shape_local::execute(int flags, const Geometry* geometry,
                                                 Byte_buffer* buffer, Progress_tracker*) const
{
  return write_record(flags, geometry, buffer);
}

std::shared_ptr<Byte_buffer> Operator_export_to_wexo_shape_local::execute(int flags,
                                                                          const Geometry* geometry,
                                                                          Progress_tracker*) const
{
  // The first call only measures, giving a buffer of exactly the record's size.
  auto buffer = std::make_shared<Byte_buffer>(write_record(flags, geometry, nullptr));
  // The added flag leaves the new buffer's byte order alone, so the bytes agree with the order the
  // returned buffer reports.
  write_record(flags | Flags::export_keep_byte_order, geometry, buffer.get());
  return buffer;
}

} // namespace Geometry
} // namespace Wexo_ostrel
