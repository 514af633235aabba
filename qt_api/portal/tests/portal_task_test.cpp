// Portal requests against the local test service: what goes out (methods,
// parameters, token, bodies), what comes back (answers, errors, downloads,
// progress), redirects, the retry over https and the OAuth refresh.
#include "portal_task_impl.h"

#include "qt_api/identity_manager.h"
#include "qt_api/network_settings.h"
#include "qt_api/portal.h"
#include "qt_api/portal_item_info.h"
#include "qt_api/portal_task.h"
#include "qt_api/user_credentials.h"
#include "qt_api/user_credentials_impl.h"

#include "canned_reply.h"
#include "local_service.h"
#include "qt_wait_until.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>
#include <memory>

namespace {

using Gavlin::Portal;
using Gavlin::PortalProgressInfo;
using Gavlin::PortalReadyState;
using Gavlin::PortalRequestMethod;
using Gavlin::PortalTask;
using Gavlin::ServiceError;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

// A portal operation of the simplest kind, counting the answers it reads.
class Probe_task : public PortalTask {
public:
  using PortalTask::PortalTask;
  using PortalTask::setRequestResponsePercentage;
  int answers_read = 0;

protected:
  void updateResponseValues() override { ++answers_read; }
};

// What a task reported, in order.
struct Reports {
  explicit Reports(PortalTask& task)
  {
    QObject::connect(&task, &PortalTask::readyStateChanged, [this, &task] {
      events.append(QStringLiteral("state %1").arg(static_cast<int>(task.readyState())));
    });
    QObject::connect(&task, &PortalTask::requestComplete, [this] { events.append(QStringLiteral("complete")); });
    QObject::connect(&task, &PortalTask::requestError, [this](const ServiceError& e) {
      error = e;
      events.append(QStringLiteral("error"));
    });
    QObject::connect(&task, &PortalTask::requestProgress,
                     [this](const PortalProgressInfo& p) { percentages.append(p.progressPercentage()); });
  }
  bool ended() const { return events.contains(QStringLiteral("complete")) || events.contains(QStringLiteral("error")); }

  QStringList events;
  ServiceError error;
  QList<int> percentages;
};

::testing::AssertionResult ends(const Reports& reports)
{
  return gavlin_test::wait_with_events("the request ends", [&reports] { return reports.ended(); });
}

void prepare(Probe_task& task, Portal& portal, const QString& path, PortalRequestMethod method)
{
  task.setPortal(&portal);
  task.setRequestUrl(portal.url());
  task.setRequestPath(path);
  task.setRequestMethod(method);
  task.requestParameters()[QStringLiteral("f")].fromString(QStringLiteral("json"));
}

QStringList query_names(const Http_request& request)
{
  QStringList names;
  for (const auto& item : QUrlQuery(request.query).queryItems())
    names.append(item.first);
  return names;
}

class Portal_task_test : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }

  Local_service service;
};

TEST_F(Portal_task_test, a_request_without_a_portal_or_url_fails_before_anything_is_sent)
{
  Probe_task orphan;
  Reports orphan_reports(orphan);
  orphan.setRequestUrl(QUrl(service.base_url()));
  orphan.sendPortalRequest();
  EXPECT_EQ(orphan_reports.events, (QStringList{"state 2", "error"}));
  EXPECT_EQ(orphan_reports.error.code(), 2);
  EXPECT_EQ(orphan_reports.error.message(), QStringLiteral("Invalid Portal"));
  EXPECT_EQ(orphan.serviceError().code(), 2) << "the error is the task's answer";

  Portal empty_portal(QString(), nullptr);
  Probe_task with_empty_portal;
  Reports empty_reports(with_empty_portal);
  with_empty_portal.setPortal(&empty_portal);
  with_empty_portal.sendPortalRequest();
  EXPECT_EQ(empty_reports.error.code(), 2);

  Portal portal(service.base_url(), nullptr);
  Probe_task no_url;
  Reports url_reports(no_url);
  no_url.setPortal(&portal);
  no_url.sendPortalRequest();
  EXPECT_EQ(url_reports.error.code(), 6);
  EXPECT_EQ(url_reports.error.message(), QStringLiteral("Invalid Url"));
  EXPECT_TRUE(service.log().isEmpty());
}

TEST_F(Portal_task_test, a_get_carries_its_parameters_and_the_token_in_key_order)
{
  service.route(QStringLiteral("/sharing/rest/search"), Http_response::json(R"({"total":0,"results":[]})"));
  Portal portal(service.base_url(), nullptr);
  portal.setToken(QStringLiteral("T0K"));
  Probe_task task;
  Reports reports(task);
  prepare(task, portal, QStringLiteral("/sharing/rest/search"), PortalRequestMethod::Get);
  task.requestParameters()[QStringLiteral("q")].fromString(QStringLiteral("a b&token=forged"));
  task.sendPortalRequest();
  ASSERT_TRUE(ends(reports));

  EXPECT_EQ(reports.events, (QStringList{"state 1", "state 3", "complete"}));
  ASSERT_EQ(service.count(QStringLiteral("/sharing/rest/search")), 1);
  const Http_request sent = service.log().front();
  EXPECT_EQ(sent.method, QByteArray("GET"));
  EXPECT_EQ(query_names(sent), (QStringList{"f", "q", "token"})) << "a value cannot add a parameter";
  EXPECT_EQ(sent.query_item(QStringLiteral("q")), QStringLiteral("a b&token=forged"));
  EXPECT_EQ(sent.query_item(QStringLiteral("token")), QStringLiteral("T0K"));
  EXPECT_FALSE(sent.header("user-agent").isEmpty());
  EXPECT_FALSE(task.requestParameters().contains(QStringLiteral("token")));
  EXPECT_EQ(task.answers_read, 1);
  EXPECT_EQ(task.responseValues()[QStringLiteral("total")].toInt(-1), 0);
}

TEST_F(Portal_task_test, requests_sent_one_after_another_end_once_each_and_leave_no_replies_behind)
{
  // Sent after the last one ended, and from within the handler of its end
  // (while the finished reply is still inside its own signal).
  service.route(QStringLiteral("/sharing/rest/search"), Http_response::json(R"({"total":0,"results":[]})"));
  Portal portal(service.base_url(), nullptr);
  QNetworkAccessManager* manager = portal.networkAccessManager();
  constexpr int rounds = 4;
  for (const bool from_handler : {false, true}) {
    SCOPED_TRACE(from_handler ? "from the handler" : "after the end");
    service.clear_log();
    auto task = std::make_unique<Probe_task>();
    prepare(*task, portal, QStringLiteral("/sharing/rest/search"), PortalRequestMethod::Get);
    int completed = 0;
    int errors = 0;
    QObject::connect(task.get(), &PortalTask::requestError, [&errors] { ++errors; });
    QObject::connect(task.get(), &PortalTask::requestComplete, [&] {
      ++completed;
      if (from_handler && completed < rounds)
        task->sendPortalRequest();
    });
    for (int sent = 0; sent < (from_handler ? 1 : rounds); ++sent) {
      const int before = completed;
      task->sendPortalRequest();
      ASSERT_TRUE(gavlin_test::wait_with_events("the request ends", [&] { return completed > before || errors > 0; }));
    }
    ASSERT_TRUE(gavlin_test::wait_with_events("every request ends", [&] { return completed >= rounds || errors > 0; }));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(completed, rounds);
    EXPECT_EQ(task->answers_read, rounds);
    EXPECT_EQ(service.count(QStringLiteral("/sharing/rest/search")), rounds);
    // The last reply at most stays with its task; none outlives the task.
    EXPECT_TRUE(gavlin_test::wait_with_events("the earlier replies go",
                                              [&] { return manager->findChildren<QNetworkReply*>().size() <= 1; }));
    task.reset();
    EXPECT_TRUE(gavlin_test::wait_with_events("the last reply goes",
                                              [&] { return manager->findChildren<QNetworkReply*>().isEmpty(); }));
  }
}

TEST_F(Portal_task_test, a_post_sends_its_fields_by_the_form_rule)
{
  service.route(QStringLiteral("/post"), Http_response::json(R"({"success":true})"));
  Portal portal(service.base_url(), nullptr);
  Probe_task task;
  Reports reports(task);
  prepare(task, portal, QStringLiteral("/post"), PortalRequestMethod::Post);
  Gavlin::PortalRestValue& p = task.requestParameters();
  p[QStringLiteral("flag")].fromBool(true);
  p[QStringLiteral("ratio")].fromDouble(2.123456789);
  p[QStringLiteral("list")].fromVariant(QVariantList{1, QStringLiteral("x")});
  p[QStringLiteral("map")].fromVariant(QVariantMap{{QStringLiteral("a"), 1}});
  p[QStringLiteral("none")].fromVariant(QVariant());
  p[QStringLiteral("password")].fromString(QStringLiteral("p+&w= %"));
  task.sendPortalRequest();
  ASSERT_TRUE(ends(reports));

  ASSERT_EQ(service.count(QStringLiteral("/post")), 1);
  const Http_request sent = service.log().front();
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_EQ(sent.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
  EXPECT_EQ(sent.form_item(QStringLiteral("flag")), QStringLiteral("true"));
  EXPECT_EQ(sent.form_item(QStringLiteral("ratio")), QStringLiteral("2.12346"));
  EXPECT_EQ(sent.form_item(QStringLiteral("list")), QStringLiteral("1,x"));
  EXPECT_EQ(sent.form_item(QStringLiteral("map")), QStringLiteral(R"({"a":1})"));
  EXPECT_EQ(sent.form_item(QStringLiteral("none")), QString());
  EXPECT_EQ(sent.form_item(QStringLiteral("password")), QStringLiteral("p+&w= %")) << "sent as typed";
  EXPECT_FALSE(sent.body.contains("token=")) << "no token: the portal holds none";
}

TEST_F(Portal_task_test, redirects_are_followed_with_a_get_up_to_a_limit)
{
  service.route(QStringLiteral("/moved"), Http_response::redirect(QStringLiteral("/here"), 302));
  service.route(QStringLiteral("/here"), Http_response::json(R"({"ok":true})"));
  for (int hop = 0; hop < 12; ++hop)
    service.route(QStringLiteral("/hop%1").arg(hop),
                  Http_response::redirect(QStringLiteral("/hop%1").arg(hop + 1), hop % 2 == 0 ? 301 : 302));
  service.route(QStringLiteral("/hop10"), Http_response::json(R"({"ok":true})"));
  Portal portal(service.base_url(), nullptr);

  Probe_task posted;
  Reports posted_reports(posted);
  prepare(posted, portal, QStringLiteral("/moved"), PortalRequestMethod::Post);
  posted.sendPortalRequest();
  ASSERT_TRUE(ends(posted_reports));
  EXPECT_EQ(posted.readyState(), PortalReadyState::Complete);
  ASSERT_EQ(service.count(QStringLiteral("/here")), 1);
  EXPECT_EQ(service.log_of(QStringLiteral("/here")).front().method, QByteArray("GET"));
  EXPECT_EQ(posted_reports.events, (QStringList{"state 1", "state 3", "complete"})) << "Loading until the end";

  Probe_task ten_hops;
  Reports ten_reports(ten_hops);
  prepare(ten_hops, portal, QStringLiteral("/hop0"), PortalRequestMethod::Get);
  ten_hops.sendPortalRequest();
  ASSERT_TRUE(ends(ten_reports));
  EXPECT_EQ(ten_hops.readyState(), PortalReadyState::Complete) << "ten redirects are followed";

  service.route(QStringLiteral("/hop10"), Http_response::redirect(QStringLiteral("/hop11"), 302));
  service.clear_log();
  Probe_task eleven_hops;
  Reports eleven_reports(eleven_hops);
  prepare(eleven_hops, portal, QStringLiteral("/hop0"), PortalRequestMethod::Get);
  eleven_hops.sendPortalRequest();
  ASSERT_TRUE(ends(eleven_reports));
  EXPECT_EQ(eleven_reports.error.code(), 6);
  EXPECT_EQ(eleven_reports.error.details(), QStringLiteral("too many redirects"));
  EXPECT_EQ(service.log().size(), 11) << "the first request and ten redirects";
}

// A redirect's location may carry the token and other secrets in its query.
// They go on only to the same server, and never from https into the clear,
// where anyone on the way reads them, even on the same host and port. (No
// local https server is at hand, so the decision is driven directly.)
TEST(Portal_redirect_target, secrets_go_on_only_to_the_same_server_and_never_into_the_clear)
{
  const struct {
    const char* from;
    const char* location;
    bool ssl_required;
    const char* target;
  } cases[] = {
      {"https://h.test/a", "http://h.test/b?token=T&keep=1", false, "http://h.test/b?keep=1"},
      {"https://h.test:8443/a", "http://h.test:8443/b?token=T&password=p", false, "http://h.test:8443/b"},
      {"HTTPS://h.test/a", "HTTP://H.TEST/b?token=T", false, "http://h.test/b"},
      {"https://h.test/a", "http://h.test/b?token=T", true, "https://h.test/b?token=T"},
      {"https://h.test/a", "/b?token=T", false, "https://h.test/b?token=T"},
      {"https://h.test/a", "https://H.test/b?token=T", false, "https://h.test/b?token=T"},
      {"http://h.test/a", "http://h.test/b?token=T", false, "http://h.test/b?token=T"},
      {"http://h.test/a", "https://h.test/b?token=T", false, "https://h.test/b?token=T"},
      {"https://h.test/a", "https://other.test/b?token=T&keep=1", false, "https://other.test/b?keep=1"},
      {"https://h.test/a", "https://h.test:444/b?token=T", false, "https://h.test:444/b"},
  };
  for (const auto& c : cases) {
    const QUrl target = Gavlin::redirect_target(QUrl(QString::fromLatin1(c.from)),
                                                QUrl(QString::fromLatin1(c.location)), c.ssl_required);
    EXPECT_EQ(target.toString().toStdString(), c.target) << c.from << " -> " << c.location;
  }
}

TEST_F(Portal_task_test, a_redirect_to_another_server_carries_no_token)
{
  Local_service other;
  ASSERT_TRUE(other.start());
  other.route(QStringLiteral("/landing"), Http_response::json(R"({"ok":true})"));
  service.route(QStringLiteral("/away"),
                Http_response::redirect(other.url(QStringLiteral("/landing?f=json&token=T0K&password=pw&keep=1"))));
  service.route(QStringLiteral("/near"),
                Http_response::redirect(service.url(QStringLiteral("/nearby?f=json&token=T0K"))));
  service.route(QStringLiteral("/nearby"), Http_response::json(R"({"ok":true})"));
  Portal portal(service.base_url(), nullptr);
  portal.setToken(QStringLiteral("T0K"));

  Probe_task away;
  Reports away_reports(away);
  prepare(away, portal, QStringLiteral("/away"), PortalRequestMethod::Get);
  away.sendPortalRequest();
  ASSERT_TRUE(ends(away_reports));
  ASSERT_EQ(other.count(QStringLiteral("/landing")), 1);
  const Http_request landed = other.log().front();
  EXPECT_EQ(query_names(landed), (QStringList{"f", "keep"}));

  Probe_task near;
  Reports near_reports(near);
  prepare(near, portal, QStringLiteral("/near"), PortalRequestMethod::Get);
  near.sendPortalRequest();
  ASSERT_TRUE(ends(near_reports));
  ASSERT_EQ(service.count(QStringLiteral("/nearby")), 1);
  EXPECT_EQ(service.log_of(QStringLiteral("/nearby")).front().query_item(QStringLiteral("token")),
            QStringLiteral("T0K"))
      << "the same server keeps it";
}

TEST_F(Portal_task_test, answers_that_are_errors_or_no_json_fail_with_their_reason)
{
  service.route(QStringLiteral("/bad"),
                Http_response::json(R"({"error":{"code":400,"message":"Bad","details":["no such item"]}})"));
  service.route(QStringLiteral("/broken"), Http_response::json(R"({"a":)"));
  service.route(QStringLiteral("/reset"), [](const Http_request&) {
    Http_response response;
    response.fault = Http_response::Fault::reset;
    return response;
  });
  Portal portal(service.base_url(), nullptr);

  Probe_task bad;
  Reports bad_reports(bad);
  prepare(bad, portal, QStringLiteral("/bad"), PortalRequestMethod::Get);
  bad.sendPortalRequest();
  ASSERT_TRUE(ends(bad_reports));
  EXPECT_EQ(bad_reports.events, (QStringList{"state 1", "state 2", "error"}));
  EXPECT_EQ(bad_reports.error.code(), 400);
  EXPECT_EQ(bad_reports.error.message(), QStringLiteral("Bad"));
  EXPECT_EQ(bad_reports.error.details(), QStringLiteral("no such item"));
  EXPECT_EQ(bad.answers_read, 0);

  Probe_task broken;
  Reports broken_reports(broken);
  prepare(broken, portal, QStringLiteral("/broken"), PortalRequestMethod::Get);
  broken.sendPortalRequest();
  ASSERT_TRUE(ends(broken_reports));
  EXPECT_EQ(broken.readyState(), PortalReadyState::Error) << "an unreadable answer is no success";
  EXPECT_EQ(broken_reports.error.code(), 11);
  EXPECT_EQ(broken_reports.error.message(), QStringLiteral("Invalid Response"));
  EXPECT_TRUE(broken_reports.error.details().contains(QStringLiteral("offset")))
      << broken_reports.error.details().toStdString();
  EXPECT_EQ(broken.answers_read, 0);

  Probe_task reset;
  Reports reset_reports(reset);
  prepare(reset, portal, QStringLiteral("/reset"), PortalRequestMethod::Get);
  reset.sendPortalRequest();
  ASSERT_TRUE(ends(reset_reports));
  EXPECT_TRUE(reset_reports.error.message().startsWith(QStringLiteral("Network Error ")));
  EXPECT_EQ(reset_reports.error.message(), QStringLiteral("Network Error %1").arg(reset_reports.error.code()));
  EXPECT_FALSE(reset_reports.error.details().isEmpty());
}

TEST_F(Portal_task_test, raw_answers_keep_their_bytes)
{
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  image.save(&buffer, "PNG");
  service.route(QStringLiteral("/thumbnail.png"), [png](const Http_request&) {
    Http_response response;
    response.body = png;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    return response;
  });
  Portal portal(service.base_url(), nullptr);
  Probe_task task;
  Reports reports(task);
  prepare(task, portal, QStringLiteral("/thumbnail.png"), PortalRequestMethod::Get);
  task.requestParameters().remove(QStringLiteral("f"));
  task.sendPortalRequest();
  ASSERT_TRUE(ends(reports));
  EXPECT_EQ(task.readyState(), PortalReadyState::Complete);
  EXPECT_EQ(task.responseContent(), png);
  EXPECT_EQ(task.responseContentType(), QStringLiteral("image/png"));
  EXPECT_TRUE(task.responseValues().isEmpty());
  EXPECT_EQ(task.answers_read, 0);
  EXPECT_EQ(task.impl()->response_content_image().size(), QSize(3, 2));
  task.setResponseContentType(QStringLiteral("image/png; charset=x"));
  EXPECT_TRUE(task.impl()->response_content_image().isNull()) << "only the exact content types";
}

TEST_F(Portal_task_test, downloads_replace_the_whole_file_and_report_progress)
{
  service.route(QStringLiteral("/known"), Http_response::text("new bytes"));
  service.route(QStringLiteral("/unknown"), [](const Http_request&) {
    Http_response response = Http_response::text("close-delimited body");
    response.fault = Http_response::Fault::close_delimited;
    return response;
  });
  const QByteArray long_text(10000, 'a');
  service.route(QStringLiteral("/compressed"), [long_text](const Http_request&) {
    Http_response response;
    response.body = qCompress(long_text).mid(4); // a zlib stream
    response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
    return response;
  });
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("download.bin"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer file content");
  }
  Portal portal(service.base_url(), nullptr);

  Probe_task known;
  Reports known_reports(known);
  prepare(known, portal, QStringLiteral("/known"), PortalRequestMethod::Get);
  known.requestParameters().remove(QStringLiteral("f"));
  known.setResponseFilename(path);
  known.sendPortalRequest();
  ASSERT_TRUE(ends(known_reports));
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("new bytes")) << "no tail of the older file";
  written.close();
  EXPECT_TRUE(known.responseContent().isEmpty());
  ASSERT_FALSE(known_reports.percentages.isEmpty());
  EXPECT_EQ(known_reports.percentages.front(), 0);
  EXPECT_EQ(known_reports.percentages.back(), 100);

  QByteArray sink;
  QBuffer device(&sink);
  ASSERT_TRUE(device.open(QIODevice::WriteOnly));
  Probe_task unknown;
  Reports unknown_reports(unknown);
  prepare(unknown, portal, QStringLiteral("/unknown"), PortalRequestMethod::Get);
  unknown.requestParameters().remove(QStringLiteral("f"));
  unknown.setResponseDevice(&device);
  unknown.sendPortalRequest();
  ASSERT_TRUE(ends(unknown_reports));
  EXPECT_EQ(sink, QByteArray("close-delimited body"));
  EXPECT_TRUE(unknown_reports.percentages.contains(50)) << "the split until the end without a length";
  EXPECT_EQ(unknown_reports.percentages.back(), 100);

  Probe_task compressed;
  Reports compressed_reports(compressed);
  prepare(compressed, portal, QStringLiteral("/compressed"), PortalRequestMethod::Get);
  compressed.requestParameters().remove(QStringLiteral("f"));
  compressed.setResponseFilename(path);
  compressed.sendPortalRequest();
  ASSERT_TRUE(ends(compressed_reports));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), long_text);
  for (int percentage : compressed_reports.percentages)
    EXPECT_LE(percentage, 100) << "more bytes than the announced length";
}

// Qt can finish a reply without an error although its connection closed
// before the announced length arrived: such an answer fails as a network
// error, and a download of it leaves the old file in place.
TEST_F(Portal_task_test, an_answer_short_of_its_length_fails_and_keeps_the_old_file)
{
  const QByteArray old_content("the file as it was");
  const QByteArray json(R"({"id":"i1","title":"a title long enough"})");
  struct Case {
    const char* label;
    bool to_file;
    Gavlin_test::Canned_answer answer;
    bool completes;
  };
  const Case cases[] = {{"a download cut off", true, {200, QByteArray(120, 'd'), 220}, false},
                        {"a JSON answer cut off", false, {200, json, json.size() + 5}, false},
                        {"a download of its length", true, {200, QByteArray(120, 'd'), 120}, true},
                        {"a download without a length", true, {200, QByteArray(120, 'd'), -1}, true},
                        {"a JSON answer of its length", false, {200, json, json.size()}, true}};
  Portal portal(service.base_url(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("download.bin"));
    {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write(old_content);
    }
    Gavlin_test::Canned_access_manager manager(c.answer);
    Probe_task task;
    Reports reports(task);
    prepare(task, portal, QStringLiteral("/any"), PortalRequestMethod::Get);
    if (c.to_file) {
      task.requestParameters().remove(QStringLiteral("f"));
      task.setResponseFilename(path);
    }
    task.sendRequest(&manager, QString());
    ASSERT_TRUE(ends(reports));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray on_disk = file.readAll();
    if (c.completes) {
      EXPECT_EQ(task.readyState(), PortalReadyState::Complete);
      EXPECT_EQ(on_disk, c.to_file ? c.answer.body : old_content);
      if (!c.to_file) {
        EXPECT_EQ(task.responseValues().toVariantMap().value(QStringLiteral("id")), QVariant("i1"));
      }
      continue;
    }
    EXPECT_EQ(task.readyState(), PortalReadyState::Error);
    EXPECT_EQ(reports.error.code(), static_cast<int>(QNetworkReply::RemoteHostClosedError));
    EXPECT_EQ(reports.error.message(), QStringLiteral("Network Error 2"));
    EXPECT_EQ(reports.error.details(), QStringLiteral("The connection closed after %1 of the answer's %2 bytes.")
                                           .arg(c.answer.body.size())
                                           .arg(c.answer.announced_length));
    EXPECT_EQ(on_disk, old_content);
    EXPECT_EQ(task.answers_read, 0);
  }
}

TEST_F(Portal_task_test, an_upload_streams_its_file_and_a_missing_file_stops_it)
{
  service.route(QStringLiteral("/sharing/rest/content/users/u/addItem"), Http_response::json(R"({"success":true})"));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.zip"));
  const QByteArray content(200000, 'z');
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  Portal portal(service.base_url(), nullptr);
  Probe_task task;
  Reports reports(task);
  prepare(task, portal, QStringLiteral("/sharing/rest/content/users/u/addItem"), PortalRequestMethod::Get);
  task.requestParameters()[QStringLiteral("file")].fromString(QStringLiteral("data.zip"));
  task.requestParameters()[QStringLiteral("file")].setContentPath(path);
  task.sendPortalRequest();
  ASSERT_TRUE(ends(reports));
  EXPECT_EQ(task.readyState(), PortalReadyState::Complete);
  ASSERT_EQ(service.log().size(), 1);
  const Http_request sent = service.log().front();
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_TRUE(sent.header("content-type").startsWith("multipart/form-data; boundary=---------------------------"));
  EXPECT_TRUE(sent.body.contains("filename=\"data.zip\"\r\nContent-Type: application/zip\r\n\r\n" + content + "\r\n"));
  EXPECT_TRUE(reports.percentages.contains(50)) << "the whole body sent is half the scale";

  Probe_task missing;
  Reports missing_reports(missing);
  prepare(missing, portal, QStringLiteral("/sharing/rest/content/users/u/addItem"), PortalRequestMethod::Post);
  missing.requestParameters()[QStringLiteral("file")].fromString(QStringLiteral("gone.zip"));
  missing.requestParameters()[QStringLiteral("file")].setContentPath(dir.filePath(QStringLiteral("gone.zip")));
  missing.sendPortalRequest();
  EXPECT_EQ(missing_reports.events, (QStringList{"state 2", "error"}));
  EXPECT_EQ(missing_reports.error.code(), 1);
  EXPECT_TRUE(missing_reports.error.details().contains(QStringLiteral("gone.zip")));
  EXPECT_EQ(service.log().size(), 1) << "nothing sent in place of the file";
}

TEST_F(Portal_task_test, tokens_and_passwords_never_reach_the_log)
{
  static QStringList messages;
  messages.clear();
  QLoggingCategory::setFilterRules(QStringLiteral("gavlin.portal.debug=true"));
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { messages.append(message); });
  service.route(QStringLiteral("/token"), Http_response::json(R"({"token":"ANSWERED"})"));
  Portal portal(service.base_url(), nullptr);
  portal.setToken(QStringLiteral("T0KEN-SECRET"));
  Probe_task post;
  Reports post_reports(post);
  prepare(post, portal, QStringLiteral("/token"), PortalRequestMethod::Post);
  post.requestParameters()[QStringLiteral("password")].fromString(QStringLiteral("PASSW0RD-SECRET"));
  post.sendPortalRequest();
  Probe_task get;
  Reports get_reports(get);
  prepare(get, portal, QStringLiteral("/token"), PortalRequestMethod::Get);
  get.requestParameters()[QStringLiteral("password")].fromString(QStringLiteral("PASSW0RD-SECRET"));
  get.sendPortalRequest();
  const bool ended = ends(post_reports) && ends(get_reports);
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  ASSERT_TRUE(ended);
  const QString log = messages.join(QLatin1Char('\n'));
  EXPECT_FALSE(log.contains(QStringLiteral("SECRET"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("***"))) << log.toStdString();
}

// A server that answers with a body of `length` bytes of which it writes
// `written`, one every gap_ms, and then keeps the connection open.
class Trickling_server : public QTcpServer {
public:
  Trickling_server(QByteArray body, int written, int gap_ms) : body_(std::move(body)), written_(written)
  {
    timer_.setInterval(gap_ms);
    QObject::connect(&timer_, &QTimer::timeout, [this] { write_next_(); });
    QObject::connect(this, &QTcpServer::newConnection, [this] {
      socket_ = nextPendingConnection();
      QObject::connect(socket_, &QTcpSocket::readyRead, [this] {
        request_ += socket_->readAll();
        if (!request_.contains("\r\n\r\n") || timer_.isActive() || sent_ > 0)
          return;
        socket_->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                       QByteArray::number(body_.size()) + "\r\n\r\n");
        write_next_();
        timer_.start();
      });
    });
  }

private:
  void write_next_()
  {
    if (sent_ >= written_) {
      timer_.stop();
      return;
    }
    socket_->write(body_.mid(sent_++, 1));
  }

  QByteArray body_;
  int written_;
  int sent_ = 0;
  QByteArray request_;
  QTcpSocket* socket_ = nullptr;
  QTimer timer_;
};

TEST(Portal_transfer_timeout, ends_a_stalled_answer_but_not_one_whose_bytes_keep_coming)
{
  // A second of time-out; every byte comes 300 ms after the one before, so
  // the whole answer takes longer than the time-out but never stalls for it.
  const struct {
    const char* name;
    int written;
    bool completes;
  } cases[] = {{"all bytes, slowly", 5, true}, {"stalled after one byte", 1, false}};
  const int timeout = Gavlin::NetworkSettings::transferTimeoutSeconds();
  Gavlin::NetworkSettings::setTransferTimeoutSeconds(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Trickling_server server(QByteArrayLiteral("abcde"), c.written, 300);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Portal portal(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), nullptr);
    Probe_task task;
    Reports reports(task);
    prepare(task, portal, QStringLiteral("/slow"), PortalRequestMethod::Get);
    task.requestParameters().remove(QStringLiteral("f"));
    task.sendPortalRequest();
    EXPECT_TRUE(ends(reports));
    if (c.completes) {
      EXPECT_EQ(task.readyState(), PortalReadyState::Complete) << task.serviceError().message().toStdString();
      EXPECT_EQ(task.responseContent(), QByteArray("abcde"));
    } else {
      EXPECT_EQ(task.readyState(), PortalReadyState::Error);
      EXPECT_TRUE(reports.error.message().startsWith(QStringLiteral("Network Error")))
          << reports.error.message().toStdString();
    }
  }
  Gavlin::NetworkSettings::setTransferTimeoutSeconds(timeout);
}

TEST(Portal_task_state, ready_states_clearing_and_the_finish_estimate)
{
  Probe_task task;
  Reports reports(task);
  task.setReadyState(PortalReadyState::Complete);
  task.setReadyState(PortalReadyState::Complete);
  EXPECT_EQ(reports.events, (QStringList{"state 3", "complete", "state 3", "complete"})) << "the same state signals";

  task.setRequestUrl(QUrl(QStringLiteral("https://portal.example")));
  task.setRequestPath(QStringLiteral("/sharing"));
  task.requestParameters()[QStringLiteral("q")].fromString(QStringLiteral("x"));
  task.setResponseFilename(QStringLiteral("/tmp/somewhere"));
  task.fromJson(QStringLiteral("{\"a\":1}"));
  const QString boundary = task.encodeRequestContentType();
  task.clear();
  EXPECT_EQ(task.readyState(), PortalReadyState::Complete);
  EXPECT_TRUE(task.requestUrl().isEmpty());
  EXPECT_TRUE(task.requestPath().isEmpty());
  EXPECT_TRUE(task.requestParameters().isEmpty());
  EXPECT_TRUE(task.isEmpty());
  EXPECT_EQ(task.responseFilename(), QStringLiteral("/tmp/somewhere"));

  task.raiseError(ServiceError(7, QStringLiteral("Empty Credentials"), QStringLiteral("Empty Credentials")));
  EXPECT_EQ(task.toJson(),
            QStringLiteral(R"({"error":{"code":7,"details":["Empty Credentials"],"message":"Empty Credentials"}})"));
  EXPECT_EQ(task.serviceError().code(), 7);

  PortalProgressInfo progress;
  const QDateTime start = QDateTime::currentDateTimeUtc().addMSecs(-1000);
  progress.setStartTime(start);
  progress.setProgressPercentage(25);
  task.impl()->set_progress(progress);
  const qint64 estimate = start.msecsTo(task.impl()->progress.estimatedFinishTime());
  EXPECT_GE(estimate, 4000);
  EXPECT_LT(estimate, 8000);
  progress.setProgressPercentage(0);
  task.impl()->set_progress(progress);
  EXPECT_TRUE(task.impl()->progress[QStringLiteral("estimatedFinishedTime")].isEmpty()) << "no estimate at 0 %";
  (void)boundary;
}

// One task asked again and again: every URL follows the portal URL and
// path set last, whichever of them changed, and the query the parameters
// then hold.
TEST(Portal_task_state, each_request_url_follows_the_url_and_path_set_last)
{
  struct Step {
    const char* url;
    const char* path;
    const char* q; // null: no parameter
    const char* expected;
  };
  const Step steps[] = {
      {"https://portal.example/my", "/sharing/rest/search", "a", "https://portal.example/my/sharing/rest/search?q=a"},
      {"https://portal.example/my", "/sharing/rest/search", "b", "https://portal.example/my/sharing/rest/search?q=b"},
      {"https://portal.example/my", "/sharing/rest/community/users", "b",
       "https://portal.example/my/sharing/rest/community/users?q=b"},
      {"https://other.example/my", "/sharing/rest/community/users", nullptr,
       "https://other.example/my/sharing/rest/community/users"},
      {"https://other.example:8443/my", "/sharing/rest/community/users", nullptr,
       "https://other.example:8443/my/sharing/rest/community/users"},
      {"https://portal.example/my", "/sharing/rest/search", "a", "https://portal.example/my/sharing/rest/search?q=a"},
      {"", "", nullptr, ""},
  };
  Probe_task task;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.url) + step.path);
    task.setRequestUrl(QUrl(QString::fromUtf8(step.url)));
    task.setRequestPath(QString::fromUtf8(step.path));
    task.requestParameters().clear();
    if (step.q != nullptr)
      task.requestParameters()[QStringLiteral("q")].fromString(QString::fromUtf8(step.q));
    EXPECT_EQ(task.encodeHttpGetUrl(QString()).toString(), QString::fromUtf8(step.expected));
    EXPECT_EQ(task.encodeHttpPostUrl().toString(), QString::fromUtf8(step.expected).section(QLatin1Char('?'), 0, 0));
  }
}

TEST(Portal_task_state, a_get_query_holds_the_parameters_and_the_token_as_a_map_of_both_writes_them)
{
  // The query as a map of the parameters with the token put in writes it:
  // items in key order, the token in place of a parameter of its name,
  // each name and value percent-encoded whole.
  const auto map_written = [](QVariantMap items, const QString& token) {
    if (!token.isEmpty())
      items.insert(QStringLiteral("token"), token);
    QUrlQuery query;
    for (auto item = items.constBegin(); item != items.constEnd(); ++item)
      query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(item.key())),
                         QString::fromLatin1(QUrl::toPercentEncoding(item.value().toString())));
    QUrl url(QStringLiteral("https://portal.example/my/sharing/rest/search"));
    url.setQuery(query);
    return url;
  };
  const struct {
    const char* name;
    QVariantMap parameters;
    QString token;
  } cases[] = {
      {"no parameters", {}, QString()},
      {"no parameters, a token", {}, QStringLiteral("T0K")},
      {"the token after every name", {{"f", "json"}, {"q", "owner:ann"}}, QStringLiteral("T0K")},
      {"the token among the names", {{"f", "json"}, {"q", "a"}, {"type", "Web Map"}, {"z", "1"}}, QStringLiteral("T")},
      {"the token first", {{"u", "1"}, {"v", "2"}}, QStringLiteral("T")},
      {"a parameter of the token's name replaced", {{"a", "1"}, {"token", "mine"}, {"z", "2"}}, QStringLiteral("T")},
      {"a parameter of the token's name sent without a token", {{"a", "1"}, {"token", "mine"}}, QString()},
      {"names close to the token's",
       {{"tok", "1"}, {"tokens", "2"}, {"Token", "3"}, {"_x", "4"}, {"toke", "5"}},
       QStringLiteral("T")},
      {"values that need escapes",
       {{"q", "a b&token=forged"}, {"u", QStringLiteral("ä€")}, {"s", "~-._"}, {"p", "1+1=2"}, {"e", ""}},
       QStringLiteral("T&k=v")},
      {"a name that needs escapes", {{"a b", "1"}, {QStringLiteral("näme"), "2"}}, QStringLiteral("T")},
      {"characters a URL shows decoded", {{"q", "x{y}|z\"<>\\^"}}, QStringLiteral("T")},
      {"null and numbers", {{"n", QVariant()}, {"start", 11}, {"num", 10}, {"w", 0.5}}, QStringLiteral("T")},
  };
  Probe_task task;
  task.setRequestUrl(QUrl(QStringLiteral("https://portal.example/my")));
  task.setRequestPath(QStringLiteral("/sharing/rest/search"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    task.setRequestParameters(Gavlin::PortalRestValue(c.parameters));
    const QUrl expected = map_written(c.parameters, c.token);
    const QUrl url = task.encodeHttpGetUrl(c.token);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), expected.toString(QUrl::FullyEncoded));
    EXPECT_EQ(url.toString(), expected.toString());
    EXPECT_EQ(url, expected);
  }
  // Parameters taken from a record handed out of a list are read another
  // way; they are written alike.
  const QVariantMap record{{"q", "a b"}, {"type", "x"}, {"a", "1"}};
  const Gavlin::PortalRestValue answer(QVariantMap{{"results", QVariantList{record}}});
  const QList<Gavlin::PortalItemInfo> records = answer[QStringLiteral("results")].toList<Gavlin::PortalItemInfo>();
  ASSERT_EQ(records.size(), 1);
  task.setRequestParameters(records.front());
  EXPECT_EQ(task.encodeHttpGetUrl(QStringLiteral("T")).toString(QUrl::FullyEncoded),
            map_written(record, QStringLiteral("T")).toString(QUrl::FullyEncoded));
}

} // namespace
