// Picks the wrapper class of a layer source's kind, for the source of a
// layer info.
#pragma once

class QObject;
class QmlLayerSource;

namespace Gavlin {
class LayerSource;
}

class QmlLayerSourceFactory {
public:
  QmlLayerSourceFactory() = delete;
  // A new wrapper showing the source itself; null, with a critical message,
  // for a kind without a wrapper.
  static QmlLayerSource* create(Gavlin::LayerSource* layerSource, QObject* parent);
};
