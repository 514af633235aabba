// A routing direction: its record, the reader of a "/solve" directions
// feature and the service texts of the 32 maneuvers.
#include "routing_direction_impl.h"

#include "compressed_geometry.h"
#include "enumeration_texts.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace {

const char* const maneuver_texts[] = {
    "wexoDMTUnknown",       "wexoDMTStop",           "wexoDMTStraight",      "wexoDMTBearLeft",
    "wexoDMTBearRight",     "wexoDMTTurnLeft",       "wexoDMTTurnRight",     "wexoDMTSharpLeft",
    "wexoDMTSharpRight",    "wexoDMTUTurn",          "wexoDMTFerry",         "wexoDMTRoundabout",
    "wexoDMTHighwayMerge",  "wexoDMTHighwayExit",    "wexoDMTHighwayChange", "wexoDMTForkCenter",
    "wexoDMTForkLeft",      "wexoDMTForkRight",      "wexoDMTDepart",        "wexoDMTTripItem",
    "wexoDMTEndOfFerry",    "wexoDMTRampRight",      "wexoDMTRampLeft",      "wexoDMTTurnLeftRight",
    "wexoDMTTurnRightLeft", "wexoDMTTurnRightRight", "wexoDMTTurnLeftLeft",  "wexoDMTPedestrianRamp",
    "wexoDMTElevator",      "wexoDMTEscalator",      "wexoDMTStairs",        "wexoDMTDoorPassage"};

} // namespace

void Routing_direction_impl::read(const QVariantMap& feature, const SpatialReference& sr)
{
  const QVariantMap attributes = feature.value(QStringLiteral("attributes")).toMap();
  if (!attributes.isEmpty()) {
    length = attributes.value(QStringLiteral("length")).toDouble();
    time = attributes.value(QStringLiteral("time")).toDouble();
    eta = attributes.value(QStringLiteral("ETA")).toLongLong();
    maneuver = RoutingDirection::StringToRoutingManeuver(attributes.value(QStringLiteral("maneuverType")).toString());
    text = attributes.value(QStringLiteral("text")).toString();
  }
  compressed_geometry = feature.value(QStringLiteral("compressedGeometry")).toString();
  spatial_reference = sr;
  // Decoded on the first geometry() read (a long route's answer holds
  // thousands of directions, most never drawn); without a compressed text
  // the geometry held stays.
  if (!compressed_geometry.isEmpty())
    geometry = Geometry();
  directions_strings.clear();
  for (const QVariant& element : feature.value(QStringLiteral("strings")).toList()) {
    const QVariantMap entry = element.toMap();
    if (entry.isEmpty())
      continue;
    const QString value = entry.value(QStringLiteral("string")).toString();
    const QString type = entry.value(QStringLiteral("stringType")).toString();
    if (!value.isEmpty() && !type.isEmpty())
      directions_strings.append(DirectionsString(DirectionsString::QStringToDirectionsStringType(type), value));
  }
}

RoutingDirection::RoutingDirection() = default;
RoutingDirection::RoutingDirection(const RoutingDirection& other) = default;
RoutingDirection::RoutingDirection(RoutingDirection&& other) noexcept = default;
RoutingDirection& RoutingDirection::operator=(const RoutingDirection& other) = default;
RoutingDirection& RoutingDirection::operator=(RoutingDirection&& other) noexcept = default;
RoutingDirection::~RoutingDirection() = default;

double RoutingDirection::length() const { return impl_.read().length; }
double RoutingDirection::time() const { return impl_.read().time; }
QString RoutingDirection::text() const { return impl_.read().text; }
qint64 RoutingDirection::eta() const { return impl_.read().eta; }
RoutingManeuver RoutingDirection::maneuver() const { return impl_.read().maneuver; }
QList<DirectionsString> RoutingDirection::directionsStrings() const { return impl_.read().directions_strings; }
QList<DirectionsEvent> RoutingDirection::directionsEvents() const { return impl_.read().directions_events; }

Geometry RoutingDirection::geometry() const
{
  const Routing_direction_impl& fields = impl_.read();
  if (!fields.geometry.isNull())
    return fields.geometry;
  Polyline decoded = decode_compressed_geometry(fields.compressed_geometry, fields.spatial_reference);
  // A moved-from direction reads the shared defaults, which stay as they are.
  if (impl_.has_record())
    fields.geometry = decoded;
  return std::move(decoded);
}

bool RoutingDirection::operator==(const RoutingDirection& other) const
{
  const Routing_direction_impl& a = impl_.read();
  const Routing_direction_impl& b = other.impl_.read();
  return a.length == b.length && a.time == b.time && a.text == b.text && a.eta == b.eta && a.maneuver == b.maneuver &&
         geometry() == other.geometry() && a.directions_strings == b.directions_strings &&
         a.directions_events == b.directions_events;
}

bool RoutingDirection::isEmpty() const
{
  const Routing_direction_impl& a = impl_.read();
  return a.length == 0 && a.time == 0 && a.text.isEmpty() && a.eta == 0 && a.maneuver == RoutingManeuver::Unknown &&
         a.directions_strings.isEmpty() && a.directions_events.isEmpty();
}

void RoutingDirection::clear()
{
  if (!impl_.has_record())
    return;
  Routing_direction_impl& a = impl_.write();
  a.length = 0;
  a.time = 0;
  a.eta = 0;
  a.maneuver = RoutingManeuver::Unknown;
  a.text.clear();
  a.directions_strings.clear();
  a.directions_events.clear();
}

void RoutingDirection::fromJson(const QString& json)
{
  QVariantMap feature;
  json_to_variant_map(feature, json);
  impl_.write().read(feature, SpatialReference());
}

QString RoutingDirection::RoutingManeuverToString(const RoutingManeuver& maneuver)
{
  return enumeration_text(maneuver_texts, static_cast<int>(maneuver));
}

RoutingManeuver RoutingDirection::StringToRoutingManeuver(const QString& text)
{
  return static_cast<RoutingManeuver>(enumeration_value(maneuver_texts, text, 0));
}

} // namespace Gavlin
