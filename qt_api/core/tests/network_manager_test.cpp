// Tiles, tile queries, token refreshes, downloads' Range header, HTTP
// authentication and redirects of the network manager, against the local
// service.
#include "network_test_support.h"
#include "qt_wait_until.h"

#include "qt_api/identity_manager.h"
#include "qt_api/network_reply.h"
#include "qt_api/network_settings.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/user_credentials.h"
#include "qt_api/user_credentials_impl.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Gavlin;
using namespace Gavlin_test;

namespace {

const QByteArray png_bytes("\x89PNG\r\n\x1a\n-tile-", 14);

class Network : public ::testing::Test {
protected:
  void SetUp() override
  {
    IdentityManager::removeAllCredentials();
    ASSERT_TRUE(http_.start());
    ASSERT_TRUE(https_.start());
    ASSERT_TRUE(manager_.initialize());
  }
  void TearDown() override { IdentityManager::removeAllCredentials(); }

  Tile_request_message tile(const QString& service, int id, int level, int row, int col,
                            UserCredentials* credentials = nullptr)
  {
    Tile_request_message m;
    m.service_url = service;
    m.status = 1;
    m.request_type = 1;
    m.id = id;
    m.level = level;
    m.row = row;
    m.column = col;
    m.credentials = credentials;
    return m;
  }

  QList<Tile_request_message> wait_for_tiles(QSignalSpy& spy, int count)
  {
    EXPECT_TRUE(gavlin_test::wait_until(
        std::to_string(count) + " tile answers", [&] { return spy.count() >= count; }, [&] { spy.wait(100); }));
    QList<Tile_request_message> tiles;
    for (const QList<QVariant>& args : spy)
      tiles.append(args.at(0).value<Tile_request_message>());
    return tiles;
  }

  // A connect message to the service through the manager, answered: both
  // have gone round their loops since whatever was asked before it.
  void round_trip(Local_service& service)
  {
    service.route("/round-trip", Http_response::json(R"({"ok":true})"));
    QSignalSpy answers(&manager_, &Network_manager::signal_connect_response);
    manager_.start_connect_message(Connect_message(999, QUrl(service.url("/round-trip")), nullptr, 1, {}, {}));
    EXPECT_TRUE(gavlin_test::wait_until(
        "a round trip through the manager", [&] { return !answers.isEmpty(); }, [&] { answers.wait(100); }));
  }

  Local_service http_{false};
  Local_service https_{true};
  Network_manager manager_;
};

} // namespace

TEST_F(Network, tiles_are_fetched_from_the_rest_path_with_token_and_referer)
{
  http_.route("/MapServer/tile/*", [](const Http_request& r) {
    if (r.path.endsWith("/9/9/9"))
      return Http_response::text("");
    if (r.path.endsWith("/4/4/4"))
      return Http_response::text("<html>gone</html>", 404);
    return Http_response::text(png_bytes).with_header("ETag", "\"v1\"");
  });
  UserCredentials credentials;
  credentials.setUserToken("tok+1", "app.example");
  QSignalSpy spy(&manager_, &Network_manager::signal_tile_response);
  manager_.request_tile(tile(http_.url("/MapServer"), 1, 3, 5, 7, &credentials), false);
  manager_.request_tile(tile(http_.url("/MapServer"), 2, 9, 9, 9, &credentials), false);
  manager_.request_tile(tile(http_.url("/MapServer"), 3, 4, 4, 4, &credentials), false);
  const auto tiles = wait_for_tiles(spy, 3);
  ASSERT_EQ(tiles.size(), 3);
  for (const auto& t : tiles) {
    if (t.id == 1) {
      EXPECT_EQ(t.status, 4);
      EXPECT_EQ(t.bytes, png_bytes);
      EXPECT_EQ(t.etag, "\"v1\"");
      EXPECT_EQ(t.http_status, 200);
    } else if (t.id == 2) {
      EXPECT_EQ(t.status, 6);
      EXPECT_EQ(t.http_status, 200);
    } else {
      // A failed tile keeps the server's status for the layer to tell.
      EXPECT_EQ(t.http_status, 404);
    }
  }
  const Http_request sent = http_.log_of("/MapServer/tile/3/5/7").value(0);
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.query_item("token"), "tok+1");
  EXPECT_EQ(sent.header("Referer"), "app.example");
  EXPECT_EQ(sent.header("User-Agent"), "Torvik.Runtime.Qt.10.2.7");
}

TEST_F(Network, a_tile_answer_past_the_limit_is_stopped_without_reading_it_to_its_end)
{
  // Each answer never ends: only a reply stopped at the limit is answered.
  const qint64 limit = 64 * 1024;
  Http_response announced = Http_response::text(png_bytes);
  announced.fault = Http_response::Fault::unending;
  announced.with_header("Content-Length", "52000000");
  Http_response streamed = Http_response::text(png_bytes + QByteArray(4 * limit, 'x'));
  streamed.fault = Http_response::Fault::unending;
  const struct {
    const char* name;
    Http_response answer;
  } cases[] = {
      {"a Content-Length past the limit", announced},
      {"bytes without a length past the limit", streamed},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http_.route("/MapServer/tile/*", c.answer);
    QSignalSpy spy(&manager_, &Network_manager::signal_tile_response);
    Tile_request_message m = tile(http_.url("/MapServer"), ++id, 1, 2, 3);
    m.maximum_bytes = limit;
    manager_.request_tile(m, false);
    const auto tiles = wait_for_tiles(spy, 1);
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0].status, 6) << "answered empty";
    EXPECT_TRUE(tiles[0].bytes.isEmpty());
    EXPECT_TRUE(tiles[0].too_large);
  }
  // Within the limit, or without one, a tile arrives whole.
  http_.route("/MapServer/tile/*", Http_response::text(png_bytes));
  for (const qint64 maximum : {qint64(0), qint64(png_bytes.size())}) {
    QSignalSpy spy(&manager_, &Network_manager::signal_tile_response);
    Tile_request_message m = tile(http_.url("/MapServer"), ++id, 1, 2, 3);
    m.maximum_bytes = maximum;
    manager_.request_tile(m, false);
    const auto tiles = wait_for_tiles(spy, 1);
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0].bytes, png_bytes) << maximum;
    EXPECT_FALSE(tiles[0].too_large);
  }
}

TEST_F(Network, a_redirect_to_another_host_gets_no_token_and_is_remembered)
{
  Local_service other(false);
  ASSERT_TRUE(other.start(QHostAddress("127.0.0.2")));
  other.route("/cache/tile/*", Http_response::text(png_bytes));
  http_.route("/MapServer/tile/*", [&](const Http_request& r) {
    return Http_response::redirect(other.url("/cache") + r.path.mid(QString("/MapServer").size()));
  });
  UserCredentials credentials;
  credentials.setUserToken("secret-token", "app.example");
  QSignalSpy spy(&manager_, &Network_manager::signal_tile_response);
  manager_.request_tile(tile(http_.url("/MapServer"), 1, 1, 2, 3, &credentials), false);
  ASSERT_EQ(wait_for_tiles(spy, 1).value(0).bytes, png_bytes);
  manager_.request_tile(tile(http_.url("/MapServer"), 2, 1, 2, 4, &credentials), false);
  ASSERT_EQ(wait_for_tiles(spy, 2).size(), 2);
  EXPECT_EQ(http_.log().size(), 1); // the second tile went to the redirected base at once
  for (const Http_request& r : other.log()) {
    EXPECT_TRUE(r.query_item("token").isEmpty()) << r.path.toStdString();
    EXPECT_TRUE(r.header("Referer").isEmpty());
  }
}

TEST_F(Network, tiles_rejected_with_one_expired_token_share_one_refresh)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  https_.route("/svc/rest/services/A/MapServer/tile/*", [](const Http_request& r) {
    return r.query_item("token") == "good"
               ? Http_response::text(png_bytes)
               : Http_response::json(R"({"error":{"code":498,"message":"Invalid token."}})");
  });
  UserCredentials credentials;
  credentials.setUserAccount("u", "p+&");
  credentials.setUserToken("expired", "marrowfelkin");
  credentials.setTokenServiceUrl(https_.url("/svc/tokens/generateToken"));
  const QString service = https_.url("/svc/rest/services/A/MapServer");
  QSignalSpy spy(&manager_, &Network_manager::signal_tile_response);
  for (int i = 0; i < 3; ++i)
    manager_.request_tile(tile(service, i, 1, 1, i, &credentials), false);
  const auto tiles = wait_for_tiles(spy, 3);
  ASSERT_EQ(tiles.size(), 3);
  for (const auto& t : tiles) {
    EXPECT_EQ(t.status, 4);
    EXPECT_EQ(t.bytes, png_bytes);
  }
  EXPECT_EQ(https_.count("/svc/tokens/generateToken"), 1);
  EXPECT_EQ(credentials.token(), "good");
}

TEST_F(Network, a_failed_refresh_answers_the_waiting_tiles_with_its_error_once)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  https_.route("/svc/rest/services/A/MapServer/tile/*",
               Http_response::json(R"({"error":{"code":498,"message":"Invalid token."}})"));
  UserCredentials credentials;
  credentials.setUserAccount("u", "wrong");
  credentials.setUserToken("expired", "marrowfelkin");
  credentials.setTokenServiceUrl(https_.url("/svc/tokens/generateToken"));
  const QString service = https_.url("/svc/rest/services/A/MapServer");
  QSignalSpy spy(&manager_, &Network_manager::signal_tile_response);
  manager_.request_tile(tile(service, 1, 1, 1, 1, &credentials), false);
  manager_.request_tile(tile(service, 2, 1, 1, 2, &credentials), false);
  const auto tiles = wait_for_tiles(spy, 2);
  ASSERT_EQ(tiles.size(), 2);
  for (const auto& t : tiles) {
    EXPECT_EQ(t.status, 4);
    EXPECT_TRUE(t.bytes.contains("error"));
  }
  round_trip(https_);
  EXPECT_EQ(https_.count("/svc/tokens/generateToken"), 1); // no endless refreshing
}

TEST_F(Network, a_token_less_tile_with_a_json_error_is_delivered)
{
  http_.route("/MapServer/tile/*", Http_response::json(R"({"error":{"code":499,"message":"Token Required"}})"));
  UserCredentials credentials;
  QSignalSpy spy(&manager_, &Network_manager::signal_tile_response);
  manager_.request_tile(tile(http_.url("/MapServer"), 1, 0, 0, 0, &credentials), false);
  const auto tiles = wait_for_tiles(spy, 1);
  ASSERT_EQ(tiles.size(), 1);
  EXPECT_EQ(tiles[0].status, 4);
  EXPECT_TRUE(tiles[0].bytes.contains("Token Required"));
}

TEST_F(Network, queries_of_one_id_keep_one_on_the_wire_and_the_newest_follows)
{
  http_.route("/MapServer/export",
              [](const Http_request& r) { return Http_response::text(r.query_item("n").toUtf8()); });
  QSignalSpy spy(&manager_, &Network_manager::signal_tile_response);
  for (int n = 1; n <= 3; ++n) {
    Tile_request_message m = tile(http_.url("/MapServer"), 7, -1, -1, -1);
    m.request_type = 3;
    m.path_suffix = "/export";
    m.parameters.insert("n", QString::number(n));
    m.first_envelope = Envelope(n, 0, n + 10, 10);
    m.second_envelope = Envelope(0, n, 5, n + 5);
    manager_.request_tile_query(m);
  }
  const auto tiles = wait_for_tiles(spy, 2);
  ASSERT_EQ(tiles.size(), 2);
  EXPECT_EQ(tiles[0].bytes, "1");
  EXPECT_EQ(tiles[1].bytes, "3");
  // The requester's envelopes come back with the answer they belong to.
  EXPECT_EQ(tiles[0].first_envelope, Envelope(1, 0, 11, 10));
  EXPECT_EQ(tiles[1].second_envelope, Envelope(0, 3, 5, 8));
  EXPECT_TRUE(std::isnan(Tile_request_message().first_envelope.xMin()));
  round_trip(http_);
  EXPECT_EQ(http_.count("/MapServer/export"), 2);
}

TEST_F(Network, download_range_header_only_for_offsets_from_zero)
{
  http_.route("/file", [](const Http_request&) { return Http_response::text("content"); });
  for (qint64 offset : {qint64(0), qint64(5), qint64(-1)}) {
    http_.clear_log();
    Network_manager manager;
    manager.initialize();
    std::unique_ptr<Network_reply> relay(
        manager.send_download_request(Connect_message(0, QUrl(http_.url("/file")), nullptr, 1, {}, {}), offset));
    QSignalSpy done(relay.get(), &Network_reply::download_complete);
    ASSERT_TRUE(done.wait(60000));
    const QByteArray range = http_.log().value(0).header("Range");
    if (offset < 0)
      EXPECT_TRUE(range.isEmpty());
    else
      EXPECT_EQ(range, "bytes=" + QByteArray::number(offset) + "-");
  }
}

TEST_F(Network, http_authentication_is_answered_once_and_only_over_https)
{
  auto challenge = [](const Http_request& r) {
    if (r.header("Authorization") == "Basic " + QByteArray("u:p").toBase64())
      return Http_response::json(R"({"ok":true})");
    return Http_response::text("no", 401).with_header("WWW-Authenticate", "Basic realm=\"x\"");
  };
  https_.route("/secure", challenge);
  http_.route("/secure", challenge);
  UserCredentials good;
  good.setUserAccount("u", "p");
  Connect_message result = run_to_end(manager_, Connect_message(1, QUrl(https_.url("/secure")), &good, 1, {}, {}));
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(good.authenticationType(), 2);

  // Over plain http the password is never offered.
  Network_manager plain;
  plain.initialize();
  result = run_to_end(plain, Connect_message(1, QUrl(http_.url("/secure")), &good, 1, {}, {}));
  EXPECT_EQ(result.status, 6);
  for (const Http_request& r : http_.log())
    EXPECT_TRUE(r.header("Authorization").isEmpty());

  // Wrong credentials: one answer, then the composed error with code 4's body.
  Network_manager wrong_manager;
  wrong_manager.initialize();
  UserCredentials wrong;
  wrong.setUserAccount("u", "x");
  https_.clear_log();
  result = run_to_end(wrong_manager, Connect_message(1, QUrl(https_.url("/secure")), &wrong, 1, {}, {}));
  EXPECT_EQ(result.status, 6);
  EXPECT_TRUE(result.response.contains("Authentication required."));
}

TEST_F(Network, redirected_rest_requests_are_posted_again_with_their_parameters)
{
  TorvikRuntime::setDoPost(true);
  http_.route("/old/MapServer", Http_response::redirect(http_.url("/new/MapServer"), 301));
  http_.route("/new/MapServer", [](const Http_request& r) {
    return Http_response::json(r.form_item("where") == "1" && r.form_item("f") == "json" ? R"({"ok":1})"
                                                                                         : R"({"ok":0})");
  });
  const Connect_message result =
      run_to_end(manager_, Connect_message(1, QUrl(http_.url("/old/MapServer?where=1")), nullptr, 1, {}, {}));
  TorvikRuntime::setDoPost(false);
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.response, R"({"ok":1})");
  EXPECT_EQ(http_.log_of("/new/MapServer").value(0).method, "POST");
}

TEST_F(Network, https_to_http_redirects_are_not_followed)
{
  http_.route("/target", Http_response::json(R"({"ok":1})"));
  https_.route("/start", Http_response::redirect(http_.url("/target")));
  UserCredentials credentials;
  credentials.setUserToken("t", "r");
  const Connect_message result =
      run_to_end(manager_, Connect_message(1, QUrl(https_.url("/start")), &credentials, 1, {}, {}));
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(http_.count("/target"), 0);
}

TEST_F(Network, a_request_ending_during_a_token_refresh_still_gets_its_answer)
{
  add_secured_server(https_, https_.url("/svc/tokens/generateToken"));
  Http_response slow_token = Http_response::json(R"({"token":"good","expires":4102444800000})");
  slow_token.delay_ms = 400;
  https_.route("/svc/tokens/generateToken", slow_token);
  https_.route("/svc/rest/services/A/MapServer/tile/*", [](const Http_request& r) {
    return r.query_item("token") == "good"
               ? Http_response::text(png_bytes)
               : Http_response::json(R"({"error":{"code":498,"message":"Invalid token."}})");
  });
  http_.route("/open", Http_response::json(R"({"open":true})"));
  UserCredentials credentials;
  credentials.setUserAccount("u", "p+&");
  credentials.setUserToken("expired", "marrowfelkin");
  credentials.setTokenServiceUrl(https_.url("/svc/tokens/generateToken"));
  QSignalSpy tiles(&manager_, &Network_manager::signal_tile_response);
  QSignalSpy answers(&manager_, &Network_manager::signal_connect_response);
  manager_.request_tile(tile(https_.url("/svc/rest/services/A/MapServer"), 1, 1, 1, 1, &credentials), false);
  // The refresh is then waiting for its token.
  ASSERT_TRUE(gavlin_test::wait_with_events("the token refresh to reach the service",
                                            [&] { return https_.count("/svc/tokens/generateToken") > 0; }));
  manager_.start_connect_message(Connect_message(5, QUrl(http_.url("/open")), nullptr, 1, {}, {}));
  ASSERT_EQ(wait_for_tiles(tiles, 1).size(), 1);
  ASSERT_TRUE(gavlin_test::wait_until(
      "the connect answer", [&] { return !answers.isEmpty(); }, [&] { answers.wait(50); }));
  ASSERT_EQ(answers.size(), 1);
  const Connect_message answer = answers.first().at(0).value<Connect_message>();
  EXPECT_EQ(answer.id, 5);
  EXPECT_EQ(answer.response, R"({"open":true})");
  EXPECT_EQ(tiles.first().at(0).value<Tile_request_message>().bytes, png_bytes);
}

TEST_F(Network, a_manager_destroyed_with_requests_on_the_wire_answers_nothing)
{
  Http_response silent;
  silent.fault = Http_response::Fault::no_answer;
  http_.route("/silent", silent);
  http_.route("/silent/tile/*", silent);
  auto manager = std::make_unique<Network_manager>();
  manager->initialize();
  manager->start_connect_message(Connect_message(1, QUrl(http_.url("/silent")), nullptr, 1, {}, {}));
  manager->request_tile(tile(http_.url("/silent"), 2, 0, 0, 0), false);
  ASSERT_TRUE(gavlin_test::wait_with_events("both requests on the wire", [&] { return http_.log().size() >= 2; }));
  manager.reset();
  round_trip(http_);
  EXPECT_EQ(http_.log().size() - http_.count("/round-trip"), 2);
}
