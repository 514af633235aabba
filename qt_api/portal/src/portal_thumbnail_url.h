// The GET URL of a thumbnail below the portal's REST root, built the way
// every portal request is, so the token travels as a request would carry it.
#pragma once

#include <QString>
#include <QUrl>

namespace Gavlin {

class Portal;

// path starts below the portal URL ("/sharing/rest/..."); an empty token
// sends none.
QUrl portal_get_url(Portal* portal, const QString& path, const QString& token);

} // namespace Gavlin
