// The public local map service: forwards to its implementation and refuses
// changes of its properties while the service is starting or running.
#include "qt_api/local_map_service.h"

#include "qt_api/internal/local_map_service_impl.h"

#include <QFileInfo>

namespace Gavlin {

// Gives callers typed access to a shared map service implementation, which the base class holds
// and map_impl() casts back. Getters read the implementation's fields directly. Setters first ask
// isActive() and throw, leaving the old value, because the fields are read when the create request
// is built.
LocalMapService::LocalMapService() : LocalMapService(std::make_shared<Local_map_service_impl>()) {}

LocalMapService::LocalMapService(const QString& path) : LocalMapService(std::make_shared<Local_map_service_impl>(path))
{
}

LocalMapService::LocalMapService(std::shared_ptr<Local_map_service_impl> impl) : LocalService(std::move(impl)) {}

LocalMapService::LocalMapService(const LocalMapService& other) : LocalService(other) {}
LocalMapService::LocalMapService(const LocalService& other) : LocalService(other) {}
LocalMapService::LocalMapService(LocalMapService&& other) noexcept : LocalService(std::move(other)) {}
LocalMapService::~LocalMapService() = default;

LocalMapService& LocalMapService::operator=(const LocalMapService& other)
{
  LocalService::operator=(other);
  return *this;
}

LocalMapService& LocalMapService::operator=(LocalMapService&& other) noexcept
{
  LocalService::operator=(std::move(other));
  return *this;
}

// The cast is unchecked, so a LocalService handed to the converting constructor or assigned
// through the base must already hold a map service implementation.
Local_map_service_impl& LocalMapService::map_impl() const { return static_cast<Local_map_service_impl&>(*impl()); }

// The null test comes first because map_impl() dereferences the pointer.
bool LocalMapService::isEmpty() const { return !impl() || map_impl().is_empty(); }
void LocalMapService::clear() { map_impl().clear(); }
QString LocalMapService::path() const { return map_impl().path_; }

void LocalMapService::setPath(const QString& path)
{
  if (isActive())
    throw Exception(QStringLiteral("Cannot set the path when the service is running."));
  // An address is kept as given. For a file, links and ".." are resolved: "/data/x/../a" is stored
  // as "/data/a" if it exists. A missing file yields an empty string, which a later start reports
  // as a path not set. The constructor stores its path without this step.
  map_impl().path_ = isHttp(path) ? path : QFileInfo(path).canonicalFilePath();
  emit propertyChanged(QStringLiteral("path"));
}

MapServiceInfo LocalMapService::mapServiceInfo() const { return map_impl().map_service_info_; }
QString LocalMapService::urlMapService() const { return map_impl().map_service_url_; }
// This is the implementation's own set, not a copy, so edits made through it do not pass the
// isActive() check of setDynamicWorkspaces.
WorkspaceInfoSet& LocalMapService::dynamicWorkspaces() { return map_impl().dynamic_workspaces_; }

void LocalMapService::setDynamicWorkspaces(const WorkspaceInfoSet& workspaces)
{
  if (isActive())
    throw Exception(QStringLiteral("DynamicWorkspaces property cannot be changed when the service is running."));
  map_impl().dynamic_workspaces_ = workspaces;
}

bool LocalMapService::enableDynamicLayers() const { return map_impl().enable_dynamic_layers_; }

void LocalMapService::setEnableDynamicLayers(bool enable)
{
  if (isActive())
    throw Exception(QStringLiteral("Dynamic layers value must be set before service is started."));
  map_impl().enable_dynamic_layers_ = enable;
}

int LocalMapService::maximumRecords() const { return map_impl().maximum_records_; }

void LocalMapService::setMaximumRecords(int maximumRecords)
{
  if (isActive())
    throw Exception(QStringLiteral("Maximum records must be set before service is started."));
  // Zero is accepted. On an active service a negative value gets the message above, since that
  // check runs first.
  if (maximumRecords < 0)
    throw Exception(QStringLiteral("Number of maximum records cannot be negative."));
  map_impl().maximum_records_ = maximumRecords;
}

void LocalMapService::completeStart() { map_impl().complete_start(); }
bool LocalMapService::isHttp(const QString& path) const { return Local_map_service_impl::is_http(path); }

} // namespace Gavlin
