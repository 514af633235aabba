// The download relay: body bytes to the file as they come, one redirect,
// and the judgement whether the transfer delivered the whole file.
#include "qt_api/network_reply.h"

#include "qt_api/identity_manager.h"
#include "qt_api/internal/reply_size_limit.h"
#include "qt_api/internal/request_building.h"
#include "qt_api/internal/ssl_error_hand_off.h"

#include <QFile>
#include <QThread>

namespace Gavlin {

namespace {

// Only these two codes are followed; a 303, 307 or 308 goes to judge_ as a final answer and fails
// there for not being 2xx.
bool is_redirect(int status) { return status == 301 || status == 302; }

// Without an HTTP answer, for example after a failed connection, the attribute is invalid and
// toInt() gives 0, which every 2xx test here rejects.
int status_of(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

} // namespace

// Takes ownership of the reply, which the destructor or close() disposes of. An offset above 0
// marks the transfer as a resumed one.
Network_reply::Network_reply(QNetworkReply* reply, qint64 requested_offset)
    : reply_(reply), requested_offset_(requested_offset)
{
  connect(reply_, &QNetworkReply::finished, this, &Network_reply::finished_reply);
  connect(reply_, &QNetworkReply::readyRead, this, &Network_reply::on_ready_read);
}

Network_reply::~Network_reply()
{
  if (reply_) {
    disconnect(reply_, nullptr, this, nullptr);
    delete reply_;
  }
  if (redirected_reply_) {
    disconnect(redirected_reply_, nullptr, this, nullptr);
    delete redirected_reply_;
  }
  // Deleted after the redirected reply, because a manager is the parent of its replies and would
  // take the reply with it.
  delete redirect_manager_;
  data_stream_.setDevice(nullptr);
}

void Network_reply::request_abort()
{
  // The atomic flag is seen by the next data handler, while the queued call runs in this object's
  // thread and also stops a transfer on which no more data arrives.
  abort_requested_.store(true);
  QMetaObject::invokeMethod(this, &Network_reply::abort_if_requested_, Qt::QueuedConnection);
}

void Network_reply::abort_if_requested_()
{
  // When neither reply is left, the transfer has already ended and no abort signal is sent.
  if (!abort_requested_.load())
    return;
  if (reply_)
    stop_if_abort_requested_();
  else if (redirected_reply_)
    on_redirected_ready_read();
}

bool Network_reply::stop_if_abort_requested_()
{
  if (!abort_requested_.load())
    return false;
  // close() clears reply_ before the signal goes out, so callers that get true must not touch
  // reply_ again.
  close();
  emit abort();
  return true;
}

void Network_reply::set_output_device(QIODevice* device, const QString& absolute_path)
{
  // The device is not deleted here. While none is set, write_available_ reads the bytes and drops
  // them without counting them.
  output_device_ = device;
  data_stream_.setDevice(device);
  output_path_ = absolute_path;
}

void Network_reply::close()
{
  if (reply_) {
    disconnect(reply_, nullptr, this, nullptr);
    reply_->close();
    // Deferred deletion, because close() can run inside a slot that this very reply's signal has
    // called.
    reply_->deleteLater();
    reply_ = nullptr;
  }
  data_stream_.setDevice(nullptr);
}

// Decides, on the first bytes of an answer, what its body is worth.
bool Network_reply::first_data_(QNetworkReply* reply)
{
  // The status is judged once per answer; later chunks reuse the verdict kept in discard_body_.
  if (status_checked_)
    return !discard_body_;
  status_checked_ = true;
  const int status = status_of(reply);
  if (status < 200 || status >= 300) {
    // An error page or a redirect's own body is never part of the file.
    discard_body_ = true;
    if (status == 416)
      restart_needed_ = true;
    return false;
  }
  // With an offset of 1000, a 206 continues behind the existing bytes, while a 200 empties the
  // file first. The redirected reply is exempt, since it writes to a file of its own.
  if (reply == reply_ && requested_offset_ > 0 && status == 200) {
    // The server ignored the range and sends the whole file: start over
    // instead of appending it behind the partial bytes.
    if (auto* file = qobject_cast<QFileDevice*>(output_device_)) {
      file->resize(0);
      file->seek(0);
    }
  }
  return true;
}

void Network_reply::write_available_(QNetworkReply* reply)
{
  // Reading comes before the verdict, so an unwanted body is drained too. An empty body never
  // reaches first_data_.
  const QByteArray bytes = reply->readAll();
  if (bytes.isEmpty() || !first_data_(reply))
    return;
  if (data_stream_.device()) {
    data_stream_.writeRawData(bytes.constData(), bytes.size());
    // Counts this answer's bytes only: a resume at 1000 that receives 500 bytes gives 500, not
    // 1500.
    written_ += bytes.size();
  }
}

void Network_reply::on_ready_read()
{
  if (!reply_ || stop_if_abort_requested_())
    return;
  write_available_(reply_);
}

void Network_reply::on_redirected_ready_read()
{
  if (!redirected_reply_)
    return;
  if (abort_requested_.load()) {
    // Disconnected first, because abort() makes the reply emit finished, which would send
    // download_complete in addition to abort.
    disconnect(redirected_reply_, nullptr, this, nullptr);
    redirected_reply_->abort();
    redirected_reply_->deleteLater();
    redirected_reply_ = nullptr;
    data_stream_.setDevice(nullptr);
    emit abort();
    return;
  }
  write_available_(redirected_reply_);
}

void Network_reply::judge_(QNetworkReply* reply, qint64 written)
{
  http_status_ = status_of(reply);
  const bool ranged = reply == reply_ && requested_offset_ > 0;
  bool ok = reply->error() == QNetworkReply::NoError && http_status_ >= 200 && http_status_ < 300;
  // A resumed transfer accepts only 206 or 200, so a 204, although 2xx, fails here.
  if (ok && ranged && http_status_ != 206 && http_status_ != 200)
    ok = false;
  // Any text returned for the shortfall fails the transfer, even when the status and the error
  // code were good.
  if (ok && !reply_body_shortfall(reply, written).isEmpty())
    ok = false;
  succeeded_ = ok;
  // Repeated from first_data_, which is not called for a 416 that comes without a body.
  if (http_status_ == 416)
    restart_needed_ = true;
}

void Network_reply::finished_reply()
{
  if (!reply_ || stop_if_abort_requested_())
    return;
  // Picks up bytes still buffered when finished arrives; they must be written before the byte
  // count is judged and the reply closed.
  write_available_(reply_);
  const int status = status_of(reply_);
  const QUrl target = reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  if (!is_redirect(status)) {
    judge_(reply_, written_);
    close();
    emit download_complete();
    return;
  }
  // The target may be relative: "/files/b" keeps the scheme and host of the address that answered.
  const QUrl resolved = reply_->url().resolved(target);
  const bool downgrade =
      reply_->url().scheme() == QLatin1String("https") && resolved.scheme() != QLatin1String("https");
  // The raw target is tested, since an empty one resolves to the original address and would look
  // valid.
  if (target.isEmpty() || downgrade) {
    // A redirect without a target, or from https to http, ends the
    // download as failed rather than leaving it waiting.
    http_status_ = status;
    succeeded_ = false;
    close();
    emit download_complete();
    return;
  }
  disconnect(reply_, nullptr, this, nullptr);
  reply_->close();
  reply_->deleteLater();
  reply_ = nullptr;

  redirected_ = true;
  redirect_file_ = std::make_unique<QFile>(redirect_path());
  // Truncated, so that no tail of an earlier, longer answer survives.
  if (!redirect_file_->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    succeeded_ = false;
    emit download_complete();
    return;
  }
  data_stream_.setDevice(redirect_file_.get());
  // Reset for the new answer; otherwise the verdict on the redirect's own body would discard the
  // real file, and its byte count would start wrong.
  status_checked_ = false;
  discard_body_ = false;
  written_ = 0;
  redirect_manager_ = new QNetworkAccessManager;
  route_ssl_errors_to_identity(redirect_manager_);
  redirected_reply_ = redirect_manager_->get(base_request(resolved));
  // Direct connections run the handlers at once in the emitting thread, without a pass through the
  // event queue.
  connect(redirected_reply_, &QNetworkReply::readyRead, this, &Network_reply::on_redirected_ready_read,
          Qt::DirectConnection);
  connect(redirected_reply_, &QNetworkReply::finished, this, &Network_reply::on_redirected_finished_,
          Qt::DirectConnection);
}

// A second 301 or 302 is not followed; judge_ reports it as a failed download.
void Network_reply::on_redirected_finished_()
{
  if (!redirected_reply_)
    return;
  write_available_(redirected_reply_);
  judge_(redirected_reply_, written_);
  data_stream_.setDevice(nullptr);
  if (redirect_file_) {
    // The file is flushed and closed before download_complete, so a listener can open it by path
    // with its content in place.
    redirect_file_->flush();
    redirect_file_->close();
  }
  disconnect(redirected_reply_, nullptr, this, nullptr);
  redirected_reply_->close();
  redirected_reply_->deleteLater();
  redirected_reply_ = nullptr;
  emit download_complete();
}

} // namespace Gavlin
