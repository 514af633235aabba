// The records behind the task and parameter descriptions. The task record
// is a QObject because it is the parent of its own credentials.
#pragma once

#include "qt_api/gp_task_info.h"
#include "qt_api/object.h"
#include "qt_api/user_credentials.h"

#include <QPointer>

namespace Gavlin {

class Network_manager;

struct GP_parameter_info_impl {
  GP_parameter_info_impl() = default;
  GP_parameter_info_impl(const GP_parameter_info_impl& other);
  ~GP_parameter_info_impl();
  void release();

  QString name;
  QString display_name;
  QString category;
  ParamDirection direction = ParamDirection::Input;
  ParamType parameter_type = ParamType::Required;
  QPointer<GPParameter> data_type;
  QPointer<GPParameter> default_value;
  QStringList choice_list;
};

class GP_task_info_impl : public Object_impl {
  Q_OBJECT
public:
  GP_task_info_impl() : credentials(new UserCredentials(this)) {}
  ~GP_task_info_impl() override;

  QString name;
  QString display_name;
  QString category;
  QString help_url;
  ExecutionType execution_type = ExecutionType::Asynchronous;
  QList<GPParameterInfo> parameters;
  Network_manager* network_manager = nullptr;
  UserCredentials* credentials;
};

} // namespace Gavlin
