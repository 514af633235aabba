// Geometry conversions of the public API: the toolkit's JSON geometry format
// both ways and the REST names of the geometry kinds. Projection between
// spatial references comes with the geometry operators' projection; until
// then project answers an empty geometry.
#pragma once

#include "qt_api/envelope.h"
#include "qt_api/geometry.h"
#include "qt_api/point.h"

#include <QString>

namespace Gavlin {

class GeometryEngine {
public:
  GeometryEngine() = delete;

  // The kind the text describes, with its spatial reference; a null
  // geometry for text that describes none.
  static Geometry fromJsonToGeometry(const QString& json);
  static QString geometryToJson(const Geometry& geometry);
  // Missing or unconvertible coordinates read as 0; a NaN coordinate gives
  // an empty envelope (point: a NaN x gives an empty point).
  static Envelope fromJsonToEnvelope(const QString& json);
  static Point fromJsonToPoint(const QString& json);
  static Geometry project(const Geometry& geometry, const SpatialReference& target);

  static QString toStringfromGeometryType(GeometryType type);
  static GeometryType toGeometryTypefromString(const QString& name);
};

}  // namespace Gavlin
