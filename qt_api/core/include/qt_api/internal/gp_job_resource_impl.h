// The records behind the job values, for the tasks that write a job's id
// and status themselves.
#pragma once

#include "qt_api/gp_job_resource.h"

#include <QObject>

namespace Gavlin {

struct GP_job_parameter_impl {
  QString param_name;
  QString param_url;
};

struct GP_message_impl {
  QString type;
  QString description;
};

struct GP_job_resource_impl {
  QString job_id;
  JobStatus job_status = JobStatus::Cancelled;
  QList<GPJobParameter> inputs;
  QList<GPJobParameter> results;
  QList<GPMessage> messages;
};

class GP_map_image_impl : public Object_impl {
  Q_OBJECT
public:
  explicit GP_map_image_impl(QObject* parent) : Object_impl(parent) {}
  QUrl href;
  int width = 0;
  int height = 0;
  Envelope extent;
  double scale = 0;
  SpatialReference spatial_reference;
};

} // namespace Gavlin
