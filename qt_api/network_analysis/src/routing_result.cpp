// The reader of a "/solve" answer: directions grouped by route id, route
// graphics, stops, barriers and messages, then one route per graphic.
// Text is read in one pass (solve_answer.h).
#include "routing_result_impl.h"

#include "route_impl.h"
#include "solve_answer.h"

#include "qt_api/feature_set.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"
#include "qt_api/routing_result.h"

#include <QHash>

namespace Gavlin {

// Turns a solve answer into the routes, stops, barriers and messages that the record holds and the
// public getters hand out. Text and an already parsed map both become a Solve_answer first and
// then share one read. apply_unit_factors changes the routes held at that moment, so it has to
// come after the read.
RoutingResult::RoutingResult(QObject* parent) : RoutingResult(new Routing_result_impl(), parent) {}

RoutingResult::RoutingResult(Routing_result_impl* impl, QObject* parent) : TNResult(impl, parent) {}

RoutingResult::~RoutingResult() = default;

// The cast holds because the constructors hand the base a Routing_result_impl.
Routing_result_impl* RoutingResult::getImpl() const { return static_cast<Routing_result_impl*>(impl_); }

void RoutingResult::fromJson(const QString& json) { getImpl()->read(read_solve_answer(json)); }

QList<Route> RoutingResult::routes() const { return getImpl()->routes; }

FeatureSet* RoutingResult::stops() const { return getImpl()->stops; }

void Routing_result_impl::read(const QVariantMap& answer) { read(Solve_answer(answer)); }

void Routing_result_impl::read(const Solve_answer& answer)
{
  read_routes(answer);
  // Without a new set the stops already held stay, whereas read_routes replaces the routes on each
  // read.
  if (FeatureSet* set = read_feature_set(answer, QStringLiteral("stops")))
    stops = set;
  read_barriers(answer);
  read_messages(answer);
}

void Routing_result_impl::read_routes(const Solve_answer& answer)
{
  const QHash<int, Route> by_id = answer.routes_by_id();
  QList<Graphic*> route_graphics;
  if (FeatureSet* set = read_feature_set(answer, QStringLiteral("routes")))
    for (Graphic* graphic : set->graphics())
      if (graphic)
        route_graphics.append(graphic);

  routes.clear();
  for (Graphic* graphic : route_graphics) {
    Route route;
    // QHash::value gives a default Route for an id without a group: with groups 1 and 2, a graphic
    // with ObjectID 3 still becomes a route, just without directions.
    if (!by_id.isEmpty())
      route = by_id.value(variant_to_int(graphic->attributeValue(QStringLiteral("ObjectID"))));
    // Set after the lookup, because assigning the grouped route would overwrite the graphic.
    route.setRoute(graphic);
    // The list's entry is a copy holding its own parentless clone.
    routes.append(route);
  }
}

void Routing_result_impl::apply_unit_factors(const QString& time_attribute_name, const QString& length_attribute_name,
                                             const double& time_factor, const double& miles_factor,
                                             const double& kilometers_factor)
{
  for (Route& route : routes)
    route.getImpl()->apply_unit_factors(time_attribute_name, length_attribute_name, time_factor, miles_factor,
                                        kilometers_factor);
}

} // namespace Gavlin
