// Textured quads on the software GL: placement and orientation of a bitmap,
// opacity, the lookup of the advanced program against the CPU tables (as
// GL samples them linearly), the per-channel colour tables, the choice
// between the programs, the GL calls a following quad makes, and the
// refusals of draw_quad, and a frame drawn after a host sharing the
// context rebound its own objects.
#include "gl_test_support.h"

#include "hal/gl_call_recorder.h"
#include "hal/gl_dispatch.h"
#include "hal/image_modify.h"
#include "hal/shader_program.h"
#include "hal/tex_quad_shader_program.h"
#include "hal/texture.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using hal_test::Gl_test;
using hal_test::Rgba;

namespace {

constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Lower-left, upper-left, lower-right, upper-right of the whole viewport.
constexpr double full_view[8] = {-1, -1, -1, 1, 1, -1, 1, 1};

class Tex_quad_test : public Gl_test {
protected:
  std::shared_ptr<Texture> texture_of(const std::shared_ptr<SkBitmap>& bitmap)
  {
    return Texture::create(device_, bitmap,
                           make_2d_texture_desc(GA::b8g8r8a8, Texture_desc::usage_static, false,
                                                false, bitmap->width(), bitmap->height()));
  }

  std::shared_ptr<Tex_quad_shader_program> ready_program()
  {
    auto program = Tex_quad_shader_program::create();
    EXPECT_TRUE(program->init(device_));
    return program;
  }

  void draw(Tex_quad_shader_program& program, const std::shared_ptr<Texture>& texture,
            float opacity)
  {
    ASSERT_TRUE(program.begin_draw(device_, identity, 1.0f));
    ASSERT_TRUE(
        program.draw_quad(device_, texture, opacity, GA::Texture_sampling_mode::point, full_view));
    program.finish_draw(device_);
  }

  void blend_over()
  {
    device_->set_enable_blending(true);
    device_->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
  }
};

void put(SkBitmap& bitmap, int x, int y, Rgba c)
{
  auto* p = reinterpret_cast<unsigned char*>(bitmap.getAddr32(x, y));
  for (std::size_t i = 0; i < 4; ++i)
    p[i] = static_cast<unsigned char>(c[i]);
}

TEST_F(Tex_quad_test, bitmap_row_0_is_drawn_at_the_top_in_exact_quadrants)
{
  auto bitmap = hal_test::make_bitmap(2, 2);
  const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255},
             white = {255, 255, 255, 255};
  put(*bitmap, 0, 0, red);
  put(*bitmap, 1, 0, green);
  put(*bitmap, 0, 1, blue);
  put(*bitmap, 1, 1, white);
  auto program = ready_program();
  hal_test::Render_target target(64, 64);
  draw(*program, texture_of(bitmap), 1.0f);
  // read_pixel counts y from the bottom.
  struct Probe {
    int x, y;
    Rgba expected;
  } probes[] = {{0, 63, red}, {31, 32, red},  {32, 32, green}, {63, 63, green},
                {0, 0, blue}, {31, 31, blue}, {32, 31, white}, {63, 0, white}};
  for (const auto& p : probes)
    EXPECT_EQ(hal_test::read_pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST_F(Tex_quad_test, opacity_scales_alpha_unless_effects_are_suppressed)
{
  auto bitmap = hal_test::make_bitmap(1, 1);
  put(*bitmap, 0, 0, {255, 255, 255, 255});
  auto program = ready_program();
  auto texture = texture_of(bitmap);
  hal_test::Render_target target(4, 4);
  blend_over();
  glClearColor(0, 0, 0, 1);
  // Each program holds its own opacity: after a quad of one, a quad of the
  // other at the same opacity still sets it.
  for (bool advanced : {false, true, false}) {
    program->set_force_using_advanced_shader(advanced);
    glClear(GL_COLOR_BUFFER_BIT);
    draw(*program, texture, 0.5f);
    EXPECT_EQ(program->current_program() == program->advanced_program(), advanced);
    EXPECT_NEAR(hal_test::read_pixel(1, 1)[0], 128, 1) << "advanced " << advanced;
  }

  glClear(GL_COLOR_BUFFER_BIT);
  program->set_supprerss_effects(true);
  program->set_brightness(50);
  draw(*program, texture, 0.5f);
  EXPECT_EQ(program->current_program(), program->simple_program());
  EXPECT_EQ(hal_test::read_pixel(1, 1)[0], 255);
}

TEST_F(Tex_quad_test, premultiplied_texels_come_out_straight)
{
  // Half-transparent red, premultiplied (128, 0, 0, 128): drawn over black
  // with source-alpha blending it shows as red at half strength, once.
  auto bitmap = hal_test::make_bitmap(1, 1);
  put(*bitmap, 0, 0, {128, 0, 0, 128});
  auto program = ready_program();
  hal_test::Render_target target(4, 4);
  blend_over();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  draw(*program, texture_of(bitmap), 1.0f);
  EXPECT_NEAR(hal_test::read_pixel(2, 2)[0], 128, 1);
}

// What GL's linear filter may give for coordinate s of a 256-texel table:
// the interpolation of the two texels around s, within one step where the
// table is smooth; where it is steep, the filter's limited weight precision
// allows anything between the two texels.
struct Sample_range {
  double low, high;
};

Sample_range sampled(const std::vector<unsigned char>& lookup, int channel, double s)
{
  const double u = s * 256 - 0.5;
  const double base = std::floor(u), f = u - base;
  auto at = [&](double i) {
    const int k = int(std::clamp(i, 0.0, 255.0));
    return double(lookup[std::size_t(k * 4 + channel)]);
  };
  const double a = at(base), b = at(base + 1);
  if (std::abs(b - a) <= 2) {
    const double v = a * (1 - f) + b * f;
    return {v - 1.01, v + 1.01};
  }
  return {std::min(a, b) - 1.01, std::max(a, b) + 1.01};
}

class Tex_quad_ramp_test : public Tex_quad_test {
protected:
  // A 256 x 1 grey ramp drawn through the advanced program; each output
  // pixel compared with the tables as GL samples them.
  void expect_ramp_follows(Tex_quad_shader_program& program, const char* what)
  {
    auto bitmap = hal_test::make_bitmap(256, 1);
    for (int i = 0; i < 256; ++i)
      put(*bitmap, i, 0, {i, i, i, 255});
    Image_modify tables;
    tables.set_brightness(program.brightness());
    tables.set_contrast(program.contrast());
    tables.set_gamma(program.gamma());
    if (renderer_buffer_)
      tables.set_renderer_buffer(*renderer_buffer_);
    const auto lookup = tables.pixel_data();
    hal_test::Render_target target(256, 1);
    draw(program, texture_of(bitmap), 1.0f);
    ASSERT_EQ(program.current_program(), program.advanced_program()) << what;
    std::vector<unsigned char> row(256 * 4);
    glReadPixels(0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) {
        const auto range = sampled(lookup, c, i / 255.0);
        const int got = row[std::size_t(i * 4 + c)];
        ASSERT_TRUE(got >= range.low && got <= range.high)
            << what << " entry " << i << " channel " << c << ": " << got << " not in " << range.low
            << " ... " << range.high;
      }
  }

  const Image_modify::Renderer_buffer* renderer_buffer_ = nullptr;
};

TEST_F(Tex_quad_ramp_test, advanced_program_applies_the_lookup)
{
  struct Case {
    const char* what;
    float brightness, contrast, gamma;
  } cases[] = {{"identity", 0, 0, 0},         {"brightness -100", -100, 0, 0},
               {"brightness 100", 100, 0, 0}, {"contrast 99", 0, 99, 0},
               {"gamma 100", 0, 0, 100},      {"gamma -100", 0, 0, -100}};
  auto program = ready_program();
  program->set_force_using_advanced_shader(true);
  for (const auto& c : cases) {
    program->set_brightness(c.brightness);
    program->set_contrast(c.contrast);
    program->set_gamma(c.gamma);
    expect_ramp_follows(*program, c.what);
  }
}

TEST_F(Tex_quad_ramp_test, each_channel_takes_its_own_table)
{
  Image_modify::Renderer_buffer buffer;
  for (int i = 0; i < 256; ++i) {
    buffer[std::size_t(i)] = static_cast<unsigned char>(i);             // red: identity
    buffer[std::size_t(256 + i)] = static_cast<unsigned char>(255 - i); // green: inverted
    buffer[std::size_t(512 + i)] = static_cast<unsigned char>(i / 2);   // blue: halved
  }
  renderer_buffer_ = &buffer;
  auto program = ready_program();
  program->set_renderer_buffer(buffer);
  program->set_force_using_advanced_shader(true);
  expect_ramp_follows(*program, "colour tables");
}

TEST_F(Tex_quad_test, program_choice_follows_the_effects)
{
  struct Case {
    float brightness, contrast, gamma;
    bool force, suppress;
    bool advanced, lookup;
  } cases[] = {
      {0, 0, 0, false, false, false, false}, {0, 0, 0, true, false, true, true},
      {10, 0, 0, false, false, true, true},  {0, -5, 0, false, false, true, true},
      {0, 0, 3, false, false, true, true},   {10, 0, 0, false, true, false, true},
  };
  for (const auto& c : cases) {
    auto program = ready_program();
    program->set_brightness(c.brightness);
    program->set_contrast(c.contrast);
    program->set_gamma(c.gamma);
    program->set_force_using_advanced_shader(c.force);
    program->set_supprerss_effects(c.suppress);
    EXPECT_TRUE(program->begin_draw(device_, identity, 1.0f));
    EXPECT_EQ(program->current_program() == program->advanced_program(), c.advanced)
        << c.brightness << c.contrast << c.gamma << c.force << c.suppress;
    EXPECT_EQ(bool(program->lookup_texture()), c.lookup)
        << c.brightness << c.contrast << c.gamma << c.force << c.suppress;
    if (c.lookup) {
      EXPECT_FALSE(program->dirty());
    }
    program->finish_draw(device_);
  }
}

TEST_F(Tex_quad_test, a_changed_lookup_is_uploaded_into_the_same_texture)
{
  auto program = ready_program();
  program->set_brightness(-100);
  program->begin_draw(device_, identity, 1.0f);
  program->finish_draw(device_);
  const auto first = program->lookup_texture();
  program->set_brightness(100);
  EXPECT_TRUE(program->dirty());
  program->begin_draw(device_, identity, 1.0f);
  program->finish_draw(device_);
  EXPECT_EQ(program->lookup_texture(), first);
  EXPECT_FALSE(program->dirty());
}

TEST_F(Tex_quad_test, draw_quad_refusals)
{
  auto texture = texture_of(hal_test::make_bitmap(1, 1));
  auto uninitialised = Tex_quad_shader_program::create();
  EXPECT_TRUE(uninitialised->begin_draw(device_, identity, 1.0f));
  EXPECT_FALSE(
      uninitialised->draw_quad(device_, texture, 1, GA::Texture_sampling_mode::point, full_view));
  auto program = ready_program();
  program->begin_draw(device_, identity, 1.0f);
  EXPECT_FALSE(
      program->draw_quad(device_, nullptr, 1, GA::Texture_sampling_mode::point, full_view));
  EXPECT_FALSE(program->draw_quad(device_, texture, 1, GA::Texture_sampling_mode::point, nullptr));
  program->finish_draw(device_);
}

// The drawer skips values its programs already hold; programs made again
// by a second init hold none of them, so the next quad must send them all.
TEST_F(Tex_quad_test, a_program_initialised_again_draws_like_a_new_one)
{
  auto bitmap = hal_test::make_bitmap(1, 1);
  put(*bitmap, 0, 0, {0, 255, 0, 255});
  auto texture = texture_of(bitmap);
  hal_test::Render_target target(4, 4);
  auto program = ready_program();
  for (bool advanced : {false, true}) {
    program->set_force_using_advanced_shader(advanced);
    draw(*program, texture, 0.5f);
  }
  for (bool advanced : {false, true}) {
    ASSERT_TRUE(program->init(device_));
    program->set_force_using_advanced_shader(advanced);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Gl_call_recorder recorder;
    draw(*program, texture, 0.5f);
    EXPECT_EQ(recorder.count("glUniformMatrix4fv"), 1u) << "advanced " << advanced;
    EXPECT_EQ(recorder.count("glUniform1fv"), 1u) << "advanced " << advanced;
    EXPECT_EQ(hal_test::read_pixel(1, 1), (Rgba{0, 255, 0, 128})) << "advanced " << advanced;
  }
}

// Each drawable of a layer begins its own batch: a quad that follows one
// drawn with the same program, texture, view and opacity sends only its
// placement and its draw; whatever differs is sent.
TEST_F(Tex_quad_test, a_following_quad_sends_only_what_changed)
{
  constexpr float shifted[16] = {1, 0, 0, 0.25f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  struct Case {
    const char* what;
    const float* matrix;
    float opacity;
    std::vector<std::string> calls;
  } cases[] = {
      {"identical", identity, 1.0f, {"glUniform4fv", "glDrawArrays"}},
      {"other opacity", identity, 0.5f, {"glUniform4fv", "glUniform1fv", "glDrawArrays"}},
      {"other view", shifted, 1.0f, {"glUniformMatrix4fv", "glUniform4fv", "glDrawArrays"}},
  };
  auto texture = texture_of(hal_test::make_bitmap(2, 2));
  hal_test::Render_target target(16, 16);
  auto program = ready_program();
  for (const auto& c : cases) {
    blend_over();
    draw(*program, texture, 1.0f);
    Gl_call_recorder recorder;
    blend_over();
    ASSERT_TRUE(program->begin_draw(device_, c.matrix, 1.0f));
    ASSERT_TRUE(program->draw_quad(device_, texture, c.opacity, GA::Texture_sampling_mode::point,
                                   full_view));
    program->finish_draw(device_);
    EXPECT_EQ(recorder.names(), c.calls) << c.what;
  }
}

TEST(Tex_quad_position_info, centre_and_size_from_first_and_last_corner)
{
  const double corners[8] = {10, 20, 10, 60, 50, 20, 50, 60};
  const auto info = Tex_quad_shader_program::position_info(corners);
  EXPECT_EQ(info, (std::array<float, 4>{30, 40, 40, 40}));
}

} // namespace

// A host sharing the context (a Qt Quick scene) draws between our frames
// with its own vertex array and buffers, and resets the array buffer to 0.
// The frame that follows must still draw: the bindings the device
// remembered from the previous frame are not trusted across frames.
TEST_F(Tex_quad_test, a_frame_after_the_host_rebound_its_own_objects_still_draws)
{
  auto bitmap = hal_test::make_bitmap(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      put(*bitmap, x, y, {0, 0, 255, 255});
  const auto texture = texture_of(bitmap);
  auto program = ready_program();
  hal_test::Render_target target(16, 16);
  const Rgba blue = {0, 0, 255, 255};
  for (int frame = 0; frame < 3; ++frame) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    blend_over();
    draw(*program, texture, 1.0f);
    device_->unbind_objects();
    EXPECT_EQ(hal_test::read_pixel(8, 8), blue) << "frame " << frame;
    // The host's turn: its own vertex array, buffer and texture.
    GLuint host_array = 0, host_buffer = 0, host_texture = 0;
    gl().glGenVertexArraysOES(1, &host_array);
    gl().glBindVertexArrayOES(host_array);
    glGenBuffers(1, &host_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, host_buffer);
    glGenTextures(1, &host_texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, host_texture);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (frame == 2) {
      // Deleting its objects leaves 0 bound, as a host tidying up does.
      glDeleteTextures(1, &host_texture);
      glDeleteBuffers(1, &host_buffer);
      gl().glDeleteVertexArraysOES(1, &host_array);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
