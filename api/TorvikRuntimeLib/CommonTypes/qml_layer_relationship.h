// A relationship between a layer and a related table, held by value.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeLib/Core/qml_value_list.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/layer_relationship.h>

// Shows a layer relationship to QML as read-only fields over a held copy, replaceable only through
// json. The static pair lets other classes expose a list of such values: each element read becomes
// its own object, so a JSON write to it does not reach the list.
class QmlLayerRelationship : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(int layerId READ layerId NOTIFY layerIdChanged)
  Q_PROPERTY(QString name READ name NOTIFY nameChanged)
  Q_PROPERTY(int relatedTableId READ relatedTableId NOTIFY relatedTableIdChanged)

public:
  explicit QmlLayerRelationship(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlLayerRelationship(const Gavlin::LayerRelationship& value, QObject* parent) : QmlObject(parent), value_(value) {}

  QString toText() const override { return value_.toString(); }
  void setJson(const QVariantMap& json) override
  {
    value_.fromJson(JsonUtility::toString(json));
    // Sent without comparing old and new values, and only after the whole value is rebuilt, so a
    // handler for one field already sees the others updated.
    emit layerIdChanged();
    emit nameChanged();
    emit relatedTableIdChanged();
  }
  int layerId() const { return value_.layerId(); }
  QString name() const { return value_.name(); }
  int relatedTableId() const { return value_.relatedTableId(); }

  // List properties over a QList<Gavlin::LayerRelationship> held in the
  // list's data: new copies owned by the QML engine (a default outside).
  static int listCount(QQmlListProperty<QmlLayerRelationship>* list)
  {
    // The template arguments name the wrapper and the stored value type; the list behind the data
    // pointer must hold exactly the latter.
    return qml_value_list_count<QmlLayerRelationship, Gavlin::LayerRelationship>(list);
  }
  static QmlLayerRelationship* listAt(QQmlListProperty<QmlLayerRelationship>* list, int index)
  {
    return qml_value_list_at<QmlLayerRelationship, Gavlin::LayerRelationship>(list, index);
  }

signals:
  void layerIdChanged();
  void nameChanged();
  void relatedTableIdChanged();

private:
  Gavlin::LayerRelationship value_;
};
