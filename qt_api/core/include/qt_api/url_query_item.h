// Request URLs of the online tasks are built one query item at a time.
#pragma once

#include <QString>
#include <QUrl>

namespace Gavlin {

// Appends (name, value) after the URL's present items; delimiters in name
// and value are encoded, so the value reads back unchanged.
void add_url_query_item(QUrl& url, const QString& name, const QString& value);

} // namespace Gavlin
