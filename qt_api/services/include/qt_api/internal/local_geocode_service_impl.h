// The implementation of a local geocode service: the data-file check before
// a start, the create parameters of a "GeocodeServer" service with its
// locator, and its URL from the local server's answer. Like its public
// class it declares no meta-object of its own.
#pragma once

#include "qt_api/internal/local_service_impl.h"

namespace Gavlin {

class Local_geocode_service_impl : public Local_service_impl {
public:
  Local_geocode_service_impl();

  bool is_empty() const override;
  void clear() override;
  void start() override;
  LocalServiceStatus start_and_wait() override;
  QString description() const override;
  void complete_start_service(Create_service_response& response) override;
  std::shared_ptr<Local_service_impl> clone() const override;

  // The canonical path of an existing file or directory, else the text.
  static QString stored_path(const QString& path);

  QString locator_name_;
  QString path_;

protected:
  bool validate_();
  Create_service_info* generate_create_service_info_() override;
  void create_service_() override;
  LocalServiceStatus create_service_and_wait_() override;
};

} // namespace Gavlin
