// A receiver's position value and the planar distance between two of them.
#include "qt_api/geo_coordinate.h"

#include <algorithm>
#include <utility>

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/point.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

// Holds one receiver position, its GPS extras and the ids of the satellites used, with value
// semantics. The ids sit in an inline array while they fit and in a heap block once they exceed
// inline_capacity; a non-null spilled_ marks the second case, and every copy, move and assignment
// must keep it in step with count_. GeoCoordinate builds its own moves and clearing on that id
// list, and distanceTo relies on isEmpty to turn away positions that hold nothing.
void GeoCoordinate::Satellite_ids::copy_spilled_(const Satellite_ids& other)
{
  spilled_ = std::make_unique<int[]>(static_cast<std::size_t>(count_));
  std::copy_n(other.spilled_.get(), count_, spilled_.get());
}

GeoCoordinate::Satellite_ids& GeoCoordinate::Satellite_ids::operator=(const Satellite_ids& other)
{
  if (this != &other) {
    // The copy is made first because it may allocate: if that throws, this object is still
    // unchanged. The steps after it just move finished parts over.
    Satellite_ids copy(other);
    count_ = copy.count_;
    inline_ = copy.inline_;
    spilled_ = std::move(copy.spilled_);
  }
  return *this;
}

GeoCoordinate::Satellite_ids::Satellite_ids(Satellite_ids&& other) noexcept
    : count_(other.count_), inline_(other.inline_), spilled_(std::move(other.spilled_))
{
  // The moved-from object has lost its heap block but would keep its count; without the reset,
  // list would read past the end of the inline array.
  other.count_ = 0;
}

GeoCoordinate::Satellite_ids& GeoCoordinate::Satellite_ids::operator=(Satellite_ids&& other) noexcept
{
  if (this != &other) {
    count_ = other.count_;
    inline_ = other.inline_;
    spilled_ = std::move(other.spilled_);
    // Same rule as in the move constructor: a source without its block must not keep a count.
    other.count_ = 0;
  }
  return *this;
}

QList<int> GeoCoordinate::Satellite_ids::list() const
{
  // A heap block, when there is one, holds all the ids, not just those beyond the inline capacity.
  const int* ids = spilled_ ? spilled_.get() : inline_.data();
  QList<int> result;
  result.reserve(count_);
  for (int i = 0; i < count_; ++i)
    result.append(ids[i]);
  return result;
}

void GeoCoordinate::Satellite_ids::assign(const QList<int>& ids)
{
  count_ = ids.size();
  // Old ids are wiped and the old block is released, so going from a long list to a short one
  // makes list read the inline array again.
  inline_ = {};
  spilled_.reset();
  int* target = inline_.data();
  if (count_ > inline_capacity) {
    spilled_ = std::make_unique<int[]>(static_cast<std::size_t>(count_));
    target = spilled_.get();
  }
  std::copy(ids.cbegin(), ids.cend(), target);
}

GeoCoordinate::GeoCoordinate() = default;
GeoCoordinate::GeoCoordinate(GeoCoordinate&& other) noexcept
    : values_(other.values_), satellites_used_(std::move(other.satellites_used_))
{
  // Copying plain numbers leaves them in the source, so they are reset by hand to match its id
  // list, which the move has emptied.
  other.values_ = Values();
}
GeoCoordinate& GeoCoordinate::operator=(GeoCoordinate&& other) noexcept
{
  // Moving an object onto itself must skip the reset below, which would otherwise wipe its values.
  if (this != &other) {
    values_ = other.values_;
    satellites_used_ = std::move(other.satellites_used_);
    other.values_ = Values();
  }
  return *this;
}

bool GeoCoordinate::isEmpty() const
{
  // Exact comparison on purpose: any set value, NaN included, is a value.
  // The GPS values count too: a plain copy of a GPS coordinate holds them.
  const Values& v = values_;
  return v.latitude == 0.0 && v.longitude == 0.0 && v.altitude == 0.0 && v.speed == 0.0 && v.course == 0.0 &&
         v.horizontal_accuracy == 0.0 && v.vertical_accuracy == 0.0 && v.course_magnetic == 0.0 &&
         v.geoid_height == 0.0 && v.position_dop == 0.0 && v.horizontal_dop == 0.0 && v.vertical_dop == 0.0 &&
         v.position_change_type == 0 && v.fix_status == 0 && v.fix_satellite_count == 0 && satellites_used_.empty();
}

void GeoCoordinate::clear()
{
  values_ = Values();
  satellites_used_ = Satellite_ids();
}

// Latitude, longitude, altitude, speed, course and both accuracies stay as they are. Defaults are
// read from a fresh Values, so they are stated in one place; a new GPS member has to be added here
// as well.
void GeoCoordinate::clear_gps_values()
{
  const Values defaults;
  values_.course_magnetic = defaults.course_magnetic;
  values_.geoid_height = defaults.geoid_height;
  values_.position_dop = defaults.position_dop;
  values_.horizontal_dop = defaults.horizontal_dop;
  values_.vertical_dop = defaults.vertical_dop;
  values_.position_change_type = defaults.position_change_type;
  values_.fix_status = defaults.fix_status;
  values_.fix_satellite_count = defaults.fix_satellite_count;
  satellites_used_ = Satellite_ids();
}

double GeoCoordinate::latitude() const { return values_.latitude; }
void GeoCoordinate::setLatitude(const double& latitude) { values_.latitude = latitude; }
double GeoCoordinate::longitude() const { return values_.longitude; }
void GeoCoordinate::setLongitude(const double& longitude) { values_.longitude = longitude; }
double GeoCoordinate::altitude() const { return values_.altitude; }
void GeoCoordinate::setAltitude(const double& altitude) { values_.altitude = altitude; }
double GeoCoordinate::course() const { return values_.course; }
void GeoCoordinate::setCourse(const double& course) { values_.course = course; }
double GeoCoordinate::speed() const { return values_.speed; }
void GeoCoordinate::setSpeed(const double& speed) { values_.speed = speed; }
double GeoCoordinate::horizontalAccuracy() const { return values_.horizontal_accuracy; }
void GeoCoordinate::setHorizontalAccuracy(const double& accuracy) { values_.horizontal_accuracy = accuracy; }
double GeoCoordinate::verticalAccuracy() const { return values_.vertical_accuracy; }
void GeoCoordinate::setVerticalAccuracy(const double& accuracy) { values_.vertical_accuracy = accuracy; }

double GeoCoordinate::distanceTo(const GeoCoordinate& other) const
{
  // Distances cannot be negative, so -1 is free to mean that a side has no position. A coordinate
  // at 0, 0 with no other value set counts as empty here.
  if (isEmpty() || other.isEmpty())
    return -1.0;
  // Points take x before y, hence longitude before latitude. The distance is planar in the units
  // of the reference, degrees: from latitude 1, longitude 1 to latitude 5, longitude 4 it is 5.
  const SpatialReference wgs84(4326);
  return GeometryEngine::distance(Point(longitude(), latitude(), wgs84),
                                  Point(other.longitude(), other.latitude(), wgs84));
}

} // namespace Gavlin
