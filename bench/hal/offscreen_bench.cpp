// A layer drawn at an opacity through the offscreen buffer against the same
// work in plain GLES 2 calls, and frame-buffer read-back against a bare
// glReadPixels with the row flip, all in the same context.
//
// The layer is 256 small quads in one vertex buffer, drawn in one call. Ours
// goes through bind, the layer's drawing on the device, un_bind and draw at
// opacity 0.5; the peer renders the same quads into its own frame buffer
// object with a power-of-two texture and composites it with the same shader
// in a hand-written pass. Both end with glFinish.
#include "bench_gl_context.h"

#include "hal/device.h"
#include "hal/frame_buffer_ogl.h"
#include "hal/gl_dispatch.h"
#include "hal/offscreen_buffer.h"
#include "hal/offscreen_buffer_ogl.h"
#include "hal/shader_program_ogl.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer_ogl.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using hal_bench::compile;
using hal_bench::context_ready;
using hal_bench::host_size;

namespace {

// Must stay 16 x 16, as layer_triangles lays the quads out in rows of 16.
constexpr int quads = 256;

const char* const layer_vertex_source = R"(
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); })";

const char* const layer_fragment_source = R"(
precision mediump float;
uniform vec4 u_color;
void main() { gl_FragColor = u_color; })";

// 16 x 16 quads of 6 x 6 pixels on an 8-pixel grid, as triangles.
std::vector<float> layer_triangles()
{
  std::vector<float> v;
  // One host pixel in clip coordinates: 2 / 128 = 0.015625.
  const float p = 2.0f / host_size;
  for (int i = 0; i < quads; ++i) {
    // Quad 17 is column 1, row 1: it starts at -1 + 8 * 0.015625 = -0.875 and ends 6 pixels on, at
    // -0.78125. Sixteen steps of 8 pixels fill the 128-pixel host exactly, with a 2-pixel gap
    // after each quad.
    const float x0 = -1 + float(i % 16) * 8 * p, y0 = -1 + float(i / 16) * 8 * p, x1 = x0 + 6 * p,
                y1 = y0 + 6 * p;
    // Two triangles sharing the diagonal from lower right to upper left. Twelve floats make six
    // vertices, the figure behind quads * 6 in the draw calls.
    const float t[] = {x0, y0, x1, y0, x0, y1, x0, y1, x1, y0, x1, y1};
    v.insert(v.end(), t, t + 12);
  }
  return v;
}

// Keeps the shared objects of the layer alive together. The colour location starts at -1, the
// value GL uses for a uniform that was not found, until make_layer looks it up.
struct Layer {
  std::shared_ptr<Device> device;
  std::shared_ptr<Shader_program> program;
  std::shared_ptr<Vertex_attributes> layout;
  std::shared_ptr<Vertex_buffer> buffer;
  int color = -1;
};

Layer make_layer()
{
  Layer layer;
  layer.device = Device::create(Common::Graphics_API::OpenGL, nullptr);
  layer.program =
      Shader_program::create(layer.device, layer_vertex_source, layer_fragment_source, "layer");
  // One attribute of two floats at offset 0, with 8 bytes from vertex to vertex; the stride passed
  // when the buffer is bound has to agree with it.
  layer.layout = Vertex_attributes::create(
      layer.device, {{Vertex_attributes::position, 0, 2, "a_position", 0}}, {{0, 8}});
  layer.layout->initialize(layer.device, layer.program);
  const auto triangles = layer_triangles();
  // 256 quads of 12 floats are 3,072 floats, or 12,288 bytes.
  const int bytes = int(triangles.size() * sizeof(float));
  layer.buffer = Vertex_buffer::create(layer.device, bytes, Vertex_buffer::static_data);
  layer.buffer->set_data(layer.device, triangles.data(), 0, bytes, false, false);
  layer.color = layer.program->get_uniform_parameter_location(GA::fragment_shader, "u_color");
  return layer;
}

void BM_offscreen_layer_at_half_opacity(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  Layer layer = make_layer();
  auto& device = layer.device;
  // Created once outside the loop, so successive frames go through the same offscreen object.
  auto offscreen = Offscreen_buffer::create(0);
  for (auto _ : state) {
    device->set_enable_blending(true);
    // The factors for premultiplied colour, used while the layer is drawn. The layer's own alpha
    // is 1, so its quads replace what lies beneath them.
    device->set_blend_function(GA::one, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
    // Drawing from here to un_bind goes into the offscreen buffer and not to the host.
    offscreen->bind(device, host_size, host_size);
    layer.program->activate(device);
    layer.program->set_uniform4f(device, GA::fragment_shader, layer.color, 0.8f, 0.2f, 0.1f, 1.0f);
    layer.buffer->bind(device, 8, 0);
    layer.layout->enable_attributes(device, nullptr);
    // 256 * 6 = 1,536 vertices go out in a single call.
    int first = 0, count = quads * 6;
    device->multi_draw_arrays(GA::triangle_list, &first, &count, 1);
    layer.layout->disable_attributes(device);
    // The target must be released before draw, which reads the layer's picture and puts it on the
    // host.
    offscreen->un_bind(device);
    device->set_viewport(0, 0, host_size, host_size);
    // Compositing needs other factors than the layer did: colour is now weighted by source alpha,
    // so the opacity passed to draw takes effect in the blend.
    device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
    offscreen->draw(device, GA::Texture_sampling_mode::point, 0.5f);
    device->unbind_objects();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_offscreen_layer_at_half_opacity)->Unit(benchmark::kMicrosecond);

void BM_plain_gles2_layer_at_half_opacity(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  // The host's frame buffer is asked for by name instead of being taken as 0, so that the
  // composite pass can return to it.
  const GLint host_fbo =
      GLint(Headless_gl_context::instance(host_size, host_size).host_framebuffer());
  const GLuint layer_program = compile(layer_vertex_source, layer_fragment_source);
  // Built from the engine's own offscreen shader sources, so the two benchmarks run the same
  // composite shader.
  const GLuint composite_program =
      compile(offscreen_buffer_vertex_source, offscreen_buffer_fragment_source);
  const GLint color = glGetUniformLocation(layer_program, "u_color");
  const GLint alpha = glGetUniformLocation(composite_program, "u_alpha");
  const GLint sampler = glGetUniformLocation(composite_program, "u_texture");
  const GLuint position = GLuint(glGetAttribLocation(layer_program, "a_position"));
  const GLuint coord = GLuint(glGetAttribLocation(composite_program, "a_coord"));
  const GLuint tex_coord = GLuint(glGetAttribLocation(composite_program, "a_texCoord"));
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  const auto triangles = layer_triangles();
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(float)), triangles.data(),
               GL_STATIC_DRAW);
  // A full-screen strip of x, y, u, v in the order upper left, lower left, upper right, lower
  // right. v is 1 at the top and 0 at the bottom, matching GL's bottom-up textures, so the layer
  // is not turned over.
  const float quad[] = {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0};
  glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_DYNAMIC_DRAW);
  GLuint texture = 0, fbo = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter expects mipmaps, and with only level 0 present the texture would
  // be incomplete and sample as black. Nearest also suits a layer copied pixel for pixel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The null pointer reserves storage without filling it; the clear at the start of each frame
  // gives it defined contents.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, host_size, host_size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(host_fbo));
  for (auto _ : state) {
    glEnable(GL_BLEND);
    // The clear acts on the frame buffer bound at the time, so this binding has to come first.
    // Clearing to transparent keeps the gaps between the quads from covering the host.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, host_size, host_size);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(layer_program);
    glUniform4f(color, 0.8f, 0.2f, 0.1f, 1.0f);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, quads * 6);
    glDisableVertexAttribArray(position);
    // The host has to be bound before the texture is sampled, because reading a texture while
    // rendering into it is undefined in GL. The viewport can stay, since both targets are
    // host_size square.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(host_fbo));
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(composite_program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(sampler, 0);
    glUniform1f(alpha, 0.5f);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    // The corners never change, yet they are uploaded again each frame, so the 64-byte update is
    // part of the measured work; the buffer was created with a dynamic usage hint to match.
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    glEnableVertexAttribArray(coord);
    glVertexAttribPointer(coord, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(tex_coord);
    glVertexAttribPointer(tex_coord, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(coord);
    glDisableVertexAttribArray(tex_coord);
    glFinish();
  }
  // The loop ends with the host bound, so the frame buffer deleted here is not the current one.
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &texture);
  glDeleteBuffers(2, buffers);
  glDeleteProgram(layer_program);
  glDeleteProgram(composite_program);
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_plain_gles2_layer_at_half_opacity)->Unit(benchmark::kMicrosecond);

// Independent of the 128-pixel host, since both read-back benchmarks render into a frame buffer of
// their own.
constexpr int read_size = 512;

void BM_frame_buffer_read_pixels_512(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  auto device = Device::create(Common::Graphics_API::OpenGL, nullptr);
  auto frame_buffer = Frame_buffer::create(Frame_buffer::native, Frame_buffer::read_pixel_data,
                                           Frame_buffer::without_depth_stencil);
  // The direct clear below and the reads in the loop rely on this binding, which therefore lasts
  // until after the loop.
  frame_buffer->bind(device, read_size, read_size);
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  for (auto _ : state) {
    frame_buffer->read_pixels(device);
    benchmark::DoNotOptimize(frame_buffer->bits());
  }
  frame_buffer->un_bind(device);
  // Four bytes per pixel make 512 * 512 * 4 = 1,048,576 bytes per read.
  state.SetBytesProcessed(state.iterations() * read_size * read_size * 4);
}
BENCHMARK(BM_frame_buffer_read_pixels_512)->Unit(benchmark::kMicrosecond);

void BM_plain_gles2_read_pixels_512(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  const GLuint host_fbo = Headless_gl_context::instance(host_size, host_size).host_framebuffer();
  GLuint texture = 0, fbo = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // No filter is set here because the texture is only rendered into and read back, never sampled.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, read_size, read_size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Both buffers are allocated once, so the loop times the read and the copy but no allocation.
  // The second takes its size from the first, so their order in this declaration matters.
  std::vector<unsigned char> scratch(std::size_t(read_size) * read_size * 4), out(scratch.size());
  // A row is 2,048 bytes, a multiple of GL's default pack alignment of 4, so the rows arrive
  // without padding and this step finds each one.
  const std::size_t row = std::size_t(read_size) * 4;
  for (auto _ : state) {
    glFinish();
    glReadPixels(0, 0, read_size, read_size, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
    // GL returns the bottom row first. Output row 0 is taken from scratch row 511 and row 511 from
    // row 0, which puts the top of the picture first.
    for (int i = 0; i < read_size; ++i)
      std::memcpy(out.data() + std::size_t(i) * row,
                  scratch.data() + std::size_t(read_size - 1 - i) * row, row);
    benchmark::DoNotOptimize(out.data());
  }
  // The host is bound again before the deletion. Deleting a bound frame buffer makes GL fall back
  // to 0, which need not be the host that later benchmarks draw to.
  glBindFramebuffer(GL_FRAMEBUFFER, host_fbo);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &texture);
  state.SetBytesProcessed(state.iterations() * read_size * read_size * 4);
}
BENCHMARK(BM_plain_gles2_read_pixels_512)->Unit(benchmark::kMicrosecond);

} // namespace
