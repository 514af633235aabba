// The implementations of the WKT writer and reader.
#pragma once

#include "geometry/operators/operator_wkt.h"

namespace Wexo_ostrel {
namespace Geometry {

// The two overloads differ in who holds the text: one writes to a string the caller passes in, the
// other returns one. The class adds no fields, so settings come with each call.
class Operator_export_to_WKT_local final : public Operator_export_to_WKT {
public:
  explicit Operator_export_to_WKT_local(Operator_factory* factory) : Operator_export_to_WKT(factory)
  {
  }
  void execute(int flags, const Geometry& geometry, std::string& out,
               Progress_tracker* progress) const override;
  std::string execute(int flags, const Geometry& geometry,
                      Progress_tracker* progress) const override;
};

// Takes the text by const reference and hands back a shared geometry. Like the writer, it adds no
// fields.
class Operator_import_from_WKT_local final : public Operator_import_from_WKT {
public:
  explicit Operator_import_from_WKT_local(Operator_factory* factory)
      : Operator_import_from_WKT(factory)
  {
  }
  std::shared_ptr<Geometry> execute(int flags, Geometry::Geometry_type type,
                                    const std::string& text,
                                    Progress_tracker* progress) const override;
};

} // namespace Geometry
} // namespace Wexo_ostrel
