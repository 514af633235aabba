// An image service drawn one image per view (its "/exportImage"), declared
// in QML with its URL; the adjustments and refresh come from the base.
#pragma once

#include "qml_dynamic_layer.h"

#include <qt_api/torvik_image_service_layer.h>

class QmlTorvikImageServiceLayer : public QmlDynamicLayer {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)

public:
  explicit QmlTorvikImageServiceLayer(QObject* parent = nullptr);
  QmlTorvikImageServiceLayer(Gavlin::TorvikImageServiceLayer* layer, QObject* parent);
  QmlTorvikImageServiceLayer(Gavlin::Layer* layer, QObject* parent);
  QmlTorvikImageServiceLayer(const QVariantMap& properties, QObject* parent);

  Gavlin::TorvikImageServiceLayer* rtTorvikImageServiceLayer() const
  {
    return static_cast<Gavlin::TorvikImageServiceLayer*>(layer_);
  }

  // Only a different address reaches the layer and signals.
  void setUrl(const QString& url);
};
