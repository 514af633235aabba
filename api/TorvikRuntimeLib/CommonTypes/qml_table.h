// One table of a feature or map service, held by value.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/map_service_info.h>

class QmlTable : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int tableId READ tableId CONSTANT)
  Q_PROPERTY(QString tableName READ tableName CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // For the registration only: QML cannot make tables.
  explicit QmlTable(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlTable(const Gavlin::Table& value, QObject* parent) : QmlObject(parent), value_(value) {}

  const Gavlin::Table& rtTable() const { return value_; }
  QString toText() const override { return value_.toString(); }
  QString toJsonString() const override { return value_.toJson(); }
  void setJson(const QVariantMap& json) override { value_.fromJson(JsonUtility::toString(json)); }
  int tableId() const { return value_.tableId(); }
  QString tableName() const { return value_.name(); }

private:
  Gavlin::Table value_;
};
