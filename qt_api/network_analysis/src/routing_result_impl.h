// The record behind a routing result: the shared result parts, the routes
// (each owning a parentless clone of its graphic) and the stops.
#pragma once

#include "tn_result_impl.h"

#include "qt_api/route.h"

namespace Wexo_ostrel {
namespace Trevan {
struct Route_result;
} // namespace Trevan
} // namespace Wexo_ostrel

namespace Gavlin {

class RouteTaskParameters;
struct Solve_answer;

class Routing_result_impl : public TN_result_impl {
public:
  using TN_result_impl::TN_result_impl;
  // An on-device solve's result (src/local_routing_result.cpp): one route
  // with its graphic, totals and directions, the solve conditions as
  // messages and, as the parameters ask, the stops and barriers. Null
  // parameters give a result without routes.
  Routing_result_impl(const Wexo_ostrel::Trevan::Route_result& core, RouteTaskParameters* parameters, QObject* parent);

  void read(const QVariantMap& answer);
  void read(const Solve_answer& answer);
  // "directions" grouped by route id and one route per graphic of
  // "routes"; an answer without "routes" gives none.
  void read_routes(const Solve_answer& answer);
  // Rescales every route's totals and direction times (Route_impl).
  void apply_unit_factors(const QString& time_attribute_name, const QString& length_attribute_name,
                          const double& time_factor, const double& miles_factor, const double& kilometers_factor);

  QList<Route> routes;
  FeatureSet* stops = nullptr;
};

} // namespace Gavlin
