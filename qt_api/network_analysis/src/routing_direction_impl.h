// The record behind a routing direction. The routing result fills it from
// an answer, parsed or as text (with the route's spatial reference), and
// rescales its time; on-device results fill it field by field.
#pragma once

#include "qt_api/routing_direction.h"
#include "qt_api/spatial_reference.h"

#include <QVariantMap>

#include <string_view>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
} // namespace Common
} // namespace Wexo_ostrel

namespace Gavlin {

struct Routing_direction_impl {
  double length = 0;
  double time = 0;
  QString text;
  qint64 eta = 0;
  RoutingManeuver maneuver = RoutingManeuver::Unknown;
  QString compressed_geometry;
  SpatialReference spatial_reference;
  // Null until decoded; geometry() stores what it decodes.
  mutable Geometry geometry;
  QList<DirectionsString> directions_strings;
  QList<DirectionsEvent> directions_events;

  // One "directions" feature already parsed; the geometry is decoded in
  // sr. Without "attributes" the five attribute fields stay.
  void read(const QVariantMap& feature, const SpatialReference& sr);
  // The same read from text: the parser has just read the feature's
  // object start, at depth as the variant readers count it, and is left on
  // its end. Each member counts as the variant reader's map holds it (the
  // last of a name). False where the variant reader gives up (a value
  // nested too deep); members says whether the object had any. The
  // spatial reference is left to set_reference.
  bool read(Wexo_ostrel::Common::JSON_parser& parser, int depth, bool& members);
  // The reference the geometry is decoded in; a compressed text read
  // drops the geometry held.
  void set_reference(const SpatialReference& sr);
};

// The codes of a maneuver and of a string type text of ASCII characters
// only, as RoutingDirection::StringToRoutingManeuver and
// DirectionsString::QStringToDirectionsStringType give them, looked up from
// the bytes a reader walks without making a QString.
int maneuver_code_of(std::string_view ascii);
int string_type_code_of(std::string_view ascii);

// The library's write access to a direction's record.
struct Routing_direction_fields {
  static Routing_direction_impl& of(RoutingDirection& direction) { return direction.impl_.write(); }
};

} // namespace Gavlin
