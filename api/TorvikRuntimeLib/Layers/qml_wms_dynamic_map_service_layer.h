// An OGC WMS drawn one GetMap image per view, declared in QML with its
// URL; the adjustments and refresh come from the base.
#pragma once

#include "qml_dynamic_layer.h"

#include <qt_api/wms_dynamic_map_service_layer.h>

class QmlWmsDynamicMapServiceLayer : public QmlDynamicLayer {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)

public:
  explicit QmlWmsDynamicMapServiceLayer(QObject* parent = nullptr);
  QmlWmsDynamicMapServiceLayer(Gavlin::WmsDynamicMapServiceLayer* layer, QObject* parent);
  QmlWmsDynamicMapServiceLayer(Gavlin::Layer* layer, QObject* parent);
  QmlWmsDynamicMapServiceLayer(const QVariantMap& properties, QObject* parent);

  Gavlin::WmsDynamicMapServiceLayer* rtWmsDynamicMapServiceLayer() const
  {
    return static_cast<Gavlin::WmsDynamicMapServiceLayer*>(layer_);
  }

  // Only a different address reaches the layer and signals.
  void setUrl(const QString& url);
};
