// QML's envelope. Beside the envelope it keeps the four coordinates as last
// given: QML declares an envelope by setting xMin, yMin, xMax and yMax one
// at a time in any order, and an envelope whose sides are crossed or not yet
// all known is empty, so each single write stores its coordinate and pushes
// all four. Operations on the whole envelope copy its coordinates back.
#pragma once

#include "qml_geometry.h"

#include <qt_api/geometry/envelope.h>

#include <QRectF>
#include <QSizeF>

class QmlPolygon;

class QmlEnvelope : public QmlGeometry {
  Q_OBJECT
  Q_PROPERTY(double xMin READ xMin WRITE setXMin NOTIFY xMinChanged)
  Q_PROPERTY(double xMax READ xMax WRITE setXMax NOTIFY xMaxChanged)
  Q_PROPERTY(double yMin READ yMin WRITE setYMin NOTIFY yMinChanged)
  Q_PROPERTY(double yMax READ yMax WRITE setYMax NOTIFY yMaxChanged)
  Q_PROPERTY(double width READ width NOTIFY geometryChanged)
  Q_PROPERTY(double height READ height NOTIFY geometryChanged)
  Q_PROPERTY(double centerX READ centerX NOTIFY geometryChanged)
  Q_PROPERTY(double centerY READ centerY NOTIFY geometryChanged)
  Q_PROPERTY(QmlPoint* center READ center NOTIFY geometryChanged)
  Q_PROPERTY(QmlPoint* lowerLeft READ lowerLeft NOTIFY geometryChanged)
  Q_PROPERTY(QmlPoint* upperLeft READ upperLeft NOTIFY geometryChanged)
  Q_PROPERTY(QmlPoint* lowerRight READ lowerRight NOTIFY geometryChanged)
  Q_PROPERTY(QmlPoint* upperRight READ upperRight NOTIFY geometryChanged)
  Q_PROPERTY(QSizeF size READ size NOTIFY geometryChanged)
  Q_PROPERTY(QRectF rect READ rect WRITE setRect NOTIFY geometryChanged)

public:
  explicit QmlEnvelope(QObject* parent = nullptr);
  QmlEnvelope(const Gavlin::Envelope& envelope, QObject* parent);

  const Gavlin::Geometry& rtGeometry() const override { return envelope_; }
  Gavlin::Geometry& rtGeometry() override { return envelope_; }
  const Gavlin::Envelope& rtEnvelope() const { return envelope_; }
  void setEnvelope(const Gavlin::Envelope& envelope);
  QString toText() const override;

  double xMin() const { return envelope_.xMin(); }
  double xMax() const { return envelope_.xMax(); }
  double yMin() const { return envelope_.yMin(); }
  double yMax() const { return envelope_.yMax(); }
  void setXMin(double value);
  void setXMax(double value);
  void setYMin(double value);
  void setYMax(double value);
  double width() const { return envelope_.width(); }
  double height() const { return envelope_.height(); }
  double centerX() const { return envelope_.centerX(); }
  double centerY() const { return envelope_.centerY(); }
  QmlPoint* center() const;
  QmlPoint* lowerLeft() const;
  QmlPoint* upperLeft() const;
  QmlPoint* lowerRight() const;
  QmlPoint* upperRight() const;
  QSizeF size() const { return QSizeF(width(), height()); }
  // x is xMin and y the top (yMax), as QML draws a map's rectangle.
  QRectF rect() const;
  void setRect(const QRectF& rect);

  Q_INVOKABLE QmlEnvelope* setCoords(double xMin, double yMin, double xMax, double yMax);
  Q_INVOKABLE QmlEnvelope* normalize();
  Q_INVOKABLE QmlEnvelope* inflate(double dx, double dy);
  Q_INVOKABLE QmlEnvelope* offset(double dx, double dy);
  Q_INVOKABLE bool isIntersecting(QmlEnvelope* envelope) const;
  Q_INVOKABLE bool intersect(QmlEnvelope* envelope);
  Q_INVOKABLE QmlEnvelope* mergeEnvelope(QmlEnvelope* envelope);
  Q_INVOKABLE QmlEnvelope* mergePoint(QmlPoint* point);
  Q_INVOKABLE QmlEnvelope* centerAt(QmlPoint* center);
  Q_INVOKABLE QmlEnvelope* centerAt(QmlPoint* center, double width, double height);
  Q_INVOKABLE QmlPoint* queryCornerByVal(int index) const;
  Q_INVOKABLE QmlEnvelope* scale(double factor);
  Q_INVOKABLE QmlPolygon* toPolygon(bool reverse) const;
  Q_INVOKABLE QmlPolygon* toPolygon() const { return toPolygon(false); }

signals:
  void xMinChanged();
  void xMaxChanged();
  void yMinChanged();
  void yMaxChanged();

protected:
  void geometryReplaced() override { updateCoords(); }

private:
  void setStored_(double& stored, double value, void (QmlEnvelope::*changed)());
  // The four stored coordinates to the envelope, and back.
  void updateEnvelope();
  void updateCoords();
  // After an operation on the whole envelope: coordinates back, all signals.
  QmlEnvelope* changedAsAWhole_();

  Gavlin::Envelope envelope_;
  double xMin_;
  double yMin_;
  double xMax_;
  double yMax_;
};
