// The implementation of a local geoprocessing service: the package check
// before a start, the create parameters of a "GPServer" service and its URL
// from the local server's answer.
#pragma once

#include "qt_api/internal/local_service_impl.h"
#include "qt_api/local_geoprocessing_service.h"

namespace Gavlin {

class Local_geoprocessing_service_impl : public Local_service_impl {
  Q_OBJECT

public:
  Local_geoprocessing_service_impl();
  explicit Local_geoprocessing_service_impl(const QString& path);

  bool is_empty() const override;
  void clear() override;
  void start() override;
  LocalServiceStatus start_and_wait() override;
  QString description() const override;
  void complete_start_service(Create_service_response& response) override;
  std::shared_ptr<Local_service_impl> clone() const override;

  // The "type" create parameter and the end-point type of the answer.
  static QString gp_service_type_text() { return QStringLiteral("GPServer"); }

  QString path_;
  GPServiceType gp_service_type_ = GPServiceType::Asynchronous;
  int maximum_records_ = 1000;

protected:
  bool validate_();
  Create_service_info* generate_create_service_info_() override;
  void create_service_() override;
  LocalServiceStatus create_service_and_wait_() override;
};

} // namespace Gavlin
