// The group thumbnail URL, worked out from the portal and its token.
#include "qt_api/portal_group_info.h"

#include "portal_thumbnail_url.h"

#include "qt_api/portal.h"

namespace Gavlin {

void PortalGroupInfo::setPortal(Portal* portal)
{
  setThumbnailUrl(QUrl());
  if (portal == nullptr)
    return;
  const QString token = portal->token();
  if (token.isEmpty() || groupId().isEmpty() || thumbnail().isEmpty())
    return;
  set_thumbnail_link(item(PortalConstants::KEY_THUMBNAIL_URL), portal,
                     PortalConstants::PATH_SHARING + PortalConstants::PATH_REST + PortalConstants::PATH_COMMUNITY +
                         PortalConstants::PATH_GROUPS + QLatin1Char('/') + groupId() + PortalConstants::PATH_INFO +
                         QLatin1Char('/') + thumbnail(),
                     token);
}

} // namespace Gavlin
