// QML searches map service layers for a text through this wrapper of one
// FindTask: one operation with a status, its last results and its last
// error; a start while it runs is refused. A url or credentials assignment
// replaces the API task.
#pragma once

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/find_task.h>

#include <QPointer>

#include <memory>

class QmlFindTask : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QmlUserCredentials* credentials READ credentials WRITE setCredentials NOTIFY credentialsChanged)
  Q_PROPERTY(QVariantList findResults READ findResults NOTIFY findTaskStatusChanged)
  Q_PROPERTY(QmlServiceError* findError READ findError NOTIFY findTaskStatusChanged)
  Q_PROPERTY(QmlEnums::FindTaskStatus findTaskStatus READ findTaskStatus NOTIFY findTaskStatusChanged)

public:
  explicit QmlFindTask(QObject* parent = nullptr);
  ~QmlFindTask() override;

  QObject* rtObject() override { return task_; }
  const QObject* rtObject() const override { return task_; }
  Gavlin::FindTask* rtFindTask() const { return task_; }

  QString url() const;
  void setUrl(const QString& url);
  QmlUserCredentials* credentials() const;
  // Null is ignored.
  void setCredentials(QmlUserCredentials* credentials);

  // New wrappers per read, sharing the held results.
  QVariantList findResults() const;
  QmlServiceError* findError() const;
  QmlEnums::FindTaskStatus findTaskStatus() const { return status_; }

  // A FindParameters object or a map of the request's items.
  Q_INVOKABLE void execute(const QVariant& parameters);

signals:
  void urlChanged();
  void credentialsChanged();
  void findTaskStatusChanged();

private slots:
  void onFindTaskComplete(QList<Gavlin::FindResult*> findResult);
  void onFindTaskError(Gavlin::ServiceError error);

private:
  void adopt(Gavlin::FindTask* task);

  QPointer<Gavlin::FindTask> task_;
  QString url_;
  std::unique_ptr<QmlUserCredentials> credentialsHolder_;
  QMetaObject::Connection credentialsWatch_;
  QList<std::shared_ptr<Gavlin::FindResult>> results_;
  Gavlin::ServiceError error_;
  QmlEnums::FindTaskStatus status_ = QmlEnums::FindTaskStatusReady;
};
