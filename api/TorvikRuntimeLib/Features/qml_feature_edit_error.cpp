// A copy of the value, so QML can keep it past the edit result.
#include "qml_feature_edit_error.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

QmlFeatureEditError::QmlFeatureEditError(QObject* parent) : QmlObject(parent) {}

QmlFeatureEditError::QmlFeatureEditError(const Gavlin::FeatureEditError& value, QObject* parent)
    : QmlObject(parent), value_(value)
{
}

void QmlFeatureEditError::setJson(const QVariantMap& json) { value_.fromJson(JsonUtility::toString(json)); }
