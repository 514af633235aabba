// The public task of a service task wrapper (route, closest facility,
// service area) and what survives its replacement: the url a new task is
// made for and the credentials QML assigned. A task's own default
// credentials are never carried over, since they go with that task.
#pragma once

#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Tasks/qml_task_support.h>

#include <QPointer>

template <typename T>
class QmlServiceTaskLink {
public:
  QmlServiceTaskLink() = default;
  QmlServiceTaskLink(const QmlServiceTaskLink&) = delete;
  QmlServiceTaskLink& operator=(const QmlServiceTaskLink&) = delete;
  ~QmlServiceTaskLink() { QObject::disconnect(watch_); }

  T* task() const { return task_; }
  void setTask(T* task) { task_ = task; }
  QString url() const { return task_ ? task_->url() : QString(); }
  // A new wrapper of the task's credentials per read, owned by the QML engine.
  QmlUserCredentials* credentials() const
  {
    return QmlObject::getWrapper<Gavlin::UserCredentials, QmlUserCredentials>(task_ ? task_->credentials() : nullptr,
                                                                              nullptr);
  }
  // A new task (child of `owner`) for the url with the assigned credentials,
  // in place of the current one, which `owner` stops hearing and deletes
  // when it is its parent.
  T* replacement(QObject* owner, const QString& url) const
  {
    return QmlTaskSupport::replaceTask(owner, task_.data(), url, credentials_.data());
  }
  // Hands `adopt` a task at the current url with the credentials, and
  // another without them once they are destroyed.
  template <typename Adopt>
  void assignCredentials(QObject* owner, Gavlin::UserCredentials* credentials, Adopt adopt)
  {
    credentials_ = credentials;
    adopt(replacement(owner, url()));
    QmlTaskSupport::watchCredentials(watch_, owner, credentials,
                                     [this, owner, adopt] { adopt(replacement(owner, url())); });
  }

private:
  QPointer<T> task_;
  QPointer<Gavlin::UserCredentials> credentials_;
  QMetaObject::Connection watch_;
};
