// Forwarding to the public coordinate conversion; modes cross by value.
#include "qml_coordinate_conversion.h"

#include "qml_point.h"
#include "qml_spatial_reference.h"

#include <qt_api/geometry/coordinate_conversion.h>

using Gavlin::CoordinateConversion;

namespace {

// Turns coordinate texts into point wrappers for QML. Each conversion follows the same path:
// valueOf replaces a null spatial reference with an empty one, the core parses the text, and
// wrapped packs the resulting point for the engine. No state is kept between calls, so their order
// does not matter.
Gavlin::SpatialReference valueOf(QmlSpatialReference* spatialReference)
{
  return spatialReference ? spatialReference->value() : Gavlin::SpatialReference();
}

// Created without a parent and handed to the engine, because no C++ object keeps the point after
// the call returns.
QmlPoint* wrapped(const Gavlin::Point& point) { return QmlObject::engineOwned(new QmlPoint(point, nullptr)); }

} // namespace

QmlCoordinateConversion::QmlCoordinateConversion(QObject* parent) : QmlObject(parent) {}

QmlCoordinateConversion::~QmlCoordinateConversion() = default;

QmlPoint* QmlCoordinateConversion::decimalDegreesToPoint(const QString& coordinate,
                                                         QmlSpatialReference* spatialReference)
{
  // The text goes to the core unchecked. A failure shows as an empty point and not as null, so QML
  // has to test the point's contents.
  return wrapped(CoordinateConversion::DecimalDegreesToPoint(coordinate, valueOf(spatialReference)));
}

QmlPoint* QmlCoordinateConversion::degreesDecimalMinutesToPoint(const QString& coordinate,
                                                                QmlSpatialReference* spatialReference)
{
  return wrapped(CoordinateConversion::DegreesDecimalMinutesToPoint(coordinate, valueOf(spatialReference)));
}

QmlPoint* QmlCoordinateConversion::degreesMinutesSecondsToPoint(const QString& coordinate,
                                                                QmlSpatialReference* spatialReference)
{
  return wrapped(CoordinateConversion::DegreesMinutesSecondsToPoint(coordinate, valueOf(spatialReference)));
}

QmlPoint* QmlCoordinateConversion::garsToPoint(const QString& coordinate, QmlSpatialReference* spatialReference,
                                               QmlEnums::GarsConversionMode conversionMode)
{
  // A GARS text names a cell and not a single point. The mode crosses as a bare number, so the QML
  // and core enumerations must agree value for value.
  return wrapped(CoordinateConversion::GarsToPoint(coordinate, valueOf(spatialReference),
                                                   static_cast<Gavlin::GarsConversionMode>(conversionMode)));
}

QmlPoint* QmlCoordinateConversion::georefToPoint(const QString& coordinate, QmlSpatialReference* spatialReference)
{
  // Georef, like USNG and the three degree notations, takes no mode; only GARS, MGRS and UTM do.
  return wrapped(CoordinateConversion::GeorefToPoint(coordinate, valueOf(spatialReference)));
}

QmlPoint* QmlCoordinateConversion::mgrsToPoint(const QString& coordinate, QmlSpatialReference* spatialReference,
                                               QmlEnums::MgrsConversionMode conversionMode)
{
  // No range check is made on the mode here: the number QML passes reaches the core as it is.
  return wrapped(CoordinateConversion::MgrsToPoint(coordinate, valueOf(spatialReference),
                                                   static_cast<Gavlin::MgrsConversionMode>(conversionMode)));
}

QmlPoint* QmlCoordinateConversion::usngToPoint(const QString& coordinate, QmlSpatialReference* spatialReference)
{
  return wrapped(CoordinateConversion::UsngToPoint(coordinate, valueOf(spatialReference)));
}

QmlPoint* QmlCoordinateConversion::utmToPoint(const QString& coordinate, QmlSpatialReference* spatialReference,
                                              QmlEnums::UtmConversionMode conversionMode)
{
  // The mode has no default, so a QML caller must name one for UTM as for GARS and MGRS.
  return wrapped(CoordinateConversion::UtmToPoint(coordinate, valueOf(spatialReference),
                                                  static_cast<Gavlin::UtmConversionMode>(conversionMode)));
}
