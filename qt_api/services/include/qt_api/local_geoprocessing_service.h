// A geoprocessing package served by the local server on this machine: its
// package path (which changes only while the service is not starting or
// running), how the server runs its tasks and the record limit of their
// results. Once the server has created it, its URL is where geoprocessing
// requests go.
#pragma once

#include "qt_api/local_service.h"

namespace Gavlin {

// How the local server runs the service's tasks.
enum class GPServiceType : qint32 {
  Synchronous = 0,
  Asynchronous = 1,             // the default
  AsynchronousWithMapServer = 2 // results also drawn by a map service
};

class Local_geoprocessing_service_impl;

class LocalGeoprocessingService : public LocalService {
  Q_OBJECT

public:
  LocalGeoprocessingService();
  // Stored as given, unchecked.
  explicit LocalGeoprocessingService(const QString& path);
  LocalGeoprocessingService(const LocalGeoprocessingService& other);
  // The source must hold a geoprocessing service.
  explicit LocalGeoprocessingService(const LocalService& other);
  LocalGeoprocessingService(LocalGeoprocessingService&& other) noexcept;
  // Those of LocalService: the source's implementation cloned or taken.
  LocalGeoprocessingService& operator=(const LocalGeoprocessingService& other);
  LocalGeoprocessingService& operator=(LocalGeoprocessingService&& other) noexcept;
  ~LocalGeoprocessingService() override;

  bool isEmpty() const override;
  // Clears the path and the name; type and record limit stay.
  void clear();
  QString path() const;
  // Throws Exception while the service is starting or running.
  void setPath(const QString& path);
  // Type and record limit take effect at the next start.
  GPServiceType serviceType() const;
  void setServiceType(GPServiceType serviceType);
  int maximumRecords() const;
  // Throws Exception for a negative value, which the server cannot use.
  void setMaximumRecords(int maximumRecords);
  QString urlGeoprocessingService() const;

private:
  Local_geoprocessing_service_impl& gp_impl() const;
};

} // namespace Gavlin
