// The flag records of a feature service description: sync capabilities
// and editor tracking, which know whether they were ever read, and the
// per-layer access-control pair.
#include "qt_api/editor_tracking_info.h"
#include "qt_api/sync_capabilities.h"

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

// One object is read twice and then cleared, and each check relies on the reads before it.
TEST(Sync_capabilities, flags_and_their_service_names)
{
  SyncCapabilities capabilities;
  EXPECT_TRUE(capabilities.isEmpty());
  capabilities.fromJson(R"({"supportsPerReplicaSync": true, "supportsAsync": true})");
  // The getter's name differs from the key it reads: supportsPerReplicaSync sets this flag.
  EXPECT_TRUE(capabilities.supportsPerGeodatabaseSync());
  EXPECT_TRUE(capabilities.supportsAsync());
  EXPECT_FALSE(capabilities.supportsPerLayerSync());
  // Absent keys keep their flags.
  capabilities.fromJson(R"({"supportsPerLayerSync": true, "supportsRegisteringExistingData": 1,
                            "supportsSyncDirectionControl": "true"})");
  // Still true from the first text, since the second one does not name supportsPerReplicaSync.
  EXPECT_TRUE(capabilities.supportsPerGeodatabaseSync());
  EXPECT_TRUE(capabilities.supportsPerLayerSync());
  // The number 1 and the text "true" count as true here, just as a JSON true does.
  EXPECT_TRUE(capabilities.supportsRegisteringExistingData());
  EXPECT_TRUE(capabilities.supportsSyncDirectionControl());
  // Besides the flags, clear() drops the mark of having been read, so isEmpty() turns true again.
  capabilities.clear();
  EXPECT_TRUE(capabilities.isEmpty());
  EXPECT_FALSE(capabilities.supportsAsync());
}

TEST(Editor_tracking_info, flags)
{
  EditorTrackingInfo info;
  info.fromJson(R"({"enableEditorTracking": true, "enableOwnershipAccessControl": true,
                    "allowOthersToUpdate": true, "allowOthersToDelete": false})");
  EXPECT_TRUE(info.enableEditorTracking());
  EXPECT_TRUE(info.enableOwnershipAccessControl());
  EXPECT_TRUE(info.allowOthersToUpdate());
  EXPECT_FALSE(info.allowOthersToDelete());
  // Taken before clear(), so the checks below would show it if both objects shared one record.
  const EditorTrackingInfo copy = info;
  info.clear();
  EXPECT_TRUE(copy.allowOthersToUpdate());
  EXPECT_FALSE(info.allowOthersToUpdate());
}

TEST(Feature_service_flags, empty_until_read)
{
  // Read from nothing usable, each still counts as read.
  const char* texts[] = {"{}", "not json", R"({"supportsAsync": )"};
  // An empty object, plain words and a JSON text that breaks off. Every turn uses new objects,
  // because one that had read the first text would already be non-empty and prove nothing about
  // the others.
  for (const char* text : texts) {
    SyncCapabilities sync;
    sync.fromJson(text);
    EXPECT_FALSE(sync.isEmpty()) << text;
    EXPECT_FALSE(sync.supportsAsync() || sync.supportsPerGeodatabaseSync() || sync.supportsPerLayerSync() ||
                 sync.supportsRegisteringExistingData() || sync.supportsSyncDirectionControl())
        << text;
    EditorTrackingInfo tracking;
    tracking.fromJson(text);
    EXPECT_FALSE(tracking.isEmpty()) << text;
  }
  // A value moved from has no record and is empty.
  SyncCapabilities read;
  // Reading even "{}" makes the value non-empty, so the emptiness seen after the move can only
  // come from the move.
  read.fromJson("{}");
  SyncCapabilities taken = std::move(read);
  EXPECT_FALSE(taken.isEmpty());
  EXPECT_TRUE(read.isEmpty()); // NOLINT(bugprone-use-after-move)
}

// A new object is not null, and being moved from is what makes it null here.
TEST(Ownership_based_access_control, reads_both_flags_again)
{
  OwnershipBasedAccessControlForFeatures control;
  EXPECT_FALSE(control.isNull());
  control.fromJson(R"({"allowOthersToUpdate": true, "allowOthersToDelete": true})");
  EXPECT_TRUE(control.isAllowOthersToUpdate());
  EXPECT_TRUE(control.isAllowOthersToDelete());
  const OwnershipBasedAccessControlForFeatures copy = control;
  // A second read starts over, unlike SyncCapabilities: allowOthersToUpdate was true, is absent
  // from this text and so becomes false. The copy made before keeps true.
  control.fromJson(R"({"allowOthersToDelete": true})");
  EXPECT_FALSE(control.isAllowOthersToUpdate());
  EXPECT_TRUE(copy.isAllowOthersToUpdate());
  OwnershipBasedAccessControlForFeatures taken = std::move(control);
  EXPECT_TRUE(control.isNull()); // NOLINT(bugprone-use-after-move)
  EXPECT_FALSE(taken.isNull());
  // The flag came from the second text, so the move carried over the latest state.
  EXPECT_TRUE(taken.isAllowOthersToDelete());
}

} // namespace
