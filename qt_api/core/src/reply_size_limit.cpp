// Stops an answer at its byte limit: the header is looked at when it
// arrives (metaDataChanged), the count of bytes held at each arrival
// (readyRead). And names the shortfall of an answer cut off early.
#include "qt_api/internal/reply_size_limit.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

namespace Gavlin {

namespace {

const char* const too_large_property = "_gavlin_reply_too_large";

void stop(QNetworkReply* reply)
{
  if (reply->property(too_large_property).toBool() || reply->isFinished())
    return;
  reply->setProperty(too_large_property, true);
  reply->abort();
}

} // namespace

void limit_reply_size(QNetworkReply* reply, qint64 maximum_bytes)
{
  if (!reply || maximum_bytes <= 0)
    return;
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maximum_bytes] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maximum_bytes)
      stop(reply);
  });
  // Every arrival, not the download progress, which Qt holds back when
  // it comes within 150 ms of the last: the answer's bytes wait unread
  // in the reply until it finishes.
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maximum_bytes] {
    if (reply->bytesAvailable() > maximum_bytes)
      stop(reply);
  });
}

bool reply_too_large(const QNetworkReply* reply) { return reply && reply->property(too_large_property).toBool(); }

QString reply_body_shortfall(const QNetworkReply* reply, qint64 body_bytes)
{
  // Qt drops the header of an answer it decompresses, so the length is
  // always that of the bytes the reader gets.
  const QVariant length = reply ? reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
  if (!length.isValid() || length.toLongLong() == body_bytes)
    return QString();
  return QStringLiteral("The connection closed after %1 of the answer's %2 bytes.")
      .arg(body_bytes)
      .arg(length.toLongLong());
}

} // namespace Gavlin
