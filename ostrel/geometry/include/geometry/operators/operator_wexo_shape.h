// The binary shape record, the flat stored form of one point, multipoint,
// polyline or polygon with optional z, m, IDs and curves: the writer (type
// 10401) and the reader (type 10400), over the checked byte buffer.
#pragma once

#include "geometry/byte_buffer.h"
#include "geometry/geometry.h"
#include "geometry/operators/operator_accessors.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;

class Operator_export_to_wexo_shape
    : public Operator_with_accessors<Operator_export_to_wexo_shape,
                                     Operator::Type_export_to_wexo_shape> {
public:
  enum Export_flags : int {
    // Write in the caller's byte order instead of the native one.
    export_keep_byte_order = 1,
    // NaN z, m and point coordinates stay NaN instead of the lowest double.
    export_keep_nan = 8,
    export_drop_z = 16,
    export_drop_m = 32,
    export_drop_ids = 64,
  };

  // The record's size; with a buffer, the record written at offset 0
  // (Buffer_is_too_small_exception, nothing written, when it does not
  // fit). A null geometry is the 4-byte record 0. Records of 2147483647
  // bytes or more: Invalid_call_exception.
  virtual int execute(int flags, const Geometry* geometry, Byte_buffer* buffer,
                      Progress_tracker* progress) const = 0;
  // A native-order buffer of exactly the record's size.
  virtual std::shared_ptr<Byte_buffer> execute(int flags, const Geometry* geometry,
                                               Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_import_from_wexo_shape
    : public Operator_with_accessors<Operator_import_from_wexo_shape,
                                     Operator::Type_import_from_wexo_shape> {
public:
  enum Import_flags : int {
    // Read in the buffer's byte order as set.
    import_keep_byte_order = 1,
    // Multipaths read are not marked simple.
    import_skip_simple_mark = 2,
  };

  // Null for the null record. A record inconsistent with its size or
  // itself: Invalid_argument_exception "c_corrupted_shape"; an unknown
  // type, or a requested type the record cannot give: "invalid shape type"
  // (Invalid_shapetype_exception for polyline records). Requested type 0
  // takes what the record holds; an envelope can be read from any record.
  virtual std::shared_ptr<Geometry> execute(int flags, Geometry::Geometry_type requested,
                                            Byte_buffer& buffer,
                                            Progress_tracker* progress) const = 0;

protected:
  using Operator_with_accessors::Operator_with_accessors;
};

} // namespace Geometry
} // namespace Wexo_ostrel
