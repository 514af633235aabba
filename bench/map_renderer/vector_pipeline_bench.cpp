// The GPU pipeline's low-level side beside what a user would write instead,
// each pair in one run: tessellating 10,000 polygons of 100 vertices into
// an area sequence beside GLU's tessellator called directly (collecting the
// same triangle corners, as triangle lists, checked to be as many); adding 100,000 point quads to a
// graphic buffer and its first visit (one by one, and in one call) beside building the same vertex
// array and one glBufferData, with floors that hold the same vertices in a store of the buffer's
// size (its head room made by the driver) and do nothing else, or only a bare pass over the
// sequences for each step of the buffer's flow; a 5 x 5 GPU hit test beside one plain draw of the
// same buffer with the same program.
#include <benchmark/benchmark.h>

#include <GL/glu.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/pick_program.h"
#include "graphics_pipeline/low_level_renderer/sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_pick_visitor.h"
#include "graphics_pipeline/low_level_renderer/sequence_tessellator.h"
#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"

#include "geometry/polygon.h"
#include "hal/device.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"
#include "hal/vertex_buffer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace hal = Wexo_ostrel::HAL;

constexpr int host_size = 128; // the process's one context, as map_bench.cpp makes it

class Bench_sequence : public mr::Sequence {
public:
  Bench_sequence(int format, std::uint32_t id, bool indices)
      : mr::Sequence(nullptr, {0, 0}, 0, {}, {255, 0, 0, 255}, id, 6), format_(format)
  {
    set_use_index_buffer(indices);
  }
  int type() const override { return format_ == 3 ? 3 : 1; }
  int vertex_attributes_format() const override { return format_; }

  // Written by the floor rows where a graphic buffer records a membership
  // or a block in each sequence.
  std::int32_t mark = 0;

private:
  int format_;
};

std::shared_ptr<hal::Device> device_or_skip(benchmark::State& state)
{
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("LP_NUM_THREADS", "0", 0);
  const auto& context = hal::Headless_gl_context::instance(host_size, host_size);
  if (!context.available()) {
    state.SkipWithError(("no OpenGL ES context: " + context.unavailable_reason()).c_str());
    return nullptr;
  }
  hal::load_GL_functions();
  context.bind_host();
  return hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
}

// 10,000 star-shaped rings of 100 vertices.
const std::vector<std::vector<geo::Point_2D>>& polygons()
{
  static const auto rings = [] {
    std::mt19937 rng(80);
    std::uniform_real_distribution<double> r(0.5, 1.0), c(-1000, 1000);
    std::vector<std::vector<geo::Point_2D>> out(10000);
    for (auto& ring : out) {
      const double cx = c(rng), cy = c(rng);
      for (int i = 0; i < 100; ++i) {
        const double a = 2 * M_PI * i / 100, radius = 10 * r(rng);
        ring.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
      }
    }
    return out;
  }();
  return rings;
}

const std::vector<geo::Polygon>& shapes()
{
  static const auto out = [] {
    std::vector<geo::Polygon> shapes;
    for (const auto& ring : polygons()) {
      geo::Polygon p;
      p.start_path(ring[0]);
      for (std::size_t i = 1; i < ring.size(); ++i)
        p.line_to(ring[i]);
      shapes.push_back(std::move(p));
    }
    return shapes;
  }();
  return out;
}

int fill_area_sequence(mr::Sequence_tessellator& tess)
{
  auto sequence = std::make_shared<Bench_sequence>(3, 1, true);
  tess.prepare({0, 0}, 0, false);
  tess.set_sequence(sequence);
  for (const auto& shape : shapes())
    tess.tesselate(shape);
  return sequence->vertices().index_count();
}

// The triangle corners the area sequence holds for the rings.
std::size_t expected_corner_count()
{
  static const std::size_t count = [] {
    mr::Sequence_tessellator tess(mr::Tessellator::winding_odd);
    return static_cast<std::size_t>(fill_area_sequence(tess));
  }();
  return count;
}

void BM_tessellate_into_area_sequence(benchmark::State& state)
{
  shapes();
  mr::Sequence_tessellator tess(mr::Tessellator::winding_odd);
  for (auto _ : state)
    benchmark::DoNotOptimize(fill_area_sequence(tess));
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_tessellate_into_area_sequence)->Unit(benchmark::kMillisecond);

struct Glu_sink {
  std::vector<float> corners;
  std::vector<std::array<double, 3>> combined;
};

void BM_glu_tessellator_directly(benchmark::State& state)
{
  GLUtesselator* tess = gluNewTess();
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(+[](void* v, void* d) {
                    auto* sink = static_cast<Glu_sink*>(d);
                    const double* p = static_cast<const double*>(v);
                    sink->corners.push_back(float(p[0]));
                    sink->corners.push_back(float(p[1]));
                  }));
  // Without an edge-flag callback GLU hands out fans and strips, which a
  // sink storing triangle lists would read wrongly.
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA,
                  reinterpret_cast<_GLUfuncptr>(+[](GLboolean, void*) {}));
  gluTessCallback(
      tess, GLU_TESS_COMBINE_DATA,
      reinterpret_cast<_GLUfuncptr>(+[](double c[3], void**, float*, void** out, void* d) {
        auto* sink = static_cast<Glu_sink*>(d);
        sink->combined.push_back({c[0], c[1], c[2]});
        *out = sink->combined.back().data();
      }));
  std::vector<std::vector<std::array<double, 3>>> rings;
  for (const auto& ring : polygons()) {
    rings.emplace_back();
    for (const auto& p : ring)
      rings.back().push_back({p.x, p.y, 0});
  }
  for (auto _ : state) {
    Glu_sink sink;
    sink.combined.reserve(1 << 16);
    for (auto& ring : rings) {
      gluTessBeginPolygon(tess, &sink);
      gluTessBeginContour(tess);
      for (auto& p : ring)
        gluTessVertex(tess, p.data(), p.data());
      gluTessEndContour(tess);
      gluTessEndPolygon(tess);
    }
    benchmark::DoNotOptimize(sink.corners.size());
    // The same triangles as the area sequence holds: a corner each index.
    if (sink.corners.size() != 2 * expected_corner_count()) {
      state.SkipWithError("GLU's corners differ from the area sequence's");
      break;
    }
  }
  gluDeleteTess(tess);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_glu_tessellator_directly)->Unit(benchmark::kMillisecond);

constexpr int point_quads = 100000;

class Nothing_visitor : public mr::Sequence_visitor {
public:
  bool visit(const std::shared_ptr<mr::Sequence>&) override { return true; }
};

std::shared_ptr<Bench_sequence> point_quad(int i)
{
  auto s = std::make_shared<Bench_sequence>(1, std::uint32_t(i + 1), false);
  const double x = i % 300, y = i / 300;
  s->add_quad_relative_({{x, y}, {-1, -1}, 0, 0}, {{x, y}, {1, -1}, 1, 0}, {{x, y}, {1, 1}, 1, 1},
                        {{x, y}, {-1, 1}, 0, 1}, {255, 0, 0, 255});
  return s;
}

// Adds the quads one by one, or in one call as a graphic's group of
// sequences is added, then visits once.
void add_and_first_visit(benchmark::State& state, bool in_one_call)
{
  auto device = device_or_skip(state);
  if (!device)
    return;
  std::vector<std::shared_ptr<mr::Sequence>> sequences;
  std::shared_ptr<mr::Graphic_buffer> buffer;
  for (auto _ : state) {
    // Tearing the last round down and building the sequences are not timed.
    state.PauseTiming();
    buffer.reset();
    sequences.clear();
    for (int i = 0; i < point_quads; ++i)
      sequences.push_back(point_quad(i));
    buffer = mr::Graphic_buffer::create({}, mr::Graphic_buffer::buffer_no_index);
    state.ResumeTiming();
    if (in_one_call) {
      mr::Sequence::add_all_to_buffer(sequences, buffer);
    } else {
      for (auto& s : sequences)
        s->add_to_buffer(buffer);
    }
    Nothing_visitor visitor;
    buffer->visit_sequences(device, visitor, mr::Graphic_buffer::throttling_off);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * point_quads);
}

void BM_graphic_buffer_add_and_first_visit(benchmark::State& state)
{
  add_and_first_visit(state, false);
}
BENCHMARK(BM_graphic_buffer_add_and_first_visit)->Unit(benchmark::kMillisecond);

void BM_graphic_buffer_add_all_and_first_visit(benchmark::State& state)
{
  add_and_first_visit(state, true);
}
BENCHMARK(BM_graphic_buffer_add_all_and_first_visit)->Unit(benchmark::kMillisecond);

// The store a graphic buffer makes for its data: 64 KiB and half as much
// again of head room over it, at least 192 KiB in all.
GLsizeiptr store_with_head_room(std::size_t data_bytes)
{
  const std::int64_t base = std::max<std::int64_t>(std::int64_t(data_bytes), 65536) + 65536;
  return GLsizeiptr(base + std::int64_t(float(base) * 50.0f / 100.0));
}

// The same vertices gathered into one array and uploaded in one call; with
// `head_room`, into a store of a graphic buffer's size, made empty first.
void vertex_array_and_store(benchmark::State& state, bool head_room)
{
  if (!device_or_skip(state))
    return;
  std::vector<std::shared_ptr<Bench_sequence>> sequences;
  for (int i = 0; i < point_quads; ++i)
    sequences.push_back(point_quad(i));
  GLuint name = 0;
  glGenBuffers(1, &name);
  for (auto _ : state) {
    std::vector<std::uint32_t> words;
    for (const auto& s : sequences)
      words.insert(words.end(), s->vertices().words().begin(), s->vertices().words().end());
    const std::size_t bytes = words.size() * 4;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    if (head_room) {
      glBufferData(GL_ARRAY_BUFFER, store_with_head_room(bytes), nullptr, GL_DYNAMIC_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), words.data());
    } else {
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), words.data(), GL_DYNAMIC_DRAW);
    }
    glFinish();
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &name);
  state.SetItemsProcessed(state.iterations() * point_quads);
}

void BM_vertex_array_and_one_buffer_data(benchmark::State& state)
{
  vertex_array_and_store(state, false);
}
BENCHMARK(BM_vertex_array_and_one_buffer_data)->Unit(benchmark::kMillisecond);

void BM_vertex_array_and_store_with_head_room(benchmark::State& state)
{
  vertex_array_and_store(state, true);
}
BENCHMARK(BM_vertex_array_and_store_with_head_room)->Unit(benchmark::kMillisecond);

// The same store filled through a mapping, each sequence's vertices copied
// straight in: no array in between. With `a_pass_per_step`, also what a
// graphic buffer's flow does to every sequence: a pass that records each
// one's membership as it is added, the filling pass that also records each
// one's block, and a pass calling each one through its virtual table as a
// visit does. Nothing else: no lock, no queue, no sort.
void store_with_head_room_mapped(benchmark::State& state, bool a_pass_per_step)
{
  if (!device_or_skip(state))
    return;
  if (!hal::gl().glMapBufferOES || !hal::gl().glUnmapBufferOES) {
    state.SkipWithError("no buffer mapping");
    return;
  }
  std::vector<std::shared_ptr<Bench_sequence>> sequences;
  std::size_t bytes = 0;
  for (int i = 0; i < point_quads; ++i) {
    sequences.push_back(point_quad(i));
    bytes += sequences.back()->vertices().words().size() * 4;
  }
  GLuint name = 0;
  glGenBuffers(1, &name);
  for (auto _ : state) {
    if (a_pass_per_step)
      for (const auto& s : sequences)
        s->mark = 1;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, store_with_head_room(bytes), nullptr, GL_DYNAMIC_DRAW);
    auto* store =
        static_cast<std::uint8_t*>(hal::gl().glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
    std::int32_t offset = 0;
    for (const auto& s : sequences) {
      const auto& words = s->vertices().words();
      std::memcpy(store + offset, words.data(), words.size() * 4);
      if (a_pass_per_step)
        s->mark = offset;
      offset += std::int32_t(words.size() * 4);
    }
    hal::gl().glUnmapBufferOES(GL_ARRAY_BUFFER);
    if (a_pass_per_step) {
      int visited = 0;
      for (const auto& s : sequences)
        visited += static_cast<const mr::Sequence&>(*s).type();
      benchmark::DoNotOptimize(visited);
    }
    glFinish();
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &name);
  state.SetItemsProcessed(state.iterations() * point_quads);
}

void BM_store_with_head_room_mapped_and_filled(benchmark::State& state)
{
  store_with_head_room_mapped(state, false);
}
BENCHMARK(BM_store_with_head_room_mapped_and_filled)->Unit(benchmark::kMillisecond);

void BM_store_with_head_room_and_a_pass_per_step(benchmark::State& state)
{
  store_with_head_room_mapped(state, true);
}
BENCHMARK(BM_store_with_head_room_and_a_pass_per_step)->Unit(benchmark::kMillisecond);

struct Pick_scene {
  std::shared_ptr<hal::Device> device;
  std::shared_ptr<mr::Vector_pipeline> pipeline;
  std::shared_ptr<mr::Graphic_buffer> buffer;
  std::shared_ptr<mr::Display_properties> display;
  std::vector<std::shared_ptr<Bench_sequence>> sequences;
};

std::unique_ptr<Pick_scene> pick_scene(benchmark::State& state)
{
  auto scene = std::make_unique<Pick_scene>();
  scene->device = device_or_skip(state);
  if (!scene->device)
    return nullptr;
  scene->pipeline = mr::Vector_pipeline::create();
  scene->buffer = mr::Graphic_buffer::create(scene->pipeline, mr::Graphic_buffer::buffer_no_index);
  scene->display =
      mr::Display_properties::create(1.0, {150, 150}, 96.0, 0.0, host_size, host_size, 96);
  scene->buffer->on_world_origin_changed(scene->display->world_origin());
  for (int i = 0; i < point_quads; ++i) {
    scene->sequences.push_back(point_quad(i));
    scene->sequences.back()->add_to_buffer(scene->buffer);
  }
  // The first hit test builds the runs and uploads.
  auto visitor = mr::Sequence_pick_visitor::create(scene->device, *scene->display);
  visitor->set_pick_parameters({64, 64}, 5, 5, nullptr);
  scene->buffer->visit_sequences(scene->device, *visitor, mr::Graphic_buffer::throttling_off);
  return scene;
}

void BM_pick_5x5(benchmark::State& state)
{
  auto scene = pick_scene(state);
  if (!scene)
    return;
  for (auto _ : state) {
    auto visitor = mr::Sequence_pick_visitor::create(scene->device, *scene->display);
    visitor->set_pick_parameters({64, 64}, 5, 5, nullptr);
    scene->buffer->visit_sequences(scene->device, *visitor, mr::Graphic_buffer::throttling_off);
    benchmark::DoNotOptimize(visitor->take_results().size());
  }
}
BENCHMARK(BM_pick_5x5)->Unit(benchmark::kMillisecond);

void BM_one_draw_of_the_same_buffer(benchmark::State& state)
{
  auto scene = pick_scene(state);
  if (!scene)
    return;
  auto program = scene->pipeline->pick_program(scene->device);
  const int vertices = scene->buffer->sequence_bytes_total() / 32;
  for (auto _ : state) {
    scene->buffer->vertex_buffer()->bind(scene->device, 32, 0);
    program->activate(scene->device, *scene->display, 1);
    int first = 0, count = vertices;
    scene->device->multi_draw_arrays(Wexo_ostrel::Graphics_abstraction::triangle_list, &first,
                                     &count, 1);
    program->deactivate(scene->device);
    glFinish();
  }
}
BENCHMARK(BM_one_draw_of_the_same_buffer)->Unit(benchmark::kMillisecond);

} // namespace
