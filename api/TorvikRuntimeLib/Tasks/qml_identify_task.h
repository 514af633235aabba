// QML identifies features at a location through this wrapper of one
// IdentifyTask. Starts are never refused and the status never shows
// InProgress: every call runs. Each call runs on a task of its own made
// from the wrapper's task, so that an answer is known by the call it
// belongs to: an answer older than one already shown is dropped, and a
// slow early call never replaces the results of a later one.
#pragma once

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/identify_task.h>

#include <QPointer>

#include <memory>

class QmlIdentifyTask : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QVariantList identifyResult READ identifyResult NOTIFY identifyTaskStatusChanged)
  Q_PROPERTY(QmlServiceError* identifyError READ identifyError NOTIFY identifyTaskStatusChanged)
  Q_PROPERTY(QmlEnums::IdentifyTaskStatus identifyTaskStatus READ identifyTaskStatus NOTIFY identifyTaskStatusChanged)

public:
  explicit QmlIdentifyTask(QObject* parent = nullptr);
  ~QmlIdentifyTask() override;

  QObject* rtObject() override { return task_; }
  const QObject* rtObject() const override { return task_; }
  Gavlin::IdentifyTask* rtIdentifyTask() const { return task_; }

  QString url() const { return task_->url(); }
  void setUrl(const QString& url);
  QmlUserCredentials* credentials() const;
  // Null gives the null-value warning and then clears the credentials.
  void setCredentials(QmlUserCredentials* credentials);

  // New wrappers per read, in delivery order; a null result reads as an
  // undefined entry.
  QVariantList identifyResult() const;
  QmlServiceError* identifyError() const;
  QmlEnums::IdentifyTaskStatus identifyTaskStatus() const { return status_; }

  // An IdentifyParameters object; anything else runs with defaults.
  Q_INVOKABLE void execute(const QVariant& parameters);

signals:
  void urlChanged();
  void credentialsChanged();
  void identifyTaskStatusChanged();

private slots:
  // Answers of the wrapper's own task (started from C++ through rtObject).
  void onIdentifyTaskComplete(QList<Gavlin::IdentifyResult*> identifyResults);
  void onIdentifyTaskError(Gavlin::ServiceError rtError);

private:
  // Whether the answer of call `run` may still be shown; it then becomes
  // the newest answer.
  bool takeAnswer(quint64 run);
  void complete(const QList<Gavlin::IdentifyResult*>& results);
  void fail(const Gavlin::ServiceError& error);

  Gavlin::IdentifyTask* task_;
  QList<std::shared_ptr<Gavlin::IdentifyResult>> results_;
  Gavlin::ServiceError error_;
  QmlEnums::IdentifyTaskStatus status_ = QmlEnums::IdentifyTaskStatusReady;
  quint64 started_ = 0;
  quint64 answered_ = 0;
  QList<QPointer<Gavlin::IdentifyTask>> runs_;
  QMetaObject::Connection credentialsWatch_;
};
