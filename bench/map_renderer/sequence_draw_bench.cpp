// Drawing a graphic buffer through the draw visitor beside a plain loop
// that draws the same vertex buffer with the same programs, one draw call
// per run, on llvmpipe into a 1920 x 1080 frame: 100,000 point quads on one
// atlas and 10,000 line strips. The visitor is timed with its runs rebuilt
// every frame and with its cached runs; every frame ends with glFinish.
// Then the immediate buffer rewriting the blocks of 10,000 moved sequences
// in place beside a bare loop of one sub-data upload per block.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/immediate_graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/line_sequence.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_draw_visitor.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"
#include "graphics_pipeline/low_level_renderer/shaders_manager.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "geometry/polyline.h"
#include "hal/device.h"
#include "hal/frame_buffer.h"
#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"
#include "hal/image_argb_32.h"
#include "hal/texture.h"
#include "hal/vertex_buffer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace hal = Wexo_ostrel::HAL;

constexpr int host_size = 128; // the process's one context, as the other GPU benchmarks make it
constexpr int frame_width = 1920, frame_height = 1080;

// What the drawing benchmarks share: one buffer holding both point and line sequences. In mosaics,
// index 0 is the marker atlas and index 1 the repeating stroke pattern; patch_scene relies on that
// order when it takes its glyph from index 0.
struct Scene {
  std::shared_ptr<hal::Device> device;
  std::shared_ptr<mr::Vector_pipeline> pipeline;
  std::shared_ptr<mr::Display_properties> display;
  std::shared_ptr<mr::Graphic_buffer> buffer;
  std::vector<std::shared_ptr<mr::Sequence>> sequences;
  std::vector<std::shared_ptr<mr::Texture_mosaic>> mosaics;
};

// Builds the scene on the first call and hands the same pointer to each later caller. It is never
// deleted, so references to it stay valid until the process ends. A failed build is remembered as
// null too: the state is then marked skipped, and the caller must return before touching the
// scene.
Scene* scene_or_skip(benchmark::State& state)
{
  static Scene* scene = []() -> Scene* {
    // The last argument 0 keeps a value already set in the environment, so a run can still choose
    // another driver or thread count. Both variables have to be set before the context is made,
    // because Mesa reads them while it starts up. With LP_NUM_THREADS at 0 llvmpipe rasterises on
    // the calling thread.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    const auto& context = hal::Headless_gl_context::instance(host_size, host_size);
    if (!context.available())
      return nullptr;
    hal::load_GL_functions();
    context.bind_host();
    auto s = new Scene;
    s->device = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
    s->pipeline = mr::Vector_pipeline::create();
    if (!s->pipeline->prepare(s->device))
      return nullptr;
    // One map unit per pixel over the frame.
    s->display =
        mr::Display_properties::create(1.0, {0, 0}, 96.0, 0.0, frame_width, frame_height, 96);
    s->buffer = mr::Graphic_buffer::create(s->pipeline, mr::Graphic_buffer::buffer_index_32);
    s->buffer->on_world_origin_changed(s->display->world_origin());

    auto atlas = mr::Texture_mosaic::create(2048, 1024, true);
    auto image = hal::Image_ARGB_32::create(12, 12);
    image->fill(255, 0, 0, 255);
    auto marker = mr::Texture_glyph::create(Wexo_ostrel::Common::Fixed_128(1, 0, 0, 0), 12, 12);
    atlas->try_add_glyph(marker, image, image);
    auto stroke_image = hal::Image_ARGB_32::create(16, 4);
    stroke_image->fill(0, 0, 255, 255);
    auto stroke =
        mr::Texture_glyph::create(Wexo_ostrel::Common::Fixed_128(2, 0, 0, 0), geo::Point_2D(0, 0),
                                  geo::Point_2D(16, 4), geo::Point_2D(0, 2), 16, 4);
    auto pattern = mr::Texture_mosaic::create(
        stroke, stroke_image, Wexo_ostrel::Graphics_abstraction::Texture_wrap_mode::repeat);
    atlas->prepare(s->device);
    pattern->prepare(s->device);
    s->mosaics = {atlas, pattern};

    // A fixed seed gives the same scene in every run. At one map unit per pixel around the origin,
    // x in -960 to 960 and y in -540 to 540 put every marker's position inside the frame.
    std::mt19937 rng(88);
    std::uniform_real_distribution<double> x(-frame_width / 2.0, frame_width / 2.0),
        y(-frame_height / 2.0, frame_height / 2.0);
    // 1,000 sequences of 100 markers make the 100,000 quads. All of them use one atlas and the
    // same settings.
    for (int i = 0; i < 1000; ++i) {
      auto p =
          mr::Point_sequence::create(atlas, {0, 0}, 0.0, {1, 0, 0}, {255, 255, 255, 255}, 1, 100);
      p->set_use_index_buffer(true);
      p->set_orientation(0, 0.0f);
      for (int k = 0; k < 100; ++k)
        p->add_glyph(marker, {x(rng), y(rng)}, {0, 0}, {255, 255, 255, 255}, 0.0, {0, 0});
      p->add_to_buffer(s->buffer);
      s->sequences.push_back(p);
    }
    std::uniform_real_distribution<double> step(-20, 20);
    for (int i = 0; i < 10000; ++i) {
      geo::Polyline line;
      double px = x(rng), py = y(rng);
      line.start_path(px, py);
      // Nine steps after the start give each strip ten points. x grows by 10 to 30 a step, so a
      // strip runs rightwards for 90 to 270 pixels without turning back, and one that starts near
      // the right edge leaves the frame.
      for (int k = 1; k < 10; ++k)
        line.line_to(px += 10 + std::abs(step(rng)), py += step(rng));
      auto l =
          mr::Line_sequence::create(pattern, {0, 0}, 0.0, {0, 0, 0}, {255, 255, 255, 255}, 2, 0);
      l->set_use_index_buffer(true);
      l->add_lines_with_connectors(stroke, line, {255, 255, 255, 255}, 1.0);
      l->add_to_buffer(s->buffer);
      s->sequences.push_back(l);
    }
    return s;
  }();
  if (!scene)
    state.SkipWithError("no OpenGL ES context");
  return scene;
}

// Binds the 1920 x 1080 frame (the pipeline's read-back frame buffer serves
// as the render target) for the loop's lifetime.
struct Frame {
  // Keeps only a reference to the scene, which outlives it because the scene is never deleted. The
  // viewport is set here once, so the benchmark loops need not set it again.
  explicit Frame(Scene& s) : scene(s), frame(s.pipeline->pick_frame_buffer())
  {
    frame->bind(s.device, frame_width, frame_height);
    s.device->set_viewport(0, 0, frame_width, frame_height);
  }
  ~Frame() { frame->un_bind(scene.device); }
  // Called at the start of every timed iteration in all three drawing benchmarks, so its cost is
  // in each result alike.
  void clear()
  {
    scene.device->clear(Wexo_ostrel::Graphics_abstraction::clear_color, 0, 0, 0, 0, 1, 0);
  }
  Scene& scene;
  std::shared_ptr<hal::Frame_buffer> frame;
};

// One frame through the visitor. With rebuild the buffer's cached runs are dropped first, so the
// visit has to make them again; without it they are reused. Making the visitor is part of the
// timed work in both cases.
void draw_with_visitor(Scene& s, bool rebuild)
{
  if (rebuild)
    s.buffer->invalidate_runs_();
  auto visitor = mr::Sequence_draw_visitor::create(s.device, s.display, 0.0f);
  s.buffer->visit_sequences(s.device, *visitor, mr::Graphic_buffer::throttling_off);
  // OpenGL may queue commands and return early; waiting here puts the rendering itself inside the
  // measured time.
  glFinish();
}

void BM_draw_visitor_runs_rebuilt(benchmark::State& state)
{
  Scene* s = scene_or_skip(state);
  if (!s)
    return;
  Frame frame(*s);
  for (auto _ : state) {
    frame.clear();
    draw_with_visitor(*s, true);
  }
}
BENCHMARK(BM_draw_visitor_runs_rebuilt)->Unit(benchmark::kMillisecond);

void BM_draw_visitor_cached_runs(benchmark::State& state)
{
  Scene* s = scene_or_skip(state);
  if (!s)
    return;
  Frame frame(*s);
  // One untimed frame first, so that the runs already exist when the timed loop begins.
  draw_with_visitor(*s, false);
  for (auto _ : state) {
    frame.clear();
    draw_with_visitor(*s, false);
  }
}
BENCHMARK(BM_draw_visitor_cached_runs)->Unit(benchmark::kMillisecond);

// The same runs drawn by hand: the vertex buffer bound once, per run the
// texture, the program and one draw call.
void BM_plain_gles2_loop(benchmark::State& state)
{
  Scene* s = scene_or_skip(state);
  if (!s)
    return;
  Frame frame(*s);
  draw_with_visitor(*s, false); // the runs and the vertex buffer
  // Looked up under the visitor's own name, so the hand-written loop draws exactly the runs the
  // visitor made in the frame above. Nothing in the loop invalidates them.
  auto runs = s->buffer->retrieve_sequence_runs(mr::Sequence_draw_visitor::draw_runs_name);
  const auto& manager = s->pipeline->shaders_manager();
  // The vertex count of the whole buffer, from its size in bytes; the same number is passed to
  // every draw_run.
  const int vertices =
      s->buffer->vertex_buffer_size() / mr::Sequence_vertex_list::vertex_size_in_bytes;
  for (auto _ : state) {
    frame.clear();
    s->buffer->vertex_buffer()->bind(s->device, mr::Sequence_vertex_list::vertex_size_in_bytes, 0);
    runs->begin_draw(s->device);
    for (int i = 0; i < runs->run_count(); ++i) {
      const auto reference = runs->reference_sequence(i);
      // One sequence stands for its whole run: its vertex format picks the shaders and its mosaic
      // gives the texture.
      const auto set = manager->get_shaders_for(reference->vertex_attributes_format());
      const auto texture = reference->texture_mosaic()->texture();
      texture->bind(s->device, 0);
      set->activate_program(s->device, s->display, texture, reference, mr::shader_type_normal);
      runs->draw_run(s->device, i, vertices);
      set->deactivate_program(s->device, mr::shader_type_normal);
    }
    runs->end_draw(s->device);
    s->buffer->vertex_buffer()->unbind(s->device);
    glFinish();
  }
}
BENCHMARK(BM_plain_gles2_loop)->Unit(benchmark::kMillisecond);

struct Patch_scene {
  std::shared_ptr<mr::Immediate_graphic_buffer> buffer;
  std::vector<std::shared_ptr<mr::Sequence>> sequences;
};

// Built from the scene of the first call; later calls return the same object whatever they pass.
// Both buffer benchmarks below work on these 10,000 blocks of four markers.
Patch_scene* patch_scene(Scene& s)
{
  static Patch_scene* scene = [&s] {
    auto p = new Patch_scene;
    // The rest relies on a buffer created with buffer_no_index being an Immediate_graphic_buffer,
    // since the cast gives null for another type.
    p->buffer = std::dynamic_pointer_cast<mr::Immediate_graphic_buffer>(
        mr::Graphic_buffer::create(s.pipeline, mr::Graphic_buffer::buffer_no_index, 1));
    p->buffer->on_world_origin_changed({0, 0});
    std::mt19937 rng(89);
    std::uniform_real_distribution<double> x(-900, 900);
    auto glyph = s.mosaics[0]->glyphs().front();
    for (int i = 0; i < 10000; ++i) {
      auto q = mr::Point_sequence::create(s.mosaics[0], {x(rng), x(rng)}, 0.0, {},
                                          {255, 255, 255, 255}, 3, 4);
      for (int k = 0; k < 4; ++k)
        q->add_glyph(glyph, {x(rng), x(rng)}, {0, 0}, {255, 255, 255, 255}, 0.0, {0, 0});
      q->add_to_buffer(p->buffer);
      p->sequences.push_back(q);
    }
    // Everything is put into the vertex buffer once, untimed, so the timed loops only rewrite
    // blocks that already have their place.
    p->buffer->apply_pending_updates_(s.device, mr::Graphic_buffer::put_all);
    return p;
  }();
  return scene;
}

// Every block's positions move (a new world origin), then one apply.
void BM_immediate_buffer_patch(benchmark::State& state)
{
  Scene* s = scene_or_skip(state);
  if (!s)
    return;
  Patch_scene* p = patch_scene(*s);
  double shift = 0;
  for (auto _ : state) {
    // The origin moves to 1, 2, 3 and so on, so each iteration differs from the one before and has
    // positions to rewrite.
    p->buffer->on_world_origin_changed({shift += 1, 0});
    p->buffer->apply_pending_updates_(s->device, mr::Graphic_buffer::put_in_place_transform);
    glFinish();
  }
}
BENCHMARK(BM_immediate_buffer_patch)->Unit(benchmark::kMillisecond);

// The same blocks, each shifted to the new origin and uploaded on its own.
void BM_bare_buffer_sub_data_loop(benchmark::State& state)
{
  Scene* s = scene_or_skip(state);
  if (!s)
    return;
  Patch_scene* p = patch_scene(*s);
  std::vector<std::uint32_t> staging;
  double shift = 0;
  const auto& vbo = p->buffer->vertex_buffer();
  for (auto _ : state) {
    shift += 1;
    vbo->bind(s->device, mr::Sequence_vertex_list::vertex_size_in_bytes, 0);
    for (const auto& q : p->sequences) {
      const auto& list = q->vertices();
      // The shift works on a copy, so the sequence keeps its own coordinates and every iteration
      // starts from them instead of adding to the last shift. The vector is reused from block to
      // block to save allocations.
      staging.assign(list.words().begin(), list.words().end());
      // The offset is the block's own origin relative to the moved one: an origin x of 300 with
      // shift at 5 gives 295.
      mr::Sequence_vertex_list::shift_map_coordinates(staging.data(), staging.size(),
                                                      list.origin().x - shift, list.origin().y);
      // Writes into whichever buffer is bound to GL_ARRAY_BUFFER, hence the bind before the loop.
      // The size is in bytes, four for each 32-bit word.
      glBufferSubData(GL_ARRAY_BUFFER, q->vertex_buffer_start_byte(),
                      GLsizeiptr(staging.size() * 4), staging.data());
    }
    vbo->unbind(s->device);
    glFinish();
  }
}
BENCHMARK(BM_bare_buffer_sub_data_loop)->Unit(benchmark::kMillisecond);

} // namespace
