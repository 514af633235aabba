// Closest-facility solves on a service from QML: one public task owned or
// borrowed, its solve shown as a status, a result and an error announced
// by solveStatusChanged. A url or credentials assignment makes a new task.
#pragma once

#include "qml_service_task_link.h"
#include "qml_solve_state.h"

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/closest_facility_result.h>
#include <qt_api/closest_facility_task.h>

#include <QPointer>

class QmlClosestFacilityTaskParameters;
class QmlClosestFacilityResult;

class QmlClosestFacilityTask : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QmlClosestFacilityTaskParameters* defaultParameters READ defaultParameters CONSTANT)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QmlClosestFacilityResult* solveResult READ solveResult NOTIFY solveStatusChanged)
  Q_PROPERTY(QmlServiceError* solveError READ solveError NOTIFY solveStatusChanged)
  Q_PROPERTY(QmlEnums::SolveStatus solveStatus READ solveStatus NOTIFY solveStatusChanged)

public:
  explicit QmlClosestFacilityTask(QObject* parent = nullptr);
  QmlClosestFacilityTask(Gavlin::ClosestFacilityTask* task, QObject* parent);

  const QObject* rtObject() const override { return link_.task(); }
  QObject* rtObject() override { return link_.task(); }
  Gavlin::ClosestFacilityTask* rtClosestFacilityTask() const { return link_.task(); }

  // The service's defaults, a new object per read owned by the QML engine.
  QmlClosestFacilityTaskParameters* defaultParameters() const;
  QString url() const;
  // Every assignment makes a new public task, the same url too.
  void setUrl(const QString& url);
  QmlUserCredentials* credentials() const;
  // Null is ignored.
  void setCredentials(QmlUserCredentials* credentials);
  // New objects per read, owned by the QML engine; the result is null
  // before the first completion.
  QmlClosestFacilityResult* solveResult() const;
  QmlServiceError* solveError() const;
  QmlEnums::SolveStatus solveStatus() const { return state_.status; }

  // Refused while a solve runs.
  Q_INVOKABLE void solve(QmlClosestFacilityTaskParameters* parameters);

signals:
  void urlChanged();
  void credentialsChanged();
  void solveStatusChanged();

private slots:
  void onClosestFacilityTaskComplete(Gavlin::ClosestFacilityResult* closestFacilityResult);
  void onClosestFacilityTaskError(Gavlin::ServiceError error);

private:
  void adopt(Gavlin::ClosestFacilityTask* task);

  QmlServiceTaskLink<Gavlin::ClosestFacilityTask> link_;
  QmlSolveState<Gavlin::ClosestFacilityResult> state_;
};
