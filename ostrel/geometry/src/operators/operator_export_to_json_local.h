// The writer operator of the toolkit's JSON and the static writing
// functions behind it, which write into any JSON_writer.
#pragma once

#include "common/json_writer.h"
#include "geometry/operators/operator_export_to_json.h"

namespace Wexo_ostrel {
namespace Geometry {

// Declares an operator that delivers JSON as text, and a class of static functions that emit the
// same kinds of object into a JSON_writer the caller supplies. The operator's calls are const and
// take a Progress_tracker; the static functions take none and return nothing, so their whole
// result is what reaches the writer.
class Envelope;
class Geographic_transformation;
class Multi_path;
class Multi_point;
class Point;

class Operator_export_to_JSON_local final : public Operator_export_to_JSON {
public:
  explicit Operator_export_to_JSON_local(Operator_factory* factory)
      : Operator_export_to_JSON(factory)
  {
  }

  // Hands the text over through the caller's string; the overload below returns it by value
  // instead.
  void execute(int flags, const Geometry* geometry, const Spatial_reference* sr, std::string& out,
               Progress_tracker* progress) const override;
  std::string execute(int flags, const Geometry* geometry, const Spatial_reference* sr,
                      Progress_tracker* progress) const override;
  std::string export_spatial_reference(int flags, const Spatial_reference& sr,
                                       Progress_tracker* progress) const override;
  std::string export_projection_transformation(int flags, const Projection_transformation& pt,
                                               Progress_tracker* progress) const override;
  std::string
  export_composite_geographic_transformation(int flags,
                                             const Composite_geographic_transformation& gt,
                                             Progress_tracker* progress) const override;
};

// Holds no state: flags and writer are passed into each call, so one writer can be threaded
// through several calls to build a larger document.
class OperatorExportToJSONCursor {
public:
  using JSON_writer = Common::JSON_writer;

  // Nothing is written when both are null.
  static void export_to_JSON(int flags, const Geometry* geometry, const Spatial_reference* sr,
                             JSON_writer& w);
  // Takes a reference, as do the other typed functions, so a null geometry must be dealt with
  // before this point; only export_to_JSON accepts pointers.
  static void export_point_to_json(int flags, const Point& p, JSON_writer& w);
  static void export_multi_point_to_json(int flags, const Multi_point& mp, JSON_writer& w);
  // Multi_path serves both kinds here, so the caller states through polygon which one is meant.
  static void export_multi_path_to_json(bool polygon, int flags, const Multi_path& mp,
                                        JSON_writer& w);
  static void export_envelope_to_json(int flags, const Envelope& e, JSON_writer& w);
  // Works on bare numbers; z and m must be passed even when has_z or has_m is false.
  static void write_point(bool has_z, bool has_m, double x, double y, double z, double m,
                          int digits, JSON_writer& w);

  static void export_spatial_reference_to_json(int flags, const Spatial_reference& sr,
                                               JSON_writer& w);
  static void export_gt(int flags, const Geographic_transformation& gt, JSON_writer& w);
  // null for an empty chain.
  static void export_composite_gt(int flags, const Composite_geographic_transformation& gt,
                                  JSON_writer& w);
  static void export_projection_transformation(int flags, const Projection_transformation& pt,
                                               JSON_writer& w);
};

} // namespace Geometry
} // namespace Wexo_ostrel
