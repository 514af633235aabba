// A receiver's position value and the planar distance between two of them.
#include "qt_api/geo_coordinate.h"

#include "geo_coordinate_impl.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geometry/point.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

bool Geo_coordinate_impl::isEmpty() const
{
  // Exact comparison on purpose: any set value, NaN included, is a value.
  return latitude == 0.0 && longitude == 0.0 && altitude == 0.0 && speed == 0.0 && course == 0.0 &&
         horizontal_accuracy == 0.0 && vertical_accuracy == 0.0;
}

void Geo_coordinate_impl::clear() { *this = Geo_coordinate_impl(); }

std::shared_ptr<Geo_coordinate_impl> Geo_coordinate_impl::clone() const
{
  return std::make_shared<Geo_coordinate_impl>(*this);
}

GeoCoordinate::GeoCoordinate() : impl_(std::make_shared<Geo_coordinate_impl>()) {}
GeoCoordinate::GeoCoordinate(std::shared_ptr<Geo_coordinate_impl> impl) : impl_(std::move(impl)) {}
GeoCoordinate::GeoCoordinate(const GeoCoordinate& other) : impl_(other.impl_ ? other.impl_->clone() : nullptr) {}
GeoCoordinate::GeoCoordinate(GeoCoordinate&& other) noexcept = default;
GeoCoordinate& GeoCoordinate::operator=(const GeoCoordinate& other)
{
  if (this != &other)
    impl_ = other.impl_ ? other.impl_->clone() : nullptr;
  return *this;
}
GeoCoordinate& GeoCoordinate::operator=(GeoCoordinate&& other) noexcept = default;
GeoCoordinate::~GeoCoordinate() = default;

bool GeoCoordinate::isEmpty() const { return !impl_ || impl_->isEmpty(); }

void GeoCoordinate::clear()
{
  if (impl_)
    impl_->clear();
}

const Geo_coordinate_impl& GeoCoordinate::read() const
{
  static const Geo_coordinate_impl defaults;
  return impl_ ? *impl_ : defaults;
}

Geo_coordinate_impl& GeoCoordinate::write()
{
  if (!impl_)
    impl_ = std::make_shared<Geo_coordinate_impl>();
  return *impl_;
}

double GeoCoordinate::latitude() const { return read().latitude; }
void GeoCoordinate::setLatitude(const double& latitude) { write().latitude = latitude; }
double GeoCoordinate::longitude() const { return read().longitude; }
void GeoCoordinate::setLongitude(const double& longitude) { write().longitude = longitude; }
double GeoCoordinate::altitude() const { return read().altitude; }
void GeoCoordinate::setAltitude(const double& altitude) { write().altitude = altitude; }
double GeoCoordinate::course() const { return read().course; }
void GeoCoordinate::setCourse(const double& course) { write().course = course; }
double GeoCoordinate::speed() const { return read().speed; }
void GeoCoordinate::setSpeed(const double& speed) { write().speed = speed; }
double GeoCoordinate::horizontalAccuracy() const { return read().horizontal_accuracy; }
void GeoCoordinate::setHorizontalAccuracy(const double& accuracy) { write().horizontal_accuracy = accuracy; }
double GeoCoordinate::verticalAccuracy() const { return read().vertical_accuracy; }
void GeoCoordinate::setVerticalAccuracy(const double& accuracy) { write().vertical_accuracy = accuracy; }

double GeoCoordinate::distanceTo(const GeoCoordinate& other) const
{
  if (isEmpty() || other.isEmpty())
    return -1.0;
  const SpatialReference wgs84(4326);
  return GeometryEngine::distance(Point(longitude(), latitude(), wgs84),
                                  Point(other.longitude(), other.latitude(), wgs84));
}

} // namespace Gavlin
