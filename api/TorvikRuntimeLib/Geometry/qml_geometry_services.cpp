// Plain wrappers for now; they never own anything.
#include "qml_geometry_services.h"

QmlGeometryEngine::QmlGeometryEngine(QObject* parent) : QmlObject(parent) {}

QmlCoordinateConversion::QmlCoordinateConversion(QObject* parent) : QmlObject(parent) {}

QmlCoordinateConversion::~QmlCoordinateConversion() = default;
