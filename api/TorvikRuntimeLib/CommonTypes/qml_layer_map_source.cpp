// Settings under the change rule.
#include "qml_layer_map_source.h"

// Wraps a map layer source, created here or only referred to. Both setters signal only when a
// source is present and the value differs.
QmlLayerMapSource::QmlLayerMapSource(QObject* parent)
    : QmlLayerSource(parent), source_(new Gavlin::LayerMapSource(this))
{
}

QmlLayerMapSource::QmlLayerMapSource(Gavlin::LayerMapSource* source, QObject* parent)
    : QmlLayerSource(parent), source_(source)
{
}

// Another kind casts to null, after which the getters give -1 and an empty name and writes are
// ignored.
QmlLayerMapSource::QmlLayerMapSource(Gavlin::LayerSource* source, QObject* parent)
    : QmlLayerMapSource(qobject_cast<Gavlin::LayerMapSource*>(source), parent)
{
}

void QmlLayerMapSource::setLayerId(int id)
{
  if (!source_ || layerId() == id)
    return;
  source_->setLayerId(id);
  emit layerIdChanged();
}

void QmlLayerMapSource::setVersionName(const QString& name)
{
  if (!source_ || versionName() == name)
    return;
  source_->setVersionName(name);
  emit versionNameChanged();
}
