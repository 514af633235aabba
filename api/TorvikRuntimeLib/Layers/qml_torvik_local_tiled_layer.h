// A tile cache on the device (a cache folder or a tile package) on the map
// element. Its url is a free text the application keeps on the layer.
#pragma once

#include "qml_layer.h"

#include <qt_api/torvik_local_tiled_layer.h>

class QmlTorvikLocalTiledLayer : public QmlLayer {
  Q_OBJECT
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(float brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
  Q_PROPERTY(float contrast READ contrast WRITE setContrast NOTIFY contrastChanged)
  Q_PROPERTY(float gamma READ gamma WRITE setGamma NOTIFY gammaChanged)

public:
  explicit QmlTorvikLocalTiledLayer(QObject* parent = nullptr);
  QmlTorvikLocalTiledLayer(Gavlin::TorvikLocalTiledLayer* layer, QObject* parent);
  QmlTorvikLocalTiledLayer(Gavlin::Layer* layer, QObject* parent);
  QmlTorvikLocalTiledLayer(const QVariantMap& properties, QObject* parent);

  const QObject* rtObject() const override { return layer_; }
  QObject* rtObject() override { return layer_; }
  const Gavlin::Layer* rtLayer() const override { return layer_; }
  Gavlin::Layer* rtLayer() override { return layer_; }

  QString path() const;
  // Every write resolves the path, restarts the layer and emits, also for
  // the same path.
  void setPath(const QString& path);
  QString url() const;
  void setUrl(const QString& url);
  float brightness() const;
  void setBrightness(float value);
  float contrast() const;
  void setContrast(float value);
  float gamma() const;
  void setGamma(float value);

signals:
  void pathChanged();
  void brightnessChanged();
  void contrastChanged();
  void gammaChanged();

private:
  Gavlin::TorvikLocalTiledLayer* layer_ = nullptr;
};
