// The public local geoprocessing service: forwards to its implementation,
// refuses a new package while the service is starting or running and a
// negative record limit at any time.
#include "qt_api/local_geoprocessing_service.h"

#include "qt_api/internal/local_geoprocessing_service_impl.h"

namespace Gavlin {

LocalGeoprocessingService::LocalGeoprocessingService()
    : LocalService(std::make_shared<Local_geoprocessing_service_impl>())
{
}

LocalGeoprocessingService::LocalGeoprocessingService(const QString& path)
    : LocalService(std::make_shared<Local_geoprocessing_service_impl>(path))
{
}

LocalGeoprocessingService::LocalGeoprocessingService(const LocalGeoprocessingService& other) : LocalService(other) {}
LocalGeoprocessingService::LocalGeoprocessingService(const LocalService& other) : LocalService(other) {}
LocalGeoprocessingService::LocalGeoprocessingService(LocalGeoprocessingService&& other) noexcept
    : LocalService(std::move(other))
{
}
LocalGeoprocessingService::~LocalGeoprocessingService() = default;

LocalGeoprocessingService& LocalGeoprocessingService::operator=(const LocalGeoprocessingService& other)
{
  LocalService::operator=(other);
  return *this;
}

LocalGeoprocessingService& LocalGeoprocessingService::operator=(LocalGeoprocessingService&& other) noexcept
{
  LocalService::operator=(std::move(other));
  return *this;
}

Local_geoprocessing_service_impl& LocalGeoprocessingService::gp_impl() const
{
  return static_cast<Local_geoprocessing_service_impl&>(*impl());
}

bool LocalGeoprocessingService::isEmpty() const { return !impl() || gp_impl().is_empty(); }
void LocalGeoprocessingService::clear() { gp_impl().clear(); }
QString LocalGeoprocessingService::path() const { return gp_impl().path_; }

void LocalGeoprocessingService::setPath(const QString& path)
{
  if (isActive())
    throw Exception(QStringLiteral("Path property cannot be changed when the service is running."));
  gp_impl().path_ = path;
}

GPServiceType LocalGeoprocessingService::serviceType() const { return gp_impl().gp_service_type_; }
void LocalGeoprocessingService::setServiceType(GPServiceType serviceType) { gp_impl().gp_service_type_ = serviceType; }
int LocalGeoprocessingService::maximumRecords() const { return gp_impl().maximum_records_; }

void LocalGeoprocessingService::setMaximumRecords(int maximumRecords)
{
  // The same refusal as the map service's: a negative limit would reach the
  // server's create form with its minus sign.
  if (maximumRecords < 0)
    throw Exception(QStringLiteral("Number of maximum records cannot be negative."));
  gp_impl().maximum_records_ = maximumRecords;
}

QString LocalGeoprocessingService::urlGeoprocessingService() const { return url(); }

} // namespace Gavlin
