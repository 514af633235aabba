// The record behind a routing result: the shared result parts, the routes
// (each owning a parentless clone of its graphic) and the stops.
#pragma once

#include "tn_result_impl.h"

#include "qt_api/route.h"

namespace Gavlin {

class Routing_result_impl : public TN_result_impl {
public:
  using TN_result_impl::TN_result_impl;

  void read(const QVariantMap& answer);
  // "directions" grouped by route id and one route per graphic of
  // "routes"; an answer without "routes" gives none.
  void read_routes(const QVariantMap& answer);
  // Rescales every route's totals and direction times (Route_impl).
  void apply_unit_factors(const QString& time_attribute_name, const QString& length_attribute_name,
                          const double& time_factor, const double& miles_factor, const double& kilometers_factor);

  QList<Route> routes;
  FeatureSet* stops = nullptr;
};

} // namespace Gavlin
