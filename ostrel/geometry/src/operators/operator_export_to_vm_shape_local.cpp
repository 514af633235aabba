// Writing compressed shape blobs. Everything goes into one growing byte
// vector, front to back; the length field is patched last. Grid integers and
// their deltas are checked to stay inside int64 before they are encoded, so
// that far-off coordinates (and any coordinate under a floating descriptor,
// whose origin is the lowest double) are refused instead of wrapping.
#include "operator_vm_shape_local.h"

#include "geometry/byte_buffer.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/spatial_reference_precision_descriptor.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "encodings/vl_int64.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Byte_buffer> Operator_export_to_vm_shape_local::execute(
    const Geometry* geometry, int srid, const Spatial_reference_precision_descriptor& descriptor,
    double* default_z, Envelope* envelope_out, Progress_tracker*) const
{
  if (geometry == nullptr)
    throw_invalid_argument_exception("Unsupported geometry type");
  return export_to_vm_shape_function(*geometry, srid, descriptor, default_z, envelope_out);
}

void Operator_export_to_vm_shape_local::execute(
    const Geometry* geometry, int srid, const Spatial_reference_precision_descriptor& descriptor,
    double* default_z, Envelope* envelope_out, std::vector<unsigned char>& out,
    Progress_tracker*) const
{
  if (geometry == nullptr)
    throw_invalid_argument_exception("Unsupported geometry type");
  write_vm_shape(*geometry, srid, descriptor, default_z, envelope_out, out);
}

namespace {

using VD = Vertex_description;

// The length field holds the data length as a VLInt64 of at most 4 bytes.
constexpr std::int64_t max_data_length = std::int64_t(1) << 27;

// One grid axis: origin and cells per unit.
struct Axis {
  double origin, units;

  // Halves round away from zero. Anything not strictly inside ±2^53 (NaN
  // included) is refused: beyond it a double no longer holds every grid
  // integer, so the value read back would write as another cell and drift
  // on every rewrite (and past int64 the conversion is undefined).
  std::int64_t grid(double v) const
  {
    double t = (v - origin) * units;
    t = t >= 0.0 ? t + 0.5 : t - 0.5;
    if (!(t > -max_exact_cells && t < max_exact_cells))
      throw_invalid_argument_exception("coordinate outside the precision grid");
    const std::int64_t cell = static_cast<std::int64_t>(t);
    return cell > -rounding_cells && cell < rounding_cells ? cell : cell_reading_back(v, cell);
  }
  static constexpr double max_exact_cells = 9007199254740992.0; // 2^53
  // From 2^51 cells on, the division of the reading and the product above
  // may together miss a cell by one or two, so a value read from a blob
  // would be written as a neighbouring cell, and drift a cell at every
  // rewrite.
  static constexpr std::int64_t rounding_cells = std::int64_t(1) << 51;
  // The cell near the rounded one that reads back as v exactly, where there
  // is one: a value read from a blob is then written as the cell it came
  // from (or one that reads the same), and rewrites settle.
  std::int64_t cell_reading_back(double v, std::int64_t cell) const
  {
    constexpr std::int64_t max_cell = (std::int64_t(1) << 53) - 1;
    for (std::int64_t step : {0, -1, 1, -2, 2}) {
      const std::int64_t c = cell + step;
      if (c >= -max_cell && c <= max_cell && origin + static_cast<double>(c) / units == v)
        return c;
    }
    return cell;
  }
  // A z or m value: -1 is reserved for NaN, so a real value there moves to
  // the nearer neighbouring cell, an error of at most one grid step.
  std::int64_t grid_attribute(double v) const
  {
    const std::int64_t g = grid(v);
    if (g != -1)
      return g;
    return (v - origin) * units >= -1.0 ? 0 : -2;
  }
  double snap(double v) const { return origin + static_cast<double>(grid(v)) / units; }
};

// Delta-encodes a run of grid values from 0.
class Delta_stream {
public:
  explicit Delta_stream(std::vector<unsigned char>& out) : m_out(out) {}
  void put(std::int64_t value)
  {
    std::int64_t delta;
    if (__builtin_sub_overflow(value, m_running, &delta) || delta == INT64_MIN)
      throw_invalid_argument_exception("coordinate outside the precision grid");
    VLInt64::Compress(delta, m_out);
    m_running = value;
  }

private:
  std::vector<unsigned char>& m_out;
  std::int64_t m_running = 0;
};

// The XY slots of the blob, in order, as geometry vertex indices: -1 for a
// separator. A point or multipoint is its vertices; a polyline each path
// with separators between; a polygon each ring as its first vertex, then
// last down to first, with separators between.
struct Slots {
  std::vector<int> vertex;
  std::vector<std::int64_t> part_slot_counts;
  std::int64_t path_count = 0;
  // A point's one slot, vertex 0, is held without the vector: rows of
  // points are the commonest blobs and allocate nothing for it.
  bool point = false;
  static constexpr int point_vertex = 0;
  std::size_t size() const { return point ? 1 : vertex.size(); }
  const int* begin() const { return point ? &point_vertex : vertex.data(); }
  const int* end() const { return begin() + size(); }
};

Slots slots_of(const Geometry& g)
{
  Slots s;
  const Geometry::Geometry_type type = g.get_geometry_type();
  if (type == Geometry::enum_point) {
    s.point = true;
    return s;
  }
  if (type == Geometry::enum_multi_point) {
    const int n = g.is_empty() ? 0 : static_cast<const Multi_point&>(g).get_point_count();
    s.vertex.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      s.vertex.push_back(i);
    return s;
  }
  const auto& mp = static_cast<const Multi_path&>(g);
  const bool polygon = type == Geometry::enum_polygon;
  const int paths = mp.is_empty() ? 0 : mp.get_path_count();
  s.vertex.reserve(static_cast<std::size_t>(mp.get_point_count()) +
                   2 * static_cast<std::size_t>(paths));
  for (int p = 0; p < paths; ++p) {
    const int start = mp.get_path_start(p), end = mp.get_path_end(p);
    if (end <= start)
      continue; // an empty path has no slots
    if (s.path_count > 0)
      s.vertex.push_back(-1);
    const std::size_t before = s.vertex.size();
    if (polygon) {
      s.vertex.push_back(start);
      for (int v = end - 1; v >= start; --v)
        s.vertex.push_back(v);
    } else {
      for (int v = start; v < end; ++v)
        s.vertex.push_back(v);
    }
    s.part_slot_counts.push_back(static_cast<std::int64_t>(s.vertex.size() - before) + 1);
    ++s.path_count;
  }
  return s;
}

bool has_curves(const Geometry& g)
{
  if (!(g.get_geometry_type() & Geometry::enum_multi_path_bit) || g.is_empty())
    return false;
  const auto& mp = static_cast<const Multi_path&>(g);
  for (int p = 0; p < mp.get_path_count(); ++p)
    if (mp.get_number_of_curves(p) > 0)
      return true;
  return false;
}

// One vertex's coordinate or attribute through the common interface of
// points and multi-vertex geometries.
Point_2D xy_of(const Geometry& g, int v)
{
  if (g.get_geometry_type() == Geometry::enum_point) {
    const auto& p = static_cast<const Point&>(g);
    return p.is_empty() ? Point_2D(NAN, NAN) : p.get_xy();
  }
  return static_cast<const Multi_vertex_geometry&>(g).get_xy(v);
}

double attribute_of(const Geometry& g, VD::Semantics s, int v)
{
  if (g.get_geometry_type() == Geometry::enum_point)
    return static_cast<const Point&>(g).get_attribute_as_dbl(s, 0);
  return static_cast<const Multi_vertex_geometry&>(g).get_attribute_as_dbl(s, v, 0);
}

} // namespace

std::shared_ptr<Byte_buffer>
export_to_vm_shape_function(const Geometry& geometry, int srid,
                            const Spatial_reference_precision_descriptor& descriptor,
                            double* default_z, Envelope* envelope_out)
{
  std::vector<unsigned char> out;
  write_vm_shape(geometry, srid, descriptor, default_z, envelope_out, out);
  auto blob = std::make_shared<Byte_buffer>(static_cast<int>(out.size()));
  std::memcpy(blob->data(), out.data(), out.size());
  blob->set_native_byte_order();
  return blob;
}

void write_vm_shape(const Geometry& geometry, int srid,
                    const Spatial_reference_precision_descriptor& descriptor, double* default_z,
                    Envelope* envelope_out, std::vector<unsigned char>& out)
{
  const Geometry::Geometry_type type = geometry.get_geometry_type();
  int base, entity;
  switch (type) {
  case Geometry::enum_point:
    base = Vm_shape::point;
    entity = Vm_shape::entity_point;
    break;
  case Geometry::enum_multi_point:
    base = Vm_shape::multi_point;
    entity = Vm_shape::entity_multi_point;
    break;
  case Geometry::enum_polyline:
    base = Vm_shape::polyline;
    entity = Vm_shape::entity_polyline;
    break;
  case Geometry::enum_polygon:
    base = Vm_shape::polygon;
    entity = Vm_shape::entity_polygon;
    break;
  default:
    throw_invalid_argument_exception("Unsupported geometry type");
  }
  const Axis ax{descriptor.get_false_x(), descriptor.get_xy_units()};
  const Axis ay{descriptor.get_false_y(), descriptor.get_xy_units()};
  const Axis az{descriptor.get_false_z(), descriptor.get_z_units()};
  const Axis am{descriptor.get_false_m(), descriptor.get_m_units()};

  const bool own_z = geometry.has_attribute(VD::enum_z);
  const bool use_default_z = !own_z && default_z != nullptr;
  const bool z = own_z || use_default_z;
  const bool m = geometry.has_attribute(VD::enum_m);
  const bool curves = has_curves(geometry);

  const Slots slots = slots_of(geometry);
  const std::int64_t s_count = static_cast<std::int64_t>(slots.size());
  if (slots.path_count >= 2)
    entity |= Vm_shape::multi_part_bit;
  if (s_count > INT32_MAX)
    throw_invalid_argument_exception("too many vertices for a compressed shape");

  out.clear();
  const std::size_t n = slots.size();
  out.reserve(64 + 16 * n + (z ? 8 * n : 0) + (m ? 8 * n : 0));
  const std::uint32_t id = static_cast<std::uint32_t>(srid);
  const std::uint32_t s32 = static_cast<std::uint32_t>(s_count);
  const unsigned char header[] = {Vm_shape::magic,
                                  static_cast<unsigned char>(id),
                                  static_cast<unsigned char>(id >> 8),
                                  static_cast<unsigned char>(id >> 16),
                                  static_cast<unsigned char>(s32),
                                  static_cast<unsigned char>(s32 >> 8),
                                  static_cast<unsigned char>(s32 >> 16),
                                  static_cast<unsigned char>(s32 >> 24),
                                  static_cast<unsigned char>(base + (z ? 2 : 0) + (m ? 1 : 0)),
                                  static_cast<unsigned char>(entity)};
  out.insert(out.end(), header, header + sizeof header);

  // The envelope on the grid, also handed to the caller.
  Envelope e;
  if (z)
    e.add_attribute(VD::enum_z);
  if (m)
    e.add_attribute(VD::enum_m);
  // Empty unless some value is known: then the section holds no values.
  Envelope_1D z_range, m_range;
  if (!geometry.is_empty()) {
    Envelope_2D box;
    geometry.query_envelope(box);
    const std::int64_t gx0 = ax.grid(box.xmin), gy0 = ay.grid(box.ymin);
    const std::int64_t gx1 = ax.grid(box.xmax), gy1 = ay.grid(box.ymax);
    e.set_coords(ax.origin + double(gx0) / ax.units, ay.origin + double(gy0) / ay.units,
                 ax.origin + double(gx1) / ax.units, ay.origin + double(gy1) / ay.units);
    if (use_default_z) {
      const double dz = az.snap(*default_z);
      z_range = Envelope_1D(dz, dz);
    } else if (z) {
      const Envelope_1D r = geometry.query_interval(VD::enum_z, 0);
      if (!r.is_empty())
        z_range = Envelope_1D(az.snap(r.vmin), az.snap(r.vmax));
    }
    if (m) {
      const Envelope_1D r = geometry.query_interval(VD::enum_m, 0);
      if (!r.is_empty())
        m_range = Envelope_1D(am.snap(r.vmin), am.snap(r.vmax));
    }
    if (s_count > Vm_shape::envelope_slot_threshold) {
      VLInt64::Compress(gx0, out);
      VLInt64::Compress(gy0, out);
      VLInt64::Compress(gx1, out);
      VLInt64::Compress(gy1, out);
    }
  }
  if (z)
    e.set_interval(VD::enum_z, 0, z_range);
  if (m)
    e.set_interval(VD::enum_m, 0, m_range);
  if (slots.path_count >= 2) {
    VLInt64::Compress(slots.path_count - 1, out);
    for (std::size_t k = 0; k + 1 < slots.part_slot_counts.size(); ++k)
      VLInt64::Compress(slots.part_slot_counts[k], out);
  }
  const std::size_t length_at = out.size();
  const auto flags =
      static_cast<unsigned char>((z ? Vm_shape_flag::has_z : 0) | (m ? Vm_shape_flag::has_m : 0) |
                                 (curves ? Vm_shape_flag::has_curves : 0));
  const unsigned char length_field[] = {0, 0, 0, 0, 0x01, flags, 0, 0};
  out.insert(out.end(), length_field, length_field + sizeof length_field);
  const std::size_t data_at = out.size();

  {
    // x and y interleaved, each delta-encoded on its own axis.
    Delta_stream xs(out), ys(out);
    for (int v : slots) {
      std::int64_t gx = -1, gy = 0;
      if (v >= 0) {
        const Point_2D p = xy_of(geometry, v);
        if (p.is_NAN()) {
          gy = -1;
        } else {
          gx = ax.grid(p.x);
          gy = ay.grid(p.y);
          if (gx == -1)
            throw_invalid_argument_exception("coordinate outside the precision grid");
        }
      }
      xs.put(gx);
      ys.put(gy);
    }
  }

  auto attribute_section = [&](const Envelope_1D& range, VD::Semantics s, const Axis& axis,
                               std::int64_t separator, bool constant, double constant_value) {
    if (range.is_empty()) {
      out.push_back(Vm_shape::no_values);
      return;
    }
    Delta_stream values(out);
    const std::int64_t fixed = constant ? axis.grid_attribute(constant_value) : 0;
    const std::size_t first_at = out.size();
    for (int v : slots) {
      if (v < 0)
        values.put(separator);
      else if (constant)
        values.put(fixed);
      else {
        const double value = attribute_of(geometry, s, v);
        values.put(std::isnan(value) ? -1 : axis.grid_attribute(value));
      }
      // A first value of -2 is encoded as the "no values" byte: it goes in
      // the two-byte form of the same number, which the reader takes as a
      // value.
      if (out.size() == first_at + 1 && out[first_at] == Vm_shape::no_values) {
        out[first_at] |= 0x80;
        out.push_back(0x00);
      }
    }
  };
  if (z)
    attribute_section(z_range, VD::enum_z, az, az.grid(Vm_shape::z_separator), use_default_z,
                      use_default_z ? *default_z : 0.0);
  if (m)
    attribute_section(m_range, VD::enum_m, am, -1, false, 0.0);

  if (curves) {
    const auto record = Operator_export_to_wexo_shape::local()->execute(0, &geometry, nullptr);
    VLInt64::Compress(record->size(), out);
    out.insert(out.end(), record->data(), record->data() + record->size());
  }

  const std::int64_t length = static_cast<std::int64_t>(out.size() - data_at);
  if (length >= max_data_length)
    throw_invalid_argument_exception("compressed shape data of 2^27 bytes or more");
  // The length is encoded behind the data and moved into its field.
  const std::size_t end = out.size();
  VLInt64::Compress(length, out);
  std::memcpy(out.data() + length_at, out.data() + end, out.size() - end);
  out.resize(end);
  if (envelope_out)
    e.copy_to(*envelope_out);
}

} // namespace Geometry
} // namespace Wexo_ostrel
