// The public local feature service: forwards to its implementation; its
// path setter keeps the path as given while the service is not active.
#include "qt_api/local_feature_service.h"

#include "qt_api/internal/local_feature_service_impl.h"

namespace Gavlin {

LocalFeatureService::LocalFeatureService() : LocalFeatureService(std::make_shared<Local_feature_service_impl>()) {}

LocalFeatureService::LocalFeatureService(const QString& path)
    : LocalFeatureService(std::make_shared<Local_feature_service_impl>(path))
{
}

// The other constructors that make a new implementation end here. The base holds the pointer under
// the map service's type, while the object behind it stays a feature implementation.
LocalFeatureService::LocalFeatureService(std::shared_ptr<Local_feature_service_impl> impl)
    : LocalMapService(std::shared_ptr<Local_map_service_impl>(std::move(impl)))
{
}

LocalFeatureService::LocalFeatureService(const LocalFeatureService& other) : LocalMapService(other) {}
LocalFeatureService::LocalFeatureService(const LocalService& other) : LocalMapService(other) {}
LocalFeatureService::LocalFeatureService(LocalFeatureService&& other) noexcept : LocalMapService(std::move(other)) {}
LocalFeatureService::~LocalFeatureService() = default;

LocalFeatureService& LocalFeatureService::operator=(const LocalFeatureService& other)
{
  LocalMapService::operator=(other);
  return *this;
}

LocalFeatureService& LocalFeatureService::operator=(LocalFeatureService&& other) noexcept
{
  LocalMapService::operator=(std::move(other));
  return *this;
}

Local_feature_service_impl& LocalFeatureService::feature_impl() const
{
  // The cast is unchecked, so the held implementation must be a feature service's. The
  // constructors above create one, and copying keeps the kind because the implementation's clone()
  // makes its own type.
  return static_cast<Local_feature_service_impl&>(*impl());
}

// The null test comes first because feature_impl() dereferences the pointer. The accessors below
// have no such test and need an implementation.
bool LocalFeatureService::isEmpty() const { return !impl() || feature_impl().is_empty(); }
void LocalFeatureService::clear() { feature_impl().clear(); }
QString LocalFeatureService::path() const { return feature_impl().path_; }

void LocalFeatureService::setPath(const QString& path)
{
  // Checked before the assignment, so a refused call leaves the old path in place.
  if (isActive())
    throw Exception(QStringLiteral("Cannot set the path when the service is running."));
  feature_impl().path_ = path;
}

// A start whose description request fails doesn't touch this value, so the one from an earlier
// start remains.
FeatureServiceInfo LocalFeatureService::featureServiceInfo() const { return feature_impl().feature_service_info_; }
QString LocalFeatureService::urlFeatureService() const { return feature_impl().feature_service_url_; }

} // namespace Gavlin
