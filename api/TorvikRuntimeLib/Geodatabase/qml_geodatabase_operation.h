// The start rule of the geodatabase tables' operations: a second operation
// of a kind while one runs is refused with a debug line only.
#pragma once

#include <TorvikRuntimeLib/Core/qml_logging.h>

namespace QmlGeodatabaseOperation {

// Marks the operation as running, or, while it runs, writes the function,
// the busy text and the advice to try again, and answers false.
template <typename Status>
bool start(Status& status, Status inProgress, const char* function, const char* busyText)
{
  if (status == inProgress) {
    qCDebug(QML_GEODATABASE) << function << busyText << "Please try again after the current operation completes.";
    return false;
  }
  status = inProgress;
  return true;
}

} // namespace QmlGeodatabaseOperation
