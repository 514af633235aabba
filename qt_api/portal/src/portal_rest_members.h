// A root's members read in key order straight from its block, without the
// map toVariantMap makes of them: a GET's query is written from its
// parameters at every page of a search, and the map would be made for
// that walk alone.
#pragma once

#include "portal_record_blocks.h"

#include "qt_api/portal_rest_value.h"

namespace Gavlin {

class Portal_rest_members {
public:
  // Calls visit(key, value) for each member of root in key order (the
  // order of toVariantMap), with each value as readers see it. False, with
  // nothing visited, where root is a view or holds a listed record's map.
  template <typename Visit>
  static bool visit(const PortalRestValue& root, Visit visit)
  {
    if (!root.isRoot() || root.holds_map_())
      return false;
    for (const PortalRestValue::Member& member : root.object_) {
      if (member.value.userType() == record_blocks_type())
        visit(member.key, PortalRestValue::public_value_(member.value));
      else
        visit(member.key, member.value);
    }
    return true;
  }
};

} // namespace Gavlin
