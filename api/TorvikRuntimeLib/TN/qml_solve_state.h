// The one operation of a network-analysis task wrapper: its status, the
// last result (shared, so result wrappers keep it after a newer one
// arrives) and the last error. A completion keeps the error, an error
// keeps the result.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <qt_api/service_error.h>

#include <memory>

template <typename R>
struct QmlSolveState {
  // False, with the refusal's debug line, while a solve runs.
  bool mayStart(const char* signature) const
  {
    if (status != QmlEnums::SolveStatusInProgress)
      return true;
    qCDebug(QML_TN).noquote() << signature
                              << QStringLiteral("Solve blocked. There is a solve operation currently in progress.") +
                                     QStringLiteral(" Please try again when the current operation has completed.");
    return false;
  }
  void complete(R* delivered)
  {
    result.reset(delivered);
    status = QmlEnums::SolveStatusCompleted;
  }
  void fail(const Gavlin::ServiceError& failure)
  {
    error = failure;
    status = QmlEnums::SolveStatusErrored;
  }
  // A replaced task never answers: a running solve is over, and the next
  // start must not be refused for it. True when the status changed.
  bool abandon()
  {
    if (status != QmlEnums::SolveStatusInProgress)
      return false;
    status = QmlEnums::SolveStatusReady;
    return true;
  }

  std::shared_ptr<R> result;
  Gavlin::ServiceError error;
  QmlEnums::SolveStatus status = QmlEnums::SolveStatusReady;
};
