// Editor tracking and ownership-based access control of a feature service
// ("editorTrackingInfo"), and the same access-control pair as a layer gives
// it.
#pragma once

#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

struct Editor_tracking_info_impl;

class EditorTrackingInfo {
public:
  EditorTrackingInfo();
  EditorTrackingInfo(const EditorTrackingInfo& other);
  EditorTrackingInfo(EditorTrackingInfo&& other) noexcept;
  EditorTrackingInfo& operator=(const EditorTrackingInfo& other);
  EditorTrackingInfo& operator=(EditorTrackingInfo&& other) noexcept;
  ~EditorTrackingInfo();

  // Flags absent from the text keep their values; empty until read.
  void fromJson(const QString& json);
  bool isEmpty() const;
  void clear();

  bool enableEditorTracking() const;
  bool enableOwnershipAccessControl() const;
  bool allowOthersToUpdate() const;
  bool allowOthersToDelete() const;

private:
  Value_record<Editor_tracking_info_impl> impl_;
};

struct Ownership_based_access_control_for_features_impl;

class OwnershipBasedAccessControlForFeatures {
public:
  OwnershipBasedAccessControlForFeatures();
  OwnershipBasedAccessControlForFeatures(const OwnershipBasedAccessControlForFeatures& other);
  OwnershipBasedAccessControlForFeatures(OwnershipBasedAccessControlForFeatures&& other) noexcept;
  OwnershipBasedAccessControlForFeatures& operator=(const OwnershipBasedAccessControlForFeatures& other);
  OwnershipBasedAccessControlForFeatures& operator=(OwnershipBasedAccessControlForFeatures&& other) noexcept;
  ~OwnershipBasedAccessControlForFeatures();

  // Both flags are read again, false when absent.
  void fromJson(const QString& json);
  // Only a value moved from has no record.
  bool isNull() const;
  bool isAllowOthersToUpdate() const;
  bool isAllowOthersToDelete() const;

private:
  Value_record<Ownership_based_access_control_for_features_impl> impl_;
};

} // namespace Gavlin
