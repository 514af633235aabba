// The unit is copied at construction, while the caller's unit still lives.
#include "qml_geodesic_distance_result.h"

#include "qml_unit_factory.h"

#include <qt_api/unit.h>

// Holds a geodesic distance result together with its own clone of the unit, and gives QML a
// wrapper made by the unit factory on each read.
QmlGeodesicDistanceResult::QmlGeodesicDistanceResult(QObject* parent) : QmlObject(parent) {}

QmlGeodesicDistanceResult::QmlGeodesicDistanceResult(const Gavlin::GeodesicDistanceResult& value, QObject* parent)
    : QmlObject(parent)
{
  // Cloned with this as parent, so the unit lives exactly as long as the result that points to it.
  Gavlin::Unit* unit = value.unit() ? value.unit()->clone(this) : nullptr;
  value_ = value.isEmpty() && !unit ? value
                                    : Gavlin::GeodesicDistanceResult(value.distance(), unit, value.azimuthFrom1To2(),
                                                                     value.azimuthFrom2To1());
}

QmlUnit* QmlGeodesicDistanceResult::unit() const { return QmlUnitFactory::createCopy(value_.unit()); }
