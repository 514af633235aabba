// The dispatcher thread: requests cross to its own thread by queued
// signals, one network manager serves them all, cancels are dropped.
#include "local_service.h"
#include "qt_wait_until.h"

#include "qt_api/dispatcher_thread.h"
#include "qt_api/identity_manager.h"
#include "qt_api/request_records.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Gavlin;
using namespace Gavlin_test;

namespace {

// The layer side: its signals reach the dispatcher queued.
class Layer_side : public QObject {
  Q_OBJECT

public:
  // Starts true and is cleared by the first answer that arrives on a wrong thread. Nothing sets it
  // back, so one stray answer among many is enough to fail the check.
  std::atomic<bool> answered_on_own_thread{true};
  QList<Tile_request_message> tiles;
  QList<Connect_message> connects;

signals:
  void signal_tile_request(Tile_request_message request);
  void signal_connect_message(Connect_message message);

public slots:
  // Runs on the layer's own thread if the dispatcher's signal was queued. A direct call from the
  // network thread would also change the list while the test reads it.
  void on_receive_tile_response(Tile_request_message m)
  {
    if (QThread::currentThread() != thread())
      answered_on_own_thread = false;
    tiles.append(m);
  }
  void on_receive_connect_response(Connect_message m) { connects.append(m); }
};

// The connections are of the automatic kind: Qt compares the emitting thread with the receiver's
// and queues the call when they differ. Answers therefore reach the layer while the test's thread
// is processing events, which is why the tests wait with wait_with_events.
void wire(Layer_side& layer, Dispatcher_thread& dispatcher)
{
  QObject::connect(&layer, &Layer_side::signal_connect_message, &dispatcher,
                   &Dispatcher_thread::receive_connect_request);
  QObject::connect(&dispatcher, &Dispatcher_thread::signal_connect_response, &layer,
                   &Layer_side::on_receive_connect_response);
  QObject::connect(&layer, &Layer_side::signal_tile_request, &dispatcher, &Dispatcher_thread::receive_tile_request);
  QObject::connect(&dispatcher, &Dispatcher_thread::signal_tile_response, &layer,
                   &Layer_side::on_receive_tile_response);
}

// The id doubles as the column while level and row stay 0, so each id has an address of its own:
// id 99 would be fetched from /MapServer/tile/0/0/99.
Tile_request_message tile_of(const QString& service, int id, int status)
{
  Tile_request_message m;
  m.service_url = service;
  m.status = status;
  m.request_type = 1;
  m.id = id;
  m.level = 0;
  m.row = 0;
  m.column = id;
  return m;
}

} // namespace

TEST(Dispatcher_thread_concurrency, one_manager_serves_tiles_and_connect_messages)
{
  Local_service service;
  service.route("/MapServer", Http_response::json(R"({"name":"m"})"));
  service.route("/MapServer/tile/*", Http_response::text("img"));
  // On a thread of its own the service can answer while the test's thread is busy or blocked. It
  // is ended by stop().
  ASSERT_TRUE(service.start_on_own_thread());
  Layer_side layer;
  auto dispatcher = std::make_unique<Dispatcher_thread>();
  wire(layer, *dispatcher);

  emit layer.signal_connect_message(Connect_message(1, QUrl(service.url("/MapServer")), nullptr, 1, {}, {}));
  for (int i = 0; i < 5; ++i)
    emit layer.signal_tile_request(tile_of(service.url("/MapServer"), i, 1));
  // Status 5 marks the cancel. Its id was not requested before, so any trace of 99 at the service
  // would mean the cancel was sent out as a request.
  emit layer.signal_tile_request(tile_of(service.url("/MapServer"), 99, 5)); // a cancel
  ASSERT_TRUE(gavlin_test::wait_with_events("five tiles and the connect answer",
                                            [&] { return layer.tiles.size() >= 5 && !layer.connects.isEmpty(); }));
  // The wait ends at five or more, and this check then rules out a sixth answer, such as one to
  // the cancel.
  ASSERT_EQ(layer.tiles.size(), 5);
  ASSERT_EQ(layer.connects.size(), 1);
  EXPECT_EQ(layer.connects[0].status, 4);
  EXPECT_TRUE(layer.answered_on_own_thread);
  EXPECT_EQ(dispatcher->managers_made(), 1);
  // A request after the cancel, answered: the cancel went through before it.
  emit layer.signal_tile_request(tile_of(service.url("/MapServer"), 6, 1));
  ASSERT_TRUE(
      gavlin_test::wait_with_events("the tile asked after the cancel", [&] { return layer.tiles.size() >= 6; }));
  EXPECT_EQ(service.count("/MapServer/tile/0/0/99"), 0);
  for (const auto& t : layer.tiles)
    EXPECT_EQ(t.bytes, "img");
  // The dispatcher goes first, while the service still runs and the layer it is connected to still
  // exists.
  dispatcher.reset();
  service.stop();
}

TEST(Dispatcher_thread_concurrency, destroying_it_with_requests_on_the_wire_answers_nothing_more)
{
  Local_service service;
  Http_response silent;
  // With no answer coming, the requests are sure to be still open when the dispatcher is
  // destroyed.
  silent.fault = Http_response::Fault::no_answer;
  service.route("/MapServer/tile/*", silent);
  ASSERT_TRUE(service.start_on_own_thread());
  Layer_side layer;
  auto dispatcher = std::make_unique<Dispatcher_thread>();
  wire(layer, *dispatcher);
  for (int i = 0; i < 3; ++i)
    emit layer.signal_tile_request(tile_of(service.url("/MapServer"), i, 1));
  // The service's log shows that the requests have left. Destroying the dispatcher sooner might
  // catch them in its queue, which is a different case.
  ASSERT_TRUE(gavlin_test::wait_with_events("three requests on the wire", [&] { return service.log().size() >= 3; }));
  dispatcher.reset();
  // The dispatcher's thread is gone: whatever it sent is posted already.
  QCoreApplication::sendPostedEvents();
  // The events were delivered first on purpose: an answer still in the queue would leave the list
  // empty and hide the failure.
  EXPECT_TRUE(layer.tiles.isEmpty());
  service.stop();
}

TEST(Dispatcher_thread_concurrency, the_application_decides_about_ssl_errors_before_the_reply_goes_on)
{
  Local_service service(true);
  service.use_certificate(Local_service::Certificate::other_name);
  service.route("/MapServer", Http_response::json(R"({"name":"m"})"));
  ASSERT_TRUE(service.start_on_own_thread());
  std::atomic<bool> handled_on_application_thread{false};
  // The lambda is connected without a receiver object, so it runs on whichever thread emits the
  // signal. Comparing with this value thus tells where the identity manager was made to emit.
  QThread* application_thread = QThread::currentThread();
  // The application accepts this server's certificate; the library itself
  // never ignores an SSL error.
  auto c = QObject::connect(IdentityManager::instance(), &IdentityManager::sslErrors,
                            [&](QNetworkReply* reply, QList<QSslError>) {
                              handled_on_application_thread = QThread::currentThread() == application_thread;
                              // This has to take effect before the network thread decides about
                              // the connection, so that thread must hold the reply back until the
                              // handler has returned.
                              reply->ignoreSslErrors();
                            });
  Layer_side layer;
  auto dispatcher = std::make_unique<Dispatcher_thread>();
  wire(layer, *dispatcher);
  emit layer.signal_connect_message(Connect_message(1, QUrl(service.url("/MapServer")), nullptr, 1, {}, {}));
  // EXPECT rather than ASSERT, so that a time-out still reaches the disconnect below. The handler
  // refers to local variables and must not stay connected.
  EXPECT_TRUE(gavlin_test::wait_with_events("the connect answer", [&] { return !layer.connects.isEmpty(); }));
  QObject::disconnect(c);
  ASSERT_EQ(layer.connects.size(), 1);
  EXPECT_EQ(layer.connects[0].status, 4);
  EXPECT_TRUE(handled_on_application_thread);
  dispatcher.reset();
  service.stop();
}

TEST(Dispatcher_thread_concurrency, an_ssl_error_handler_may_wait_on_the_network_thread)
{
  // The application's handler runs on its own thread and here waits for
  // the network thread to do something: the network thread must go on
  // turning its events while the handler is asked, or both wait for good.
  Local_service service(true);
  service.use_certificate(Local_service::Certificate::other_name);
  service.route("/MapServer", Http_response::json(R"({"name":"m"})"));
  ASSERT_TRUE(service.start_on_own_thread());
  auto dispatcher = std::make_unique<Dispatcher_thread>();
  QObject on_network_thread;
  // Calls queued to this object now run in the dispatcher's event loop. It stands in for any work
  // an application might have waiting on that thread.
  on_network_thread.moveToThread(dispatcher.get());
  std::atomic<bool> network_thread_answered{false};
  auto c = QObject::connect(IdentityManager::instance(), &IdentityManager::sslErrors,
                            [&](QNetworkReply* reply, QList<QSslError>) {
                              QSemaphore done;
                              // The call is posted and not made directly, so the semaphore is
                              // released if the network thread is turning its events. A network
                              // thread blocked on this handler would not get to it.
                              QMetaObject::invokeMethod(
                                  &on_network_thread, [&done] { done.release(); }, Qt::QueuedConnection);
                              // A bound, so that the old fault fails the test
                              // instead of hanging it.
                              network_thread_answered = done.tryAcquire(1, 5000);
                              reply->ignoreSslErrors();
                            });
  Layer_side layer;
  wire(layer, *dispatcher);
  emit layer.signal_connect_message(Connect_message(1, QUrl(service.url("/MapServer")), nullptr, 1, {}, {}));
  EXPECT_TRUE(gavlin_test::wait_with_events("the connect answer", [&] { return !layer.connects.isEmpty(); }));
  QObject::disconnect(c);
  EXPECT_TRUE(network_thread_answered);
  ASSERT_EQ(layer.connects.size(), 1);
  EXPECT_EQ(layer.connects[0].status, 4);
  // Ends the network thread before on_network_thread goes out of scope, since a running thread
  // could still be delivering events to it.
  dispatcher.reset();
  service.stop();
}

#include "dispatcher_thread_concurrency_test.moc"
