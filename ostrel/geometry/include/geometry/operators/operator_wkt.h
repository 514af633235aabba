// Well-known text of geometries: the writer (type 10407) and the reader
// (type 10406), with the OGC export and import flags.
#pragma once

#include "geometry/operator.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker;

// The export flags shared by the OGC writers (WKT, WKB, GeoJSON); bits 13
// to 15 take that many digits off the 17 significant ones in text formats.
enum OGC_export_flags : int {
  export_as_point = 0x1,
  export_as_multi_point = 0x2,
  export_as_line_string = 0x4,
  export_as_multi_line_string = 0x8,
  export_as_polygon = 0x10,
  export_as_multi_polygon = 0x20,
  export_strip_zs = 0x40,
  export_strip_ms = 0x80,
  export_require_strong_simple = 0x1000
};
// Import: polygons read are not marked as known simple.
enum OGC_import_flags : int { import_leave_simplicity_unknown = 0x2 };

class Operator_export_to_WKT : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_export_to_WKT; }
  // Clears out, then appends the text.
  virtual void execute(int flags, const Geometry& geometry, std::string& out,
                       Progress_tracker* progress) const = 0;
  virtual std::string execute(int flags, const Geometry& geometry,
                              Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_export_to_WKT> local();
  static std::shared_ptr<Operator_export_to_WKT> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

class Operator_import_from_WKT : public Operator {
public:
  Operator_type get_operator_type() const override { return Type_import_from_WKT; }
  // Type 0 accepts any tag; a type that does not fit the tag gives
  // Invalid_shapetype_exception. A geometry collection gives null.
  virtual std::shared_ptr<Geometry> execute(int flags, Geometry::Geometry_type type,
                                            const std::string& text,
                                            Progress_tracker* progress) const = 0;

  static std::shared_ptr<Operator_import_from_WKT> local();
  static std::shared_ptr<Operator_import_from_WKT> from_engine(Operator_factory& factory);

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
