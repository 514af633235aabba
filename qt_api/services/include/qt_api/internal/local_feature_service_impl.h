// The implementation of a local feature service: a map service created with
// editing switched on, whose start also reads the feature service end point
// of the local server's answer and that service's description. The wait for
// the description ends when the description request fails, so a server that
// cannot describe the service does not hold the start for the whole bound;
// the start's outcome is still decided by the URL.
#pragma once

#include "qt_api/feature_service_info.h"
#include "qt_api/internal/local_map_service_impl.h"

namespace Gavlin {

class Local_feature_service_impl : public Local_map_service_impl {
  Q_OBJECT

public:
  Local_feature_service_impl();
  explicit Local_feature_service_impl(const QString& path);

  bool is_empty() const override;
  void clear() override;
  void complete_start_service(Create_service_response& response) override;
  std::shared_ptr<Local_service_impl> clone() const override;

  FeatureServiceInfo feature_service_info_;
  QString feature_service_url_;

signals:
  void feature_service_info_ready();

public slots:
  void on_feature_service_info_complete(const Gavlin::FeatureServiceInfo& service_info);

protected:
  Create_service_info* generate_create_service_info_() override;
};

} // namespace Gavlin
