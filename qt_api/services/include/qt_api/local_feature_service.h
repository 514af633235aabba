// A local map service whose data can also be queried and edited as
// features: its start asks the local server for a map service with editing
// switched on, reads the feature service end point of the answer and that
// service's description, and makes the feature service URL the service's
// URL. Everything else (path checks, record limit, dynamic layers and
// workspaces, statuses, signals, the description text) is the map
// service's.
#pragma once

#include "qt_api/feature_service_info.h"
#include "qt_api/local_map_service.h"

namespace Gavlin {

class Local_feature_service_impl;

class LocalFeatureService : public LocalMapService {
  Q_OBJECT

public:
  LocalFeatureService();
  // Stored as given, unchecked.
  explicit LocalFeatureService(const QString& path);
  LocalFeatureService(const LocalFeatureService& other);
  // `other` must hold a feature service's implementation.
  explicit LocalFeatureService(const LocalService& other);
  LocalFeatureService(LocalFeatureService&& other) noexcept;
  LocalFeatureService& operator=(const LocalFeatureService& other);
  LocalFeatureService& operator=(LocalFeatureService&& other) noexcept;
  ~LocalFeatureService() override;

  bool isEmpty() const override;
  // Empties the feature service URL as well; the description stays.
  void clear();
  QString path() const;
  // Throws Exception while the service is active; otherwise stores the path
  // as given, without the map service's canonical form and signal.
  void setPath(const QString& path);
  // The description read by the last start that reached it.
  FeatureServiceInfo featureServiceInfo() const;
  QString urlFeatureService() const;

protected:
  explicit LocalFeatureService(std::shared_ptr<Local_feature_service_impl> impl);

private:
  Local_feature_service_impl& feature_impl() const;
};

} // namespace Gavlin
