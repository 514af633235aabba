// The core map end to end on the software rasteriser: pulse, publish and
// draw into the host's frame buffer, what a frame reads from its snapshot
// rather than from live settings, and a pause with release followed by a
// resume giving the same frame.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "common/exception.h"
#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"
#include "fake_clock.h"
#include "map_renderer/map_screen_overlay.h"
#include "map_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;
using map_renderer_test::Running_map;
using Rgba = std::array<int, 4>;

constexpr int host_width = 64, host_height = 48;

// Fills a screen rectangle (origin bottom left) with a colour, with plain GL.
void fill(int x, int y, int w, int h, float r, float g, float b)
{
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

class Map_draw : public testing::Test {
protected:
  void SetUp() override
  {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const auto& context = hal::Headless_gl_context::instance(host_width, host_height);
    if (!context.available())
      GTEST_SKIP() << "no OpenGL ES context: " << context.unavailable_reason();
    hal::load_GL_functions();
    context.bind_host();
    host_framebuffer_ = context.host_framebuffer();
    device_ = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
    prefill(255, 0, 0);
  }
  void TearDown() override
  {
    if (device_)
      device_->unbind_objects();
  }

  static void prefill(int r, int g, int b)
  {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  static std::vector<Rgba> frame()
  {
    std::vector<unsigned char> bytes(host_width * host_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, host_width, host_height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Rgba> px;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
      px.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return px;
  }
  static int count(const std::vector<Rgba>& px, const Rgba& c)
  {
    int n = 0;
    for (const auto& p : px)
      n += p == c;
    return n;
  }

  GLuint host_framebuffer_ = 0;
  std::shared_ptr<hal::Device> device_;
};

const Rgba background{0, 0, 47, 255};
const Rgba red{255, 0, 0, 255};

TEST_F(Map_draw, FirstFrameClearsToTheBackground)
{
  EXPECT_NE(host_framebuffer_, 0u);
  Running_map r(map_renderer_test::web_mercator(), false);
  EXPECT_TRUE(r.map->on_pulse_());
  EXPECT_EQ(r.draws->requests, 1);
  r.map->draw(device_);
  EXPECT_EQ(count(frame(), background), host_width * host_height);
}

TEST_F(Map_draw, AHeldBackUploadAsksForFramesUntilOneIsDrawn)
{
  map_renderer_test::Installed_fake_clock clock;
  Running_map r;
  ASSERT_TRUE(r.first_pulse);
  EXPECT_FALSE(r.map->on_pulse_());
  // The first frame came too soon for the GPS layer's graphics to be
  // uploaded; when the interval has passed a frame is asked for, and once
  // it is drawn there is nothing left to ask for.
  r.map->draw(device_);
  clock->advance(0.045);
  EXPECT_TRUE(r.map->on_pulse_());
  r.map->draw(device_);
  EXPECT_FALSE(r.map->on_pulse_());
  clock->advance(0.045);
  EXPECT_FALSE(r.map->on_pulse_());
  EXPECT_EQ(r.draws->requests, 2);
}

TEST_F(Map_draw, NothingIsDrawnBeforeThePublishOrWithClearingOff)
{
  Running_map r(map_renderer_test::web_mercator(), false);
  r.map->draw(device_);
  EXPECT_EQ(count(frame(), red), host_width * host_height);

  r.map->set_background({0, 0, 47, 255}, {}, 32.0f, 0.0f, false);
  ASSERT_TRUE(r.map->on_pulse_());
  r.map->draw(device_);
  EXPECT_EQ(count(frame(), red), host_width * host_height);
}

TEST_F(Map_draw, AFrameShowsWhatItsPulseSaw)
{
  Running_map r;
  // Changed after the pulse: the published frame keeps the old colour.
  r.map->set_background({0, 255, 0, 255}, {}, 32.0f, 0.0f, true);
  r.map->draw(device_);
  EXPECT_EQ(count(frame(), background), host_width * host_height);
  ASSERT_TRUE(r.map->on_pulse_());
  r.map->draw(device_);
  EXPECT_EQ(count(frame(), (Rgba{0, 255, 0, 255})), host_width * host_height);
}

class Patch : public mr::Map_screen_overlay {
public:
  Patch(int z, float r, float g, float b) : z_(z), r_(r), g_(g), b_(b) {}
  int z_value() const override { return z_; }
  // A new overlay asks for a frame.
  bool dirty() const override { return !drawn_; }
  void draw(const std::shared_ptr<hal::Device>&, const std::shared_ptr<mr::Display_properties>&,
            const std::shared_ptr<mr::Vector_pipeline>&, float) override
  {
    fill(10, 10, 20, 20, r_, g_, b_);
    drawn_ = true;
  }

private:
  bool drawn_ = false;
  int z_;
  float r_, g_, b_;
};

TEST_F(Map_draw, OverlaysOfTheSnapshotInZOrder)
{
  Running_map r;
  r.map->add_screen_overlay(std::make_shared<Patch>(5, 1, 1, 1));
  r.map->add_screen_overlay(std::make_shared<Patch>(-5, 0, 1, 0));
  // Not in the published snapshot yet.
  r.map->draw(device_);
  EXPECT_EQ(count(frame(), background), host_width * host_height);
  ASSERT_TRUE(r.map->on_pulse_());
  r.map->draw(device_);
  EXPECT_EQ(count(frame(), (Rgba{255, 255, 255, 255})), 400);
}

TEST_F(Map_draw, PauseWithReleaseThenResumeGivesTheSameFrame)
{
  Running_map r(map_renderer_test::web_mercator(), false);
  // The layer paints the map rectangle (100, 100) to (300, 200).
  r.layer->paint = [](const std::shared_ptr<hal::Device>&, const mr::Display_properties& dp) {
    const auto a = dp.map_to_display(Wexo_ostrel::Geometry::Point_2D(100, 100));
    const auto b = dp.map_to_display(Wexo_ostrel::Geometry::Point_2D(300, 200));
    fill(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x),
         static_cast<int>(b.y - a.y), 1, 1, 0);
  };
  ASSERT_TRUE(r.map->on_pulse_());
  r.map->draw(device_);
  const auto first = frame();
  EXPECT_EQ(count(first, (Rgba{255, 255, 0, 255})), 20 * 10);

  r.map->pause_(device_, true);
  EXPECT_EQ(r.layer->map_bind_lock_count(), 0); // drawables and snapshot gone
  prefill(255, 0, 0);
  r.map->draw(device_);
  EXPECT_EQ(count(frame(), red), host_width * host_height);
  r.map->un_pause(device_);
  ASSERT_TRUE(r.map->on_pulse_());
  r.map->draw(device_);
  EXPECT_EQ(frame(), first);
}

TEST_F(Map_draw, FinalizeOnTheRenderThreadWouldWaitForItself)
{
  Running_map r;
  r.map->draw(device_);
  EXPECT_THROW(r.map->finalize(), Wexo_ostrel::Common::Internal_error_exception);
}

} // namespace
