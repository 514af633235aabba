// The portal's thumbnail URLs and its signed-in user, worked out from the
// portal and its token.
#include "qt_api/portal_info.h"

#include "portal_record_links.h"

#include "qt_api/portal.h"

namespace Gavlin {

PortalUserInfo PortalInfo::user() const
{
  PortalUserInfo info;
  info.fromRestValue(item(PortalConstants::KEY_USER));
  return info;
}

void PortalInfo::setPortal(Portal* portal) { set_portal_links(*this, link_base_of(portal)); }

void set_portal_links(PortalInfo& record, const Portal_link_base& base)
{
  record.setThumbnailUrl(QUrl());
  record.setPortalThumbnailUrl(QUrl());
  if (!base.token.isEmpty()) {
    static const QString resources = PortalConstants::PATH_SHARING + PortalConstants::PATH_REST +
                                     PortalConstants::PATH_PORTALS + PortalConstants::PATH_SELF +
                                     PortalConstants::PATH_RESOURCES;
    if (!record.thumbnail().isEmpty())
      set_thumbnail_link(record, PortalConstants::KEY_THUMBNAIL_URL, base,
                         Portal_thumbnail_path{resources, QString(), QString(), record.thumbnail()});
    if (!record.portalThumbnail().isEmpty())
      set_thumbnail_link(record, PortalConstants::KEY_PORTAL_THUMBNAIL_URL, base,
                         Portal_thumbnail_path{resources, QString(), QString(), record.portalThumbnail()});
  }
  PortalUserInfo signed_in = record.user();
  set_portal_links(signed_in, base);
  record.item(PortalConstants::KEY_USER).fromRestValue(signed_in);
}

} // namespace Gavlin
