// A tiled layer drawn from a tile cache on the device: a cache folder
// (holding conf.xml and conf.cdi) or a tile package (a stored, uncompressed
// ZIP archive, ZIP64 included). Only compact caches (bundle files) are
// read; caches of one file per tile and deflated packages are refused: the
// layer then reaches LayerStatusErrored and layerCreateError says why.
// No network is involved.
#pragma once

#include "qt_api/layer.h"

namespace Gavlin {

class Torvik_local_tiled_layer_impl;

class TorvikLocalTiledLayer : public Layer {
  Q_OBJECT
public:
  explicit TorvikLocalTiledLayer(QObject* parent = nullptr);
  TorvikLocalTiledLayer(const QString& path, QObject* parent = nullptr);
  ~TorvikLocalTiledLayer() override;

  QString path() const;
  // Read when the layer initialises.
  void setPath(const QString& path);

  void initialize() override;
  LayerLegendInfoCollection legend() override;

  // Without a core layer brightness answers -1, contrast and gamma 0;
  // values outside [-100, 100] are ignored.
  float brightness() const;
  void setBrightness(const float& value);
  float contrast() const;
  void setContrast(const float& value);
  float gamma() const;
  void setGamma(const float& value);

protected:
  TorvikLocalTiledLayer(Torvik_local_tiled_layer_impl* impl, QObject* parent);
};

} // namespace Gavlin
