// The user thumbnail URL, worked out from the portal and its token.
#include "qt_api/portal_user_info.h"

#include "portal_thumbnail_url.h"

#include "qt_api/portal.h"

namespace Gavlin {

void PortalUserInfo::setPortal(Portal* portal)
{
  setThumbnailUrl(QUrl());
  if (portal == nullptr)
    return;
  const QString token = portal->token();
  if (token.isEmpty() || thumbnail().isEmpty() || username().isEmpty())
    return;
  set_thumbnail_link(item(PortalConstants::KEY_THUMBNAIL_URL), portal,
                     PortalConstants::PATH_SHARING + PortalConstants::PATH_REST + PortalConstants::PATH_COMMUNITY +
                         PortalConstants::PATH_USERS + QLatin1Char('/') + username() + PortalConstants::PATH_INFO +
                         QLatin1Char('/') + thumbnail(),
                     token);
}

} // namespace Gavlin
