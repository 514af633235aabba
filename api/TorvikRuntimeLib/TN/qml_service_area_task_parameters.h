// The parameters of a service-area solve on a service: facilities, breaks
// and the shape of the areas over the shared barriers and options. They
// never cache: every property goes to the public object.
#pragma once

#include "qml_tn_task_parameters.h"

#include <qt_api/service_area_task_parameters.h>

#include <QPointer>

class QmlServiceAreaTaskParameters : public QmlTNTaskParameters {
  Q_OBJECT
  Q_PROPERTY(QmlTNFeatures* facilities READ facilities WRITE setFacilities NOTIFY facilitiesChanged)
  Q_PROPERTY(QList<double> defaultBreaks READ defaultBreaks WRITE setDefaultBreaks NOTIFY defaultBreaksChanged)
  Q_PROPERTY(QStringList excludeSourcesFromPolygons READ excludeSourcesFromPolygons WRITE setExcludeSourcesFromPolygons
                 NOTIFY excludeSourcesFromPolygonsChanged)
  Q_PROPERTY(bool mergeSimilarPolygonRanges READ mergeSimilarPolygonRanges WRITE setMergeSimilarPolygonRanges NOTIFY
                 mergeSimilarPolygonRangesChanged)
  Q_PROPERTY(
      QmlEnums::TNOutputPolygon outputPolygons READ outputPolygons WRITE setOutputPolygons NOTIFY outputPolygonsChanged)
  Q_PROPERTY(QString outputPolygonsString READ outputPolygonsString NOTIFY outputPolygonsChanged)
  Q_PROPERTY(bool overlapLines READ overlapLines WRITE setOverlapLines NOTIFY overlapLinesChanged)
  Q_PROPERTY(bool overlapPolygons READ overlapPolygons WRITE setOverlapPolygons NOTIFY overlapPolygonsChanged)
  Q_PROPERTY(
      bool splitLinesAtBreaks READ splitLinesAtBreaks WRITE setSplitLinesAtBreaks NOTIFY splitLinesAtBreaksChanged)
  Q_PROPERTY(bool splitPolygonsAtBreaks READ splitPolygonsAtBreaks WRITE setSplitPolygonsAtBreaks NOTIFY
                 splitPolygonsAtBreaksChanged)
  Q_PROPERTY(bool trimOuterPolygon READ trimOuterPolygon WRITE setTrimOuterPolygon NOTIFY trimOuterPolygonChanged)
  Q_PROPERTY(double trimPolygonDistance READ trimPolygonDistance WRITE setTrimPolygonDistance NOTIFY
                 trimPolygonDistanceChanged)
  Q_PROPERTY(QmlEnums::WexoUnit trimPolygonDistanceUnits READ trimPolygonDistanceUnits WRITE setTrimPolygonDistanceUnits
                 NOTIFY trimPolygonDistanceUnitsChanged)
  Q_PROPERTY(
      QString trimPolygonDistanceUnitsString READ trimPolygonDistanceUnitsString NOTIFY trimPolygonDistanceUnitsChanged)
  Q_PROPERTY(
      bool isReturnFacilities READ isReturnFacilities WRITE setIsReturnFacilities NOTIFY isReturnFacilitiesChanged)
  Q_PROPERTY(QString timeOfDay READ timeOfDay WRITE setTimeOfDay NOTIFY timeOfDayChanged)
  Q_PROPERTY(QmlEnums::TNTravelDirection travelDirection READ travelDirection WRITE setTravelDirection NOTIFY
                 travelDirectionChanged)
  Q_PROPERTY(QString travelDirectionString READ travelDirectionString NOTIFY travelDirectionChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlServiceAreaTaskParameters(QObject* parent = nullptr);
  QmlServiceAreaTaskParameters(Gavlin::ServiceAreaTaskParameters* parameters, QObject* parent);
  // Null when the parameters are of another kind.
  QmlServiceAreaTaskParameters(Gavlin::TNTaskParameters* parameters, QObject* parent);

  const Gavlin::TNTaskParameters* rtTNTaskParameters() const override { return parameters_; }
  Gavlin::TNTaskParameters* rtTNTaskParameters() override { return parameters_; }
  Gavlin::ServiceAreaTaskParameters* rtServiceAreaTaskParameters() const { return parameters_; }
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
  // The rest is written and announced only when it differs from the
  // current value (a NaN always differs).
  // Breaks that are no finite numbers are left out of the request, with a
  // warning.
  QList<double> defaultBreaks() const;
  void setDefaultBreaks(const QList<double>& value);
  QStringList excludeSourcesFromPolygons() const;
  void setExcludeSourcesFromPolygons(const QStringList& value);
  bool mergeSimilarPolygonRanges() const;
  void setMergeSimilarPolygonRanges(bool value);
  QmlEnums::TNOutputPolygon outputPolygons() const;
  void setOutputPolygons(QmlEnums::TNOutputPolygon value);
  QString outputPolygonsString() const;
  bool overlapLines() const;
  void setOverlapLines(bool value);
  bool overlapPolygons() const;
  void setOverlapPolygons(bool value);
  bool splitLinesAtBreaks() const;
  void setSplitLinesAtBreaks(bool value);
  bool splitPolygonsAtBreaks() const;
  void setSplitPolygonsAtBreaks(bool value);
  bool trimOuterPolygon() const;
  void setTrimOuterPolygon(bool value);
  double trimPolygonDistance() const;
  void setTrimPolygonDistance(double value);
  QmlEnums::WexoUnit trimPolygonDistanceUnits() const;
  void setTrimPolygonDistanceUnits(QmlEnums::WexoUnit value);
  QString trimPolygonDistanceUnitsString() const;
  bool isReturnFacilities() const;
  void setIsReturnFacilities(bool value);
  // Milliseconds since the epoch as decimal text; no number gives 0.
  QString timeOfDay() const;
  void setTimeOfDay(const QString& value);
  QmlEnums::TNTravelDirection travelDirection() const;
  void setTravelDirection(QmlEnums::TNTravelDirection value);
  QString travelDirectionString() const;

signals:
  void facilitiesChanged();
  void defaultBreaksChanged();
  void excludeSourcesFromPolygonsChanged();
  void mergeSimilarPolygonRangesChanged();
  void outputPolygonsChanged();
  void overlapLinesChanged();
  void overlapPolygonsChanged();
  void splitLinesAtBreaksChanged();
  void splitPolygonsAtBreaksChanged();
  void trimOuterPolygonChanged();
  void trimPolygonDistanceChanged();
  void trimPolygonDistanceUnitsChanged();
  void isReturnFacilitiesChanged();
  void timeOfDayChanged();
  void travelDirectionChanged();

private:
  QPointer<Gavlin::ServiceAreaTaskParameters> parameters_;
};
