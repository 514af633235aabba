// The base of the QML geometry wrappers. A wrapper always holds its own copy
// of a public geometry value (the handles share their core until one copy
// changes), never a pointer into another object, so a wrapper handed to QML
// never changes what it came from. Every other wrapper turns QML values into
// geometries through the static rtGeometry and hands geometries back through
// QmlGeometryFactory; the operations of the geometry engine are methods here
// (qml_geometry_operations.cpp) so that QML applies them to the wrapper's
// own geometry after checking the spatial references.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geometry/geometry.h>
#include <qt_api/spatial_reference.h>

#include <QVariantList>
#include <QVariantMap>

class QmlEnvelope;
class QmlLinearUnit;
class QmlAreaUnit;
class QmlPoint;
class QmlProximity2DResult;
class QmlSpatialReference;
class QmlUnit;

class QmlGeometry : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QmlEnums::GeometryType geometryType READ geometryType NOTIFY geometryChanged)
  Q_PROPERTY(QString geometryTypeString READ geometryTypeString NOTIFY geometryChanged)
  Q_PROPERTY(int dimension READ dimension NOTIFY geometryChanged)
  Q_PROPERTY(bool hasZ READ hasZ NOTIFY hasZChanged)
  Q_PROPERTY(bool hasM READ hasM NOTIFY hasMChanged)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference WRITE setSpatialReference NOTIFY
                 spatialReferenceChanged)
  Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)

public:
  explicit QmlGeometry(QObject* parent = nullptr);
  QmlGeometry(const QVariantMap& json, QObject* parent);

  QString toText() const override;
  QString toJsonString() const override;
  // Replaces the geometry with the one the map describes; a typed wrapper
  // takes only its own type.
  void setJson(const QVariantMap& json) override;
  QVariantMap toVariantMap() const override;

  virtual const Gavlin::Geometry& rtGeometry() const { return geometry_; }
  virtual Gavlin::Geometry& rtGeometry() { return geometry_; }
  virtual bool hasZ() const { return false; }
  virtual bool hasM() const { return false; }

  QmlEnums::GeometryType geometryType() const;
  QString geometryTypeString() const;
  int dimension() const;
  bool isValid() const;
  // A new wrapper on every read, owned by the QML engine.
  QmlSpatialReference* spatialReference() const;
  // Null changes nothing.
  void setSpatialReference(QmlSpatialReference* spatialReference);
  void setSpatialReference(const Gavlin::SpatialReference& spatialReference);

  Q_INVOKABLE QmlGeometry* clone() const;
  Q_INVOKABLE QmlEnvelope* queryEnvelope() const;
  Q_INVOKABLE double calculateArea2D() const;
  Q_INVOKABLE double calculateLength2D() const;

  // Relations and distance: the failure value also for a null argument.
  Q_INVOKABLE bool disjoint(QmlGeometry* other);
  Q_INVOKABLE bool contains(QmlGeometry* other);
  Q_INVOKABLE bool crosses(QmlGeometry* other);
  Q_INVOKABLE bool equals(QmlGeometry* other);
  Q_INVOKABLE bool touches(QmlGeometry* other);
  Q_INVOKABLE bool within(QmlGeometry* other);
  Q_INVOKABLE double distance(QmlGeometry* other);
  Q_INVOKABLE QmlProximity2DResult* nearestCoordinate(QmlPoint* inputPoint, bool testPolygonInterior);
  Q_INVOKABLE QmlProximity2DResult* nearestVertex(QmlPoint* inputPoint);
  Q_INVOKABLE QVariantList nearestVertices(QmlPoint* inputPoint, double searchRadius, int maxVertexCountToReturn);

  // Overlays: clip, join and difference with null give a copy, intersect null.
  Q_INVOKABLE QmlGeometry* clip(QmlEnvelope* envelope);
  Q_INVOKABLE QmlGeometry* join(QmlGeometry* other);
  Q_INVOKABLE QmlGeometry* difference(QmlGeometry* subtractor);
  Q_INVOKABLE QmlGeometry* intersect(QmlGeometry* intersector);

  Q_INVOKABLE QmlGeometry* project(QmlSpatialReference* spatialReference);
  Q_INVOKABLE QmlGeometry* normalizeCentralMeridianOfGeometry();
  Q_INVOKABLE QmlGeometry* simplify();
  Q_INVOKABLE QmlGeometry* densify(double maxSegmentLength);
  // Without a unit: the unit of the geometry's own spatial reference.
  Q_INVOKABLE QmlGeometry* offset(double distance, QmlUnit* unit);
  Q_INVOKABLE QmlGeometry* offset(double distance);
  Q_INVOKABLE QmlGeometry* buffer(double distance, QmlUnit* unit);
  Q_INVOKABLE QmlGeometry* buffer(double distance);
  // Without a unit: the engine's own default (meters, square meters).
  Q_INVOKABLE QmlGeometry* geodesicDensify(double maxSegmentLength, QmlLinearUnit* unit);
  Q_INVOKABLE QmlGeometry* geodesicDensify(double maxSegmentLength);
  Q_INVOKABLE double geodesicLength(QmlLinearUnit* unit);
  Q_INVOKABLE double geodesicLength();
  Q_INVOKABLE double geodesicArea(QmlAreaUnit* unit);
  Q_INVOKABLE double geodesicArea();

  // The geometry a QML value holds: a copy of a geometry wrapper's, the one
  // a geometry JSON map describes, or an empty geometry for anything else.
  static Gavlin::Geometry rtGeometry(const QVariant& value);
  static QVariantMap toVariantMap(const Gavlin::Geometry& geometry);
  static Gavlin::Geometry toRtGeometry(const QVariantMap& json);
  // The reference of the last well-known id read, for readers of many maps
  // that usually share theirs.
  struct SpatialReferenceCache {
    int wkid = 0;
    Gavlin::SpatialReference spatialReference;
  };
  static Gavlin::Geometry toRtGeometry(const QVariantMap& json, SpatialReferenceCache* cache);

signals:
  void geometryChanged();
  void hasZChanged();
  void hasMChanged();
  void spatialReferenceChanged();
  void validChanged();

protected:
  // After the held geometry was replaced as a whole (the envelope refreshes
  // the coordinates it keeps beside its value).
  virtual void geometryReplaced() {}
  // The spatial-reference rules of the operations: both raise the
  // parameter error naming the type and the operation.
  bool agreesWith_(const Gavlin::Geometry& other, const char* operation);
  bool agreesWith_(const Gavlin::SpatialReference& theirs, const char* operation);
  bool hasSpatialReference_(const Gavlin::SpatialReference& spatialReference, const char* operation);
  // Both rules against another geometry: agreement, then its reference.
  bool checkOther_(const Gavlin::Geometry& other, const char* operation);
  // Writes the warning of a null wrapper argument; true when it is null.
  bool isNullArgument_(const QObject* argument, const char* operation) const;

private:
  template <typename Call>
  bool relation_(QmlGeometry* other, const char* operation, bool failure, Call call);
  template <typename Call>
  QmlGeometry* overlay_(QmlGeometry* other, const char* operation, bool copyForNull, Call call);
  template <typename Call>
  QmlGeometry* ownReferenceResult_(const char* operation, Call call);
  QmlProximity2DResult* proximity_(QmlPoint* inputPoint, const char* operation, bool testPolygonInterior, bool vertex);

  Gavlin::Geometry geometry_;
};

Q_DECLARE_METATYPE(QmlGeometry*)
