// The GET URL of a thumbnail below the portal's REST root, built the way
// every portal request is, so the token travels as a request would carry it.
// A record keeps it as its parts until it is read: a search page sets the
// portal on every one of its results, and most of their thumbnail URLs are
// never asked for, so not even their names are percent-encoded before then.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

namespace Gavlin {

class Portal;

// A thumbnail's path below the portal URL as its parts: a fixed folder, the
// owner's name as one segment, a fixed infix and the thumbnail's name,
// whose "/"-separated pieces are a segment each. The names are kept as the
// portal gave them; encoded() percent-encodes them.
struct Portal_thumbnail_path {
  QString folder; // percent-encoded, e.g. "/sharing/rest/content/items"
  QString owner;  // null: the path has no owner segment
  QString infix;  // percent-encoded, e.g. "/info"; may be empty
  QString name;

  QString encoded() const;
  // A path with a "." or ".." segment points elsewhere once resolved.
  bool has_dot_segment() const;
  bool operator==(const Portal_thumbnail_path& other) const
  {
    return folder == other.folder && owner == other.owner && infix == other.infix && name == other.name;
  }
};

// The parts of a thumbnail URL, taken when the portal is set on a record.
struct Portal_thumbnail_link {
  QUrl portal_url;
  Portal_thumbnail_path path;
  QString token; // empty: none is sent

  // Empty for a path with a dot segment.
  QUrl url() const;
  bool operator==(const Portal_thumbnail_link& other) const
  {
    // Every link whose path has a dot segment is the same empty URL.
    const bool dotted = path.has_dot_segment();
    if (dotted || other.path.has_dot_segment())
      return dotted == other.path.has_dot_segment();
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

// Sets the record's member under key to the thumbnail URL of path on the
// portal; it reads as that QUrl (and as its text) wherever the record's
// members are read.
// The token is base's (none sent when it is empty). A path with a dot
// segment reads as an empty URL.
// The member value set_thumbnail_link sets.
QVariant thumbnail_link(const Portal_link_base& base, const Portal_thumbnail_path& path);

void set_thumbnail_link(PortalRestValue& record, const QString& key, const Portal_link_base& base,
                        const Portal_thumbnail_path& path);

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::Portal_thumbnail_link)
