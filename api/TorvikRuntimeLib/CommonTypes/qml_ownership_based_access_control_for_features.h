// Whether others than a feature's creator may update or delete it.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/editor_tracking_info.h>

// Exposes two permission flags read from a held value. Only construction and a JSON write set that
// value; there are no setters for the single flags and no signals.
class QmlOwnershipBasedAccessControlForFeatures : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool isAllowOthersToDelete READ isAllowOthersToDelete CONSTANT)
  Q_PROPERTY(bool isAllowOthersToUpdate READ isAllowOthersToUpdate CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlOwnershipBasedAccessControlForFeatures(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlOwnershipBasedAccessControlForFeatures(const Gavlin::OwnershipBasedAccessControlForFeatures& value,
                                            QObject* parent)
      : QmlObject(parent), value_(value)
  {
  }

  // The flags are declared CONSTANT and nothing announces this write, so a binding that has
  // already read them keeps its old result; write the JSON before QML reads the flags.
  void setJson(const QVariantMap& json) override { value_.fromJson(JsonUtility::toString(json)); }
  bool isAllowOthersToDelete() const { return value_.isAllowOthersToDelete(); }
  bool isAllowOthersToUpdate() const { return value_.isAllowOthersToUpdate(); }

private:
  Gavlin::OwnershipBasedAccessControlForFeatures value_;
};
