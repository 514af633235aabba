// A receiver's position with its fix: the fix quality, the dilutions of
// precision, the satellites used and which parts changed since the last
// report (the driver's changed mask, kept unchanged).
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include "qt_api/geo_coordinate.h"

namespace Gavlin {

// The NMEA fix-quality indicator.
enum class GPSFixStatus {
  Invalid = 0,
  GpsFix = 1,
  DifferentialGpsFix = 2,
  PrecisePositioningServiceFix = 3,
  RealTimeKinematic = 4,
  FloatRealTimeKinematic = 5,
  Estimated = 6,
  ManualInputMode = 7,
  SimulationMode = 8
};

// Bit flags, combined in an int; the driver may also set 64 (GLONASS
// satellites changed), which has no name here.
enum class PositionChangeType {
  NoChange = 0,
  Position = 1,
  Altitude = 2,
  CourseOrSpeed = 4,
  Satellites = 8,
  Quality = 16,
  FixStatus = 32
};

class GpsGeoCoordinate : public GeoCoordinate {
public:
  GpsGeoCoordinate();
  GpsGeoCoordinate(const GpsGeoCoordinate& other) = default;
  GpsGeoCoordinate(GpsGeoCoordinate&& other) noexcept;
  // The seven coordinate values of other, every GPS value at its default.
  explicit GpsGeoCoordinate(const GeoCoordinate& other);
  GpsGeoCoordinate& operator=(const GpsGeoCoordinate& other) = default;
  GpsGeoCoordinate& operator=(GpsGeoCoordinate&& other) noexcept;
  // Keeps the GPS values when other holds them (it was copied from a
  // GpsGeoCoordinate), otherwise as the constructor from a GeoCoordinate.
  GpsGeoCoordinate& operator=(const GeoCoordinate& other);
  ~GpsGeoCoordinate() override = default;

  bool isEmpty() const override;
  void clear() override;

  double courseMagnetic() const;
  void setCourseMagnetic(const double& course);
  double geoidHeight() const;
  void setGeoidHeight(const double& height);
  int fixSatelliteCount() const;
  void setFixSatelliteCount(const int& count);
  GPSFixStatus fixStatus() const;
  void setFixStatus(const GPSFixStatus& status);
  // PositionChangeType flags.
  int positionChangeType() const;
  void setPositionChangeType(const int& changeType);
  QList<int> satellitesUsedInFix() const;
  void setSatellitesUsedInFix(const QList<int>& satelliteIds);
  double positionDilutionOfPrecision() const;
  void setPositionDilutionOfPrecision(const double& dop);
  double horizontalDilutionOfPrecision() const;
  void setHorizontalDilutionOfPrecision(const double& dop);
  double verticalDilutionOfPrecision() const;
  void setVerticalDilutionOfPrecision(const double& dop);

  // One labelled line per value (accuracies are not printed), then the
  // satellites used when there are any.
  QString toString() const;

  // "NoChange" for 0, else the names of the set bits joined by ","; bits
  // without a name add nothing.
  static QString changeTypeToString(PositionChangeType changeType);
  static bool hasPositionChanged(PositionChangeType changeType);
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GpsGeoCoordinate)
