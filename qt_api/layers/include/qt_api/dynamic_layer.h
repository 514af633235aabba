// The public base of the layers whose service draws one image per view
// (map services through "/export", image services, WMS): image
// adjustments and a refresh that asks for a new image.
#pragma once

#include "qt_api/layer.h"

namespace Gavlin {

class Dynamic_layer_impl;

class DynamicLayer : public Layer {
  Q_OBJECT
public:
  ~DynamicLayer() override;

  SpatialReference defaultSpatialReference() const override;
  double resolution() const override;
  virtual void refresh();

  // Without a core layer: brightness -1, contrast and gamma 0. Values
  // outside [-100, 100] are ignored.
  virtual float brightness() const;
  virtual void setBrightness(const float& value);
  virtual float contrast() const;
  virtual void setContrast(const float& value);
  virtual float gamma() const;
  virtual void setGamma(const float& value);

protected:
  DynamicLayer(Dynamic_layer_impl* impl, QObject* parent);
  Dynamic_layer_impl* dynamic_impl() const;
};

} // namespace Gavlin
