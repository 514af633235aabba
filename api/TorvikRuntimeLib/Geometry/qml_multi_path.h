// The common part of QML's polylines and polygons: paths of vertices read,
// built and edited in place. A wrapper argument stands for the value it
// holds; null wrappers change nothing. Every edit is announced with
// geometryChanged.
#pragma once

#include "qml_geometry.h"

#include <qt_api/geometry/multi_path.h>

#include <QPointF>

#include <functional>

class QmlSegment;

class QmlMultiPath : public QmlGeometry {
  Q_OBJECT
  Q_PROPERTY(int pointCount READ pointCount)
  Q_PROPERTY(int segmentCount READ segmentCount)
  Q_PROPERTY(int pathCount READ pathCount)

public:
  explicit QmlMultiPath(QObject* parent = nullptr);

  virtual const Gavlin::MultiPath& rtMultiPath() const = 0;
  virtual Gavlin::MultiPath& rtMultiPath() = 0;
  const Gavlin::Geometry& rtGeometry() const override { return rtMultiPath(); }
  Gavlin::Geometry& rtGeometry() override { return rtMultiPath(); }
  bool hasZ() const override { return rtMultiPath().hasZ(); }
  bool hasM() const override { return rtMultiPath().hasM(); }

  int pointCount() const { return rtMultiPath().pointCount(); }
  int segmentCount() const { return rtMultiPath().segmentCount(); }
  int pathCount() const { return rtMultiPath().pathCount(); }

  Q_INVOKABLE QmlPoint* point(int index) const;
  Q_INVOKABLE QPointF qpoint(int index) const;
  Q_INVOKABLE void setPoint(int index, QmlPoint* point);
  Q_INVOKABLE QmlPoint* xy(int index) const;
  Q_INVOKABLE QPointF qxy(int index) const;
  Q_INVOKABLE QmlPoint* xyz(int index) const;
  Q_INVOKABLE void setXYZ(int index, QmlPoint* point);
  Q_INVOKABLE void add(QmlMultiPath* sourcePath, bool reversePaths);
  Q_INVOKABLE void addPath(QmlMultiPath* sourcePath, int sourcePathIndex, bool forward);
  Q_INVOKABLE void addEnvelope(QmlEnvelope* envelope, bool reverse);
  Q_INVOKABLE void addSegment(QmlSegment* segment, bool startNewPath);
  Q_INVOKABLE void reversePath(int pathIndex);
  Q_INVOKABLE void reverseAllPaths();
  Q_INVOKABLE void removePath(int pathIndex);
  Q_INVOKABLE void removePoint(int pathIndex, int pointIndex);
  Q_INVOKABLE void startPath(double x, double y);
  Q_INVOKABLE void startPath(QmlPoint* point);
  Q_INVOKABLE void lineTo(double x, double y);
  Q_INVOKABLE void lineTo(QmlPoint* point);
  Q_INVOKABLE bool isClosedPath(int pathIndex) const { return rtMultiPath().isClosedPath(pathIndex); }
  Q_INVOKABLE void closeAllPaths();
  Q_INVOKABLE void closePathWithLine();
  Q_INVOKABLE void insertPath(int pathIndex, QmlMultiPath* sourcePath, int sourcePathIndex, bool forward);
  Q_INVOKABLE void insertPoints(int pathIndex, int beforePointIndex, QmlMultiPath* sourcePath, int sourcePathIndex,
                                int sourcePointIndexFrom, int sourcePointCount, bool forward);
  Q_INVOKABLE void insertPoint(int pathIndex, int beforePointIndex, QmlPoint* point);
  Q_INVOKABLE int pathSegmentCount(int pathIndex) const { return rtMultiPath().segmentCount(pathIndex); }
  Q_INVOKABLE int pathSize(int pathIndex) const { return rtMultiPath().pathSize(pathIndex); }
  Q_INVOKABLE int pathStart(int pathIndex) const { return rtMultiPath().pathStart(pathIndex); }
  Q_INVOKABLE int pathEnd(int pathIndex) const { return rtMultiPath().pathEnd(pathIndex); }
  Q_INVOKABLE int pathIndexFromPointIndex(int pointIndex) const
  {
    return rtMultiPath().pathIndexFromPointIndex(pointIndex);
  }

protected:
  // Runs an edit of the held multipath and announces it; an edit the core
  // refuses by throwing is logged and changes nothing.
  void edit_(const char* operation, const std::function<void(Gavlin::MultiPath&)>& edit);

private:
  // A vertex read through the public multipath: the empty value for a
  // negative index, and for a vertex the core refuses by throwing (logged).
  template <typename Value, typename Read>
  Value readVertex_(const char* operation, int index, Read read) const;
};
