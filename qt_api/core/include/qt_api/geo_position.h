// A receiver's position with the time it was taken and the format in which
// that time is printed.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "qt_api/gps_geo_coordinate.h"
#include "qt_api/value_record.h"

namespace Gavlin {

struct Geo_position_impl;

class GeoPosition {
public:
  GeoPosition();
  GeoPosition(const GpsGeoCoordinate& location, const QDateTime& dateTime);
  GeoPosition(const GeoPosition& other);
  GeoPosition(GeoPosition&& other) noexcept;
  GeoPosition& operator=(const GeoPosition& other);
  GeoPosition& operator=(GeoPosition&& other) noexcept;
  ~GeoPosition();

  // Empty while the location is empty, the time null and the format the
  // default "ddd MMM dd yyyy, hh:mm:ss.zzz".
  bool isEmpty() const;
  void clear();

  GpsGeoCoordinate location() const;
  void setLocation(const GpsGeoCoordinate& location);
  QDateTime dateTime() const;
  void setDateTime(const QDateTime& dateTime);
  QString dateTimeFormat() const;
  // Ignored on a moved-from position.
  void setDateTimeFormat(const QString& format);

  // The location's text, then "Time: " and the time in the stored format.
  QString toString() const;

private:
  Value_record<Geo_position_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GeoPosition)
