// The implementations of the WKB writer and reader.
#pragma once

#include "geometry/operators/operator_wkb.h"

namespace Wexo_ostrel {
namespace Geometry {

class Operator_export_to_WKB_local final : public Operator_export_to_WKB {
public:
  explicit Operator_export_to_WKB_local(Operator_factory* factory) : Operator_export_to_WKB(factory) {}
  int execute(int flags, const Geometry& geometry, Byte_buffer* buffer, Progress_tracker* progress) const override;
  std::shared_ptr<Byte_buffer> execute(int flags, const Geometry& geometry, Progress_tracker* progress) const override;
};

class Operator_import_from_WKB_local final : public Operator_import_from_WKB {
public:
  explicit Operator_import_from_WKB_local(Operator_factory* factory) : Operator_import_from_WKB(factory) {}
  std::shared_ptr<Geometry> execute(int flags, Geometry::Geometry_type type, Byte_buffer& buffer,
                                    Progress_tracker* progress) const override;
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
