// Thumbnail URLs through a throw-away portal request.
#include "portal_thumbnail_url.h"

#include "qt_api/portal.h"
#include "qt_api/portal_task.h"

namespace Gavlin {

QUrl portal_get_url(Portal* portal, const QString& path, const QString& token)
{
  PortalTask encoder;
  encoder.setPortal(portal);
  encoder.setRequestUrl(portal->url());
  encoder.setRequestPath(path);
  return encoder.encodeHttpGetUrl(token);
}

} // namespace Gavlin
