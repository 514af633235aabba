// What a closest facility solve returns: routes between incidents and
// their facilities with directions, the facilities and incidents and,
// through TNResult, barriers and messages. Whoever receives it owns it.
#pragma once

#include "qt_api/route.h"
#include "qt_api/tn_result.h"

#include <QList>

namespace Gavlin {

class Closest_facility_result_impl;

class ClosestFacilityResult : public TNResult {
  Q_OBJECT
public:
  explicit ClosestFacilityResult(QObject* parent = nullptr);
  ~ClosestFacilityResult() override;

  Closest_facility_result_impl* getImpl() const;

  // Routes come from the route graphics, matched to the directions by
  // "ObjectID"; an answer without "routes" gives none.
  QList<Route> routes() const;
  // Null when the answer had none.
  FeatureSet* facilities() const;
  FeatureSet* incidents() const;

  void fromJSON(const QString& json);
  // "ClosestFacilityResult [Facilities=…]".
  QString toString() const;
};

} // namespace Gavlin
