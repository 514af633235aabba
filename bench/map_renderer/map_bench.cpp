// The core map's frame against a plain GLES 2 loop drawing the same thing,
// and the cost of a pulse that finds nothing changed.
//
// Frame: a published snapshot of 256 drawables, each a textured quad drawn
// through the rendering device's textured-quad drawer (one batch per
// drawable), through Map::draw; the peer clears and draws the same 256
// quads with the same shaders in a bare GLES 2 loop. Both end with
// glFinish, on Mesa's software rasteriser on the calling thread.
//
// Pulse: a running map of 1,000 drawables whose prepare reports nothing
// new; the counter gives the pulse's share of the 16 ms period.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"
#include "hal/tex_quad_shader_program.h"
#include "hal/tex_quad_shader_program_ogl.h"
#include "hal/texture.h"
#include "hal/texture_desc.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/map.h"
#include "metres_reference.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace hal = Wexo_ostrel::HAL;

constexpr int host_size = 128;
constexpr int quads = 256;

bool context_ready(benchmark::State& state)
{
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Rasterise on the calling thread: the benchmark is pinned to one core.
  setenv("LP_NUM_THREADS", "0", 0);
  const auto& context = hal::Headless_gl_context::instance(host_size, host_size);
  if (!context.available()) {
    state.SkipWithError(("no OpenGL ES context: " + context.unavailable_reason()).c_str());
    return false;
  }
  hal::load_GL_functions();
  context.bind_host();
  return true;
}

using map_renderer_bench::Metres;

// Quad i of 256: 60 x 60 map units on an 80-unit grid, which the view
// (10 units per pixel) shows as 6 x 6 pixels on an 8-pixel grid.
void quad_corners(int i, double corners[8])
{
  const double x0 = (i % 16) * 80.0, y0 = (i / 16) * 80.0, x1 = x0 + 60.0, y1 = y0 + 60.0;
  const double c[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
  std::copy(c, c + 8, corners);
}

std::vector<unsigned char> texels()
{
  std::vector<unsigned char> t(16 * 16 * 4);
  for (std::size_t i = 0; i < t.size(); ++i)
    t[i] = static_cast<unsigned char>(i * 7);
  return t;
}

// Pixels of the last frame that are not background: both sides must show
// the same 256 quads of 6 x 6 pixels.
double quad_pixels()
{
  std::vector<unsigned char> px(host_size * host_size * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, host_size, host_size, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  int n = 0;
  for (std::size_t i = 0; i < px.size(); i += 4)
    n += !(px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 47);
  return n;
}

// The textured-quad drawer and one texture, shared by every quad layer.
struct Quad_kit {
  explicit Quad_kit(const std::shared_ptr<hal::Device>& device)
      : program(hal::Tex_quad_shader_program::create()),
        texture(hal::Texture::create(
            device, texels(),
            hal::make_2d_texture_desc(Wexo_ostrel::Graphics_abstraction::r8g8b8a8,
                                      hal::Texture_desc::usage_static, false, false, 16, 16)))
  {
    program->init(device);
  }

  std::shared_ptr<hal::Tex_quad_shader_program> program;
  std::shared_ptr<hal::Texture> texture;
};

class Quad_layer : public mr::Layer_2D_drawable {
public:
  Quad_layer(std::shared_ptr<mr::Spatial_reference> sr, const Quad_kit* kit, int index)
      : Layer_2D_drawable(nullptr, Type::graphics), kit_(kit), index_(index)
  {
    set_spatial_reference_(std::move(sr), nullptr);
    set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, 1280, 1280));
    set_initialized_(true);
  }
  void draw(const std::shared_ptr<hal::Device>& device, const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<mr::Display_properties>& dp) override
  {
    if (!kit_)
      return;
    float matrix[16];
    dp->query_model_view_proj_mat(matrix);
    double corners[8];
    quad_corners(index_, corners);
    kit_->program->begin_draw(device, matrix, 1.0f);
    kit_->program->draw_quad(device, kit_->texture, 1.0f,
                             Wexo_ostrel::Graphics_abstraction::Texture_sampling_mode::linear,
                             corners);
    kit_->program->finish_draw(device);
  }

private:
  const Quad_kit* kit_;
  int index_;
};

std::shared_ptr<mr::Map> running_map(int layers, const Quad_kit* kit)
{
  auto map = mr::Map::create(nullptr, nullptr, 96.0f, 72.0f, false, false,
                             Wexo_ostrel::HAL::Frame_buffer::native, nullptr, {});
  auto sr = std::make_shared<Metres>();
  for (int i = 0; i < layers; ++i)
    map->add_layer(std::make_shared<Quad_layer>(sr, kit, i % quads));
  map->set_size(host_size, host_size);
  map->un_pause(nullptr);
  map->on_pulse_();
  return map;
}

void BM_map_draw_256_textured_quads(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  auto device = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
  {
    Quad_kit kit(device);
    auto map = running_map(quads, &kit);
    for (auto _ : state) {
      map->draw(device);
      glFinish();
    }
    state.SetItemsProcessed(state.iterations() * quads);
    state.counters["quad_pixels"] = quad_pixels();
    map->pause_(device, true);
  }
  device->unbind_objects();
}
BENCHMARK(BM_map_draw_256_textured_quads)->Unit(benchmark::kMicrosecond);

// Where the frame's time goes: the same drawer calls for the same quads in
// a loop of their own, without the map around them.
void BM_drawer_loop_256_textured_quads(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  auto device = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
  {
    Quad_kit kit(device);
    float matrix[16];
    running_map(1, nullptr)->copy_display_properties()->query_model_view_proj_mat(matrix);
    namespace GA = Wexo_ostrel::Graphics_abstraction;
    for (auto _ : state) {
      device->set_enable_blending(true);
      device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
      device->set_viewport(0, 0, host_size, host_size);
      device->clear(GA::clear_color, 0, 0, 47 / 255.0f, 1, 1, 0);
      for (int i = 0; i < quads; ++i) {
        double corners[8];
        quad_corners(i, corners);
        kit.program->begin_draw(device, matrix, 1.0f);
        kit.program->draw_quad(device, kit.texture, 1.0f, GA::Texture_sampling_mode::linear,
                               corners);
        kit.program->finish_draw(device);
      }
      device->unbind_objects();
      glFinish();
    }
    state.SetItemsProcessed(state.iterations() * quads);
    state.counters["quad_pixels"] = quad_pixels();
  }
  device->unbind_objects();
}
BENCHMARK(BM_drawer_loop_256_textured_quads)->Unit(benchmark::kMicrosecond);

// The drawer's shaders, unit square and texture in bare GLES 2 objects.
struct Plain_kit {
  Plain_kit()
  {
    program = glCreateProgram();
    for (auto [type, src] :
         {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, hal::tex_quad_vertex_source},
          {GL_FRAGMENT_SHADER, hal::tex_quad_simple_fragment_source}}) {
      GLuint sh = glCreateShader(type);
      glShaderSource(sh, 1, &src, nullptr);
      glCompileShader(sh);
      glAttachShader(program, sh);
      glDeleteShader(sh);
    }
    glLinkProgram(program);
    a_map = glGetAttribLocation(program, "map_coord");
    a_tex = glGetAttribLocation(program, "tex_coord");
    u_matrix = glGetUniformLocation(program, "model_view_matrix");
    u_info = glGetUniformLocation(program, "position_info");
    u_alpha = glGetUniformLocation(program, "alpha");
    u_sampler = glGetUniformLocation(program, "sampler2d");
    const float square[16] = {-0.5f, -0.5f, 0, 1, 0.5f, -0.5f, 1, 1,
                              -0.5f, 0.5f,  0, 0, 0.5f, 0.5f,  1, 0};
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof square, square, GL_STATIC_DRAW);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const auto t = texels();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The view the map draws with: its matrix for map units.
    running_map(1, nullptr)->copy_display_properties()->query_model_view_proj_mat(matrix);
    glViewport(0, 0, host_size, host_size);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  ~Plain_kit()
  {
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
  }

  void clear() const
  {
    glClearColor(0, 0, 47 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Program, matrix, opacity, unit square and texture.
  void shared_state() const
  {
    glUseProgram(program);
    glUniformMatrix4fv(u_matrix, 1, GL_FALSE, matrix);
    glUniform1f(u_alpha, 1.0f);
    glUniform1i(u_sampler, 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(a_map, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(a_tex, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glEnableVertexAttribArray(a_map);
    glEnableVertexAttribArray(a_tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  void quad(int i) const
  {
    double corners[8];
    quad_corners(i, corners);
    const float w = float(corners[6] - corners[0]), h = float(corners[7] - corners[1]);
    glUniform4f(u_info, float(corners[0]) + w * 0.5f, float(corners[1]) + h * 0.5f, w, h);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  void end_state() const
  {
    glDisableVertexAttribArray(a_map);
    glDisableVertexAttribArray(a_tex);
  }

  GLuint program = 0, buffer = 0, texture = 0;
  GLint a_map = -1, a_tex = -1, u_matrix = -1, u_info = -1, u_alpha = -1, u_sampler = -1;
  float matrix[16];
};

// The leanest bare loop: the shared state once per frame, then per quad its
// placement and one strip of four.
void BM_plain_gles2_256_textured_quads(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  Plain_kit kit;
  for (auto _ : state) {
    kit.clear();
    kit.shared_state();
    for (int i = 0; i < quads; ++i)
      kit.quad(i);
    kit.end_state();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * quads);
  state.counters["quad_pixels"] = quad_pixels();
}
BENCHMARK(BM_plain_gles2_256_textured_quads)->Unit(benchmark::kMicrosecond);

// A bare loop in which each quad is drawn as its own object, setting the
// state it needs as a drawable does.
void BM_plain_gles2_256_textured_quads_state_per_quad(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  Plain_kit kit;
  for (auto _ : state) {
    kit.clear();
    for (int i = 0; i < quads; ++i) {
      kit.shared_state();
      kit.quad(i);
      kit.end_state();
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * quads);
  state.counters["quad_pixels"] = quad_pixels();
}
BENCHMARK(BM_plain_gles2_256_textured_quads_state_per_quad)->Unit(benchmark::kMicrosecond);

void BM_map_pulse_nothing_changed_1000_drawables(benchmark::State& state)
{
  auto map = running_map(1000, nullptr);
  for (auto _ : state)
    benchmark::DoNotOptimize(map->on_pulse_());
  // Time per pulse over the 16 ms period: the reporter divides the value by
  // the elapsed time (rate), then inverts it.
  state.counters["share_of_16ms_period"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.016,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_map_pulse_nothing_changed_1000_drawables)->Unit(benchmark::kMicrosecond);

} // namespace
