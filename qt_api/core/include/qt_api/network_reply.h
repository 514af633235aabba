// Streams the body of one download into a file as it arrives, can be told
// to stop from another thread, and follows one same-origin or upgrading
// redirect by itself. It records how the transfer ended, so that the
// downloader renames a file only after a complete, successful answer.
#pragma once

#include <QDataStream>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

namespace Gavlin {

class Network_reply : public QObject {
  Q_OBJECT

public:
  // The offset the request asked for with a Range header (-1: none).
  explicit Network_reply(QNetworkReply* reply, qint64 requested_offset = -1);
  ~Network_reply() override;

  void set_output_device(QIODevice* device, const QString& absolute_path);
  // Safe from any thread: the flag is tested at the next arrival of data,
  // and a check is queued to the relay's thread so that a silent server
  // cannot keep the download waiting.
  void request_abort();
  void close();

  // Outcome, valid after download_complete.
  bool succeeded() const { return succeeded_; }
  int http_status() const { return http_status_; }
  // The server ignored the Range header (200) or refused it (416): the
  // file must be fetched again from byte 0.
  bool restart_needed() const { return restart_needed_; }
  QString redirect_path() const { return output_path_ + QStringLiteral(".redirect"); }
  bool redirected() const { return redirected_; }

signals:
  void network_reply(QNetworkReply* resolved_url);
  void ready_read(QByteArray* bytes);
  void finished_read();
  void download_complete();
  void abort();

public slots:
  void finished_reply();
  void on_ready_read();
  void on_redirected_ready_read();

private:
  void abort_if_requested_();
  bool stop_if_abort_requested_();
  bool first_data_(QNetworkReply* reply);
  void write_available_(QNetworkReply* reply);
  void judge_(QNetworkReply* reply, qint64 written);
  void on_redirected_finished_();

  std::atomic<bool> abort_requested_{false};
  QNetworkReply* reply_;
  QNetworkReply* redirected_reply_ = nullptr;
  QDataStream data_stream_;
  QString output_path_;
  QIODevice* output_device_ = nullptr;
  std::unique_ptr<QFile> redirect_file_;
  QNetworkAccessManager* redirect_manager_ = nullptr;
  const qint64 requested_offset_;
  bool status_checked_ = false;
  bool discard_body_ = false;
  qint64 written_ = 0;
  bool succeeded_ = false;
  int http_status_ = 0;
  bool restart_needed_ = false;
  bool redirected_ = false;
};

} // namespace Gavlin
