// The portal's thumbnail URLs and its signed-in user, worked out from the
// portal and its token.
#include "qt_api/portal_info.h"

#include "portal_thumbnail_url.h"

#include "qt_api/portal.h"

namespace Gavlin {

PortalUserInfo PortalInfo::user() const
{
  PortalUserInfo info;
  info.fromRestValue(item(PortalConstants::KEY_USER));
  return info;
}

void PortalInfo::setPortal(Portal* portal)
{
  setThumbnailUrl(QUrl());
  setPortalThumbnailUrl(QUrl());
  const QString token = portal != nullptr ? portal->token() : QString();
  if (!token.isEmpty()) {
    const QString resources = PortalConstants::PATH_SHARING + PortalConstants::PATH_REST +
                              PortalConstants::PATH_PORTALS + PortalConstants::PATH_SELF +
                              PortalConstants::PATH_RESOURCES + QLatin1Char('/');
    if (!thumbnail().isEmpty())
      set_thumbnail_link(item(PortalConstants::KEY_THUMBNAIL_URL), portal, resources + thumbnail(), token);
    if (!portalThumbnail().isEmpty())
      set_thumbnail_link(item(PortalConstants::KEY_PORTAL_THUMBNAIL_URL), portal, resources + portalThumbnail(), token);
  }
  PortalUserInfo signed_in = user();
  signed_in.setPortal(portal);
  item(PortalConstants::KEY_USER).fromRestValue(signed_in);
}

} // namespace Gavlin
