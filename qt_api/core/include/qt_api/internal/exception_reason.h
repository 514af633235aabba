// Why the exception in flight was thrown, in words a log line or an error
// of the public API can carry: every area that catches the core's failures
// says them the same way.
#pragma once

#include <QString>

namespace Gavlin {

// The core's message where it gives one (its class's text says less:
// "Shape type not supported"), else the exception's text; "unknown error"
// for what is no exception class. Call only inside a catch block.
QString current_exception_reason();

} // namespace Gavlin
