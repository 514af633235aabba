// The map item on the context Qt Quick gives an application that asks for
// none: desktop OpenGL through GLX (run with GAVLIN_TEST_GL=desktop). The
// shaders are fitted to it, so the map draws and nothing fails to compile.
#include "../map_graphics.h"

#include "platform/system_log.h"

#include <QOpenGLContext>

#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace map_test::graphics;

class Map_desktop_gl : public map_test::Ready_map_window {
protected:
  void SetUp() override
  {
    Wexo_ostrel::Platform::set_log_hook([this](int, const std::string&, const std::string& message) {
      std::lock_guard<std::mutex> lock(log_mutex);
      log.push_back(message);
    });
    Ready_map_window::SetUp();
  }
  void TearDown() override
  {
    Ready_map_window::TearDown();
    Wexo_ostrel::Platform::set_log_hook(nullptr);
  }
  std::vector<std::string> log_lines()
  {
    std::lock_guard<std::mutex> lock(log_mutex);
    return log;
  }

  std::mutex log_mutex;
  std::vector<std::string> log;
};

TEST_F(Map_desktop_gl, a_static_graphics_layer_draws_on_a_desktop_context_without_shader_errors)
{
  ASSERT_NE(window->openglContext(), nullptr);
  ASSERT_FALSE(window->openglContext()->isOpenGLES()) << "run with GAVLIN_TEST_GL=desktop";

  Gavlin::GraphicsLayer layer(Gavlin::RenderingModeStatic);
  ASSERT_TRUE(map->addLayer(&layer));
  layer.addGraphic(red_point());
  layer.addGraphic(blue_square());
  const QImage image = grab_with_graphics([this] { return frame(100); });
  EXPECT_EQ(image.pixel(50, 75) | 0xFF000000u, 0xFFFF0000u);
  EXPECT_EQ(image.pixel(140, 80) | 0xFF000000u, 0xFF0000FFu);
  EXPECT_NEAR(count(image, 0xFF0000FFu), 40 * 60, 250);
  EXPECT_EQ(image.pixel(10, 140), 0xFFEEEEEEu);
  map->removeLayer(&layer);
  for (const std::string& line : log_lines()) {
    EXPECT_EQ(line.find("Error compiling shader"), std::string::npos) << line;
    EXPECT_EQ(line.find("Error linking program"), std::string::npos) << line;
  }
}

} // namespace
