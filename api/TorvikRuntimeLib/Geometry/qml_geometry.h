// The QML geometry wrappers: each holds a copy of its public geometry (a
// point, envelope, multipoint, polyline, polygon or line), which the other
// wrappers read through `rtGeometry` and take back when QML assigns the
// wrapper (extents, conversions, symbol images).
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geometry/envelope.h>
#include <qt_api/geometry/geometry.h>
#include <qt_api/geometry/multi_path.h>
#include <qt_api/geometry/multi_point.h>
#include <qt_api/geometry/point.h>
#include <qt_api/geometry/polygon.h>
#include <qt_api/geometry/polyline.h>
#include <qt_api/geometry/segment.h>
#include <qt_api/spatial_reference.h>

class QmlGeometry : public QmlObject {
  Q_OBJECT

public:
  explicit QmlGeometry(QObject* parent = nullptr);

  virtual const Gavlin::Geometry& rtGeometry() const = 0;
  virtual Gavlin::Geometry& rtGeometry() = 0;
  void setSpatialReference(const Gavlin::SpatialReference& spatialReference);
  virtual bool hasZ() const { return false; }
  virtual bool hasM() const { return false; }

  // The geometry a QML value holds: the copy of a geometry wrapper, or an
  // empty geometry for anything else.
  static Gavlin::Geometry rtGeometry(const QVariant& value);
};

class QmlPoint : public QmlGeometry {
  Q_OBJECT

public:
  explicit QmlPoint(QObject* parent = nullptr);
  QmlPoint(const Gavlin::Point& point, QObject* parent);

  const Gavlin::Geometry& rtGeometry() const override { return point_; }
  Gavlin::Geometry& rtGeometry() override { return point_; }
  const Gavlin::Point& rtPoint() const { return point_; }
  bool hasZ() const override { return point_.hasZ(); }
  bool hasM() const override { return point_.hasM(); }
  void setXY(double x, double y);
  void setXYZ(double x, double y, double z);

  // The point a QML value holds, or an empty point.
  static Gavlin::Point rtPoint(const QVariant& value);

private:
  Gavlin::Point point_;
};

class QmlEnvelope : public QmlGeometry {
  Q_OBJECT

public:
  explicit QmlEnvelope(QObject* parent = nullptr);
  QmlEnvelope(const Gavlin::Envelope& envelope, QObject* parent);

  const Gavlin::Geometry& rtGeometry() const override { return envelope_; }
  Gavlin::Geometry& rtGeometry() override { return envelope_; }
  const Gavlin::Envelope& rtEnvelope() const { return envelope_; }

private:
  Gavlin::Envelope envelope_;
};

class QmlMultiPoint : public QmlGeometry {
  Q_OBJECT

public:
  explicit QmlMultiPoint(QObject* parent = nullptr);
  QmlMultiPoint(const Gavlin::MultiPoint& points, QObject* parent);

  const Gavlin::Geometry& rtGeometry() const override { return points_; }
  Gavlin::Geometry& rtGeometry() override { return points_; }
  bool hasZ() const override { return points_.hasZ(); }
  bool hasM() const override { return points_.hasM(); }

private:
  Gavlin::MultiPoint points_;
};

// Polylines and polygons: the base reaches its kind's multipath.
class QmlMultiPath : public QmlGeometry {
  Q_OBJECT

public:
  explicit QmlMultiPath(QObject* parent = nullptr);

  virtual const Gavlin::MultiPath& rtMultiPath() const = 0;
  virtual Gavlin::MultiPath& rtMultiPath() = 0;
  const Gavlin::Geometry& rtGeometry() const override { return rtMultiPath(); }
  Gavlin::Geometry& rtGeometry() override { return rtMultiPath(); }
  bool hasZ() const override { return rtMultiPath().hasZ(); }
  bool hasM() const override { return rtMultiPath().hasM(); }
};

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

class QmlPolygon : public QmlMultiPath {
  Q_OBJECT

public:
  explicit QmlPolygon(QObject* parent = nullptr);
  QmlPolygon(const Gavlin::Polygon& polygon, QObject* parent);

  const Gavlin::MultiPath& rtMultiPath() const override { return polygon_; }
  Gavlin::MultiPath& rtMultiPath() override { return polygon_; }

private:
  Gavlin::Polygon polygon_;
};

// Single segments: the base reaches its kind's segment.
class QmlSegment : public QmlGeometry {
  Q_OBJECT

public:
  explicit QmlSegment(QObject* parent = nullptr);

  virtual const Gavlin::Segment& rtSegment() const = 0;
  virtual Gavlin::Segment& rtSegment() = 0;
  const Gavlin::Geometry& rtGeometry() const override { return rtSegment(); }
  Gavlin::Geometry& rtGeometry() override { return rtSegment(); }
  bool hasZ() const override { return rtSegment().hasZ(); }
  bool hasM() const override { return rtSegment().hasM(); }
};

class QmlLine : public QmlSegment {
  Q_OBJECT

public:
  explicit QmlLine(QObject* parent = nullptr);
  QmlLine(const Gavlin::Line& line, QObject* parent);

  const Gavlin::Segment& rtSegment() const override { return line_; }
  Gavlin::Segment& rtSegment() override { return line_; }

private:
  Gavlin::Line line_;
};

// The QML wrapper of a geometry's own type, owned by the QML engine.
class QmlGeometryFactory {
public:
  QmlGeometryFactory() = delete;
  // Null, with a message, for a geometry of no wrapped type.
  static QmlGeometry* create(const Gavlin::Geometry& geometry, QObject* parent);
};
