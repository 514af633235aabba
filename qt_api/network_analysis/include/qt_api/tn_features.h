// The locations a solve is given (stops, facilities, incidents, barriers):
// the request builders send the text toJson() gives. The plain base sends
// nothing; its two kinds give graphics held by the application or a query
// on a layer of the service. Inputs are QObjects held by pointer.
#pragma once

#include "qt_api/object.h"

#include <QString>

namespace Gavlin {

class TN_features_impl;

class TNFeatures : public Object {
  Q_OBJECT
public:
  explicit TNFeatures(QObject* parent = nullptr);
  ~TNFeatures() override;

  // A null text for the plain base.
  virtual QString toJson() const;

protected:
  // Adopts impl as a Qt child.
  TNFeatures(TN_features_impl* impl, QObject* parent);
  TN_features_impl* impl_;

private:
  // The request builders read the inputs' own fields.
  friend class TN_task_parameters_impl;
};

} // namespace Gavlin
