// The base of every request the portal client sends. An operation fills in
// a method, a URL, a path and its parameters and calls sendPortalRequest();
// the task builds the HTTP request with the library's user agent and the
// portal's token, sends it through the portal's network access manager,
// follows redirects, streams downloads into a file or device, parses JSON
// answers and reports through readyStateChanged, requestProgress,
// requestComplete and requestError. Operations read their results in
// updateResponseValues().
#pragma once

#include "qt_api/object.h"
#include "qt_api/portal_constants.h"
#include "qt_api/portal_progress_info.h"
#include "qt_api/portal_rest_value.h"
#include "qt_api/service_error.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;

namespace Gavlin {

class Portal;
class Portal_task_impl;
class Portal_request_payload;

class PortalTask : public Object {
  Q_OBJECT

public:
  explicit PortalTask(QObject* parent = nullptr);
  ~PortalTask() override;

  virtual bool isEmpty() const;
  // Forgets the request and its answer; keeps the ready state, the portal,
  // the progress, the response sinks.
  virtual void clear();

  PortalReadyState readyState() const;
  // Always signals, also when the state does not change.
  void setReadyState(PortalReadyState state);

  // Post whenever the parameters carry attached contents.
  PortalRequestMethod requestMethod() const;
  void setRequestMethod(PortalRequestMethod method);
  QUrl requestUrl() const;
  void setRequestUrl(const QUrl& url);
  QString requestPath() const;
  void setRequestPath(const QString& path);
  PortalRestValue requestParameters() const;
  PortalRestValue& requestParameters();
  void setRequestParameters(const PortalRestValue& parameters);

  QByteArray responseContent() const;
  void setResponseContent(const QByteArray& content);
  QString responseText() const;
  void setResponseText(const QString& text);
  QString responseContentType() const;
  void setResponseContentType(const QString& type);
  // Decoded only for the JPG, PNG and GIF content types; needs a GUI
  // application, as every pixmap does.
  QPixmap responseContentPixmap() const;
  PortalRestValue responseValues() const;
  PortalRestValue& responseValues();
  void setResponseValues(const PortalRestValue& values);

  // Downloads go to the file of this name (written from the first byte) or
  // to the device, which the task does not own.
  QString responseFilename() const;
  void setResponseFilename(const QString& name);
  QIODevice* responseDevice() const;
  void setResponseDevice(QIODevice* device);

  Portal* portal() const;
  void setPortal(Portal* portal);

  // The server's error read from the response content; code -1 for none.
  ServiceError serviceError() const;
  bool useMultipartFormData() const;

  // Request builders; each works on a copy of the parameters, so the token
  // never enters the stored ones.
  QUrl encodeHttpGetUrl(const QString& token) const;
  QUrl encodeHttpPostUrl() const;
  QByteArray encodeHttpPostData(const QString& token) const;
  QByteArray encodeHttpPostMultipartFormData(const QString& token) const;
  // The streamed body; the caller owns it. Null when an attached content
  // cannot be opened or is of a kind that cannot be sent.
  QIODevice* encodeHttpPostMultipartFormDataToDevice(const QString& token) const;
  QString encodeRequestContentType() const;

  // Sends with the portal's manager and token.
  void sendPortalRequest();
  // Sends with the given manager and token (empty: no token field).
  void sendRequest(QNetworkAccessManager* manager, const QString& token);
  // Stores the error as the answer and moves to Error.
  void raiseError(const ServiceError& error);

  QString toJson() const;
  void fromJson(const QString& json);
  QVariant toVariant() const;
  void fromVariant(const QVariant& value);

  // Errors of the portal client itself.
  static ServiceError invalid_parameter_error(const QString& details = QString());
  static ServiceError invalid_portal_error();
  static ServiceError invalid_portal_item_error();
  static ServiceError invalid_portal_job_error(const QString& details = QString());
  static ServiceError invalid_portal_user_error();
  static ServiceError invalid_url_error(const QString& details = QString());
  static ServiceError empty_credentials_error();
  static ServiceError invalid_oauth_auth_code_error();
  static ServiceError invalid_oauth_mode_error();
  static ServiceError request_busy_error();
  static ServiceError invalid_response_error(const QString& details);
  static ServiceError network_error(int number, const QString& text);

  // The library's own access to the request state.
  Portal_task_impl* impl() const { return d_; }

signals:
  void readyStateChanged();
  void requestComplete();
  void requestError(Gavlin::ServiceError serviceError);
  void requestProgress(Gavlin::PortalProgressInfo portalProgressInfo);

protected:
  int requestResponsePercentage() const;
  void setRequestResponsePercentage(int percentage);
  virtual void updateResponseValues();
  void initConnections();

private:
  friend class Portal_task_impl;
  // The multipart body, or null with the reason when an attachment cannot
  // be read or is of a kind that cannot be sent.
  Portal_request_payload* build_payload_(const QString& token, QString* failure) const;

  Portal_task_impl* d_;
};

} // namespace Gavlin
