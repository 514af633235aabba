// Find results for QML: a wrapper made by QML owns a result of its own;
// one made by the task shares the task's.
#include "qml_find_result.h"

#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/feature.h>

QmlFindResult::QmlFindResult(QObject* parent)
    : QmlObject(parent), result_(std::make_shared<Gavlin::FindResult>(nullptr))
{
}

QmlFindResult::QmlFindResult(std::shared_ptr<Gavlin::FindResult> result, QObject* parent)
    : QmlObject(parent), result_(result ? std::move(result) : std::make_shared<Gavlin::FindResult>(nullptr))
{
}

void QmlFindResult::setJson(const QVariantMap& json) { result_->fromJson(JsonUtility::toString(json)); }

QmlFeature* QmlFindResult::feature() const
{
  return getWrapper<Gavlin::Feature, QmlFeature>(result_->feature(), nullptr);
}
