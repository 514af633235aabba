// The GET URL of a thumbnail below the portal's REST root, built the way
// every portal request is, so the token travels as a request would carry it.
// A record keeps it as its parts until it is read: a search page sets the
// portal on every one of its results, and most of their thumbnail URLs are
// never asked for.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

namespace Gavlin {

class Portal;

// The parts of a thumbnail URL, taken when the portal is set on a record.
struct Portal_thumbnail_link {
  QUrl portal_url;
  QString path;  // below the portal URL ("/sharing/rest/..."), percent-encoded
  QString token; // empty: none is sent

  QUrl url() const;
  bool operator==(const Portal_thumbnail_link& other) const
  {
    return portal_url == other.portal_url && path == other.path && token == other.token;
  }
};

// What every thumbnail URL of one answer shares, read from the portal once
// for the whole answer: the token goes through the credential lookups, and
// a search page has many records.
struct Portal_link_base {
  bool has_portal = false;
  QUrl portal_url;
  QString token;
};

// The parts of portal; has_portal false (and nothing else) for none.
Portal_link_base link_base_of(Portal* portal);

// Sets member to the thumbnail URL of path on the portal; it reads as that
// QUrl (and as its text) wherever the record's members are read.
// The token is base's (none sent when it is empty). path is percent-encoded
// segment by segment; one with a dot segment gives no URL.
void set_thumbnail_link(PortalRestValue member, const Portal_link_base& base, const QString& path);

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::Portal_thumbnail_link)
