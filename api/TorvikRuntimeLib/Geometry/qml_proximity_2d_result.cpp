// A copy of the engine's answer; the coordinate is handed out anew each read.
#include "qml_proximity_2d_result.h"

#include "qml_point.h"

QmlProximity2DResult::QmlProximity2DResult(QObject* parent) : QmlObject(parent) {}

QmlProximity2DResult::QmlProximity2DResult(const Gavlin::Proximity2DResult& value, QObject* parent)
    : QmlObject(parent), value_(value)
{
}

QmlPoint* QmlProximity2DResult::coordinate() const { return engineOwned(new QmlPoint(value_.coordinate(), nullptr)); }
