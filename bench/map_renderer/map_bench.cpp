// The core map's frame against a plain GLES 2 loop drawing the same thing,
// and the cost of a pulse that finds nothing changed.
//
// Frame: a published snapshot of 256 drawables, each a textured quad drawn
// with plain GL (program, texture and client-side vertex arrays shared by
// all), through Map::draw; the peer clears and draws the same 256 quads in
// a bare loop. Both end with glFinish, on Mesa's software rasteriser on the
// calling thread.
//
// Pulse: a running map of 1,000 drawables whose prepare reports nothing
// new; the counter gives the pulse's share of the 16 ms period.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "hal/device.h"
#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/map.h"
#include "map_renderer/spatial_reference.h"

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

class Metres : public mr::Spatial_reference {
public:
  int get_ID() const override { return 3857; }
  std::string get_text() const override { return "WGS 1984 Web Mercator"; }
  bool equals(const Spatial_reference& other) const override { return other.get_ID() == 3857; }
  Unit get_unit() const override { return {Unit_type::linear, 1.0}; }
};

// One program and one texture for every quad.
struct Quad_kit {
  Quad_kit()
  {
    const char* vs = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = vec4(a_position, 0.0, 1.0); })";
    const char* fs = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_texture, v_uv); })";
    program = glCreateProgram();
    for (auto [type, src] :
         {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
      GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      glAttachShader(program, s);
      glDeleteShader(s);
    }
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_uv");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    std::vector<unsigned char> texels(16 * 16 * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
      texels[i] = static_cast<unsigned char>(i * 7);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // 16 x 16 quads of 6 x 6 pixels on an 8-pixel grid: x, y, u, v per vertex.
    const float p = 2.0f / host_size;
    for (int i = 0; i < quads; ++i) {
      const float x0 = -1 + float(i % 16) * 8 * p, y0 = -1 + float(i / 16) * 8 * p;
      const float x1 = x0 + 6 * p, y1 = y0 + 6 * p;
      const float q[] = {x0, y0, 0, 0, x1, y0, 1, 0, x0, y1, 0, 1, x1, y1, 1, 1};
      vertices.insert(vertices.end(), q, q + 16);
    }
  }
  ~Quad_kit()
  {
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
  }

  void draw(int i) const
  {
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const float* v = vertices.data() + i * 16;
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), v);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), v + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

  GLuint program = 0;
  GLuint texture = 0;
  std::vector<float> vertices;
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
  void draw(const std::shared_ptr<hal::Device>&, const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<mr::Display_properties>&) override
  {
    if (kit_)
      kit_->draw(index_);
  }

private:
  const Quad_kit* kit_;
  int index_;
};

std::shared_ptr<mr::Map> running_map(int layers, const Quad_kit* kit)
{
  auto map = mr::Map::create(nullptr, nullptr, 96.0f, 72.0f, false, false, 0, nullptr, {});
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
  Quad_kit kit;
  auto map = running_map(quads, &kit);
  for (auto _ : state) {
    map->draw(device);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * quads);
  map->pause_(device, true);
}
BENCHMARK(BM_map_draw_256_textured_quads)->Unit(benchmark::kMicrosecond);

void BM_plain_gles2_256_textured_quads(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  Quad_kit kit;
  glViewport(0, 0, host_size, host_size);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto _ : state) {
    glClearColor(0, 0, 47 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < quads; ++i)
      kit.draw(i);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_plain_gles2_256_textured_quads)->Unit(benchmark::kMicrosecond);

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
