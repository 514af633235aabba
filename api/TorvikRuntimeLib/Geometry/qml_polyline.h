// QML's polyline: a multipath of open paths.
#pragma once

#include "qml_multi_path.h"

#include <qt_api/geometry/polyline.h>

// Holds a polyline by value and supplies it to the multipath base through rtMultiPath(), so the
// inherited reads and edits act on it.
class QmlPolyline : public QmlMultiPath {
  Q_OBJECT

public:
  explicit QmlPolyline(QObject* parent = nullptr);
  QmlPolyline(const Gavlin::Polyline& polyline, QObject* parent);

  const Gavlin::MultiPath& rtMultiPath() const override { return polyline_; }
  Gavlin::MultiPath& rtMultiPath() override { return polyline_; }

private:
  Gavlin::Polyline polyline_;
};
