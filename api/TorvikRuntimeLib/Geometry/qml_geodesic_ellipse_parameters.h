// What QML gives GeometryEngine.createGeodesicEllipse: a geodesic ellipse's
// centre, semi-axes and axis direction (degrees). Numbers notify only on a
// change; the centre and the unit on every assignment.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geometry/geodesic_ellipse_parameters.h>
#include <qt_api/unit.h>

#include <QPointer>

class QmlLinearUnit;
class QmlPoint;

// A holder of input only: nothing is computed here, and the setters check no range, so a negative
// length or a direction above 360 is passed to the value as given.
class QmlGeodesicEllipseParameters : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlPoint* center READ center WRITE setCenter NOTIFY centerChanged)
  Q_PROPERTY(double semiAxis1Length READ semiAxis1Length WRITE setSemiAxis1Length NOTIFY semiAxis1LengthChanged)
  Q_PROPERTY(double semiAxis2Length READ semiAxis2Length WRITE setSemiAxis2Length NOTIFY semiAxis2LengthChanged)
  Q_PROPERTY(double axisDirection READ axisDirection WRITE setAxisDirection NOTIFY axisDirectionChanged)
  Q_PROPERTY(double maxSegmentLength READ maxSegmentLength WRITE setMaxSegmentLength NOTIFY maxSegmentLengthChanged)
  Q_PROPERTY(QmlEnums::GeometryType geometryType READ geometryType WRITE setGeometryType NOTIFY geometryTypeChanged)
  Q_PROPERTY(QmlLinearUnit* unit READ unit WRITE setUnit NOTIFY unitChanged)

public:
  explicit QmlGeodesicEllipseParameters(QObject* parent = nullptr);
  // Takes over the numbers and the centre, but makes its own copy of the unit, so the source's
  // unit may be destroyed afterwards.
  QmlGeodesicEllipseParameters(const Gavlin::GeodesicEllipseParameters& value, QObject* parent);

  // The reference lives as long as this wrapper. A copy of the value may outlive it, but the unit
  // that copy names is a child of this wrapper and goes with it.
  const Gavlin::GeodesicEllipseParameters& value() const { return value_; }

  QmlPoint* center() const;
  void setCenter(QmlPoint* center);
  double semiAxis1Length() const { return value_.semiAxis1Length(); }
  void setSemiAxis1Length(double length);
  double semiAxis2Length() const { return value_.semiAxis2Length(); }
  void setSemiAxis2Length(double length);
  double axisDirection() const { return value_.axisDirection(); }
  void setAxisDirection(double degrees);
  double maxSegmentLength() const { return value_.maxSegmentLength(); }
  void setMaxSegmentLength(double length);
  // The cast carries the number across unchanged, so both enumerations must keep equal values for
  // equal types.
  QmlEnums::GeometryType geometryType() const { return static_cast<QmlEnums::GeometryType>(value_.geometryType()); }
  void setGeometryType(QmlEnums::GeometryType type);
  // A new wrapper over a copy of the unit; null without one.
  QmlLinearUnit* unit() const;
  // Keeps a copy made from the unit's well-known id, so the wrapper passed in need not outlive the
  // call.
  void setUnit(QmlLinearUnit* unit);

signals:
  void centerChanged();
  void semiAxis1LengthChanged();
  void semiAxis2LengthChanged();
  void axisDirectionChanged();
  void maxSegmentLengthChanged();
  void geometryTypeChanged();
  void unitChanged();

private:
  // Names the object held in unit_ whenever it has a unit; the two must be changed together.
  Gavlin::GeodesicEllipseParameters value_;
  // Parented to this wrapper and so deleted with it. The QPointer turns null if the copy is
  // destroyed earlier, which keeps keepUnit from calling deleteLater on a dead object.
  QPointer<Gavlin::LinearUnit> unit_;
};
