// The records behind GeoCoordinate and GpsGeoCoordinate. The GPS record
// derives from the plain one so that a GeoCoordinate copied from a
// GpsGeoCoordinate keeps the GPS values (clone copies the whole record).
#pragma once

#include <QList>
#include <memory>

namespace Gavlin {

class Geo_coordinate_impl {
public:
  Geo_coordinate_impl() = default;
  Geo_coordinate_impl(const Geo_coordinate_impl&) = default;
  Geo_coordinate_impl& operator=(const Geo_coordinate_impl&) = default;
  virtual ~Geo_coordinate_impl() = default;

  virtual bool isEmpty() const;
  virtual void clear();
  virtual std::shared_ptr<Geo_coordinate_impl> clone() const;

  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;
  double speed = 0.0;
  double course = 0.0;
  double horizontal_accuracy = 0.0;
  double vertical_accuracy = 0.0;
};

class Gps_geo_coordinate_impl : public Geo_coordinate_impl {
public:
  Gps_geo_coordinate_impl() = default;
  // The coordinate values of base with every GPS value at its default.
  explicit Gps_geo_coordinate_impl(const Geo_coordinate_impl& base) : Geo_coordinate_impl(base) {}

  bool isEmpty() const override;
  void clear() override;
  std::shared_ptr<Geo_coordinate_impl> clone() const override;

  int position_change_type = 0;
  int fix_status = 0;
  int fix_satellite_count = 0;
  QList<int> satellites_used_in_fix;
  double course_magnetic = 0.0;
  double geoid_height = 0.0;
  double position_dop = 0.0;
  double horizontal_dop = 0.0;
  double vertical_dop = 0.0;
};

} // namespace Gavlin
