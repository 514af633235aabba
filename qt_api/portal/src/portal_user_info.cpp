// The user thumbnail URL, worked out from the portal and its token.
#include "qt_api/portal_user_info.h"

#include "portal_record_links.h"

#include "qt_api/portal.h"

namespace Gavlin {

void PortalUserInfo::setPortal(Portal* portal) { set_portal_links(*this, link_base_of(portal)); }

void set_portal_links(PortalUserInfo& record, const Portal_link_base& base)
{
  // Cleared first, so that a record moved to a portal without a token, or to no portal, loses the
  // link made for the earlier one.
  record.setThumbnailUrl(QUrl());
  // A null portal gives a base with an empty token, so it ends here as well.
  if (base.token.isEmpty() || record.thumbnail().isEmpty() || record.username().isEmpty())
    return;
  static const QString folder = PortalConstants::PATH_SHARING + PortalConstants::PATH_REST +
                                PortalConstants::PATH_COMMUNITY + PortalConstants::PATH_USERS;
  set_thumbnail_link(record, PortalConstants::KEY_THUMBNAIL_URL, base,
                     Portal_thumbnail_path{folder, record.username(), PortalConstants::PATH_INFO, record.thumbnail()});
}

} // namespace Gavlin
