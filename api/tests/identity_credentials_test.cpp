// Credentials and the identity manager from QML: writes that reach the
// runtime credentials as the challenge logic expects, Referer and token
// rules, OAuth client copies, and challenges answered through one wrapper
// per credentials that goes with them.
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/CommonTypes/qml_oauth_client_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Core/qml_identity_manager.h>
#include <TorvikRuntimeLib/Core/qml_torvik_runtime.h>
#include <TorvikRuntimeLib/Core/qml_utils.h>

#include <qt_api/identity_manager.h>
#include <qt_api/user_credentials.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

// Both suite names stand for this one fixture, so each test has an engine of its own. The tests
// that only build wrappers in C++ never name it; creating objects from QML text needs it.
class Quenfel_credentials : public ::testing::Test {
protected:
  std::unique_ptr<QQmlEngine> engine_ = make_engine();
};
using Quenfel_identity_manager = Quenfel_credentials;

TEST_F(Quenfel_credentials, user_account_and_token_rules)
{
  QmlUserCredentials credentials;
  Gavlin::UserCredentials* rt = credentials.rtUserCredentials();
  QSignalSpy names(&credentials, &QmlUserCredentials::userNameChanged);
  credentials.setUserName("ann");
  credentials.setUserName("ann");
  EXPECT_EQ(names.count(), 2); // every write notifies
  // Name and password are written one at a time, and each write must keep the other half: after
  // this one the runtime still has "ann".
  credentials.setPassword("secret");
  EXPECT_EQ(rt->userName(), "ann");
  EXPECT_EQ(rt->password(), "secret");

  // A Referer written alone waits in the wrapper: no placeholder token goes
  // to the runtime, so user accounts still take.
  QmlUserCredentials referred;
  referred.setReferer("https://app.example");
  EXPECT_EQ(referred.referer(), "https://app.example");
  EXPECT_TRUE(referred.rtUserCredentials()->token().isEmpty());
  referred.setUserName("bob");
  EXPECT_EQ(referred.rtUserCredentials()->userName(), "bob");
  // This write delivers both parts: the token and the Referer that was waiting reach the runtime
  // together.
  referred.setToken("t1");
  EXPECT_EQ(referred.rtUserCredentials()->token(), "t1");
  EXPECT_EQ(referred.rtUserCredentials()->referer(), "https://app.example");

  // A token written without a Referer keeps the placeholder Referer.
  QmlUserCredentials tokenOnly;
  tokenOnly.setToken("t2");
  EXPECT_EQ(tokenOnly.rtUserCredentials()->token(), "t2");
  EXPECT_EQ(tokenOnly.rtUserCredentials()->referer(), QmlUserCredentials::placeholder);
  // A fixed moment in UTC, so the comparison depends neither on the clock nor on the local time
  // zone.
  const QDateTime expiry = QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC);
  tokenOnly.setTokenExpiry(expiry);
  EXPECT_EQ(tokenOnly.tokenExpiry(), expiry);
  // Writing the expiry must leave the token as it was.
  EXPECT_EQ(tokenOnly.token(), "t2");
  tokenOnly.setToken("t3"); // a new token clears the expiry
  EXPECT_FALSE(tokenOnly.tokenExpiry().isValid());

  QSignalSpy urls(&credentials, &QmlUserCredentials::tokenServiceUrlChanged);
  credentials.setTokenServiceUrl("https://x/tokens");
  credentials.setTokenServiceUrl("https://x/tokens");
  // Unlike the user name, this property notifies only when the value differs, so the second write
  // is silent.
  EXPECT_EQ(urls.count(), 1);

  EXPECT_FALSE(credentials.equals(nullptr));
  // Both wrap the runtime object that `credentials` owns, and neither takes it over. They are
  // declared later and so go first, while the object still exists.
  QmlUserCredentials a(rt, nullptr), b(rt, nullptr);
  EXPECT_TRUE(a.equals(&b));
  EXPECT_FALSE(a.equals(&referred));
}

TEST_F(Quenfel_credentials, wrappers_of_gone_credentials_answer_nothing)
{
  // The test owns this object and deletes it below, under a living wrapper. The wrapper has to
  // notice that and answer with empty values, not follow a stale pointer.
  auto* rt = new Gavlin::UserCredentials;
  rt->setUserAccount("u", "p");
  QmlUserCredentials around(rt, nullptr);
  EXPECT_EQ(around.userName(), "u");
  delete rt;
  EXPECT_EQ(around.userName(), "");
  around.setPassword("x"); // no crash, nothing to write to
  EXPECT_EQ(around.rtUserCredentials(), nullptr);
  QmlUserCredentials keeper;
  keeper.setUserCredentials(nullptr); // refused
  // Refusing null leaves the wrapper with the credentials it made for itself, so it can still be
  // written to.
  EXPECT_NE(keeper.rtUserCredentials(), nullptr);
}

TEST_F(Quenfel_credentials, oauth_client_info_json_and_signal_order)
{
  QmlOAuthClientInfo info;
  QStringList order;
  // The four signals have the same type, which lets one loop connect them all. The order in this
  // list has no bearing on the result; `order` records the order in which they are emitted.
  for (auto signal : {&QmlOAuthClientInfo::oAuthModeChanged, &QmlOAuthClientInfo::clientIdChanged,
                      &QmlOAuthClientInfo::clientSecretChanged, &QmlOAuthClientInfo::redirectUriChanged}) {
    QObject::connect(&info, signal, [&order, signal] {
      order.append(signal == &QmlOAuthClientInfo::oAuthModeChanged      ? "mode"
                   : signal == &QmlOAuthClientInfo::clientIdChanged     ? "id"
                   : signal == &QmlOAuthClientInfo::clientSecretChanged ? "secret"
                                                                        : "redirect");
    });
  }
  info.setClientId("abc");
  info.setClientId("abc");
  EXPECT_EQ(order, QStringList{"id"});
  order.clear();
  QmlOAuthClientInfo copy(info.value(), nullptr);
  // Writing JSON notifies all four properties, in this fixed order, even though the text describes
  // the values `info` already has. Setting the same client id through its own setter, as above, is
  // silent.
  info.setJson(copy.json());
  EXPECT_EQ(order, (QStringList{"mode", "id", "secret", "redirect"}));
  EXPECT_EQ(info.clientId(), "abc");

  // Assigned to credentials, it is a copy: later changes stay in QML.
  QmlUserCredentials credentials;
  credentials.setOAuthClientInfo(&info);
  info.setClientId("changed");
  EXPECT_EQ(credentials.rtUserCredentials()->oAuthClientInfo().clientId(), "abc");
}

TEST_F(Quenfel_identity_manager, settings_and_challenges)
{
  QmlIdentityManager manager;
  // The time-out is the runtime's and shared by the process, so the test compares with whatever is
  // set and leaves it unchanged.
  const int timeout = manager.challengeTimeoutSeconds();
  QSignalSpy timeouts(&manager, &QmlIdentityManager::challengeTimeoutSecondsChanged);
  manager.setChallengeTimeoutSeconds(timeout);
  EXPECT_EQ(timeouts.count(), 0);
  manager.setChallengeTimeoutSeconds(-5); // the runtime refuses it
  // The refused value still notifies. QML then reads the property again and finds the old time-out
  // instead of keeping its own -5.
  EXPECT_EQ(timeouts.count(), 1);
  EXPECT_EQ(manager.challengeTimeoutSeconds(), timeout);

  // The runtime asks the application only once QML listens.
  EXPECT_FALSE(Gavlin::IdentityManager::isUserCredentialsRequiredConnected());
  QList<QmlUserCredentials*> seen;
  QObject::connect(&manager, &QmlIdentityManager::userCredentialsRequired,
                   [&seen](QUrl, QmlUserCredentials* c) { seen.append(c); });
  // Connecting to the wrapper's signal is what connects the wrapper to the runtime. Before that,
  // the runtime can tell that nobody would answer a challenge.
  EXPECT_TRUE(Gavlin::IdentityManager::isUserCredentialsRequiredConnected());

  auto* rt = new Gavlin::UserCredentials;
  // Emitting the runtime's own signal plays a challenge without a service. The handler runs within
  // the emit, so `seen` can be checked directly afterwards.
  emit Gavlin::IdentityManager::instance()->userCredentialsRequired("https://host/rest/services", rt);
  emit Gavlin::IdentityManager::instance()->userCredentialsRequired("https://host/rest/services", rt);
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0], seen[1]); // one wrapper per credentials, not per challenge
  EXPECT_EQ(seen[0]->rtUserCredentials(), rt);
  seen[0]->setUserName("a");
  EXPECT_EQ(rt->userName(), "a");
  EXPECT_EQ(manager.challengeWrapperCount(), 1);
  QPointer<QmlUserCredentials> watch(seen[0]);
  delete rt;
  // The wrapper is removed by a deferred delete, which waits for the event loop. No loop runs
  // here, so the pending deletes are carried out by hand before the checks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(watch);
  // The manager's entry has to go along with the wrapper, or a later challenge could be handed a
  // deleted object.
  EXPECT_EQ(manager.challengeWrapperCount(), 0);
  emit Gavlin::IdentityManager::instance()->userCredentialsRequired("https://host", nullptr);
  EXPECT_EQ(seen.size(), 2); // null credentials are not passed on
}

TEST_F(Quenfel_identity_manager, the_runtime_makes_credentials_by_type_name)
{
  // The objects are held in properties of one document, so they stay alive as long as `holder`
  // does and can be fetched from C++ by name.
  std::unique_ptr<QObject> holder(create(*engine_, R"(
import QtQml 2.2
import Torvik.Runtime 10.26
QtObject {
  property var runtime: TorvikRuntime
  property var manager: TorvikRuntime.identityManager
  property var declared: UserCredentials { userName: "d" }
})"));
  ASSERT_TRUE(holder);
  auto* runtime = qobject_cast<QmlTorvikRuntime*>(holder->property("runtime").value<QObject*>());
  ASSERT_TRUE(runtime);
  EXPECT_TRUE(holder->property("manager").value<QObject*>());
  auto* declared = qobject_cast<QmlUserCredentials*>(holder->property("declared").value<QObject*>());
  ASSERT_TRUE(declared);
  EXPECT_EQ(declared->rtUserCredentials()->userName(), "d");

  // The caller owns what createObject() returns, hence the unique_ptr. The map gives the initial
  // property values, just as a declaration in QML would.
  std::unique_ptr<QObject> made(runtime->createObject("UserCredentials", QVariantMap{{"userName", "a"}}));
  auto* credentials = qobject_cast<QmlUserCredentials*>(made.get());
  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->userName(), "a");
}
