// The portal and the request base from QML over the local https portal:
// the sign-in's signals and their order, setters that notify only on a
// change, the restored sign-in state, SSL errors that stop a sign-in, the
// request states of an operation, and the response file's paths.
#include "portal_wrapper_fixture.h"

#include <TorvikRuntimeLib/Portal/qml_portal_downloads.h>
#include <TorvikRuntimeLib/Portal/qml_portal_task.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Quenfel_test;
using Gavlin_test::Http_response;

namespace {

// The names of the signals a portal wrapper emits, in order.
// The connections go with the record (their context).
struct Portal_signals {
  // Connects one slot per signal to a single record, so names keeps them in the order the portal
  // emitted them. The slots hold this, so the record has to stay where it was built; the tests
  // keep it as a local variable.
  explicit Portal_signals(QmlPortal* portal)
  {
    // A factory for slots: each call returns a lambda that holds only the pointer to its name.
    // String literals live as long as the program, so the pointer stays valid after the
    // constructor returns.
    const auto note = [this](const char* name) { return [this, name] { names.append(QLatin1String(name)); }; };
    QObject::connect(portal, &QmlPortal::signInComplete, &context, note("signInComplete"));
    QObject::connect(portal, &QmlPortal::currentVersionChanged, &context, note("currentVersionChanged"));
    QObject::connect(portal, &QmlPortal::credentialsChanged, &context, note("credentialsChanged"));
    QObject::connect(portal, &QmlPortal::expiresChanged, &context, note("expiresChanged"));
    QObject::connect(portal, &QmlPortal::infoChanged, &context, note("infoChanged"));
    QObject::connect(portal, &QmlPortal::tokenChanged, &context, note("tokenChanged"));
    QObject::connect(portal, &QmlPortal::urlChanged, &context, note("urlChanged"));
    QObject::connect(portal, &QmlPortal::userChanged, &context, note("userChanged"));
    QObject::connect(portal, &QmlPortal::signedInChanged, &context, note("signedInChanged"));
    // Connected apart from the others because its argument is wanted too. A null error leaves code
    // at 0, the same value it has before any error came.
    QObject::connect(portal, &QmlPortal::signInError, &context, [this](QmlServiceError* error) {
      names.append(QStringLiteral("signInError"));
      code = error ? error->code() : 0;
    });
  }
  QObject context;
  QStringList names;
  int code = 0;
};

using Quenfel_portal = Portal_wrapper_test;

// signedInChanged is the last signal of the sequence, so waiting for it means the list is
// complete. The record was connected before the spy and Qt calls slots in connection order, so the
// name is noted before the wait ends.
TEST_F(Quenfel_portal, a_sign_in_announces_what_it_read_after_its_completion)
{
  auto portal = declare_portal();
  Portal_signals seen(portal.get());
  portal->signIn();
  // The spy is made after signIn() has returned and counts only what the event loop delivers from
  // then on. A sign-in that finished inside the call would run into the timeout here.
  ASSERT_TRUE(QSignalSpy(portal.get(), &QmlPortal::signedInChanged).wait(60000));

  // urlChanged and credentialsChanged are missing because a sign-in uses the URL and the
  // credentials but does not change them. Both were set by the declaration, before the record was
  // connected.
  EXPECT_EQ(seen.names, (QStringList{"signInComplete", "currentVersionChanged", "expiresChanged", "infoChanged",
                                     "tokenChanged", "userChanged", "signedInChanged"}));
  EXPECT_TRUE(portal->signedIn());
  EXPECT_EQ(portal->currentVersion(), QStringLiteral("10.26"));
  EXPECT_EQ(portal->token(), QLatin1String(token));
  // Compared as milliseconds since the epoch, the form in which the token route sends it, so a
  // different time zone setting of the two QDateTime values does not matter.
  EXPECT_EQ(portal->expires().toMSecsSinceEpoch(), expiry.toMSecsSinceEpoch());
  EXPECT_EQ(eval(portal.get(), "user.fullName").toString(), QStringLiteral("Ann Example"));
  EXPECT_EQ(eval(portal.get(), "portalInfo.name").toString(), QStringLiteral("Local"));
  // 1099511627776 is 2 to the power of 40, too large for a 32-bit integer. Comparing the text also
  // shows that the number reaches the script with every digit and without an exponent.
  EXPECT_EQ(eval(portal.get(), "portalInfo.storageQuota").toString(), QStringLiteral("1099511627776"));
  EXPECT_TRUE(eval(portal.get(), "portalInfo !== portalInfo").toBool()) << "a new object per read";
  EXPECT_TRUE(eval(portal.get(), "JSON.stringify(portalInfo.json) === JSON.stringify(portalInfo.json)").toBool());
  EXPECT_TRUE(log_->contains(QStringLiteral("void QmlPortal::onSignInComplete()")));

  // A fresh spy starts at 0, so the one signal counted is that of signOut(). There is no wait: the
  // signal has to come during the call.
  QSignalSpy signedIn(portal.get(), &QmlPortal::signedInChanged);
  eval(portal.get(), "signOut()");
  EXPECT_EQ(signedIn.count(), 1);
  EXPECT_FALSE(portal->signedIn());
}

TEST_F(Quenfel_portal, sign_in_failures_reach_qml_only_as_sign_in_errors)
{
  // arrange changes the service after the normal routes are set. code is the error code expected
  // from the service; -1 means that the case has none to compare.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int code;
  };
  const std::vector<Case> cases{
      {"the token service refuses",
       [this] {
         // Replaces just the token route; the root and information routes before it still answer
         // normally. The refusal is in the JSON body, and its code 400 is what has to reach QML.
         service.route(QStringLiteral("/sharing/rest/generateToken"),
                       Http_response::json(R"({"error":{"code":400,"message":"Invalid username or password."}})"));
       },
       400},
      {"a certificate for another name",
       [this] { service.use_certificate(Gavlin_test::Local_service::Certificate::other_name); }, -1},
  };
  // The certificate case has to stay last: route_sign_in() puts the routes back at the start of
  // each round, but nothing puts the certificate back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    route_sign_in();
    c.arrange();
    auto portal = declare_portal();
    Portal_signals seen(portal.get());
    // The wrappers' general error signal, watched beside signInError to show that a refused
    // sign-in is not reported a second time there.
    QSignalSpy errors(portal.get(), &QmlObject::error);
    portal->signIn();
    ASSERT_TRUE(QSignalSpy(portal.get(), &QmlPortal::signInError).wait(60000));
    EXPECT_EQ(seen.names, QStringList{"signInError"});
    // A failed TLS handshake happens before the service can answer, so there is no service code to
    // compare and the case with -1 skips this check.
    if (c.code > 0) {
      EXPECT_EQ(seen.code, c.code);
    }
    EXPECT_FALSE(portal->signedIn());
    EXPECT_EQ(errors.count(), 0) << "no wrapper error";
  }
  // One capture runs through both rounds, so these lines are looked for after the loop: the SSL
  // handler's line belongs to the certificate case.
  EXPECT_TRUE(log_->contains(QStringLiteral("void QmlPortal::onSslError(QNetworkReply*, QList<QSslError>)")));
  EXPECT_TRUE(log_->contains(QStringLiteral("void QmlPortal::onSignInError(const Gavlin::ServiceError&)")));
}

// An error a handler keeps in a script stays the script's: a later failed
// sign-in freed the earlier error, and the script then held null.
TEST_F(Quenfel_portal, sign_in_errors_a_script_keeps_outlive_later_ones)
{
  // Set once and left in place, so both attempts below fail in the same way.
  service.route(QStringLiteral("/sharing/rest/generateToken"),
                Http_response::json(R"({"error":{"code":400,"message":"Invalid username or password."}})"));
  // The handler pushes the error object itself, not a copy of its text, so the array holds
  // references that must still work after the signal has returned.
  auto portal =
      declare<QmlPortal>(QStringLiteral("Portal { url: '%1'; property var kept: []; onSignInError: kept.push(error); "
                                        "credentials: UserCredentials { userName: 'ann'; password: '%2' } }")
                             .arg(service.base_url(), QLatin1String(password)));
  QSignalSpy failed(portal.get(), &QmlPortal::signInError);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    portal->signIn();
    // The spy counts over both attempts: 1 after the first, 2 after the second. Looking at the
    // count first covers a signal that came before the wait began, which wait() would not see.
    ASSERT_TRUE(failed.count() == attempt || failed.wait(60000)) << "attempt " << attempt;
  }
  ASSERT_EQ(eval(portal.get(), "kept.length").toInt(), 2);
  // kept[0] is the entry that matters: it is read after the second failure has created an error of
  // its own.
  for (const char* script : {"kept[0].message", "kept[1].message"})
    EXPECT_EQ(eval(portal.get(), script).toString(), QStringLiteral("Invalid username or password.")) << script;
  EXPECT_EQ(eval(portal.get(), "kept[0].code").toInt(), 400);

  // Dropped by the script, an error is the engine's to collect.
  eval(portal.get(), "kept = []");
  // The collector does not delete a QObject on the spot but posts a deferred delete. The next line
  // delivers it, since the test does not go back to the event loop here.
  engine_->collectGarbage();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // findChildren searches the whole tree below the portal, so an empty list means that neither of
  // the two errors is still held there.
  EXPECT_TRUE(portal->findChildren<QmlServiceError*>().isEmpty());
}

TEST_F(Quenfel_portal, setters_notify_a_change_and_credentials_every_write)
{
  // Without credentials of its own: the expiry read is then the one written
  // (with credentials the portal reads theirs).
  auto portal = declare<QmlPortal>(QStringLiteral("Portal {}"));
  Portal_signals seen(portal.get());
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
  portal->setUrl(QUrl(service.base_url()));
  portal->setUrl(QUrl(service.base_url()));
  // removeOne takes out one entry only. Had the second setUrl() signalled too, one urlChanged
  // would be left over and the comparison below would fail.
  seen.names.removeOne(QStringLiteral("urlChanged"));
  portal->setToken(QStringLiteral("T2"));
  portal->setToken(QStringLiteral("T2"));
  portal->setExpires(when);
  portal->setExpires(when);
  EXPECT_EQ(seen.names, (QStringList{"tokenChanged", "expiresChanged"}));

  auto withAccount = declare_portal();
  Portal_signals accountSignals(withAccount.get());
  // Each assignment writes back the very object just read. Two writes of an unchanged value still
  // give two signals, unlike the URL, token and expiry above.
  eval(withAccount.get(), "credentials = credentials; credentials = credentials");
  EXPECT_EQ(accountSignals.names, (QStringList{"credentialsChanged", "credentialsChanged"}));
  EXPECT_EQ(eval(withAccount.get(), "credentials.userName").toString(), QStringLiteral("ann"));
  EXPECT_TRUE(log_->contains(QStringLiteral("QmlUserCredentials* QmlPortal::credentials()")));
  EXPECT_TRUE(log_->contains(QStringLiteral("void QmlPortal::setCredentials(QmlUserCredentials*)")));
}

// The saved state holds the token, so that a session can be restored; the
// restore announces everything, also when nothing changed.
TEST_F(Quenfel_portal, restoring_the_state_announces_all_eight_and_keeps_the_token)
{
  auto signedIn = signed_in_portal();
  const QVariantMap state = signedIn->json();
  ASSERT_FALSE(state.isEmpty());

  // Declared without URL or credentials, so whatever it holds afterwards came from the saved
  // state.
  auto restored = declare<QmlPortal>(QStringLiteral("Portal {}"));
  // signInComplete is not in the list: a restore sets the values without running a sign-in.
  const QStringList all{"currentVersionChanged", "credentialsChanged", "expiresChanged", "infoChanged",
                        "tokenChanged",          "urlChanged",         "userChanged",    "signedInChanged"};
  // The second round writes the same state over itself. No value differs, yet the same eight
  // signals are expected in the same order.
  for (int round = 0; round < 2; ++round) {
    // A new record for each round; the first one's connections end with it, so the names of the
    // two rounds do not mix.
    Portal_signals seen(restored.get());
    restored->setJson(state);
    EXPECT_EQ(seen.names, all) << "round " << round;
  }
  EXPECT_EQ(restored->token(), QLatin1String(token));
  EXPECT_EQ(restored->currentVersion(), QStringLiteral("10.26"));
}

// A failed request keeps its state until the next one starts, which sets
// InProgress before it sends anything.
TEST_F(Quenfel_portal, request_states_follow_the_request_and_wait_for_the_next)
{
  auto portal = signed_in_portal();
  service.route(QStringLiteral("/sharing/rest/content/items/bad"),
                Http_response::json(R"({"error":{"code":400,"message":"Item does not exist"}})"));
  service.route(QStringLiteral("/sharing/rest/content/items/good"), Http_response::json(R"({"id":"good"})"));
  auto task = declare<QmlPortalDownloadItemInfo>(QStringLiteral("PortalDownloadItemInfo {}"));
  EXPECT_EQ(task->requestStatus(), QmlEnums::PortalRequestStatusReady);
  EXPECT_TRUE(eval(task.get(), "portal === null").toBool()) << "no portal bound";
  task->setPortal(portal.get());
  task->setPortal(nullptr);
  EXPECT_FALSE(eval(task.get(), "portal === null").toBool()) << "null is ignored";

  QSignalSpy status(task.get(), &QmlPortalTask::requestStatusChanged);
  QSignalSpy errors(task.get(), &QmlObject::error);
  task->downloadItemInfo(QStringLiteral("bad"));
  // The state changes inside the call, before the event loop runs. The spy has therefore already
  // counted InProgress, and the wait below is for the change after it.
  EXPECT_EQ(task->requestStatus(), QmlEnums::PortalRequestStatusInProgress);
  ASSERT_TRUE(status.wait(60000));
  EXPECT_EQ(task->requestStatus(), QmlEnums::PortalRequestStatusErrored);
  EXPECT_EQ(eval(task.get(), "requestError.code").toInt(), 400);
  // A refused request is reported through requestStatus and requestError, not through the
  // wrappers' error signal.
  EXPECT_EQ(errors.count(), 0);
  // wait() returned on the change to Errored. Running the event loop a little longer gives a
  // queued reset the time to show itself.
  QTest::qWait(50);
  EXPECT_EQ(task->requestStatus(), QmlEnums::PortalRequestStatusErrored) << "no reset to Ready";

  // Taken before the second call, so that an equal size after it shows that no further request had
  // been logged by then.
  const int sent = service.log().size();
  task->downloadItemInfo(QStringLiteral("good"));
  EXPECT_EQ(task->requestStatus(), QmlEnums::PortalRequestStatusInProgress);
  EXPECT_EQ(service.log().size(), sent) << "InProgress before the request reaches the service";
  ASSERT_TRUE(status.wait(60000));
  EXPECT_EQ(task->requestStatus(), QmlEnums::PortalRequestStatusCompleted);
  EXPECT_EQ(eval(task.get(), "itemInfo.itemId").toString(), QStringLiteral("good"));
  EXPECT_TRUE(log_->contains(QStringLiteral("void QmlPortalTask::onRequestError(const Gavlin::ServiceError&)")));
  EXPECT_TRUE(log_->contains(QStringLiteral("void QmlPortalTask::onRequestComplete()")));
}

// A request whose portal goes while it runs ends in an error, so that the
// operation can run again over another portal, where it stayed InProgress
// for ever and refused every later request as busy.
TEST_F(Quenfel_portal, a_request_whose_portal_goes_while_it_runs_ends_and_the_next_goes_out)
{
  Http_response slow = Http_response::json(R"({"id":"good","title":"Kept"})");
  // The delay keeps the answer back long enough for the portal to be destroyed while the request
  // is still running.
  slow.delay_ms = 300;
  service.route(QStringLiteral("/sharing/rest/content/items/good"), slow);
  auto task = declare<QmlPortalDownloadItemInfo>(QStringLiteral("PortalDownloadItemInfo {}"));
  QSignalSpy status(task.get(), &QmlPortalTask::requestStatusChanged);
  QSignalSpy errors(task.get(), &QmlObject::error);
  // Loops because a status signal alone does not say that the request has ended. Returns at once
  // if it already has, and false only when 60 seconds pass without any change.
  const auto settled = [&] {
    while (task->requestStatus() == QmlEnums::PortalRequestStatusInProgress)
      if (!status.wait(60000))
        return false;
    return true;
  };
  {
    // Owned by this block alone: its closing brace deletes the portal while the task still waits
    // for the answer.
    auto going = signed_in_portal();
    task->setPortal(going.get());
    task->downloadItemInfo(QStringLiteral("good"));
    ASSERT_EQ(task->requestStatus(), QmlEnums::PortalRequestStatusInProgress);
  }
  ASSERT_TRUE(settled());
  EXPECT_EQ(task->requestStatus(), QmlEnums::PortalRequestStatusErrored);
  EXPECT_EQ(eval(task.get(), "requestError.message").toString(), QStringLiteral("Invalid Portal"));
  // The title the service was about to send must not turn up in the task once the request has
  // ended in an error.
  EXPECT_EQ(eval(task.get(), "itemInfo.title").toString(), QString());

  // The slow route is still set, so the same request now succeeds only because its portal stays
  // alive until the end.
  auto portal = signed_in_portal();
  task->setPortal(portal.get());
  task->downloadItemInfo(QStringLiteral("good"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(task->requestStatus(), QmlEnums::PortalRequestStatusCompleted);
  EXPECT_EQ(eval(task.get(), "itemInfo.title").toString(), QStringLiteral("Kept"));
  EXPECT_EQ(errors.count(), 0) << "no wrapper error";
}

TEST_F(Quenfel_portal, the_response_file_resolves_qml_paths_and_refuses_folders_and_nothing)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const Path_variable home_variable(QStringLiteral("HOME"), home.path());
  // Names a folder that the test never creates: resolving the variable does not depend on the
  // folder being there.
  const Path_variable maps(QStringLiteral("MAPS"), home.filePath(QStringLiteral("maps")));
  auto task = declare<QmlPortalTask>(QStringLiteral("PortalTask {}"));
  QSignalSpy changed(task.get(), &QmlPortalTask::responseFilenameChanged);

  // As QML hands them over: a script's relative text would be resolved
  // against the component's URL first, so paths with variables arrive as
  // URLs of their own.
  struct Case {
    QUrl url;
    QString expected;
  };
  const QString root = QDir(home.path()).absolutePath();
  // "$MAPS/b.bin" shows the steps: MAPS holds the home folder plus "/maps", so the result is root
  // plus "/maps/b.bin". A qrc URL becomes Qt's ":/" resource path, and a file URL loses its
  // scheme.
  for (const Case& c : {Case{QUrl(QStringLiteral("~/a.bin")), root + "/a.bin"},
                        Case{QUrl(QStringLiteral("$MAPS/b.bin")), root + "/maps/b.bin"},
                        Case{QUrl(QStringLiteral("qrc:/data/c.bin")), ":/data/c.bin"},
                        Case{QUrl(QStringLiteral("file:///tmp/d.bin")), "/tmp/d.bin"}}) {
    SCOPED_TRACE(c.url.toString().toStdString());
    changed.clear();
    task->setResponseFilename(c.url);
    task->setResponseFilename(c.url);
    EXPECT_EQ(changed.count(), 2) << "every write announces";
    // The runtime task behind the wrapper holds the resolved path, not the URL that was written.
    EXPECT_EQ(task->rtPortalTask()->responseFilename(), c.expected);
  }
  // Read back, the property is the resolved path as a URL without a scheme, so it does not equal
  // the file URL written last.
  EXPECT_EQ(task->responseFilename(), QUrl(QStringLiteral("/tmp/d.bin")));
  changed.clear();
  // The same rule through a script. A complete file URL is used because resolving it against the
  // component's URL leaves it as it is.
  eval(task.get(), "responseFilename = 'file:///tmp/e.bin'; responseFilename = 'file:///tmp/e.bin'");
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(task->rtPortalTask()->responseFilename(), QStringLiteral("/tmp/e.bin"));
  const QString kept = task->rtPortalTask()->responseFilename();
  // An existing folder, an empty name and a variable that is not set. Each must leave the last
  // accepted path, /tmp/e.bin, in place and stay silent, whereas an accepted write signals even
  // when it repeats the value.
  for (const QString& refused :
       {QUrl::fromLocalFile(home.path()).toString(), QStringLiteral(""), QStringLiteral("$NO_SUCH_VARIABLE/e.bin")}) {
    SCOPED_TRACE(refused.toStdString());
    changed.clear();
    task->setResponseFilename(QUrl(refused));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(task->rtPortalTask()->responseFilename(), kept);
  }
}

} // namespace
