// Identify results for QML: a wrapper made by QML owns a result of its own;
// one made by the task shares the task's.
#include "qml_identify_result.h"

#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/feature.h>

QmlIdentifyResult::QmlIdentifyResult(QObject* parent)
    : QmlObject(parent), result_(std::make_shared<Gavlin::IdentifyResult>(nullptr))
{
}

QmlIdentifyResult::QmlIdentifyResult(std::shared_ptr<Gavlin::IdentifyResult> result, QObject* parent)
    : QmlObject(parent), result_(result ? std::move(result) : std::make_shared<Gavlin::IdentifyResult>(nullptr))
{
}

void QmlIdentifyResult::setJson(const QVariantMap& json) { result_->fromJson(JsonUtility::toString(json)); }

QmlFeature* QmlIdentifyResult::feature() const
{
  return getWrapper<Gavlin::Feature, QmlFeature>(result_->feature(), nullptr);
}
