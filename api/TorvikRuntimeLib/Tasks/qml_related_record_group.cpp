// Related record groups for QML, held by value; the graphic list is taken
// from the group on first read.
#include "qml_related_record_group.h"

#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

QmlRelatedRecordGroup::QmlRelatedRecordGroup(QObject* parent) : QmlObject(parent) {}

QmlRelatedRecordGroup::QmlRelatedRecordGroup(const Gavlin::RelatedRecordGroup& group, QObject* parent)
    : QmlObject(parent), group_(group)
{
}

void QmlRelatedRecordGroup::setJson(const QVariantMap& json)
{
  graphics_.clear();
  group_.fromJson(JsonUtility::toString(json));
}

QQmlListProperty<QmlGraphic> QmlRelatedRecordGroup::graphics()
{
  if (graphics_.isEmpty())
    graphics_ = group_.graphics();
  return QQmlListProperty<QmlGraphic>(this, &graphics_, &QmlGraphic::listCount, &QmlGraphic::listAt);
}
