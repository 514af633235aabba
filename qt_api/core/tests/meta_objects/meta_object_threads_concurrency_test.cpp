// Deliveries across threads through the library's own connections: each
// slot runs on its receiver's thread, and a request record crosses a queued
// connection whole.
#include "local_service.h"
#include "qt_wait_until.h"

#include "qt_api/dispatcher_thread.h"
#include "qt_api/map.h"
#include "qt_api/map_view.h"
#include "qt_api/request_records.h"

#include "qt_api/internal/layer_impl.h"
#include "map_callbacks.h"
#include "map_impl.h"
#include "map_window.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Gavlin;

namespace {

// A layer kind that records where and what its connect answers arrive.
class Recording_layer_impl : public Layer_impl {
  Q_OBJECT
public:
  using Layer_impl::ensure_dispatcher_thread;

  std::atomic<QThread*> answer_thread{nullptr};
  Connect_message answer;

public slots:
  void on_receive_connect_response(Connect_message message) override
  {
    answer = message;
    answer_thread = QThread::currentThread();
  }
};

// The layer's request goes to its dispatcher thread and the answer comes
// back by the connections the layer made, under the record's bare name.
TEST(Meta_object_concurrency, a_dispatcher_answer_reaches_the_layer_on_the_layer_thread_intact)
{
  Gavlin_test::Local_service service;
  service.route("/MapServer", Gavlin_test::Http_response::json(R"({"name":"m"})"));
  ASSERT_TRUE(service.start_on_own_thread());
  Recording_layer_impl layer;
  layer.ensure_dispatcher_thread();

  Connect_message sent(17, QUrl(service.url("/MapServer")), nullptr, 1, {}, {});
  sent.request_type = 3;
  sent.parameters = {{QStringLiteral("layer"), 2}};
  emit layer.signal_connect_message(sent);
  ASSERT_TRUE(
      gavlin_test::wait_with_events("the connect answer", [&layer] { return layer.answer_thread.load() != nullptr; }));
  EXPECT_EQ(layer.answer_thread.load(), QThread::currentThread());
  EXPECT_EQ(layer.answer.id, 17);
  EXPECT_EQ(layer.answer.status, 4);
  EXPECT_EQ(layer.answer.request_type, 3);
  EXPECT_EQ(layer.answer.method, 1);
  EXPECT_EQ(layer.answer.url.path(), sent.url.path());
  EXPECT_EQ(layer.answer.parameters, sent.parameters);
  EXPECT_TRUE(layer.answer.response.contains("\"name\":\"m\"")) << layer.answer.response.constData();
}

// Records the thread the map asks its view to draw on.
class Recording_view : public MapView {
public:
  int getWidth() override { return 64; }
  int getHeight() override { return 48; }
  void draw_requested() override { draw_thread = QThread::currentThread(); }
  std::shared_ptr<Wexo_ostrel::HAL::Device> device() override { return nullptr; }
  void make_context_current() override {}
  QObject* getParent() override { return nullptr; }
  std::atomic<QThread*> draw_thread{nullptr};
};

TEST(Meta_object_concurrency, a_core_draw_request_reaches_the_map_on_the_map_thread)
{
  Map map;
  Recording_view view;
  map.impl()->bind_view(&view);
  Draw_request_callback* adapter = map.impl()->draw_request_callback();
  ASSERT_NE(adapter, nullptr);
  view.draw_thread = nullptr;
  // The core map calls its interface on its own thread.
  std::thread core(
      [adapter] { static_cast<Wexo_ostrel::Map_renderer::Map::Draw_request_callback*>(adapter)->request_draw(); });
  core.join();
  ASSERT_TRUE(
      gavlin_test::wait_with_events("the draw request", [&view] { return view.draw_thread.load() != nullptr; }));
  EXPECT_EQ(view.draw_thread.load(), QThread::currentThread());
  map.impl()->forget_view(&view);
}

class Map_item_concurrency : public map_test::Map_window {};

TEST_F(Map_item_concurrency, the_render_thread_starts_the_pulse_timer_on_the_item_thread)
{
  auto* quick_item = qobject_cast<Map_quick_item_impl*>(item);
  ASSERT_NE(quick_item, nullptr);
  EXPECT_EQ(quick_item->qt_metacast("MapView"), static_cast<void*>(static_cast<MapView*>(quick_item)));
  EXPECT_NE(quick_item->qt_metacast("MapView"), static_cast<void*>(quick_item));
  auto* timer = quick_item->findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  timer->stop();
  QSignalSpy pulses(timer, &QTimer::timeout);
  std::thread render([quick_item] { emit quick_item->start_timer(); });
  render.join();
  // Started from its own thread: a timer started from another thread
  // would not run at all.
  ASSERT_TRUE(pulses.wait(2000));
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->thread(), QThread::currentThread());
}

// Reference arguments cannot be queued: the input signals are delivered
// directly, so an emission never gets lost between the map's two objects.
TEST(Meta_object_concurrency, an_input_signal_is_delivered_directly_whatever_thread_emits_it)
{
  Map map;
  std::atomic<bool> received{false};
  QObject::connect(&map, &Map::keyPress, [&](QKeyEvent& event) {
    event.accept();
    received = true;
  });
  QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  event.ignore();
  std::thread other([&] { emit map.impl()->key_press(event); });
  other.join();
  EXPECT_TRUE(received);
  EXPECT_TRUE(event.isAccepted());
}

} // namespace

#include "meta_object_threads_concurrency_test.moc"
