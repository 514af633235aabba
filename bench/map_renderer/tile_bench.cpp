// The tiled layer's three hot paths beside what a hand-written loop would
// do with the same inputs:
// - drawing a 1920 x 1080 view of 256-pixel tiles (about 80 tiles) through
//   the map against a plain GLES 2 loop drawing the same number of
//   textures of the same size into a frame buffer of the same size;
// - 1,000 tiles from the in-memory source through the pulse, the request
//   tasks, decoding and delivery, against decoding the same 1,000 PNGs with
//   the same decoder on as many long-lived threads as the tasks get,
//   keeping the images as the layer does until they are uploaded (and,
//   for reference, the same with each image behind a shared pointer, as
//   the layers' decoder returns them); both again with 256-pixel tiles,
//   the size real services send, where decoding and memory rather than
//   the layer's own work per tile decide the time;
// - a pulse with nothing changed over 1,000 drawn tiles (the budget: 1 %
//   of a 16 ms frame).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "../../ostrel/map_renderer/tests/tiles/tile_map_fixture.h"
#include "../hal/bench_gl_context.h"
#include "common/pplx_extensions.h"
#include "common/thread.h"
#include "hal/device.h"
#include "platform/sk_image_codec.h"

namespace {

namespace hal = Wexo_ostrel::HAL;
using hal_bench::compile;
using hal_bench::context_ready;
namespace mr = Wexo_ostrel::Map_renderer;
using tile_test::Answer;
using tile_test::Tile_map;

constexpr int view_width = 1920, view_height = 1080;

// A full-HD colour target of our own: the shared host is far smaller.
struct Target {
  Target()
  {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, view_width, view_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenFramebuffers(1, &framebuffer);
    bind();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  }
  ~Target()
  {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
  }
  void bind() const
  {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, view_width, view_height);
  }
  GLuint texture = 0, framebuffer = 0;
};

// Level 3 of 256-pixel tiles at 1/16 unit per pixel, view centred on the
// origin: every tile of the frame delivered, uploaded and faded in.
struct Drawn_view {
  explicit Drawn_view(const std::shared_ptr<hal::Device>& d)
      : device(d),
        t(view_width, view_height,
          std::make_shared<tile_test::Table_tile_layer>(mr::Layer::Type::service_tile, 256))
  {
    t.show(1.0, -1.0, 1.0 / 16);
    t.layer->wait_for_answers(t.layer->fetch_count());
    target.bind();
    while (t.layer->process_count() > 0 || t.layer->processing_())
      t.map->draw(device);
  }
  // The map's textures go on this thread, which has the context.
  ~Drawn_view() { t.map->pause_(device, true); }
  std::shared_ptr<hal::Device> device;
  Tile_map t;
  Target target;
};

void BM_tile_layer_draw_1080p(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  auto device = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
  Drawn_view v(device);
  for (auto _ : state) {
    v.t.map->draw(device);
    glFinish();
  }
  state.counters["tiles"] = double(v.t.layer->render_tile_count());
}
BENCHMARK(BM_tile_layer_draw_1080p)->Unit(benchmark::kMillisecond);

const char* const quad_vertex = R"(
attribute vec2 a_corner;
uniform vec4 u_rect;
varying vec2 v_uv;
void main() {
  v_uv = a_corner;
  gl_Position = vec4(u_rect.xy + a_corner * u_rect.zw, 0.0, 1.0);
})";
const char* const quad_fragment = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_alpha;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_texture, v_uv) * u_alpha; })";

// The same number of 256-pixel textures as the layer draws, laid out on the
// same grid, each a quad of its own with blending on.
void BM_plain_gles2_tiles_1080p(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  std::size_t tiles = 0;
  {
    auto device = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
    Drawn_view v(device);
    tiles = v.t.layer->render_tile_count();
    device->unbind_objects();
  }
  Target target;
  std::vector<GLuint> textures(tiles);
  glGenTextures(GLsizei(tiles), textures.data());
  std::vector<unsigned char> pixels(256 * 256 * 4);
  for (std::size_t i = 0; i < tiles; ++i) {
    for (std::size_t p = 0; p < pixels.size(); p += 4) {
      pixels[p] = 60, pixels[p + 1] = static_cast<unsigned char>(i * 4), pixels[p + 2] = 90;
      pixels[p + 3] = 255;
    }
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  const GLuint program = compile(quad_vertex, quad_fragment);
  const float corners[] = {0, 0, 0, 1, 1, 0, 1, 1};
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  const GLuint corner = GLuint(glGetAttribLocation(program, "a_corner"));
  const GLint rect = glGetUniformLocation(program, "u_rect");
  const GLint alpha = glGetUniformLocation(program, "u_alpha");
  const GLint sampler = glGetUniformLocation(program, "u_texture");
  // The layer's grid: 256-pixel tiles from the top left, one ring past the
  // view on every side.
  const int columns = view_width / 256 + 3;
  const float w = 2.0f * 256 / view_width, h = 2.0f * 256 / view_height;
  target.bind();
  for (auto _ : state) {
    glClearColor(0, 0, 47 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(corner);
    glVertexAttribPointer(corner, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUniform1i(sampler, 0);
    glUniform1f(alpha, 1.0f);
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t i = 0; i < tiles; ++i) {
      const int c = int(i) % columns, r = int(i) / columns;
      glBindTexture(GL_TEXTURE_2D, textures[i]);
      glUniform4f(rect, -1 - w + float(c) * w, 1 + h - float(r + 1) * h, w, h);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
  }
  glDeleteBuffers(1, &buffer);
  glDeleteProgram(program);
  glDeleteTextures(GLsizei(tiles), textures.data());
  state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_plain_gles2_tiles_1080p)->Unit(benchmark::kMillisecond);

// Level 3 of 16-pixel tiles: a 608 x 368 window spans 40 x 25 tiles with
// its ring, 1,000 in all. These cases count the CPU time of all threads, so
// that their CPU column stays readable on a machine that is busy otherwise.
constexpr double thousand_x = -512 + 20 * 16.0, thousand_y = 512 - 12.5 * 16;

// The process's minor page faults per round, counted from its first round.
class Faults_per_round {
public:
  explicit Faults_per_round(benchmark::State& state) : state_(state), start_(faults_()) {}
  ~Faults_per_round()
  {
    state_.counters["faults"] =
        benchmark::Counter(double(faults_() - start_), benchmark::Counter::kAvgIterations);
  }

private:
  static long faults_()
  {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
  }
  benchmark::State& state_;
  long start_;
};

// Rounds of a view's 1,000 tiles at `units_per_pixel`: clear, one pulse
// that asks for them all, every answer delivered.
void time_thousand_tile_rounds(benchmark::State& state, Tile_map& t, double units_per_pixel)
{
  t.layer->policy = [](const mr::Tile_key&) { return Answer::image_now; };
  t.show(thousand_x, thousand_y, units_per_pixel);
  t.layer->wait_for_answers(1000);
  Faults_per_round faults(state);
  for (auto _ : state) {
    t.layer->reset_answered();
    t.layer->request_clear_tiles();
    t.map->on_pulse_();
    t.layer->wait_for_answers(1000);
  }
  state.counters["tiles"] = double(t.layer->process_count());
}

void BM_tile_layer_1000_tiles_requested_and_delivered(benchmark::State& state)
{
  Tile_map t(608, 368);
  time_thousand_tile_rounds(state, t, 1.0);
}
BENCHMARK(BM_tile_layer_1000_tiles_requested_and_delivered)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// At 256 pixels each image is 256 KiB and a round frees a quarter of a
// gigabyte at once. Left to its adaptive thresholds, the allocator then
// may hand whole heaps back to the system and fault them in again the
// next round, or not, depending on where a few small long-lived blocks
// happen to lie: either side could pay a page fault per 4 KiB or none
// (one run had the decoding loop at 236 ms with ~50,000 faults a round
// against the layer's 134 ms with ~3,000). Both sides of the 256-pixel
// pair therefore run with memory kept, as a host in a steady state has
// it: no image mapped by itself, no heap given back. Process-wide and for
// good: the other cases in this program do not depend on it.
void keep_freed_memory()
{
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void BM_tile_layer_1000_tiles_256px(benchmark::State& state)
{
  keep_freed_memory();
  Tile_map t(608 * 16, 368 * 16,
             std::make_shared<tile_test::Table_tile_layer>(mr::Layer::Type::service_tile, 256));
  time_thousand_tile_rounds(state, t, 1.0 / 16);
}
BENCHMARK(BM_tile_layer_1000_tiles_256px)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

std::vector<std::vector<unsigned char>> thousand_tile_pngs(int pixels = tile_test::tile_pixels)
{
  std::vector<std::vector<unsigned char>> pngs;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 40; ++c)
      pngs.push_back(tile_test::tile_png(3, r, c, pixels));
  return pngs;
}

int decode_threads()
{
  return Wexo_ostrel::Common::pplx_extensions::worker_count_for(
      Wexo_ostrel::Common::Thread::get_processor_count());
}

// Threads that live across rounds, as the layer's task workers do: each
// round they share out the indices 0..count-1 and run `work` on them.
class Round_pool {
public:
  Round_pool(int threads, std::function<void(std::size_t)> work) : work_(std::move(work))
  {
    for (int i = 0; i < threads; ++i)
      threads_.emplace_back([this] { serve_(); });
  }
  ~Round_pool()
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    start_.notify_all();
    for (auto& t : threads_)
      t.join();
  }
  void run(std::size_t count)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    next_ = 0;
    count_ = count;
    busy_ = threads_.size();
    ++round_;
    start_.notify_all();
    done_.wait(lock, [&] { return busy_ == 0; });
  }

private:
  void serve_()
  {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      start_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_)
        return;
      seen = round_;
      const std::size_t count = count_;
      lock.unlock();
      for (std::size_t k; (k = next_++) < count;)
        work_(k);
      lock.lock();
      if (--busy_ == 0)
        done_.notify_one();
    }
  }

  std::function<void(std::size_t)> work_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  std::atomic<std::size_t> next_{0};
  std::size_t count_ = 0, busy_ = 0;
  std::uint64_t round_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// What a drawing loop of its own would do: the images stay until they are
// uploaded (here: until the next round, which starts by letting the last
// ones go, as the layer's clear does), decoded on threads that outlive the
// round.
template <int Pixels>
void BM_decode_1000_tile_pngs(benchmark::State& state)
{
  if (Pixels > 64)
    keep_freed_memory();
  const auto pngs = thousand_tile_pngs(Pixels);
  std::vector<SkBitmap> decoded;
  Round_pool pool(decode_threads(), [&](std::size_t k) {
    SkImageDecoder::DecodeMemory(pngs[k].data(), pngs[k].size(), &decoded[k]);
    benchmark::DoNotOptimize(decoded[k].getPixels());
  });
  Faults_per_round faults(state);
  for (auto _ : state) {
    decoded.assign(pngs.size(), SkBitmap());
    pool.run(pngs.size());
  }
  state.counters["threads"] = decode_threads();
}
BENCHMARK(BM_decode_1000_tile_pngs<16>)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_decode_1000_tile_pngs<256>)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same, each image in a bitmap of its own held by a shared pointer, as
// the layers' decoder hands images to tile sources: shows what that holder
// costs by itself (made on the decoding threads, freed on the pulse's).
void BM_decode_1000_tile_pngs_shared_images(benchmark::State& state)
{
  const auto pngs = thousand_tile_pngs();
  std::vector<std::shared_ptr<SkBitmap>> decoded;
  Round_pool pool(decode_threads(), [&](std::size_t k) {
    auto bitmap = std::make_shared<SkBitmap>();
    SkImageDecoder::DecodeMemory(pngs[k].data(), pngs[k].size(), bitmap.get());
    decoded[k] = std::move(bitmap);
  });
  for (auto _ : state) {
    decoded.assign(pngs.size(), nullptr);
    pool.run(pngs.size());
  }
  state.counters["threads"] = decode_threads();
}
BENCHMARK(BM_decode_1000_tile_pngs_shared_images)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Decoding alone, for reference: each image dropped at once (so its memory
// comes straight back for the next one) on threads started per round.
void BM_decode_1000_tile_pngs_dropped(benchmark::State& state)
{
  const auto pngs = thousand_tile_pngs();
  const int threads = decode_threads();
  for (auto _ : state) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
      pool.emplace_back([&] {
        for (std::size_t k; (k = next++) < pngs.size();) {
          SkBitmap b;
          SkImageDecoder::DecodeMemory(pngs[k].data(), pngs[k].size(), &b);
          benchmark::DoNotOptimize(b.getPixels());
        }
      });
    for (auto& p : pool)
      p.join();
  }
  state.counters["threads"] = threads;
}
BENCHMARK(BM_decode_1000_tile_pngs_dropped)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_tile_layer_pulse_nothing_changed_1000_drawn_tiles(benchmark::State& state)
{
  if (!context_ready(state))
    return;
  auto device = hal::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
  Tile_map t(608, 368);
  t.show(thousand_x, thousand_y, 1.0);
  t.layer->wait_for_answers(1000);
  Target target;
  target.bind();
  while (t.layer->process_count() > 0 || t.layer->processing_())
    t.map->draw(device);
  t.map->on_pulse_();
  for (auto _ : state)
    benchmark::DoNotOptimize(t.map->on_pulse_());
  state.counters["tiles"] = double(t.layer->render_tile_count());
  t.map->pause_(device, true);
}
BENCHMARK(BM_tile_layer_pulse_nothing_changed_1000_drawn_tiles)->Unit(benchmark::kMicrosecond);

} // namespace
