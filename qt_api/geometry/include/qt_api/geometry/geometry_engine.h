// The public geometry engine: relations, overlay, clipping, buffers,
// offsets, densifying, simplifying, projection and JSON of public
// geometries, planar and geodesic measures, and geodesic constructions.
// Nothing here throws: a failed call returns an empty or sentinel result
// and leaves its message in one process-wide error text, read with
// error(). A successful call leaves the text as it was, so it holds the
// last failure (of any thread) until read with the flag true or cleared.
// Lengths are in the caller's units, angles in degrees.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/geodesic_distance_result.h"
#include "qt_api/geometry/geodesic_ellipse_parameters.h"
#include "qt_api/geometry/geodesic_sector_parameters.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/proximity_2d_result.h"

#include <QList>
#include <QString>

namespace Gavlin {

class AreaUnit;
class LinearUnit;
class SpatialReference;
class Unit;

enum GeometryEngineJoinType : int {
  GeometryEngineJoinTypeRound = 0,
  GeometryEngineJoinTypeBevel = 1,
  GeometryEngineJoinTypeMiter = 2,
  GeometryEngineJoinTypeSquare = 3
};

class GeometryEngine {
public:
  GeometryEngine() = delete;

  // The last failure's message; with the flag true it is emptied as read.
  static QString error(const bool& clear = false);
  static void clearError();

  // "wexoGeometryPoint" … "wexoGeometryPolygon"; a null string for other
  // values. The reverse compares case-sensitively (0 for no match).
  static QString toStringfromGeometryType(const GeometryType& type);
  static GeometryType toGeometryTypefromString(const QString& name);

  static QString geometryToJson(const Geometry& geometry);
  // The kind the text describes, with its spatial reference.
  static Geometry fromJsonToGeometry(const QString& json);
  // Missing coordinates read as 0; a null or "NaN" coordinate gives an
  // empty point (envelope).
  static Point fromJsonToPoint(const QString& json);
  static Envelope fromJsonToEnvelope(const QString& json);

  static Geometry project(const Geometry& geometry, const SpatialReference& target);
  // x and y as longitude and latitude in WGS 84.
  static Point project(const double& x, const double& y, const SpatialReference& target);
  // Folds a geometry of a pannable reference into the world's 360 degrees.
  static Geometry normalizeCentralMeridianOfGeometry(const Geometry& geometry);

  static bool contains(const Geometry& a, const Geometry& b);
  static bool crosses(const Geometry& a, const Geometry& b);
  static bool disjoint(const Geometry& a, const Geometry& b);
  static bool equals(const Geometry& a, const Geometry& b);
  static bool touches(const Geometry& a, const Geometry& b);
  static bool within(const Geometry& a, const Geometry& b);

  static Geometry clip(const Geometry& geometry, const Envelope& envelope);
  static Geometry difference(const Geometry& a, const Geometry& b);
  static Geometry intersect(const Geometry& a, const Geometry& b);
  static Geometry join(const QList<Geometry>& geometries);
  static Geometry simplify(const Geometry& geometry);
  // In the units of the geometry's coordinates.
  static Geometry densifyGeometry(const Geometry& geometry, const double& maxSegmentLength);
  // A distance in unit (converted into the spatial reference's unit), or in
  // the coordinates' units without one.
  static Polygon buffer(const Geometry& geometry, const double& distance, Unit* unit);
  // One distance per geometry; when fewer are given the last one serves the
  // rest. With the union flag the buffers come back as one polygon.
  static QList<Polygon> buffer(const QList<Geometry>& geometries, const QList<double>& distances, Unit* unit,
                               const bool& unionResult);
  static QList<Geometry> offset(const QList<Geometry>& geometries, Unit* unit, const double& distance,
                                const GeometryEngineJoinType& joinType, const double& bevelRatio,
                                const double& flattenError);
  // Square joins.
  static QList<Geometry> offset(const QList<Geometry>& geometries, Unit* unit, const double& distance);
  static Geometry offset(const Geometry& geometry, Unit* unit, const double& distance);
  static Geometry offset(const Geometry& geometry, Unit* unit, const double& distance,
                         const GeometryEngineJoinType& joinType, const double& bevelRatio, const double& flattenError);

  // -1.0 on failure.
  static double distance(const Geometry& a, const Geometry& b);
  static Proximity2DResult nearestCoordinate(const Geometry& geometry, const Point& point,
                                             const bool& testPolygonInterior);
  static Proximity2DResult nearestVertex(const Geometry& geometry, const Point& point);
  // A negative count gives no vertices.
  static QList<Proximity2DResult> nearestVertices(const Geometry& geometry, const Point& point,
                                                  const double& searchRadius, const int& maxVertexCount);

  // Geodesic measures on the spheroid of the geometry's reference: meters
  // (square meters, or square units of a projected system) without a unit.
  static double geodesicLength(const Geometry& geometry, LinearUnit* unit);
  static double geodesicArea(const Geometry& geometry, AreaUnit* unit);
  static Geometry geodesicDensifyGeometry(const Geometry& geometry, const double& maxSegmentLength, Unit* unit);
  // Every point moved by one distance along one azimuth (degrees from
  // north); the results carry no z.
  static QList<Point> geodesicMovePoints(const QList<Point>& points, const double& distance, const double& azimuth,
                                         Unit* unit);
  static GeodesicDistanceResult geodesicDistanceBetweenPoints(const Point& point1, const Point& point2, Unit* unit);
  static Geometry createGeodesicEllipse(const GeodesicEllipseParameters& parameters);
  static Geometry createGeodesicSector(const GeodesicSectorParameters& parameters);
};

} // namespace Gavlin
