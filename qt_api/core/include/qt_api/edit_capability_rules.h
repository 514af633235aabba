// How a service's capability words and ownership rules decide what may be
// done with one feature. Local tables and online layers both answer
// "what may I do with this feature", and must read the words alike.
#pragma once

#include <QString>

#include "qt_api/edit_capabilities.h"

namespace Gavlin {

class OwnershipBasedAccessControlForFeatures;

// Create, update and delete as the capability words name them; words that
// name none of the three leave all three allowed.
EditCapabilities capabilities_from_words(const QString& words);

// Where the rules keep others out, update and delete stay only for the
// feature's creator; nobody signed in (an empty user) owns nothing.
void restrict_to_owner(EditCapabilities& may, const OwnershipBasedAccessControlForFeatures& rules, const QString& user,
                       const QString& creator);

} // namespace Gavlin
