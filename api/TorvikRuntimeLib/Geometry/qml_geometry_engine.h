// The engine-wide functions QML reaches through TorvikRuntime.geometryEngine:
// projection of a longitude and latitude, geodesic ellipses and sectors,
// unit and conversion-mode helpers, the engine's last error and the shared
// lists of all units. The per-geometry operations are methods of the
// geometry wrappers.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <QQmlListProperty>

class QmlAngularUnit;
class QmlAreaUnit;
class QmlGeodesicEllipseParameters;
class QmlGeodesicSectorParameters;
class QmlGeometry;
class QmlLinearUnit;
class QmlPoint;
class QmlSpatialReference;

class QmlGeometryEngine : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString error READ error)
  // Read-only lists of shared wrappers (see QmlUnit::sharedList).
  Q_PROPERTY(QQmlListProperty<QmlAngularUnit> angularUnits READ angularUnits CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlAreaUnit> areaUnits READ areaUnits CONSTANT)
  Q_PROPERTY(QQmlListProperty<QmlLinearUnit> linearUnits READ linearUnits CONSTANT)

public:
  explicit QmlGeometryEngine(QObject* parent = nullptr);

  // The engine's last failure; reading does not clear it.
  QString error() const;
  QQmlListProperty<QmlAngularUnit> angularUnits();
  QQmlListProperty<QmlAreaUnit> areaUnits();
  QQmlListProperty<QmlLinearUnit> linearUnits();

  Q_INVOKABLE void clearError();
  // x and y as longitude and latitude in WGS 84; null for a null reference.
  Q_INVOKABLE QmlPoint* project(double x, double y, QmlSpatialReference* spatialReference);
  // Null for null parameters.
  Q_INVOKABLE QmlGeometry* createGeodesicEllipse(QmlGeodesicEllipseParameters* parameters);
  Q_INVOKABLE QmlGeometry* createGeodesicSector(QmlGeodesicSectorParameters* parameters);
  Q_INVOKABLE QmlEnums::WexoUnit stringToWexoUnit(const QString& string);
  Q_INVOKABLE QString wexoUnitToString(QmlEnums::WexoUnit wexoUnit);
  Q_INVOKABLE QmlEnums::MgrsConversionMode intToMgrsConversionMode(int value);
  Q_INVOKABLE int mgrsConversionModeToInt(QmlEnums::MgrsConversionMode mode);
};
