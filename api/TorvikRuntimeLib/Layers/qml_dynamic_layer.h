// The base of the layers that draw one server-made image per view (map
// service, image service, WMS): the image adjustments and refresh they
// share. Each kind makes or wraps its own public layer.
#pragma once

#include "qml_layer.h"

#include <qt_api/dynamic_layer.h>

class QmlDynamicLayer : public QmlLayer {
  Q_OBJECT
  Q_PROPERTY(float brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
  Q_PROPERTY(float contrast READ contrast WRITE setContrast NOTIFY contrastChanged)
  Q_PROPERTY(float gamma READ gamma WRITE setGamma NOTIFY gammaChanged)

public:
  const QObject* rtObject() const override { return rtDynamicLayer(); }
  QObject* rtObject() override { return rtDynamicLayer(); }
  const Gavlin::Layer* rtLayer() const override { return rtDynamicLayer(); }
  Gavlin::Layer* rtLayer() override { return rtDynamicLayer(); }
  virtual const Gavlin::DynamicLayer* rtDynamicLayer() const { return layer_; }
  virtual Gavlin::DynamicLayer* rtDynamicLayer() { return layer_; }

  // Equal values change nothing and signal nothing.
  float brightness() const;
  void setBrightness(float value);
  float contrast() const;
  void setContrast(float value);
  float gamma() const;
  void setGamma(float value);

  // Asks for a new image (the map service kind sends its overrides again).
  Q_INVOKABLE void refresh();

signals:
  void brightnessChanged();
  void contrastChanged();
  void gammaChanged();

protected:
  explicit QmlDynamicLayer(QObject* parent) : QmlLayer(parent) {}
  // Wraps a layer made elsewhere (null gives a wrapper around nothing).
  void wrapLayer(Gavlin::DynamicLayer* layer);
  // Adopts a layer this wrapper made (a Qt child of it).
  void adoptLayer(Gavlin::DynamicLayer* layer);

  Gavlin::DynamicLayer* layer_ = nullptr;
};
