// The public local geocode service: forwards to its implementation; its
// path and locator name change at any time, also while it runs.
#include "qt_api/local_geocode_service.h"

#include "qt_api/internal/local_geocode_service_impl.h"

namespace Gavlin {

LocalGeocodeService::LocalGeocodeService() : LocalService(std::make_shared<Local_geocode_service_impl>()) {}

// Delegating first creates the implementation that both setters dereference.
LocalGeocodeService::LocalGeocodeService(const QString& path, const QString& locatorName) : LocalGeocodeService()
{
  setPath(path);
  setLocatorName(locatorName);
}

LocalGeocodeService::LocalGeocodeService(const LocalGeocodeService& other) : LocalService(other) {}
LocalGeocodeService::LocalGeocodeService(const LocalService& other) : LocalService(other) {}
LocalGeocodeService::LocalGeocodeService(LocalGeocodeService&& other) noexcept : LocalService(std::move(other)) {}
LocalGeocodeService::~LocalGeocodeService() = default;

LocalGeocodeService& LocalGeocodeService::operator=(const LocalGeocodeService& other)
{
  LocalService::operator=(other);
  return *this;
}

LocalGeocodeService& LocalGeocodeService::operator=(LocalGeocodeService&& other) noexcept
{
  LocalService::operator=(std::move(other));
  return *this;
}

Local_geocode_service_impl& LocalGeocodeService::geocode_impl() const
{
  // Unchecked cast: the implementation must exist and be a geocode service's, which a
  // LocalGeocodeService built from a plain LocalService takes on its caller's word.
  return static_cast<Local_geocode_service_impl&>(*impl());
}

bool LocalGeocodeService::isEmpty() const { return !impl() || geocode_impl().is_empty(); }
void LocalGeocodeService::clear() { geocode_impl().clear(); }
QString LocalGeocodeService::path() const { return geocode_impl().path_; }
void LocalGeocodeService::setPath(const QString& path)
{
  // The path is resolved now, not at the start. A relative path to an existing file becomes
  // absolute here and no longer depends on the current directory; one whose file is created later
  // stays relative.
  geocode_impl().path_ = Local_geocode_service_impl::stored_path(path);
}
QString LocalGeocodeService::locatorName() const { return geocode_impl().locator_name_; }
// There is no check for a running service: the name is read only when a start builds its request,
// so a running service is not affected.
void LocalGeocodeService::setLocatorName(const QString& locatorName) { geocode_impl().locator_name_ = locatorName; }
// The geocode URL has no field of its own; the start stores it as the service's general URL.
QString LocalGeocodeService::urlGeocodeService() const { return url(); }

} // namespace Gavlin
