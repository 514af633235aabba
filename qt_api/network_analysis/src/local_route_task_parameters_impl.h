// The record behind on-device route parameters: the shared core route
// settings the solver reads and writes, and the few values the core does
// not take. Setters map their public value onto the settings at once;
// while no settings are attached the network setters only keep what the
// base keeps and the getters answer fixed values.
#pragma once

#include "route_task_parameters_impl.h"

#include "qt_api/local_route_task_parameters.h"
#include "qt_api/spatial_reference.h"

#include <memory>

namespace Wexo_ostrel {
namespace Trevan {
struct Route_settings;
} // namespace Trevan
} // namespace Wexo_ostrel

namespace Gavlin {

class Local_route_task_parameters_impl : public Route_task_parameters_impl {
  Q_OBJECT
public:
  explicit Local_route_task_parameters_impl(QObject* parent = nullptr);
  ~Local_route_task_parameters_impl() override;

  void setPointBarriers(TNFeatures* barriers) override;
  void setPolylineBarriers(TNFeatures* barriers) override;
  void setPolygonBarriers(TNFeatures* barriers) override;
  void setAttributeParameterValues(QList<AttributeParameterValue*> values) override;
  SpatialReference outSpatialReference() const override;
  void setOutSpatialReference(const SpatialReference& sr) override;
  TNOutputLine outputLines() const override;
  void setOutputLines(const TNOutputLine& lines) override;
  QStringList accumulateAttributeNames() const override;
  void setAccumulateAttributeNames(const QStringList& names) override;
  QString impedanceAttributeName() const override;
  void setImpedanceAttributeName(const QString& name) override;
  QStringList restrictionAttributeNames() const override;
  void setRestrictionAttributeNames(const QStringList& names) override;
  UTurnRestriction restrictUTurns() const override;
  void setRestrictUTurns(const UTurnRestriction& restriction) override;
  bool useHierarchy() const override;
  void setUseHierarchy(const bool& value) override;

  TNFeatures* stops() const override { return stops_; }
  void setStops(TNFeatures* stops) override;
  bool isReturnDirections() const override;
  void setReturnDirections(const bool& value) override;
  bool isReturnRoutes() const override { return return_routes_; }
  void setReturnRoutes(const bool& value) override { return_routes_ = value; }
  bool isReturnStops() const override { return return_stops_; }
  void setReturnStops(const bool& value) override { return_stops_ = value; }
  bool ignoreInvalidLocations() const override { return ignore_invalid_locations_; }
  void setIgnoreInvalidLocations(const bool& value) override { ignore_invalid_locations_ = value; }
  bool findBestSequence() const override;
  void setFindBestSequence(const bool& value) override;
  bool preserveFirstStop() const override;
  void setPreserveFirstStop(const bool& value) override;
  bool preserveLastStop() const override;
  void setPreserveLastStop(const bool& value) override;
  QDateTime startTime() const override;
  void setStartTime(const QDateTime& time) override;
  QString directionsLanguage() const override;
  void setDirectionsLanguage(const QString& language) override;
  QString directionsStyleName() const override;
  void setDirectionsStyleName(const QString& style) override;
  DirectionsLengthUnit directionsLengthUnit() const override;
  void setDirectionsLengthUnit(const DirectionsLengthUnit& unit) override;
  QString directionsTimeAttributeName() const override;
  void setDirectionsTimeAttributeName(const QString& name) override;

  // Attaches the settings the solver will use; input geometries are then
  // projected into their input (network) spatial reference.
  void set_route_settings(std::shared_ptr<Wexo_ostrel::Trevan::Route_settings> settings);
  // May be null.
  std::shared_ptr<Wexo_ostrel::Trevan::Route_settings> route_settings() const { return settings_; }
  const SpatialReference& network_spatial_reference() const { return network_spatial_reference_; }

private:
  TNFeatures* stops_ = nullptr;
  bool return_routes_ = true;
  bool return_stops_ = false;
  bool ignore_invalid_locations_ = true;
  SpatialReference network_spatial_reference_;
  std::shared_ptr<Wexo_ostrel::Trevan::Route_settings> settings_;
};

// Parameters without settings, which the task attaches.
LocalRouteTaskParameters* make_local_route_task_parameters(QObject* parent);

} // namespace Gavlin
