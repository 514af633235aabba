// Writing WKB. The size is computed first, in 64 bits, so a caller can size
// the buffer exactly and records too large for a 32-bit size are refused
// before anything is written.
#include "operator_wkb_local.h"

#include "geometry/byte_buffer.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "model/multi_vertex_geometry_impl.h"
#include "encodings/ogc_export_rules.h"
#include "overlay/untangled_polygon.h"

#include <climits>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

// Serialises a geometry to OGC well-known binary by running the same code twice: first through a
// WKB_out without a buffer, which only advances an offset, then through one that stores bytes at
// the same offsets. The public execute makes both passes through write, which picks a function by
// geometry type; those functions check the flags and compose headers, counts and coordinates. The
// two passes agree only while each step advances the offset by the same amount with and without a
// buffer. A second entry point does the same for an already rearranged polygon layout, in x and y
// only.
std::shared_ptr<Operator_export_to_WKB> Operator_export_to_WKB::local()
{
  return operator_from_factory<Operator_export_to_WKB>(*Operator_factory_local::get_instance(),
                                                       Type_export_to_WKB);
}

std::shared_ptr<Operator_export_to_WKB>
Operator_export_to_WKB::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_export_to_WKB>(factory, Type_export_to_WKB);
}

namespace {

enum Code : int {
  wkb_point = 1,
  wkb_line_string = 2,
  wkb_polygon = 3,
  wkb_multi_point = 4,
  wkb_multi_line_string = 5,
  wkb_multi_polygon = 6
};

// Writes records at a running offset; with no buffer it only counts.
class WKB_out {
public:
  // Both passes must be constructed from the same flags and geometry, because these two choices
  // fix the size of each coordinate and so the size of the whole record.
  WKB_out(int flags, const Geometry& g, Byte_buffer* buffer)
      : m_buffer(buffer),
        m_z((flags & export_strip_zs) == 0 && g.has_attribute(Vertex_description::enum_z)),
        m_m((flags & export_strip_ms) == 0 && g.has_attribute(Vertex_description::enum_m))
  {
  }
  explicit WKB_out(Byte_buffer* buffer) : m_buffer(buffer), m_z(false), m_m(false) {}

  int point_size() const { return 16 + (m_z ? 8 : 0) + (m_m ? 8 : 0); }
  // The dimension is added to the base code: a polygon (3) becomes 1003 with z, 2003 with m and
  // 3003 with both.
  int code(int base) const { return base + (m_z && m_m ? 3000 : m_z ? 1000 : m_m ? 2000 : 0); }

  // A nested record carries its own header, one byte for the byte order and four for the type
  // code, so the parts of a multi geometry go through here as well as the outer record.
  void header(int base)
  {
    if (m_buffer) {
      m_buffer->write_byte(static_cast<int>(m_at), m_buffer->is_native_byte_order() ? 1 : 0);
      m_buffer->write_int32(static_cast<int>(m_at + 1), code(base));
    }
    m_at += 5;
  }

  void count(std::int64_t n)
  {
    if (m_buffer)
      m_buffer->write_int32(static_cast<int>(m_at), static_cast<int>(n));
    m_at += 4;
  }

  // Values arrive for all four ordinates, but z and m are stored only when the record has them, so
  // callers may pass any filler for the ones left out. With m alone, m takes the place directly
  // after y.
  void coordinate(double x, double y, double z, double m)
  {
    if (m_buffer) {
      int at = static_cast<int>(m_at);
      m_buffer->write_double(at, x);
      m_buffer->write_double(at + 8, y);
      at += 16;
      if (m_z) {
        m_buffer->write_double(at, z);
        at += 8;
      }
      if (m_m)
        m_buffer->write_double(at, m);
    }
    m_at += point_size();
  }

  void vertex(const Multi_vertex_geometry& g, int i)
  {
    // Each vertex of a record has the same size, so the counting pass need not read coordinates or
    // attributes.
    if (!m_buffer) {
      m_at += point_size();
      return;
    }
    Point_2D p = g.get_xy(i);
    coordinate(p.x, p.y, m_z ? g.get_attribute_as_dbl(Vertex_description::enum_z, i, 0) : 0.0,
               m_m ? g.get_attribute_as_dbl(Vertex_description::enum_m, i, 0) : 0.0);
  }

  // Points of x and y only from the last to the first, copied as they lie
  // when the buffer has the machine's byte order.
  void xy_backwards(const Point_2D* points, int count)
  {
    if (m_buffer) {
      char* out = m_buffer->data() + m_at;
      if (m_buffer->is_native_byte_order()) {
        for (int i = count - 1; i >= 0; --i, out += 16) {
          std::memcpy(out, &points[i].x, 8);
          std::memcpy(out + 8, &points[i].y, 8);
        }
      } else {
        for (int i = count - 1, at = static_cast<int>(m_at); i >= 0; --i, at += 16) {
          m_buffer->write_double(at, points[i].x);
          m_buffer->write_double(at + 8, points[i].y);
        }
      }
    }
    // The product is taken in 64 bits since 134,217,728 points of 16 bytes already exceed the
    // largest 32-bit int.
    m_at += 16 * static_cast<std::int64_t>(count);
  }

  // A ring of x and y only, in the record's order: its first vertex, the
  // others backwards, the first again. Coordinates are read in runs.
  void ring_xy(const Multi_vertex_geometry& g, int start, int end)
  {
    // The end index is exclusive, so a ring of n vertices takes n + 1 points once it is closed.
    // The ring must have at least one vertex, as the first is read unconditionally.
    const int count = end - start + 1;
    if (!m_buffer) {
      m_at += 16 * static_cast<std::int64_t>(count);
      return;
    }
    constexpr int run = 64;
    Point_2D xy[run];
    const Point_2D first = g.get_xy(start);
    xy_backwards(&first, 1);
    // Runs are taken from the end so that reversing each one reverses the whole. With start 0 and
    // end 100, the first run covers 36 to 99 and the second 1 to 35; with the first vertex at both
    // ends that makes 1 + 64 + 35 + 1 = 101 points, the count announced.
    for (int hi = end; hi > start + 1;) {
      const int lo = std::max(start + 1, hi - run);
      g.query_coordinates(xy, run, lo, hi);
      xy_backwards(xy, hi - lo);
      hi = lo;
    }
    xy_backwards(&first, 1);
  }

  // Null means count only; the buffer is borrowed and must outlive the writer.
  Byte_buffer* m_buffer;
  const bool m_z, m_m;
  // Offset of the next byte, and after a complete pass the size of the record.
  std::int64_t m_at = 0;
};

void write_point_record(WKB_out& w, const Point& p)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  w.header(wkb_point);
  // A WKB point has no count that could be zero, so an empty one is marked by NaN in each ordinate
  // and takes as many bytes as any other point.
  if (p.is_empty())
    w.coordinate(nan, nan, nan, nan);
  else
    w.coordinate(p.get_x(), p.get_y(), w.m_z ? p.get_z() : 0.0, w.m_m ? p.get_m() : 0.0);
}

void point_(int flags, const Point& p, WKB_out& w)
{
  reject(flags, not_for_points);
  if ((flags & export_as_multi_point) != 0) {
    w.header(wkb_multi_point);
    // In a multipoint, emptiness is a count of zero, so no NaN point is written. In x and y the
    // empty record takes 9 bytes and the one with a point 30.
    w.count(p.is_empty() ? 0 : 1);
    if (!p.is_empty())
      write_point_record(w, p);
    return;
  }
  write_point_record(w, p);
}

void multi_point_(int flags, const Multi_point& mp, WKB_out& w)
{
  reject(flags, not_for_points);
  const int n = mp.is_empty() ? 0 : mp.get_point_count();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if ((flags & export_as_point) != 0) {
    // A single point record cannot hold several points, so this is refused rather than cut to the
    // first one.
    if (n > 1)
      throw_invalid_argument_exception("");
    w.header(wkb_point);
    if (n == 0)
      w.coordinate(nan, nan, nan, nan);
    else
      w.vertex(mp, 0);
    return;
  }
  w.header(wkb_multi_point);
  w.count(n);
  for (int i = 0; i < n; ++i) {
    w.header(wkb_point);
    w.vertex(mp, i);
  }
}

void line_string_record(WKB_out& w, const Multi_path& mp, int path)
{
  const int start = mp.get_path_start(path), end = mp.get_path_end(path);
  // An empty path counts as open even if it is flagged closed; otherwise the count would be 1 and
  // a vertex that the path does not own would be read. A closed path of three vertices is written
  // as four.
  const bool closed = mp.is_closed_path(path) && end > start;
  w.header(wkb_line_string);
  w.count(static_cast<std::int64_t>(end - start) + (closed ? 1 : 0));
  for (int i = start; i < end; ++i)
    w.vertex(mp, i);
  if (closed)
    w.vertex(mp, start);
}

void polyline_(int flags, const Multi_path& mp, WKB_out& w)
{
  reject(flags, not_for_lines);
  if ((flags & export_require_strong_simple) != 0) {
    double stored = 0;
    // Any result of 1 or more passes here, while polygon_ insists on exactly 2.
    if (static_cast<const Multi_vertex_geometry_impl*>(mp.get_impl_())->get_is_simple(0.0, stored) <
        1)
      throw_Corrupted_geometry_exception("");
  }
  const int paths = mp.is_empty() ? 0 : mp.get_path_count();
  if ((flags & export_as_line_string) != 0) {
    if (paths > 1)
      throw_invalid_argument_exception("");
    if (paths == 0) {
      w.header(wkb_line_string);
      w.count(0);
    } else {
      line_string_record(w, mp, 0);
    }
    return;
  }
  w.header(wkb_multi_line_string);
  w.count(paths);
  // Paths without vertices are written too, as line strings of count zero, so the number of
  // records matches the count above.
  for (int p = 0; p < paths; ++p)
    line_string_record(w, mp, p);
}

void ring_(WKB_out& w, const Multi_path& mp, int path)
{
  const int start = mp.get_path_start(path), end = mp.get_path_end(path);
  w.count(static_cast<std::int64_t>(end - start) + 1);
  // The run-wise copy carries only x and y, so rings with z or m go vertex by vertex. Both
  // branches give the same order: vertices 0, 1, 2, 3 are written as 0, 3, 2, 1, 0.
  if (!w.m_z && !w.m_m) {
    w.ring_xy(mp, start, end);
    return;
  }
  w.vertex(mp, start);
  for (int i = end - 1; i > start; --i)
    w.vertex(mp, i);
  w.vertex(mp, start);
}

void polygon_(int flags, const Polygon& pg, WKB_out& w)
{
  reject(flags, not_for_areas);
  if ((flags & export_require_strong_simple) != 0) {
    double stored = 0;
    if (static_cast<const Multi_vertex_geometry_impl*>(pg.get_impl_())
            ->get_is_simple(0.0, stored) != 2)
      throw_Non_simple_geometry_exception("");
  }
  const int rings = pg.is_empty() ? 0 : pg.get_path_count();
  // Holds the path index at which each output polygon begins; a polygon extends to the next start
  // or, for the last, to the path count. With starts 0 and 3 and five paths, the polygons take
  // paths 0 to 2 and 3 to 4.
  const std::vector<int> starts = ogc_polygon_starts(pg);
  const bool single = (flags & export_as_polygon) != 0;
  if (single && starts.size() > 1)
    throw_invalid_argument_exception("");
  if (!single) {
    w.header(wkb_multi_polygon);
    w.count(static_cast<std::int64_t>(starts.size()));
  }
  // Without starts the loop below writes nothing, so the single form needs its own polygon of zero
  // rings; the multi form is already complete with its zero count.
  if (single && starts.empty()) {
    w.header(wkb_polygon);
    w.count(0);
  }
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const int end = k + 1 < starts.size() ? starts[k + 1] : rings;
    w.header(wkb_polygon);
    // This count has to equal the number of rings the loop below writes, which leaves out paths
    // without vertices.
    w.count(ogc_ring_count(pg, starts[k], end));
    for (int r = starts[k]; r < end; ++r)
      if (pg.get_path_size(r) > 0)
        ring_(w, pg, r);
  }
}

void envelope_(int flags, const Envelope& e, WKB_out& w)
{
  reject(flags, not_for_areas);
  const bool multi = (flags & export_as_multi_polygon) != 0;
  if (e.is_empty()) {
    w.header(multi ? wkb_multi_polygon : wkb_polygon);
    w.count(0);
    return;
  }
  if (multi) {
    w.header(wkb_multi_polygon);
    w.count(1);
  }
  // An envelope has only a range of z and m, so the corners alternate between minimum and maximum
  // and both limits appear in the ring. The fifth point must repeat the first in all ordinates to
  // close it.
  Envelope_1D z = w.m_z ? e.query_interval(Vertex_description::enum_z, 0) : Envelope_1D();
  Envelope_1D m = w.m_m ? e.query_interval(Vertex_description::enum_m, 0) : Envelope_1D();
  w.header(wkb_polygon);
  w.count(1);
  w.count(5);
  w.coordinate(e.get_xmin(), e.get_ymin(), z.vmin, m.vmin);
  w.coordinate(e.get_xmax(), e.get_ymin(), z.vmax, m.vmax);
  w.coordinate(e.get_xmax(), e.get_ymax(), z.vmin, m.vmin);
  w.coordinate(e.get_xmin(), e.get_ymax(), z.vmax, m.vmax);
  w.coordinate(e.get_xmin(), e.get_ymin(), z.vmin, m.vmin);
}

void write(int flags, const Geometry& g, WKB_out& w)
{
  switch (g.get_geometry_type()) {
  case Geometry::enum_point:
    point_(flags, static_cast<const Point&>(g), w);
    break;
  case Geometry::enum_multi_point:
    multi_point_(flags, static_cast<const Multi_point&>(g), w);
    break;
  case Geometry::enum_polyline:
    polyline_(flags, static_cast<const Multi_path&>(g), w);
    break;
  case Geometry::enum_polygon:
    polygon_(flags, static_cast<const Polygon&>(g), w);
    break;
  case Geometry::enum_envelope:
    envelope_(flags, static_cast<const Envelope&>(g), w);
    break;
  default:
    throw_internal_error_exception("");
  }
}

// What polygon_ writes for the simplify's rearranged copy, from the
// layout: a multipolygon of the exterior rings, each with its holes, each
// ring from its first vertex backwards.
void untangled_polygon_(const Untangled_layout& layout, WKB_out& w)
{
  w.header(wkb_multi_polygon);
  w.count(layout.exterior_count);
  for (int k = 0; k < layout.ring_count; ++k) {
    // An exterior ring opens a new polygon, and the holes up to the next exterior belong to it.
    // Flags 1, 0, 0, 1 give polygons of three rings and one ring. The first entry must be an
    // exterior, or its points would follow no polygon header.
    if (layout.exterior[k]) {
      int rings = 1;
      while (k + rings < layout.ring_count && !layout.exterior[k + rings])
        ++rings;
      w.header(wkb_polygon);
      w.count(rings);
    }
    const int r = layout.ring[k];
    const int start = layout.start[r], end = layout.start[r + 1], first = layout.first[k];
    w.count(end - start + 1);
    // The ring starts at a chosen vertex, so going backwards wraps around the stored range. With
    // start 10, end 15 and first 12 the order is 12, 11, 10, 14, 13, 12: six points, matching end
    // - start + 1.
    w.xy_backwards(layout.xy + first, 1);
    w.xy_backwards(layout.xy + start, first - start);
    w.xy_backwards(layout.xy + first + 1, end - first - 1);
    w.xy_backwards(layout.xy + first, 1);
  }
}

} // namespace

int Operator_export_to_WKB_local::execute(int flags, const Geometry& geometry, Byte_buffer* buffer,
                                          Progress_tracker*) const
{
  WKB_out counter(flags, geometry, nullptr);
  write(flags, geometry, counter);
  // Sizes are counted in 64 bits: a record that a 32-bit size cannot hold
  // is refused rather than wrapped.
  if (counter.m_at >= INT_MAX)
    throw_invalid_call_exception("");
  const int size = static_cast<int>(counter.m_at);
  if (!buffer)
    return size;
  // A larger buffer is accepted, so the returned size, not the buffer's own, tells how many bytes
  // belong to the record.
  if (buffer->size() < size)
    throw_Buffer_is_too_small_exception("");
  WKB_out out(flags, geometry, buffer);
  write(flags, geometry, out);
  return size;
}

int write_untangled_polygon_WKB(const Untangled_layout& layout, Byte_buffer* buffer)
{
  WKB_out counter(nullptr);
  untangled_polygon_(layout, counter);
  const int size = static_cast<int>(counter.m_at);
  if (!buffer)
    return size;
  if (buffer->size() < size)
    throw_Buffer_is_too_small_exception("");
  WKB_out out(buffer);
  untangled_polygon_(layout, out);
  return size;
}

std::shared_ptr<Byte_buffer> Operator_export_to_WKB_local::execute(int flags,
                                                                   const Geometry& geometry,
                                                                   Progress_tracker* progress) const
{
  // The size query also runs the flag and geometry checks, so a refused export throws before a
  // buffer is allocated.
  auto buffer = std::make_shared<Byte_buffer>(execute(flags, geometry, nullptr, progress));
  execute(flags, geometry, buffer.get(), progress);
  return buffer;
}

} // namespace Geometry
} // namespace Wexo_ostrel
