// The byte count of one network answer. Tiles are refused above a byte
// limit, and reading an oversized answer to its end first costs the whole
// transfer and its memory for nothing: the reply is stopped as soon as the
// answer's Content-Length, or the bytes received so far, pass the limit.
// And an answer whose connection closed before its Content-Length was
// reached can finish without an error in Qt: its readers check the count.
#pragma once

#include <QString>
#include <QtGlobal>

class QNetworkReply;

namespace Gavlin {

// Watches reply (on its thread) and aborts it once its body passes
// maximum_bytes; nothing for a limit of 0 or less. The body is counted as
// the bytes the reply holds, so its owner reads it only once finished. An aborted reply
// finishes with OperationCanceledError and reply_too_large answers true.
void limit_reply_size(QNetworkReply* reply, qint64 maximum_bytes);

// Whether limit_reply_size stopped the reply.
bool reply_too_large(const QNetworkReply* reply);

// Why a finished reply's body_bytes are not the answer its header
// announced ("The connection closed after 120 of the answer's 220
// bytes."); empty where they are, or no Content-Length was sent. Such an
// answer is a failed exchange, reported with this text and
// QNetworkReply::RemoteHostClosedError as its code.
QString reply_body_shortfall(const QNetworkReply* reply, qint64 body_bytes);

} // namespace Gavlin
