// What the local-service tests share around a case: the project's own
// local-server program started with a request log in a temporary folder,
// the create bodies that log recorded, small files to serve, and the JSON a
// created service answers on "?f=json", each wait bounded by 60 s.
#pragma once

#include "local_server_fixture.h"

#include "qt_api/local_server.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text, not as their UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace gavlin_test {

class Local_service_request_log : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir_.isValid());
    use_test_local_server();
  }
  void TearDown() override { stop_test_local_server(); }

  // Extra program switches follow the request log.
  void start_server(const QString& switches = QString())
  {
    qputenv("GAVLIN_LOCAL_SERVER_FLAGS",
            (QStringLiteral("--request-log=") + log_path() + QLatin1Char(' ') + switches).toLocal8Bit());
    ASSERT_EQ(Gavlin::LocalServer::instance().initializeAndWait(), Gavlin::Running);
  }
  QString log_path() const { return dir_.filePath(QStringLiteral("requests.jsonl")); }

  // An empty file in the temporary folder, by its canonical path.
  QString make_file(const QString& name) const
  {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    return canonical_dir() + QLatin1Char('/') + name;
  }
  QString canonical_dir() const { return QDir(dir_.path()).canonicalPath(); }

  // The bodies of the create requests the program received.
  QStringList create_bodies() const
  {
    QStringList bodies;
    QFile file(log_path());
    if (!file.open(QIODevice::ReadOnly))
      return bodies;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QJsonObject record = QJsonDocument::fromJson(line).object();
      if (record.value(QStringLiteral("path")).toString().endsWith(QLatin1String("/createService")))
        bodies << record.value(QStringLiteral("body")).toString();
    }
    return bodies;
  }

  // How many requests the program received at a path ending in `path_end`.
  int requests_to(const QString& path_end) const
  {
    QFile file(log_path());
    if (!file.open(QIODevice::ReadOnly))
      return 0;
    int count = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (QJsonDocument::fromJson(line).object().value(QStringLiteral("path")).toString().endsWith(path_end))
        ++count;
    return count;
  }

  // A start, waited for or not, that a service's own checks fail at once,
  // reported once and with the expected error.
  static void expect_refused_start(Gavlin::LocalService& service, bool wait, const QString& expected)
  {
    QSignalSpy failed(&service, &Gavlin::LocalService::serviceCreationFailure);
    if (wait)
      EXPECT_EQ(service.startAndWait(), Gavlin::LocalServiceStatus::StartError);
    else
      service.start();
    EXPECT_EQ(service.status(), Gavlin::LocalServiceStatus::StartError);
    EXPECT_EQ(QString::fromUtf8(service.error().what()), expected);
    EXPECT_EQ(failed.count(), 1);
  }

  // The description a created service gives; empty after 60 s without one.
  static QJsonObject description_at(const QString& url) { return answer_at(QUrl(url + QStringLiteral("?f=json"))); }

  // The JSON answer to a GET of url, or to a POST of form when there is
  // one; empty after 60 s without one.
  static QJsonObject answer_at(const QUrl& url, const QUrlQuery* form = nullptr)
  {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    QNetworkReply* reply = nullptr;
    if (form) {
      request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
      reply = manager.post(request, form->toString(QUrl::FullyEncoded).toUtf8());
    } else {
      reply = manager.get(request);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
      loop.exec();
    QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->abort();
    reply->deleteLater();
    return answer;
  }

  QTemporaryDir dir_;
};

} // namespace gavlin_test
