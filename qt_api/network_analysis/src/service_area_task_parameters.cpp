// Service area parameters: forwarding to the record, the
// "/solveServiceArea" fields and the reading of a layer's defaults.
#include "service_area_task_parameters_impl.h"

#include "qt_api/json_conversion.h"

#include <cmath>

namespace Gavlin {

namespace {

// Keeps the service area settings in a record, writes them out as request fields and reads them
// from a layer's JSON. Several settings have a value that means "not set", such as -1 for the
// integer flags, NaN for the trim distance and ServerDefault for the enumerations;
// generate_request_params leaves those out so that the service decides. The public setters and
// from_json write the same fields, so whichever runs last determines the next request.
bool tri_state_true(int value) { return value == 1; }
int tri_state(bool value) { return value ? 1 : 0; }

} // namespace

ServiceAreaTaskParameters::ServiceAreaTaskParameters(QObject* parent)
    : TNTaskParameters(new Service_area_task_parameters_impl(), parent)
{
}

ServiceAreaTaskParameters::~ServiceAreaTaskParameters() = default;

Service_area_task_parameters_impl* ServiceAreaTaskParameters::getImpl() const
{
  // The cast holds because the constructor hands the base a Service_area_task_parameters_impl.
  return static_cast<Service_area_task_parameters_impl*>(TNTaskParameters::getImpl());
}

TNFeatures* ServiceAreaTaskParameters::facilities() const { return getImpl()->facilities; }
// The features aren't turned into request text here but in generate_request_params, so changes
// made to them before then still count.
void ServiceAreaTaskParameters::setFacilities(TNFeatures* facilities) { getImpl()->facilities = facilities; }
QList<double> ServiceAreaTaskParameters::defaultBreaks() const { return getImpl()->default_breaks; }
void ServiceAreaTaskParameters::setDefaultBreaks(const QList<double>& breaks) { getImpl()->default_breaks = breaks; }
QStringList ServiceAreaTaskParameters::excludeSourcesFromPolygons() const
{
  return getImpl()->exclude_sources_from_polygons;
}
void ServiceAreaTaskParameters::setExcludeSourcesFromPolygons(const QStringList& sources)
{
  getImpl()->exclude_sources_from_polygons = sources;
}
bool ServiceAreaTaskParameters::mergeSimilarPolygonRanges() const
{
  // Unset (-1) and false (0) both read as false. Passing the value read back to the setter
  // therefore changes -1 to 0, and the flag is then sent as an explicit false. The other flags
  // stored through tri_state behave the same way.
  return tri_state_true(getImpl()->merge_similar_polygon_ranges);
}
void ServiceAreaTaskParameters::setMergeSimilarPolygonRanges(const bool& value)
{
  getImpl()->merge_similar_polygon_ranges = tri_state(value);
}
bool ServiceAreaTaskParameters::overlapLines() const { return tri_state_true(getImpl()->overlap_lines); }
void ServiceAreaTaskParameters::setOverlapLines(const bool& value) { getImpl()->overlap_lines = tri_state(value); }
bool ServiceAreaTaskParameters::overlapPolygons() const { return tri_state_true(getImpl()->overlap_polygons); }
void ServiceAreaTaskParameters::setOverlapPolygons(const bool& value)
{
  getImpl()->overlap_polygons = tri_state(value);
}
bool ServiceAreaTaskParameters::splitLinesAtBreaks() const { return tri_state_true(getImpl()->split_lines_at_breaks); }
void ServiceAreaTaskParameters::setSplitLinesAtBreaks(const bool& value)
{
  getImpl()->split_lines_at_breaks = tri_state(value);
}
bool ServiceAreaTaskParameters::splitPolygonsAtBreaks() const
{
  return tri_state_true(getImpl()->split_polygons_at_breaks);
}
void ServiceAreaTaskParameters::setSplitPolygonsAtBreaks(const bool& value)
{
  getImpl()->split_polygons_at_breaks = tri_state(value);
}
bool ServiceAreaTaskParameters::trimOuterPolygon() const { return tri_state_true(getImpl()->trim_outer_polygon); }
void ServiceAreaTaskParameters::setTrimOuterPolygon(const bool& value)
{
  getImpl()->trim_outer_polygon = tri_state(value);
}
TNOutputPolygon ServiceAreaTaskParameters::outputPolygons() const { return getImpl()->output_polygons; }
void ServiceAreaTaskParameters::setOutputPolygons(const TNOutputPolygon& polygons)
{
  getImpl()->output_polygons = polygons;
}
double ServiceAreaTaskParameters::trimPolygonDistance() const { return getImpl()->trim_polygon_distance; }
void ServiceAreaTaskParameters::setTrimPolygonDistance(const double& distance)
{
  // NaN takes the distance out of the request again; 0 is a real value and is sent.
  getImpl()->trim_polygon_distance = distance;
}
WexoUnit ServiceAreaTaskParameters::trimPolygonDistanceUnits() const { return getImpl()->trim_polygon_distance_units; }
void ServiceAreaTaskParameters::setTrimPolygonDistanceUnits(const WexoUnit& unit)
{
  getImpl()->trim_polygon_distance_units = unit;
}
bool ServiceAreaTaskParameters::isReturnFacilities() const { return getImpl()->return_facilities; }
void ServiceAreaTaskParameters::setReturnFacilities(const bool& value) { getImpl()->return_facilities = value; }
qint64 ServiceAreaTaskParameters::timeOfDay() const { return getImpl()->time_of_day; }
// A time of 0 counts as no time and isn't sent.
void ServiceAreaTaskParameters::setTimeOfDay(const qint64& time) { getImpl()->time_of_day = time; }
TNTravelDirection ServiceAreaTaskParameters::travelDirection() const { return getImpl()->travel_direction; }
void ServiceAreaTaskParameters::setTravelDirection(const TNTravelDirection& direction)
{
  getImpl()->travel_direction = direction;
}

QMap<QString, QVariant> ServiceAreaTaskParameters::generateRequestParams() const
{
  return getImpl()->generate_request_params();
}
void ServiceAreaTaskParameters::fromJSON(const QString& json) { getImpl()->from_json(json); }

QVariantMap Service_area_task_parameters_impl::generate_request_params() const
{
  // Starts from the fields shared with the other task parameters; an insert below replaces a
  // shared entry of the same key.
  QVariantMap params = generate_common_request_params();
  // Every setting but the service's default is sent, Straight included.
  if (output_lines != TNOutputLine::ServerDefault)
    params.insert(QStringLiteral("outputLines"), TNTaskParameters::TNOutputLineToString(output_lines));
  if (facilities)
    params.insert(QStringLiteral("facilities"), features_request_value(*facilities));
  if (!default_breaks.isEmpty()) {
    QStringList texts;
    // NaN entries are skipped and the rest are written with up to six significant digits: 5, NaN
    // and 7.5 give "5,7.5", and 12.3456789 goes out as 12.3457.
    for (double value : default_breaks)
      if (!std::isnan(value))
        texts.append(QString::number(value, 'g', 6));
    params.insert(QStringLiteral("defaultBreaks"), texts.join(QLatin1Char(',')));
  }
  if (!exclude_sources_from_polygons.isEmpty())
    params.insert(QStringLiteral("excludeSourcesFromPolygons"), exclude_sources_from_polygons.join(QLatin1Char(',')));
  // Only -1 is left out. A stored 0 is sent as false, which overrides the service's own setting.
  if (merge_similar_polygon_ranges != -1)
    params.insert(QStringLiteral("mergeSimilarPolygonRanges"), merge_similar_polygon_ranges == 1);
  if (output_polygons != TNOutputPolygon::ServerDefault)
    params.insert(QStringLiteral("outputPolygons"), TNTaskParameters::TNOutputPolygonToString(output_polygons));
  const std::pair<const char*, int> flags[] = {{"overlapLines", overlap_lines},
                                               {"overlapPolygons", overlap_polygons},
                                               {"splitLinesAtBreaks", split_lines_at_breaks},
                                               {"splitPolygonsAtBreaks", split_polygons_at_breaks},
                                               {"trimOuterPolygon", trim_outer_polygon}};
  // The same rule for five flags: with overlap_lines at 1, overlap_polygons at 0 and the rest at
  // -1, the request gets overlapLines true and overlapPolygons false and nothing for the other
  // three.
  for (const auto& [key, value] : flags)
    if (value != -1)
      params.insert(QLatin1String(key), value == 1);
  if (!std::isnan(trim_polygon_distance))
    params.insert(QStringLiteral("trimPolygonDistance"), trim_polygon_distance);
  if (trim_polygon_distance_units != WexoUnitUnknown)
    params.insert(QStringLiteral("trimPolygonDistanceUnits"), Unit::WexoUnitToString(trim_polygon_distance_units));
  // Sent only when true, as this is a plain bool without an unset state.
  if (return_facilities)
    params.insert(QStringLiteral("returnFacilities"), true);
  if (time_of_day != 0)
    params.insert(QStringLiteral("timeOfDay"), time_of_day);
  if (travel_direction != TNTravelDirection::ServerDefault)
    params.insert(QStringLiteral("travelDirection"), TNTaskParameters::TNTravelDirectionToString(travel_direction));
  return params;
}

void Service_area_task_parameters_impl::from_json(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  // A missing key gives an invalid QVariant, which converts to false, 0, an empty text or an empty
  // list. The checks for empty below rely on this to keep the current value.
  const auto value = [&map](const char* key) { return map.value(QLatin1String(key)); };
  read_layer_defaults(map);
  // Set after read_layer_defaults, so this value is the one that stays; a missing key gives false.
  setUseHierarchy(value("useHierarchy").toBool());
  // Two keys can set output_lines. outputLines is read further down and wins when both are
  // present, so the order of the two reads matters.
  const QString line_type = value("outputLineType").toString();
  if (!line_type.isEmpty())
    output_lines = TNTaskParameters::StringToTNOutputLine(line_type);
  QList<double> breaks;
  for (const QVariant& element : value("defaultBreaks").toList())
    breaks.append(element.toDouble());
  if (!breaks.isEmpty())
    default_breaks = breaks;
  for (const QVariant& element : value("excludeSourcesFromPolygons").toList())
    if (!element.toString().isEmpty())
      exclude_sources_from_polygons.append(element.toString());
  // Stored as 0 or 1, never -1, so after this read the flag counts as set and goes into each
  // request.
  merge_similar_polygon_ranges = tri_state(value("mergeSimilarPolygonRanges").toBool());
  const QString lines = value("outputLines").toString();
  if (!lines.isEmpty())
    output_lines = TNTaskParameters::StringToTNOutputLine(lines);
  const QString polygons = value("outputPolygons").toString();
  if (!polygons.isEmpty())
    output_polygons = TNTaskParameters::StringToTNOutputPolygon(polygons);
  // Holds pointers to the fields so that the loop can write them. The keys are the ones
  // generate_request_params sends, and a new flag has to be added to both tables.
  const std::pair<const char*, int*> flags[] = {{"overlapLines", &overlap_lines},
                                                {"overlapPolygons", &overlap_polygons},
                                                {"splitLinesAtBreaks", &split_lines_at_breaks},
                                                {"splitPolygonsAtBreaks", &split_polygons_at_breaks},
                                                {"trimOuterPolygon", &trim_outer_polygon}};
  for (const auto& [key, field] : flags)
    *field = tri_state(value(key).toBool());
  trim_polygon_distance = value("trimPolygonDistance").toDouble();
  // Units and travel direction are converted only from a non-empty text; otherwise the value held
  // before stays.
  const QString units = value("trimPolygonDistanceUnits").toString();
  if (!units.isEmpty())
    trim_polygon_distance_units = Unit::StringToWexoUnit(units);
  const QString direction = value("travelDirection").toString();
  if (!direction.isEmpty())
    travel_direction = TNTaskParameters::StringToTNTravelDirection(direction);
  time_of_day = variant_to_qint64(value("timeOfDay"));
}

} // namespace Gavlin
