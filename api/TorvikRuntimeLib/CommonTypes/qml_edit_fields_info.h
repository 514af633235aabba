// The fields a service records its editors and edit times in.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/edit_info.h>

// The getters forward to a record kept as a plain member, so there is no pointer to guard and no
// null case. The record is either copied in at construction or filled from JSON later.
class QmlEditFieldsInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString creationDateField READ creationDateField CONSTANT)
  Q_PROPERTY(QString creatorField READ creatorField CONSTANT)
  Q_PROPERTY(QString editDateField READ editDateField CONSTANT)
  Q_PROPERTY(QString editorField READ editorField CONSTANT)
  Q_PROPERTY(QString realm READ realm CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // The record starts default-constructed; the field names come with setJson.
  explicit QmlEditFieldsInfo(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlEditFieldsInfo(const Gavlin::EditFieldsInfo& value, QObject* parent) : QmlObject(parent), value_(value) {}

  // The map is turned into JSON text first, because the record parses a string.
  void setJson(const QVariantMap& json) override { value_.fromJson(JsonUtility::toString(json)); }
  QString creationDateField() const { return value_.creationDateField(); }
  QString creatorField() const { return value_.creatorField(); }
  QString editDateField() const { return value_.editDateField(); }
  QString editorField() const { return value_.editorField(); }
  QString realm() const { return value_.realm(); }

private:
  Gavlin::EditFieldsInfo value_;
};
