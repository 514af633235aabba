// What may be done with a feature of a table or layer: create, delete and
// update, as the service's capabilities and ownership rules allow.
#pragma once

namespace Gavlin {

struct EditCapabilities {
  bool canCreate = false;
  bool canDelete = false;
  bool canUpdate = false;
};

} // namespace Gavlin
