// Notation texts to points, for QML through
// TorvikRuntime.coordinateConversion. A null spatial reference stands for
// an empty one; every call returns a new point wrapper, which is empty when
// the text could not be read. Points to texts are methods of the point
// wrapper.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

class QmlPoint;
class QmlSpatialReference;

class QmlCoordinateConversion : public QmlObject {
  Q_OBJECT

public:
  explicit QmlCoordinateConversion(QObject* parent = nullptr);
  ~QmlCoordinateConversion() override;

  Q_INVOKABLE QmlPoint* decimalDegreesToPoint(const QString& coordinate, QmlSpatialReference* spatialReference);
  Q_INVOKABLE QmlPoint* degreesDecimalMinutesToPoint(const QString& coordinate, QmlSpatialReference* spatialReference);
  Q_INVOKABLE QmlPoint* degreesMinutesSecondsToPoint(const QString& coordinate, QmlSpatialReference* spatialReference);
  Q_INVOKABLE QmlPoint* garsToPoint(const QString& coordinate, QmlSpatialReference* spatialReference,
                                    QmlEnums::GarsConversionMode conversionMode);
  Q_INVOKABLE QmlPoint* georefToPoint(const QString& coordinate, QmlSpatialReference* spatialReference);
  Q_INVOKABLE QmlPoint* mgrsToPoint(const QString& coordinate, QmlSpatialReference* spatialReference,
                                    QmlEnums::MgrsConversionMode conversionMode);
  Q_INVOKABLE QmlPoint* usngToPoint(const QString& coordinate, QmlSpatialReference* spatialReference);
  Q_INVOKABLE QmlPoint* utmToPoint(const QString& coordinate, QmlSpatialReference* spatialReference,
                                   QmlEnums::UtmConversionMode conversionMode);
};
