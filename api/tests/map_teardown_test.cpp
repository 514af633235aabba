// The map element's end while its graphics are on the GPU: the window
// closing with the map in it, the map reset in a window that stays (a new
// map in the same OpenGL context), and the element unloaded alone. Each
// time the map must let go of every buffer of its graphics layers while the
// context is still there, so that the core map has nothing to report as
// leaked when it goes.
#include "map_test_view.h"

#include <TorvikRuntimeLib/Layers/qml_graphics_layer.h>

#include <platform/system_log.h>

#include <QQmlProperty>

#include <mutex>
#include <string>
#include <vector>

using namespace Quenfel_test;

namespace {

namespace platform = Wexo_ostrel::Platform;

// A Web Mercator map of one red square, 4,000 km a side, over the origin,
// inside a Loader so that a test can unload the element alone.
const char* const red_square_map =
    "Item { anchors.fill: parent\n"
    "  Loader { id: loader; objectName: \"loader\"; anchors.fill: parent; sourceComponent: Component {\n"
    "    Map { id: m; wexoLogoVisible: false; animationMode: Enums.AnimationModeNoAnimation\n"
    "      property SpatialReference mercator: SpatialReference { wkid: 3857 }\n"
    "      property Envelope world: Envelope { xMin: -1.0e7; yMin: -1.0e7; xMax: 1.0e7; yMax: 1.0e7\n"
    "        spatialReference: SpatialReference { wkid: 3857 } }\n"
    "      property GraphicsLayer graphics: GraphicsLayer { objectName: \"graphics\"\n"
    "        Graphic { geometry: Polygon { json: { \"rings\": [[[-2e6, -2e6], [-2e6, 2e6], [2e6, 2e6], [2e6, -2e6],\n"
    "                                                      [-2e6, -2e6]]], \"spatialReference\": { \"wkid\": 3857 } } "
    "}\n"
    "          symbol: SimpleFillSymbol { color: \"red\" } } }\n"
    "      Component.onCompleted: { m.spatialReference = mercator; m.fullExtent = world; m.extent = world;\n"
    "        m.addLayer(graphics) } } } } }\n";

class Quenfel_map_teardown : public Map_view {
protected:
  void SetUp() override
  {
    platform::set_log_hook([this](int priority, const std::string& tag, const std::string& message) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (priority == platform::log_error && message.find("GPU resource leaks") != std::string::npos)
        leaks_.push_back(tag + ": " + message);
    });
  }

  void TearDown() override
  {
    view.reset();
    platform::set_log_hook({});
    Map_view::TearDown();
  }

  // The map of the red square, drawn: its buffers are on the GPU.
  QmlMap* drawn_map()
  {
    QmlMap* map = load(QString::fromUtf8(red_square_map));
    if (!map)
      return nullptr;
    EXPECT_TRUE(wait_ready(map));
    EXPECT_TRUE(wait_for([this] { return near_colour(frame().pixelColor(256, 256), Qt::red, 8); }))
        << "the square was never drawn";
    return map;
  }

  std::vector<std::string> leaks()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return leaks_;
  }

  std::mutex mutex_;
  std::vector<std::string> leaks_;
};

std::string joined(const std::vector<std::string>& lines)
{
  std::string all;
  for (const auto& l : lines)
    all += l + "\n";
  return all;
}

TEST_F(Quenfel_map_teardown, a_map_of_graphics_leaves_no_gpu_buffer_behind)
{
  enum Ending { window_goes, map_reset, element_unloaded };
  const struct {
    const char* name;
    Ending how;
  } endings[] = {
      {"the window goes with the map in it", window_goes},
      {"the map is reset in a window that stays", map_reset},
      {"the element is unloaded from a window that stays", element_unloaded},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    QmlMap* map = drawn_map();
    ASSERT_NE(map, nullptr);
    switch (ending.how) {
    case window_goes:
      view.reset();
      break;
    case map_reset:
      map->reset();
      frame(200);
      break;
    case element_unloaded: {
      QObject* loader = view->rootObject()->findChild<QObject*>(QStringLiteral("loader"));
      ASSERT_NE(loader, nullptr);
      QQmlProperty::write(loader, QStringLiteral("active"), false);
      frame(200);
      break;
    }
    }
    // The core map of a reset goes on a later turn of the event loop.
    EXPECT_TRUE(wait_for([&] { return leaks().empty(); })) << joined(leaks());
    view.reset();
    EXPECT_TRUE(leaks().empty()) << "at the window's end: " << joined(leaks());
    std::lock_guard<std::mutex> lock(mutex_);
    leaks_.clear();
  }
}

// A map that lives on in a window after a reset still draws: the release
// at the old map's end takes nothing the new one needs.
TEST_F(Quenfel_map_teardown, a_new_map_after_a_reset_draws_its_graphics)
{
  QmlMap* map = drawn_map();
  ASSERT_NE(map, nullptr);
  QQuickItem* root = view->rootObject();
  QObject* loader = root->findChild<QObject*>(QStringLiteral("loader"));
  ASSERT_NE(loader, nullptr);
  QQmlProperty::write(loader, QStringLiteral("active"), false);
  frame(100);
  EXPECT_FALSE(near_colour(frame().pixelColor(256, 256), Qt::red, 8)) << "the unloaded map still shows";
  QQmlProperty::write(loader, QStringLiteral("active"), true);
  map = root->findChild<QmlMap*>();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(wait_ready(map));
  EXPECT_TRUE(wait_for([this] { return near_colour(frame().pixelColor(256, 256), Qt::red, 8); }))
      << "the second map never drew its square";
  EXPECT_TRUE(leaks().empty()) << joined(leaks());
}

} // namespace
