// A solve answer's directions as routes, from variants or straight from
// the text, and the one-pass reader of an answer's text.
#include "solve_answer.h"

#include "qt_api/internal/json_walk.h"
#include "routing_direction_impl.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"

#include <string>
#include <string_view>
#include <utility>

namespace Gavlin {

namespace {

using namespace std::string_view_literals;
using Wexo_ostrel::Common::JSON_parser;

// The members that hold feature sets in the answers of the three solves.
bool is_feature_set_name(std::string_view name)
{
  for (std::string_view known : {"routes"sv, "stops"sv, "barriers"sv, "polylineBarriers"sv, "polygonBarriers"sv,
                                 "facilities"sv, "incidents"sv, "saPolygons"sv, "saPolylines"sv})
    if (name == known)
      return true;
  return false;
}

// A "directions" entry's route from its members: the id, the name, the
// summary's totals and envelope, and the directions, which carry the
// route's reference, the envelope's.
Route route_of(const QVariant& id, const QVariant& name, const QVariantMap& summary, QList<RoutingDirection> directions)
{
  Route route;
  route.setRouteId(variant_to_int(id));
  route.setRouteName(name.toString());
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
  const SpatialReference sr = route.envelope().spatialReference();
  for (RoutingDirection& direction : directions)
    Routing_direction_fields::of(direction).set_reference(sr);
  route.setRoutingDirections(std::move(directions));
  return route;
}

// Each direction is filled in its place in the list: a direction's copy
// copies its record.
QList<RoutingDirection> directions_of(const QVariantList& features)
{
  QList<RoutingDirection> directions;
  const RoutingDirection blank;
  for (const QVariant& element : features) {
    const QVariantMap feature = element.toMap();
    if (feature.isEmpty())
      continue;
    directions.append(blank);
    Routing_direction_fields::of(directions.last()).read(feature, SpatialReference());
  }
  return directions;
}

Route route_of(const QVariantMap& entry)
{
  return route_of(entry.value(QStringLiteral("routeId")), entry.value(QStringLiteral("routeName")),
                  entry.value(QStringLiteral("summary")).toMap(),
                  directions_of(entry.value(QStringLiteral("features")).toList()));
}

// The "features" value whose first token the parser has just read, in an
// entry at depth.
bool read_directions(JSON_parser& parser, int depth, QList<RoutingDirection>& directions)
{
  QVariant value;
  if (parser.current_token() != JSON_parser::start_array) {
    if (!json_value_to_variant(parser, value, depth))
      return false;
    directions = directions_of(value.toList());
    return true;
  }
  directions.clear();
  const RoutingDirection blank;
  return read_json_elements(parser, [&] {
    if (parser.current_token() != JSON_parser::start_object)
      return json_value_to_variant(parser, value, depth + 1);
    directions.append(blank);
    bool members = false;
    if (!Routing_direction_fields::of(directions.last()).read(parser, depth + 2, members))
      return false;
    // An empty object is no direction.
    if (!members)
      directions.removeLast();
    return true;
  });
}

// A "directions" entry whose object start the parser has just read, at
// depth.
bool read_route(JSON_parser& parser, int depth, Route& route)
{
  QVariant id;
  QVariant name;
  QVariant summary;
  QList<RoutingDirection> directions;
  const bool read = read_json_members(parser, [&](std::string_view member) {
    if (member == "features"sv)
      return read_directions(parser, depth, directions);
    return read_json_slot(parser, member, depth, {{"routeId"sv, &id}, {"routeName"sv, &name}, {"summary"sv, &summary}});
  });
  if (read)
    route = route_of(id, name, summary.toMap(), std::move(directions));
  return read;
}

void add_route(QHash<int, Route>& by_id, Route route)
{
  const int id = route.routeId();
  // Moved: a route's copy copies its graphic. A later entry of the same id
  // replaces the earlier one.
  by_id[id] = std::move(route);
}

// The "directions" array whose start the parser has just read, a member of
// the answer.
bool read_routes(JSON_parser& parser, QHash<int, Route>& by_id)
{
  return read_json_elements(parser, [&] {
    Route route;
    if (parser.current_token() == JSON_parser::start_object) {
      if (!read_route(parser, 3, route))
        return false;
    } else {
      QVariant value;
      if (!json_value_to_variant(parser, value, 2))
        return false;
      route = route_of(value.toMap());
    }
    add_route(by_id, std::move(route));
    return true;
  });
}

// The answer's member whose value's first token the parser has just read.
bool read_member(JSON_parser& parser, std::string_view name, Solve_answer& answer)
{
  const QString key = json_text(name);
  const JSON_parser::JSON_token token = parser.current_token();
  if (name == "directions"sv && token == JSON_parser::start_array) {
    QHash<int, Route> by_id;
    if (!read_routes(parser, by_id))
      return false;
    answer.members.remove(key);
    answer.directions = std::move(by_id);
    answer.directions_read = true;
    return true;
  }
  if (token == JSON_parser::start_object && is_feature_set_name(name)) {
    QString text;
    if (!append_json_value(text, parser))
      return false;
    answer.members.remove(key);
    answer.feature_sets.insert(key, text);
    return true;
  }
  QVariant value;
  if (!json_value_to_variant(parser, value, 1))
    return false;
  answer.feature_sets.remove(key);
  if (name == "directions"sv) {
    answer.directions_read = false;
    answer.directions.clear();
  }
  answer.members.insert(key, value);
  return true;
}

} // namespace

QHash<int, Route> Solve_answer::routes_by_id() const
{
  if (directions_read)
    return directions;
  QHash<int, Route> by_id;
  for (const QVariant& element : members.value(QStringLiteral("directions")).toList())
    add_route(by_id, route_of(element.toMap()));
  return by_id;
}

Solve_answer read_solve_answer(const QString& json) { return read_solve_answer(json.toStdString()); }

Solve_answer read_solve_answer(std::string utf8)
{
  try {
    JSON_parser parser(std::move(utf8));
    Solve_answer answer;
    if (parser.next_token() == JSON_parser::start_object)
      // The members read before a failure stay.
      answer.object =
          read_json_members(parser, [&](std::string_view name) { return read_member(parser, name, answer); });
    return answer;
  } catch (...) {
    // Text the parser gives up on reads as nothing, as json_to_variant_map
    // reads it.
    return Solve_answer();
  }
}

} // namespace Gavlin
