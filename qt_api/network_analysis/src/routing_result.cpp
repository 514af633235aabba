// The reader of a "/solve" answer: directions grouped by route id, route
// graphics, stops, barriers and messages, then one route per graphic.
#include "routing_result_impl.h"

#include "route_impl.h"
#include "routing_direction_impl.h"

#include "qt_api/feature_set.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/graphic.h"
#include "qt_api/json_conversion.h"
#include "qt_api/routing_result.h"

#include <QHash>

namespace Gavlin {

namespace {

// One "directions" entry: the route's id, name, summary and directions.
Route read_route_directions(const QVariantMap& entry)
{
  Route route;
  route.setRouteId(entry.value(QStringLiteral("routeId")).toInt());
  route.setRouteName(entry.value(QStringLiteral("routeName")).toString());
  const QVariantMap summary = entry.value(QStringLiteral("summary")).toMap();
  if (!summary.isEmpty()) {
    const double length = summary.value(QStringLiteral("totalLength")).toDouble();
    route.setTotalMiles(length);
    route.setTotalKilometers(length);
    route.setTotalMinutes(summary.value(QStringLiteral("totalTime")).toDouble());
    route.setTotalDriveMinutes(summary.value(QStringLiteral("totalDriveTime")).toDouble());
    const QVariantMap envelope = summary.value(QStringLiteral("envelope")).toMap();
    if (!envelope.isEmpty())
      route.setEnvelope(GeometryEngine::fromJsonToEnvelope(variant_map_to_json(envelope)));
  }
  // The directions carry the route's reference, the envelope's.
  const SpatialReference sr = route.envelope().spatialReference();
  QList<RoutingDirection> directions;
  for (const QVariant& element : entry.value(QStringLiteral("features")).toList()) {
    const QVariantMap feature = element.toMap();
    if (feature.isEmpty())
      continue;
    RoutingDirection direction;
    Routing_direction_fields::of(direction).read(feature, sr);
    directions.append(direction);
  }
  route.setRoutingDirections(std::move(directions));
  return route;
}

} // namespace

RoutingResult::RoutingResult(QObject* parent) : RoutingResult(new Routing_result_impl(), parent) {}

RoutingResult::RoutingResult(Routing_result_impl* impl, QObject* parent) : TNResult(impl, parent) {}

RoutingResult::~RoutingResult() = default;

Routing_result_impl* RoutingResult::getImpl() const { return static_cast<Routing_result_impl*>(impl_); }

void RoutingResult::fromJson(const QString& json)
{
  QVariantMap answer;
  json_to_variant_map(answer, json);
  getImpl()->read(answer);
}

QList<Route> RoutingResult::routes() const { return getImpl()->routes; }

FeatureSet* RoutingResult::stops() const { return getImpl()->stops; }

void Routing_result_impl::read(const QVariantMap& answer)
{
  read_routes(answer);
  if (FeatureSet* set = read_feature_set(answer.value(QStringLiteral("stops"))))
    stops = set;
  read_barriers(answer);
  read_messages(answer);
}

void Routing_result_impl::read_routes(const QVariantMap& answer)
{
  QHash<int, Route> by_id;
  for (const QVariant& element : answer.value(QStringLiteral("directions")).toList()) {
    Route route = read_route_directions(element.toMap());
    const int id = route.routeId();
    // Moved: a route's copy copies each of its directions. A later entry
    // of the same id replaces the earlier one.
    by_id[id] = std::move(route);
  }
  QList<Graphic*> route_graphics;
  if (FeatureSet* set = read_feature_set(answer.value(QStringLiteral("routes"))))
    for (Graphic* graphic : set->graphics())
      if (graphic)
        route_graphics.append(graphic);

  routes.clear();
  for (Graphic* graphic : route_graphics) {
    Route route;
    if (!by_id.isEmpty())
      route = by_id.value(graphic->attributeValue(QStringLiteral("ObjectID")).toInt());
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
