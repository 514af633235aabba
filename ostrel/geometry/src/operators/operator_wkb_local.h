// The implementations of the WKB writer and reader.
#pragma once

#include "geometry/operators/operator_wkb.h"

namespace Wexo_ostrel {
namespace Geometry {

struct Untangled_layout;

class Operator_export_to_WKB_local final : public Operator_export_to_WKB {
public:
  explicit Operator_export_to_WKB_local(Operator_factory* factory) : Operator_export_to_WKB(factory)
  {
  }
  int execute(int flags, const Geometry& geometry, Byte_buffer* buffer,
              Progress_tracker* progress) const override;
  std::shared_ptr<Byte_buffer> execute(int flags, const Geometry& geometry,
                                       Progress_tracker* progress) const override;
};

class Operator_import_from_WKB_local final : public Operator_import_from_WKB {
public:
  explicit Operator_import_from_WKB_local(Operator_factory* factory)
      : Operator_import_from_WKB(factory)
  {
  }
  std::shared_ptr<Geometry> execute(int flags, Geometry::Geometry_type type, Byte_buffer& buffer,
                                    Progress_tracker* progress) const override;
};

// The record the writer gives, without flags, for the OGC simplify's answer
// to a polygon of x and y only that untangled_polygon_layout laid out; its
// size, and with a buffer the record at offset 0 in the buffer's byte order.
int write_untangled_polygon_WKB(const Untangled_layout& layout, Byte_buffer* buffer);

} // namespace Geometry
} // namespace Wexo_ostrel
