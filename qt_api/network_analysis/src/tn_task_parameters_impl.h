// The record behind every network-analysis parameters object and the
// builder of the request fields all solves share. Derived parameters
// implementations add their own fields and insert their keys into the
// same map after the common ones.
#pragma once

#include "qt_api/tn_task_parameters.h"

#include <QVariantMap>

#include <limits>

namespace Gavlin {

class TN_task_parameters_impl : public Object_impl {
public:
  explicit TN_task_parameters_impl(QObject* parent = nullptr) : Object_impl(parent) {}
  ~TN_task_parameters_impl() override = default;

  virtual TNFeatures* pointBarriers() const { return point_barriers; }
  virtual void setPointBarriers(TNFeatures* barriers) { point_barriers = barriers; }
  virtual TNFeatures* polylineBarriers() const { return polyline_barriers; }
  virtual void setPolylineBarriers(TNFeatures* barriers) { polyline_barriers = barriers; }
  virtual TNFeatures* polygonBarriers() const { return polygon_barriers; }
  virtual void setPolygonBarriers(TNFeatures* barriers) { polygon_barriers = barriers; }
  virtual QList<AttributeParameterValue*> attributeParameterValues() const { return attribute_parameter_values; }
  virtual void setAttributeParameterValues(QList<AttributeParameterValue*> values)
  {
    attribute_parameter_values = std::move(values);
  }
  virtual bool isReturnPointBarriers() const { return return_point_barriers; }
  virtual void setReturnPointBarriers(const bool& value) { return_point_barriers = value; }
  virtual bool isReturnPolylineBarriers() const { return return_polyline_barriers; }
  virtual void setReturnPolylineBarriers(const bool& value) { return_polyline_barriers = value; }
  virtual bool isReturnPolygonBarriers() const { return return_polygon_barriers; }
  virtual void setReturnPolygonBarriers(const bool& value) { return_polygon_barriers = value; }
  virtual SpatialReference outSpatialReference() const { return out_spatial_reference; }
  virtual void setOutSpatialReference(const SpatialReference& sr) { out_spatial_reference = sr; }
  virtual TNOutputLine outputLines() const { return output_lines; }
  virtual void setOutputLines(const TNOutputLine& lines) { output_lines = lines; }
  virtual QStringList accumulateAttributeNames() const { return accumulate_attribute_names; }
  virtual void setAccumulateAttributeNames(const QStringList& names) { accumulate_attribute_names = names; }
  virtual QString impedanceAttributeName() const { return impedance_attribute_name; }
  virtual void setImpedanceAttributeName(const QString& name) { impedance_attribute_name = name; }
  virtual QStringList restrictionAttributeNames() const { return restriction_attribute_names; }
  virtual void setRestrictionAttributeNames(const QStringList& names) { restriction_attribute_names = names; }
  virtual UTurnRestriction restrictUTurns() const { return restrict_u_turns; }
  virtual void setRestrictUTurns(const UTurnRestriction& restriction) { restrict_u_turns = restriction; }
  virtual bool useHierarchy() const { return use_hierarchy == 1; }
  virtual void setUseHierarchy(const bool& value) { use_hierarchy = value ? 1 : 0; }
  virtual double outputGeometryPrecision() const { return output_geometry_precision; }
  virtual void setOutputGeometryPrecision(const double& precision) { output_geometry_precision = precision; }
  virtual WexoUnit outputGeometryPrecisionUnits() const { return output_geometry_precision_units; }
  virtual void setOutputGeometryPrecisionUnits(const WexoUnit& unit) { output_geometry_precision_units = unit; }
  virtual bool isReturnZ() const { return return_z; }
  virtual void setReturnZ(const bool& value) { return_z = value; }

  // The fields every solve sends, each only when set.
  QVariantMap generate_common_request_params() const;
  // The request value of barriers, stops, facilities or incidents: their
  // JSON object as a map, or their text when that is no object.
  static QVariant features_request_value(const TNFeatures& features);
  // What the service area and closest facility layers describe alike:
  // impedance, restrictions, U-turns, accumulate names (each when not
  // empty), attribute parameter values (appended, children of this record)
  // and the output spatial reference.
  void read_layer_defaults(const QVariantMap& description);

  TNFeatures* point_barriers = nullptr;
  TNFeatures* polyline_barriers = nullptr;
  TNFeatures* polygon_barriers = nullptr;
  QList<AttributeParameterValue*> attribute_parameter_values;
  bool return_point_barriers = false;
  bool return_polyline_barriers = false;
  bool return_polygon_barriers = false;
  SpatialReference out_spatial_reference;
  TNOutputLine output_lines = TNOutputLine::ServerDefault;
  QStringList accumulate_attribute_names;
  QString impedance_attribute_name;
  QStringList restriction_attribute_names;
  UTurnRestriction restrict_u_turns = UTurnRestriction::ServerDefault;
  int use_hierarchy = -1; // -1 unset, 0 false, 1 true
  double output_geometry_precision = std::numeric_limits<double>::quiet_NaN();
  WexoUnit output_geometry_precision_units = WexoUnitUnknown;
  bool return_z = false;
};

} // namespace Gavlin
