// The private objects of results: an execute response read into messages
// and output values (children of the resource until taken), and the record
// behind GPJobResults.
#pragma once

#include "qt_api/gp_job_resource.h"
#include "qt_api/gp_parameter.h"
#include "qt_api/object.h"

#include <QList>

namespace Gavlin {

class GP_result_resource : public Object_impl {
  Q_OBJECT
public:
  explicit GP_result_resource(QObject* parent = nullptr) : Object_impl(parent) {}
  ~GP_result_resource() override;
  // Deletes the results read before; a result of an unsupported data type
  // is a null entry.
  void from_json(const QString& json);

  QList<GPMessage> messages;
  QList<GPParameter*> results;
};

class GP_job_results_impl : public Object_impl {
  Q_OBJECT
public:
  explicit GP_job_results_impl(QObject* parent) : Object_impl(parent) {}
  QList<GPParameter*> out_parameters;
  GPJobResource job_resource;
};

} // namespace Gavlin
