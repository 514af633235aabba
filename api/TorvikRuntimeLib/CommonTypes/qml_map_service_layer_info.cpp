// Tree edits check for cycles before they reach the layer information:
// every walk of the tree (drawing, identify, legends) would loop forever.
#include "qml_map_service_layer_info.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <qt_api/geometry/geometry_engine.h>

// Shows one node of a service's layer tree through a guarded pointer, which turns null when the
// layer information is destroyed; the methods then fall back to neutral answers. The default
// constructor creates the information as its own child, the other one only refers to what it is
// given. Both tree edits, setParentLayer() and addLayer(), first ask isSelfOrDescendant(), from
// opposite ends, and refuse an edit that would close a loop. Sub-layers are read through a list
// property over a cached list of pointers.
QmlMapServiceLayerInfo::QmlMapServiceLayerInfo(QObject* parent)
    : QmlObject(parent), info_(new Gavlin::MapServiceLayerInfo(this))
{
}

QmlMapServiceLayerInfo::QmlMapServiceLayerInfo(Gavlin::MapServiceLayerInfo* info, QObject* parent)
    : QmlObject(parent), info_(info)
{
}

QString QmlMapServiceLayerInfo::toText() const { return info_ ? info_->toString() : QmlObject::toText(); }

QmlMapServiceLayerInfo* QmlMapServiceLayerInfo::wrap_(Gavlin::MapServiceLayerInfo* info)
{
  // Null stays null, so callers can pass on a missing parent or child without testing it.
  return info ? getWrapper<Gavlin::MapServiceLayerInfo, QmlMapServiceLayerInfo>(info, nullptr) : nullptr;
}

void QmlMapServiceLayerInfo::setUrl(const QString& url)
{
  if (!info_ || this->url() == url)
    return;
  info_->setUrl(url);
  emit urlChanged();
}

QmlMapServiceLayerInfo* QmlMapServiceLayerInfo::parentLayer() const
{
  return info_ ? wrap_(info_->parentLayer()) : nullptr;
}

bool QmlMapServiceLayerInfo::isSelfOrDescendant(const Gavlin::MapServiceLayerInfo* other) const
{
  // Up from `other`: meeting this layer means it lies below (or is) it. The
  // walk stops after as many steps as could be distinct, should the tree
  // already hold a cycle.
  int steps = 0;
  // With A over B over C, asking A about C visits C, B and A and gives true; asking C about A
  // visits A alone and gives false. Only non-null nodes are compared, so a null `other`, or a
  // wrapper whose information is gone, gives false.
  for (const Gavlin::MapServiceLayerInfo* at = other; at && steps < 100000; at = at->parentLayer(), ++steps)
    if (at == info_.data())
      return true;
  return false;
}

void QmlMapServiceLayerInfo::setParentLayer(QmlMapServiceLayerInfo* parent)
{
  if (!info_)
    return;
  // Removing a parent cannot close a loop, so no check is needed. The signal is raised even if
  // there was no parent before.
  if (!parent) {
    setPropertyNullWarning(QStringLiteral("parentLayer"));
    info_->setParentLayer(nullptr);
    emit parentLayerChanged();
    return;
  }
  // With A at the root and B below it, making B the parent of A walks up from B, meets A and is
  // refused; making A the parent of B walks from A to the end and passes.
  if (isSelfOrDescendant(parent->rtMapServiceLayerInfo())) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "A layer cannot be the parent of itself or of its ancestors:" << name()
                         << parent->name();
    return;
  }
  info_->setParentLayer(parent->rtMapServiceLayerInfo());
  emit parentLayerChanged();
}

void QmlMapServiceLayerInfo::setVisible(bool visible)
{
  if (!info_ || this->visible() == visible)
    return;
  info_->setVisible(visible);
  emit visibleChanged();
}

QmlEnums::GeometryType QmlMapServiceLayerInfo::geometryType() const
{
  // The cast carries the number over, so both enumerations must give the same number to the same
  // geometry type.
  return info_ ? static_cast<QmlEnums::GeometryType>(info_->geometryType()) : QmlEnums::GeometryTypeGeometry;
}

QString QmlMapServiceLayerInfo::geometryTypeString() const
{
  // Uses geometryType() and so its fallback: once the information is gone, the text is that of the
  // general geometry type.
  return Gavlin::GeometryEngine::toStringfromGeometryType(static_cast<Gavlin::GeometryType>(geometryType()));
}

QmlMapServiceLayerInfo* QmlMapServiceLayerInfo::childLayer(int index) const
{
  return info_ ? wrap_(info_->childLayer(index)) : nullptr;
}

int QmlMapServiceLayerInfo::childLayerIndex(QmlMapServiceLayerInfo* child) const
{
  if (!info_ || !child || !child->rtMapServiceLayerInfo())
    return -1;
  return info_->childLayerIndex(child->rtMapServiceLayerInfo());
}

void QmlMapServiceLayerInfo::addLayer(QmlMapServiceLayerInfo* layer)
{
  if (!info_ || !layer || !layer->rtMapServiceLayerInfo())
    return;
  // The new child must not be this layer or above it.
  if (layer->isSelfOrDescendant(info_.data())) {
    qCWarning(QML_LAYER) << Q_FUNC_INFO << "A layer cannot hold itself or its ancestors:" << name() << layer->name();
    return;
  }
  info_->addLayer(layer->rtMapServiceLayerInfo());
  // The cached list predates the new child; it must be emptied before the signal, or bindings
  // would read the old list again.
  subLayers_.clear();
  emit subLayerInfosChanged();
}

QQmlListProperty<QmlMapServiceLayerInfo> QmlMapServiceLayerInfo::subLayerInfos()
{
  return QQmlListProperty<QmlMapServiceLayerInfo>(this, this, &subLayerCount_, &subLayerAt_);
}

const QList<Gavlin::MapServiceLayerInfo*>& QmlMapServiceLayerInfo::cachedSubLayers_()
{
  // A layer without sub-layers is asked again on each call, since empty also means not yet read.
  // Once filled, the list stays until addLayer() clears it.
  if (subLayers_.isEmpty() && info_)
    subLayers_ = info_->subLayerInfosList();
  return subLayers_;
}

int QmlMapServiceLayerInfo::subLayerCount_(QQmlListProperty<QmlMapServiceLayerInfo>* list)
{
  return static_cast<QmlMapServiceLayerInfo*>(list->data)->cachedSubLayers_().size();
}

QmlMapServiceLayerInfo* QmlMapServiceLayerInfo::subLayerAt_(QQmlListProperty<QmlMapServiceLayerInfo>* list, int index)
{
  const auto& layers = static_cast<QmlMapServiceLayerInfo*>(list->data)->cachedSubLayers_();
  // Checked against the same cached list that subLayerCount_() measures: with three sub-layers, 0
  // to 2 are valid, and -1 and 3 give null.
  return index >= 0 && index < layers.size() ? wrap_(layers.at(index)) : nullptr;
}
