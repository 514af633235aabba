// The record behind a service description; a QObject because it is the
// parent of its own credentials.
#pragma once

#include "qt_api/gp_service_info.h"
#include "qt_api/object.h"

namespace Gavlin {

class Network_manager;

class GP_service_info_impl : public Object_impl {
  Q_OBJECT
public:
  GP_service_info_impl();
  ~GP_service_info_impl() override;

  QString current_version;
  QString service_description;
  int maximum_records = 0;
  QString result_map_server_name;
  ExecutionType execution_type = ExecutionType::Asynchronous;
  QStringList tasks;
  Network_manager* network_manager = nullptr;
  UserCredentials* credentials;
  QString url;
};

} // namespace Gavlin
