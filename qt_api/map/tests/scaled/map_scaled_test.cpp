// The map item on a screen with device pixel ratio 2 (QT_SCALE_FACTOR=2):
// the core map works in device pixels, the public map in logical ones.
#include "../map_window.h"

#include <QKeyEvent>

using map_test::Map_window;

namespace {

class Map_scaled : public map_test::Ready_map_window {
protected:
  void SetUp() override
  {
    Ready_map_window::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_FLOAT_EQ(impl->pixel_ratio(), 2.0f) << "run with QT_SCALE_FACTOR=2";
  }
};

} // namespace

TEST_F(Map_scaled, frames_are_drawn_in_device_pixels)
{
  auto* quick = static_cast<Gavlin::Map_quick_item_impl*>(item);
  EXPECT_EQ(map->width(), 400);
  EXPECT_EQ(map->height(), 300);
  EXPECT_EQ(quick->frame_size(), QSize(400, 300));
  const QImage image = frame();
  EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), 0xFFEEEEEEu);
  EXPECT_NEAR(map->extent().width() / 200.0, map->resolution(), 1e-9) << "resolution per logical pixel";
}

TEST_F(Map_scaled, a_one_pixel_resize_makes_a_new_frame_buffer_and_keeps_conversions_right)
{
  auto* quick = static_cast<Gavlin::Map_quick_item_impl*>(item);
  const int made = quick->frame_buffers_made();
  QSignalSpy changed(map, &Gavlin::Map::extentChanged);
  item->setSize(QSizeF(201, 150));
  // At once, before any frame: the core map has the device size, so the
  // conversions agree with the extent.
  EXPECT_EQ(map->width(), 402);
  const Gavlin::Envelope e = map->extent();
  const Gavlin::Point top_left = map->toMapPoint(0, 0);
  EXPECT_NEAR(top_left.x(), e.xMin(), 1e-6);
  EXPECT_NEAR(top_left.y(), e.yMax(), 1e-6);
  EXPECT_NEAR(e.width() / 201.0, map->resolution(), 1e-9);
  frame();
  frame();
  EXPECT_EQ(quick->frame_buffers_made(), made + 1);
  EXPECT_EQ(quick->frame_size(), QSize(402, 300));
  EXPECT_LE(changed.count(), 1) << "the resize is one change of the extent";
}

TEST_F(Map_scaled, keys_work_in_logical_pixels_about_the_view_centre)
{
  const Gavlin::Envelope before = map->extent();
  const double res = map->resolution();
  QTest::keyClick(window.get(), Qt::Key_Plus);
  Gavlin::Envelope after = map->extent();
  EXPECT_NEAR(map->resolution(), res / 2, 1e-9);
  EXPECT_NEAR(after.centerX(), before.centerX(), 1e-6);
  EXPECT_NEAR(after.centerY(), before.centerY(), 1e-6);

  const double half_res = map->resolution();
  QTest::keyClick(window.get(), Qt::Key_Left);
  EXPECT_NEAR((before.centerX() - map->extent().centerX()) / half_res, 50.0, 1e-6);
}
