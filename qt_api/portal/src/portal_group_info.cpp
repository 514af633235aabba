// The group thumbnail URL, worked out from the portal and its token.
#include "qt_api/portal_group_info.h"

#include "portal_record_links.h"

#include "qt_api/portal.h"

namespace Gavlin {

void PortalGroupInfo::setPortal(Portal* portal) { set_portal_links(*this, link_base_of(portal)); }

void set_portal_links(PortalGroupInfo& record, const Portal_link_base& base)
{
  record.setThumbnailUrl(QUrl());
  if (base.token.isEmpty() || record.groupId().isEmpty() || record.thumbnail().isEmpty())
    return;
  static const QString folder = PortalConstants::PATH_SHARING + PortalConstants::PATH_REST +
                                PortalConstants::PATH_COMMUNITY + PortalConstants::PATH_GROUPS;
  set_thumbnail_link(record, PortalConstants::KEY_THUMBNAIL_URL, base,
                     Portal_thumbnail_path{folder, record.groupId(), PortalConstants::PATH_INFO, record.thumbnail()});
}

} // namespace Gavlin
