// A copy, so QML can keep it after the table's list is read again.
#include "qml_relationship.h"

#include "qml_geodatabase_feature_table.h"

#include <TorvikRuntimeLib/Core/qml_value_list.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geodatabase_feature_table.h>

// Gives QML a relationship held by value, filled from the core or from JSON. JSON can be read only
// after jsonGeodatabase is set, because the core resolves the text against that geodatabase. The
// static list functions serve other wrappers' list properties.
QmlRelationship::QmlRelationship(QObject* parent) : QmlObject(parent) {}

QmlRelationship::QmlRelationship(const Gavlin::Relationship& value, QObject* parent) : QmlObject(parent), value_(value)
{
}

void QmlRelationship::setJsonGeodatabase(QmlGeodatabase* geodatabase)
{
  jsonGeodatabase_ = geodatabase;
  emit jsonGeodatabaseChanged();
}

void QmlRelationship::setJson(const QVariantMap& json)
{
  // The first test covers a geodatabase never set or already destroyed, since the QPointer then
  // reads null; the second covers a wrapper that holds no core geodatabase yet. Either way value_
  // stays as it was.
  if (!jsonGeodatabase_ || !jsonGeodatabase_->rtGeodatabase()) {
    raiseError(QmlEnums::CategoryProperty, S_FROM_JSON_PROPERTY_REQUIRED.arg(QStringLiteral("jsonGeodatabase")));
    return;
  }
  value_.fromJson(JsonUtility::toString(json), jsonGeodatabase_->rtGeodatabase());
}

int QmlRelationship::listCount(QQmlListProperty<QmlRelationship>* list)
{
  return qml_value_list_count<QmlRelationship, Gavlin::Relationship>(list);
}

QmlRelationship* QmlRelationship::listAt(QQmlListProperty<QmlRelationship>* list, int index)
{
  return qml_value_list_at<QmlRelationship, Gavlin::Relationship>(list, index);
}

QmlGeodatabaseFeatureTable* QmlRelationship::relatedTable() const
{
  // Looked up on each read rather than stored, so this object keeps no pointer to the table's
  // wrapper.
  return getWrapper<Gavlin::GeodatabaseFeatureTable, QmlGeodatabaseFeatureTable>(value_.relatedTable(), nullptr);
}
