// The drawing loop for real under Xvfb: frames are grabbed from the window
// and compared pixel by pixel.
#include "map_window.h"
#include "qt_wait_until.h"

#include <QColor>

using map_test::Map_window;

namespace {

QRgb centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

} // namespace

TEST_F(Map_window, nothing_is_drawn_before_the_map_is_ready_but_the_pulse_starts)
{
  auto* quick = static_cast<Gavlin::Map_quick_item_impl*>(item);
  const QTimer* pulse = quick->findChild<QTimer*>();
  ASSERT_NE(pulse, nullptr);
  // A few pulses have passed: a frame, had one been drawn, would be made.
  QSignalSpy pulses(pulse, &QTimer::timeout);
  ASSERT_TRUE(gavlin_test::wait_for_signals(pulses, 3, "three pulses"));
  EXPECT_FALSE(map->isReady());
  EXPECT_EQ(quick->frame_buffers_made(), 0);
  EXPECT_TRUE(map->extent().isEmpty());
  EXPECT_TRUE(pulse->isActive());
  EXPECT_EQ(pulse->interval(), 15);
}

TEST_F(Map_window, a_ready_map_shows_its_background_and_the_logo_in_the_corner)
{
  QSignalSpy ready(map, &Gavlin::Map::mapReady);
  add_core_layer();
  ASSERT_TRUE(wait_ready());
  EXPECT_EQ(ready.count(), 1);
  EXPECT_EQ(map->spatialReference().wkid(), 3857);
  EXPECT_EQ(map->width(), 200);
  EXPECT_EQ(map->height(), 150);

  const QImage image = frame();
  ASSERT_EQ(image.size(), QSize(200, 150));
  EXPECT_EQ(centre(image), 0xFFEEEEEEu) << std::hex << centre(image);
  EXPECT_EQ(image.pixel(0, 0), 0xFFEEEEEEu);
  // The logo's dark plate fills the bottom-right corner; hidden, the
  // corner shows the background.
  EXPECT_EQ(QColor(image.pixel(199, 149)), QColor(16, 32, 96));
  EXPECT_EQ(QColor(image.pixel(199 - 24, 149)), QColor(0xEE, 0xEE, 0xEE));
  EXPECT_TRUE(map->isWexoLogoVisible());
  map->setWexoLogoVisible(false);
  EXPECT_FALSE(map->isWexoLogoVisible());
  EXPECT_EQ(frame().pixel(199, 149), 0xFFEEEEEEu);
  map->setWexoLogoVisible(true);
  map->setWexoLogoVisible(true);
  EXPECT_EQ(QColor(frame().pixel(199, 149)), QColor(16, 32, 96));
}

TEST_F(Map_window, layer_pixels_reach_the_window)
{
  auto layer = add_core_layer();
  layer->fill_alpha = 255;
  ASSERT_TRUE(wait_ready());
  EXPECT_EQ(QColor(centre(frame())), QColor(200, 0, 0));
}

TEST_F(Map_window, a_throwing_draw_drops_that_frame_and_the_next_draws_again)
{
  auto* quick = static_cast<Gavlin::Map_quick_item_impl*>(item);
  auto layer = add_core_layer();
  ASSERT_TRUE(wait_ready());
  frame();
  const int made = quick->frame_buffers_made();
  ASSERT_GE(made, 1);
  layer->throws = true;
  map->refresh();
  // The failed frame disposed of its node: the next frame makes a new one
  // and draws normally.
  EXPECT_TRUE(gavlin_test::wait_with_events("the throwing draw", [&] { return !layer->throws; }));
  item->update();
  const QImage image = frame();
  EXPECT_EQ(centre(image), 0xFFEEEEEEu);
  EXPECT_GE(quick->frame_buffers_made(), made + 1);
}

TEST_F(Map_window, frame_buffer_follows_the_size_and_zero_size_draws_nothing)
{
  auto* quick = static_cast<Gavlin::Map_quick_item_impl*>(item);
  QSignalSpy rects(map, &Gavlin::Map::rectChanged);
  add_core_layer();
  ASSERT_TRUE(wait_ready());
  frame();
  const int made = quick->frame_buffers_made();
  frame();
  EXPECT_EQ(quick->frame_buffers_made(), made) << "same size, same frame buffer";

  item->setSize(QSizeF(199, 150));
  EXPECT_EQ(map->width(), 199) << "the core map takes the new size at once";
  frame();
  EXPECT_EQ(quick->frame_buffers_made(), made + 1);
  ASSERT_GE(rects.count(), 1);
  EXPECT_EQ(rects.last().at(0).toRectF(), QRectF(0, 0, 199, 150));

  item->setSize(QSizeF(0, 150));
  const QImage empty = frame();
  EXPECT_NE(centre(empty), 0xFFEEEEEEu) << "no node: the window's own clear colour";
}

// A side an int counts may be past the largest frame buffer the GPU makes
// (a script may size the map element 1e8 wide): that frame draws nothing,
// where asking the software driver for such a frame buffer overran its
// stack and ended the program, and the first size that fits draws again.
TEST_F(Map_window, a_size_past_the_largest_frame_buffer_draws_nothing_until_one_fits)
{
  auto* quick = static_cast<Gavlin::Map_quick_item_impl*>(item);
  add_core_layer();
  ASSERT_TRUE(wait_ready());
  frame();
  const int made = quick->frame_buffers_made();
  for (const QSizeF& size : {QSizeF(1e8, 150), QSizeF(200, 2147483000.0)}) {
    item->setSize(size);
    const QImage empty = frame();
    EXPECT_NE(centre(empty), 0xFFEEEEEEu) << size.width() << " x " << size.height();
    EXPECT_EQ(quick->frame_buffers_made(), made);
  }
  item->setSize(QSizeF(200, 150));
  EXPECT_EQ(centre(frame()), 0xFFEEEEEEu);
  EXPECT_EQ(quick->frame_buffers_made(), made + 1);
}

// The item deletes only a map it owns (its Qt child), with the context or
// with itself; the application's own map survives the window and is the
// application's to delete.
TEST_F(Map_window, destroying_the_window_deletes_the_map_only_when_the_item_owns_it)
{
  add_core_layer();
  ASSERT_TRUE(wait_ready());
  frame();
  QPointer<Gavlin::Map> watched = map;
  map->setParent(item);
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST(Map_item_ownership, a_map_of_the_application_outlives_the_window_with_the_event_loop_running)
{
  // On the stack, as an application's main() keeps it: deleting it here
  // after the item had deleted it was a double free.
  Gavlin::Map map;
  QPointer<Gavlin::Map> watched = &map;
  {
    QQuickWindow window;
    window.resize(120, 90);
    auto* item = Gavlin::MapQuickItem::create(&map, window.contentItem());
    ASSERT_NE(item, nullptr);
    item->setSize(QSizeF(120, 90));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    map.impl()->core_map()->add_layer(std::make_shared<map_test::Fill_layer>());
    QSignalSpy ready(&map, &Gavlin::Map::mapReady);
    ASSERT_TRUE(map.isReady() || ready.wait(5000));
    QTest::qWait(100);
  }
  QTest::qWait(50);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(watched.isNull());
  // Still a working map, without a view.
  EXPECT_EQ(map.spatialReference().wkid(), 3857);
  map.setExtent(Gavlin::Envelope(0, 0, 100, 100));
}
