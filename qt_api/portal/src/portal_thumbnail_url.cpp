// Thumbnail URLs made the way a GET request's URL is: the portal's URL
// with the path appended, and the token as the one query item. The path
// is set on a copy of the portal's parsed URL rather than the whole text
// parsed again, and only when the URL is read.
#include "portal_thumbnail_url.h"

#include "portal_map_held_record.h"
#include "portal_path_segments.h"

#include "qt_api/internal/request_building.h"
#include "qt_api/portal.h"
#include "qt_api/portal_constants.h"

namespace Gavlin {

namespace {

// The link converts like the URL it stands for, so a member read as a URL,
// a text or JSON gives what an eagerly made URL gave.
int link_type()
{
  static const int type = [] {
    const int id = qRegisterMetaType<Portal_thumbnail_link>();
    QMetaType::registerConverter<Portal_thumbnail_link, QUrl>(&Portal_thumbnail_link::url);
    QMetaType::registerConverter<Portal_thumbnail_link, QString>(
        [](const Portal_thumbnail_link& link) { return link.url().toString(); });
    QMetaType::registerEqualsComparator<Portal_thumbnail_link>();
    return id;
  }();
  return type;
}

} // namespace

QString Portal_thumbnail_path::encoded() const
{
  QString path = folder;
  if (!owner.isNull())
    path += path_segment(owner);
  path += infix;
  path += path_segments(name);
  return path;
}

bool Portal_thumbnail_path::has_dot_segment() const
{
  // The folder and infix are fixed and hold none; the owner is one segment
  // whatever it holds, so only its whole text counts.
  if (owner == QLatin1String(".") || owner == QLatin1String(".."))
    return true;
  return Gavlin::has_dot_segment(name);
}

QUrl Portal_thumbnail_link::url() const
{
  // Checked only here: most links of a search page are never read.
  if (path.has_dot_segment())
    return QUrl();
  QUrl url = portal_url;
  url.setPath(url.path(QUrl::FullyEncoded) + path.encoded(), QUrl::TolerantMode);
  if (!token.isEmpty())
    add_query_item(url, PortalConstants::KEY_TOKEN, token);
  return url;
}

Portal_link_base link_base_of(Portal* portal)
{
  if (portal == nullptr)
    return {};
  return {true, portal->url(), portal->token()};
}

void set_thumbnail_link(PortalRestValue& record, const QString& key, const Portal_link_base& base,
                        const Portal_thumbnail_path& path)
{
  Portal_map_held_record::set_member(record, key, thumbnail_link(base, path));
}

QVariant thumbnail_link(const Portal_link_base& base, const Portal_thumbnail_path& path)
{
  link_type();
  return QVariant::fromValue(Portal_thumbnail_link{base.portal_url, path, base.token});
}

} // namespace Gavlin
