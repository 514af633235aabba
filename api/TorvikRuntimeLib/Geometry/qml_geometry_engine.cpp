// Plain forwarding to the public engine; enumerations cross by value, as
// the QML and API enumerations are equal.
#include "qml_geometry_engine.h"

#include "qml_angular_unit.h"
#include "qml_area_unit.h"
#include "qml_geodesic_ellipse_parameters.h"
#include "qml_geodesic_sector_parameters.h"
#include "qml_geometry_factory.h"
#include "qml_linear_unit.h"
#include "qml_point.h"
#include "qml_spatial_reference.h"

#include <qt_api/geometry/geometry_engine.h>

QmlGeometryEngine::QmlGeometryEngine(QObject* parent) : QmlObject(parent) {}

// The property has no notify signal, so a binding does not follow new failures; QML has to read it
// after the call it wants to check.
QString QmlGeometryEngine::error() const { return Gavlin::GeometryEngine::error(false); }

QQmlListProperty<QmlAngularUnit> QmlGeometryEngine::angularUnits() { return QmlAngularUnit::angularUnits(this); }

QQmlListProperty<QmlAreaUnit> QmlGeometryEngine::areaUnits() { return QmlAreaUnit::areaUnits(this); }

QQmlListProperty<QmlLinearUnit> QmlGeometryEngine::linearUnits() { return QmlLinearUnit::linearUnits(this); }

// The error belongs to the underlying engine, not to this object, so clearing it here also clears
// what another wrapper of this class would read.
void QmlGeometryEngine::clearError() { Gavlin::GeometryEngine::clearError(); }

QmlPoint* QmlGeometryEngine::project(double x, double y, QmlSpatialReference* spatialReference)
{
  // The return comes before the engine is called, so this null leaves error() as it was.
  if (!spatialReference)
    return nullptr;
  // Whatever point the engine gives back is wrapped, so a null result means a null reference and
  // nothing else.
  return engineOwned(new QmlPoint(Gavlin::GeometryEngine::project(x, y, spatialReference->value()), nullptr));
}

QmlGeometry* QmlGeometryEngine::createGeodesicEllipse(QmlGeodesicEllipseParameters* parameters)
{
  if (!parameters)
    return nullptr;
  // Null has a second cause here: the factory also returns it, after logging, when the engine's
  // result has a type it does not handle. The parameter wrapper owns the unit its value names, so
  // it must stay alive throughout the call.
  return QmlGeometryFactory::create(Gavlin::GeometryEngine::createGeodesicEllipse(parameters->value()), nullptr);
}

QmlGeometry* QmlGeometryEngine::createGeodesicSector(QmlGeodesicSectorParameters* parameters)
{
  if (!parameters)
    return nullptr;
  // As with the ellipse, the wrapper's class follows the type of the geometry the engine returns,
  // and an unhandled type gives null.
  return QmlGeometryFactory::create(Gavlin::GeometryEngine::createGeodesicSector(parameters->value()), nullptr);
}

QmlEnums::WexoUnit QmlGeometryEngine::stringToWexoUnit(const QString& string)
{
  return static_cast<QmlEnums::WexoUnit>(Gavlin::Unit::StringToWexoUnit(string));
}

QString QmlGeometryEngine::wexoUnitToString(QmlEnums::WexoUnit wexoUnit)
{
  return Gavlin::Unit::WexoUnitToString(static_cast<Gavlin::WexoUnit>(wexoUnit));
}

QmlEnums::MgrsConversionMode QmlGeometryEngine::intToMgrsConversionMode(int value)
{
  // The integer goes through the engine's own mapping instead of a direct cast; only the resulting
  // mode is cast to the QML enumeration.
  return static_cast<QmlEnums::MgrsConversionMode>(Gavlin::SpatialReference::intToMgrsConversionMode(value));
}

int QmlGeometryEngine::mgrsConversionModeToInt(QmlEnums::MgrsConversionMode mode)
{
  // The opposite direction uses the engine's matching function, so integers given to QML follow
  // the engine's numbering.
  return Gavlin::SpatialReference::mgrsConversionModeToInt(static_cast<Gavlin::MgrsConversionMode>(mode));
}
