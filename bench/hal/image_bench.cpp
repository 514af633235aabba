// The raster image's resampling against Cairo doing the same paint, the
// halo blur at a small and a large radius, and a frame of textured-quad
// tiles against a plain GLES 2 loop drawing the same quads with the same
// shaders, in the same context.
//
// scale: a 1024 x 1024 image to 1536 x 1536 with bilinear filtering; the
// peer paints the same pixels (as a Cairo image surface) through the same
// scale with CAIRO_FILTER_BILINEAR and a padded edge into a new surface.
// flip: the image upside down into new pixels; the peer paints through the
// matrix (1, 0, 0, -1, 0, 1024) into a new surface.
#include "bench_gl_context.h"

#include "hal/device.h"
#include "hal/gl_dispatch.h"
#include "hal/image_argb_32.h"
#include "hal/image_argb_32_helper.h"
#include "hal/tex_quad_shader_program.h"
#include "hal/tex_quad_shader_program_ogl.h"
#include "hal/texture.h"
#include "hal/texture_ogl.h"
#include "platform/sk_bitmap.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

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

constexpr int side = 1024;
// One and a half times the source side, so most target pixels fall between source pixels and the
// filter has real work to do.
constexpr int scaled_side = 1536;

// A picture with structure in both directions and partial alpha.
std::shared_ptr<Image_ARGB_32> picture()
{
  auto image = Image_ARGB_32::create(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Writing through a byte pointer fixes the order in memory as red, green, blue, alpha,
      // whatever the byte order of the 32-bit word.
      auto* p = reinterpret_cast<unsigned char*>(image->sk_bitmap()->getAddr32(x, y));
      // Alpha stays within 128 to 255, so it is never zero and the modulo below cannot divide by
      // zero. For x = 300, y = 0 the xor is 300, 300 % 128 is 44, and alpha is 172.
      const unsigned a = 128 + unsigned(x ^ y) % 128;
      // Taking each colour modulo alpha keeps it below alpha, as premultiplied pixels require: at
      // x = 300, y = 0 this byte is 300 % 172 = 128, under the alpha of 172.
      p[0] = static_cast<unsigned char>(unsigned(x) % a);
      p[1] = static_cast<unsigned char>(unsigned(y) % a);
      p[2] = static_cast<unsigned char>(unsigned(x + y) % a);
      p[3] = static_cast<unsigned char>(a);
    }
  return image;
}

// The same pixels as a Cairo surface (premultiplied, B, G, R, A bytes).
cairo_surface_t* cairo_picture(const Image_ARGB_32& image)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo chooses the row length, so rows are found through its stride and not through side * 4.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(image.sk_bitmap()->getAddr32(x, y));
      unsigned char* q = data + y * stride + x * 4;
      // Red and blue change places; green and alpha keep theirs. The values are already
      // premultiplied and need no arithmetic.
      q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
    }
  // Cairo has to be told that the pixels were written behind its back, or it may go on using what
  // it knew of the surface before.
  cairo_surface_mark_dirty(surface);
  // The caller owns the surface and must destroy it, as cairo_paints does after its loop.
  return surface;
}

void BM_image_scale_bilinear(benchmark::State& state)
{
  auto source = picture();
  // Keeps hold of the original bitmap so that it can be put back after each scale. Without that,
  // the second iteration would start from an image already 1536 pixels wide.
  const auto pixels = source->sk_bitmap();
  for (auto _ : state) {
    source->scale(scaled_side, scaled_side);
    benchmark::DoNotOptimize(source->sk_bitmap()->getPixels());
    source->set_from_sk_bitmap(pixels); // back to the 1024 x 1024 original, no copy
  }
  // Counts target pixels, 1536 x 1536 = 2,359,296 per iteration. The iteration count comes first,
  // so the whole product is computed in its 64-bit type.
  state.SetItemsProcessed(state.iterations() * scaled_side * scaled_side);
}
BENCHMARK(BM_image_scale_bilinear)->Unit(benchmark::kMillisecond);

// Each iteration paints the picture into a new target surface, as ours
// makes a new bitmap.
void cairo_paints(benchmark::State& state, int target_side, const cairo_matrix_t& matrix,
                  bool bilinear)
{
  // The temporary picture lives until the end of this statement, which is enough because
  // cairo_picture copies its pixels into the surface.
  cairo_surface_t* source = cairo_picture(*picture());
  for (auto _ : state) {
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target_side, target_side);
    cairo_t* cr = cairo_create(target);
    // The matrix must be in place before the source is set, since Cairo fixes the source pattern
    // to the user space in force at that moment.
    cairo_set_matrix(cr, &matrix);
    cairo_set_source_surface(cr, source, 0, 0);
    // Setting the source surface creates a new pattern, so filter and extend can only be chosen
    // after it. Padding repeats the edge pixels, where the default would blend the border with
    // transparency.
    if (bilinear) {
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    }
    cairo_paint(cr);
    cairo_destroy(cr);
    // Pending drawing is completed before the pixel pointer is taken, so the paint itself falls
    // inside the iteration.
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    cairo_surface_destroy(target);
  }
  cairo_surface_destroy(source);
  state.SetItemsProcessed(state.iterations() * target_side * target_side);
}

void BM_cairo_scale_bilinear(benchmark::State& state)
{
  cairo_matrix_t scale;
  // The cast to double makes the factor 1.5; dividing the two integers would give 1 and no
  // scaling.
  cairo_matrix_init_scale(&scale, double(scaled_side) / side, double(scaled_side) / side);
  cairo_paints(state, scaled_side, scale, true);
}
BENCHMARK(BM_cairo_scale_bilinear)->Unit(benchmark::kMillisecond);

void BM_image_flip(benchmark::State& state)
{
  auto image = picture();
  // Each flip works on the result of the one before, so the picture is upside down after odd
  // iterations and upright after even ones. The number of pixels moved is the same either way.
  for (auto _ : state) {
    image->flip();
    benchmark::DoNotOptimize(image->sk_bitmap()->getPixels());
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_image_flip)->Unit(benchmark::kMillisecond);

void BM_cairo_flip(benchmark::State& state)
{
  cairo_matrix_t flip;
  // Maps y to 1024 - y. The top row, covering y from 0 to 1, lands on 1023 to 1024, the last row;
  // without the offset the picture would lie wholly outside the target.
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, side);
  cairo_paints(state, side, flip, false);
}
BENCHMARK(BM_cairo_flip)->Unit(benchmark::kMillisecond);

// The halo's blur pass pair; its cost should not follow the radius.
void BM_halo_blur(benchmark::State& state)
{
  auto image = picture();
  SkBitmap target;
  // Takes the value given by Arg at registration, so the function runs once with radius 2 and once
  // with 32, for both directions.
  const int radius = int(state.range(0));
  for (auto _ : state) {
    Image_ARGB_32_helper::blur_wrap_repeat(*image->sk_bitmap(), target, radius, radius);
    benchmark::DoNotOptimize(target.getPixels());
  }
  // The count leaves the radius out, so the two rates can be compared directly: equal rates mean
  // that the radius costs nothing.
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_halo_blur)->Arg(2)->Arg(32)->Unit(benchmark::kMillisecond);

// ---- a frame of tiles

constexpr int grid = 32; // 32 x 32 = 1024 tiles
constexpr int tiles = grid * grid;
constexpr int tile_texels = 8;
constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Corners of tile i in device coordinates: lower-left, upper-left,
// lower-right, upper-right.
void tile_corners(int i, double corners[8])
{
  // The device range from -1 to 1 is 2 wide, so a tile spans 0.0625, or 4 of the host's 128
  // pixels. Tile 33 is column 1, row 1, with its lower-left corner at (-0.9375, -0.9375).
  const double size = 2.0 / grid;
  const double x0 = -1 + (i % grid) * size, y0 = -1 + (i / grid) * size;
  const double c[8] = {x0, y0, x0, y0 + size, x0 + size, y0, x0 + size, y0 + size};
  // The size must come from the local array: the parameter is only a pointer, and its sizeof would
  // not be the 64 bytes of eight doubles.
  std::memcpy(corners, c, sizeof c);
}

std::vector<std::shared_ptr<Texture>> tile_textures(const std::shared_ptr<Device>& device)
{
  std::vector<std::shared_ptr<Texture>> textures;
  // Each tile gets a texture object of its own, so a frame has to change the texture from one quad
  // to the next, as a real tiled map would.
  for (int i = 0; i < tiles; ++i) {
    auto bitmap = std::make_shared<SkBitmap>();
    bitmap->setConfig(SkBitmap::kARGB_8888_Config, tile_texels, tile_texels);
    bitmap->allocPixels();
    bitmap->eraseARGB(255, unsigned(i * 7), unsigned(i * 13), unsigned(i * 29));
    textures.push_back(
        Texture::create(device, bitmap,
                        make_2d_texture_desc(GA::b8g8r8a8, Texture_desc::usage_static, false, false,
                                             tile_texels, tile_texels)));
  }
  return textures;
}

void BM_tex_quad_frame_of_1024_tiles(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  auto device = Device::create(Common::Graphics_API::OpenGL, nullptr);
  const auto textures = tile_textures(device);
  auto program = Tex_quad_shader_program::create();
  // The programs are built before timing starts. On failure the function has to return as well,
  // because SkipWithError does not leave it.
  if (!program->init(device)) {
    state.SkipWithError("textured-quad programs did not build");
    return;
  }
  // Corners are worked out ahead of the loop, so the frame time holds drawing and not tile
  // geometry.
  std::vector<std::array<double, 8>> corners(tiles);
  for (int i = 0; i < tiles; ++i)
    tile_corners(i, corners[std::size_t(i)].data());
  for (auto _ : state) {
    device->set_viewport(0, 0, host_size, host_size);
    device->set_enable_blending(true);
    device->set_blend_function(GA::src_alpha, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
    // The quads must lie between begin_draw and finish_draw; the identity matrix leaves the
    // corners in device coordinates.
    program->begin_draw(device, identity, 1.0f);
    for (int i = 0; i < tiles; ++i)
      program->draw_quad(device, textures[std::size_t(i)], 1.0f, GA::Texture_sampling_mode::linear,
                         corners[std::size_t(i)].data());
    program->finish_draw(device);
    device->unbind_objects();
    // GL may queue its commands, so the iteration waits here until the frame has really been
    // drawn.
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * tiles);
}
BENCHMARK(BM_tex_quad_frame_of_1024_tiles)->Unit(benchmark::kMicrosecond);

void BM_plain_gles2_frame_of_1024_tiles(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  // The device serves only to create the same textures as the other benchmark; the frame itself is
  // drawn with direct GL calls.
  auto device = Device::create(Common::Graphics_API::OpenGL, nullptr);
  const auto textures = tile_textures(device);
  // These are bare GL names that own nothing. The textures vector has to stay alive as long as
  // they are used.
  std::vector<GLuint> names;
  for (const auto& t : textures)
    names.push_back(static_cast<Texture_ogl&>(*t).texture_gl());
  const GLuint program = compile(tex_quad_vertex_source, tex_quad_simple_fragment_source);
  const GLint matrix = glGetUniformLocation(program, "model_view_matrix");
  const GLint position_info = glGetUniformLocation(program, "position_info");
  const GLint alpha = glGetUniformLocation(program, "alpha");
  const GLint sampler = glGetUniformLocation(program, "sampler2d");
  const GLuint map_coord = GLuint(glGetAttribLocation(program, "map_coord"));
  const GLuint tex_coord = GLuint(glGetAttribLocation(program, "tex_coord"));
  // A unit square around the origin as a strip, each vertex holding x, y, u, v. The lower vertices
  // have v = 1 and the upper ones v = 0. One square serves all the tiles, which differ by their
  // position_info uniform.
  const float square[16] = {-0.5f, -0.5f, 0, 1, 0.5f, -0.5f, 1, 1,
                            -0.5f, 0.5f,  0, 0, 0.5f, 0.5f,  1, 0};
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof square, square, GL_STATIC_DRAW);
  std::vector<std::array<float, 4>> info(tiles);
  for (int i = 0; i < tiles; ++i) {
    double c[8];
    tile_corners(i, c);
    // Uses the engine's own conversion, so both loops place their tiles by the same rule; here it
    // runs once per tile, before timing.
    info[std::size_t(i)] = Tex_quad_shader_program::position_info(c);
  }
  for (auto _ : state) {
    glViewport(0, 0, host_size, host_size);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glUniformMatrix4fv(matrix, 1, GL_FALSE, identity);
    // The buffer must be bound before the attribute pointers are set, since each pointer remembers
    // the array buffer bound at that moment. A vertex takes 16 bytes, with the texture coordinates
    // 8 bytes in.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(map_coord);
    glVertexAttribPointer(map_coord, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(tex_coord);
    glVertexAttribPointer(tex_coord, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(sampler, 0);
    for (int i = 0; i < tiles; ++i) {
      glBindTexture(GL_TEXTURE_2D, names[std::size_t(i)]);
      glUniform4fv(position_info, 1, info[std::size_t(i)].data());
      glUniform1f(alpha, 1.0f);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // The context is shared with later benchmarks, so no attribute array is left enabled.
    glDisableVertexAttribArray(map_coord);
    glDisableVertexAttribArray(tex_coord);
    glFinish();
  }
  // The context outlives this function, so objects made by hand are deleted by hand; the textures
  // go with their vector.
  glDeleteBuffers(1, &buffer);
  glDeleteProgram(program);
  state.SetItemsProcessed(state.iterations() * tiles);
}
BENCHMARK(BM_plain_gles2_frame_of_1024_tiles)->Unit(benchmark::kMicrosecond);

} // namespace
