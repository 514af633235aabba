// The common part of QML's segments: start and end points. The point-valued
// properties hand out new point wrappers; their writes always notify, and a
// null point writes the null-value warning and sets an empty point.
#pragma once

#include "qml_geometry.h"

#include <qt_api/geometry/segment.h>

class QmlSegment : public QmlGeometry {
  Q_OBJECT
  Q_PROPERTY(QmlPoint* startXY READ startXY WRITE setStartXY NOTIFY startXYChanged)
  Q_PROPERTY(QmlPoint* startXYZ READ startXYZ WRITE setStartXYZ NOTIFY startXYZChanged)
  Q_PROPERTY(double startX READ startX NOTIFY startXYChanged)
  Q_PROPERTY(double startY READ startY NOTIFY startXYChanged)
  Q_PROPERTY(QmlPoint* endXY READ endXY WRITE setEnd NOTIFY endXYChanged)
  Q_PROPERTY(double endX READ endX NOTIFY endXYChanged)
  Q_PROPERTY(double endY READ endY NOTIFY endXYChanged)

public:
  explicit QmlSegment(QObject* parent = nullptr);

  virtual const Gavlin::Segment& rtSegment() const = 0;
  virtual Gavlin::Segment& rtSegment() = 0;
  const Gavlin::Geometry& rtGeometry() const override { return rtSegment(); }
  Gavlin::Geometry& rtGeometry() override { return rtSegment(); }
  bool hasZ() const override { return rtSegment().hasZ(); }
  bool hasM() const override { return rtSegment().hasM(); }

  QmlPoint* startXY() const;
  void setStartXY(QmlPoint* point);
  QmlPoint* startXYZ() const;
  void setStartXYZ(QmlPoint* point);
  double startX() const { return rtSegment().startX(); }
  double startY() const { return rtSegment().startY(); }
  QmlPoint* endXY() const;
  void setEnd(QmlPoint* point);
  double endX() const { return rtSegment().endX(); }
  double endY() const { return rtSegment().endY(); }

  Q_INVOKABLE QmlPoint* queryStart() const;
  Q_INVOKABLE QmlPoint* queryEnd() const;

signals:
  void startXYChanged();
  void startXYZChanged();
  void endXYChanged();

private:
  Gavlin::Point pointOf_(QmlPoint* point, const char* propertyName);
};
