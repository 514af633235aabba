// The capability words and ownership rules read once for every kind of
// feature table and layer.
#include "qt_api/edit_capability_rules.h"

#include "qt_api/editor_tracking_info.h"

namespace Gavlin {

// Turns capability words and ownership rules into create, update and delete rights;
// restrict_to_owner can only take rights away. A string naming none of the three words, such as
// "Query", allows all three, while "Create,Query" allows creating alone.
EditCapabilities capabilities_from_words(const QString& words)
{
  const bool create = words.contains(QLatin1String("Create"));
  const bool update = words.contains(QLatin1String("Update"));
  const bool remove = words.contains(QLatin1String("Delete"));
  const bool listed = create || update || remove;
  EditCapabilities may;
  may.canCreate = !listed || create;
  may.canUpdate = !listed || update;
  may.canDelete = !listed || remove;
  return may;
}

void restrict_to_owner(EditCapabilities& may, const OwnershipBasedAccessControlForFeatures& rules, const QString& user,
                       const QString& creator)
{
  // An empty user owns nothing, even where the creator is empty too.
  const bool owns = !user.isEmpty() && user == creator;
  if (!rules.isAllowOthersToUpdate())
    may.canUpdate = may.canUpdate && owns;
  if (!rules.isAllowOthersToDelete())
    may.canDelete = may.canDelete && owns;
}

} // namespace Gavlin
