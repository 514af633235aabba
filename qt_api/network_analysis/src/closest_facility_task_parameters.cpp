// Closest facility parameters: forwarding to the record, the
// "/solveClosestFacility" fields and the reading of a layer's defaults.
#include "closest_facility_task_parameters_impl.h"

#include "qt_api/json_conversion.h"
#include "qt_api/url_query_item.h"

#include <cmath>

namespace Gavlin {

using Parameters = ClosestFacilityTaskParameters;

// The base class receives a new record of the closest facility type; getImpl counts on that type
// and on no other being passed here.
Parameters::ClosestFacilityTaskParameters(QObject* parent)
    : TNTaskParameters(new Closest_facility_task_parameters_impl(), parent)
{
}

Parameters::~ClosestFacilityTaskParameters() = default;

Closest_facility_task_parameters_impl* Parameters::getImpl() const
{
  // The cast is not checked at run time. It is valid because the constructor gave the base exactly
  // this type of record.
  return static_cast<Closest_facility_task_parameters_impl*>(TNTaskParameters::getImpl());
}

TNFeatures* Parameters::facilities() const { return getImpl()->facilities; }
// Only the pointer is stored: the features are not copied, and those set before are not deleted.
// They are read when a request is generated, so they must still exist then. Null takes the field
// out of the request.
void Parameters::setFacilities(TNFeatures* facilities) { getImpl()->facilities = facilities; }
TNFeatures* Parameters::incidents() const { return getImpl()->incidents; }
// Kept by pointer under the same rules as the facilities.
void Parameters::setIncidents(TNFeatures* incidents) { getImpl()->incidents = incidents; }
bool Parameters::isReturnDirections() const { return getImpl()->return_directions; }
void Parameters::setReturnDirections(const bool& value) { getImpl()->return_directions = value; }
QString Parameters::directionsLanguage() const { return getImpl()->directions_language; }
void Parameters::setDirectionsLanguage(const QString& language) { getImpl()->directions_language = language; }
DirectionsOutputType Parameters::directionsOutputType() const { return getImpl()->directions_output_type; }
void Parameters::setDirectionsOutputType(const DirectionsOutputType& type) { getImpl()->directions_output_type = type; }
QString Parameters::directionsStyleName() const { return getImpl()->directions_style_name; }
void Parameters::setDirectionsStyleName(const QString& style) { getImpl()->directions_style_name = style; }
DirectionsLengthUnit Parameters::directionsLengthUnit() const { return getImpl()->directions_length_unit; }
void Parameters::setDirectionsLengthUnit(const DirectionsLengthUnit& unit) { getImpl()->directions_length_unit = unit; }
QString Parameters::directionsTimeAttributeName() const { return getImpl()->directions_time_attribute_name; }
void Parameters::setDirectionsTimeAttributeName(const QString& name)
{
  getImpl()->directions_time_attribute_name = name;
}
bool Parameters::isReturnCFRoutes() const { return getImpl()->return_routes; }
void Parameters::setReturnCFRoutes(const bool& value) { getImpl()->return_routes = value; }
bool Parameters::isReturnFacilities() const { return getImpl()->return_facilities; }
void Parameters::setReturnFacilities(const bool& value) { getImpl()->return_facilities = value; }
bool Parameters::isReturnIncidents() const { return getImpl()->return_incidents; }
void Parameters::setReturnIncidents(const bool& value) { getImpl()->return_incidents = value; }
double Parameters::defaultCutoff() const { return getImpl()->default_cutoff; }
// Passing NaN makes the cutoff unset again, so it is no longer sent.
void Parameters::setDefaultCutoff(const double& cutoff) { getImpl()->default_cutoff = cutoff; }
int Parameters::defaultTargetFacilityCount() const { return getImpl()->default_target_facility_count; }
// The lowest int makes the count unset again; any other number, 0 and negatives included, is sent
// as it is.
void Parameters::setDefaultTargetFacilityCount(const int& count) { getImpl()->default_target_facility_count = count; }
TNTravelDirection Parameters::travelDirection() const { return getImpl()->travel_direction; }
void Parameters::setTravelDirection(const TNTravelDirection& direction) { getImpl()->travel_direction = direction; }
qint64 Parameters::timeOfDay() const { return getImpl()->time_of_day; }
void Parameters::setTimeOfDay(const qint64& time) { getImpl()->time_of_day = time; }
TNTimeOfDayUsage Parameters::timeOfDayUsage() const { return getImpl()->time_of_day_usage; }
void Parameters::setTimeOfDayUsage(const TNTimeOfDayUsage& usage) { getImpl()->time_of_day_usage = usage; }

// Each call builds a new map from the record as it is now, so a later setter does not change a map
// already returned.
QMap<QString, QVariant> Parameters::generateRequestParams() const { return getImpl()->generate_request_params(); }
void Parameters::fromJSON(const QString& json) { getImpl()->from_json(json); }

// Starts from the fields common to the network tasks and adds its own; insert replaces a value
// already under the same key. A field still at its unset mark (null, empty text, ServerDefault,
// NaN, the lowest int or a time of 0) is left out, while the flags and the directions output type
// are always sent.
QVariantMap Closest_facility_task_parameters_impl::generate_request_params() const
{
  QVariantMap params = generate_common_request_params();
  // Captures the map by reference, so it adds straight to the result. An empty text counts as
  // unset and adds no key at all, rather than a key with an empty value.
  const auto text = [&params](const char* key, const QString& value) {
    if (!value.isEmpty())
      params.insert(QLatin1String(key), value);
  };
  // Sent unless the service's default, as for routes and service areas.
  if (output_lines != TNOutputLine::ServerDefault)
    params.insert(QStringLiteral("outputLines"), TNTaskParameters::TNOutputLineToString(output_lines));
  // The pointer is followed here, so the null test must come first.
  if (facilities)
    params.insert(QStringLiteral("facilities"), features_request_value(*facilities));
  if (incidents)
    params.insert(QStringLiteral("incidents"), features_request_value(*incidents));
  // Sent whether true or false, so the request states the choice itself and does not lean on a
  // default of the service. The three return flags below work the same way.
  params.insert(QStringLiteral("returnDirections"), request_boolean(return_directions));
  text("directionsLanguage", directions_language);
  params.insert(QStringLiteral("directionsOutputType"),
                TNTaskParameters::DirectionsOutputTypeToString(directions_output_type));
  text("directionsStyleName", directions_style_name);
  if (directions_length_unit != DirectionsLengthUnit::ServerDefault)
    params.insert(QStringLiteral("directionsLengthUnit"),
                  TNTaskParameters::DirectionsLengthUnitToString(directions_length_unit));
  text("directionsTimeAttributeName", directions_time_attribute_name);
  params.insert(QStringLiteral("returnCFRoutes"), request_boolean(return_routes));
  params.insert(QStringLiteral("returnFacilities"), request_boolean(return_facilities));
  params.insert(QStringLiteral("returnIncidents"), request_boolean(return_incidents));
  // NaN compares unequal even to itself, so only isnan can find the unset mark. The number is
  // written in fixed notation with 14 decimals and no exponent: 5 becomes "5.00000000000000".
  if (!std::isnan(default_cutoff))
    params.insert(QStringLiteral("defaultCutoff"), QString::number(default_cutoff, 'f', 14));
  if (default_target_facility_count != std::numeric_limits<int>::min())
    params.insert(QStringLiteral("defaultTargetFacilityCount"), QString::number(default_target_facility_count));
  if (travel_direction != TNTravelDirection::ServerDefault)
    params.insert(QStringLiteral("travelDirection"), TNTaskParameters::TNTravelDirectionToString(travel_direction));
  // As 0 is the unset mark, a time of exactly 0 is not sent even when a caller set it; negative
  // times are.
  if (time_of_day != 0)
    params.insert(QStringLiteral("timeOfDay"), QString::number(time_of_day));
  if (time_of_day_usage != TNTimeOfDayUsage::ServerDefault)
    params.insert(QStringLiteral("timeOfDayUsage"), TNTaskParameters::TNTimeOfDayUsageToString(time_of_day_usage));
  return params;
}

// Reads a layer's description into the record. Its keys are not those of the request:
// "outputLineType" here is "outputLines" there, and "facilityCount" is
// "defaultTargetFacilityCount", so a generated request cannot be read back this way. The
// facilities, the incidents, the return flags, the directions output type and the style name are
// not assigned here.
void Closest_facility_task_parameters_impl::from_json(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  // A missing key gives an invalid variant, which reads as an empty text or as false; the guards
  // below rely on the empty text.
  const auto value = [&map](const char* key) { return map.value(QLatin1String(key)); };
  read_layer_defaults(map);
  default_cutoff = value("defaultCutoffValue").toDouble();
  default_target_facility_count = variant_to_int(value("facilityCount"));
  const QString direction = value("travelDirection").toString();
  // An enumeration is converted only when the layer names a value. Without one the record keeps
  // what it had, be it ServerDefault or a caller's choice. The line type, length unit and time
  // usage follow the same rule.
  if (!direction.isEmpty())
    travel_direction = TNTaskParameters::StringToTNTravelDirection(direction);
  setUseHierarchy(value("useHierarchy").toBool());
  const QString line_type = value("outputLineType").toString();
  if (!line_type.isEmpty())
    output_lines = TNTaskParameters::StringToTNOutputLine(line_type);
  // Assigned without a guard, unlike the enumerations: a missing key clears a language set
  // earlier, and the request then omits the field. The time attribute below behaves alike.
  directions_language = value("directionsLanguage").toString();
  const QString length_units = value("directionsLengthUnits").toString();
  if (!length_units.isEmpty())
    directions_length_unit = TNTaskParameters::StringToDirectionsLengthUnit(length_units);
  directions_time_attribute_name = value("directionsTimeAttribute").toString();
  time_of_day = variant_to_qint64(value("timeOfDay"));
  const QString usage = value("timeOfDayUsage").toString();
  if (!usage.isEmpty())
    time_of_day_usage = TNTaskParameters::StringToTNTimeOfDayUsage(usage);
}

} // namespace Gavlin
