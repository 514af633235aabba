// Online route parameters: forwarding to the record, the "/solve" fields
// and the reading of a route layer's defaults.
#include "online_route_task_parameters_impl.h"

#include "qt_api/attribute_parameter_value.h"
#include "qt_api/json_conversion.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/tn_features.h"
#include "qt_api/url_query_item.h"

namespace Gavlin {

OnlineRouteTaskParameters::OnlineRouteTaskParameters(QObject* parent)
    : RouteTaskParameters(new Online_route_task_parameters_impl(), parent)
{
}

OnlineRouteTaskParameters::~OnlineRouteTaskParameters() = default;

Online_route_task_parameters_impl* OnlineRouteTaskParameters::getImpl() const
{
  return static_cast<Online_route_task_parameters_impl*>(RouteTaskParameters::getImpl());
}

TNFeatures* OnlineRouteTaskParameters::stops() const { return getImpl()->stops(); }
void OnlineRouteTaskParameters::setStops(TNFeatures* stops) { getImpl()->setStops(stops); }
bool OnlineRouteTaskParameters::isReturnDirections() const { return getImpl()->isReturnDirections(); }
void OnlineRouteTaskParameters::setReturnDirections(const bool& value) { getImpl()->setReturnDirections(value); }
bool OnlineRouteTaskParameters::isReturnRoutes() const { return getImpl()->isReturnRoutes(); }
void OnlineRouteTaskParameters::setReturnRoutes(const bool& value) { getImpl()->setReturnRoutes(value); }
bool OnlineRouteTaskParameters::isReturnStops() const { return getImpl()->isReturnStops(); }
void OnlineRouteTaskParameters::setReturnStops(const bool& value) { getImpl()->setReturnStops(value); }
bool OnlineRouteTaskParameters::ignoreInvalidLocations() const { return getImpl()->ignoreInvalidLocations(); }
void OnlineRouteTaskParameters::setIgnoreInvalidLocations(const bool& value)
{
  getImpl()->setIgnoreInvalidLocations(value);
}
bool OnlineRouteTaskParameters::findBestSequence() const { return getImpl()->findBestSequence(); }
void OnlineRouteTaskParameters::setFindBestSequence(const bool& value) { getImpl()->setFindBestSequence(value); }
bool OnlineRouteTaskParameters::preserveFirstStop() const { return getImpl()->preserveFirstStop(); }
void OnlineRouteTaskParameters::setPreserveFirstStop(const bool& value) { getImpl()->setPreserveFirstStop(value); }
bool OnlineRouteTaskParameters::preserveLastStop() const { return getImpl()->preserveLastStop(); }
void OnlineRouteTaskParameters::setPreserveLastStop(const bool& value) { getImpl()->setPreserveLastStop(value); }
bool OnlineRouteTaskParameters::useTimeWindows() const { return getImpl()->useTimeWindows(); }
void OnlineRouteTaskParameters::setUseTimeWindows(const bool& value) { getImpl()->setUseTimeWindows(value); }
QDateTime OnlineRouteTaskParameters::startTime() const { return getImpl()->startTime(); }
void OnlineRouteTaskParameters::setStartTime(const QDateTime& time) { getImpl()->setStartTime(time); }
QString OnlineRouteTaskParameters::directionsLanguage() const { return getImpl()->directionsLanguage(); }
void OnlineRouteTaskParameters::setDirectionsLanguage(const QString& language)
{
  getImpl()->setDirectionsLanguage(language);
}
QString OnlineRouteTaskParameters::directionsStyleName() const { return getImpl()->directionsStyleName(); }
void OnlineRouteTaskParameters::setDirectionsStyleName(const QString& style)
{
  getImpl()->setDirectionsStyleName(style);
}
DirectionsLengthUnit OnlineRouteTaskParameters::directionsLengthUnit() const
{
  return getImpl()->directionsLengthUnit();
}
void OnlineRouteTaskParameters::setDirectionsLengthUnit(const DirectionsLengthUnit& unit)
{
  getImpl()->setDirectionsLengthUnit(unit);
}
QString OnlineRouteTaskParameters::directionsTimeAttributeName() const
{
  return getImpl()->directionsTimeAttributeName();
}
void OnlineRouteTaskParameters::setDirectionsTimeAttributeName(const QString& name)
{
  getImpl()->setDirectionsTimeAttributeName(name);
}
DirectionsOutputType OnlineRouteTaskParameters::directionsOutputType() const
{
  return getImpl()->directions_output_type;
}
void OnlineRouteTaskParameters::setDirectionsOutputType(const DirectionsOutputType& type)
{
  getImpl()->directions_output_type = type;
}

QMap<QString, QVariant> OnlineRouteTaskParameters::generateRequestParams() const
{
  return getImpl()->generate_request_params();
}
void OnlineRouteTaskParameters::fromJson(const QString& json) { getImpl()->from_json(json); }

QVariantMap Online_route_task_parameters_impl::generate_request_params() const
{
  if (!stops_)
    return {};
  QVariantMap params = generate_common_request_params();
  const auto flag = [&params](const char* key, bool value) {
    params.insert(QLatin1String(key), request_boolean(value));
  };
  const auto text = [&params](const char* key, const QString& value) {
    if (!value.isEmpty())
      params.insert(QLatin1String(key), value);
  };
  params.insert(QStringLiteral("stops"), features_request_value(*stops_));
  flag("returnDirections", return_directions);
  flag("returnRoutes", return_routes);
  flag("returnStops", return_stops);
  flag("ignoreInvalidLocations", ignore_invalid_locations);
  if (output_lines != TNOutputLine::ServerDefault)
    params.insert(QStringLiteral("outputLines"), TNTaskParameters::TNOutputLineToString(output_lines));
  flag("findBestSequence", find_best_sequence);
  flag("preserveFirstStop", preserve_first_stop);
  flag("preserveLastStop", preserve_last_stop);
  flag("useTimeWindows", use_time_windows);
  if (start_time.isValid())
    params.insert(QStringLiteral("startTime"), QString::number(start_time.toMSecsSinceEpoch()));
  text("directionsLanguage", directions_language);
  params.insert(QStringLiteral("directionsOutputType"),
                TNTaskParameters::DirectionsOutputTypeToString(directions_output_type));
  text("directionsStyleName", directions_style_name);
  if (directions_length_unit != DirectionsLengthUnit::ServerDefault)
    params.insert(QStringLiteral("directionsLengthUnits"),
                  TNTaskParameters::DirectionsLengthUnitToString(directions_length_unit));
  text("directionsTimeAttributeName", directions_time_attribute_name);
  return params;
}

void Online_route_task_parameters_impl::from_json(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  const auto has = [&map](const char* key) { return map.contains(QLatin1String(key)); };
  const auto value = [&map](const char* key) { return map.value(QLatin1String(key)); };
  const auto non_empty_texts = [&value](const char* key) {
    QStringList texts;
    for (const QVariant& element : value(key).toList())
      if (!element.toString().isEmpty())
        texts.append(element.toString());
    return texts;
  };

  if (has("impedance"))
    impedance_attribute_name = value("impedance").toString();
  if (has("restrictUTurns"))
    restrict_u_turns = TNTaskParameters::StringToUTurnRestriction(value("restrictUTurns").toString());
  if (has("outputSpatialReference")) {
    const QVariantMap sr = value("outputSpatialReference").toMap();
    if (!sr.isEmpty())
      out_spatial_reference.fromJson(variant_map_to_json(sr));
  }
  if (has("useHierarchy"))
    setUseHierarchy(value("useHierarchy").toBool());
  if (has("outputLineType"))
    output_lines = TNTaskParameters::StringToTNOutputLine(value("outputLineType").toString());
  if (has("restrictions"))
    restriction_attribute_names = non_empty_texts("restrictions");
  if (has("accumulateAttributeNames"))
    accumulate_attribute_names = non_empty_texts("accumulateAttributeNames");
  if (has("attributeParameterValues")) {
    // The values held before are the caller's (or children of this
    // record): forgotten, not deleted.
    attribute_parameter_values.clear();
    for (const QVariant& element : value("attributeParameterValues").toList()) {
      const QVariantMap object = element.toMap();
      if (object.isEmpty())
        continue;
      auto* parameter_value = new AttributeParameterValue(this);
      parameter_value->fromJson(variant_map_to_json(object));
      attribute_parameter_values.append(parameter_value);
    }
  }
  const std::pair<const char*, bool*> flags[] = {{"returnRoutes", &return_routes},
                                                 {"returnStops", &return_stops},
                                                 {"ignoreInvalidLocations", &ignore_invalid_locations},
                                                 {"findBestSequence", &find_best_sequence},
                                                 {"preserveFirstStop", &preserve_first_stop},
                                                 {"preserveLastStop", &preserve_last_stop},
                                                 {"useTimeWindows", &use_time_windows},
                                                 {"returnDirections", &return_directions}};
  for (const auto& [key, field] : flags)
    if (has(key))
      *field = value(key).toBool();
  if (has("startTime"))
    start_time = variant_to_date_time(value("startTime"), Qt::UTC);
  const std::pair<const char*, QString*> texts[] = {{"directionsLanguage", &directions_language},
                                                    {"directionsStyleName", &directions_style_name},
                                                    {"directionsTimeAttributeName", &directions_time_attribute_name}};
  for (const auto& [key, field] : texts)
    if (has(key))
      *field = value(key).toString();
  if (has("directionsOutputType"))
    directions_output_type = TNTaskParameters::StringToDirectionsOutputType(value("directionsOutputType").toString());
  if (has("directionsLengthUnits"))
    directions_length_unit = TNTaskParameters::StringToDirectionsLengthUnit(value("directionsLengthUnits").toString());
}

} // namespace Gavlin
