// A small HTTP/1.1 service on a loopback address that tests and benchmarks
// of the public API talk to instead of online services: scripted routes,
// a request log, HTTPS with the committed test certificate, and the faults
// a real service shows (no answer, truncated bodies, reset connections).
//
// Routes and the log are guarded by a mutex, so the service may run on a
// thread of its own (start_on_own_thread) while the code under test blocks
// its thread in a local event loop.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <mutex>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrlQuery>

#include <atomic>
#include <functional>

class QThread;

namespace Gavlin_test {

struct Http_request {
  QByteArray method;
  QString path;                          // decoded
  QByteArray raw_path;                   // as sent (percent-encoded)
  QString query;                         // as sent (percent-encoded)
  QHash<QByteArray, QByteArray> headers; // names lower-cased
  QByteArray body;
  bool secure = false;
  quint16 port = 0;

  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  // Query item, or for a form POST the body item, decoded.
  QString item(const QString& name) const;
  QString query_item(const QString& name) const;
  QString form_item(const QString& name) const;
};

struct Http_response {
  // unending: the answer carries no Content-Length of its own (a route
  // may give one) and the connection stays open after the body, so the
  // answer never ends for a client that reads it to its end.
  // close_delimited: no Content-Length either, the body ends where the
  // service closes the connection (an answer of unknown length).
  enum class Fault { none, no_answer, truncated, reset, unending, close_delimited };
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  Fault fault = Fault::none;
  int delay_ms = 0; // the answer is written this much later

  static Http_response json(const QByteArray& body, int status = 200);
  static Http_response text(const QByteArray& body, int status = 200);
  static Http_response redirect(const QString& location, int status = 302);
  Http_response& with_header(const QByteArray& name, const QByteArray& value);
};

using Route = std::function<Http_response(const Http_request&)>;

class Local_service : public QTcpServer {
  Q_OBJECT

public:
  enum class Certificate { local, other_name };

  explicit Local_service(bool secure = false, QObject* parent = nullptr);
  ~Local_service() override;

  // Listens on a free port of the address (127.0.0.1 unless given).
  bool start(const QHostAddress& address = QHostAddress(QStringLiteral("127.0.0.1")));
  bool start_on_own_thread(const QHostAddress& address = QHostAddress(QStringLiteral("127.0.0.1")));
  void stop();

  // "http://127.0.0.1:port" or "https://…".
  QString base_url() const;
  QString url(const QString& path) const { return base_url() + path; }

  // An exact path, or a prefix ending in "*". Later routes win.
  void route(const QString& path, Route handler);
  void route(const QString& path, const Http_response& fixed);
  void use_certificate(Certificate certificate);

  QList<Http_request> log() const;
  QList<Http_request> log_of(const QString& path) const;
  int count(const QString& path) const { return log_of(path).size(); }
  // Connections a client holds open now (a network manager keeps its
  // connections until it is deleted); readable from any thread.
  int open_connections() const { return open_connections_; }
  void clear_log();

  // Adds the test certificate to the default SSL configuration's trusted
  // authorities, the way an application trusts its own server.
  static void trust_test_certificate();

protected:
  void incomingConnection(qintptr descriptor) override;

private:
  void on_ready_read_();
  Http_response answer_(const Http_request& request);

  struct Connection_state {
    QByteArray buffer;
  };

  const bool secure_;
  mutable std::mutex mutex_;
  QList<QPair<QString, Route>> routes_;
  QList<Http_request> log_;
  QSslCertificate certificate_;
  QSslKey key_;
  QHostAddress address_;
  QThread* thread_ = nullptr;
  QHash<QObject*, Connection_state> connections_;
  std::atomic<int> open_connections_{0};
};

} // namespace Gavlin_test
