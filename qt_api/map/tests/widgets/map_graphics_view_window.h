// A shown map graphics view of 200 × 150 pixels with a ready map (a core
// layer in Web Mercator that fills the frame), without animation so that
// navigation is immediate.
#pragma once

#include "map_graphics_scene.h"
#include "map_graphics_view_impl.h"
#include "map_window.h"
#include "qt_api/map_graphics_view.h"

#include <QOpenGLWidget>

namespace map_test {

class Map_graphics_view_window : public testing::Test {
protected:
  void SetUp() override
  {
    map = new Gavlin::Map();
    view.reset(Gavlin::MapGraphicsView::create(map, nullptr));
    ASSERT_NE(view, nullptr);
    // No frame and no scroll bars: the viewport is the whole view.
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(200, 150);
    layer = std::make_shared<Fill_layer>();
    layer->fill_alpha = 255;
    map->impl()->core_map()->add_layer(layer);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->activateWindow();
    (void)QTest::qWaitForWindowActive(view.get());
    if (!map->isReady()) {
      QSignalSpy ready(map, &Gavlin::Map::mapReady);
      ASSERT_TRUE(ready.wait(5000) || map->isReady());
    }
    map->setAnimationMode(Gavlin::AnimationMode::NoAnimation);
    drawn();
  }
  void TearDown() override
  {
    view.reset();
    delete map.data();
  }

  Gavlin::Map_graphics_scene* scene() const
  {
    return static_cast<Gavlin::Map_graphics_view_impl*>(view.get())->graphics_scene();
  }
  QOpenGLWidget* viewport() const { return static_cast<QOpenGLWidget*>(view->viewport()); }
  // Waits until the layer drew a frame after now.
  void drawn()
  {
    const int before = layer->draws;
    view->viewport()->update();
    EXPECT_TRUE(gavlin_test::wait_with_events("a drawn frame", [&] { return layer->draws > before; }));
    QTest::qWait(20);
  }

  QPointer<Gavlin::Map> map;
  std::unique_ptr<Gavlin::MapGraphicsView> view;
  std::shared_ptr<Fill_layer> layer;
};

} // namespace map_test
