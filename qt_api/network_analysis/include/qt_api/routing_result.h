// The result of a route solve: routes with their directions, the stops
// and, through TNResult, the barriers and messages. Read from a "/solve"
// answer or converted from an on-device solve; whoever receives it owns it.
#pragma once

#include "qt_api/route.h"
#include "qt_api/tn_result.h"

#include <QList>

namespace Gavlin {

class FeatureSet;
class Routing_result_impl;

class RoutingResult : public TNResult {
  Q_OBJECT
public:
  explicit RoutingResult(QObject* parent = nullptr);
  RoutingResult(Routing_result_impl* impl, QObject* parent);
  ~RoutingResult() override;

  Routing_result_impl* getImpl() const;

  // Routes come from the route graphics, matched to the directions by
  // "ObjectID"; an answer without "routes" gives none.
  void fromJson(const QString& json);
  QList<Route> routes() const;
  // Null when the answer had none.
  FeatureSet* stops() const;
};

} // namespace Gavlin
