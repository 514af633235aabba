// The JSON write every layer source kind shares.
#include "qml_layer_source.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

void QmlLayerSource::setJson(const QVariantMap& json)
{
  if (Gavlin::LayerSource* source = rtLayerSource())
    source->fromJson(JsonUtility::toString(json));
}
