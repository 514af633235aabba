// QML's copy of a spatial reference, as layers, the map and geometries take
// and give them, with its military grid conversions. Each wrapper holds its
// own value: a write never reaches the geometry or layer it was read from.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/spatial_reference.h>

#include <QVariantMap>

class QmlEnvelope;
class QmlPoint;
class QmlUnit;

class QmlSpatialReference : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(int wkid READ wkid WRITE setWkid NOTIFY spatialReferenceChanged)
  Q_PROPERTY(QString wkt READ wkt WRITE setWkt NOTIFY spatialReferenceChanged)
  Q_PROPERTY(QmlUnit* unit READ unit WRITE setUnit NOTIFY spatialReferenceChanged)
  Q_PROPERTY(
      QmlEnums::SpatialReferenceType coordinateSystemType READ coordinateSystemType NOTIFY spatialReferenceChanged)
  Q_PROPERTY(QmlSpatialReference* gcs READ gcs NOTIFY spatialReferenceChanged)
  Q_PROPERTY(int latestWkid READ latestWkid NOTIFY spatialReferenceChanged)
  Q_PROPERTY(int oldWkid READ oldWkid NOTIFY spatialReferenceChanged)
  Q_PROPERTY(double tolerance READ tolerance NOTIFY spatialReferenceChanged)
  Q_PROPERTY(QmlEnvelope* pannableExtent READ pannableExtent NOTIFY spatialReferenceChanged)
  Q_PROPERTY(bool isPannable READ isPannable NOTIFY spatialReferenceChanged)
  Q_PROPERTY(bool isWgs84 READ isWgs84 NOTIFY spatialReferenceChanged)
  Q_PROPERTY(bool isAnyWebMercator READ isAnyWebMercator NOTIFY spatialReferenceChanged)

public:
  explicit QmlSpatialReference(QObject* parent = nullptr);
  QmlSpatialReference(const Gavlin::SpatialReference& value, QObject* parent);
  QmlSpatialReference(const QVariantMap& json, QObject* parent);

  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;
  const Gavlin::SpatialReference& value() const { return value_; }
  void setValue(const Gavlin::SpatialReference& value) { value_ = value; }

  int wkid() const { return value_.wkid(); }
  void setWkid(int wkid);
  QString wkt() const { return value_.text(); }
  void setWkt(const QString& wkt);
  // A new wrapper per read, holding a copy of the unit: the wrapper may
  // outlive this reference.
  QmlUnit* unit() const;
  // Null empties the spatial reference.
  void setUnit(QmlUnit* unit);
  QmlEnums::SpatialReferenceType coordinateSystemType() const;
  QmlSpatialReference* gcs() const;
  int latestWkid() const { return value_.latestId(); }
  int oldWkid() const { return value_.oldId(); }
  double tolerance() const { return value_.tolerance(); }
  QmlEnvelope* pannableExtent() const;
  bool isPannable() const { return value_.isPannable(); }
  bool isWgs84() const { return value_.isWGS84(); }
  bool isAnyWebMercator() const { return value_.isAnyWebMercator(); }

  Q_INVOKABLE QString extendedWkt(int verbosity) const { return value_.extendedText(verbosity); }
  // The point taken to be in this spatial reference, rounded to the digits
  // asked for; "" for null.
  Q_INVOKABLE QString toMilitaryGrid(QmlEnums::MgrsConversionMode mgrsConversionMode, int numOfDigits, bool rounding,
                                     bool addSpaces, QmlPoint* point) const;
  // Null when the text gives no point.
  Q_INVOKABLE QmlPoint* fromMilitaryGrid(const QString& mgrs, QmlEnums::MgrsConversionMode mgrsConversionMode) const;

  // WGS 84 (4326), made once.
  static Gavlin::SpatialReference wgs84();

signals:
  void spatialReferenceChanged();

private:
  Gavlin::SpatialReference value_;
};
