// An access manager whose every reply is one canned answer: a status, a
// body and the Content-Length it announces. It shows readers what the
// network stack can hand them and a real exchange cannot be made to give
// on demand, such as a reply that finishes without an error although its
// connection closed before the announced length arrived.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace Gavlin_test {

struct Canned_answer {
  int status = 200;
  QByteArray body;
  qint64 announced_length = -1; // no Content-Length header below 0
};

class Canned_reply : public QNetworkReply {
public:
  Canned_reply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, const Canned_answer& answer,
               QObject* parent)
      : QNetworkReply(parent), body_(answer.body)
  {
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, answer.status);
    if (answer.announced_length >= 0)
      setHeader(QNetworkRequest::ContentLengthHeader, answer.announced_length);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // Delivered from the event loop, as the network stack does.
    QTimer::singleShot(0, this, [this] {
      emit metaDataChanged();
      if (!body_.isEmpty())
        emit readyRead();
      setFinished(true);
      emit finished();
    });
  }

  void abort() override {}
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return body_.size() - offset_ + QNetworkReply::bytesAvailable(); }

protected:
  qint64 readData(char* data, qint64 maximum) override
  {
    const qint64 count = std::min<qint64>(maximum, body_.size() - offset_);
    if (count <= 0)
      return offset_ < body_.size() ? 0 : -1;
    std::memcpy(data, body_.constData() + offset_, static_cast<size_t>(count));
    offset_ += count;
    return count;
  }

private:
  QByteArray body_;
  qint64 offset_ = 0;
};

class Canned_access_manager : public QNetworkAccessManager {
public:
  explicit Canned_access_manager(const Canned_answer& answer) : answer_(answer) {}

protected:
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override
  {
    return new Canned_reply(operation, request, answer_, this);
  }

private:
  Canned_answer answer_;
};

} // namespace Gavlin_test
