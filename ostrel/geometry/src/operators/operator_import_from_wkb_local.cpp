// Reading WKB. Records come from files and services: every count is checked
// against the bytes that remain before anything is sized from it, offsets
// are computed in 64 bits, and a read past the end becomes the reader's own
// invalid-argument exception. The buffer's byte order is switched for the
// read and restored on every exit.
#include "operator_wkb_local.h"

#include "geometry/attribute_stream.h"
#include "geometry/byte_buffer.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "vertex_gatherer.h"

#include "index/thread_scratch.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Operator_import_from_WKB> Operator_import_from_WKB::local()
{
  return operator_from_factory<Operator_import_from_WKB>(*Operator_factory_local::get_instance(),
                                                         Type_import_from_WKB);
}

std::shared_ptr<Operator_import_from_WKB>
Operator_import_from_WKB::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_import_from_WKB>(factory, Type_import_from_WKB);
}

namespace {

[[noreturn]] void truncated()
{
  throw_invalid_argument_exception("truncated or inconsistent WKB record");
}

// Gives the buffer its byte order back however the read ends.
class Auto_byte_order {
public:
  explicit Auto_byte_order(Byte_buffer& b) : m_buffer(b), m_native(b.is_native_byte_order()) {}
  ~Auto_byte_order() { m_buffer.set_byte_order(m_native); }
  Auto_byte_order(const Auto_byte_order&) = delete;
  Auto_byte_order& operator=(const Auto_byte_order&) = delete;

private:
  Byte_buffer& m_buffer;
  bool m_native;
};

class WKB_in {
public:
  WKB_in(Byte_buffer& b, bool z, bool m) : m_b(b), m_z(z), m_m(m) {}

  int point_size() const { return 16 + (m_z ? 8 : 0) + (m_m ? 8 : 0); }

  void need(std::int64_t bytes) const
  {
    if (bytes < 0 || m_at + bytes > m_b.size())
      truncated();
  }

  // A count, checked against the bytes left for its items.
  std::int64_t count(std::int64_t item_size)
  {
    need(4);
    const std::int64_t n = m_b.read_int32(static_cast<int>(m_at));
    m_at += 4;
    if (n < 0 || n * item_size > m_b.size() - m_at)
      truncated();
    return n;
  }

  // The header of a part of a multi record: its own byte order, which the
  // part's numbers are read in, and its own type, which must be the one
  // part type of the outer record (base) in the outer record's dimensions.
  void part_header(int base)
  {
    need(5);
    const int order = m_b.read_byte(static_cast<int>(m_at));
    if (order != 0 && order != 1)
      throw_invalid_argument_exception(
          ("WKB part with byte order " + std::to_string(order)).c_str());
    m_b.set_byte_order(order == 1);
    const std::int64_t code =
        static_cast<std::uint32_t>(m_b.read_int32(static_cast<int>(m_at + 1)));
    const std::int64_t expected = base + 1000 * ((m_z ? 1 : 0) + (m_m ? 2 : 0));
    if (code != expected)
      throw_Invalid_shapetype_exception(("WKB part of type " + std::to_string(code) + " where " +
                                         std::to_string(expected) + " belongs")
                                            .c_str());
    m_at += 5;
  }

  void coordinate(double (&v)[4])
  {
    need(point_size());
    const int at = static_cast<int>(m_at);
    v[0] = m_b.read_double(at);
    v[1] = m_b.read_double(at + 8);
    int k = 2;
    if (m_z) {
      v[k] = m_b.read_double(at + 8 * k);
      ++k;
    }
    if (m_m)
      v[k] = m_b.read_double(at + 8 * k);
    m_at += point_size();
  }

  int numbers() const { return 2 + (m_z ? 1 : 0) + (m_m ? 1 : 0); }

  // n vertices appended to v. Vertices of x and y alone, the bulk of stored
  // data, are checked once for the whole run and copied without the
  // buffer's per-number checks.
  void points(std::int64_t n, Vertex_gatherer& v)
  {
    if (m_z || m_m) {
      for (std::int64_t i = 0; i < n; ++i) {
        double c[4];
        coordinate(c);
        v.add(c, numbers());
      }
      return;
    }
    need(16 * n);
    v.add_xy(m_b.data() + m_at, static_cast<std::size_t>(n), !m_b.is_native_byte_order());
    m_at += 16 * n;
  }
  // No record holds more vertices than its remaining bytes can carry.
  std::size_t most_vertices() const
  {
    return static_cast<std::size_t>((m_b.size() - m_at) / point_size());
  }

  Byte_buffer& m_b;
  const bool m_z, m_m;
  std::int64_t m_at = 5; // past the outer byte order and type
};

std::shared_ptr<Geometry> point_(WKB_in& in)
{
  double v[4];
  in.coordinate(v);
  auto p = std::make_shared<Point>();
  if (in.m_z)
    p->add_attribute(Vertex_description::enum_z);
  if (in.m_m)
    p->add_attribute(Vertex_description::enum_m);
  // NaN for both is how the format writes an empty point; one NaN beside a
  // number is a broken record, not an empty point.
  if (std::isnan(v[0]) && std::isnan(v[1]))
    return p;
  if (std::isnan(v[0]) || std::isnan(v[1]))
    throw_invalid_argument_exception("WKB point with one coordinate NaN");
  p->set_xy(v[0], v[1]);
  if (in.m_z)
    p->set_z(v[2]);
  if (in.m_m)
    p->set_m(v[in.m_z ? 3 : 2]);
  return p;
}

std::shared_ptr<Geometry> multi_point_(WKB_in& in)
{
  Vertex_gatherer v;
  const std::int64_t n = in.count(5 + in.point_size());
  v.xy.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    in.part_header(1);
    double c[4];
    in.coordinate(c);
    v.add(c, in.numbers());
  }
  return make_multi_point(v, in.m_z, in.m_m);
}

// One LineString's points (after its header): a path of at least two
// vertices, or nothing for an empty one.
void line_points(WKB_in& in, Vertex_gatherer& v, std::vector<int>& starts)
{
  const std::int64_t n = in.count(in.point_size());
  if (n == 0)
    return;
  starts.push_back(v.size());
  in.points(n, v);
  v.complete_single_vertex_path(starts.back());
}

// The vertices and path starts of one record, kept per thread between
// records: a query reads one blob per row, and fresh arrays for every row
// cost about as much as reading its vertices. The reader works in the
// thread's arrays in place; a read that starts while they are in use (none
// does today) gets arrays of its own.
struct Path_arrays {
  Vertex_gatherer v;
  std::vector<int> starts;
  std::vector<bool> exterior;
};

class Kept_path_arrays {
public:
  Kept_path_arrays() : m_kept(kept_())
  {
    if (m_kept.in_use) {
      m_own = std::make_unique<Path_arrays>();
      m_arrays = m_own.get();
      return;
    }
    m_kept.in_use = true;
    m_arrays = &m_kept.arrays;
    m_arrays->v.clear();
    m_arrays->starts.clear();
    m_arrays->exterior.clear();
  }
  ~Kept_path_arrays()
  {
    if (m_arrays != &m_kept.arrays)
      return;
    // A large record's arrays are let go.
    constexpr std::size_t kept_bytes = std::size_t(64) << 10;
    const Vertex_gatherer& v = m_arrays->v;
    if (capacity_bytes(v.xy) > kept_bytes || capacity_bytes(v.third) > kept_bytes ||
        capacity_bytes(v.fourth) > kept_bytes)
      m_kept.arrays = Path_arrays();
    m_kept.in_use = false;
  }
  Kept_path_arrays(const Kept_path_arrays&) = delete;
  Kept_path_arrays& operator=(const Kept_path_arrays&) = delete;

  Path_arrays& arrays() { return *m_arrays; }

private:
  struct Kept {
    Path_arrays arrays;
    bool in_use = false;
  };
  static Kept& kept_()
  {
    static thread_local Kept kept;
    return kept;
  }

  Kept& m_kept;
  // Made only for a read that finds the thread's arrays in use, so that the
  // usual read does not make and end five empty arrays.
  std::unique_ptr<Path_arrays> m_own;
  Path_arrays* m_arrays;
};

std::shared_ptr<Geometry> polyline_(WKB_in& in, bool multi)
{
  Kept_path_arrays kept;
  Vertex_gatherer& v = kept.arrays().v;
  v.reserve(in.most_vertices(), in.numbers());
  std::vector<int>& starts = kept.arrays().starts;
  if (!multi) {
    line_points(in, v, starts);
  } else {
    const std::int64_t n = in.count(9);
    for (std::int64_t i = 0; i < n; ++i) {
      in.part_header(2);
      line_points(in, v, starts);
    }
  }
  return make_multi_path(false, v, starts, in.m_z, in.m_m);
}

void polygon_record(WKB_in& in, Vertex_gatherer& v, std::vector<int>& starts,
                    std::vector<bool>& exterior)
{
  const std::int64_t rings = in.count(4);
  bool first = true;
  for (std::int64_t r = 0; r < rings; ++r) {
    const std::int64_t n = in.count(in.point_size());
    if (n == 0)
      continue;
    starts.push_back(v.size());
    exterior.push_back(first);
    first = false;
    in.points(n, v);
    v.complete_single_vertex_path(starts.back());
    v.drop_closing_vertex(starts.back(), true);
  }
}

// Polygons of x and y alone, nearly every stored polygon, read from the
// record's bytes in two passes: the first walks the headers and counts,
// checking each against the bytes left as polygon_record and part_header
// do, the second copies the vertices into the arrays once, sized for them.
// A record this does not take as it stands (a count the bytes cannot hold,
// a part header other than a polygon's, more rings than it notes, more
// vertices than a geometry holds) returns false with the arrays untouched,
// and the checked reading then reads it and raises what it raises.
class Xy_polygon_bytes {
public:
  Xy_polygon_bytes(const char* data, std::int64_t size) : m_data(data), m_size(size) {}

  // Walks the headers and counts; false for a record the walk does not
  // take as it stands.
  bool scan(bool reversed, bool multi)
  {
    std::int64_t at = 5;
    if (!multi) {
      if (!rings_(at, reversed))
        return false;
    } else {
      std::int64_t parts = 0;
      if (!count_(at, reversed, 9, parts))
        return false;
      for (std::int64_t i = 0; i < parts; ++i) {
        if (at + 5 > m_size)
          return false;
        const unsigned char order = static_cast<unsigned char>(m_data[at]);
        if (order > 1)
          return false;
        // As the buffer reads it: order 1 is this machine's.
        const bool part_reversed = order != 1;
        if (load32_(at + 1, part_reversed) != 3)
          return false;
        at += 5;
        if (!rings_(at, part_reversed))
          return false;
      }
    }
    return m_vertices <= static_cast<std::size_t>(INT_MAX / 2);
  }

  // After a scan: room enough for the vertices, and the rings with any.
  std::size_t most_vertices() const { return m_vertices; }
  int ring_count() const { return m_ring_count; }
  static constexpr int most_rings = 32;

  // After a scan: the rings' vertices, read as polygon_record reads them,
  // into room for most_vertices() of them, with each ring's start and role
  // (room for ring_count()); returns the count of vertices written.
  int copy(Point_2D* xy, int* starts, bool* exterior) const
  {
    static_assert(sizeof(Point_2D) == 16, "a vertex is its two numbers");
    std::size_t at = 0;
    for (int r = 0; r < m_ring_count; ++r) {
      const Ring& ring = m_rings[r];
      const auto n = static_cast<std::size_t>(ring.count);
      Point_2D* const out = xy + at;
      const char* const in = m_data + ring.at;
      if (!ring.reversed)
        std::memcpy(static_cast<void*>(out), in, 16 * n);
      else
        for (std::size_t i = 0; i < n; ++i)
          out[i] = Point_2D(swapped_double_(in + 16 * i), swapped_double_(in + 16 * i + 8));
      std::size_t kept = n;
      if (n == 1) {
        // A ring of one vertex gets it twice.
        out[1] = out[0];
        kept = 2;
      } else if (n > 2 && same_(out[0].x, out[n - 1].x) && same_(out[0].y, out[n - 1].y)) {
        // The closing repeat of the first vertex is not stored.
        kept = n - 1;
      }
      starts[r] = static_cast<int>(at);
      exterior[r] = ring.exterior;
      at += kept;
    }
    return static_cast<int>(at);
  }

  // After a scan that found one ring: its vertices as copy() keeps them,
  // and those vertices written as x, y pairs into room for that many.
  int single_ring_size() const
  {
    const Ring& ring = m_rings[0];
    if (ring.count == 1)
      return 2;
    const auto n = static_cast<int>(ring.count);
    if (n > 2) {
      const char* const in = m_data + ring.at;
      const char* const last = in + 16 * (n - 1);
      if (same_(load_double_(in, ring.reversed), load_double_(last, ring.reversed)) &&
          same_(load_double_(in + 8, ring.reversed), load_double_(last + 8, ring.reversed)))
        return n - 1;
    }
    return n;
  }
  void copy_single_ring(double* xy, int kept) const
  {
    const Ring& ring = m_rings[0];
    const char* const in = m_data + ring.at;
    // A ring of one vertex gets it twice.
    const std::size_t values = ring.count == 1 ? 2 : 2 * static_cast<std::size_t>(kept);
    if (!ring.reversed)
      std::memcpy(xy, in, 8 * values);
    else
      for (std::size_t i = 0; i < values; ++i)
        xy[i] = swapped_double_(in + 8 * i);
    if (ring.count == 1) {
      xy[2] = xy[0];
      xy[3] = xy[1];
    }
  }

  // After a scan: the same into the arrays, sized for them once.
  void copy(Path_arrays& out) const
  {
    Vertex_gatherer& v = out.v;
    v.xy.resize(m_vertices);
    int starts[most_rings];
    bool exterior[most_rings];
    v.xy.resize(static_cast<std::size_t>(copy(v.xy.data(), starts, exterior)));
    out.starts.assign(starts, starts + m_ring_count);
    out.exterior.assign(exterior, exterior + m_ring_count);
  }

private:
  struct Ring {
    std::int64_t at;
    std::int64_t count;
    bool reversed;
    bool exterior;
  };

  std::uint32_t load32_(std::int64_t at, bool reversed) const
  {
    std::uint32_t bits;
    std::memcpy(&bits, m_data + at, sizeof bits);
    return reversed ? __builtin_bswap32(bits) : bits;
  }

  // A count, checked against the bytes left for its items as WKB_in::count.
  bool count_(std::int64_t& at, bool reversed, std::int64_t item_size, std::int64_t& n) const
  {
    if (at + 4 > m_size)
      return false;
    n = static_cast<std::int32_t>(load32_(at, reversed));
    at += 4;
    return n >= 0 && n * item_size <= m_size - at;
  }

  // One polygon's rings after its header; empty rings are no rings.
  bool rings_(std::int64_t& at, bool reversed)
  {
    std::int64_t rings = 0;
    if (!count_(at, reversed, 4, rings))
      return false;
    bool first = true;
    for (std::int64_t r = 0; r < rings; ++r) {
      std::int64_t n = 0;
      if (!count_(at, reversed, 16, n))
        return false;
      if (n == 0)
        continue;
      if (m_ring_count == most_rings)
        return false;
      m_rings[m_ring_count++] = Ring{at, n, reversed, first};
      first = false;
      // A ring of one vertex gets it twice.
      m_vertices += static_cast<std::size_t>(n == 1 ? 2 : n);
      at += 16 * n;
    }
    return true;
  }

  // Two NaNs count as equal, as the checked reading takes them.
  static bool same_(double a, double b) { return a == b || (a != a && b != b); }
  static double load_double_(const char* bytes, bool reversed)
  {
    if (reversed)
      return swapped_double_(bytes);
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

  static double swapped_double_(const char* bytes)
  {
    std::uint64_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    bits = __builtin_bswap64(bits);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  const char* const m_data;
  const std::int64_t m_size;
  Ring m_rings[most_rings];
  int m_ring_count = 0;
  std::size_t m_vertices = 0;
};

// The rings of a polygon this short are gathered in room the thread keeps
// for them, made once and filled before it is read: most stored polygons
// then reach their geometry without the bookkeeping of the thread's
// growing arrays. Nothing read into it reads another record.
constexpr std::size_t most_short_vertices = 256;

Point_2D* short_polygon_room()
{
  static thread_local std::vector<Point_2D> room(most_short_vertices);
  return room.data();
}

// A polygon of one ring, nearly every stored polygon, read straight from
// the record into its block: the ring is copied once, and its orientation
// and its box are found in one pass over the copy.
struct Single_ring {
  const Xy_polygon_bytes& bytes;
  int kept;

  static bool write(void* context, double* xy, Envelope_2D& box)
  {
    const auto& ring = *static_cast<const Single_ring*>(context);
    ring.bytes.copy_single_ring(xy, ring.kept);
    return orient_exterior_ring(xy, ring.kept, box);
  }
};

std::shared_ptr<Geometry> polygon_(WKB_in& in, bool multi, int flags)
{
  if (!in.m_z && !in.m_m) {
    Xy_polygon_bytes bytes(in.m_b.data(), in.m_b.size());
    if (bytes.scan(!in.m_b.is_native_byte_order(), multi)) {
      if (bytes.ring_count() == 1 &&
          2 * bytes.most_vertices() <= Attribute_stream_of_dbl::requested_block_size) {
        Single_ring ring{bytes, bytes.single_ring_size()};
        auto pg = Polygon::make_shared_ring(ring.kept, Single_ring::write, &ring);
        mark_imported_polygon(*pg, flags);
        return pg;
      }
      if (bytes.ring_count() > 0 && bytes.most_vertices() <= most_short_vertices) {
        Point_2D* const xy = short_polygon_room();
        int starts[Xy_polygon_bytes::most_rings];
        bool exterior[Xy_polygon_bytes::most_rings];
        const int n = bytes.copy(xy, starts, exterior);
        orient_rings(xy, n, starts, exterior, bytes.ring_count());
        auto pg = Polygon::make_shared_polygon(xy, n, starts, bytes.ring_count());
        mark_imported_polygon(*pg, flags);
        return pg;
      }
      Kept_path_arrays kept;
      Path_arrays& arrays = kept.arrays();
      bytes.copy(arrays);
      orient_rings(arrays.v, arrays.starts, arrays.exterior);
      auto pg = make_multi_path(true, arrays.v, arrays.starts, false, false);
      mark_imported_polygon(static_cast<Polygon&>(*pg), flags);
      return pg;
    }
  }
  Kept_path_arrays kept;
  Vertex_gatherer& v = kept.arrays().v;
  std::vector<int>& starts = kept.arrays().starts;
  std::vector<bool>& exterior = kept.arrays().exterior;
  v.reserve(in.most_vertices(), in.numbers());
  if (!multi) {
    polygon_record(in, v, starts, exterior);
  } else {
    const std::int64_t n = in.count(9);
    for (std::int64_t i = 0; i < n; ++i) {
      in.part_header(3);
      polygon_record(in, v, starts, exterior);
    }
  }
  orient_rings(v, starts, exterior);
  auto pg = make_multi_path(true, v, starts, in.m_z, in.m_m);
  mark_imported_polygon(static_cast<Polygon&>(*pg), flags);
  return pg;
}

} // namespace

std::shared_ptr<Geometry> Operator_import_from_WKB_local::execute(int flags,
                                                                  Geometry::Geometry_type type,
                                                                  Byte_buffer& buffer,
                                                                  Progress_tracker*) const
{
  Auto_byte_order restore(buffer);
  if (buffer.size() < 5)
    truncated();
  // The record's own byte order is checked as each part's is.
  const int order = buffer.read_byte(0);
  if (order != 0 && order != 1)
    throw_invalid_argument_exception(
        ("WKB record with byte order " + std::to_string(order)).c_str());
  buffer.set_byte_order(order == 1);
  const std::int64_t code = static_cast<std::uint32_t>(buffer.read_int32(1));
  const int base = static_cast<int>(code % 1000);
  const int dimension = static_cast<int>(code / 1000);
  if (code >= 4000 || base < 1 || base > 6)
    throw_Invalid_shapetype_exception("");
  const Geometry::Geometry_type family = base == 1                ? Geometry::enum_point
                                         : base == 4              ? Geometry::enum_multi_point
                                         : base == 2 || base == 5 ? Geometry::enum_polyline
                                                                  : Geometry::enum_polygon;
  if (type != Geometry::enum_unknown && type != family)
    throw_Invalid_shapetype_exception("");
  WKB_in in(buffer, dimension == 1 || dimension == 3, dimension == 2 || dimension == 3);
  switch (base) {
  case 1:
    return point_(in);
  case 4:
    return multi_point_(in);
  case 2:
  case 5:
    return polyline_(in, base == 5);
  default:
    return polygon_(in, base == 6, flags);
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
