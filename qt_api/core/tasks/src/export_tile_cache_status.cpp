// The export job's report value.
#include "qt_api/export_tile_cache_status.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

struct Export_tile_cache_status_impl {
  QString job_id;
  QString url;
  GPJobResource job_resource;
};

ExportTileCacheStatus::ExportTileCacheStatus() : impl_(std::make_unique<Export_tile_cache_status_impl>()) {}
ExportTileCacheStatus::ExportTileCacheStatus(const QString& url, const QString& jobId) : ExportTileCacheStatus()
{
  impl_->url = url;
  impl_->job_id = jobId;
}
ExportTileCacheStatus::ExportTileCacheStatus(const GPJobResource& jobResource, const QString& url)
    : ExportTileCacheStatus()
{
  impl_->job_resource = jobResource;
  impl_->url = url;
}
ExportTileCacheStatus::ExportTileCacheStatus(const ExportTileCacheStatus& other)
    : impl_(std::make_unique<Export_tile_cache_status_impl>(*other.impl_))
{
}
ExportTileCacheStatus::ExportTileCacheStatus(ExportTileCacheStatus&& other) noexcept : impl_(std::move(other.impl_)) {}
ExportTileCacheStatus& ExportTileCacheStatus::operator=(const ExportTileCacheStatus& other)
{
  if (this != &other)
    impl_ = std::make_unique<Export_tile_cache_status_impl>(*other.impl_);
  return *this;
}
ExportTileCacheStatus& ExportTileCacheStatus::operator=(ExportTileCacheStatus&& other) noexcept
{
  impl_ = std::move(other.impl_);
  return *this;
}
ExportTileCacheStatus::~ExportTileCacheStatus() = default;

JobStatus ExportTileCacheStatus::status() const
{
  return impl_->job_resource.isEmpty() ? JobStatus::Submitted : impl_->job_resource.jobStatus();
}
QString ExportTileCacheStatus::jobId() const
{
  return impl_->job_resource.isEmpty() ? impl_->job_id : impl_->job_resource.jobId();
}
void ExportTileCacheStatus::setJobId(const QString& jobId) { impl_->job_id = jobId; }
QString ExportTileCacheStatus::url() const { return impl_->url; }
void ExportTileCacheStatus::setUrl(const QString& url) { impl_->url = url; }
GPJobResource ExportTileCacheStatus::jobResource() const { return impl_->job_resource; }

bool ExportTileCacheStatus::isEmpty() const
{
  return impl_->job_resource.isEmpty() && impl_->job_id.isEmpty() && impl_->url.isEmpty();
}
void ExportTileCacheStatus::clear()
{
  impl_->job_resource.clear();
  impl_->job_id.clear();
  impl_->url.clear();
}

QString ExportTileCacheStatus::toJson() const
{
  QVariantMap map;
  map.insert(QStringLiteral("serviceUrl"), impl_->url);
  map.insert(QStringLiteral("jobID"), impl_->job_id);
  return variant_map_to_json(map);
}

void ExportTileCacheStatus::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  impl_->url = map.value(QStringLiteral("serviceUrl")).toString();
  impl_->job_id = map.value(QStringLiteral("jobID")).toString();
}

} // namespace Gavlin
