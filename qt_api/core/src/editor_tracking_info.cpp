// Editor tracking and ownership-based access control flags.
#include "qt_api/editor_tracking_info.h"

#include "flag_record.h"

namespace Gavlin {

namespace {

// Keeps two sets of access flags read from JSON: the four editor-tracking switches and the two
// ownership rules that say whether others may update or delete. The first set is an array indexed
// by this enum, filled through the keys table, so an enumerator and its key must stand at the same
// position. flag_count must stay last, because it sizes both the table and the record.
enum Flag { tracking, ownership, others_update, others_delete, flag_count };
// Position decides the meaning: keys[others_update] has to be "allowOthersToUpdate". An enumerator
// added without a key would still compile and leave a null pointer at the end of the array.
constexpr std::array<const char*, flag_count> keys = {"enableEditorTracking", "enableOwnershipAccessControl",
                                                      "allowOthersToUpdate", "allowOthersToDelete"};

} // namespace

struct Editor_tracking_info_impl : Flag_record<flag_count> {};

EditorTrackingInfo::EditorTrackingInfo() = default;
EditorTrackingInfo::EditorTrackingInfo(const EditorTrackingInfo& other) = default;
EditorTrackingInfo::EditorTrackingInfo(EditorTrackingInfo&& other) noexcept = default;
EditorTrackingInfo& EditorTrackingInfo::operator=(const EditorTrackingInfo& other) = default;
EditorTrackingInfo& EditorTrackingInfo::operator=(EditorTrackingInfo&& other) noexcept = default;
EditorTrackingInfo::~EditorTrackingInfo() = default;

void EditorTrackingInfo::fromJson(const QString& json) { impl_.write().from_json(json, keys); }
// Goes by the record's read mark and not by the flag values, so four flags that are all false do
// not by themselves make it empty.
bool EditorTrackingInfo::isEmpty() const { return !impl_.read().read; }
void EditorTrackingInfo::clear() { impl_.write() = Editor_tracking_info_impl(); }

bool EditorTrackingInfo::enableEditorTracking() const { return impl_.read().flags[tracking]; }
bool EditorTrackingInfo::enableOwnershipAccessControl() const { return impl_.read().flags[ownership]; }
bool EditorTrackingInfo::allowOthersToUpdate() const { return impl_.read().flags[others_update]; }
bool EditorTrackingInfo::allowOthersToDelete() const { return impl_.read().flags[others_delete]; }

// --- OwnershipBasedAccessControlForFeatures ---

struct Ownership_based_access_control_for_features_impl {
  // Both rules start as false, the strict side: restrict_to_owner then leaves updating and
  // deleting to the creator alone.
  bool allow_others_to_update = false;
  bool allow_others_to_delete = false;
};

OwnershipBasedAccessControlForFeatures::OwnershipBasedAccessControlForFeatures() = default;
OwnershipBasedAccessControlForFeatures::OwnershipBasedAccessControlForFeatures(
    const OwnershipBasedAccessControlForFeatures& other) = default;
OwnershipBasedAccessControlForFeatures::OwnershipBasedAccessControlForFeatures(
    OwnershipBasedAccessControlForFeatures&& other) noexcept = default;
OwnershipBasedAccessControlForFeatures&
OwnershipBasedAccessControlForFeatures::operator=(const OwnershipBasedAccessControlForFeatures& other) = default;
OwnershipBasedAccessControlForFeatures&
OwnershipBasedAccessControlForFeatures::operator=(OwnershipBasedAccessControlForFeatures&& other) noexcept = default;
OwnershipBasedAccessControlForFeatures::~OwnershipBasedAccessControlForFeatures() = default;

// An absent key converts to false, so JSON that does not mention a right denies it to others.
void OwnershipBasedAccessControlForFeatures::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  Ownership_based_access_control_for_features_impl& d = impl_.write();
  d.allow_others_to_delete = map.value(QStringLiteral("allowOthersToDelete")).toBool();
  d.allow_others_to_update = map.value(QStringLiteral("allowOthersToUpdate")).toBool();
}

// Asks whether a record exists, not what it says: two false rules are a valid, restrictive answer
// and differ from having no rules.
bool OwnershipBasedAccessControlForFeatures::isNull() const { return !impl_.has_record(); }
bool OwnershipBasedAccessControlForFeatures::isAllowOthersToUpdate() const
{
  return impl_.read().allow_others_to_update;
}
bool OwnershipBasedAccessControlForFeatures::isAllowOthersToDelete() const
{
  return impl_.read().allow_others_to_delete;
}

} // namespace Gavlin
