// Held by value: a spatial reference is a small handle over the shared core
// reference. Every property notifies through the one change signal, which
// also reaches objectChanged for the graphics that hold a reference.
#include "qml_spatial_reference.h"

#include "qml_envelope.h"
#include "qml_point.h"
#include "qml_unit.h"
#include "qml_unit_factory.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// The other two constructors delegate here, so the link from spatialReferenceChanged to
// objectChanged is made once for each wrapper, before any value is set.
QmlSpatialReference::QmlSpatialReference(QObject* parent) : QmlObject(parent)
{
  connect(this, &QmlSpatialReference::spatialReferenceChanged, this, &QmlObject::objectChanged);
}

QmlSpatialReference::QmlSpatialReference(const Gavlin::SpatialReference& value, QObject* parent)
    : QmlSpatialReference(parent)
{
  // Assigned without a signal: nothing outside can be connected while the constructor still runs.
  value_ = value;
}

QmlSpatialReference::QmlSpatialReference(const QVariantMap& json, QObject* parent) : QmlSpatialReference(parent)
{
  setJson(json);
}

QString QmlSpatialReference::toJsonString() const { return value_.toJson(); }

// Unlike setWkid and setWkt this compares nothing, so writing equal JSON notifies again.
void QmlSpatialReference::setJson(const QVariantMap& json)
{
  value_.fromJson(JsonUtility::toString(json));
  emit spatialReferenceChanged();
}

void QmlSpatialReference::setWkid(int wkid)
{
  // Compared with the code the value answers now: a reference made from text that already answers
  // this code keeps its text and signals nothing.
  if (wkid == value_.wkid())
    return;
  // The whole value is replaced, so wkt, unit, gcs and the rest may change with the code; the
  // shared signal makes QML re-read them all.
  value_ = Gavlin::SpatialReference(wkid);
  emit spatialReferenceChanged();
}

void QmlSpatialReference::setWkt(const QString& wkt)
{
  if (wkt == value_.text())
    return;
  value_ = Gavlin::SpatialReference(wkt);
  emit spatialReferenceChanged();
}

QmlUnit* QmlSpatialReference::unit() const { return QmlUnitFactory::createCopy(value_.unit()); }

void QmlSpatialReference::setUnit(QmlUnit* unit)
{
  // The unit is not put into the present reference: a new one is built from it, and the former
  // code or text is lost.
  if (unit)
    value_ = Gavlin::SpatialReference(unit->rtUnit());
  else
    value_.clear();
  emit spatialReferenceChanged();
}

QmlEnums::SpatialReferenceType QmlSpatialReference::coordinateSystemType() const
{
  // Cast by number, so the two enumerations must keep the same values.
  return static_cast<QmlEnums::SpatialReferenceType>(value_.coordinateSystemType());
}

QmlSpatialReference* QmlSpatialReference::gcs() const
{
  return engineOwned(new QmlSpatialReference(value_.gcs(), nullptr));
}

QmlEnvelope* QmlSpatialReference::pannableExtent() const
{
  return engineOwned(new QmlEnvelope(value_.pannableExtent(), nullptr));
}

QString QmlSpatialReference::toMilitaryGrid(QmlEnums::MgrsConversionMode mgrsConversionMode, int numOfDigits,
                                            bool rounding, bool addSpaces, QmlPoint* point) const
{
  if (!point)
    return QString();
  // The public reference takes the spaces flag third and always rounds; the
  // rounding flag QML passes has nothing to reach there.
  Q_UNUSED(rounding);
  const QStringList texts = value_.toMilitaryGrid(static_cast<Gavlin::MgrsConversionMode>(mgrsConversionMode),
                                                  numOfDigits, addSpaces, true, {point->rtPoint()});
  // The conversion works on lists: the one point goes in as a list of one, and its text is the
  // first entry. No entry gives an empty string.
  return texts.isEmpty() ? QString() : texts.first();
}

QmlPoint* QmlSpatialReference::fromMilitaryGrid(const QString& mgrs,
                                                QmlEnums::MgrsConversionMode mgrsConversionMode) const
{
  const QList<Gavlin::Point> points =
      value_.fromMilitaryGrid({mgrs}, static_cast<Gavlin::MgrsConversionMode>(mgrsConversionMode));
  // A conversion can fail in two ways, with no entry or with an empty point; both become null, so
  // a script needs one test only.
  if (points.isEmpty() || points.first().isEmpty())
    return nullptr;
  return engineOwned(new QmlPoint(points.first(), nullptr));
}

Gavlin::SpatialReference QmlSpatialReference::wgs84()
{
  // Built on the first call, which C++ makes once even with several threads; callers get their own
  // value back.
  static const Gavlin::SpatialReference wgs(4326);
  return wgs;
}
