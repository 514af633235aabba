// A shown Qt Quick window with one map item filling it, and core layers for
// the tests: one that fills the frame with a colour (or throws from its
// draw), in Web Mercator, with an initial extent.
#pragma once

#include "map_impl.h"
#include "map_quick_item_impl.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "qt_api/map.h"
#include "qt_api/map_quick_item.h"

#include "geometry/spatial_reference.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/map.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <GLES2/gl2.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "qt_wait_until.h"

namespace map_test {

namespace mr = Wexo_ostrel::Map_renderer;

// Fills the frame with a colour; with throws set, its draw throws instead.
class Fill_layer : public mr::Layer_2D_drawable {
public:
  explicit Fill_layer(int wkid = 3857) : Layer_2D_drawable(nullptr, Type::graphics)
  {
    set_spatial_reference_(
        Wexo_ostrel::Map_renderer::as_map_spatial_reference(Wexo_ostrel::Geometry::Spatial_reference::create(wkid)),
        nullptr);
    set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 2000, 1500));
    set_initialized_(true);
  }
  bool supports_wrap_around() const override { return true; }
  bool prepare(std::shared_ptr<Render_properties>&, const std::shared_ptr<mr::Display_properties>&) override
  {
    return true;
  }
  void draw(const std::shared_ptr<Wexo_ostrel::HAL::Device>&, const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<mr::Display_properties>&) override
  {
    ++draws;
    if (throws.exchange(false))
      throw std::runtime_error("layer draw failed");
    if (fill_alpha > 0) {
      glClearColor(fill_red / 255.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }

  std::atomic<bool> throws{false};
  std::atomic<int> draws{0};
  int fill_red = 200;
  int fill_alpha = 0;
};

class Map_window : public testing::Test {
protected:
  void SetUp() override
  {
    window = std::make_unique<QQuickWindow>();
    window->resize(200, 150);
    map = new Gavlin::Map();
    item = Gavlin::MapQuickItem::create(map, window->contentItem());
    ASSERT_NE(item, nullptr);
    item->setSize(QSizeF(200, 150));
    item->setFocus(true);
    impl = map->impl();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Keys go to the active window's focus item.
    window->requestActivate();
    (void)QTest::qWaitForWindowActive(window.get());
  }
  void TearDown() override
  {
    window.reset();
    delete map.data();
  }

  // A core layer in the core map: the next pulse makes the map ready.
  std::shared_ptr<Fill_layer> add_core_layer()
  {
    auto layer = std::make_shared<Fill_layer>();
    impl->core_map()->add_layer(layer);
    return layer;
  }
  bool wait_ready()
  {
    if (map->isReady())
      return true;
    QSignalSpy ready(map, &Gavlin::Map::mapReady);
    return ready.wait(5000) || map->isReady();
  }
  // Lets the pulse publish and the window render.
  QImage frame(int wait_ms = 150)
  {
    QTest::qWait(wait_ms);
    // A loaded machine may need longer for the first drawn frame.
    auto* quick = static_cast<Gavlin::Map_quick_item_impl*>(item);
    EXPECT_TRUE(gavlin_test::wait_with_events(
        "a drawn frame", [&] { return !map || !map->isReady() || !quick->frame_size().isEmpty(); }));
    return window->grabWindow();
  }

  std::unique_ptr<QQuickWindow> window;
  QPointer<Gavlin::Map> map;
  Gavlin::MapQuickItem* item = nullptr;
  Gavlin::Map_impl* impl = nullptr;
};

// The window with a ready map (a core layer in Web Mercator), without
// animation so that navigation is immediate, after its first frame.
class Ready_map_window : public Map_window {
protected:
  void SetUp() override
  {
    Map_window::SetUp();
    if (HasFatalFailure())
      return;
    add_core_layer();
    ASSERT_TRUE(wait_ready());
    map->setAnimationMode(Gavlin::AnimationMode::NoAnimation);
    frame(50);
  }
};

} // namespace map_test
