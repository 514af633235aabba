// Well-known binary with the ISO Z, M and ZM type codes: the writer (type
// 10403) and the reader (type 10402), over the checked byte buffer.
#pragma once

#include "geometry/byte_buffer.h"
#include "geometry/operator.h"
#include "geometry/operators/operator_wkt.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;

class Operator_export_to_WKB : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_export_to_WKB; }
  // The record's size; with a buffer, the record is written at offset 0 in
  // the buffer's byte order (Buffer_is_too_small_exception when it does not
  // fit). Records of 2147483647 bytes or more: Invalid_call_exception.
  virtual int execute(int flags, const Geometry& geometry, Byte_buffer* buffer,
                      Progress_tracker* progress) const = 0;
  // A little-endian buffer of exactly the record's size.
  virtual std::shared_ptr<Byte_buffer> execute(int flags, const Geometry& geometry,
                                               Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_export_to_WKB> local();
  static std::shared_ptr<Operator_export_to_WKB> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

class Operator_import_from_WKB : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_import_from_WKB; }
  // A truncated record or an impossible count: Invalid_argument_exception;
  // an unknown or unwanted type code: Invalid_shapetype_exception. The
  // buffer's byte order is the same afterwards, also after a throw.
  virtual std::shared_ptr<Geometry> execute(int flags, Geometry::Geometry_type type,
                                            Byte_buffer& buffer,
                                            Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_import_from_WKB> local();
  static std::shared_ptr<Operator_import_from_WKB> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
