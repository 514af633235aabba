// A routing direction: its record, the reader of a "/solve" directions
// feature and the service texts of the 32 maneuvers.
#include "routing_direction_impl.h"

#include "compressed_geometry.h"
#include "enumeration_texts.h"

#include "qt_api/internal/json_walk.h"

#include "qt_api/json_conversion.h"

#include <algorithm>
#include <string_view>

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

using namespace std::string_view_literals;
using Wexo_ostrel::Common::JSON_parser;

// The code of the text the parser stands on when it is a non-empty text
// of ASCII characters without escapes, looked up from its bytes; -1 for
// any other value, which is then converted as the variant readers convert
// it.
int ascii_text_code(const JSON_parser& parser, int (*lookup)(std::string_view))
{
  std::string_view view;
  if (parser.current_token() != JSON_parser::value_string || !parser.current_string_view(view) || view.empty())
    return -1;
  if (std::any_of(view.begin(), view.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return -1;
  return lookup(view);
}

// The five attribute members of a feature. An "attributes" object with no
// member leaves the record's fields as they are; a member missing from a
// non-empty one reads as its default.
struct Attribute_values {
  bool any = false;
  QVariant length;
  QVariant time;
  QVariant eta;
  QVariant maneuver;
  // The maneuver's code when the last "maneuverType" was a plain text,
  // which maneuver then does not hold; -1: maneuver is to be converted.
  int maneuver_code = -1;
  QVariant text;

  // The "attributes" value whose first token the parser has just read, in
  // an object at depth; a later "attributes" replaces an earlier one.
  bool read(JSON_parser& parser, int depth)
  {
    *this = Attribute_values();
    if (parser.current_token() != JSON_parser::start_object) {
      // No object converts to an empty map: no attributes. It is read
      // all the same, for the depth limit.
      QVariant ignored;
      return json_value_to_variant(parser, ignored, depth);
    }
    return read_json_members(parser, [&](std::string_view name) {
      any = true;
      if (name == "maneuverType"sv) {
        maneuver_code = ascii_text_code(parser, &maneuver_code_of);
        if (maneuver_code >= 0)
          return true;
      }
      return read_json_slot(parser, name, depth + 1,
                            {{"length"sv, &length},
                             {"time"sv, &time},
                             {"ETA"sv, &eta},
                             {"maneuverType"sv, &maneuver},
                             {"text"sv, &text}});
    });
  }

  void apply(Routing_direction_impl& fields) const
  {
    if (!any)
      return;
    fields.length = length.toDouble();
    fields.time = time.toDouble();
    fields.eta = variant_to_qint64(eta);
    fields.maneuver = maneuver_code >= 0 ? static_cast<RoutingManeuver>(maneuver_code)
                                         : RoutingDirection::StringToRoutingManeuver(maneuver.toString());
    fields.text = text.toString();
  }
};

// A typed text of a "strings" entry; entries without a value or a type are
// left out.
// A type_code of 0 or more is the type already looked up (the type text
// is then not read).
void add_string(QList<DirectionsString>& strings, const QString& value, const QString& type, int type_code = -1)
{
  if (value.isEmpty())
    return;
  if (type_code >= 0)
    strings.append(DirectionsString(static_cast<DirectionsStringType>(type_code), value));
  else if (!type.isEmpty())
    strings.append(DirectionsString(DirectionsString::QStringToDirectionsStringType(type), value));
}

QList<DirectionsString> strings_of(const QVariantList& entries)
{
  QList<DirectionsString> strings;
  for (const QVariant& element : entries) {
    const QVariantMap entry = element.toMap();
    add_string(strings, entry.value(QStringLiteral("string")).toString(),
               entry.value(QStringLiteral("stringType")).toString());
  }
  return strings;
}

// The "strings" value whose first token the parser has just read, in an
// object at depth.
bool read_strings(JSON_parser& parser, int depth, QList<DirectionsString>& strings)
{
  if (parser.current_token() != JSON_parser::start_array) {
    QVariant value;
    if (!json_value_to_variant(parser, value, depth))
      return false;
    strings = strings_of(value.toList());
    return true;
  }
  strings.clear();
  return read_json_elements(parser, [&] {
    if (parser.current_token() != JSON_parser::start_object) {
      // No object: no text, but read for the depth limit.
      QVariant ignored;
      return json_value_to_variant(parser, ignored, depth + 1);
    }
    QVariant value;
    QVariant type;
    int type_code = -1;
    const bool read = read_json_members(parser, [&](std::string_view name) {
      if (name == "stringType"sv) {
        type_code = ascii_text_code(parser, &string_type_code_of);
        if (type_code >= 0)
          return true;
      }
      return read_json_slot(parser, name, depth + 2, {{"string"sv, &value}, {"stringType"sv, &type}});
    });
    if (read)
      add_string(strings, value.toString(), type.toString(), type_code);
    return read;
  });
}

} // namespace

void Routing_direction_impl::read(const QVariantMap& feature, const SpatialReference& sr)
{
  const QVariantMap map = feature.value(QStringLiteral("attributes")).toMap();
  Attribute_values attributes;
  attributes.any = !map.isEmpty();
  attributes.length = map.value(QStringLiteral("length"));
  attributes.time = map.value(QStringLiteral("time"));
  attributes.eta = map.value(QStringLiteral("ETA"));
  attributes.maneuver = map.value(QStringLiteral("maneuverType"));
  attributes.text = map.value(QStringLiteral("text"));
  attributes.apply(*this);
  compressed_geometry = feature.value(QStringLiteral("compressedGeometry")).toString();
  directions_strings = strings_of(feature.value(QStringLiteral("strings")).toList());
  set_reference(sr);
}

bool Routing_direction_impl::read(JSON_parser& parser, int depth, bool& members)
{
  Attribute_values attributes;
  QVariant geometry_text;
  QList<DirectionsString> strings;
  members = false;
  const bool read = read_json_members(parser, [&](std::string_view name) {
    members = true;
    if (name == "attributes"sv)
      return attributes.read(parser, depth);
    if (name == "strings"sv)
      return read_strings(parser, depth, strings);
    return read_json_slot(parser, name, depth, {{"compressedGeometry"sv, &geometry_text}});
  });
  if (!read)
    return false;
  attributes.apply(*this);
  compressed_geometry = geometry_text.toString();
  directions_strings = std::move(strings);
  return true;
}

void Routing_direction_impl::set_reference(const SpatialReference& sr)
{
  spatial_reference = sr;
  // Decoded on the first geometry() read (a long route's answer holds
  // thousands of directions, most never drawn); without a compressed text
  // the geometry held stays.
  if (!compressed_geometry.isEmpty())
    geometry = Geometry();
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

int maneuver_code_of(std::string_view ascii) { return enumeration_value(maneuver_texts, ascii, 0); }

RoutingManeuver RoutingDirection::StringToRoutingManeuver(const QString& text)
{
  return static_cast<RoutingManeuver>(enumeration_value(maneuver_texts, text, 0));
}

} // namespace Gavlin
