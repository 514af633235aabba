// QML's point: coordinates, vectors and the point-only operations (projection
// with its own error text, geodesic distance and move, the notation texts).
// Single coordinate writes notify only on a change; the setXY family always
// notifies, since QML code calls it to announce a move.
#pragma once

#include "qml_geometry.h"

#include <qt_api/geometry/point.h>

#include <QPointF>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

class QmlGeodesicDistanceResult;

class QmlPoint : public QmlGeometry {
  Q_OBJECT
  Q_PROPERTY(double x READ x WRITE setX NOTIFY xChanged)
  Q_PROPERTY(double y READ y WRITE setY NOTIFY yChanged)
  Q_PROPERTY(double z READ z WRITE setZ NOTIFY zChanged)
  Q_PROPERTY(double m READ m WRITE setM NOTIFY mChanged)
  Q_PROPERTY(QPointF point READ toQPointF WRITE setPoint NOTIFY geometryChanged)
  Q_PROPERTY(QVector2D vector2D READ vector2D WRITE setVector2D NOTIFY geometryChanged)
  Q_PROPERTY(QVector3D vector3D READ vector3D WRITE setVector3D NOTIFY geometryChanged)
  Q_PROPERTY(QVector4D vector4D READ vector4D WRITE setVector4D NOTIFY geometryChanged)

public:
  explicit QmlPoint(QObject* parent = nullptr);
  QmlPoint(const Gavlin::Point& point, QObject* parent);

  const Gavlin::Geometry& rtGeometry() const override { return point_; }
  Gavlin::Geometry& rtGeometry() override { return point_; }
  const Gavlin::Point& rtPoint() const { return point_; }
  bool hasZ() const override { return point_.hasZ(); }
  bool hasM() const override { return point_.hasM(); }
  QString toText() const override;

  double x() const { return point_.x(); }
  double y() const { return point_.y(); }
  double z() const { return point_.z(); }
  double m() const { return point_.m(); }
  void setX(double x);
  void setY(double y);
  void setZ(double z);
  void setM(double m);
  QPointF toQPointF() const { return QPointF(point_.x(), point_.y()); }
  void setPoint(const QPointF& point) { setXY(point.x(), point.y()); }
  QVector2D vector2D() const;
  void setVector2D(const QVector2D& vector);
  QVector3D vector3D() const;
  void setVector3D(const QVector3D& vector);
  QVector4D vector4D() const;
  void setVector4D(const QVector4D& vector);

  Q_INVOKABLE void setXY(double x, double y);
  Q_INVOKABLE void setXYZ(double x, double y, double z);
  Q_INVOKABLE void setXYZM(double x, double y, double z, double m);

  // The point itself in WGS 84, projected there otherwise.
  Gavlin::Point toWgs84() const;

  Q_INVOKABLE QmlPoint* project(QmlSpatialReference* spatialReference);
  // Without a unit: the unit of the other point's spatial reference.
  Q_INVOKABLE QmlGeodesicDistanceResult* geodesicDistance(QmlPoint* point, QmlUnit* unit);
  Q_INVOKABLE QmlGeodesicDistanceResult* geodesicDistance(QmlPoint* point);
  // Azimuth in degrees from north; without a unit: the point's own.
  Q_INVOKABLE QmlPoint* geodesicMove(double distance, double degrees, QmlLinearUnit* unit);
  Q_INVOKABLE QmlPoint* geodesicMove(double distance, double degrees);

  Q_INVOKABLE QString toDecimalDegrees(int numberOfDigits) const;
  Q_INVOKABLE QString toDegreesDecimalMinutes(int numberOfDigits) const;
  Q_INVOKABLE QString toDegreesMinutesSeconds(int numberOfDigits) const;
  Q_INVOKABLE QString toGars() const;
  Q_INVOKABLE QString toGeoref(int numberOfDigits, bool roundToNearestWholeNumber) const;
  Q_INVOKABLE QString toMgrs(QmlEnums::MgrsConversionMode conversionMode, int numberOfDigits,
                             bool roundToNearestWholeNumber, bool addSpaces) const;
  Q_INVOKABLE QString toUsng(int numberOfDigits, bool roundToNearestWholeNumber, bool addSpaces) const;
  Q_INVOKABLE QString toUtm(QmlEnums::UtmConversionMode conversionMode, bool addSpaces) const;

  // The point a QML value holds: a point wrapper's copy, the point of a
  // geometry JSON map, or an empty point (also for other geometry wrappers).
  static Gavlin::Point rtPoint(const QVariant& value);

signals:
  void xChanged();
  void yChanged();
  void zChanged();
  void mChanged();

private:
  Gavlin::Point point_;
};
