// Adjustments go to the public layer, which ignores values outside its
// range; a wrapper around nothing answers 0 and changes nothing.
#include "qml_dynamic_layer.h"

#include <TorvikRuntimeLib/Core/qml_set_changed.h>

// The layer is stored first because connectSignals takes no argument and has to find it through
// the accessors. Unlike adoptLayer, this leaves out setupNewRtPtr, which is for layers the wrapper
// made.
void QmlDynamicLayer::wrapLayer(Gavlin::DynamicLayer* layer)
{
  layer_ = layer;
  connectSignals();
}

void QmlDynamicLayer::adoptLayer(Gavlin::DynamicLayer* layer)
{
  layer_ = layer;
  setupNewRtPtr(layer);
  connectSignals();
}

float QmlDynamicLayer::brightness() const
{
  // Asks the virtual accessor, not layer_, so a derived class that overrides rtDynamicLayer is
  // followed here and in the other adjustments.
  const Gavlin::DynamicLayer* layer = rtDynamicLayer();
  return layer ? layer->brightness() : 0.0f;
}

float QmlDynamicLayer::contrast() const
{
  const Gavlin::DynamicLayer* layer = rtDynamicLayer();
  return layer ? layer->contrast() : 0.0f;
}

float QmlDynamicLayer::gamma() const
{
  const Gavlin::DynamicLayer* layer = rtDynamicLayer();
  return layer ? layer->gamma() : 0.0f;
}

void QmlDynamicLayer::setBrightness(float value)
{
  // The getter goes along with the setter and the signal, so the new value is compared with the
  // layer's own; no copy is kept here that could go stale.
  setChanged(this, rtDynamicLayer(), value, &Gavlin::DynamicLayer::brightness, &Gavlin::DynamicLayer::setBrightness,
             &QmlDynamicLayer::brightnessChanged);
}

void QmlDynamicLayer::setContrast(float value)
{
  setChanged(this, rtDynamicLayer(), value, &Gavlin::DynamicLayer::contrast, &Gavlin::DynamicLayer::setContrast,
             &QmlDynamicLayer::contrastChanged);
}

void QmlDynamicLayer::setGamma(float value)
{
  setChanged(this, rtDynamicLayer(), value, &Gavlin::DynamicLayer::gamma, &Gavlin::DynamicLayer::setGamma,
             &QmlDynamicLayer::gammaChanged);
}

void QmlDynamicLayer::refresh()
{
  if (Gavlin::DynamicLayer* layer = rtDynamicLayer())
    layer->refresh();
}
