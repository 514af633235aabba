// The item's spatial reference and its thumbnail URL.
#include "qt_api/portal_item_info.h"

#include "portal_record_links.h"

#include "qt_api/portal.h"

#include <QStringBuilder>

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

void PortalItemInfo::setPortal(Portal* portal) { set_portal_links(*this, link_base_of(portal)); }

void set_portal_links(PortalItemInfo& record, const Portal_link_base& base)
{
  // Written once: a search page sets the portal on every one of its results.
  const QString id = record.itemId();
  const QString name = record.thumbnail();
  if (!base.has_portal || id.isEmpty() || name.isEmpty()) {
    record.setThumbnailUrl(QUrl());
    return;
  }
  // Unlike users and the portal itself, items of public content have
  // thumbnails anyone may fetch: the URL is made also without a token.
  static const QString folder = PortalConstants::PATH_SHARING % PortalConstants::PATH_REST %
                                PortalConstants::PATH_CONTENT % PortalConstants::PATH_ITEMS;
  set_thumbnail_link(record.item(PortalConstants::KEY_THUMBNAIL_URL), base,
                     Portal_thumbnail_path{folder, id, PortalConstants::PATH_INFO, name});
}

} // namespace Gavlin
