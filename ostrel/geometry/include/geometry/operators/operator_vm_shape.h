// The compressed shape blob, the compact stored form of a point, multipoint,
// polyline or polygon: coordinates as delta-encoded variable-length integers
// on the precision grid of the spatial reference, curves carried as an
// embedded binary shape record. The writer (type 10409) and the reader
// (type 10408).
#pragma once

#include "geometry/byte_buffer.h"
#include "geometry/geometry.h"
#include "geometry/operators/operator_accessors.h"
#include "geometry/point_2d.h"

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Envelope;
class Progress_tracker;
class Spatial_reference_precision_descriptor;

class Operator_export_to_vm_shape
    : public Operator_with_accessors<Operator_export_to_vm_shape,
                                     Operator::Type_export_to_vm_shape> {
public:
  // A native-order buffer of exactly the blob's bytes. srid: its three
  // lowest bytes are stored. default_z (may be null) gives z to a geometry
  // without z; envelope_out (may be null) receives the grid-snapped
  // envelope. Null, envelope and segment geometries: "Unsupported geometry
  // type". A coordinate off the descriptor's int64 grid (any coordinate of
  // a floating descriptor, an x on the reserved cell -1) or data of 2^27
  // bytes or more: Invalid_argument_exception, envelope_out untouched.
  virtual std::shared_ptr<Byte_buffer>
  execute(const Geometry* geometry, int srid,
          const Spatial_reference_precision_descriptor& descriptor, double* default_z,
          Envelope* envelope_out, Progress_tracker* progress) const = 0;
  // The same blob written into out, which keeps its room from one call to
  // the next: a writer of many rows allocates nothing per row. out holds
  // the blob's bytes only; on an exception its content is unspecified.
  virtual void execute(const Geometry* geometry, int srid,
                       const Spatial_reference_precision_descriptor& descriptor, double* default_z,
                       Envelope* envelope_out, std::vector<unsigned char>& out,
                       Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_import_from_vm_shape
    : public Operator_with_accessors<Operator_import_from_vm_shape,
                                     Operator::Type_import_from_vm_shape> {
public:
  // The geometry of the blob, null for an unknown shape type. A blob that
  // is truncated or inconsistent with itself: Invalid_argument_exception
  // "c_corrupted_shape". The buffer's byte order is restored on return.
  virtual std::shared_ptr<Geometry>
  execute(const Spatial_reference_precision_descriptor& descriptor, Byte_buffer& blob,
          Progress_tracker* progress) const = 0;

  enum class Point_read { point, empty_point, other_shape };
  // The x and y of a point blob without building the point, its z and m
  // left unread: point (xy set), empty_point, or other_shape for a blob of
  // any other shape type (xy untouched; execute reads it). A scan of many
  // point rows spares an object per row. Damaged point blobs raise as
  // execute does.
  virtual Point_read read_point_xy(const Spatial_reference_precision_descriptor& descriptor,
                                   Byte_buffer& blob, Point_2D& xy) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
