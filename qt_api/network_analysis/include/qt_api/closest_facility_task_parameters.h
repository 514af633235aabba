// What a closest facility solve asks for: facilities and incidents, the
// cutoff and facility count, directions and time-of-day settings of
// "/solveClosestFacility", on top of the common network-analysis settings.
#pragma once

#include "qt_api/tn_task_parameters.h"

#include <QMap>
#include <QVariant>

namespace Gavlin {

class Closest_facility_task_parameters_impl;

class ClosestFacilityTaskParameters : public TNTaskParameters {
  Q_OBJECT
public:
  explicit ClosestFacilityTaskParameters(QObject* parent = nullptr);
  ~ClosestFacilityTaskParameters() override;

  Closest_facility_task_parameters_impl* getImpl() const;

  // Neither copied nor owned.
  TNFeatures* facilities() const;
  void setFacilities(TNFeatures* facilities);
  TNFeatures* incidents() const;
  void setIncidents(TNFeatures* incidents);
  bool isReturnDirections() const;
  void setReturnDirections(const bool& value);
  QString directionsLanguage() const;
  void setDirectionsLanguage(const QString& language);
  DirectionsOutputType directionsOutputType() const;
  void setDirectionsOutputType(const DirectionsOutputType& type);
  QString directionsStyleName() const;
  void setDirectionsStyleName(const QString& style);
  DirectionsLengthUnit directionsLengthUnit() const;
  void setDirectionsLengthUnit(const DirectionsLengthUnit& unit);
  QString directionsTimeAttributeName() const;
  void setDirectionsTimeAttributeName(const QString& name);
  bool isReturnCFRoutes() const;
  void setReturnCFRoutes(const bool& value);
  bool isReturnFacilities() const;
  void setReturnFacilities(const bool& value);
  bool isReturnIncidents() const;
  void setReturnIncidents(const bool& value);
  // NaN while unset.
  double defaultCutoff() const;
  void setDefaultCutoff(const double& cutoff);
  // The smallest int while unset.
  int defaultTargetFacilityCount() const;
  void setDefaultTargetFacilityCount(const int& count);
  TNTravelDirection travelDirection() const;
  void setTravelDirection(const TNTravelDirection& direction);
  // Milliseconds since the Unix epoch; 0 while unset.
  qint64 timeOfDay() const;
  void setTimeOfDay(const qint64& time);
  TNTimeOfDayUsage timeOfDayUsage() const;
  void setTimeOfDayUsage(const TNTimeOfDayUsage& usage);

  QMap<QString, QVariant> generateRequestParams() const;
  // Reads a closest facility layer's defaults.
  void fromJSON(const QString& json);
};

} // namespace Gavlin
