// Plain settings under the change rule, the source always set. Every
// accessor goes through rtLayerInfo so the kinds built on this one read and
// change their own records.
#include "qml_layer_info.h"

#include "qml_layer_source.h"
#include "qml_layer_source_factory.h"
#include "qml_time_options.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

// Reads and edits a sub-layer's record, and offers list and time-option helpers to related
// classes. Accessors ask the virtual rtLayerInfo for the record on each call instead of using
// info_, so a derived class that overrides it reuses them over its own record. Without a record,
// getters fall back to neutral values; the id and expression setters then do nothing, while the
// source and JSON writes still signal.
QmlLayerInfo::QmlLayerInfo(QObject* parent) : QmlObject(parent), info_(new Gavlin::LayerInfo(this)) {}

QmlLayerInfo::QmlLayerInfo(Gavlin::LayerInfo* info, QObject* parent) : QmlObject(parent), info_(info) {}

QString QmlLayerInfo::toJsonString() const
{
  const Gavlin::LayerInfo* info = rtLayerInfo();
  return info ? info->toJson() : QString();
}

void QmlLayerInfo::setJson(const QVariantMap& json)
{
  if (Gavlin::LayerInfo* info = rtLayerInfo())
    info->fromJson(JsonUtility::toString(json));
  // The call is virtual, so a derived class can add its own signals to a JSON write.
  emitAllChanged();
}

void QmlLayerInfo::emitAllChanged()
{
  emit layerIdChanged();
  emit layerSourceChanged();
  emit definitionExpressionChanged();
}

int QmlLayerInfo::layerId() const
{
  const Gavlin::LayerInfo* info = rtLayerInfo();
  // -1 stands for no record.
  return info ? info->layerId() : -1;
}

void QmlLayerInfo::setLayerId(int id)
{
  Gavlin::LayerInfo* info = rtLayerInfo();
  // The null test must come first, since the comparison reads the record.
  if (!info || info->layerId() == id)
    return;
  info->setLayerId(id);
  emit layerIdChanged();
}

QmlLayerSource* QmlLayerInfo::layerSource() const
{
  const Gavlin::LayerInfo* info = rtLayerInfo();
  return info ? QmlLayerSourceFactory::create(info->layerSource(), nullptr) : nullptr;
}

void QmlLayerInfo::setLayerSource(QmlLayerSource* source)
{
  if (!source)
    setPropertyNullWarning(QStringLiteral("layerSource"));
  // The source is not compared with the old one, so writing the same source again also signals.
  if (Gavlin::LayerInfo* info = rtLayerInfo())
    info->setLayerSource(source ? source->rtLayerSource() : nullptr);
  emit layerSourceChanged();
}

QString QmlLayerInfo::definitionExpression() const
{
  const Gavlin::LayerInfo* info = rtLayerInfo();
  return info ? info->definitionExpression() : QString();
}

void QmlLayerInfo::setDefinitionExpression(const QString& expression)
{
  Gavlin::LayerInfo* info = rtLayerInfo();
  if (!info || info->definitionExpression() == expression)
    return;
  info->setDefinitionExpression(expression);
  emit definitionExpressionChanged();
}

QmlTimeOptions* QmlLayerInfo::timeOptionsWrapper(Gavlin::TimeOptions* options)
{
  return createNewWrapper<Gavlin::TimeOptions, QmlTimeOptions>(options, nullptr);
}

Gavlin::TimeOptions* QmlLayerInfo::timeOptionsToStore(QmlTimeOptions* options)
{
  // The caller gets null after the warning and can store it to clear the options.
  if (!options) {
    setPropertyNullWarning(QStringLiteral("timeOptions"));
    return nullptr;
  }
  return options->rtTimeOptions();
}

int QmlLayerInfo::listCount(QQmlListProperty<QmlLayerInfo>* list)
{
  // Here the data pointer is the list of records itself, not a wrapper object, so that list must
  // outlive the property.
  const auto* infos = static_cast<const QList<Gavlin::LayerInfo*>*>(list->data);
  return infos ? infos->size() : 0;
}

QmlLayerInfo* QmlLayerInfo::listAt(QQmlListProperty<QmlLayerInfo>* list, int index)
{
  const auto* infos = static_cast<const QList<Gavlin::LayerInfo*>*>(list->data);
  // For 2 records, indexes 0 and 1 pass, while -1 and 2 give null, as does a missing list.
  if (!infos || index < 0 || index >= infos->size())
    return nullptr;
  return getWrapper<Gavlin::LayerInfo, QmlLayerInfo>(infos->at(index), nullptr);
}
