// What a service area solve returns: the reachable areas and network
// edges, the facilities and, through TNResult, barriers and messages.
// Whoever receives it owns it; its feature sets belong to it.
#pragma once

#include "qt_api/tn_result.h"

namespace Gavlin {

class Service_area_result_impl;

class ServiceAreaResult : public TNResult {
  Q_OBJECT
public:
  explicit ServiceAreaResult(QObject* parent = nullptr);
  ~ServiceAreaResult() override;

  // Null when the answer had none.
  FeatureSet* serviceAreaPolygons() const;
  FeatureSet* serviceAreaPolylines() const;
  FeatureSet* facilities() const;

  void fromJSON(const QString& json);
  // "ServiceAreaResult [Facilities=…]".
  QString toString() const;

private:
  Service_area_result_impl* getImpl() const;
};

} // namespace Gavlin
