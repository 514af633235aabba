// Reading compressed shape blobs. Blobs come from stored files, so nothing
// in them is trusted: the slot count and the part table are checked against
// the blob's length before anything is sized from them, part starts must
// ascend within the vertex count, the embedded curve record must lie inside
// the blob, a separator point where a vertex belongs is refused, and every
// read past the end becomes "c_corrupted_shape". Running grid sums wrap
// instead of overflowing. The buffer's byte order is given back on return.
#include "operator_vm_shape_local.h"

#include "geometry/byte_buffer.h"
#include "encodings/byte_order_scope.h"
#include "common/exception.h"
#include "geometry/attribute_stream.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference_precision_descriptor.h"
#include "model/multi_vertex_geometry_impl.h"
#include "encodings/vl_int64.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Geometry> Operator_import_from_vm_shape_local::execute(
    const Spatial_reference_precision_descriptor& descriptor, Byte_buffer& blob,
    Progress_tracker*) const
{
  return Operator_import_from_vm_shape_cursor::import_from_vm_shape(descriptor, blob);
}

Operator_import_from_vm_shape::Point_read Operator_import_from_vm_shape_local::read_point_xy(
    const Spatial_reference_precision_descriptor& descriptor, Byte_buffer& blob, Point_2D& xy) const
{
  return Operator_import_from_vm_shape_cursor::read_point_xy(descriptor, blob, xy);
}

namespace {

using VD = Vertex_description;

[[noreturn]] void corrupted()
{
  throw_invalid_argument_exception("c_corrupted_shape");
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Grid sums of corrupt blobs may run past int64: they wrap.
std::int64_t wrapping_add(std::int64_t a, std::int64_t b)
{
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

struct Conversion {
  double origin, units;
  double operator()(std::int64_t v) const { return origin + static_cast<double>(v) / units; }
};

struct Grid_point {
  std::int64_t x, y;
  bool operator==(const Grid_point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Grid_point& o) const { return !(*this == o); }
  bool is_separator() const { return x == -1 && y == 0; }
  bool is_nan() const { return x == -1 && y != 0; }
};

struct Grid_point_hash {
  std::size_t operator()(const Grid_point& p) const
  {
    return std::hash<std::int64_t>()(p.x) ^
           (std::hash<std::int64_t>()(p.y) * 0x9e3779b97f4a7c15ull);
  }
};

// Reads VLInt64 values at a running offset; Out_of_range_exception past
// the end.
class Blob_in {
public:
  Blob_in(const Byte_buffer& b, int at) : m_b(b), m_at(at) {}
  std::int64_t next() { return VLInt64::Expand(m_b, m_at); }
  Grid_point next_pair(Grid_point running)
  {
    const std::int64_t dx = next();
    return {wrapping_add(running.x, dx), wrapping_add(running.y, next())};
  }
  unsigned char peek() const { return m_b.read_byte(m_at); }
  void skip_byte() { ++m_at; }
  int at() const { return m_at; }
  std::int64_t remaining() const { return std::int64_t(m_b.size()) - m_at; }

private:
  const Byte_buffer& m_b;
  int m_at;
};

enum class Slot_kind { ring_start, vertex, separator };

struct Slot {
  Slot_kind kind;
  std::int64_t index;
};

// Yields the XY slots of parts given by their starts (the last entry the
// vertex count): a path's vertices in order, or a ring's start slot and its
// vertices from last to first, with a separator slot between parts.
class Slot_walk {
public:
  Slot_walk(const std::vector<std::int64_t>& bounds, bool reversed)
      : m_bounds(bounds), m_reversed(reversed)
  {
  }

  bool next(Slot& slot)
  {
    for (;;) {
      if (m_part + 1 >= m_bounds.size())
        return false;
      const std::int64_t start = m_bounds[m_part], end = m_bounds[m_part + 1];
      if (!m_inside) {
        m_inside = true;
        m_current = m_reversed ? end - 1 : start;
        if (m_reversed) {
          slot = {Slot_kind::ring_start, end - 1};
          return true;
        }
        continue;
      }
      if (m_reversed ? m_current >= start : m_current < end) {
        slot = {Slot_kind::vertex, m_current};
        m_current += m_reversed ? -1 : 1;
        return true;
      }
      m_inside = false;
      ++m_part;
      if (m_part + 1 >= m_bounds.size())
        return false;
      slot = {Slot_kind::separator, m_reversed ? m_bounds[m_part + 1] - 1 : m_bounds[m_part]};
      return true;
    }
  }

private:
  const std::vector<std::int64_t>& m_bounds;
  bool m_reversed;
  std::size_t m_part = 0;
  bool m_inside = false;
  std::int64_t m_current = 0;
};

// Part starts must ascend strictly from 0 and stay below the vertex count,
// so that every part has a vertex and every slot index is in range.
void check_bounds(const std::vector<std::int64_t>& bounds)
{
  if (bounds.size() < 2 || bounds.front() != 0)
    corrupted();
  for (std::size_t k = 1; k < bounds.size(); ++k)
    if (bounds[k] <= bounds[k - 1])
      corrupted();
}

class Blob_reader {
public:
  Blob_reader(const Spatial_reference_precision_descriptor& d, Byte_buffer& blob)
      : m_blob(blob), m_x{d.get_false_x(), d.get_xy_units()}, m_y{d.get_false_y(),
                                                                  d.get_xy_units()},
        m_z{d.get_false_z(), d.get_z_units()}, m_m{d.get_false_m(), d.get_m_units()}
  {
  }

  std::shared_ptr<Geometry> read()
  {
    if (m_blob.read_byte(0) != Vm_shape::magic)
      corrupted();
    const int type = m_blob.read_byte(8);
    m_has_z = (type & 2) != 0;
    m_has_m = (type & 1) != 0;
    if (type >= 4 && type <= 7)
      return read_point();
    if (type >= 8 && type <= 11)
      return read_multi_vertex(Geometry::enum_multi_point, false);
    if ((type >= 12 && type <= 15) || (type >= 20 && type <= 23))
      return read_multi_vertex(Geometry::enum_polyline, false);
    if ((type >= 16 && type <= 19) || (type >= 24 && type <= 27))
      return read_multi_vertex(Geometry::enum_polygon, false);
    return nullptr;
  }

  // The xy of a point blob alone (see read_point_xy of the operator).
  Operator_import_from_vm_shape::Point_read read_xy(Point_2D& xy)
  {
    using Read = Operator_import_from_vm_shape::Point_read;
    if (!is_point_blob())
      return Read::other_shape;
    Blob_in in(m_blob, Vm_shape::point_data_offset);
    return read_point_xy(in, xy) ? Read::point : Read::empty_point;
  }

private:
  bool is_point_blob() const
  {
    if (m_blob.read_byte(0) != Vm_shape::magic)
      corrupted();
    const int type = m_blob.read_byte(8);
    return type >= 4 && type <= 7;
  }

  // The xy of a point blob; false for an empty point. in is left where
  // the z and m sections start.
  bool read_point_xy(Blob_in& in, Point_2D& xy)
  {
    const std::int32_t s = m_blob.read_int32(4);
    if (s > 1 || s < 0)
      corrupted();
    if (s == 0)
      return false;
    const Grid_point g = in.next_pair({0, 0});
    if (g.x == -1 && g.y == -1)
      return false;
    const double x = m_x(g.x);
    if (std::isnan(x))
      return false;
    xy = Point_2D(x, m_y(g.y));
    return true;
  }

  std::shared_ptr<Geometry> read_point()
  {
    auto p = std::make_shared<Point>();
    Blob_in in(m_blob, Vm_shape::point_data_offset);
    Point_2D xy;
    if (!read_point_xy(in, xy))
      return p;
    p->set_xy(xy);
    auto attribute = [&](VD::Semantics s, const Conversion& c) {
      p->add_attribute(s);
      // No values: the writer knew none, so the value is NaN, not the default.
      if (in.peek() == Vm_shape::no_values) {
        in.skip_byte();
        p->set_attribute(s, 0, nan);
      } else
        p->set_attribute(s, 0, c(in.next()));
    };
    if (m_has_z)
      attribute(VD::enum_z, m_z);
    if (m_has_m)
      attribute(VD::enum_m, m_m);
    return p;
  }

  std::shared_ptr<Geometry> read_multi_vertex(Geometry::Geometry_type requested, bool ring_scan)
  {
    const std::int64_t s = m_blob.read_int32(4);
    const int entity = m_blob.read_byte(9);
    // Every slot takes at least two bytes: a count beyond that is corrupt
    // before anything is sized from it.
    if (s < 0 || 2 * s > m_blob.size())
      corrupted();
    const bool polygon = (entity & 0xf) == Vm_shape::entity_polygon;
    Blob_in head(m_blob, 10);

    Envelope e;
    if (m_has_z)
      e.add_attribute(VD::enum_z);
    if (m_has_m)
      e.add_attribute(VD::enum_m);
    const bool header_envelope = s > Vm_shape::envelope_slot_threshold;
    if (header_envelope) {
      const std::int64_t x0 = head.next(), y0 = head.next(), x1 = head.next(), y1 = head.next();
      e.set_coords(m_x(x0), m_y(y0), m_x(x1), m_y(y1));
    }

    std::vector<std::int64_t> bounds{0};
    std::int64_t parts = 1;
    if ((entity & Vm_shape::multi_part_bit) && entity != Vm_shape::entity_multi_point) {
      const std::int64_t more = head.next();
      // Each table entry takes at least a byte.
      if (more < 0 || more > head.remaining())
        corrupted();
      parts = more + 1;
      bounds.reserve(static_cast<std::size_t>(parts) + 1);
      for (std::int64_t k = 1; k < parts; ++k) {
        const std::int64_t slots = head.next();
        if (slots < 0 || slots > s + 2)
          corrupted();
        bounds.push_back(bounds.back() + slots - (polygon ? 2 : 1));
      }
    }
    std::int64_t v = polygon ? s - 2 * parts + 1 : s - parts + 1;
    const int length_at = head.at();
    const int flags = m_blob.read_byte(length_at + 5);
    const int data_at = length_at + 8;
    if (2 * s > std::int64_t(m_blob.size()) - data_at)
      corrupted();

    std::shared_ptr<Multi_vertex_geometry> g;
    std::shared_ptr<Multi_path> mp;
    const int low = entity & 0xf;
    if (low == Vm_shape::entity_polygon)
      g = mp = std::make_shared<Polygon>();
    else if (low == 2 || low == Vm_shape::entity_polyline)
      g = mp = std::make_shared<Polyline>();

    Blob_in in(m_blob, data_at);
    if (v > 0) {
      bounds.push_back(v);
      if (polygon && ring_scan)
        scan_rings(Blob_in(m_blob, data_at), s, bounds, v);
      check_bounds(bounds);
      std::vector<Point_2D> xy(static_cast<std::size_t>(v), Point_2D(nan, nan));
      if (!read_xy(in, bounds, polygon, ring_scan, s <= Vm_shape::envelope_slot_threshold, xy, e))
        return read_multi_vertex(requested, true);
      if (header_envelope)
        hold_points(xy, e);
      if (!g)
        g = std::make_shared<Multi_point>(xy.data(), static_cast<int>(v));
      if (m_has_z)
        g->add_attribute(VD::enum_z);
      if (m_has_m)
        g->add_attribute(VD::enum_m);
      if (mp) {
        mp->reserve(static_cast<int>(v));
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
          mp->add_path(xy.data() + bounds[k], static_cast<int>(bounds[k + 1] - bounds[k]), true);
      }
      if (m_has_z)
        read_values(in, bounds, polygon, VD::enum_z, m_z, *g, e);
      if (m_has_m)
        read_values(in, bounds, polygon, VD::enum_m, m_m, *g, e);
    } else {
      if (parts > 1)
        corrupted(); // parts without vertices
      if (!g)
        g = std::make_shared<Multi_point>();
      if (m_has_z)
        g->add_attribute(VD::enum_z);
      if (m_has_m)
        g->add_attribute(VD::enum_m);
    }

    if (flags & Vm_shape_flag::has_curves) {
      const std::int64_t size = in.next();
      if (size < 0 || size > in.remaining())
        corrupted();
      Byte_buffer record(static_cast<int>(size), m_blob.data() + in.at());
      return Operator_import_from_wexo_shape::local()->execute(0, requested, record, nullptr);
    }
    if (v > 0) {
      auto* impl = static_cast<Multi_vertex_geometry_impl*>(g->get_impl_());
      impl->notify_modified(0xFFFFFF);
      impl->SetEnvelopeForImport(e);
    }
    return g;
  }

  // The header's envelope spares a pass over the vertices, but it comes
  // from the file: one that does not hold them all would hide the geometry
  // from every search by envelope, so the vertices' own envelope replaces it.
  static void hold_points(const std::vector<Point_2D>& xy, Envelope& e)
  {
    Envelope_2D points, stored;
    points.set_empty();
    for (const Point_2D& p : xy)
      if (!p.is_NAN())
        points.merge(p);
    e.query_envelope(stored);
    if (!points.is_empty() && (stored.is_empty() || !stored.contains(points)))
      e.set_coords(points.xmin, points.ymin, points.xmax, points.ymax);
  }

  // The XY section. False when a polygon part does not close on its first
  // point, which asks for the reading with ring scan.
  bool read_xy(Blob_in& in, const std::vector<std::int64_t>& bounds, bool polygon, bool ring_scan,
               bool merge, std::vector<Point_2D>& xy, Envelope& e)
  {
    Slot_walk walk(bounds, polygon);
    Grid_point running{0, 0}, ring_start{0, 0};
    Slot slot;
    while (walk.next(slot)) {
      const Grid_point previous = running;
      running = in.next_pair(running);
      if (running.is_separator()) {
        if (polygon && !ring_scan && previous != ring_start)
          return false;
        if (slot.kind != Slot_kind::separator)
          corrupted(); // a separator where a vertex belongs
        continue;
      }
      bool moved = false;
      if (slot.kind == Slot_kind::separator) {
        // No separator point here: the pair belongs to the next slot.
        walk.next(slot);
        moved = true;
      }
      if (slot.kind == Slot_kind::ring_start && !moved) {
        ring_start = running;
        continue;
      }
      Point_2D& p = xy[static_cast<std::size_t>(slot.index)];
      if (running.is_nan()) {
        p = Point_2D(nan, nan);
        continue;
      }
      p = Point_2D(m_x(running.x), m_y(running.y));
      if (merge)
        e.merge(p);
    }
    return !(polygon && !ring_scan && running != ring_start);
  }

  // A z or m section, in the slot order of the XY section.
  void read_values(Blob_in& in, const std::vector<std::int64_t>& bounds, bool polygon,
                   VD::Semantics semantics, const Conversion& convert, Multi_vertex_geometry& g,
                   Envelope& e)
  {
    const std::size_t v = static_cast<std::size_t>(bounds.back());
    if (in.peek() == Vm_shape::no_values) {
      // The writer knew no value of any vertex: each is NaN, so that a
      // rewrite gives the same blob instead of the attribute's default.
      in.skip_byte();
      e.set_interval(semantics, 0, Envelope_1D());
      if (v > 0 && !std::isnan(VD::get_default_value(semantics))) {
        const std::vector<double> values(v, nan);
        auto stream = Attribute_stream_base::create_double_stream(static_cast<int>(v));
        stream->write_range(0, static_cast<int>(v), values.data(), true, 1);
        static_cast<Multi_vertex_geometry_impl*>(g.get_impl_())
            ->set_attribute_stream_ref(semantics, stream);
      }
      return;
    }
    std::vector<double> values(v, VD::get_default_value(semantics));
    const bool m = semantics == VD::enum_m;
    Envelope_1D range;
    bool all_default = true;
    Slot_walk walk(bounds, polygon);
    Slot slot;
    std::int64_t running = 0;
    while (walk.next(slot)) {
      running = wrapping_add(running, in.next());
      if (slot.kind == Slot_kind::separator) {
        if (m ? running == -1 : convert(running) == Vm_shape::z_separator)
          continue;
        walk.next(slot);
      }
      values[static_cast<std::size_t>(slot.index)] = running == -1 ? nan : convert(running);
    }
    // Taken from the values as they stand: a slot that a damaged part table
    // makes two pairs fall on keeps only the second, and a range holding
    // the first would say the geometry has a value it does not have.
    for (const double value : values) {
      if (!VD::is_default_value(semantics, value))
        all_default = false;
      if (!std::isnan(value))
        range.merge(value);
    }
    range.normalize();
    e.set_interval(semantics, 0, range);
    if (all_default)
      return;
    auto stream = Attribute_stream_base::create_double_stream(static_cast<int>(v));
    stream->write_range(0, static_cast<int>(v), values.data(), true, 1);
    static_cast<Multi_vertex_geometry_impl*>(g.get_impl_())
        ->set_attribute_stream_ref(semantics, stream);
  }

  // Splits polygon parts holding several rings one after the other: finds
  // where each sub-ring closes and turns those slots into part starts.
  void scan_rings(Blob_in in, std::int64_t s, std::vector<std::int64_t>& bounds, std::int64_t& v)
  {
    enum class State { first, sub_ring_start, ordinary };
    const std::vector<std::int64_t> original(bounds.begin(), bounds.end() - 1);
    std::vector<std::int64_t> starts;
    starts.reserve(original.size());
    std::vector<std::int64_t> sub_rings;
    std::unordered_map<Grid_point, std::size_t, Grid_point_hash> seen(10);
    State state = State::first;
    Grid_point running{0, 0}, first{0, 0};
    std::int64_t r = 0, lowered = 0;
    std::size_t part = 0;
    starts.push_back(original[0]);
    for (std::int64_t slot = 0; slot <= s; ++slot) {
      const bool virtual_end = slot == s;
      if (!virtual_end)
        running = in.next_pair(running);
      if (virtual_end || running.is_separator()) {
        const std::int64_t count = static_cast<std::int64_t>(sub_rings.size());
        for (std::int64_t i = 0; i < count; ++i)
          starts.push_back(sub_rings[static_cast<std::size_t>(i)] - r - i);
        v -= count;
        r += count + 2;
        lowered += count;
        if (!virtual_end) {
          if (++part >= original.size())
            corrupted(); // more parts than the part table holds
          starts.push_back(original[part] - lowered);
        }
        sub_rings.clear();
        seen.clear();
        state = State::first;
        continue;
      }
      switch (state) {
      case State::first:
        first = running;
        sub_rings.clear();
        seen.clear();
        state = State::ordinary;
        break;
      case State::sub_ring_start:
        sub_rings.push_back(slot - 1);
        seen[running] = sub_rings.size() - 1;
        state = State::ordinary;
        break;
      case State::ordinary:
        if (running.is_nan())
          break;
        if (running == first) {
          sub_rings.clear();
          seen.clear();
          state = State::sub_ring_start;
          break;
        }
        const auto found = seen.find(running);
        if (found == seen.end())
          break;
        const std::size_t q = found->second;
        if (q + 1 < sub_rings.size()) {
          sub_rings.resize(q + 1);
          for (auto it = seen.begin(); it != seen.end();)
            it = it->second > q ? seen.erase(it) : std::next(it);
        }
        state = State::sub_ring_start;
        break;
      }
    }
    if (v <= 0)
      corrupted();
    starts.push_back(v);
    bounds.swap(starts);
  }

  Byte_buffer& m_blob;
  Conversion m_x, m_y, m_z, m_m;
  bool m_has_z = false, m_has_m = false;
};

} // namespace

std::shared_ptr<Geometry> Operator_import_from_vm_shape_cursor::import_from_vm_shape(
    const Spatial_reference_precision_descriptor& descriptor, Byte_buffer& blob)
{
  Byte_order_scope order(blob, true);
  try {
    return Blob_reader(descriptor, blob).read();
  } catch (const Common::Out_of_range_exception&) {
    corrupted();
  }
}

Operator_import_from_vm_shape::Point_read Operator_import_from_vm_shape_cursor::read_point_xy(
    const Spatial_reference_precision_descriptor& descriptor, Byte_buffer& blob, Point_2D& xy)
{
  Byte_order_scope order(blob, true);
  try {
    return Blob_reader(descriptor, blob).read_xy(xy);
  } catch (const Common::Out_of_range_exception&) {
    corrupted();
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
