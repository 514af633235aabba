// What replica synchronisation a feature service supports, from its
// "syncCapabilities" object. Empty until read; reading marks it read even
// when the text held nothing.
#pragma once

#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

struct Sync_capabilities_impl;

class SyncCapabilities {
public:
  SyncCapabilities();
  SyncCapabilities(const SyncCapabilities& other);
  SyncCapabilities(SyncCapabilities&& other) noexcept;
  SyncCapabilities& operator=(const SyncCapabilities& other);
  SyncCapabilities& operator=(SyncCapabilities&& other) noexcept;
  ~SyncCapabilities();

  // Flags absent from the text keep their values.
  void fromJson(const QString& json);
  bool isEmpty() const;
  void clear();

  bool supportsAsync() const;
  bool supportsRegisteringExistingData() const;
  bool supportsSyncDirectionControl() const;
  // The service calls it "supportsPerReplicaSync".
  bool supportsPerGeodatabaseSync() const;
  bool supportsPerLayerSync() const;

private:
  Value_record<Sync_capabilities_impl> impl_;
};

} // namespace Gavlin
