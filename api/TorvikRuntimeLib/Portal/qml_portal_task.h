// The base of the portal operations as QML sees them: the portal a request
// goes to, the request's state (Ready, InProgress, Completed, Errored), its
// last progress report and its error. Failures reach QML only through the
// state and requestError. A subclass answers its own operation object from
// rtPortalTask(), so every property here addresses that operation.
//
// A response file is refused when its path names a folder or nothing; the
// download is written to a temporary file that replaces the named one only
// once the request has completed.
#pragma once

#include "qml_portal.h"
#include "qml_portal_values.h"

#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/portal_progress_info.h>
#include <qt_api/portal_task.h>

#include <QHash>
#include <QUrl>
#include <QVariant>

class QmlPortalTask : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson NOTIFY jsonChanged)
  Q_PROPERTY(QmlPortal* portal READ portal WRITE setPortal)
  Q_PROPERTY(QString requestPath READ requestPath WRITE setRequestPath NOTIFY requestPathChanged)
  Q_PROPERTY(QUrl responseFilename READ responseFilename WRITE setResponseFilename NOTIFY responseFilenameChanged)
  Q_PROPERTY(QString responseContentType READ responseContentType WRITE setResponseContentType NOTIFY
                 responseContentTypeChanged)
  Q_PROPERTY(QString responseText READ responseText WRITE setResponseText NOTIFY responseTextChanged)
  Q_PROPERTY(QmlServiceError* requestError READ requestError NOTIFY requestStatusChanged)
  Q_PROPERTY(QmlEnums::PortalRequestStatus requestStatus READ requestStatus NOTIFY requestStatusChanged)
  Q_PROPERTY(QmlPortalProgressInfo* requestProgress READ requestProgress NOTIFY requestProgressChanged)

public:
  explicit QmlPortalTask(QObject* parent = nullptr);
  ~QmlPortalTask() override;

  virtual const Gavlin::PortalTask* rtPortalTask() const { return task_; }
  virtual Gavlin::PortalTask* rtPortalTask() { return task_; }
  virtual void connectSignals();
  virtual void disconnectSignals();
  virtual void emitAllChanged();

  QString toJsonString() const override;
  void setJson(const QVariantMap& json) override;

  // Null while no portal is bound: a wrapper of nothing would pass for a
  // portal in QML.
  QmlPortal* portal() const;
  void setPortal(QmlPortal* portal);
  QString requestPath() const;
  void setRequestPath(const QString& path);
  QUrl responseFilename() const;
  void setResponseFilename(const QUrl& url);
  QString responseContentType() const;
  void setResponseContentType(const QString& type);
  QString responseText() const;
  void setResponseText(const QString& text);
  QmlServiceError* requestError() const;
  QmlEnums::PortalRequestStatus requestStatus() const { return status_; }
  QmlPortalProgressInfo* requestProgress() const;

  // The result lists of the current answer, read once per answer: every
  // element read would otherwise read the whole list again. Forgotten
  // whenever the results are announced as changed (emitAllChanged).
  template <typename List, typename Read>
  const List& cachedList(const void* key, Read read) const
  {
    auto it = listCache_.constFind(key);
    if (it == listCache_.constEnd())
      it = listCache_.insert(key, QVariant::fromValue(read()));
    return *static_cast<const List*>(it->constData());
  }

signals:
  void responseFilenameChanged();
  void requestPathChanged();
  void jsonChanged();
  void responseContentTypeChanged();
  void responseTextChanged();
  void requestProgressChanged();
  void requestStatusChanged();

protected:
  // The request state before an operation sends.
  void startRequest();
  // Connects the request signals of a subclass's operation object.
  void connectTask(Gavlin::PortalTask* task);

private slots:
  void onRequestComplete();
  void onRequestError(const Gavlin::ServiceError& error);
  void onRequestProgress(const Gavlin::PortalProgressInfo& info);

private:
  Gavlin::PortalTask* task_;
  mutable QHash<const void*, QVariant> listCache_;
  QmlEnums::PortalRequestStatus status_ = QmlEnums::PortalRequestStatusReady;
  Gavlin::PortalProgressInfo progress_;
};
