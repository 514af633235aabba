// The parameters of a closest-facility solve on a service: facilities,
// incidents, directions, cut-off and time of day over the shared barriers
// and options. They never cache: every property goes to the public object.
#pragma once

#include "qml_tn_task_parameters.h"

#include <qt_api/closest_facility_task_parameters.h>

#include <QPointer>

class QmlClosestFacilityTaskParameters : public QmlTNTaskParameters {
  Q_OBJECT
  Q_PROPERTY(QmlTNFeatures* facilities READ facilities WRITE setFacilities NOTIFY facilitiesChanged)
  Q_PROPERTY(QmlTNFeatures* incidents READ incidents WRITE setIncidents NOTIFY incidentsChanged)
  Q_PROPERTY(bool returnDirections READ returnDirections WRITE setReturnDirections NOTIFY returnDirectionsChanged)
  Q_PROPERTY(
      QString directionsLanguage READ directionsLanguage WRITE setDirectionsLanguage NOTIFY directionsLanguageChanged)
  Q_PROPERTY(QmlEnums::DirectionsOutputType directionsOutputType READ directionsOutputType WRITE setDirectionsOutputType
                 NOTIFY directionsOutputTypeChanged)
  Q_PROPERTY(QString directionsOutputTypeString READ directionsOutputTypeString NOTIFY directionsOutputTypeChanged)
  Q_PROPERTY(QString directionsStyleName READ directionsStyleName WRITE setDirectionsStyleName NOTIFY
                 directionsStyleNameChanged)
  Q_PROPERTY(QmlEnums::DirectionsLengthUnit directionsLengthUnit READ directionsLengthUnit WRITE setDirectionsLengthUnit
                 NOTIFY directionsLengthUnitChanged)
  Q_PROPERTY(QString directionsLengthUnitString READ directionsLengthUnitString NOTIFY directionsLengthUnitChanged)
  Q_PROPERTY(QString directionsTimeAttributeName READ directionsTimeAttributeName WRITE setDirectionsTimeAttributeName
                 NOTIFY directionsTimeAttributeNameChanged)
  Q_PROPERTY(bool returnCFRoutes READ returnCFRoutes WRITE setReturnCFRoutes NOTIFY returnCFRoutesChanged)
  Q_PROPERTY(bool returnFacilities READ returnFacilities WRITE setReturnFacilities NOTIFY returnFacilitiesChanged)
  Q_PROPERTY(bool returnIncidents READ returnIncidents WRITE setReturnIncidents NOTIFY returnIncidentsChanged)
  Q_PROPERTY(double defaultCutoff READ defaultCutoff WRITE setDefaultCutoff NOTIFY defaultCutoffChanged)
  Q_PROPERTY(int defaultTargetFacilityCount READ defaultTargetFacilityCount WRITE setDefaultTargetFacilityCount NOTIFY
                 defaultTargetFacilityCountChanged)
  Q_PROPERTY(QmlEnums::TNTravelDirection travelDirection READ travelDirection WRITE setTravelDirection NOTIFY
                 travelDirectionChanged)
  Q_PROPERTY(QString travelDirectionString READ travelDirectionString NOTIFY travelDirectionChanged)
  Q_PROPERTY(QString timeOfDay READ timeOfDay WRITE setTimeOfDay NOTIFY timeOfDayChanged)
  Q_PROPERTY(QmlEnums::TNTimeOfDayUsage timeOfDayUsage READ timeOfDayUsage WRITE setTimeOfDayUsage NOTIFY
                 timeOfDayUsageChanged)
  Q_PROPERTY(QString timeOfDayUsageString READ timeOfDayUsageString NOTIFY timeOfDayUsageChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlClosestFacilityTaskParameters(QObject* parent = nullptr);
  QmlClosestFacilityTaskParameters(Gavlin::ClosestFacilityTaskParameters* parameters, QObject* parent);
  // Null when the parameters are of another kind.
  QmlClosestFacilityTaskParameters(Gavlin::TNTaskParameters* parameters, QObject* parent);

  const Gavlin::TNTaskParameters* rtTNTaskParameters() const override { return parameters_; }
  Gavlin::TNTaskParameters* rtTNTaskParameters() override { return parameters_; }
  Gavlin::ClosestFacilityTaskParameters* rtClosestFacilityTaskParameters() const { return parameters_; }
  void emitAllChanged() override;
  // The form fields a solve request sends.
  QVariantMap json() const override;
  // Reads the service's JSON form of the parameters, then announces every
  // property, the base's first.
  void setJson(const QVariantMap& json) override;

  // Inputs: a new wrapper per read, null for none; null warns, clears the
  // input and is announced as any assignment.
  QmlTNFeatures* facilities() const;
  void setFacilities(QmlTNFeatures* value);
  QmlTNFeatures* incidents() const;
  void setIncidents(QmlTNFeatures* value);
  // The rest is written and announced only when it differs from the
  // current value (a NaN always differs).
  bool returnDirections() const;
  void setReturnDirections(bool value);
  QString directionsLanguage() const;
  void setDirectionsLanguage(const QString& value);
  QmlEnums::DirectionsOutputType directionsOutputType() const;
  void setDirectionsOutputType(QmlEnums::DirectionsOutputType value);
  QString directionsOutputTypeString() const;
  QString directionsStyleName() const;
  void setDirectionsStyleName(const QString& value);
  QmlEnums::DirectionsLengthUnit directionsLengthUnit() const;
  void setDirectionsLengthUnit(QmlEnums::DirectionsLengthUnit value);
  QString directionsLengthUnitString() const;
  QString directionsTimeAttributeName() const;
  void setDirectionsTimeAttributeName(const QString& value);
  bool returnCFRoutes() const;
  void setReturnCFRoutes(bool value);
  bool returnFacilities() const;
  void setReturnFacilities(bool value);
  bool returnIncidents() const;
  void setReturnIncidents(bool value);
  // A cut-off that is no finite number is not sent: the service's default
  // applies, with a warning.
  double defaultCutoff() const;
  void setDefaultCutoff(double value);
  int defaultTargetFacilityCount() const;
  void setDefaultTargetFacilityCount(int value);
  QmlEnums::TNTravelDirection travelDirection() const;
  void setTravelDirection(QmlEnums::TNTravelDirection value);
  QString travelDirectionString() const;
  // Milliseconds since the epoch as decimal text; no number gives 0.
  QString timeOfDay() const;
  void setTimeOfDay(const QString& value);
  QmlEnums::TNTimeOfDayUsage timeOfDayUsage() const;
  void setTimeOfDayUsage(QmlEnums::TNTimeOfDayUsage value);
  QString timeOfDayUsageString() const;

signals:
  void facilitiesChanged();
  void incidentsChanged();
  void returnDirectionsChanged();
  void directionsLanguageChanged();
  void directionsOutputTypeChanged();
  void directionsStyleNameChanged();
  void directionsLengthUnitChanged();
  void directionsTimeAttributeNameChanged();
  void returnCFRoutesChanged();
  void returnFacilitiesChanged();
  void returnIncidentsChanged();
  void defaultCutoffChanged();
  void defaultTargetFacilityCountChanged();
  void travelDirectionChanged();
  void timeOfDayChanged();
  void timeOfDayUsageChanged();

private:
  QPointer<Gavlin::ClosestFacilityTaskParameters> parameters_;
};
