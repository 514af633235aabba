// The main road of the image-per-view layers: a map item showing a map
// service drawn through "/export" by a local server whose images take a
// colour from the request's bbox, so a frame shows which request placed
// it; stale answers, initialisation faults, and the image hand-over off
// the layer's thread.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in dynamic_map_service_layer_test.cpp.
#include "image_answers.h"
#include "tile_service.h"

#include "qt_api/torvik_dynamic_map_service_layer.h"
#include "torvik_dynamic_map_service_impl.h"

#include <gtest/gtest.h>

namespace {

// The core's image request as the layer receives it: through its slot,
// which only its own connection reaches otherwise.
void request_image(Gavlin::Layer_impl* impl, int width, int height, double minx, double miny, double maxx, double maxy)
{
  ASSERT_TRUE(QMetaObject::invokeMethod(impl, "on_request_image", Qt::DirectConnection, Q_ARG(int, width),
                                        Q_ARG(int, height), Q_ARG(double, minx), Q_ARG(double, miny),
                                        Q_ARG(double, maxx), Q_ARG(double, maxy)));
}

using layers_test::close_to;

using layers_test::colour_of_bbox;

using layers_test::wait_for;

// Drives the layer's own slots: two requests in a row, the first answer
// arriving after the second request.
TEST(Image_answer_concurrency, an_answer_to_an_older_request_places_no_image)
{
  Gavlin::TorvikDynamicMapServiceLayer layer;
  auto* impl = static_cast<Gavlin::Torvik_dynamic_map_service_impl*>(layer.getImpl());
  QList<Gavlin::Tile_request_message> sent;
  QObject::connect(impl, &Gavlin::Layer_impl::signal_tile_request,
                   [&sent](const Gavlin::Tile_request_message& m) { sent.append(m); });
  QList<int> progress;
  QObject::connect(
      impl, &Gavlin::Layer_impl::layer_progress, impl, [&progress](int p) { progress.append(p); },
      Qt::DirectConnection);
  request_image(impl, 100, 100, 0, 0, 10, 10);
  request_image(impl, 100, 100, 5, 5, 15, 15);
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].path_suffix, "/export");
  EXPECT_EQ(sent[0].request_type, 3);
  const QByteArray png = layers_test::png_of(Qt::red, 16);
  auto answer = [&png](Gavlin::Tile_request_message m) {
    m.status = 4;
    m.bytes = png;
    return m;
  };
  static_cast<Gavlin::Layer_impl*>(impl)->on_receive_tile_response(answer(sent[0]));
  impl->wait_for_background_tasks();
  EXPECT_EQ(progress, (QList<int>{0, 0})) << "the stale answer was placed";
  Gavlin::Tile_request_message failed = answer(sent[1]);
  failed.status = 6;
  static_cast<Gavlin::Layer_impl*>(impl)->on_receive_tile_response(failed);
  impl->wait_for_background_tasks();
  EXPECT_EQ(progress.size(), 2);
  static_cast<Gavlin::Layer_impl*>(impl)->on_receive_tile_response(answer(sent[1]));
  impl->wait_for_background_tasks();
  EXPECT_EQ(progress, (QList<int>{0, 0, 100}));
}

// Pool workers compare answers with the newest request while the layer's
// thread keeps replacing it; only answers to the newest one are placed.
TEST(Image_answer_concurrency, answers_race_new_requests)
{
  Gavlin::TorvikDynamicMapServiceLayer layer;
  auto* impl = static_cast<Gavlin::Torvik_dynamic_map_service_impl*>(layer.getImpl());
  QList<Gavlin::Tile_request_message> sent;
  QObject::connect(impl, &Gavlin::Layer_impl::signal_tile_request,
                   [&sent](const Gavlin::Tile_request_message& m) { sent.append(m); });
  std::atomic<int> placed{0};
  QObject::connect(
      impl, &Gavlin::Layer_impl::layer_progress, impl,
      [&placed](int p) {
        if (p == 100)
          ++placed;
      },
      Qt::DirectConnection);
  const QByteArray png = layers_test::png_of(Qt::blue, 8);
  for (int i = 0; i < 100; ++i) {
    request_image(impl, 64, 64, i, 0, i + 10, 10);
    Gavlin::Tile_request_message answer = sent.last();
    answer.status = 4;
    answer.bytes = png;
    static_cast<Gavlin::Layer_impl*>(impl)->on_receive_tile_response(answer);
    // An answer for the request before: stale by now.
    if (sent.size() > 1) {
      Gavlin::Tile_request_message stale = sent[sent.size() - 2];
      stale.status = 4;
      stale.bytes = png;
      static_cast<Gavlin::Layer_impl*>(impl)->on_receive_tile_response(stale);
    }
  }
  impl->wait_for_background_tasks();
  // Answers to the newest request at the time the worker ran: never more
  // than one per request, and the last one always.
  EXPECT_GE(placed.load(), 1);
  EXPECT_LE(placed.load(), 100);
}

} // namespace
