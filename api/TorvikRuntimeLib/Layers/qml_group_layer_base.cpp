// Member changes go to the public group; the list signal follows every
// accepted change and every removal, whether or not anything went.
#include "qml_group_layer_base.h"

#include "qml_layer_factory.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Map/qml_map.h>

QmlGroupLayerBase::QmlGroupLayerBase(QObject* parent) : QmlLayer(parent) {}

QmlGroupLayerBase::QmlGroupLayerBase(const QVariantMap& properties, QObject* parent) : QmlLayer(properties, parent) {}

QQmlListProperty<QmlLayer> QmlGroupLayerBase::layers()
{
  // The data pointer stays null because the four callbacks find their group again from
  // list->object. They are static, so each one casts that object back and does nothing, or answers
  // 0 or null, if the cast fails.
  return QQmlListProperty<QmlLayer>(this, nullptr, &QmlGroupLayerBase::appendLayer, &QmlGroupLayerBase::layersCount,
                                    &QmlGroupLayerBase::layerAt, &QmlGroupLayerBase::clearLayers);
}

void QmlGroupLayerBase::appendLayer(QQmlListProperty<QmlLayer>* list, QmlLayer* layer)
{
  if (!layer) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Null layer not added";
    return;
  }
  // Going through add() gives children declared in QML the same parenting and layersChanged signal
  // as a call from script.
  if (auto* group = qobject_cast<QmlGroupLayerBase*>(list->object))
    group->add(layer);
}

int QmlGroupLayerBase::layersCount(QQmlListProperty<QmlLayer>* list)
{
  auto* group = qobject_cast<QmlGroupLayerBase*>(list->object);
  // A count below zero must not reach the QML engine, so it is raised to 0.
  return group ? qMax(0, group->size()) : 0;
}

QmlLayer* QmlGroupLayerBase::layerAt(QQmlListProperty<QmlLayer>* list, int index)
{
  auto* group = qobject_cast<QmlGroupLayerBase*>(list->object);
  return group ? group->layerByIndex(index) : nullptr;
}

void QmlGroupLayerBase::clearLayers(QQmlListProperty<QmlLayer>* list)
{
  if (auto* group = qobject_cast<QmlGroupLayerBase*>(list->object))
    group->removeAllLayers();
}

float QmlGroupLayerBase::groupOpacity() const
{
  const Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  return group ? static_cast<float>(group->opacity()) : 0.0f;
}

void QmlGroupLayerBase::setGroupOpacity(float opacity)
{
  Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  // The comparison is made in float, the type of the property: a group that holds 0.1 in double
  // still equals a written 0.1f, and no change is reported.
  if (!group || static_cast<float>(group->opacity()) == opacity)
    return;
  group->setOpacity(opacity);
  emit opacityChanged();
}

QmlEnvelope* QmlGroupLayerBase::groupFullExtent() const
{
  const Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  // Each read makes a new envelope without a parent and hands it to the QML engine, so two reads
  // never give the same object. Without a group it wraps a default envelope instead of returning
  // null.
  return engineOwned(new QmlEnvelope(group ? group->fullExtent() : Gavlin::Envelope(), nullptr));
}

int QmlGroupLayerBase::size() const
{
  const Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  return group ? group->size() : 0;
}

int QmlGroupLayerBase::groupLayerId() const
{
  const Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  return group ? group->groupLayerId() : -1;
}

bool QmlGroupLayerBase::contains(QmlLayer* layer) const
{
  const Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  // Membership is asked of the public group with the public layer, so the answer does not depend
  // on which wrapper is passed.
  return layer && group && group->contains(layer->rtLayer());
}

int QmlGroupLayerBase::add(QmlLayer* layer)
{
  Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  if (!layer || !group) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Null layer not added" << layer;
    return -1;
  }
  // The public group decides first. On -1 the wrapper keeps its parent and no signal goes out;
  // otherwise the parent is set before layersChanged, so a handler already sees the member in its
  // final place.
  const int index = group->add(layer->rtLayer());
  if (index != -1) {
    setLayerParentToMap(layer);
    emit layersChanged();
  }
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "Layer added @" << index;
  return index;
}

bool QmlGroupLayerBase::addLayerByIndex(QmlLayer* layer, int index)
{
  Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  if (!layer || !group) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "Null layer not added" << layer;
    return false;
  }
  const bool ok = group->addLayerAt(layer->rtLayer(), index) != 0;
  qCDebug(QML_LAYER) << Q_FUNC_INFO << "Layer add at index" << index << ok;
  if (ok) {
    setLayerParentToMap(layer);
    emit layersChanged();
  }
  return ok;
}

QmlLayer* QmlGroupLayerBase::layerByIndex(int index) const
{
  const Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  // Valid indexes run from 0 to size() - 1: with three members, 2 gives a layer while 3 and -1
  // give null without asking the group.
  if (!group || index < 0 || index >= group->size())
    return nullptr;
  // The factory returns the wrapper already recorded for the member, if there is one, and makes a
  // new one otherwise.
  return QmlLayerFactory::create(group->get(index));
}

QmlLayer* QmlGroupLayerBase::layerByName(const QString& name) const
{
  const Gavlin::GroupLayerBase* group = rtGroupLayerBase();
  return group ? QmlLayerFactory::create(group->getLayer(name)) : nullptr;
}

void QmlGroupLayerBase::removeLayerByIndex(int index)
{
  if (Gavlin::GroupLayerBase* group = rtGroupLayerBase()) {
    // An index outside the group removes nothing.
    if (index >= 0 && index < group->size())
      group->remove(index);
  }
  emit layersChanged();
}

void QmlGroupLayerBase::removeLayerByName(const QString& name)
{
  if (Gavlin::GroupLayerBase* group = rtGroupLayerBase())
    group->remove(name);
  emit layersChanged();
}

void QmlGroupLayerBase::removeAllLayers()
{
  if (Gavlin::GroupLayerBase* group = rtGroupLayerBase())
    group->removeAllLayers();
  emit layersChanged();
}

void QmlGroupLayerBase::setLayerParentToMap(QmlLayer* layer)
{
  // map() is null until the group's public layer is on a map that has an element. A member added
  // before that keeps the parent it had.
  if (QmlMap* element = map())
    layer->setParent(element);
}
