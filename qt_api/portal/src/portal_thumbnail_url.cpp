// Thumbnail URLs made the way a GET request's URL is: the portal's URL
// with the path appended, and the token as the one query item. The path
// is set on a copy of the portal's parsed URL rather than the whole text
// parsed again, since a search page makes one URL per result.
#include "portal_thumbnail_url.h"

#include "qt_api/internal/request_building.h"
#include "qt_api/portal.h"
#include "qt_api/portal_constants.h"

namespace Gavlin {

QUrl portal_get_url(Portal* portal, const QString& path, const QString& token)
{
  QUrl url = portal->url();
  url.setPath(url.path(QUrl::PrettyDecoded) + path, QUrl::TolerantMode);
  if (!token.isEmpty())
    add_query_item(url, PortalConstants::KEY_TOKEN, token);
  return url;
}

} // namespace Gavlin
