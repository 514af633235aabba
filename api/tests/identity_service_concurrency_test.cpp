// The identity manager from QML against a real secured service over HTTPS:
// a task's request refused for its credentials, the QML handler asked and
// answering, the wait bounded by the challenge time-out, and certificates
// the application does not trust refused unless QML says to ignore them.
// The task fetches on a worker thread and the service runs on its own.
#include "declaring_test.h"
#include "network_test_support.h"

#include <TorvikRuntimeLib/Core/qml_identity_manager.h>
#include <TorvikRuntimeLib/Tasks/qml_service_info_task.h>

#include <qt_api/identity_manager.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSslConfiguration>

using namespace Quenfel_test;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

namespace {

class Quenfel_identity_service_concurrency : public Declaring_test {
protected:
  void SetUp() override
  {
    Declaring_test::SetUp();
    Gavlin::IdentityManager::removeAllCredentials();
    ASSERT_TRUE(https_.start_on_own_thread());
    // Grants the token "good" for u / p+& and serves only that token.
    Gavlin_test::add_secured_server(https_, https_.url(QStringLiteral("/svc/tokens/generateToken")));
    service_ = https_.url(QStringLiteral("/svc/rest/services/A/MapServer"));
  }
  void TearDown() override
  {
    manager()->setChallengeTimeoutSeconds(timeout_);
    manager()->setIgnoreSslErrors(false);
    Gavlin::IdentityManager::removeAllCredentials();
    https_.stop();
    Declaring_test::TearDown();
  }

  QmlIdentityManager* manager()
  {
    std::unique_ptr<QObject> holder(create(*engine_, imports_ + QStringLiteral("QtObject { property var m: "
                                                                               "TorvikRuntime.identityManager }")));
    return holder ? qobject_cast<QmlIdentityManager*>(holder->property("m").value<QObject*>()) : nullptr;
  }

  // Runs a statement in a QML document that imports the module.
  void runQml(const char* statement)
  {
    std::unique_ptr<QObject> done(create(
        *engine_, imports_ + QStringLiteral("QtObject { Component.onCompleted: %1 }").arg(QLatin1String(statement))));
    EXPECT_TRUE(done);
  }

  // A task on the secured service whose credentials hold `password`, and
  // (when `answer` is not null) a QML handler of the challenge that records
  // each question and writes u / `answer`; an empty answer leaves the
  // question unanswered.
  std::unique_ptr<QObject> declareScene(const QString& password, const char* answer)
  {
    QString handler;
    if (answer)
      handler = QStringLiteral(R"(
  property Connections handler: Connections {
    target: TorvikRuntime.identityManager
    function onUserCredentialsRequired(url, credentials) {
      root.asked.push(url.toString())
      root.sameUserName = credentials.userName === "u"
      if (root.answer.length > 0) {
        credentials.userName = "u"
        credentials.password = root.answer
      }
    }
    function onOAuthCodeRequired(url) {}
  })");
    const QString qml = imports_ + QStringLiteral(R"(
QtObject {
  id: root
  property var asked: []
  property bool sameUserName: false
  property string answer: "%1"
  property UserCredentials credentials: UserCredentials { userName: "u"; password: "%2" }
  property ServiceInfoTask task: ServiceInfoTask { url: "%3"; credentials: root.credentials }
%4
})")
                                       .arg(QLatin1String(answer ? answer : ""), password, service_, handler);
    QString errors;
    std::unique_ptr<QObject> scene(create(*engine_, qml, &errors));
    EXPECT_TRUE(scene) << errors.toStdString();
    return scene;
  }

  static QmlServiceInfoTask* taskOf(QObject* scene)
  {
    return qobject_cast<QmlServiceInfoTask*>(scene->property("task").value<QObject*>());
  }

  // Runs the map description fetch to its end; the time it took in *elapsed.
  bool fetch(QmlServiceInfoTask* task, qint64* elapsed = nullptr, int wait_ms = 20000)
  {
    QSignalSpy done(task, &QmlServiceInfoTask::mapServiceInfoStatusChanged);
    QElapsedTimer clock;
    clock.start();
    task->fetchMapServiceInfo();
    const bool ended = done.wait(wait_ms);
    if (elapsed)
      *elapsed = clock.elapsed();
    return ended;
  }

  Local_service https_{true};
  QString service_;
  const int timeout_ = Gavlin::IdentityManager::challengeTimeoutSeconds();
};

TEST_F(Quenfel_identity_service_concurrency, a_qml_answer_retries_the_refused_request_and_it_succeeds)
{
  std::unique_ptr<QObject> scene = declareScene(QStringLiteral("wrong"), "p+&");
  ASSERT_TRUE(scene);
  QmlServiceInfoTask* task = taskOf(scene.get());
  ASSERT_TRUE(task);
  ASSERT_TRUE(fetch(task));
  EXPECT_EQ(task->mapServiceInfoStatus(), QmlEnums::MapServiceInfoStatusCompleted)
      << eval(task, "mapServiceInfoError.message").toString().toStdString();

  const QStringList asked = scene->property("asked").toStringList();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith(https_.url(QStringLiteral("/svc/rest/services/A/MapServer"))))
      << asked[0].toStdString();
  EXPECT_TRUE(scene->property("sameUserName").toBool()); // the handler saw the task's own credentials
  // The answer went into the credentials the task was given.
  EXPECT_EQ(eval(scene.get(), "credentials.password").toString(), "p+&");
  EXPECT_EQ(https_.count(QStringLiteral("/svc/tokens/generateToken")), 2);
  const QList<Http_request> served = https_.log_of(QStringLiteral("/svc/rest/services/A/MapServer"));
  ASSERT_FALSE(served.isEmpty());
  EXPECT_EQ(served.last().item(QStringLiteral("token")), "good");
  EXPECT_TRUE(served.last().secure);
}

TEST_F(Quenfel_identity_service_concurrency, an_unanswered_question_waits_for_the_challenge_timeout)
{
  std::unique_ptr<QObject> scene = declareScene(QStringLiteral("wrong"), "");
  ASSERT_TRUE(scene);
  runQml("TorvikRuntime.identityManager.challengeTimeoutSeconds = 2");
  ASSERT_EQ(Gavlin::IdentityManager::challengeTimeoutSeconds(), 2);
  QmlServiceInfoTask* task = taskOf(scene.get());
  qint64 elapsed = 0;
  ASSERT_TRUE(fetch(task, &elapsed));
  EXPECT_EQ(scene->property("asked").toStringList().size(), 1);
  EXPECT_EQ(task->mapServiceInfoStatus(), QmlEnums::MapServiceInfoStatusErrored);
  EXPECT_EQ(eval(task, "mapServiceInfoError.message").toString(), "Timeout occured");
  EXPECT_GE(elapsed, 1900);
  EXPECT_LT(elapsed, 15000);
  // Nothing went to the services with a token while it waited.
  EXPECT_EQ(https_.count(QStringLiteral("/svc/tokens/generateToken")), 1);
}

TEST_F(Quenfel_identity_service_concurrency, without_a_handler_a_refused_request_fails_at_once)
{
  manager()->setChallengeTimeoutSeconds(60);
  struct Case {
    const char* name;
    bool handlerComesAndGoes;
  };
  for (const Case& c : {Case{"never a handler", false}, Case{"a handler that has gone", true}}) {
    SCOPED_TRACE(c.name);
    if (c.handlerComesAndGoes) {
      std::unique_ptr<QObject> gone = declareScene(QStringLiteral("wrong"), "p+&");
      ASSERT_TRUE(Gavlin::IdentityManager::isUserCredentialsRequiredConnected());
      ASSERT_TRUE(Gavlin::IdentityManager::isOAuthCodeRequiredConnected());
    }
    EXPECT_FALSE(Gavlin::IdentityManager::isUserCredentialsRequiredConnected());
    EXPECT_FALSE(Gavlin::IdentityManager::isOAuthCodeRequiredConnected());
    std::unique_ptr<QObject> scene = declareScene(QStringLiteral("wrong"), nullptr);
    ASSERT_TRUE(scene);
    QmlServiceInfoTask* task = taskOf(scene.get());
    qint64 elapsed = 0;
    ASSERT_TRUE(fetch(task, &elapsed, 30000));
    EXPECT_EQ(task->mapServiceInfoStatus(), QmlEnums::MapServiceInfoStatusErrored);
    EXPECT_TRUE(eval(task, "mapServiceInfoError.details").toString().contains("Invalid username or password."))
        << eval(task, "mapServiceInfoError.message").toString().toStdString();
    EXPECT_LT(elapsed, 10000);
  }
}

// The test certificate is trusted process-wide by the test main; here the
// application trusts nothing of its own, so the service's certificate is
// just self-signed.
class Quenfel_ssl_errors_concurrency : public Quenfel_identity_service_concurrency {
protected:
  void SetUp() override
  {
    trusted_ = QSslConfiguration::defaultConfiguration();
    QSslConfiguration plain = trusted_;
    plain.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(plain);
    Quenfel_identity_service_concurrency::SetUp();
    https_.route(QStringLiteral("/open/MapServer"), Http_response::json(R"({"mapName":"Open","layers":[]})"));
  }
  void TearDown() override
  {
    Quenfel_identity_service_concurrency::TearDown();
    QSslConfiguration::setDefaultConfiguration(trusted_);
  }

  std::unique_ptr<QObject> declareOpenTask(const QString& query)
  {
    QString errors;
    std::unique_ptr<QObject> task(create(*engine_,
                                         imports_ + QStringLiteral("ServiceInfoTask { url: \"%1\" }")
                                                        .arg(https_.url(QStringLiteral("/open/MapServer")) + query),
                                         &errors));
    EXPECT_TRUE(task) << errors.toStdString();
    return task;
  }

  QSslConfiguration trusted_;
};

TEST_F(Quenfel_ssl_errors_concurrency, an_untrusted_certificate_fails_the_request_by_default)
{
  EXPECT_FALSE(manager()->ignoreSslErrors());
  std::unique_ptr<QObject> made = declareOpenTask(QString());
  auto* task = qobject_cast<QmlServiceInfoTask*>(made.get());
  ASSERT_TRUE(task);
  QSignalSpy ssl(Gavlin::IdentityManager::instance(), &Gavlin::IdentityManager::sslErrors);
  Log_capture log;
  ASSERT_TRUE(fetch(task));
  EXPECT_EQ(task->mapServiceInfoStatus(), QmlEnums::MapServiceInfoStatusErrored);
  EXPECT_GE(ssl.count(), 1);
  EXPECT_EQ(https_.count(QStringLiteral("/open/MapServer")), 0); // no request went over the connection
  EXPECT_EQ(log.count(QStringLiteral("Ignoring SSL error")), 0);
}

TEST_F(Quenfel_ssl_errors_concurrency, set_from_qml_each_ignore_is_logged_with_the_url_redacted)
{
  std::unique_ptr<QObject> made = declareOpenTask(QStringLiteral("?token=secret-token&f=json"));
  auto* task = qobject_cast<QmlServiceInfoTask*>(made.get());
  ASSERT_TRUE(task);
  runQml("TorvikRuntime.identityManager.ignoreSslErrors = true");
  ASSERT_TRUE(manager()->ignoreSslErrors());

  QSignalSpy ssl(Gavlin::IdentityManager::instance(), &Gavlin::IdentityManager::sslErrors);
  Log_capture log;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(fetch(task));
    EXPECT_EQ(task->mapServiceInfoStatus(), QmlEnums::MapServiceInfoStatusCompleted)
        << eval(task, "mapServiceInfoError.message").toString().toStdString();
    EXPECT_EQ(eval(task, "mapServiceInfo.mapName").toString(), "Open");
  }
  EXPECT_EQ(https_.count(QStringLiteral("/open/MapServer")), 2);
  // Every fetch has a manager and a connection of its own: each one is
  // asked about the certificate, and each ignore leaves a line.
  ASSERT_GE(ssl.count(), 2);
  const QStringList lines = log.messages().filter(QStringLiteral("Ignoring SSL error"));
  EXPECT_EQ(lines.size(), ssl.count()) << lines.join('\n').toStdString();
  for (const QString& line : lines) {
    EXPECT_TRUE(line.contains(https_.url(QStringLiteral("/open/MapServer")))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("secret-token"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("self-signed"), Qt::CaseInsensitive)) << line.toStdString();
  }

  // Turned off again, the same service is refused.
  manager()->setIgnoreSslErrors(false);
  ASSERT_TRUE(fetch(task));
  EXPECT_EQ(task->mapServiceInfoStatus(), QmlEnums::MapServiceInfoStatusErrored);
  EXPECT_EQ(https_.count(QStringLiteral("/open/MapServer")), 2);
}

} // namespace
