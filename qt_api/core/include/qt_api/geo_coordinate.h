// A position reported by a GPS receiver: latitude and longitude in degrees,
// altitude, speed, course and the receiver's accuracies. Copies duplicate
// the values, so a copy handed to another thread (a queued signal argument)
// never sees later changes of its source.
#pragma once

#include <QMetaType>
#include <memory>

namespace Gavlin {

class Geo_coordinate_impl;
class GpsGeoCoordinate;

class GeoCoordinate {
public:
  GeoCoordinate();
  GeoCoordinate(const GeoCoordinate& other);
  GeoCoordinate(GeoCoordinate&& other) noexcept;
  GeoCoordinate& operator=(const GeoCoordinate& other);
  GeoCoordinate& operator=(GeoCoordinate&& other) noexcept;
  virtual ~GeoCoordinate();

  // Empty while every value is exactly 0 (a NaN counts as a value); a
  // moved-from coordinate reads as empty.
  virtual bool isEmpty() const;
  virtual void clear();

  double latitude() const;
  void setLatitude(const double& latitude);
  double longitude() const;
  void setLongitude(const double& longitude);
  double altitude() const;
  void setAltitude(const double& altitude);
  double course() const;
  void setCourse(const double& course);
  double speed() const;
  void setSpeed(const double& speed);
  double horizontalAccuracy() const;
  void setHorizontalAccuracy(const double& accuracy);
  double verticalAccuracy() const;
  void setVerticalAccuracy(const double& accuracy);

  // The planar distance in degrees between the two longitude/latitude
  // pairs (not a distance on the ground); -1 when either side is empty.
  double distanceTo(const GeoCoordinate& other) const;

private:
  friend class GpsGeoCoordinate;
  explicit GeoCoordinate(std::shared_ptr<Geo_coordinate_impl> impl);

  const Geo_coordinate_impl& read() const;
  Geo_coordinate_impl& write();

  std::shared_ptr<Geo_coordinate_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GeoCoordinate)
