// The geometry engine's operations as methods of every geometry wrapper. The
// spatial references are checked here, before the engine runs, so that QML
// hears of a mismatch through the wrapper's error signal; the engine's own
// failures stay in its error text, which QML reads from the engine wrapper.
#include "qml_geometry.h"

#include "qml_envelope.h"
#include "qml_geometry_factory.h"
#include "qml_point.h"
#include "qml_polygon.h"
#include "qml_proximity_2d_result.h"
#include "qml_spatial_reference.h"
#include "qml_area_unit.h"
#include "qml_linear_unit.h"

#include <qt_api/geometry/geometry_engine.h>
#include <qt_api/unit.h>

using Gavlin::GeometryEngine;

namespace {

// Takes the base unit type, so the linear unit geodesicDensify() holds converts on the way in. A
// null wrapper passes on as a null unit.
Gavlin::Unit* rtUnitOf(QmlUnit* unit) { return unit ? unit->rtUnit() : nullptr; }

} // namespace

// Shortcut for callers that hold only the geometry; it reads the reference once and leaves the
// decision to the overload below.
bool QmlGeometry::agreesWith_(const Gavlin::Geometry& other, const char* operation)
{
  return agreesWith_(other.spatialReference(), operation);
}

// Only two references that are both set and differ raise the error. One missing on either side
// counts as agreement, so a geometry without a reference passes here against any other; callers
// that cannot accept that also ask hasSpatialReference_().
bool QmlGeometry::agreesWith_(const Gavlin::SpatialReference& theirs, const char* operation)
{
  if (theirs.isEmpty())
    return true;
  const Gavlin::SpatialReference own = rtGeometry().spatialReference();
  if (own.isEmpty() || !(own != theirs))
    return true;
  raiseError(QmlEnums::CategoryParameter, geometryTypeString() + QLatin1Char(':') + QLatin1String(operation) +
                                              QStringLiteral(":Input contains a different spatial reference."));
  return false;
}

// The order decides the message: an empty reference passes agreesWith_() and is then refused as
// empty, while a set one that differs is reported as different. Only the other geometry's
// reference must be set; when this geometry has none, both tests pass and the engine is asked.
bool QmlGeometry::checkOther_(const Gavlin::Geometry& other, const char* operation)
{
  // Each copy of a spatial reference is an object of its own: one copy of
  // the other's serves both rules.
  const Gavlin::SpatialReference theirs = other.spatialReference();
  return agreesWith_(theirs, operation) && hasSpatialReference_(theirs, operation);
}

// Raises the error itself, so callers just return their failure value. The text starts with the
// geometry's type and the operation's name, which lets QML tell which call was refused.
bool QmlGeometry::hasSpatialReference_(const Gavlin::SpatialReference& spatialReference, const char* operation)
{
  if (!spatialReference.isEmpty())
    return true;
  raiseError(QmlEnums::CategoryParameter, geometryTypeString() + QLatin1Char(':') + QLatin1String(operation) +
                                              QStringLiteral(":Spatial reference cannot be empty"));
  return false;
}

// Shared path of the yes/no relations. The failure value is returned both for a null other,
// silently, and for a refused spatial reference, after the error signal; QML therefore cannot tell
// a refusal from a real answer by the return value alone.
template <typename Call>
bool QmlGeometry::relation_(QmlGeometry* other, const char* operation, bool failure, Call call)
{
  if (!other)
    return failure;
  const Gavlin::Geometry& theirs = other->rtGeometry();
  if (!checkOther_(theirs, operation))
    return failure;
  return call(rtGeometry(), theirs);
}

// Failure is true here and false for the other relations: each then answers that the two
// geometries have nothing to do with each other.
bool QmlGeometry::disjoint(QmlGeometry* other) { return relation_(other, "disjoint", true, &GeometryEngine::disjoint); }

bool QmlGeometry::contains(QmlGeometry* other)
{
  return relation_(other, "contains", false, &GeometryEngine::contains);
}

bool QmlGeometry::crosses(QmlGeometry* other) { return relation_(other, "crosses", false, &GeometryEngine::crosses); }

bool QmlGeometry::equals(QmlGeometry* other) { return relation_(other, "equals", false, &GeometryEngine::equals); }

bool QmlGeometry::touches(QmlGeometry* other) { return relation_(other, "touches", false, &GeometryEngine::touches); }

bool QmlGeometry::within(QmlGeometry* other) { return relation_(other, "within", false, &GeometryEngine::within); }

// A distance is never negative, so -1.0 marks a call that was not carried out and stays distinct
// from 0.0, the answer for geometries that meet.
double QmlGeometry::distance(QmlGeometry* other)
{
  if (!other)
    return -1.0;
  const Gavlin::Geometry& theirs = other->rtGeometry();
  if (!checkOther_(theirs, "distance"))
    return -1.0;
  return GeometryEngine::distance(rtGeometry(), theirs);
}

// Serves nearestCoordinate() and nearestVertex(). The point may lack a spatial reference, since
// only agreesWith_() is asked about it, but this geometry may not. With vertex set,
// testPolygonInterior is not used.
QmlProximity2DResult* QmlGeometry::proximity_(QmlPoint* inputPoint, const char* operation, bool testPolygonInterior,
                                              bool vertex)
{
  if (!inputPoint || !agreesWith_(inputPoint->rtPoint(), operation))
    return nullptr;
  const Gavlin::Proximity2DResult result =
      vertex ? GeometryEngine::nearestVertex(rtGeometry(), inputPoint->rtPoint())
             : GeometryEngine::nearestCoordinate(rtGeometry(), inputPoint->rtPoint(), testPolygonInterior);
  // Tested after the engine call: a geometry without a reference still reaches the engine, and the
  // result is then dropped in favour of the error signal.
  if (!hasSpatialReference_(rtGeometry().spatialReference(), operation))
    return nullptr;
  return engineOwned(new QmlProximity2DResult(result, nullptr));
}

QmlProximity2DResult* QmlGeometry::nearestCoordinate(QmlPoint* inputPoint, bool testPolygonInterior)
{
  return proximity_(inputPoint, "nearestCoordinate", testPolygonInterior, false);
}

QmlProximity2DResult* QmlGeometry::nearestVertex(QmlPoint* inputPoint)
{
  return proximity_(inputPoint, "nearestVertex", false, true);
}

// A null point or a differing reference gives an empty list, the same as a search that finds
// nothing; only the second raises an error.
QVariantList QmlGeometry::nearestVertices(QmlPoint* inputPoint, double searchRadius, int maxVertexCountToReturn)
{
  QVariantList list;
  if (!inputPoint || !agreesWith_(inputPoint->rtPoint(), "nearestVertices"))
    return list;
  const QList<Gavlin::Proximity2DResult> results =
      GeometryEngine::nearestVertices(rtGeometry(), inputPoint->rtPoint(), searchRadius, maxVertexCountToReturn);
  for (const Gavlin::Proximity2DResult& result : results)
    // The engine collects them with the list: nothing else holds them.
    list.append(QVariant::fromValue<QObject*>(engineOwned(new QmlProximity2DResult(result, nullptr))));
  return list;
}

// Shared path of the operations that combine two geometries. copyForNull says what a null operand
// means: clip, join and difference with nothing leave the shape as it is, so a clone comes back,
// while intersecting with nothing gives null. A refused reference gives null in either case.
template <typename Call>
QmlGeometry* QmlGeometry::overlay_(QmlGeometry* other, const char* operation, bool copyForNull, Call call)
{
  if (!other)
    return copyForNull ? clone() : nullptr;
  const Gavlin::Geometry& theirs = other->rtGeometry();
  if (!checkOther_(theirs, operation))
    return nullptr;
  return QmlGeometryFactory::create(call(rtGeometry(), theirs), nullptr);
}

QmlGeometry* QmlGeometry::clip(QmlEnvelope* envelope)
{
  // overlay_() hands both operands over as plain geometries, so the envelope is rebuilt from the
  // general type before the engine clips with it.
  return overlay_(envelope, "clip", true, [](const Gavlin::Geometry& own, const Gavlin::Geometry& theirs) {
    return GeometryEngine::clip(own, Gavlin::Envelope(theirs));
  });
}

QmlGeometry* QmlGeometry::join(QmlGeometry* other)
{
  return overlay_(other, "join", true, [](const Gavlin::Geometry& own, const Gavlin::Geometry& theirs) {
    return GeometryEngine::join({own, theirs});
  });
}

QmlGeometry* QmlGeometry::difference(QmlGeometry* subtractor)
{
  return overlay_(subtractor, "difference", true, &GeometryEngine::difference);
}

QmlGeometry* QmlGeometry::intersect(QmlGeometry* intersector)
{
  return overlay_(intersector, "intersect", false, &GeometryEngine::intersect);
}

// Projecting needs a reference to start from as well as a target, so one message covers both a
// null argument and a geometry without its own reference.
QmlGeometry* QmlGeometry::project(QmlSpatialReference* spatialReference)
{
  if (!spatialReference || rtGeometry().spatialReference().isEmpty()) {
    raiseError(QmlEnums::CategoryParameter, QStringLiteral("Spatial Reference cannot be empty."));
    return nullptr;
  }
  return QmlGeometryFactory::create(GeometryEngine::project(rtGeometry(), spatialReference->value()), nullptr);
}

// Shared path of the operations on this geometry alone. The reference is tested first, so the
// engine is not called without one; call may be an engine function or a lambda that captures
// further arguments.
template <typename Call>
QmlGeometry* QmlGeometry::ownReferenceResult_(const char* operation, Call call)
{
  if (!hasSpatialReference_(rtGeometry().spatialReference(), operation))
    return nullptr;
  return QmlGeometryFactory::create(call(rtGeometry()), nullptr);
}

QmlGeometry* QmlGeometry::normalizeCentralMeridianOfGeometry()
{
  return ownReferenceResult_("normalizeCentralMeridianOfGeometry", &GeometryEngine::normalizeCentralMeridianOfGeometry);
}

QmlGeometry* QmlGeometry::simplify() { return ownReferenceResult_("simplify", &GeometryEngine::simplify); }

// Does not go through ownReferenceResult_(): here the engine runs before the reference is tested.
QmlGeometry* QmlGeometry::densify(double maxSegmentLength)
{
  const Gavlin::Geometry result = GeometryEngine::densifyGeometry(rtGeometry(), maxSegmentLength);
  if (!hasSpatialReference_(rtGeometry().spatialReference(), "densify"))
    return nullptr;
  return QmlGeometryFactory::create(result, nullptr);
}

QmlGeometry* QmlGeometry::offset(double distance, QmlUnit* unit)
{
  return ownReferenceResult_("offset", [&](const Gavlin::Geometry& own) {
    // Without a unit the distance counts in the unit of the geometry's own reference: 10 means 10
    // metres where that unit is the metre. The reference stays in a local so that it lives until
    // the engine returns.
    const Gavlin::SpatialReference sr = own.spatialReference();
    return GeometryEngine::offset(own, unit ? unit->rtUnit() : sr.unit(), distance);
  });
}

QmlGeometry* QmlGeometry::offset(double distance) { return offset(distance, nullptr); }

// The result is wrapped as a polygon directly instead of by the factory, so past the reference
// test the caller gets a polygon wrapper whatever the geometry's own type.
QmlGeometry* QmlGeometry::buffer(double distance, QmlUnit* unit)
{
  if (!hasSpatialReference_(rtGeometry().spatialReference(), "buffer"))
    return nullptr;
  const Gavlin::SpatialReference sr = rtGeometry().spatialReference();
  return engineOwned(
      new QmlPolygon(GeometryEngine::buffer(rtGeometry(), distance, unit ? unit->rtUnit() : sr.unit()), nullptr));
}

QmlGeometry* QmlGeometry::buffer(double distance) { return buffer(distance, nullptr); }

// Unlike offset() and buffer(), a missing unit is not replaced by the reference's own; the engine
// receives null.
QmlGeometry* QmlGeometry::geodesicDensify(double maxSegmentLength, QmlLinearUnit* unit)
{
  return ownReferenceResult_("geodesicDensify", [&](const Gavlin::Geometry& own) {
    return GeometryEngine::geodesicDensifyGeometry(own, maxSegmentLength, rtUnitOf(unit));
  });
}

QmlGeometry* QmlGeometry::geodesicDensify(double maxSegmentLength)
{
  return geodesicDensify(maxSegmentLength, nullptr);
}

// -1.0 marks a missing spatial reference. A null unit is handed to the engine as null.
double QmlGeometry::geodesicLength(QmlLinearUnit* unit)
{
  if (!hasSpatialReference_(rtGeometry().spatialReference(), "geodesicLength"))
    return -1.0;
  return GeometryEngine::geodesicLength(rtGeometry(), unit ? unit->rtLinearUnit() : nullptr);
}

double QmlGeometry::geodesicLength() { return geodesicLength(nullptr); }

// Same contract as geodesicLength(): -1.0 after the error signal when the reference is empty, and
// a null unit passed through.
double QmlGeometry::geodesicArea(QmlAreaUnit* unit)
{
  if (!hasSpatialReference_(rtGeometry().spatialReference(), "geodesicArea"))
    return -1.0;
  return GeometryEngine::geodesicArea(rtGeometry(), unit ? unit->rtAreaUnit() : nullptr);
}

double QmlGeometry::geodesicArea() { return geodesicArea(nullptr); }
