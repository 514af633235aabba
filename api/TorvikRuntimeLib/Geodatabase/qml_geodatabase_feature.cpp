// The destruction watch: a local feature belongs to its table or to whoever
// made it, and may go while QML still holds the wrapper.
#include "qml_geodatabase_feature.h"

#include "qml_geodatabase_feature_table.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Models/qml_geodatabase_attachment_model.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geodatabase_feature_table.h>

// Wraps a local feature that may vanish before its wrapper does. Each constructor ends up in the
// one that takes a GeodatabaseFeature, which starts the watch; when the feature is destroyed,
// forget_ clears the pointers, and from then on the getters return null or empty values. The table
// wrapper and the attachment model are looked up or made at the first read and then kept. The
// static functions turn QML values into runtime features.
QmlGeodatabaseFeature::QmlGeodatabaseFeature(QObject* parent)
    : QmlGeodatabaseFeature(new Gavlin::GeodatabaseFeature(), parent)
{
  feature_->setParent(this);
  setupNewRtPtr(feature_);
}

QmlGeodatabaseFeature::QmlGeodatabaseFeature(Gavlin::GeodatabaseFeature* feature, QObject* parent)
    : QmlFeature(feature, parent), feature_(feature)
{
  watch_();
}

// A feature of another kind casts to null, which gives a wrapper without a feature instead of an
// error.
QmlGeodatabaseFeature::QmlGeodatabaseFeature(Gavlin::Feature* feature, QObject* parent)
    : QmlGeodatabaseFeature(qobject_cast<Gavlin::GeodatabaseFeature*>(feature), parent)
{
}

// Disconnected first, because a feature made by the default constructor is this wrapper's child
// and dies during its destruction; forget_ must not run on a partly destroyed wrapper.
QmlGeodatabaseFeature::~QmlGeodatabaseFeature() { disconnect(watch_connection_); }

void QmlGeodatabaseFeature::watch_()
{
  if (feature_)
    watch_connection_ = connect(feature_, &QObject::destroyed, this, [this] { forget_(); });
}

// Runs from the destroyed signal, when only the QObject part of the feature is left, so it clears
// pointers and calls nothing on the feature. The base class keeps its own pointer, which
// setFeature clears.
void QmlGeodatabaseFeature::forget_()
{
  disconnect(watch_connection_);
  feature_ = nullptr;
  setFeature(nullptr);
  table_ = nullptr;
  attachmentModel_ = nullptr;
}

QVariant QmlGeodatabaseFeature::typedAttributeValue(const QString& fieldName) const
{
  return feature_ ? QmlFeature::typedAttributeValue(fieldName, feature_->table()) : QVariant();
}

QVariantMap QmlGeodatabaseFeature::typedAttributes() const
{
  return feature_ ? QmlFeature::typedAttributes(feature_->table()) : QVariantMap();
}

QmlSymbol* QmlGeodatabaseFeature::symbol() const
{
  return feature_ ? QmlSymbolFactory::create(feature_->symbol(), nullptr) : nullptr;
}

QmlGeodatabaseFeatureTable* QmlGeodatabaseFeature::table() const
{
  // A table that is not a GeodatabaseFeatureTable casts to null. A null result is not remembered
  // as an answer, so the next read looks again.
  if (!table_ && feature_)
    table_ = QmlObject::getWrapper<Gavlin::GeodatabaseFeatureTable, QmlGeodatabaseFeatureTable>(
        qobject_cast<Gavlin::GeodatabaseFeatureTable*>(feature_->table()), nullptr);
  return table_;
}

QmlGeodatabaseAttachmentModel* QmlGeodatabaseFeature::attachmentModel()
{
  qCDebug(QML_GEODATABASE) << Q_FUNC_INFO << "uniqueId: " << QString::number(feature_ ? feature_->uniqueId() : -1);
  // Tested after the cached pointer, so repeated reads give the same model and a wrapper without a
  // feature makes none.
  if (!attachmentModel_ && feature_)
    attachmentModel_ = new QmlGeodatabaseAttachmentModel(this, this);
  return attachmentModel_;
}

// The result is a new object under the given parent; with a null parent the caller has to delete
// it.
Gavlin::GeodatabaseFeature* QmlGeodatabaseFeature::rtGeodatabaseFeature(const QVariantMap& json, QObject* parent)
{
  auto* feature = new Gavlin::GeodatabaseFeature(parent);
  feature->fromJson(JsonUtility::toString(json));
  return feature;
}

Gavlin::GeodatabaseFeature* QmlGeodatabaseFeature::rtGeodatabaseFeature(const QVariant& value, QObject* parent)
{
  // A wrapper yields its existing feature and parent is ignored, whereas a map yields a new
  // feature under parent. Callers must not delete the result without knowing which case applied.
  if (auto* wrapper = qobject_cast<QmlGeodatabaseFeature*>(qvariant_cast<QObject*>(value)))
    return wrapper->rtGeodatabaseFeature();
  if (value.canConvert<QVariantMap>())
    return rtGeodatabaseFeature(value.toMap(), parent);
  return nullptr;
}

QVariantMap QmlGeodatabaseFeature::toVariantMap(const Gavlin::GeodatabaseFeature* feature,
                                                const Gavlin::SpatialReference& spatialReference)
{
  return QmlFeature::toVariantMap(feature, spatialReference);
}
