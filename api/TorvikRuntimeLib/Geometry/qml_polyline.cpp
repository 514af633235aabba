// Everything a polyline does is the multipath's; this file gives it its value.
#include "qml_polyline.h"

QmlPolyline::QmlPolyline(QObject* parent) : QmlMultiPath(parent) {}

QmlPolyline::QmlPolyline(const Gavlin::Polyline& polyline, QObject* parent) : QmlMultiPath(parent), polyline_(polyline)
{
}
