// The reason of the exception in flight, for the public API's logs and
// errors.
#include "qt_api/internal/exception_reason.h"

#include "common/exception.h"

#include <exception>

namespace Gavlin {

QString current_exception_reason()
{
  try {
    throw;
  } catch (const Wexo_ostrel::Common::Exception& e) {
    return QString::fromUtf8(*e.message() != '\0' ? e.message() : e.what());
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

} // namespace Gavlin
