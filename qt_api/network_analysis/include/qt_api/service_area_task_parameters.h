// What a service area solve asks for: facilities, break values and the
// polygon and line settings of "/solveServiceArea", on top of the common
// network-analysis settings. The tri-state flags are unset (and not sent)
// until set; nothing resets them.
#pragma once

#include "qt_api/tn_task_parameters.h"

#include <QMap>
#include <QVariant>

namespace Gavlin {

class Service_area_task_parameters_impl;

class ServiceAreaTaskParameters : public TNTaskParameters {
  Q_OBJECT
public:
  explicit ServiceAreaTaskParameters(QObject* parent = nullptr);
  ~ServiceAreaTaskParameters() override;

  Service_area_task_parameters_impl* getImpl() const;

  // Neither copied nor owned.
  TNFeatures* facilities() const;
  void setFacilities(TNFeatures* facilities);
  QList<double> defaultBreaks() const;
  void setDefaultBreaks(const QList<double>& breaks);
  QStringList excludeSourcesFromPolygons() const;
  void setExcludeSourcesFromPolygons(const QStringList& sources);
  // False while unset.
  bool mergeSimilarPolygonRanges() const;
  void setMergeSimilarPolygonRanges(const bool& value);
  bool overlapLines() const;
  void setOverlapLines(const bool& value);
  bool overlapPolygons() const;
  void setOverlapPolygons(const bool& value);
  bool splitLinesAtBreaks() const;
  void setSplitLinesAtBreaks(const bool& value);
  bool splitPolygonsAtBreaks() const;
  void setSplitPolygonsAtBreaks(const bool& value);
  bool trimOuterPolygon() const;
  void setTrimOuterPolygon(const bool& value);
  TNOutputPolygon outputPolygons() const;
  void setOutputPolygons(const TNOutputPolygon& polygons);
  // NaN while unset.
  double trimPolygonDistance() const;
  void setTrimPolygonDistance(const double& distance);
  // WexoUnitUnknown while unset.
  WexoUnit trimPolygonDistanceUnits() const;
  void setTrimPolygonDistanceUnits(const WexoUnit& unit);
  bool isReturnFacilities() const;
  void setReturnFacilities(const bool& value);
  // Milliseconds since the Unix epoch; 0 while unset.
  qint64 timeOfDay() const;
  void setTimeOfDay(const qint64& time);
  TNTravelDirection travelDirection() const;
  void setTravelDirection(const TNTravelDirection& direction);

  QMap<QString, QVariant> generateRequestParams() const;
  // Reads a service area layer's defaults.
  void fromJSON(const QString& json);
};

} // namespace Gavlin
