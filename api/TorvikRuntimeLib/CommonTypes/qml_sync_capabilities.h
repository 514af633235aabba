// What a feature service offers for offline synchronisation, held by value.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/sync_capabilities.h>

// Wraps a copy of the sync capabilities and answers each property from it, so the object stays
// usable whatever becomes of the service data it was built from. A default-constructed wrapper
// reports what a default Gavlin::SyncCapabilities holds until JSON is written into it.
class QmlSyncCapabilities : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool supportsAsync READ supportsAsync CONSTANT)
  Q_PROPERTY(bool supportsRegisteringExistingData READ supportsRegisteringExistingData CONSTANT)
  Q_PROPERTY(bool supportsSyncDirectionControl READ supportsSyncDirectionControl CONSTANT)
  Q_PROPERTY(bool supportsPerLayerSync READ supportsPerLayerSync CONSTANT)
  Q_PROPERTY(bool supportsPerGeodatabaseSync READ supportsPerGeodatabaseSync CONSTANT)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlSyncCapabilities(QObject* parent = nullptr) : QmlObject(parent) {}
  QmlSyncCapabilities(const Gavlin::SyncCapabilities& value, QObject* parent) : QmlObject(parent), value_(value) {}

  // The five flags can all change together here, yet no signal is emitted: they are CONSTANT to
  // QML, so write the JSON before any binding reads them.
  void setJson(const QVariantMap& json) override { value_.fromJson(JsonUtility::toString(json)); }
  bool supportsAsync() const { return value_.supportsAsync(); }
  bool supportsRegisteringExistingData() const { return value_.supportsRegisteringExistingData(); }
  bool supportsSyncDirectionControl() const { return value_.supportsSyncDirectionControl(); }
  bool supportsPerLayerSync() const { return value_.supportsPerLayerSync(); }
  bool supportsPerGeodatabaseSync() const { return value_.supportsPerGeodatabaseSync(); }

private:
  Gavlin::SyncCapabilities value_;
};
