// A small kind of local service for the tests and the benchmark of the
// service base: it sends a map-service create form and takes its URL from
// the answer's first end point, so the base's exchange runs without a kind
// of service of the services area.
#pragma once

#include "local_server_impl.h"

#include "qt_api/internal/local_service_impl.h"

#include <memory>

namespace Gavlin_test {

using Gavlin::Create_service_info;
using Gavlin::Create_service_response;
using Gavlin::Local_server_impl;
using Gavlin::Local_service_impl;
using Gavlin::LocalService;
using Gavlin::LocalServiceStatus;

class Test_service_impl : public Local_service_impl {
public:
  Test_service_impl()
  {
    service_type_ = QStringLiteral("MapServer");
    set_preferred_name(QStringLiteral("Parcels"));
  }

  void start() override { start_service_(); }
  LocalServiceStatus start_and_wait() override { return start_service_and_wait_(); }
  std::shared_ptr<Local_service_impl> clone() const override
  {
    auto copy = std::make_shared<Test_service_impl>();
    copy_to_(*copy);
    copy->keep_url_ = keep_url_;
    return copy;
  }
  void complete_start_service(Create_service_response& response) override
  {
    if (keep_url_ && !response.endpoints.isEmpty())
      set_url(Local_server_impl::instance()->base_url() + response.endpoints.first().second);
  }

  bool keep_url_ = true;
  QString type_sent_ = QStringLiteral("MapServer");

protected:
  Create_service_info* generate_create_service_info_() override
  {
    auto* info = new Create_service_info;
    info->insert(QStringLiteral("filePath"), QStringLiteral("/data/parcels.mpk"));
    info->insert(QStringLiteral("name"), name());
    info->insert(QStringLiteral("type"), type_sent_);
    return info;
  }
  void create_service_() override { start_create_job_(generate_create_service_info_()); }
  LocalServiceStatus create_service_and_wait_() override
  {
    const std::unique_ptr<Create_service_info> info(generate_create_service_info_());
    send_create_service_request_(*info);
    return status();
  }
};

class Test_service : public LocalService {
public:
  Test_service() : LocalService(std::make_shared<Test_service_impl>()) {}
  Test_service_impl& kind() const { return static_cast<Test_service_impl&>(*impl()); }
  using LocalService::name;
  using LocalService::setName;
};

} // namespace Gavlin_test
