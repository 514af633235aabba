// A frame straight into the window on a screen with device pixel ratio 2
// (this program runs with QT_SCALE_FACTOR=2): it covers every device pixel
// of the window, as a repaint through Qt Widgets does.
#include "widgets/map_graphics_view_frame_window.h"

using map_test::Map_graphics_view_frame;

TEST_F(Map_graphics_view_frame, a_frame_straight_to_the_window_fills_every_device_pixel)
{
  ASSERT_EQ(view->devicePixelRatioF(), 2.0);
  layer->fill_red = 60;
  map_frame();
  ASSERT_TRUE(own_viewport().frame_buffer_behind());
  const QImage straight = window_pixels();
  ASSERT_EQ(straight.size(), view->size() * 2);
  // The corners away from the logo at the bottom right.
  EXPECT_EQ(qRed(straight.pixel(straight.width() - 1, 0)), 60);
  EXPECT_EQ(qRed(straight.pixel(0, straight.height() - 1)), 60);
  repainted();
  EXPECT_EQ(window_pixels(), straight);
}
