// The implementations of the compressed shape blob writer and reader, and
// the layout constants both share.
#pragma once

#include "geometry/operators/operator_vm_shape.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Geometry {

class Operator_export_to_vm_shape_local final : public Operator_export_to_vm_shape {
public:
  explicit Operator_export_to_vm_shape_local(Operator_factory* factory)
      : Operator_export_to_vm_shape(factory)
  {
  }
  std::shared_ptr<Byte_buffer> execute(const Geometry* geometry, int srid,
                                       const Spatial_reference_precision_descriptor& descriptor,
                                       double* default_z, Envelope* envelope_out,
                                       Progress_tracker* progress) const override;
  void execute(const Geometry* geometry, int srid,
               const Spatial_reference_precision_descriptor& descriptor, double* default_z,
               Envelope* envelope_out, std::vector<unsigned char>& out,
               Progress_tracker* progress) const override;
};

std::shared_ptr<Byte_buffer>
export_to_vm_shape_function(const Geometry& geometry, int srid,
                            const Spatial_reference_precision_descriptor& descriptor,
                            double* default_z, Envelope* envelope_out);
// The blob's bytes into out, its former content replaced.
void write_vm_shape(const Geometry& geometry, int srid,
                    const Spatial_reference_precision_descriptor& descriptor, double* default_z,
                    Envelope* envelope_out, std::vector<unsigned char>& out);

class Operator_import_from_vm_shape_local final : public Operator_import_from_vm_shape {
public:
  explicit Operator_import_from_vm_shape_local(Operator_factory* factory)
      : Operator_import_from_vm_shape(factory)
  {
  }
  std::shared_ptr<Geometry> execute(const Spatial_reference_precision_descriptor& descriptor,
                                    Byte_buffer& blob, Progress_tracker* progress) const override;
  Point_read read_point_xy(const Spatial_reference_precision_descriptor& descriptor,
                           Byte_buffer& blob, Point_2D& xy) const override;
};

class Operator_import_from_vm_shape_cursor {
public:
  static std::shared_ptr<Geometry>
  import_from_vm_shape(const Spatial_reference_precision_descriptor& descriptor, Byte_buffer& blob);
  static Operator_import_from_vm_shape::Point_read
  read_point_xy(const Spatial_reference_precision_descriptor& descriptor, Byte_buffer& blob,
                Point_2D& xy);
};

namespace Vm_shape {
constexpr unsigned char magic = 0x64;
// Shape type bases; + 2 for z, + 1 for m.
enum Shape_base : int { point = 4, multi_point = 8, polyline = 20, polygon = 24 };
enum Entity : int {
  entity_point = 1,
  entity_multi_point = 0x41,
  entity_polyline = 4,
  entity_polygon = 8,
  multi_part_bit = 0x40
};
// A section byte saying "no values" (the encoding of -2).
constexpr unsigned char no_values = 0x42;
// Point blobs have no envelope or part table: the data starts here.
constexpr int point_data_offset = 18;
// Above this slot count the header carries the envelope.
constexpr std::int64_t envelope_slot_threshold = 10;
// The z value standing for a separator slot.
constexpr double z_separator = -100000.0;
} // namespace Vm_shape

namespace Vm_shape_flag {
enum : int { has_z = 1, has_m = 2, has_curves = 8 };
}

} // namespace Geometry
} // namespace Wexo_ostrel
