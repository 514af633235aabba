// Frame time of the rendering device layer against plain GLES 2 calls in the
// same context, and the share of state calls the render-state cache saves.
//
// A frame draws 10,000 one-pixel textured quads: every quad is the same
// four vertices moved by a uniform offset. Ours goes through program,
// layout, bind helper and device as drawing code does (activate, bind the
// texture and buffer, enable attributes, set the offset, draw, disable);
// the peer makes only the calls the frame needs. Both end with glFinish, so
// the rasteriser's work is in the figure.
#include "bench_gl_context.h"

#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/gl_call_recorder.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"
#include "hal/shader_program_ogl.h"
#include "hal/texture_ogl.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer_ogl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;

namespace {

constexpr int host = hal_bench::host_size;
constexpr int quads_per_frame = 10000;

const char* const vertex_source = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
uniform vec2 u_offset;
varying vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_position + u_offset, 0.0, 1.0);
})";

const char* const fragment_source = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_texture, v_uv); })";

// One pixel of the host at its bottom-left corner, as a triangle strip of
// position and texture coordinate pairs.
const float pixel = 2.0f / host;
const float quad[] = {-1, -1,         0, 0, -1 + pixel, -1,         1, 0,
                      -1, -1 + pixel, 0, 1, -1 + pixel, -1 + pixel, 1, 1};

float offset_x(int i)
{
  return float(i % host) * pixel;
}
float offset_y(int i)
{
  return float((i / host) % host) * pixel;
}

struct Scene {
  std::shared_ptr<Device> device;
  std::shared_ptr<Shader_program> program;
  std::shared_ptr<Vertex_attributes> layout;
  std::shared_ptr<Vertex_buffer> buffer;
  std::shared_ptr<Texture> texture;
  int offset = -1, sampler = -1;
};

using hal_bench::context_ready;

Scene make_scene()
{
  Scene scene;
  scene.device = Device::create(Common::Graphics_API::OpenGL, nullptr);
  scene.program = Shader_program::create(scene.device, vertex_source, fragment_source, "quad");
  scene.layout =
      Vertex_attributes::create(scene.device,
                                {{Vertex_attributes::position, 0, 2, "a_position", 0},
                                 {Vertex_attributes::texture_coordinate_0, 0, 2, "a_uv", 8}},
                                {{0, 16}});
  scene.layout->initialize(scene.device, scene.program);
  scene.buffer = Vertex_buffer::create(scene.device, sizeof quad, Vertex_buffer::static_data);
  scene.buffer->set_data(scene.device, quad, 0, sizeof quad, false, false);
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, 1, 1);
  bitmap->allocPixels();
  *bitmap->getAddr32(0, 0) = 0xFF3366CCu;
  Texture_desc desc;
  desc.width = desc.height = 1;
  desc.sampling_mode = GA::Texture_sampling_mode::point;
  scene.texture = Texture::create(scene.device, bitmap, desc);
  scene.offset = scene.program->get_uniform_parameter_location(GA::vertex_shader, "u_offset");
  scene.sampler = scene.program->get_uniform_parameter_location(GA::fragment_shader, "u_texture");
  return scene;
}

// The states a drawing layer asks for before each of its draws.
void request_states(Device& device)
{
  device.set_enable_blending(true);
  device.set_blend_function(GA::one, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
  device.set_color_mask(true, true, true, true);
  device.set_cull_mode(GA::Cull_mode::none);
  device.set_enable_depth_test(false);
  device.set_enable_scissor_test(false);
}

void draw_frame_through_device(Scene& s, int quads)
{
  Device& device = *s.device;
  device.clear(GA::clear_color, 0, 0, 0, 0, 1, 0);
  for (int i = 0; i < quads; ++i) {
    request_states(device);
    s.program->activate(s.device);
    s.texture->bind(s.device, 0);
    s.program->set_texture(s.device, GA::fragment_shader, s.sampler, s.texture, 0);
    s.buffer->bind(s.device, 16, 0);
    s.layout->enable_attributes(s.device, nullptr);
    s.program->set_uniform2f(s.device, GA::vertex_shader, s.offset, offset_x(i), offset_y(i));
    int first = 0, count = 4;
    device.multi_draw_arrays(GA::triangle_strip, &first, &count, 1);
    s.layout->disable_attributes(s.device);
  }
  device.unbind_objects();
}

void BM_device_textured_quads(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  Scene scene = make_scene();
  for (auto _ : state) {
    draw_frame_through_device(scene, quads_per_frame);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * quads_per_frame);
}
BENCHMARK(BM_device_textured_quads)->Unit(benchmark::kMillisecond);

// The peer: the calls the frame needs and no more. With `vertex_array` the
// attribute set-up is made once into a vertex array object, as ours does;
// without, it is made per frame on the default one (core OpenGL ES 2).
void plain_gles2_frames(benchmark::State& state, bool vertex_array)
{
  if (!context_ready(state))
    return;
  Scene scene = make_scene(); // the same GL objects, driven by hand
  const GLuint program = static_cast<Shader_program_OGL&>(*scene.program).program_gl();
  const GLuint buffer = static_cast<Vertex_buffer_OGL&>(*scene.buffer).buffer_gl();
  const GLuint texture = static_cast<Texture_ogl&>(*scene.texture).texture_gl();
  const GLuint position = GLuint(glGetAttribLocation(program, "a_position"));
  const GLuint uv = GLuint(glGetAttribLocation(program, "a_uv"));
  const Gl_dispatch& ext = native_gl();
  GLuint vao = 0;
  auto set_up_attributes = [&] {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(uv);
    glVertexAttribPointer(uv, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
  };
  if (vertex_array) {
    if (!ext.glGenVertexArraysOES) {
      state.SkipWithError("no GL_OES_vertex_array_object");
      return;
    }
    ext.glGenVertexArraysOES(1, &vao);
    ext.glBindVertexArrayOES(vao);
    set_up_attributes();
    ext.glBindVertexArrayOES(0);
  }
  for (auto _ : state) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(scene.sampler, 0);
    if (vertex_array)
      ext.glBindVertexArrayOES(vao);
    else
      set_up_attributes();
    for (int i = 0; i < quads_per_frame; ++i) {
      glUniform2f(scene.offset, offset_x(i), offset_y(i));
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    if (vertex_array) {
      ext.glBindVertexArrayOES(0);
    } else {
      glDisableVertexAttribArray(position);
      glDisableVertexAttribArray(uv);
    }
    glFinish();
  }
  if (vao)
    ext.glDeleteVertexArraysOES(1, &vao);
  state.SetItemsProcessed(state.iterations() * quads_per_frame);
}

void BM_plain_gles2_textured_quads(benchmark::State& state)
{
  plain_gles2_frames(state, false);
}
void BM_plain_gles2_vertex_array_textured_quads(benchmark::State& state)
{
  plain_gles2_frames(state, true);
}
BENCHMARK(BM_plain_gles2_textured_quads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_gles2_vertex_array_textured_quads)->Unit(benchmark::kMillisecond);

// Six states requested before each of 1,000 draws: how many state calls
// reach GL per frame, counted on the recorder.
void BM_state_calls_saved_by_the_cache(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  Scene scene = make_scene();
  constexpr int draws = 1000;
  const std::vector<std::string> state_calls = {
      "glEnable",      "glDisable",           "glBlendFuncSeparate",
      "glColorMask",   "glFrontFace",         "glBlendEquation",
      "glDepthFunc",   "glDepthMask",         "glStencilFuncSeparate",
      "glStencilMask", "glStencilOpSeparate", "glScissor"};
  std::size_t sent = 0;
  for (auto _ : state) {
    Gl_call_recorder recorder;
    draw_frame_through_device(scene, draws);
    glFinish();
    sent = 0;
    for (const auto& name : state_calls)
      sent += recorder.count(name);
  }
  const double requested = 6.0 * draws;
  state.counters["state_calls_per_frame"] = double(sent);
  state.counters["requested_per_frame"] = requested;
  state.counters["saved_percent"] = 100.0 * (1.0 - double(sent) / requested);
}
BENCHMARK(BM_state_calls_saved_by_the_cache)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The layer's own cost per frame: the same frame against a GL table whose
// entry points do nothing, so only our bookkeeping is timed.
template <typename Function>
struct No_op;
template <typename Result, typename... Args>
struct No_op<Result (*)(Args...)> {
  static Result GL_APIENTRY call(Args...) { return static_cast<Result>(0); }
};

void BM_device_bookkeeping_only(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  Scene scene = make_scene();
  draw_frame_through_device(scene, 1); // vertex array and caches made on real GL
  Gl_dispatch no_ops;
#define HAL_BENCH_NO_OP_SLOT_(ret, name, params, args)                                             \
  no_ops.name = &No_op<decltype(no_ops.name)>::call;
  HAL_GL_ENTRY_POINTS(HAL_BENCH_NO_OP_SLOT_)
#undef HAL_BENCH_NO_OP_SLOT_
  set_gl_dispatch(&no_ops);
  for (auto _ : state)
    draw_frame_through_device(scene, quads_per_frame);
  set_gl_dispatch(nullptr);
  state.SetItemsProcessed(state.iterations() * quads_per_frame);
}
BENCHMARK(BM_device_bookkeeping_only)->Unit(benchmark::kMillisecond);

} // namespace
