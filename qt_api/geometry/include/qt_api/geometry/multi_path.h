// A public geometry of paths of vertices, the common part of polylines and
// polygons: built path by path, its vertices and paths read, edited and
// inserted. Vertex and path indexes outside the geometry answer fallbacks
// (an empty Point, (0, 0), 0 or -1) or change nothing; a negative vertex
// index reaches the core, which throws its out-of-range exception.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/geometry/point.h"

#include <QList>
#include <QPointF>

namespace Gavlin {

class Segment;

class MultiPath : public Geometry {
public:
  // A polygon for GeometryType::Polygon, a polyline for any other type.
  explicit MultiPath(const GeometryType& type, const SpatialReference& sr = SpatialReference());
  explicit MultiPath(const Geometry& geometry) : Geometry(geometry) {}
  MultiPath(const MultiPath&) = default;
  MultiPath(MultiPath&&) noexcept = default;
  MultiPath& operator=(const MultiPath&) = default;
  MultiPath& operator=(MultiPath&&) noexcept = default;
  ~MultiPath() override = default;

  virtual QList<Point> points() const;
  virtual Point point(int index) const;
  virtual void setPoint(int index, const Point& point);
  virtual QPointF Qpoint(int index) const;
  virtual void setPoint(int index, const QPointF& point);
  virtual int pointCount() const;

  Point getXY(int index) const;
  QPointF qxy(int index) const;
  Point xyz(int index) const;
  int pathCount() const;
  int pathSize(int path) const;
  int pathStart(int path) const;
  int pathEnd(int path) const;
  int pathIndexFromPointIndex(int index) const;
  bool isClosedPath(int path) const;
  int segmentCount(int path) const;
  int segmentCount() const;
  bool hasZ() const;
  bool hasM() const;

  void setXYZ(int index, const Point& point);
  void add(const MultiPath& other, bool reversed);
  void addPath(const MultiPath& other, int path, bool forward);
  // A line only: a new path at its start when asked or when this is empty,
  // then a line to its end.
  void addSegment(const Segment& segment, bool startNewPath);
  void addEnvelope(const Envelope& envelope, bool reversed);
  void reverseAllPaths();
  void reversePath(int path);
  void removePath(int path);
  void insertPath(int path, const MultiPath& other, int otherPath, bool forward);
  // Inserts count vertices of the list from first on before path `path`;
  // a range outside the list changes nothing.
  void insertPath(int path, const QList<Point>& points, int first, int count, bool forward);
  void insertPath(int path, const QList<QPointF>& points, int first, int count, bool forward);
  void insertPoints(int path, int before, const MultiPath& other, int otherPath, int otherPoint, int count,
                    bool forward);
  void insertPoint(int path, int before, const Point& point);
  void insertPoint(int path, int before, const QPointF& point);
  void removePoint(int path, int index);
  void startPath(double x, double y);
  void startPath(const Point& point);
  void startPath(const QPointF& point);
  void lineTo(double x, double y);
  void lineTo(const Point& point);
  void lineTo(const QPointF& point);
  // Lets the core's empty-geometry exception through on an empty geometry.
  void closePathWithLine();
  void closeAllPaths();

protected:
  explicit MultiPath(Geometry_impl* impl) : Geometry(impl) {}
  bool validPath_(int path) const { return path >= 0 && path < pathCount(); }

private:
  // lineTo on a shared or unbound handle: detaches first.
  void lineToShared_(double x, double y);
};

} // namespace Gavlin
