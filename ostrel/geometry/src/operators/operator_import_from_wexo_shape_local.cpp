// Reading binary shape records. Records come from stored files: every count
// and offset is checked in 64 bits against the bytes that remain before
// anything is sized from it, curve starts are checked against the record's
// points, and a read past the end becomes "c_corrupted_shape". The buffer's
// byte order is restored on every exit.
#include "operator_wexo_shape_local.h"

#include "geometry/attribute_stream.h"
#include "geometry/byte_buffer.h"
#include "encodings/byte_order_scope.h"
#include "common/exception.h"
#include "curves/curve_segment_helper.h"
#include "geometry/elliptic_arc.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/multi_path_impl.h"
#include "model/vertex_curves.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using Flags = Operator_import_from_wexo_shape;
using VD = Vertex_description;

[[noreturn]] void corrupted()
{
  throw_invalid_argument_exception("c_corrupted_shape");
}

double no_data(double v)
{
  return v < Wexo_shape::no_data_limit ? std::numeric_limits<double>::quiet_NaN() : v;
}

enum class Kind { point, multi_point, polyline, polygon };

struct Record_type {
  Kind kind;
  bool z, m, ids, curves;
  // The z-and-m types of the shape file format may end after their z
  // values: the m block is optional there, and common writers leave it out.
  bool m_optional = false;
};

Record_type record_type(std::int32_t code)
{
  using namespace Wexo_shape;
  const std::uint32_t bits = static_cast<std::uint32_t>(code);
  auto plain = [](Kind k, bool z, bool m) { return Record_type{k, z, m, false, false, z && m}; };
  auto general = [bits](Kind k) {
    return Record_type{k, (bits & has_z) != 0, (bits & has_m) != 0, (bits & has_ids) != 0,
                       k != Kind::point && k != Kind::multi_point && (bits & has_curves) != 0};
  };
  switch (code & 0xff) {
  case point:
    return plain(Kind::point, false, false);
  case point_z:
    return plain(Kind::point, true, false);
  case point_m:
    return plain(Kind::point, false, true);
  case point_zm:
    return plain(Kind::point, true, true);
  case multi_point:
    return plain(Kind::multi_point, false, false);
  case multi_point_z:
    return plain(Kind::multi_point, true, false);
  case multi_point_m:
    return plain(Kind::multi_point, false, true);
  case multi_point_zm:
    return plain(Kind::multi_point, true, true);
  case polyline:
    return plain(Kind::polyline, false, false);
  case polyline_z:
    return plain(Kind::polyline, true, false);
  case polyline_m:
    return plain(Kind::polyline, false, true);
  case polyline_zm:
    return plain(Kind::polyline, true, true);
  case polygon:
    return plain(Kind::polygon, false, false);
  case polygon_z:
    return plain(Kind::polygon, true, false);
  case polygon_m:
    return plain(Kind::polygon, false, true);
  case polygon_zm:
    return plain(Kind::polygon, true, true);
  case general_polyline:
    return general(Kind::polyline);
  case general_polygon:
    return general(Kind::polygon);
  case general_point:
    return general(Kind::point);
  case general_multi_point:
    return general(Kind::multi_point);
  default:
    throw_invalid_argument_exception("invalid shape type");
  }
}

void check_requested(Kind kind, int requested)
{
  if (requested == 0 || requested == Geometry::enum_envelope)
    return;
  switch (kind) {
  case Kind::polygon:
    if (requested != Geometry::enum_polygon)
      throw_invalid_argument_exception("invalid shape type");
    return;
  case Kind::multi_point:
    if (requested != Geometry::enum_multi_point)
      throw_invalid_argument_exception("invalid shape type");
    return;
  case Kind::point:
    if (requested != Geometry::enum_point && requested != Geometry::enum_multi_point)
      throw_invalid_argument_exception("invalid shape type");
    return;
  case Kind::polyline:
    if (requested != Geometry::enum_polyline)
      throw_Invalid_shapetype_exception("");
    return;
  }
}

// Reads at a running offset; every run is checked before it is read.
class Shape_in {
public:
  explicit Shape_in(const Byte_buffer& b) : m_b(b) {}

  void need(std::int64_t bytes) const
  {
    if (bytes < 0 || bytes > m_b.size() - m_at)
      corrupted();
  }
  std::int32_t i32()
  {
    need(4);
    const std::int32_t v = m_b.read_int32(at_());
    m_at += 4;
    return v;
  }
  double dbl()
  {
    need(8);
    const double v = m_b.read_double(at_());
    m_at += 8;
    return v;
  }
  void skip(std::int64_t bytes)
  {
    need(bytes);
    m_at += bytes;
  }
  Envelope_2D box()
  {
    Envelope_2D e;
    e.xmin = dbl();
    e.ymin = dbl();
    e.xmax = dbl();
    e.ymax = dbl();
    return e;
  }
  // A z or m range, no-data bounds as NaN, normalised.
  Envelope_1D range()
  {
    Envelope_1D r;
    r.vmin = no_data(dbl());
    r.vmax = no_data(dbl());
    r.normalize();
    return r;
  }
  std::int64_t offset() const { return m_at; }
  bool at_end() const { return m_at >= m_b.size(); }
  void seek(std::int64_t at) { m_at = at; }
  const Byte_buffer& buffer() const { return m_b; }

private:
  int at_() const { return static_cast<int>(m_at); }

  const Byte_buffer& m_b;
  std::int64_t m_at = 4; // past the type code
};

void add_attributes(Geometry& g, const Record_type& t)
{
  if (t.z)
    g.add_attribute(VD::enum_z);
  if (t.m)
    g.add_attribute(VD::enum_m);
  if (t.ids)
    g.add_attribute(VD::enum_id);
}

Envelope_1D id_range(const std::vector<std::int32_t>& ids)
{
  Envelope_1D r;
  for (std::int32_t id : ids)
    r.merge(double(id));
  return r;
}

// The envelope of a multipoint or multipath record: empty without points,
// else the record's box and the ranges of its sections.
std::shared_ptr<Geometry> record_envelope(const Record_type& t, std::int64_t n,
                                          const Envelope_2D& box, const Envelope_1D& z_range,
                                          const Envelope_1D& m_range,
                                          const std::vector<std::int32_t>& ids)
{
  auto e = std::make_shared<Envelope>();
  add_attributes(*e, t);
  if (n < 1)
    return e;
  e->set_coords(box.xmin, box.ymin, box.xmax, box.ymax);
  if (t.z)
    e->set_interval(VD::enum_z, 0, z_range);
  if (t.m)
    e->set_interval(VD::enum_m, 0, m_range);
  if (t.ids)
    e->set_interval(VD::enum_id, 0, id_range(ids));
  return e;
}

std::shared_ptr<Geometry> read_point(Shape_in& in, const Record_type& t, int requested)
{
  in.need(16 + (t.z ? 8 : 0) + (t.m && !t.m_optional ? 8 : 0) + (t.ids ? 4 : 0));
  const double x = in.dbl(), y = in.dbl();
  const double z = t.z ? no_data(in.dbl()) : 0.0;
  const bool m_stored = t.m && !(t.m_optional && in.at_end());
  const double m = m_stored ? no_data(in.dbl())
                   : t.m    ? std::numeric_limits<double>::quiet_NaN()
                            : 0.0;
  const std::int32_t id = t.ids ? in.i32() : 0;
  if (requested == Geometry::enum_envelope) {
    auto e = std::make_shared<Envelope>();
    add_attributes(*e, t);
    if (std::isnan(x))
      return e;
    e->set_coords(x, y, x, y);
    if (t.z)
      e->set_interval(VD::enum_z, 0, z, z);
    if (t.m)
      e->set_interval(VD::enum_m, 0, m, m);
    if (t.ids)
      e->set_interval(VD::enum_id, 0, id, id);
    return e;
  }
  // The writer stores an empty point's coordinates as the lowest double.
  const double px = no_data(x), py = no_data(y);
  if (requested == Geometry::enum_multi_point) {
    auto mp = std::make_shared<Multi_point>();
    add_attributes(*mp, t);
    if (std::isnan(px))
      return mp;
    mp->add(px, py);
    if (t.z && !VD::is_default_value(VD::enum_z, z))
      mp->set_attribute(VD::enum_z, 0, 0, z);
    if (t.m && !VD::is_default_value(VD::enum_m, m))
      mp->set_attribute(VD::enum_m, 0, 0, m);
    if (t.ids && !VD::is_default_value(VD::enum_id, id))
      mp->set_attribute(VD::enum_id, 0, 0, id);
    return mp;
  }
  auto p = std::make_shared<Point>();
  add_attributes(*p, t);
  if (std::isnan(px))
    return p;
  p->set_xy(px, py);
  if (t.z)
    p->set_z(z);
  if (t.m)
    p->set_m(m);
  if (t.ids)
    p->set_ID(id);
  return p;
}

// Per-vertex values of a z or m section for the record points kept.
std::vector<double> read_values(Shape_in& in, std::int64_t n, const std::vector<char>& kept)
{
  in.need(8 * n);
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(n));
  for (std::int64_t r = 0; r < n; ++r) {
    const double v = no_data(in.dbl());
    if (kept[static_cast<std::size_t>(r)])
      values.push_back(v);
  }
  return values;
}

std::vector<std::int32_t> read_ids(Shape_in& in, std::int64_t n, const std::vector<char>& kept)
{
  in.need(4 * n);
  std::vector<std::int32_t> ids;
  ids.reserve(static_cast<std::size_t>(n));
  for (std::int64_t r = 0; r < n; ++r) {
    const std::int32_t v = in.i32();
    if (kept[static_cast<std::size_t>(r)])
      ids.push_back(v);
  }
  return ids;
}

// A stream only when some value differs from the attribute's default.
void install_doubles(Multi_vertex_geometry& g, VD::Semantics s, const std::vector<double>& values)
{
  const bool all_default = std::all_of(values.begin(), values.end(),
                                       [s](double v) { return VD::is_default_value(s, v); });
  if (all_default || values.empty())
    return;
  auto stream = Attribute_stream_base::create_double_stream(static_cast<int>(values.size()));
  stream->write_range(0, static_cast<int>(values.size()), values.data(), true, 1);
  static_cast<Multi_vertex_geometry_impl*>(g.get_impl_())->set_attribute_stream_ref(s, stream);
}

void install_ids(Multi_vertex_geometry& g, const std::vector<std::int32_t>& ids)
{
  const bool all_default = std::all_of(
      ids.begin(), ids.end(), [](std::int32_t v) { return VD::is_default_value(VD::enum_id, v); });
  if (all_default || ids.empty())
    return;
  for (std::size_t i = 0; i < ids.size(); ++i)
    g.set_attribute(VD::enum_id, static_cast<int>(i), 0, ids[i]);
}

std::shared_ptr<Geometry> read_multi_point(Shape_in& in, const Record_type& t, int requested)
{
  const Envelope_2D box = in.box();
  const std::int64_t n = in.i32();
  if (n < 0)
    corrupted();
  const bool envelope = requested == Geometry::enum_envelope;
  in.need(16 * n);
  std::vector<Point_2D> xy;
  if (envelope) {
    in.skip(16 * n);
  } else {
    xy.resize(static_cast<std::size_t>(n));
    for (auto& p : xy) {
      p.x = in.dbl();
      p.y = in.dbl();
    }
  }
  const std::vector<char> kept(static_cast<std::size_t>(n), 1);
  Envelope_1D z_range, m_range;
  std::vector<double> z, m;
  std::vector<std::int32_t> ids;
  if (t.z && n > 0) {
    z_range = in.range();
    z = read_values(in, n, kept);
  }
  if (t.m && n > 0 && !(t.m_optional && in.at_end())) {
    m_range = in.range();
    m = read_values(in, n, kept);
  }
  if (t.ids && n > 0)
    ids = read_ids(in, n, kept);
  if (envelope)
    return record_envelope(t, n, box, z_range, m_range, ids);
  auto mp = n > 0 ? std::make_shared<Multi_point>(xy.data(), static_cast<int>(n))
                  : std::make_shared<Multi_point>();
  add_attributes(*mp, t);
  install_doubles(*mp, VD::enum_z, z);
  install_doubles(*mp, VD::enum_m, m);
  install_ids(*mp, ids);
  return mp;
}

// A ring's closing point repeats its first: NaN coordinates included,
// which would otherwise keep the closing point as one more vertex, and
// one more on every rewrite.
bool same_coordinate(double a, double b)
{
  return a == b || (std::isnan(a) && std::isnan(b));
}
bool same_point(const Point_2D& a, const Point_2D& b)
{
  return same_coordinate(a.x, b.x) && same_coordinate(a.y, b.y);
}

// The arc as a path keeps it: its parameters through the path's storage and
// back. The written form must be taken from this arc, not from the one
// built, which may still hold values the storage recomputes.
void as_kept(Elliptic_arc& arc, const Point_2D& a, const Point_2D& b)
{
  auto stream =
      Attribute_stream_base::create_double_stream(Curve_segment_helper::size_in_buffer(arc));
  Curve_segment_helper::write_in_buffer(*stream, 0, arc);
  Elliptic_arc kept;
  kept.set_start_xy(a);
  kept.set_end_xy(b);
  Curve_segment_helper::read_from_buffer(*stream, 0, kept);
  arc = kept;
}

// One stored arc between the vertices a and b. Stored parameters that
// disagree with the ends (a center off their bisector, angles or turn flags
// that do not fit them) give an arc whose own parameters, as the writer
// stores them, read as another arc, and every rewrite would change it
// again. So an arc whose written form differs from the stored one is read
// once more from that form: the record settles on the first reading. The
// form is taken from the arc as the path keeps it: a stored arc of a whole
// turn between distinct ends is kept as another arc than the one built.
bool read_arc(Elliptic_arc& arc, std::int32_t type, const Point_2D& a, const Point_2D& b,
              const Byte_buffer& stored, int at, int size)
{
  const auto construct = [&](const Byte_buffer& data, int offset) {
    return type == Wexo_shape::circular_arc
               ? Curve_segment_helper::construct_circular_arc_from_shape_data(arc, a, b, data,
                                                                              offset)
               : Curve_segment_helper::construct_elliptic_arc_from_shape_data(arc, a, b, data,
                                                                              offset);
  };
  if (!construct(stored, at))
    return false;
  as_kept(arc, a, b);
  if (Curve_segment_helper::export_to_shape_data_size(arc) != size)
    return true;
  Byte_buffer written(size);
  written.set_byte_order(stored.is_native_byte_order());
  Curve_segment_helper::export_to_shape_data(arc, written, 0);
  if (std::equal(written.data(), written.data() + size, stored.data() + at))
    return true;
  return construct(written, 0);
}

// Polygons of x and y alone whose rings all close on their first point
// with at least three vertices, nearly every stored polygon: the vertices,
// closing points dropped, are copied once into room the thread keeps and
// the polygon is made in one block with its storage, the geometry the
// general reading below builds (the same paths, points and simplicity
// mark) without its bookkeeping. Anything else, or more than the room
// holds, returns null and the general reading takes it.
constexpr int most_short_vertices = 256;
constexpr int most_short_rings = 32;

std::shared_ptr<Geometry> short_polygon(const Shape_in& in, const std::vector<std::int64_t>& starts,
                                        std::int64_t n, int flags)
{
  const auto ring_count = static_cast<int>(starts.size());
  // Each ring is copied with its closing point, which the next ring's first
  // overwrites: room for one vertex past the kept ones.
  if (ring_count == 0 || ring_count > most_short_rings || n - ring_count >= most_short_vertices)
    return nullptr;
  static thread_local std::vector<Point_2D> room(most_short_vertices);
  Point_2D* const xy = room.data();
  const Byte_buffer& b = in.buffer();
  const std::int64_t points_at = in.offset();
  const bool native = b.is_native_byte_order();
  int ring_starts[most_short_rings];
  int count = 0;
  for (int k = 0; k < ring_count; ++k) {
    const std::int64_t s = starts[static_cast<std::size_t>(k)];
    const std::int64_t e = k + 1 < ring_count ? starts[static_cast<std::size_t>(k) + 1] : n;
    const std::int64_t kept = e - s - 1;
    if (kept < 2)
      return nullptr;
    Point_2D* const out = xy + count;
    const char* const first = b.data() + points_at + 16 * s;
    if (native) {
      static_assert(sizeof(Point_2D) == 16, "a vertex is its two numbers");
      std::memcpy(static_cast<void*>(out), first, static_cast<std::size_t>(16 * (kept + 1)));
    } else {
      const int at = static_cast<int>(points_at + 16 * s);
      for (std::int64_t r = 0; r <= kept; ++r)
        out[r] = Point_2D(b.read_double(at + static_cast<int>(16 * r)),
                          b.read_double(at + static_cast<int>(16 * r) + 8));
    }
    // A ring that does not close leaves its simplicity unknown: the
    // general reading keeps that.
    if (!same_point(out[kept], out[0]))
      return nullptr;
    ring_starts[k] = count;
    count += static_cast<int>(kept);
  }
  auto pg = Polygon::make_shared_polygon(xy, count, ring_starts, ring_count);
  if ((flags & Flags::import_skip_simple_mark) == 0)
    static_cast<Multi_vertex_geometry_impl*>(pg->get_impl_())->set_weak_simple_unshared_();
  return pg;
}

// The record's curve section, read after the point sections: the segments
// to install, by vertex. Curve starts outside the record's points, or on a
// point that is not a vertex with a following vertex, are corrupt.
struct Curve_reading {
  int vertex;
  std::unique_ptr<Segment> segment;
};

std::shared_ptr<Geometry> read_multi_path(Shape_in& in, const Record_type& t, int requested,
                                          bool is_polygon, int flags)
{
  const Envelope_2D box = in.box();
  const std::int64_t p = in.i32();
  const std::int64_t n = in.i32();
  if (p < 0 || n < 0)
    corrupted();
  in.need(4 * p + 16 * n);
  const bool envelope = requested == Geometry::enum_envelope;

  // Record part ranges, empty parts dropped, the last ending at n; in room
  // the thread keeps, as records are read by the thousand and nothing read
  // here reads another record. What a record of many parts took beyond
  // 32 KiB goes when the record is read.
  static thread_local std::vector<std::int64_t> starts;
  struct Kept_bounded {
    ~Kept_bounded()
    {
      if (starts.capacity() > 4096)
        std::vector<std::int64_t>().swap(starts);
    }
  } const kept_bounded;
  starts.clear();
  std::int64_t previous = 0;
  for (std::int64_t k = 0; k < p; ++k) {
    const std::int64_t s = in.i32();
    if (s < 0 || s < previous)
      corrupted();
    if (k == 0 || s != previous)
      starts.push_back(s);
    previous = s;
  }
  if (p > 0 && n < previous)
    corrupted();
  if (!starts.empty() && starts.back() == n)
    starts.pop_back(); // an empty last part reads no point
  if (n > 0 && (starts.empty() || starts.front() != 0)) {
    // Points before the first part belong to no path.
    if (!envelope)
      corrupted();
  }

  if (is_polygon && !envelope && !t.z && !t.m && !t.ids && !t.curves)
    if (std::shared_ptr<Geometry> polygon = short_polygon(in, starts, n, flags))
      return polygon;

  // Which record points become vertices, and their vertex numbers.
  std::vector<Point_2D> xy;
  std::vector<char> kept(static_cast<std::size_t>(n), 0);
  std::vector<int> vertex_of(static_cast<std::size_t>(n), -1);
  std::vector<int> path_starts; // in vertices
  bool simplicity_unknown = false;
  const std::int64_t points_at = in.offset();
  auto point_at = [&](std::int64_t r) {
    const int at = static_cast<int>(points_at + 16 * r);
    return Point_2D(in.buffer().read_double(at), in.buffer().read_double(at + 8));
  };
  if (!envelope) {
    xy.reserve(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const std::int64_t s = starts[k], e = k + 1 < starts.size() ? starts[k + 1] : n;
      std::int64_t last = e;
      if (is_polygon && e - s > 1 && same_point(point_at(e - 1), point_at(s)))
        last = e - 1; // the closing point
      else if (is_polygon && e - s > 1)
        simplicity_unknown = true; // a ring that does not close
      if (last - s < 2)
        simplicity_unknown = true;
      path_starts.push_back(static_cast<int>(xy.size()));
      for (std::int64_t r = s; r < last; ++r) {
        kept[static_cast<std::size_t>(r)] = 1;
        vertex_of[static_cast<std::size_t>(r)] = static_cast<int>(xy.size());
        xy.push_back(point_at(r));
      }
    }
  }
  in.skip(16 * n);

  Envelope_1D z_range, m_range;
  std::vector<double> z, m;
  if (t.z && n > 0) {
    z_range = in.range();
    z = read_values(in, n, kept);
  }
  if (t.m && n > 0 && !(t.m_optional && in.at_end())) {
    m_range = in.range();
    m = read_values(in, n, kept);
  }

  std::vector<Curve_reading> curves;
  if (t.curves) {
    const std::int64_t c = in.i32();
    if (c < 0)
      corrupted();
    for (std::int64_t k = 0; k < c; ++k) {
      const std::int64_t r = in.i32();
      const std::int32_t type = in.i32();
      const int size = type == Wexo_shape::circular_arc   ? 20
                       : type == Wexo_shape::cubic_bezier ? 32
                       : type == Wexo_shape::elliptic_arc ? 44
                                                          : -1;
      if (size < 0)
        corrupted();
      const std::int64_t data_at = in.offset();
      in.skip(size);
      if (envelope)
        continue;
      if (r < 0 || r >= n || vertex_of[static_cast<std::size_t>(r)] < 0)
        corrupted();
      const int v = vertex_of[static_cast<std::size_t>(r)];
      // The segment's end: the next vertex of the path, or the ring's first
      // vertex after its last.
      const auto path = std::upper_bound(path_starts.begin(), path_starts.end(), v) - 1;
      const int path_end =
          path + 1 != path_starts.end() ? *(path + 1) : static_cast<int>(xy.size());
      int end = v + 1;
      if (end == path_end) {
        if (!is_polygon)
          corrupted();
        end = *path;
      }
      const Point_2D a = xy[static_cast<std::size_t>(v)], b = xy[static_cast<std::size_t>(end)];
      std::unique_ptr<Segment> segment;
      bool built = false;
      if (type == Wexo_shape::cubic_bezier) {
        auto bezier = std::make_unique<Cubic_bezier>();
        built = Curve_segment_helper::construct_cubic_bezier_from_shape_data(
            *bezier, a, b, in.buffer(), static_cast<int>(data_at));
        segment = std::move(bezier);
      } else {
        auto arc = std::make_unique<Elliptic_arc>();
        built = read_arc(*arc, type, a, b, in.buffer(), static_cast<int>(data_at), size);
        segment = std::move(arc);
      }
      // Curve data that builds no valid segment leaves a straight line.
      if (built && std::none_of(curves.begin(), curves.end(),
                                [v](const Curve_reading& c) { return c.vertex == v; }))
        curves.push_back({v, std::move(segment)});
    }
  }

  std::vector<std::int32_t> ids;
  if (t.ids && n > 0)
    ids = envelope ? read_ids(in, n, std::vector<char>(static_cast<std::size_t>(n), 1))
                   : read_ids(in, n, kept);

  if (envelope)
    return record_envelope(t, n, box, z_range, m_range, ids);

  std::shared_ptr<Multi_path> mp;
  if (is_polygon)
    mp = std::make_shared<Polygon>();
  else
    mp = std::make_shared<Polyline>();
  add_attributes(*mp, t);
  if (xy.empty())
    return mp;
  mp->reserve(static_cast<int>(xy.size()));
  for (std::size_t k = 0; k < path_starts.size(); ++k) {
    const int s = path_starts[k];
    const int e = k + 1 < path_starts.size() ? path_starts[k + 1] : static_cast<int>(xy.size());
    mp->add_path(xy.data() + s, e - s, true);
  }
  install_doubles(*mp, VD::enum_z, z);
  install_doubles(*mp, VD::enum_m, m);
  install_ids(*mp, ids);
  auto* impl = static_cast<Multi_path_impl*>(mp->get_impl_());
  std::vector<Vertex_curve> installed;
  installed.reserve(curves.size());
  for (const Curve_reading& c : curves)
    installed.push_back({c.vertex, c.segment.get()});
  install_vertex_curves(*mp, installed);
  impl->notify_modified(0xFFFFFF);
  // A path too short or a ring that does not close leaves the simplicity
  // unknown: such a geometry must not be taken as simple.
  if (simplicity_unknown)
    impl->set_is_simple(-1, 0.0, false);
  else if ((flags & Flags::import_skip_simple_mark) == 0)
    impl->set_is_simple(1, 0.0, false);
  return mp;
}

} // namespace

std::shared_ptr<Geometry>
Operator_import_from_wexo_shape_local::execute(int flags, Geometry::Geometry_type requested,
                                               Byte_buffer& buffer, Progress_tracker*) const
{
  Byte_order_scope order(buffer, (flags & Flags::import_keep_byte_order) == 0);
  if (buffer.size() < 4)
    corrupted();
  const std::int32_t code = buffer.read_int32(0);
  if ((code & 0xff) == Wexo_shape::null_shape)
    return nullptr;
  const Record_type t = record_type(code);
  check_requested(t.kind, requested);
  try {
    Shape_in in(buffer);
    switch (t.kind) {
    case Kind::point:
      return read_point(in, t, requested);
    case Kind::multi_point:
      return read_multi_point(in, t, requested);
    case Kind::polyline:
      return read_multi_path(in, t, requested, false, flags);
    case Kind::polygon:
      return read_multi_path(in, t, requested, true, flags);
    }
  } catch (const Common::Out_of_range_exception&) {
    corrupted();
  }
  return nullptr;
}

} // namespace Geometry
} // namespace Wexo_ostrel
