// One report of a tile cache export job: the service URL, the job id and
// the job resource of the last status request. Its JSON form (service URL
// and the stored job id) is what a job's recovery folder keeps.
#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

#include "qt_api/gp_job_resource.h"

namespace Gavlin {

struct Export_tile_cache_status_impl;

class ExportTileCacheStatus {
public:
  ExportTileCacheStatus();
  ExportTileCacheStatus(const QString& url, const QString& jobId);
  // Leaves the stored job id empty.
  ExportTileCacheStatus(const GPJobResource& jobResource, const QString& url);
  ExportTileCacheStatus(const ExportTileCacheStatus& other);
  ExportTileCacheStatus(ExportTileCacheStatus&& other) noexcept;
  ExportTileCacheStatus& operator=(const ExportTileCacheStatus& other);
  ExportTileCacheStatus& operator=(ExportTileCacheStatus&& other) noexcept;
  ~ExportTileCacheStatus();

  // Submitted until a job resource arrives.
  JobStatus status() const;
  // The job resource's id once there is one, else the stored id.
  QString jobId() const;
  void setJobId(const QString& jobId);
  QString url() const;
  void setUrl(const QString& url);
  GPJobResource jobResource() const;

  bool isEmpty() const;
  void clear();
  // {"jobID": the stored id, "serviceUrl": the URL}.
  QString toJson() const;
  // Keeps the job resource.
  void fromJson(const QString& json);

private:
  std::unique_ptr<Export_tile_cache_status_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::ExportTileCacheStatus)
