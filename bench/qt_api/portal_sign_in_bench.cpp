// The portal's sign-in and its item records beside what an application
// would write with Qt alone: a whole token sign-in (REST root, portal
// information, token, the portal's and the user's descriptions) against
// the local test service, against the same five requests sent one after
// the other through one QNetworkAccessManager with the answers read by
// QJsonDocument; and ten members read from each of 10,000 PortalItemInfo
// values, against the same reads on QJsonObject values. Each pair runs
// interleaved in one loop, and the two sides' results are checked equal
// before timing.
//
// Run: taskset -c 2 build/release/bench/qt_api/portal_sign_in_bench
//   The counters "ours_ms" and "qt_ms" are per iteration; "speed" is Qt's
//   time divided by ours (above 1: the portal client is faster).
#include "qt_api/identity_manager.h"
#include "qt_api/portal.h"
#include "qt_api/portal_item_info.h"
#include "qt_api/portal_user_info.h"

#include "local_service.h"
#include "portal_bench_support.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Answers the sign-in's requests with fixed JSON, so both sides receive the same token and user,
// and what differs is the client's work.
struct Sign_in_fixture {
  Sign_in_fixture()
  {
    portal_bench::application();
    if (!service.start_on_own_thread())
      std::abort();
    using Gavlin_test::Http_response;
    service.route(QStringLiteral("/sharing/rest"),
                  Http_response::json(R"({"currentVersion":"10.26"})"));
    // The token address points back to this same service, so a client that follows it stays local.
    // The two-argument arg() fills both places in one pass, so a percent sign in the first address
    // cannot be taken for a place marker.
    service.route(
        QStringLiteral("/sharing/rest/info"),
        Http_response::json(
            QStringLiteral(R"({"authInfo":{"isTokenBasedSecurity":true,)"
                           R"("tokenServicesUrl":"%1"},"owningSystemUrl":"%2"})")
                .arg(service.url(QStringLiteral("/sharing/rest/generateToken")), service.base_url())
                .toUtf8()));
    service.route(
        QStringLiteral("/sharing/rest/generateToken"),
        Http_response::json(R"({"token":"TOKEN-1","expires":4102444800000,"ssl":false})"));
    service.route(QStringLiteral("/sharing/rest/portals/self"),
                  Http_response::json(
                      R"({"name":"Local","thumbnail":"logo.png","user":{"username":"ann"}})"));
    service.route(QStringLiteral("/sharing/rest/community/self"),
                  Http_response::json(R"({"username":"ann","fullName":"Ann Example"})"));
  }

  // "token user" as the sign-in ends with them.
  QString sign_in_with_portal()
  {
    // Credentials are held by the class and not by the portal, so they outlive the portal of the
    // previous pass. Clearing them makes each pass start without the token obtained before.
    Gavlin::IdentityManager::removeAllCredentials();
    Gavlin::Portal portal(service.base_url(), nullptr);
    QEventLoop loop;
    // Either signal ends the wait, so a refused sign-in returns instead of hanging. Its token and
    // user name then fail the comparison made before the timing.
    QObject::connect(&portal, &Gavlin::Portal::signedInChanged, &loop, &QEventLoop::quit);
    QObject::connect(&portal, &Gavlin::Portal::signInError, &loop, &QEventLoop::quit);
    portal.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
    loop.exec();
    service.clear_log();
    return portal.token() + QLatin1Char(' ') + portal.user().username();
  }

  // Sends one request and blocks until it has finished. The fields travel as a form body when
  // posting and as the URL's query otherwise; a failed request or an answer that is not JSON gives
  // an empty object, so later lookups yield empty strings.
  QJsonObject exchange(QNetworkAccessManager& manager, const QString& path, const QUrlQuery& fields,
                       bool post)
  {
    QNetworkReply* reply = nullptr;
    if (post) {
      QNetworkRequest request(QUrl(service.url(path)));
      request.setHeader(QNetworkRequest::ContentTypeHeader,
                        QStringLiteral("application/x-www-form-urlencoded"));
      reply = manager.post(request, fields.toString(QUrl::FullyEncoded).toUtf8());
    } else {
      QUrl url(service.url(path));
      url.setQuery(fields);
      reply = manager.get(QNetworkRequest(url));
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The body is read before the reply is deleted, since the buffered bytes go with it. The
    // object returned does not depend on the reply.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return answer;
  }

  // The order is forced by the data: the information answer names the token address, and the token
  // is needed for the last two requests. The manager is local, so connections are reused among the
  // five requests but not from one sign-in to the next.
  QString sign_in_by_hand()
  {
    QNetworkAccessManager manager;
    const QUrlQuery json{{QStringLiteral("f"), QStringLiteral("json")}};
    // The answer is not used. The request is sent so that both sides make the same five exchanges,
    // as is the one for the portal's description below.
    exchange(manager, QStringLiteral("/sharing/rest"), json, true);
    const QJsonObject info = exchange(manager, QStringLiteral("/sharing/rest/info"), json, true);
    const QString token_url = info.value(QLatin1String("authInfo"))
                                  .toObject()
                                  .value(QLatin1String("tokenServicesUrl"))
                                  .toString();
    QUrlQuery credentials(json);
    credentials.addQueryItem(QStringLiteral("password"), QStringLiteral("pw"));
    credentials.addQueryItem(QStringLiteral("referer"), service.base_url());
    credentials.addQueryItem(QStringLiteral("username"), QStringLiteral("ann"));
    // exchange() builds its URL from a path, so scheme, host and port are dropped from the full
    // address and "/sharing/rest/generateToken" remains.
    const QString token = exchange(manager, QUrl(token_url).path(), credentials, true)
                              .value(QLatin1String("token"))
                              .toString();
    QUrlQuery with_token(json);
    with_token.addQueryItem(QStringLiteral("token"), token);
    exchange(manager, QStringLiteral("/sharing/rest/portals/self"), with_token, false);
    const QJsonObject user =
        exchange(manager, QStringLiteral("/sharing/rest/community/self"), with_token, false);
    service.clear_log();
    return token + QLatin1Char(' ') + user.value(QLatin1String("username")).toString();
  }

  Gavlin_test::Local_service service;
};

void BM_token_sign_in(benchmark::State& state)
{
  static Sign_in_fixture fixture;
  const QString ours = fixture.sign_in_with_portal();
  const QString by_hand = fixture.sign_in_by_hand();
  // Comparing with the expected text as well catches the case where both sides fail alike: two
  // empty tokens and names would give the same single space.
  if (ours != by_hand || ours != QLatin1String("TOKEN-1 ann")) {
    std::fprintf(stderr, "the sign-ins disagree: \"%s\" against \"%s\"\n", qPrintable(ours),
                 qPrintable(by_hand));
    std::abort();
  }
  portal_bench::run_interleaved(
      state, portal_bench::wall_ms, [] { return fixture.sign_in_with_portal(); },
      [] { return fixture.sign_in_by_hand(); });
}

// Supplies exactly the ten members the two readers take. Item 7, for instance, has the owner
// "user7", 21 views, a rating of 2 and the tags "roads" and "tag7".
QJsonObject item_object(int i)
{
  QJsonObject item;
  item.insert(QStringLiteral("id"), QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')));
  item.insert(QStringLiteral("owner"), QStringLiteral("user%1").arg(i % 37));
  item.insert(QStringLiteral("title"), QStringLiteral("Item number %1").arg(i));
  item.insert(QStringLiteral("type"), QStringLiteral("Web Map"));
  item.insert(QStringLiteral("snippet"), QStringLiteral("A short description of item %1").arg(i));
  item.insert(QStringLiteral("created"), 1500000000000.0 + i * 1000.0);
  item.insert(QStringLiteral("numViews"), i * 3);
  item.insert(QStringLiteral("avgRating"), i % 5);
  item.insert(QStringLiteral("tags"),
              QJsonArray{QStringLiteral("roads"), QStringLiteral("tag%1").arg(i % 11)});
  item.insert(QStringLiteral("access"), QStringLiteral("public"));
  return item;
}

// Keeps the same 10,000 records in both forms and in the same order. The conversion to
// PortalItemInfo happens in the constructor, so the loop times the reads alone.
struct Item_fixture {
  Item_fixture()
  {
    for (int i = 0; i < 10000; ++i) {
      const QJsonObject object = item_object(i);
      objects.append(object);
      Gavlin::PortalItemInfo item;
      item.fromVariant(object.toVariantMap());
      items.append(item);
    }
  }

  // The counterpart of read_objects, member for member. The sum makes each read count towards a
  // result that can be compared and that the compiler cannot discard.
  qint64 read_items() const
  {
    qint64 fold = 0;
    for (const Gavlin::PortalItemInfo& item : items) {
      fold += item.itemId().size();
      fold += item.owner().size();
      fold += item.title().size();
      fold += static_cast<int>(item.itemType());
      fold += item.snippet().size();
      // Turned back into milliseconds so that it matches the number in the JSON object: item 0
      // adds 1500000000000 % 1000003 = 500015 on both sides.
      fold += item.created().toMSecsSinceEpoch() % 1000003;
      fold += item.numViews();
      fold += item.avgRating();
      fold += item.tags().size();
      fold += static_cast<int>(item.access());
    }
    return fold;
  }

  qint64 read_objects() const
  {
    qint64 fold = 0;
    for (const QJsonObject& item : objects) {
      fold += item.value(QLatin1String("id")).toString().size();
      fold += item.value(QLatin1String("owner")).toString().size();
      fold += item.value(QLatin1String("title")).toString().size();
      // Mapped to the enum by the portal client's own function, since the item's accessor on the
      // other side returns an enum and not a string.
      fold += static_cast<int>(
          Gavlin::PortalRestValue::stringToItemType(item.value(QLatin1String("type")).toString()));
      fold += item.value(QLatin1String("snippet")).toString().size();
      // Goes through a double because the value is too large for an int, for which toInt() would
      // return 0.
      fold += static_cast<qint64>(item.value(QLatin1String("created")).toDouble()) % 1000003;
      fold += item.value(QLatin1String("numViews")).toInt();
      // toInt() gives 0 for a number with a fraction, which does not arise here: the ratings are
      // the whole numbers 0 to 4.
      fold += item.value(QLatin1String("avgRating")).toInt();
      fold += item.value(QLatin1String("tags")).toArray().size();
      fold += static_cast<int>(
          Gavlin::PortalRestValue::stringToAccess(item.value(QLatin1String("access")).toString()));
    }
    return fold;
  }

  QList<Gavlin::PortalItemInfo> items;
  QList<QJsonObject> objects;
};

// The fixture is static, so the records are built once even if the library calls this function
// again with a larger iteration count. Being static, it can also be used in the lambdas without a
// capture.
void BM_item_info_reads(benchmark::State& state)
{
  static const Item_fixture fixture;
  portal_bench::check_same_fold(fixture.read_items(), fixture.read_objects());
  portal_bench::run_interleaved(
      state, portal_bench::cpu_ms, [] { return fixture.read_items(); },
      [] { return fixture.read_objects(); });
}

} // namespace

// Wall time: the requests' work is split between the network thread, the
// service's thread and this one.
BENCHMARK(BM_token_sign_in)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// These reads make no requests and wait for no other thread, so this pair is timed on the thread's
// CPU clock, not on wall time.
BENCHMARK(BM_item_info_reads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
