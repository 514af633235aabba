// Small pieces every request of the library is built from: query items
// added with their values fully encoded (a "+" in a password stays a "+"),
// form bodies, origins, and the common headers.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace Gavlin {

class UserCredentials;

void add_query_item(QUrl& url, const QString& name, const QString& value);
// The same for several items, in their order.
void add_query_items(QUrl& url, const QList<QPair<QString, QString>>& items);
void add_query_items(QUrl& url, const QPair<QString, QString>* items, int count);
void replace_query_item(QUrl& url, const QString& name, const QString& value);
QString query_item(const QUrl& url, const QString& name);
QUrl without_query(const QUrl& url);
// Items of the query as an application/x-www-form-urlencoded body.
QByteArray form_body(const QUrl& url);
// Scheme, host and port (with the scheme's default) are the same.
bool same_origin(const QUrl& a, const QUrl& b);
// Token, password and other secret items removed (a redirect to another
// origin is fetched without them).
void strip_secret_items(QUrl& url);
QByteArray strip_secret_items(const QByteArray& form);

// A name (a form field's, an upload's file name) as the UTF-8 text of a
// multipart part header's quoted value: quotes, CR and LF, which would end
// the quoted name early and start another header, percent-encoded as
// browsers send them; every other name unchanged.
QByteArray header_safe(const QString& name);

// The part of a multipart boundary after its dashes: 128 bits of the
// system's random source in hex. A boundary made from the clock can be
// foreseen, and a field value holding it would split the body there; a
// random one no value or file holds but by a guess of 2^-128.
QString multipart_boundary_id();

// A request with the User-Agent, manual redirects and the transfer time-out.
QNetworkRequest base_request(const QUrl& url);

} // namespace Gavlin
