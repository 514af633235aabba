// The description of one layer of a feature service, as far as the
// service's own description needs it: the layer's id within the service,
// its name and URL. The feature layers add the rest of the layer's JSON.
#pragma once

#include <QString>

#include "qt_api/object.h"

namespace Gavlin {

class FeatureLayerInfo : public Object {
  Q_OBJECT
public:
  explicit FeatureLayerInfo(QObject* parent = nullptr) : Object(parent) {}

  // The layer's JSON; url is where the layer is reached.
  void fromJson(const QString& json, const QString& url);
  int featureLayerId() const { return id_; }
  QString name() const { return name_; }
  QString url() const { return url_; }
  FeatureLayerInfo* clone(QObject* parent) const;

private:
  int id_ = -1;
  QString name_;
  QString url_;
};

}  // namespace Gavlin
