// The common parameters: forwarding to the record, the enumeration texts
// and the request fields every solve sends.
#include "tn_task_parameters_impl.h"

#include "enumeration_texts.h"

#include "qt_api/attribute_parameter_value.h"
#include "qt_api/json_conversion.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/tn_features_as_layer.h"
#include "tn_features_impl.h"

#include <cmath>

namespace Gavlin {

namespace {

// Keeps the settings that network solves have in common and turns them into request fields. The
// public class forwards to a record, its child, whose accessors are virtual so that a derived
// record can replace them. read_layer_defaults() fills the record from a layer's description, and
// generate_common_request_params() builds the map from the same fields, leaving out those still at
// their unset value. The tables below serve both directions, enumerator to text and back: an
// enumerator's number is the position of its text, so the order of the entries must match the
// enumeration.
const char* const output_line_texts[] = {"wexoTNOutputLineNone", "wexoTNOutputLineStraight",
                                         "wexoTNOutputLineTrueShape", "wexoTNOutputLineTrueShapeWithMeasure",
                                         "default"};
const char* const u_turn_texts[] = {"wexoNFSBAllowBacktrack", "wexoNFSBAtDeadEndsOnly", "wexoNFSBNoBacktrack",
                                    "wexoNFSBAtDeadEndsAndIntersections", "default"};
const char* const output_polygon_texts[] = {"wexoTNOutputPolygonNone", "wexoTNOutputPolygonSimplified",
                                            "wexoTNOutputPolygonDetailed", "default"};
const char* const travel_direction_texts[] = {"wexoTNTravelDirectionFromFacility", "wexoTNTravelDirectionToFacility",
                                              "default"};
// This table has no "default" entry, so the two conversions that use it name wexoDOTStandard and
// Standard as their fallback.
const char* const directions_output_texts[] = {"wexoDOTComplete", "wexoDOTCompleteNoEvents", "wexoDOTInstructionsOnly",
                                               "wexoDOTStandard", "wexoDOTSummaryOnly"};
const char* const length_unit_texts[] = {"wexoTNUFeet",          "wexoTNUKilometers", "wexoTNUMeters", "wexoTNUMiles",
                                         "wexoTNUNauticalMiles", "wexoTNUYards",      "default"};
const char* const time_of_day_texts[] = {"wexoTNTimeOfDayUseAsStartTime", "wexoTNTimeOfDayUseAsEndTime",
                                         "wexoTNTimeOfDayNotUsed", "default"};

} // namespace

TNTaskParameters::TNTaskParameters(QObject* parent) : TNTaskParameters(new TN_task_parameters_impl(), parent) {}

// A derived class passes its own record here. Making it a child lets Qt delete it with this
// object, so two parameters objects must not be given the same record.
TNTaskParameters::TNTaskParameters(TN_task_parameters_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

TNTaskParameters::~TNTaskParameters() = default;

TNFeatures* TNTaskParameters::pointBarriers() const { return impl_->pointBarriers(); }
// The pointer is kept without taking ownership, and null takes these barriers out of the request.
// The object must stay alive as long as a request may be built from it.
void TNTaskParameters::setPointBarriers(TNFeatures* barriers) { impl_->setPointBarriers(barriers); }
TNFeatures* TNTaskParameters::polylineBarriers() const { return impl_->polylineBarriers(); }
void TNTaskParameters::setPolylineBarriers(TNFeatures* barriers) { impl_->setPolylineBarriers(barriers); }
TNFeatures* TNTaskParameters::polygonBarriers() const { return impl_->polygonBarriers(); }
void TNTaskParameters::setPolygonBarriers(TNFeatures* barriers) { impl_->setPolygonBarriers(barriers); }
QList<AttributeParameterValue*> TNTaskParameters::attributeParameterValues() const
{
  return impl_->attributeParameterValues();
}
void TNTaskParameters::setAttributeParameterValues(QList<AttributeParameterValue*> values)
{
  // Moves the list of pointers; the objects are neither adopted nor copied. Values that
  // read_layer_defaults() created remain children of the record even when their list is replaced
  // here.
  impl_->setAttributeParameterValues(std::move(values));
}
bool TNTaskParameters::isReturnPointBarriers() const { return impl_->isReturnPointBarriers(); }
void TNTaskParameters::setReturnPointBarriers(const bool& value) { impl_->setReturnPointBarriers(value); }
bool TNTaskParameters::isReturnPolylineBarriers() const { return impl_->isReturnPolylineBarriers(); }
void TNTaskParameters::setReturnPolylineBarriers(const bool& value) { impl_->setReturnPolylineBarriers(value); }
bool TNTaskParameters::isReturnPolygonBarriers() const { return impl_->isReturnPolygonBarriers(); }
void TNTaskParameters::setReturnPolygonBarriers(const bool& value) { impl_->setReturnPolygonBarriers(value); }
SpatialReference TNTaskParameters::outSpatialReference() const { return impl_->outSpatialReference(); }
void TNTaskParameters::setOutSpatialReference(const SpatialReference& sr) { impl_->setOutSpatialReference(sr); }
TNOutputLine TNTaskParameters::outputLines() const { return impl_->outputLines(); }
// The common request fields do not include this one; a solve that sends it has to insert it
// itself.
void TNTaskParameters::setOutputLines(const TNOutputLine& lines) { impl_->setOutputLines(lines); }
QStringList TNTaskParameters::accumulateAttributeNames() const { return impl_->accumulateAttributeNames(); }
void TNTaskParameters::setAccumulateAttributeNames(const QStringList& names)
{
  impl_->setAccumulateAttributeNames(names);
}
QString TNTaskParameters::impedanceAttributeName() const { return impl_->impedanceAttributeName(); }
void TNTaskParameters::setImpedanceAttributeName(const QString& name) { impl_->setImpedanceAttributeName(name); }
QStringList TNTaskParameters::restrictionAttributeNames() const { return impl_->restrictionAttributeNames(); }
void TNTaskParameters::setRestrictionAttributeNames(const QStringList& names)
{
  impl_->setRestrictionAttributeNames(names);
}
UTurnRestriction TNTaskParameters::restrictUTurns() const { return impl_->restrictUTurns(); }
void TNTaskParameters::setRestrictUTurns(const UTurnRestriction& restriction) { impl_->setRestrictUTurns(restriction); }
// Gives false both when unset and when set to false; the request tells the two apart.
bool TNTaskParameters::useHierarchy() const { return impl_->useHierarchy(); }
void TNTaskParameters::setUseHierarchy(const bool& value) { impl_->setUseHierarchy(value); }
// NaN until a precision is set, so callers need std::isnan rather than a comparison to detect
// that.
double TNTaskParameters::outputGeometryPrecision() const { return impl_->outputGeometryPrecision(); }
void TNTaskParameters::setOutputGeometryPrecision(const double& precision)
{
  impl_->setOutputGeometryPrecision(precision);
}
WexoUnit TNTaskParameters::outputGeometryPrecisionUnits() const { return impl_->outputGeometryPrecisionUnits(); }
void TNTaskParameters::setOutputGeometryPrecisionUnits(const WexoUnit& unit)
{
  impl_->setOutputGeometryPrecisionUnits(unit);
}
bool TNTaskParameters::isReturnZ() const { return impl_->isReturnZ(); }
void TNTaskParameters::setReturnZ(const bool& value) { impl_->setReturnZ(value); }

QString TNTaskParameters::TNOutputLineToString(const TNOutputLine& value)
{
  return enumeration_text(output_line_texts, static_cast<int>(value));
}
QString TNTaskParameters::UTurnRestrictionToString(const UTurnRestriction& value)
{
  return enumeration_text(u_turn_texts, static_cast<int>(value));
}
QString TNTaskParameters::TNOutputPolygonToString(const TNOutputPolygon& value)
{
  return enumeration_text(output_polygon_texts, static_cast<int>(value));
}
QString TNTaskParameters::TNTravelDirectionToString(const TNTravelDirection& value)
{
  return enumeration_text(travel_direction_texts, static_cast<int>(value));
}
QString TNTaskParameters::DirectionsOutputTypeToString(DirectionsOutputType value)
{
  return enumeration_text(directions_output_texts, static_cast<int>(value), QStringLiteral("wexoDOTStandard"));
}
QString TNTaskParameters::DirectionsLengthUnitToString(DirectionsLengthUnit value)
{
  return enumeration_text(length_unit_texts, static_cast<int>(value), QStringLiteral("default"));
}
QString TNTaskParameters::TNTimeOfDayUsageToString(TNTimeOfDayUsage value)
{
  return enumeration_text(time_of_day_texts, static_cast<int>(value), QStringLiteral("default"));
}

TNOutputLine TNTaskParameters::StringToTNOutputLine(const QString& text)
{
  // The position of the text is the enumerator's number: "wexoTNOutputLineStraight" stands at 1
  // and becomes the enumerator with the value 1.
  return static_cast<TNOutputLine>(
      enumeration_value(output_line_texts, text, static_cast<int>(TNOutputLine::ServerDefault)));
}
UTurnRestriction TNTaskParameters::StringToUTurnRestriction(const QString& text)
{
  return static_cast<UTurnRestriction>(
      enumeration_value(u_turn_texts, text, static_cast<int>(UTurnRestriction::ServerDefault)));
}
TNOutputPolygon TNTaskParameters::StringToTNOutputPolygon(const QString& text)
{
  return static_cast<TNOutputPolygon>(
      enumeration_value(output_polygon_texts, text, static_cast<int>(TNOutputPolygon::ServerDefault)));
}
TNTravelDirection TNTaskParameters::StringToTNTravelDirection(const QString& text)
{
  return static_cast<TNTravelDirection>(
      enumeration_value(travel_direction_texts, text, static_cast<int>(TNTravelDirection::ServerDefault)));
}
DirectionsOutputType TNTaskParameters::StringToDirectionsOutputType(QString text)
{
  return static_cast<DirectionsOutputType>(
      enumeration_value(directions_output_texts, text, static_cast<int>(DirectionsOutputType::Standard)));
}
DirectionsLengthUnit TNTaskParameters::StringToDirectionsLengthUnit(QString text)
{
  return static_cast<DirectionsLengthUnit>(
      enumeration_value(length_unit_texts, text, static_cast<int>(DirectionsLengthUnit::ServerDefault)));
}
TNTimeOfDayUsage TNTaskParameters::StringToTNTimeOfDayUsage(QString text)
{
  return static_cast<TNTimeOfDayUsage>(
      enumeration_value(time_of_day_texts, text, static_cast<int>(TNTimeOfDayUsage::ServerDefault)));
}

QVariant TN_task_parameters_impl::features_request_value(const TNFeatures& features)
{
  // A JSON object travels as a map; compressed points (or nothing) as the
  // text itself. The library's own inputs give that value directly; a
  // subclass's JSON text is read back.
  const QMetaObject* kind = features.metaObject();
  // Compares the exact class, where a qobject_cast would also accept a subclass and so bypass its
  // own toJson(). A subclass must carry Q_OBJECT for this to work, because otherwise metaObject()
  // reports the base class and the shortcut is taken.
  if (kind == &TNFeaturesAsFeature::staticMetaObject || kind == &TNFeaturesAsLayer::staticMetaObject)
    return features.impl_->request_value();
  const QString text = features.toJson();
  QVariantMap parsed;
  json_to_variant_map(parsed, text);
  // Text that is no JSON object leaves the map empty and is passed on unchanged. So is "{}", which
  // therefore travels as text rather than as an empty map.
  if (!parsed.isEmpty())
    return parsed;
  return text;
}

// Replaces a setting where the layer states one and keeps the present value where it states
// nothing. Whatever a caller wants to prevail must therefore be set after this call. The attribute
// parameter values are the exception: they are added to the list, and a second call would add them
// again.
void TN_task_parameters_impl::read_layer_defaults(const QVariantMap& description)
{
  const auto non_empty_texts = [&description](const char* key) {
    QStringList texts;
    // Elements without text are dropped: a list of "" and "Oneway" gives one name, and a list of
    // nothing but empty texts counts as no list, which leaves the present names alone.
    for (const QVariant& element : description.value(QLatin1String(key)).toList())
      if (!element.toString().isEmpty())
        texts.append(element.toString());
    return texts;
  };
  const QString impedance = description.value(QStringLiteral("impedance")).toString();
  if (!impedance.isEmpty())
    impedance_attribute_name = impedance;
  const QStringList restrictions = non_empty_texts("restrictions");
  if (!restrictions.isEmpty())
    restriction_attribute_names = restrictions;
  const QString u_turns = description.value(QStringLiteral("restrictUTurns")).toString();
  if (!u_turns.isEmpty())
    restrict_u_turns = TNTaskParameters::StringToUTurnRestriction(u_turns);
  const QStringList accumulate = non_empty_texts("accumulateAttributeNames");
  if (!accumulate.isEmpty())
    accumulate_attribute_names = accumulate;
  for (const QVariant& element : description.value(QStringLiteral("attributeParameterValues")).toList()) {
    // The record is the parent and deletes these. fromJson() takes text, hence the element is
    // written back to JSON first.
    auto* value = new AttributeParameterValue(this);
    value->fromJson(variant_to_json(element));
    attribute_parameter_values.append(value);
  }
  const QVariantMap sr = description.value(QStringLiteral("outputSpatialReference")).toMap();
  if (!sr.isEmpty()) {
    SpatialReference reference;
    reference.fromJson(variant_map_to_json(sr));
    // An object can have members and still yield no reference; this second check keeps such a one
    // from wiping out the present reference.
    if (!reference.isEmpty())
      out_spatial_reference = reference;
  }
}

// Reads nearly all fields directly rather than through the virtual accessors, so a derived record
// that overrides pointBarriers() does not change what is sent here. A derived builder that inserts
// a key already in the map replaces its value.
QVariantMap TN_task_parameters_impl::generate_common_request_params() const
{
  QVariantMap params;
  if (point_barriers)
    params.insert(QStringLiteral("barriers"), features_request_value(*point_barriers));
  if (polyline_barriers)
    params.insert(QStringLiteral("polylineBarriers"), features_request_value(*polyline_barriers));
  if (polygon_barriers)
    params.insert(QStringLiteral("polygonBarriers"), features_request_value(*polygon_barriers));
  if (!attribute_parameter_values.isEmpty()) {
    QVariantList values;
    for (const AttributeParameterValue* value : attribute_parameter_values) {
      // A null entry is skipped but has already counted in the check above: a list of nulls alone
      // sends an empty array.
      if (!value)
        continue;
      QVariantMap entry;
      entry.insert(QStringLiteral("attributeName"), value->attributeName());
      entry.insert(QStringLiteral("parameterName"), value->parameterName());
      entry.insert(QStringLiteral("value"), value->value());
      values.append(entry);
    }
    params.insert(QStringLiteral("attributeParameterValues"), values);
  }
  // The return flags go out only when true; false and never set look the same in the request.
  if (return_point_barriers)
    params.insert(QStringLiteral("returnBarriers"), true);
  if (return_polyline_barriers)
    params.insert(QStringLiteral("returnPolylineBarriers"), true);
  if (return_polygon_barriers)
    params.insert(QStringLiteral("returnPolygonBarriers"), true);
  if (!out_spatial_reference.isEmpty())
    params.insert(QStringLiteral("outSR"), out_spatial_reference.wkid());
  // The names travel as one text: Minutes and Meters become "Minutes,Meters". An empty list sends
  // no key rather than an empty text.
  if (!accumulate_attribute_names.isEmpty())
    params.insert(QStringLiteral("accumulateAttributeNames"), accumulate_attribute_names.join(QLatin1Char(',')));
  if (!impedance_attribute_name.isEmpty())
    params.insert(QStringLiteral("impedanceAttributeName"), impedance_attribute_name);
  if (!restriction_attribute_names.isEmpty())
    params.insert(QStringLiteral("restrictionAttributeNames"), restriction_attribute_names.join(QLatin1Char(',')));
  // ServerDefault is expressed by the missing key; its text "default" is not sent.
  if (restrict_u_turns != UTurnRestriction::ServerDefault)
    params.insert(QStringLiteral("restrictUTurns"), TNTaskParameters::UTurnRestrictionToString(restrict_u_turns));
  // Compared with -1 because 0 is an explicit false that must be sent. After
  // setUseHierarchy(false) the key holds false; without such a call there is no key.
  // useHierarchy() turns the number into a bool.
  if (use_hierarchy != -1)
    params.insert(QStringLiteral("useHierarchy"), useHierarchy());
  // NaN equals nothing, itself included, so a plain comparison could not detect the unset state. A
  // precision of 0 counts as set and is sent.
  if (!std::isnan(output_geometry_precision))
    params.insert(QStringLiteral("outputGeometryPrecision"), output_geometry_precision);
  // Does not depend on the precision: units set alone are sent alone.
  if (output_geometry_precision_units != WexoUnitUnknown)
    params.insert(QStringLiteral("outputGeometryPrecisionUnits"),
                  Unit::WexoUnitToString(output_geometry_precision_units));
  if (return_z)
    params.insert(QStringLiteral("returnZ"), true);
  return params;
}

} // namespace Gavlin
