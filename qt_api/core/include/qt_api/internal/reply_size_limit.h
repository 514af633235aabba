// A cap on the body of one network answer. Tiles are refused above a byte
// limit, and reading an oversized answer to its end first costs the whole
// transfer and its memory for nothing: the reply is stopped as soon as the
// answer's Content-Length, or the bytes received so far, pass the limit.
#pragma once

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

} // namespace Gavlin
