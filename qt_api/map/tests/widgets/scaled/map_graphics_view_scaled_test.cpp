// The map graphics view on a screen with device pixel ratio 2 (this program
// runs with QT_SCALE_FACTOR=2): the core map is sized and drawn in device
// pixels.
#include "widgets/map_graphics_view_window.h"

using map_test::Map_graphics_view_window;

TEST_F(Map_graphics_view_window, the_core_map_is_sized_in_device_pixels)
{
  ASSERT_EQ(view->devicePixelRatioF(), 2.0);
  view->resize(400, 300);
  const auto core = map->impl()->core_map();
  ASSERT_TRUE(gavlin_test::wait_with_events("the new size", [&] { return core->width() == 800; }));
  EXPECT_EQ(core->height(), 600);
  drawn();
  // The frame fills every device pixel of the viewport (the logo sits at
  // the bottom right).
  const QImage frame = viewport()->grabFramebuffer();
  EXPECT_EQ(frame.size(), QSize(800, 600));
  EXPECT_EQ(qRed(frame.pixel(799, 0)), 200);
  EXPECT_EQ(qRed(frame.pixel(0, 599)), 200);
}
