// QML's polygon: a multipath of rings, with its ring areas.
#pragma once

#include "qml_multi_path.h"

#include <qt_api/geometry/polygon.h>

// Holds a polygon by value and supplies it to the multipath base through rtMultiPath(), so the
// inherited reads and edits act on it. Its own setXY is announced through the same edit_.
class QmlPolygon : public QmlMultiPath {
  Q_OBJECT

public:
  explicit QmlPolygon(QObject* parent = nullptr);
  QmlPolygon(const Gavlin::Polygon& polygon, QObject* parent);

  const Gavlin::MultiPath& rtMultiPath() const override { return polygon_; }
  Gavlin::MultiPath& rtMultiPath() override { return polygon_; }

  Q_INVOKABLE void setXY(int index, double x, double y);
  Q_INVOKABLE double calculateRingArea2D(int ringIndex) const { return polygon_.calculateRingArea2D(ringIndex); }

private:
  Gavlin::Polygon polygon_;
};
