// The item's spatial reference and its thumbnail URL.
#include "qt_api/portal_item_info.h"

#include "portal_map_held_record.h"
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
  // Unlike users and the portal itself, items of public content have
  // thumbnails anyone may fetch: the URL is made also without a token.
  static const QString folder = PortalConstants::PATH_SHARING % PortalConstants::PATH_REST %
                                PortalConstants::PATH_CONTENT % PortalConstants::PATH_ITEMS;
  const QString id = base.has_portal ? Portal_map_held_record::member_text(record, PortalConstants::KEY_ID) : QString();
  Portal_map_held_record::set_member_after(
      record, PortalConstants::KEY_THUMBNAIL, PortalConstants::KEY_THUMBNAIL_URL, [&](const QString& name) {
        if (id.isEmpty() || name.isEmpty())
          return QVariant(QUrl());
        return thumbnail_link(base, Portal_thumbnail_path{folder, id, PortalConstants::PATH_INFO, name});
      });
}

} // namespace Gavlin
