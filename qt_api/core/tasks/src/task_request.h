// What every online task's worker does with its request: one exchange on a
// network manager of its own, blocking in a local event loop, and the
// reply read as text up to its first zero byte.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

#include "qt_api/internal/query_request.h"
#include "qt_api/service_text.h"
#include "qt_api/url_query_item.h"

namespace Gavlin {

class Feature;
class UserCredentials;

// The feature of one identify or find result: its "attributes" and
// "geometry" objects (either may be absent), a child of `parent`.
Feature* make_result_feature(const QVariantMap& result, QObject* parent);

} // namespace Gavlin
