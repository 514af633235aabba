// Request URLs of the online tasks are built one query item at a time.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace Gavlin {

// Appends (name, value) after the URL's present items; delimiters in name
// and value are encoded, so the value reads back unchanged.
void add_url_query_item(QUrl& url, const QString& name, const QString& value);
// The same for many items in their order, reading and setting the query once.
void add_url_query_items(QUrl& url, const QList<QPair<QString, QString>>& items);

// An id read from a reply (a job id), written as one path segment of a
// request URL: "/", "?", "#" and ".." in it cannot reach another resource
// ("." and ".." alone give an empty segment).
QString url_path_segment(const QString& text);

// A request field's text: strings, numbers and booleans as their own
// text, maps, lists and values without content as JSON.
QString request_item_text(const QVariant& value);
// "true" or "false".
QString request_boolean(bool value);

} // namespace Gavlin
