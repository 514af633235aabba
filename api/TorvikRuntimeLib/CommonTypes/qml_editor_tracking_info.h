// Whether a feature service tracks its editors and lets others than a
// feature's creator change it, held by value.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/editor_tracking_info.h>

// The flags are read straight from the member record, which exists as long as the wrapper does, so
// the getters need no null test. A JSON write changes this member and is not passed on to a
// service or layer.
class QmlEditorTrackingInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool enableEditorTracking READ enableEditorTracking CONSTANT)
  Q_PROPERTY(bool enableOwnershipAccessControl READ enableOwnershipAccessControl CONSTANT)
  Q_PROPERTY(bool allowOthersToUpdate READ allowOthersToUpdate CONSTANT)
  Q_PROPERTY(bool allowOthersToDelete READ allowOthersToDelete CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // Until JSON is written, the flags are those of a default-constructed record.
  explicit QmlEditorTrackingInfo(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlEditorTrackingInfo(const Gavlin::EditorTrackingInfo& value, QObject* parent) : QmlObject(parent), value_(value) {}

  // Parsing is left to the record; this method just supplies the map as text.
  void setJson(const QVariantMap& json) override { value_.fromJson(JsonUtility::toString(json)); }
  bool enableEditorTracking() const { return value_.enableEditorTracking(); }
  bool enableOwnershipAccessControl() const { return value_.enableOwnershipAccessControl(); }
  bool allowOthersToUpdate() const { return value_.allowOthersToUpdate(); }
  bool allowOthersToDelete() const { return value_.allowOthersToDelete(); }

private:
  Gavlin::EditorTrackingInfo value_;
};
