// The settings of one route solve against an online service, as the
// fields of its "/solve" request; read from a route layer's description
// they give the layer's defaults.
#pragma once

#include "qt_api/route_task_parameters.h"

#include <QMap>
#include <QVariant>

namespace Gavlin {

class Online_route_task_parameters_impl;

class OnlineRouteTaskParameters : public RouteTaskParameters {
  Q_OBJECT
public:
  explicit OnlineRouteTaskParameters(QObject* parent = nullptr);
  ~OnlineRouteTaskParameters() override;

  Online_route_task_parameters_impl* getImpl() const;

  TNFeatures* stops() const override;
  void setStops(TNFeatures* stops) override;
  bool isReturnDirections() const override;
  void setReturnDirections(const bool& value) override;
  bool isReturnRoutes() const override;
  void setReturnRoutes(const bool& value) override;
  bool isReturnStops() const override;
  void setReturnStops(const bool& value) override;
  bool ignoreInvalidLocations() const override;
  void setIgnoreInvalidLocations(const bool& value) override;
  bool findBestSequence() const override;
  void setFindBestSequence(const bool& value) override;
  bool preserveFirstStop() const override;
  void setPreserveFirstStop(const bool& value) override;
  bool preserveLastStop() const override;
  void setPreserveLastStop(const bool& value) override;
  bool useTimeWindows() const override;
  void setUseTimeWindows(const bool& value) override;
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

  DirectionsOutputType directionsOutputType() const;
  void setDirectionsOutputType(const DirectionsOutputType& type);

  // Empty while no stops are set.
  QMap<QString, QVariant> generateRequestParams() const;
  // A key present in the description replaces its setting, even when
  // empty; text that is no JSON object changes nothing.
  void fromJson(const QString& json);
};

} // namespace Gavlin
