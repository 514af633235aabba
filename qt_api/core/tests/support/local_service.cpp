// The local test service: request parsing, routing, faults and TLS.
#include "local_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <future>
#include <mutex>

// The certificates are resources of this library (certs/certs.qrc): a
// static library's resources are registered by hand, outside any namespace.
static void register_test_certificates() { Q_INIT_RESOURCE(certs); }

namespace Gavlin_test {

namespace {

// Where the certificates of register_test_certificates() are.
const QString certificate_dir = QStringLiteral(":/gavlin_test_certs/");

// Gives the decoded value of an item, or a null string when the name is absent. When the name
// occurs twice, the first value is returned.
QString decoded_item(const QString& encoded, const QString& name)
{
  // Form bodies encode blanks as "+".
  QString text = encoded;
  // QUrlQuery leaves "+" as it stands, so the swap has to come before decoding. A literal plus
  // sent as %2B survives: "q=a+b%2Bc" becomes "q=a%20b%2Bc" and yields "a b+c".
  text.replace(QLatin1Char('+'), QLatin1String("%20"));
  const QUrlQuery query(text);
  return query.hasQueryItem(name) ? query.queryItemValue(name, QUrl::FullyDecoded) : QString();
}

// The text is for readers of the status line only; a status not listed, such as 204, goes out as
// "204 Status".
QByteArray reason_of(int status)
{
  switch (status) {
  case 200:
    return "OK";
  case 206:
    return "Partial Content";
  case 301:
    return "Moved Permanently";
  case 302:
    return "Found";
  case 400:
    return "Bad Request";
  case 401:
    return "Unauthorized";
  case 403:
    return "Forbidden";
  case 404:
    return "Not Found";
  case 416:
    return "Range Not Satisfiable";
  case 500:
    return "Internal Server Error";
  default:
    return "Status";
  }
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers see no
// separate error.
QByteArray read_file(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString Http_request::query_item(const QString& name) const { return decoded_item(query, name); }
QString Http_request::form_item(const QString& name) const { return decoded_item(QString::fromUtf8(body), name); }

// The query wins over the body. An item present but empty in the query also falls through to the
// form.
QString Http_request::item(const QString& name) const
{
  const QString value = query_item(name);
  return value.isEmpty() ? form_item(name) : value;
}

Http_response Http_response::json(const QByteArray& body, int status)
{
  Http_response r;
  r.status = status;
  r.body = body;
  r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  return r;
}

Http_response Http_response::text(const QByteArray& body, int status)
{
  Http_response r;
  r.status = status;
  r.body = body;
  r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
  return r;
}

Http_response Http_response::redirect(const QString& location, int status)
{
  Http_response r;
  r.status = status;
  r.headers.append(qMakePair(QByteArray("Location"), location.toUtf8()));
  return r;
}

// Appends without replacing, so a name given twice is sent twice. Returning the object itself lets
// calls be chained.
Http_response& Http_response::with_header(const QByteArray& name, const QByteArray& value)
{
  headers.append(qMakePair(name, value));
  return *this;
}

Local_service::Local_service(bool secure, QObject* parent) : QTcpServer(parent), secure_(secure)
{
  use_certificate(Certificate::local);
}

Local_service::~Local_service() { stop(); }

// Takes effect for connections accepted afterwards: incomingConnection copies the pair into each
// socket, and the lock keeps it from seeing a new certificate with an old key.
void Local_service::use_certificate(Certificate certificate)
{
  register_test_certificates();
  const QString base =
      certificate_dir + (certificate == Certificate::local ? QStringLiteral("localhost") : QStringLiteral("other"));
  std::lock_guard<std::mutex> lock(mutex_);
  certificate_ = QSslCertificate(read_file(base + QStringLiteral(".crt")));
  key_ = QSslKey(read_file(base + QStringLiteral(".key")), QSsl::Rsa);
}

// Changes the default for the whole process, so call it before the code under test makes its
// connections. The existing authorities are kept, and only the localhost certificate is added to
// them.
void Local_service::trust_test_certificate()
{
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  QList<QSslCertificate> authorities = config.caCertificates();
  register_test_certificates();
  authorities.append(QSslCertificate(read_file(certificate_dir + QStringLiteral("localhost.crt"))));
  config.setCaCertificates(authorities);
  QSslConfiguration::setDefaultConfiguration(config);
}

bool Local_service::start(const QHostAddress& address)
{
  address_ = address;
  // Port 0 lets the system pick a free port; base_url() asks for the number, so it is meaningful
  // only after a successful start.
  return listen(address, 0);
}

// The service must have no parent, since Qt refuses to move an object that has one. Listening is
// queued to the new thread so that the server's socket belongs there. The lambda may capture
// locals by reference because this call blocks until the result is set.
bool Local_service::start_on_own_thread(const QHostAddress& address)
{
  thread_ = new QThread;
  thread_->start();
  moveToThread(thread_);
  // A promise, not a plain flag: the blocking call synchronises inside Qt,
  // where ThreadSanitizer cannot see it.
  std::promise<bool> started;
  QMetaObject::invokeMethod(
      this, [&] { started.set_value(start(address)); }, Qt::QueuedConnection);
  return started.get_future().get();
}

// Also run by the destructor, so a second call must do no harm: thread_ is null by then and shut()
// finds nothing left. While the service has its own thread, call this from another one, or the
// wait would block the very loop that has to run the queued step.
void Local_service::stop()
{
  auto shut = [this] {
    close();
    // Walks a copy of the keys, because deleting an open socket emits disconnected, whose handler
    // removes the entry from connections_.
    for (QObject* socket : connections_.keys())
      delete socket;
    connections_.clear();
    open_connections_ = 0;
  };
  if (!thread_) {
    shut();
    return;
  }
  QThread* caller = QThread::currentThread();
  std::promise<void> stopped;
  QMetaObject::invokeMethod(
      this,
      [&] {
        shut();
        // Only the thread an object lives in may move it away, so this happens here, before the
        // promise releases the caller and the thread ends.
        moveToThread(caller);
        stopped.set_value();
      },
      Qt::QueuedConnection);
  stopped.get_future().wait();
  thread_->quit();
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
}

QString Local_service::base_url() const
{
  return QStringLiteral("%1://%2:%3")
      .arg(secure_ ? QStringLiteral("https") : QStringLiteral("http"), address_.toString())
      .arg(serverPort());
}

void Local_service::route(const QString& path, Route handler)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Prepending makes the newest route the first that answer_ meets, so a test can override an
  // earlier one for the same path.
  routes_.prepend({path, std::move(handler)});
}

void Local_service::route(const QString& path, const Http_response& fixed)
{
  route(path, [fixed](const Http_request&) { return fixed; });
}

QList<Http_request> Local_service::log() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

QList<Http_request> Local_service::log_of(const QString& path) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  QList<Http_request> matching;
  for (const Http_request& r : log_)
    if (r.path == path)
      matching.append(r);
  return matching;
}

void Local_service::clear_log()
{
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

void Local_service::incomingConnection(qintptr descriptor)
{
  QTcpSocket* socket;
  if (secure_) {
    auto* ssl = new QSslSocket(this);
    if (!ssl->setSocketDescriptor(descriptor)) {
      delete ssl;
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ssl->setLocalCertificate(certificate_);
      ssl->setPrivateKey(key_);
    }
    ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
    ssl->startServerEncryption();
    socket = ssl;
  } else {
    socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
  }
  // connections_ has no lock because it is used on the service's thread; the atomic count beside
  // it is what other threads read.
  connections_.insert(socket, Connection_state());
  open_connections_ = connections_.size();
  connect(socket, &QTcpSocket::readyRead, this, &Local_service::on_ready_read_);
  connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
    connections_.remove(socket);
    open_connections_ = connections_.size();
    // Deletion is deferred because the signal can come from inside a call on this socket, such as
    // abort() in on_ready_read_.
    socket->deleteLater();
  });
}

// Logs the request before looking for a route, so unmatched requests and those answered with a
// fault appear in the log too.
Http_response Local_service::answer_(const Http_request& request)
{
  Route handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.append(request);
    for (const auto& r : routes_) {
      const QString& path = r.first;
      const bool match =
          path.endsWith(QLatin1Char('*')) ? request.path.startsWith(path.left(path.size() - 1)) : request.path == path;
      if (match) {
        handler = r.second;
        break;
      }
    }
  }
  if (!handler)
    return Http_response::text("not found", 404);
  // Runs on a copy with the mutex released, so a handler may itself call route() or log(), which
  // take the same non-recursive mutex.
  return handler(request);
}

// Data arrives in arbitrary pieces, so each connection collects it in its buffer. The loop then
// answers every complete request there and leaves a partial one for the next signal.
void Local_service::on_ready_read_()
{
  auto* socket = qobject_cast<QTcpSocket*>(sender());
  if (!socket || !connections_.contains(socket))
    return;
  QByteArray& buffer = connections_[socket].buffer;
  buffer += socket->readAll();
  for (;;) {
    const int header_end = buffer.indexOf("\r\n\r\n");
    if (header_end < 0)
      return;
    const QList<QByteArray> lines = buffer.left(header_end).split('\n');
    Http_request request;
    request.secure = secure_;
    request.port = serverPort();
    // For "GET /a%20b?x=1 HTTP/1.1" the method is "GET", raw_path "/a%20b", path "/a b" and query
    // "x=1".
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QByteArray target = first.value(1);
    const int q = target.indexOf('?');
    request.raw_path = q < 0 ? target : target.left(q);
    request.path = QUrl::fromPercentEncoding(request.raw_path);
    request.query = q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
    for (int i = 1; i < lines.size(); ++i) {
      const int colon = lines[i].indexOf(':');
      if (colon > 0)
        request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or non-numeric length counts as 0, meaning no body.
    const int length = request.headers.value("content-length", "0").toInt();
    // The 4 is the blank-line separator: with header_end 50 and length 10, 64 bytes are needed.
    // Until then nothing is removed, and the headers are parsed afresh next time.
    if (buffer.size() < header_end + 4 + length)
      return;
    request.body = buffer.mid(header_end + 4, length);
    buffer.remove(0, header_end + 4 + length);

    const Http_response response = answer_(request);
    // The request is already consumed, so the connection stays open and later requests on it are
    // still handled.
    if (response.fault == Http_response::Fault::no_answer)
      continue;
    if (response.fault == Http_response::Fault::reset) {
      socket->abort();
      // The loop must end here: abort() emits disconnected, and its handler removes the entry that
      // buffer refers to.
      return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason_of(response.status) + "\r\n";
    for (const auto& h : response.headers)
      out += h.first + ": " + h.second + "\r\n";
    if (response.fault == Http_response::Fault::unending) {
      socket->write(out + "\r\n" + response.body);
      return;
    }
    if (response.fault == Http_response::Fault::close_delimited) {
      socket->write(out + "Connection: close\r\n\r\n" + response.body);
      socket->flush();
      // Closes only after pending bytes are written, so the client gets the whole body before the
      // end that delimits it.
      socket->disconnectFromHost();
      return;
    }
    const bool truncated = response.fault == Http_response::Fault::truncated;
    // A truncated answer promises 100 bytes more than it sends: a 5-byte body is announced as 105,
    // then the connection closes.
    out += "Content-Length: " + QByteArray::number(response.body.size() + (truncated ? 100 : 0)) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    out += response.body;
    if (response.delay_ms > 0) {
      // With the socket as context, the timer's call is dropped if the socket is deleted first.
      QTimer::singleShot(response.delay_ms, socket, [socket, out] { socket->write(out); });
      continue;
    }
    socket->write(out);
    if (truncated) {
      socket->flush();
      socket->disconnectFromHost();
      return;
    }
  }
}

} // namespace Gavlin_test
