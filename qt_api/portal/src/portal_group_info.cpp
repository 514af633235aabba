// The group thumbnail URL, worked out from the portal and its token.
#include "qt_api/portal_group_info.h"

#include "qt_api/portal.h"
#include "qt_api/portal_task.h"

namespace Gavlin {

void PortalGroupInfo::setPortal(Portal* portal)
{
  setThumbnailUrl(QUrl());
  if (portal == nullptr)
    return;
  const QString token = portal->token();
  if (token.isEmpty() || groupId().isEmpty() || thumbnail().isEmpty())
    return;
  PortalTask encoder;
  encoder.setPortal(portal);
  encoder.setRequestUrl(portal->url());
  encoder.setRequestPath(PortalConstants::PATH_SHARING + PortalConstants::PATH_REST + PortalConstants::PATH_COMMUNITY +
                         PortalConstants::PATH_GROUPS + QLatin1Char('/') + groupId() + PortalConstants::PATH_INFO +
                         QLatin1Char('/') + thumbnail());
  setThumbnailUrl(encoder.encodeHttpGetUrl(token));
}

} // namespace Gavlin
