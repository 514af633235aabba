// A polygon adds only its vertex write and ring areas to the multipath.
#include "qml_polygon.h"

QmlPolygon::QmlPolygon(QObject* parent) : QmlMultiPath(parent) {}

QmlPolygon::QmlPolygon(const Gavlin::Polygon& polygon, QObject* parent) : QmlMultiPath(parent), polygon_(polygon) {}

void QmlPolygon::setXY(int index, double x, double y)
{
  edit_("setXY", [&](Gavlin::MultiPath&) { polygon_.setXY(index, x, y); });
}
