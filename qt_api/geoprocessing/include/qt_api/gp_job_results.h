// A job resource paired with output values fetched for it.
#pragma once

#include <QList>

#include "qt_api/gp_job_resource.h"
#include "qt_api/gp_parameter.h"
#include "qt_api/object.h"

namespace Gavlin {

class GP_job_results_impl;

class GPJobResults : public Object {
  Q_OBJECT
public:
  explicit GPJobResults(QObject* parent = nullptr);
  // The parameters are referred to, not owned.
  GPJobResults(const GPJobResource& jobResource, const QList<GPParameter*>& outParameters, QObject* parent = nullptr);
  ~GPJobResults() override;

  GPJobResource jobResource() const;
  QList<GPParameter*> outParameters() const;

private:
  GP_job_results_impl* impl_;
};

} // namespace Gavlin
