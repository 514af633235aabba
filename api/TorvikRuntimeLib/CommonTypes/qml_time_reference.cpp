// A JSON write replaces the whole reference and says so once.
#include "qml_time_reference.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

void QmlTimeReference::setJson(const QVariantMap& json)
{
  value_.fromJson(JsonUtility::toString(json));
  emit timeReferenceChanged();
}
