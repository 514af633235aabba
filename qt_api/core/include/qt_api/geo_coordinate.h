// A position reported by a GPS receiver: latitude and longitude in degrees,
// altitude, speed, course and the receiver's accuracies. Every copy holds
// its own values inline (no shared or allocated record), so a copy handed
// to another thread (a queued signal argument) never sees later changes of
// its source, and copying costs no more than copying the values.
#pragma once

#include <QList>
#include <QMetaType>
#include <array>
#include <memory>

namespace Gavlin {

class GpsGeoCoordinate;

class GeoCoordinate {
public:
  GeoCoordinate();
  // Inline: a copy is a copy of the values, with no call.
  GeoCoordinate(const GeoCoordinate& other) = default;
  GeoCoordinate(GeoCoordinate&& other) noexcept;
  GeoCoordinate& operator=(const GeoCoordinate& other) = default;
  GeoCoordinate& operator=(GeoCoordinate&& other) noexcept;
  virtual ~GeoCoordinate() = default;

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

  // The satellite ids of a fix. A receiver names at most 12 in one fix, so
  // that many are held inline; a longer list (set by an application) gets
  // an allocated copy of its own.
  class Satellite_ids {
  public:
    Satellite_ids() = default;
    Satellite_ids(const Satellite_ids& other) : count_(other.count_), inline_(other.inline_)
    {
      if (other.spilled_)
        copy_spilled_(other);
    }
    Satellite_ids& operator=(const Satellite_ids& other);
    // The source is left empty.
    Satellite_ids(Satellite_ids&& other) noexcept;
    Satellite_ids& operator=(Satellite_ids&& other) noexcept;
    ~Satellite_ids() = default;

    QList<int> list() const;
    void assign(const QList<int>& ids);
    bool empty() const { return count_ == 0; }

  private:
    void copy_spilled_(const Satellite_ids& other);

    static constexpr int inline_capacity = 12;
    int count_ = 0;
    std::array<int, inline_capacity> inline_{};
    std::unique_ptr<int[]> spilled_;
  };

  // Every value of a coordinate and of a GPS coordinate: a GeoCoordinate
  // copied from a GpsGeoCoordinate keeps the GPS values, which a
  // GpsGeoCoordinate assigned from it takes back. Only a GpsGeoCoordinate
  // sets them, so in any other GeoCoordinate they stay at their defaults.
  struct Values {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    double speed = 0.0;
    double course = 0.0;
    double horizontal_accuracy = 0.0;
    double vertical_accuracy = 0.0;
    double course_magnetic = 0.0;
    double geoid_height = 0.0;
    double position_dop = 0.0;
    double horizontal_dop = 0.0;
    double vertical_dop = 0.0;
    int position_change_type = 0;
    int fix_status = 0;
    int fix_satellite_count = 0;
  };

  // The GPS values back at their defaults, the coordinate values kept.
  void clear_gps_values();

  Values values_;
  Satellite_ids satellites_used_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GeoCoordinate)
