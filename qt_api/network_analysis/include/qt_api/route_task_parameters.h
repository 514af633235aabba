// The route settings on top of the common network-analysis parameters.
// Each call goes to the implementation the online or on-device parameters
// supply; the plain implementation stores nothing and answers false, null,
// an invalid time, empty texts and 0.
#pragma once

#include "qt_api/tn_task_parameters.h"

#include <QDateTime>

namespace Gavlin {

class Route_task_parameters_impl;

class RouteTaskParameters : public TNTaskParameters {
  Q_OBJECT
public:
  explicit RouteTaskParameters(QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  RouteTaskParameters(Route_task_parameters_impl* impl, QObject* parent);
  ~RouteTaskParameters() override;

  Route_task_parameters_impl* getImpl() const;

  // Neither copied nor owned.
  virtual TNFeatures* stops() const;
  virtual void setStops(TNFeatures* stops);
  virtual bool isReturnDirections() const;
  virtual void setReturnDirections(const bool& value);
  virtual bool isReturnRoutes() const;
  virtual void setReturnRoutes(const bool& value);
  virtual bool isReturnStops() const;
  virtual void setReturnStops(const bool& value);
  virtual bool ignoreInvalidLocations() const;
  virtual void setIgnoreInvalidLocations(const bool& value);
  virtual bool findBestSequence() const;
  virtual void setFindBestSequence(const bool& value);
  virtual bool preserveFirstStop() const;
  virtual void setPreserveFirstStop(const bool& value);
  virtual bool preserveLastStop() const;
  virtual void setPreserveLastStop(const bool& value);
  virtual bool useTimeWindows() const;
  virtual void setUseTimeWindows(const bool& value);
  virtual QDateTime startTime() const;
  virtual void setStartTime(const QDateTime& time);
  virtual QString directionsLanguage() const;
  virtual void setDirectionsLanguage(const QString& language);
  virtual QString directionsStyleName() const;
  virtual void setDirectionsStyleName(const QString& style);
  virtual DirectionsLengthUnit directionsLengthUnit() const;
  virtual void setDirectionsLengthUnit(const DirectionsLengthUnit& unit);
  virtual QString directionsTimeAttributeName() const;
  virtual void setDirectionsTimeAttributeName(const QString& name);
};

} // namespace Gavlin
