// The wrapper shows the source it is given: wrapping a new, empty one would
// show QML defaults and a write back would wipe the sub-layer's settings.
#include "qml_layer_source_factory.h"

#include "qml_layer_data_source.h"
#include "qml_layer_map_source.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

QmlLayerSource* QmlLayerSourceFactory::create(Gavlin::LayerSource* layerSource, QObject* parent)
{
  if (!layerSource)
    return nullptr;
  switch (layerSource->layerSourceType()) {
  case Gavlin::LayerSourceTypeDataLayer:
    return QmlObject::createNewWrapper<Gavlin::LayerDataSource, QmlLayerDataSource>(
        qobject_cast<Gavlin::LayerDataSource*>(layerSource), parent);
  case Gavlin::LayerSourceTypeMapLayer:
    return QmlObject::createNewWrapper<Gavlin::LayerMapSource, QmlLayerMapSource>(
        qobject_cast<Gavlin::LayerMapSource*>(layerSource), parent);
  default:
    qCCritical(QML_LAYER) << Q_FUNC_INFO << "Unhandled layer source type"
                          << static_cast<int>(layerSource->layerSourceType());
    return nullptr;
  }
}
