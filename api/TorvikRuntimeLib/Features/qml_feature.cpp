// Holds a guarded pointer: the feature belongs to its set or table, which
// may go first.
#include "qml_feature.h"

#include "qml_field.h"

#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/feature_table.h>
#include <qt_api/feature_table_iterator.h>

// Passes QML's reads and writes on to a feature found through the virtual rtFeature(), so a
// subclass that overrides it redirects these methods too. Each access fetches the pointer once,
// checks it and then works on the local copy. Writers of whole values emit their change signal
// after the feature has been updated, so a handler reads the new state. The static functions
// convert features to and from QML maps by way of JSON text. This constructor makes the feature a
// child of the wrapper, so both are deleted together.
QmlFeature::QmlFeature(QObject* parent) : QmlObject(parent)
{
  auto* feature = new Gavlin::Feature(this);
  feature_ = feature;
  setupNewRtPtr(feature);
}

// Neither reparents the feature nor registers it with setupNewRtPtr(): its lifetime stays with its
// present owner.
QmlFeature::QmlFeature(Gavlin::Feature* feature, QObject* parent) : QmlObject(parent), feature_(feature) {}

QmlFeature::QmlFeature(Gavlin::Feature* feature, QObject* parent, WrapperCaching caching)
    : QmlObject(parent, caching), feature_(feature)
{
}

QmlFeature::~QmlFeature() = default;

QString QmlFeature::toJsonString() const
{
  Gavlin::Feature* feature = rtFeature();
  return feature ? feature->toJson(feature->spatialReference()) : QString();
}

void QmlFeature::setJson(const QVariantMap& json)
{
  Gavlin::Feature* feature = rtFeature();
  if (!feature)
    return;
  feature->fromJson(JsonUtility::toString(json), feature->spatialReference());
  // Called through the virtual, so a subclass can add its own signals. Both base signals fire
  // whichever keys the map held.
  emitAllChanged();
}

void QmlFeature::emitAllChanged()
{
  emit attributesChanged();
  emit geometryChanged();
}

// The base knows no table to convert against, so typed and plain values are the same here. A
// subclass with a table can override this and call the overload that takes one.
QVariant QmlFeature::typedAttributeValue(const QString& fieldName) const { return attributeValue(fieldName); }

QVariantMap QmlFeature::typedAttributes() const { return attributes(); }

void QmlFeature::setTypedAttributes(const QVariantMap& attributes) { setAttributes(attributes); }

QString QmlFeature::uniqueIdText() const
{
  Gavlin::Feature* feature = rtFeature();
  // Without a feature the text is "-1", not empty. Text also keeps the digits that a JavaScript
  // number would round above 2^53.
  return QString::number(feature ? feature->uniqueId() : -1);
}

QStringList QmlFeature::attributeNames() const
{
  Gavlin::Feature* feature = rtFeature();
  return feature ? feature->attributeNames() : QStringList();
}

QVariantMap QmlFeature::attributes() const
{
  Gavlin::Feature* feature = rtFeature();
  return feature ? feature->attributes() : QVariantMap();
}

void QmlFeature::setAttributes(const QVariantMap& attributes)
{
  Gavlin::Feature* feature = rtFeature();
  if (!feature)
    return;
  feature->setAttributes(attributes);
  // Emitted without comparing old and new values, so writing back an equal map still makes
  // bindings evaluate again.
  emit attributesChanged();
}

QmlGeometry* QmlFeature::geometry() const
{
  Gavlin::Feature* feature = rtFeature();
  return feature ? QmlGeometryFactory::create(feature->geometry(), nullptr) : nullptr;
}

void QmlFeature::setGeometry(QmlGeometry* geometry)
{
  Gavlin::Feature* feature = rtFeature();
  if (!feature)
    return;
  feature->setGeometry(geometry ? geometry->rtGeometry() : Gavlin::Geometry());
  emit geometryChanged();
}

QVariant QmlFeature::attributeValue(const QString& fieldName) const
{
  Gavlin::Feature* feature = rtFeature();
  return feature ? feature->attributeValue(fieldName) : QVariant();
}

// A binding on `attributes` keeps its old value after this call until attributesChanged is
// emitted, for instance by setAttributes().
void QmlFeature::setAttributeValue(const QString& fieldName, const QVariant& value)
{
  if (Gavlin::Feature* feature = rtFeature())
    feature->setAttributeValue(fieldName, value);
}

void QmlFeature::removeAttribute(const QString& fieldName)
{
  if (Gavlin::Feature* feature = rtFeature())
    feature->removeAttribute(fieldName);
}

QVariant QmlFeature::typedAttributeValue(const QString& fieldName, const Gavlin::FeatureTable* table) const
{
  Gavlin::Feature* feature = rtFeature();
  if (!feature)
    return QVariant();
  QVariant value = feature->attributeValue(fieldName);
  if (table)
    QmlField::convertValueType(value, table->field(fieldName));
  return value;
}

QVariantMap QmlFeature::typedAttributes(const Gavlin::FeatureTable* table) const
{
  Gavlin::Feature* feature = rtFeature();
  if (!feature)
    return QVariantMap();
  // A local map: the conversions below change what is returned and leave the feature's own
  // attributes alone.
  QVariantMap attributes = feature->attributes();
  if (!table)
    return attributes;
  // The table's own look-up of each name, whose letter-case rule is its own.
  for (auto it = attributes.begin(); it != attributes.end(); ++it) {
    // Converting a copy keeps the entry intact when the conversion fails after touching the value.
    // The single-value overload returns the converted variable whatever the outcome.
    QVariant value = it.value();
    if (QmlField::convertValueType(value, table->field(it.key())))
      it.value() = value;
  }
  return attributes;
}

QVariantList QmlFeature::toVariantList(Gavlin::FeatureTableIterator* iterator)
{
  QVariantList list;
  if (!iterator)
    return list;
  // The iterator is not rewound before or after. It ends up at its end, so a second call gives an
  // empty list unless the caller moves it back. Null items are skipped.
  while (iterator->hasNext())
    if (const Gavlin::Feature* feature = iterator->next())
      list << toVariantMap(feature, Gavlin::SpatialReference());
  return list;
}

// The list conversions pass a default-constructed spatial reference here, whereas toJsonString()
// passes the feature's own.
QVariantMap QmlFeature::toVariantMap(const Gavlin::Feature* feature, const Gavlin::SpatialReference& spatialReference)
{
  return feature ? JsonUtility::toVariantMap(feature->toJson(spatialReference)) : QVariantMap();
}

// With a null parent the caller owns the result and has to delete it.
Gavlin::Feature* QmlFeature::rtFeature(const QVariantMap& json, QObject* parent)
{
  auto* feature = new Gavlin::Feature(parent);
  feature->fromJson(JsonUtility::toString(json));
  return feature;
}

QVariantList QmlFeature::toVariantList(const QList<Gavlin::Feature*>& features)
{
  QVariantList list;
  for (const Gavlin::Feature* feature : features)
    if (feature)
      list << toVariantMap(feature, Gavlin::SpatialReference());
  return list;
}

int QmlFeature::listCount(QQmlListProperty<QmlFeature>* list)
{
  // `data` is an untyped pointer and the cast is unchecked: whoever builds the list property must
  // store exactly this list type and keep it alive while QML uses the property.
  const auto* features = static_cast<const QList<Gavlin::Feature*>*>(list->data);
  return features ? features->size() : 0;
}

QmlFeature* QmlFeature::listAt(QQmlListProperty<QmlFeature>* list, int index)
{
  const auto* features = static_cast<const QList<Gavlin::Feature*>*>(list->data);
  // With three features the indexes 0 to 2 are answered; -1 and 3 give null.
  if (!features || index < 0 || index >= features->size())
    return nullptr;
  // Wraps as a plain QmlFeature without asking QmlFeatureFactory, so a local table's feature gets
  // the plain wrapper here too.
  return getWrapper<Gavlin::Feature, QmlFeature>(features->at(index), nullptr);
}
