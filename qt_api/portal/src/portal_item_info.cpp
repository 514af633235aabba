// The item's spatial reference and its thumbnail URL.
#include "qt_api/portal_item_info.h"

#include "portal_thumbnail_url.h"

#include "qt_api/portal.h"

namespace Gavlin {

SpatialReference PortalItemInfo::spatialReference() const
{
  SpatialReference own;
  own.fromJson(item(PortalConstants::KEY_SPATIAL_REFERENCE).toJson());
  if (!own.isEmpty())
    return own;
  return extent().spatialReference();
}

void PortalItemInfo::setSpatialReference(const SpatialReference& spatialReference)
{
  item(PortalConstants::KEY_SPATIAL_REFERENCE).fromJson(spatialReference.toJson());
}

void PortalItemInfo::setPortal(Portal* portal)
{
  setThumbnailUrl(QUrl());
  if (portal == nullptr || itemId().isEmpty() || thumbnail().isEmpty())
    return;
  // Unlike users and the portal itself, items of public content have
  // thumbnails anyone may fetch: the URL is made also without a token.
  setThumbnailUrl(portal_get_url(portal,
                                 PortalConstants::PATH_SHARING + PortalConstants::PATH_REST +
                                     PortalConstants::PATH_CONTENT + PortalConstants::PATH_ITEMS + QLatin1Char('/') +
                                     itemId() + PortalConstants::PATH_INFO + QLatin1Char('/') + thumbnail(),
                                 portal->token()));
}

} // namespace Gavlin
