// The sequence kinds beside what a user would write instead, each pair in
// one run: tessellating 10,000 polygons of 200 vertices with one hole into
// area sequences beside GEOS's constrained Delaunay triangulation of the
// same polygons; packing 100,000 glyphs of 8 to 64 pixels into 2048 x 1024
// atlases beside stb_rect_pack's skyline packer drawing the same glyphs
// into atlases of plain vectors (the rows read once from one small buffer,
// once from the same per-size glyph images ours reads), and beside the
// floor of the atlases' row rules (the same places found beforehand, only
// their storage and copies timed, the copies again once from one small
// buffer and once from the per-size glyph images) — all are mostly
// the cost of new atlas storage, so each depends on whether the heap
// still holds storage an earlier run gave back: run each alone as well as
// side by side, and the paired row times ours and the peer's in turns in
// one loop, after checking that both drew every glyph (once more with the
// peer drawing into the same zeroed image storage ours gets); stroking 10,000 polylines of 100
// vertices into line sequences beside a bare loop that writes the same number of 32-byte vertices
// into a vector.
#include "../paired_timing.h"

#include <benchmark/benchmark.h>

#if GAVLIN_BENCH_HAVE_STB_RECT_PACK
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <sys/resource.h>

#include "graphics_pipeline/low_level_renderer/area_sequence.h"
#include "graphics_pipeline/low_level_renderer/atlas_storage_pool.h"
#include "graphics_pipeline/low_level_renderer/line_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_tessellator.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
#include <geos_c.h>
#endif

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

struct Ring_pair {
  std::vector<geo::Point_2D> outer, hole;
};

const std::vector<Ring_pair>& holed_polygons()
{
  static const std::vector<Ring_pair> all = [] {
    std::mt19937 rng(86);
    std::uniform_real_distribution<double> r(0.6, 1.0), centre(-1e5, 1e5);
    std::vector<Ring_pair> polygons(10000);
    for (auto& p : polygons) {
      const double cx = centre(rng), cy = centre(rng);
      for (int i = 0; i < 180; ++i) {
        const double a = 2 * M_PI * i / 180, k = 100 * r(rng);
        p.outer.emplace_back(cx + k * std::cos(a), cy + k * std::sin(a));
      }
      for (int i = 0; i < 20; ++i) {
        const double a = -2 * M_PI * i / 20;
        p.hole.emplace_back(cx + 30 * std::cos(a), cy + 30 * std::sin(a));
      }
    }
    return polygons;
  }();
  return all;
}

std::shared_ptr<mr::Texture_glyph> pattern_glyph(int w, int h)
{
  auto glyph = mr::Texture_glyph::create(
      Wexo_ostrel::Common::Fixed_128(1, 2, 3, std::uint32_t(w * 1000 + h)), geo::Point_2D(0, 0),
      geo::Point_2D(w, h), geo::Point_2D(0, h / 2.0), float(w), float(h));
  auto image = Wexo_ostrel::HAL::Image_ARGB_32::create(w, h);
  image->fill(255, 255, 255, 255);
  mr::Texture_mosaic::create(glyph, image,
                             Wexo_ostrel::Graphics_abstraction::Texture_wrap_mode::repeat);
  return glyph;
}

void BM_area_sequences_tessellate(benchmark::State& state)
{
  const auto& polygons = holed_polygons();
  std::vector<geo::Polygon> shapes(polygons.size());
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    shapes[i].add_path(polygons[i].outer.data(), int(polygons[i].outer.size()), true);
    shapes[i].add_path(polygons[i].hole.data(), int(polygons[i].hole.size()), true);
  }
  auto glyph = pattern_glyph(8, 8);
  auto tessellator = std::make_shared<mr::Sequence_tessellator>(mr::Tessellator::winding_odd);
  std::size_t vertices = 0;
  for (auto _ : state) {
    vertices = 0;
    for (const auto& shape : shapes) {
      auto s = mr::Area_sequence::create(nullptr, shape.get_xy(0), 0.0, {}, {1, 2, 3, 255}, 1, 0);
      s->set_use_index_buffer(true);
      s->add_fill(tessellator, shape, glyph, {1, 2, 3, 255}, 1, 1);
      vertices += s->vertices().indices().size();
      benchmark::DoNotOptimize(s->vertices().words().data());
    }
  }
  state.counters["corners"] = double(vertices);
}
BENCHMARK(BM_area_sequences_tessellate)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_GEOS_C
void BM_geos_constrained_delaunay(benchmark::State& state)
{
  const auto& polygons = holed_polygons();
  GEOSContextHandle_t h = GEOS_init_r();
  auto ring = [&](const std::vector<geo::Point_2D>& corners) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(corners.size() + 1), 2);
    for (std::size_t i = 0; i <= corners.size(); ++i)
      GEOSCoordSeq_setXY_r(h, seq, unsigned(i), corners[i % corners.size()].x,
                           corners[i % corners.size()].y);
    return GEOSGeom_createLinearRing_r(h, seq);
  };
  std::vector<GEOSGeometry*> shapes;
  for (const auto& p : polygons) {
    GEOSGeometry* holes[] = {ring(p.hole)};
    shapes.push_back(GEOSGeom_createPolygon_r(h, ring(p.outer), holes, 1));
  }
  int triangles = 0;
  for (auto _ : state) {
    triangles = 0;
    for (GEOSGeometry* shape : shapes) {
      GEOSGeometry* t = GEOSConstrainedDelaunayTriangulation_r(h, shape);
      triangles += GEOSGetNumGeometries_r(h, t);
      GEOSGeom_destroy_r(h, t);
    }
  }
  state.counters["corners"] = 3.0 * triangles;
  for (GEOSGeometry* shape : shapes)
    GEOSGeom_destroy_r(h, shape);
  GEOS_finish_r(h);
}
BENCHMARK(BM_geos_constrained_delaunay)->Unit(benchmark::kMillisecond);
#endif

// The glyph sizes every packing row places, 8 to 64 pixels each way.
std::vector<std::pair<int, int>> glyph_sizes()
{
  std::mt19937 rng(86);
  std::uniform_int_distribution<int> side(8, 64);
  std::vector<std::pair<int, int>> sizes(100000);
  for (auto& s : sizes)
    s = {side(rng), side(rng)};
  return sizes;
}

// One image per size, indexed by width * 65 + height: the drawing into the
// atlas is part of packing.
using Images_by_size = std::vector<std::shared_ptr<Wexo_ostrel::HAL::Image_ARGB_32>>;

Images_by_size per_size_images(const std::vector<std::pair<int, int>>& sizes)
{
  Images_by_size by_size(65 * 65);
  for (const auto& s : sizes) {
    auto& image = by_size[std::size_t(s.first) * 65 + s.second];
    if (!image) {
      image = Wexo_ostrel::HAL::Image_ARGB_32::create(s.first, s.second);
      image->fill(255, 0, 0, 255);
    }
  }
  return by_size;
}

// The glyphs packed into our atlases, a new 2048 x 1024 one begun when
// one is full, its storage from `pool` when there is one.
std::vector<std::shared_ptr<mr::Texture_mosaic>>
pack_into_mosaics(const std::vector<std::pair<int, int>>& sizes, const Images_by_size& by_size,
                  const std::shared_ptr<mr::Atlas_storage_pool>& pool = nullptr)
{
  std::vector<std::shared_ptr<mr::Texture_mosaic>> mosaics{
      mr::Texture_mosaic::create(2048, 1024, false, pool)};
  std::uint32_t n = 0;
  for (const auto& s : sizes) {
    auto glyph = mr::Texture_glyph::create(Wexo_ostrel::Common::Fixed_128(0, 0, 0, ++n),
                                           float(s.first), float(s.second));
    const auto& image = by_size[std::size_t(s.first) * 65 + s.second];
    if (!mosaics.back()->try_add_glyph(glyph, image, nullptr)) {
      mosaics.push_back(mr::Texture_mosaic::create(2048, 1024, false, pool));
      mosaics.back()->try_add_glyph(glyph, image, nullptr);
    }
  }
  return mosaics;
}

void BM_glyph_packing(benchmark::State& state)
{
  const std::vector<std::pair<int, int>> sizes = glyph_sizes();
  const Images_by_size by_size = per_size_images(sizes);
  std::size_t atlases = 0;
  for (auto _ : state)
    atlases = pack_into_mosaics(sizes, by_size).size();
  state.counters["atlases"] = double(atlases);
}
BENCHMARK(BM_glyph_packing)->Unit(benchmark::kMillisecond);

#if GAVLIN_BENCH_HAVE_STB_RECT_PACK
// One atlas of the peer's: a plain zeroed vector, as a user of the packer
// would write it, or the same zeroed image storage our atlases get, so
// that both sides meet the same memory (how fresh pixel storage is had
// decides most of either side's time).
struct Peer_atlas {
  std::vector<std::uint32_t> plain;
  std::shared_ptr<Wexo_ostrel::HAL::Image_ARGB_32> image;
  std::uint32_t* pixels = nullptr;
  std::size_t count = 0;
};

enum class Peer_storage { plain_vectors, our_image_storage };

Peer_atlas new_peer_atlas(Peer_storage storage)
{
  Peer_atlas atlas;
  atlas.count = std::size_t(2048) * 1024;
  if (storage == Peer_storage::our_image_storage) {
    atlas.image = Wexo_ostrel::HAL::Image_ARGB_32::create(2048, 1024);
    atlas.pixels = static_cast<std::uint32_t*>(atlas.image->sk_bitmap()->getPixels());
  } else {
    atlas.plain.assign(atlas.count, 0u);
    atlas.pixels = atlas.plain.data();
  }
  return atlas;
}

// The glyphs placed one at a time by stb_rect_pack's skyline packer (with
// the same 8-pixel gaps), each drawn into its atlas's pixels, a new
// 2048 x 1024 atlas begun when one is full: the work an atlas does. Row
// `r` of a glyph of size `s` is read from `row_of(s, r)`.
// With `kept`, a new atlas takes the storage of one that a former call
// handed back there (see keep_stb_atlases) instead of new memory.
template <typename Row_of>
std::vector<Peer_atlas> stb_pack(const std::vector<std::pair<int, int>>& sizes,
                                 std::vector<stbrp_node>& nodes, Row_of row_of,
                                 std::vector<Peer_atlas>* kept = nullptr,
                                 std::vector<std::vector<stbrp_rect>>* drawn = nullptr,
                                 Peer_storage storage = Peer_storage::plain_vectors)
{
  if (drawn)
    drawn->clear();
  std::vector<Peer_atlas> atlases;
  stbrp_context context;
  const auto begin_atlas = [&] {
    if (kept && !kept->empty()) {
      atlases.push_back(std::move(kept->back()));
      kept->pop_back();
    } else {
      atlases.push_back(new_peer_atlas(storage));
    }
    stbrp_init_target(&context, 2048, 1024, nodes.data(), int(nodes.size()));
    if (drawn)
      drawn->emplace_back();
  };
  begin_atlas();
  for (const auto& s : sizes) {
    stbrp_rect rect{};
    rect.w = s.first + 8;
    rect.h = s.second + 8;
    if (!stbrp_pack_rects(&context, &rect, 1)) {
      begin_atlas();
      if (!stbrp_pack_rects(&context, &rect, 1))
        continue; // no room even in a new atlas: not drawn
    }
    if (drawn)
      drawn->back().push_back({0, s.first, s.second, rect.x, rect.y, 1});
    std::uint32_t* out = atlases.back().pixels;
    for (int row = 0; row < s.second; ++row)
      std::memcpy(out + std::size_t(rect.y + row) * 2048 + std::size_t(rect.x), row_of(s, row),
                  std::size_t(s.first) * 4);
  }
  return atlases;
}

// The peer's counterpart of our atlas storage pool: each atlas cleared
// where its glyphs were drawn (`drawn`, from stb_pack) and kept, up to
// `capacity`.
void keep_stb_atlases(std::vector<Peer_atlas>&& atlases,
                      const std::vector<std::vector<stbrp_rect>>& drawn,
                      std::vector<Peer_atlas>& kept, std::size_t capacity)
{
  for (std::size_t i = 0; i < atlases.size() && kept.size() < capacity; ++i) {
    std::uint32_t* pixels = atlases[i].pixels;
    for (const stbrp_rect& r : drawn[i])
      for (int row = 0; row < r.h; ++row)
        std::memset(pixels + std::size_t(r.y + row) * 2048 + std::size_t(r.x), 0,
                    std::size_t(r.w) * 4);
    kept.push_back(std::move(atlases[i]));
  }
}

template <typename Row_of>
void time_stb_packing(benchmark::State& state, const std::vector<std::pair<int, int>>& sizes,
                      Row_of row_of)
{
  std::vector<stbrp_node> nodes(2048);
  std::size_t atlases = 0;
  for (auto _ : state) {
    const auto peer_atlases = stb_pack(sizes, nodes, row_of);
    atlases = peer_atlases.size();
    benchmark::DoNotOptimize(peer_atlases.back().pixels);
  }
  state.counters["atlases"] = double(atlases);
}

// The glyphs' rows read from one small buffer that stays in cache.
void BM_glyph_packing_stb_rect_pack(benchmark::State& state)
{
  const std::vector<std::uint32_t> pixels(64 * 64, 0xff0000ffu);
  time_stb_packing(state, glyph_sizes(), [&](const std::pair<int, int>&, int row) {
    return pixels.data() + std::size_t(row) * 64;
  });
}
BENCHMARK(BM_glyph_packing_stb_rect_pack)->Unit(benchmark::kMillisecond);

// The same packer drawing each glyph from its own per-size image, as the
// packing row does: the peer doing the same copies.
void BM_glyph_packing_stb_rect_pack_from_glyph_images(benchmark::State& state)
{
  const std::vector<std::pair<int, int>> sizes = glyph_sizes();
  const Images_by_size by_size = per_size_images(sizes);
  time_stb_packing(state, sizes, [&](const std::pair<int, int>& s, int row) {
    const SkBitmap& from = *by_size[std::size_t(s.first) * 65 + s.second]->sk_bitmap();
    return static_cast<const unsigned char*>(from.getPixels()) + std::size_t(row) * from.rowBytes();
  });
}
BENCHMARK(BM_glyph_packing_stb_rect_pack_from_glyph_images)->Unit(benchmark::kMillisecond);

// Pixels painted (alpha not 0) in 32-bit atlases, read as bytes red,
// green, blue, alpha.
std::uint64_t painted_pixels(const std::uint32_t* pixels, std::size_t count)
{
  std::uint64_t painted = 0;
  for (std::size_t i = 0; i < count; ++i)
    painted += (pixels[i] >> 24) != 0;
  return painted;
}

// Minor page faults this thread has taken so far.
long minor_faults()
{
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// Our atlases and stb_rect_pack's taking turns in one loop, both drawing
// every glyph from the same per-size images into new atlases on every
// turn, so both meet the same heap (whether the storage of 100-odd
// 8-MiB atlases is fresh from the system or given back by the last turn
// decides most of either side's time). Before timing, both sides must
// have drawn every glyph: as many painted pixels as the glyphs have. With
// argument 1 our atlases take their storage from a pool that the last
// turn's atlases gave back to, as a textures manager's would, and the
// peer keeps its atlases' storage the same way (else it would meet fresh
// memory that our pool keeps from the heap). With argument 2 both build
// new atlases as with 0, but the peer's pixels are the zeroed image
// storage ours get instead of plain vectors: neither side then meets
// memory the other is given differently (plain vectors are cleared again
// by hand, and alone they come in small pages, while in the pair they
// reuse heap storage that our atlases asked huge pages for).
void BM_glyph_packing_paired(benchmark::State& state)
{
  const auto pool = state.range(0) == 1 ? std::make_shared<mr::Atlas_storage_pool>(160) : nullptr;
  const Peer_storage storage =
      state.range(0) == 2 ? Peer_storage::our_image_storage : Peer_storage::plain_vectors;
  const std::vector<std::pair<int, int>> sizes = glyph_sizes();
  const Images_by_size by_size = per_size_images(sizes);
  std::vector<stbrp_node> nodes(2048);
  const auto row_of = [&](const std::pair<int, int>& s, int row) {
    const SkBitmap& from = *by_size[std::size_t(s.first) * 65 + s.second]->sk_bitmap();
    return static_cast<const unsigned char*>(from.getPixels()) + std::size_t(row) * from.rowBytes();
  };
  std::uint64_t glyph_pixels = 0;
  for (const auto& s : sizes)
    glyph_pixels += std::uint64_t(s.first) * std::uint64_t(s.second);
  // The peer's kept atlases, when ours are pooled.
  std::vector<Peer_atlas> peer_kept;
  std::vector<std::vector<stbrp_rect>> peer_drawn;
  // Run before timing and after it, when kept storage is being reused.
  const auto both_drew_every_glyph = [&] {
    std::uint64_t ours = 0, peer = 0;
    std::size_t ours_glyphs = 0;
    for (const auto& mosaic : pack_into_mosaics(sizes, by_size, pool)) {
      const SkBitmap& b = *mosaic->image()->sk_bitmap();
      ours += painted_pixels(static_cast<const std::uint32_t*>(b.getPixels()),
                             b.rowBytes() / 4 * std::size_t(b.height()));
      ours_glyphs += mosaic->glyph_count();
    }
    auto atlases =
        stb_pack(sizes, nodes, row_of, pool ? &peer_kept : nullptr, &peer_drawn, storage);
    for (const auto& atlas : atlases)
      peer += painted_pixels(atlas.pixels, atlas.count);
    if (pool)
      keep_stb_atlases(std::move(atlases), peer_drawn, peer_kept, 160);
    return ours == glyph_pixels && peer == glyph_pixels && ours_glyphs == sizes.size();
  };
  if (!both_drew_every_glyph()) {
    state.SkipWithError("a side lost glyphs");
    return;
  }
  std::size_t ours_atlases = 0, peer_atlases = 0;
  const auto ours_turn = [&] { ours_atlases = pack_into_mosaics(sizes, by_size, pool).size(); };
  const auto peer_turn = [&] {
    if (pool) {
      auto atlases = stb_pack(sizes, nodes, row_of, &peer_kept, &peer_drawn);
      peer_atlases = atlases.size();
      keep_stb_atlases(std::move(atlases), peer_drawn, peer_kept, 160);
    } else {
      peer_atlases = stb_pack(sizes, nodes, row_of, nullptr, nullptr, storage).size();
    }
  };
  // One turn of each side untimed. The checks' atlases go back to the
  // system, so the first turn after them grows the heap by what both sides
  // need, from fresh pages, on whichever side runs first: measured, ours
  // took over a second and 70-100 k faults there, against 0.17-0.22 s and
  // no faults on every later turn of either side. Every timed turn then
  // meets a heap that the last turn gave back to.
  ours_turn();
  peer_turn();
  bench_pair::Paired_clock clock;
  // Page faults each side takes: the first touch of fresh atlas memory
  // would be most of either side's time.
  long ours_faults = 0, peer_faults = 0;
  const auto counting_faults = [](long& faults, const auto& turn) {
    return [&faults, &turn] {
      const long before = minor_faults();
      turn();
      faults += minor_faults() - before;
    };
  };
  for (auto _ : state)
    clock.turn(state, counting_faults(ours_faults, ours_turn),
               counting_faults(peer_faults, peer_turn));
  if (!both_drew_every_glyph()) {
    state.SkipWithError("a side lost glyphs on kept storage");
    return;
  }
  clock.report(state);
  state.counters["ours_atlases"] = double(ours_atlases);
  state.counters["peer_atlases"] = double(peer_atlases);
  const double turns = double(state.iterations());
  state.counters["ours_faults"] = double(ours_faults) / turns;
  state.counters["peer_faults"] = double(peer_faults) / turns;
}
BENCHMARK(BM_glyph_packing_paired)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
#endif

// The places our packer gives the packing row's glyphs, each with the
// per-size image it copies, found before any timing.
struct Packed_place {
  int atlas, left, top, width, height;
  std::shared_ptr<Wexo_ostrel::HAL::Image_ARGB_32> image;
};

std::vector<Packed_place> places_our_packer_gives()
{
  const std::vector<std::pair<int, int>> sizes = glyph_sizes();
  const Images_by_size by_size = per_size_images(sizes);
  std::vector<Packed_place> places;
  places.reserve(sizes.size());
  std::vector<std::shared_ptr<mr::Texture_mosaic>> mosaics{
      mr::Texture_mosaic::create(2048, 1024, false)};
  std::uint32_t n = 0;
  for (const auto& [w, h] : sizes) {
    const auto& image = by_size[std::size_t(w) * 65 + h];
    auto glyph =
        mr::Texture_glyph::create(Wexo_ostrel::Common::Fixed_128(0, 0, 0, ++n), float(w), float(h));
    if (!mosaics.back()->try_add_glyph(glyph, image, nullptr)) {
      mosaics.push_back(mr::Texture_mosaic::create(2048, 1024, false));
      mosaics.back()->try_add_glyph(glyph, image, nullptr);
    }
    // A placed glyph's anchor is its top-left corner counted from the
    // atlas's bottom row.
    places.push_back({int(mosaics.size()) - 1, int(glyph->anchor().x),
                      1024 - int(glyph->anchor().y), w, h, image});
  }
  return places;
}

// Times what the places alone cost, with the peer's tools: one zeroed
// 2048 x 1024 vector per atlas the rules fill and each glyph's rows copied
// to its place, row `r` of a glyph read from `row_of(place, r)`.
template <typename Row_of>
void time_placed_copies(benchmark::State& state, const std::vector<Packed_place>& places,
                        Row_of row_of)
{
  std::size_t atlases = 0;
  for (auto _ : state) {
    std::vector<std::vector<std::uint32_t>> atlas_pixels;
    for (const Packed_place& p : places) {
      if (p.atlas == int(atlas_pixels.size()))
        atlas_pixels.emplace_back(std::size_t(2048) * 1024, 0u);
      std::uint32_t* out = atlas_pixels.back().data();
      for (int row = 0; row < p.height; ++row)
        std::memcpy(out + std::size_t(p.top + row) * 2048 + std::size_t(p.left), row_of(p, row),
                    std::size_t(p.width) * 4);
    }
    atlases = atlas_pixels.size();
    benchmark::DoNotOptimize(atlas_pixels.back().data());
  }
  state.counters["atlases"] = double(atlases);
}

// The floor under any packer that places glyphs by the atlases' row rules,
// the rows read from one small buffer as the peer's are.
void BM_glyph_packing_floor_placed_beforehand(benchmark::State& state)
{
  std::vector<Packed_place> places = places_our_packer_gives();
  for (Packed_place& p : places)
    p.image.reset(); // not read here, so their storage is back on the heap before timing
  const std::vector<std::uint32_t> pixels(64 * 64, 0xff0000ffu);
  time_placed_copies(state, places, [&](const Packed_place&, int row) {
    return pixels.data() + std::size_t(row) * 64;
  });
}
BENCHMARK(BM_glyph_packing_floor_placed_beforehand)->Unit(benchmark::kMillisecond);

// The same floor with each glyph's rows read from the per-size images the
// packing row draws from: what reading glyph images that are not already
// in cache adds to any packer.
void BM_glyph_packing_floor_from_glyph_images(benchmark::State& state)
{
  const std::vector<Packed_place> places = places_our_packer_gives();
  time_placed_copies(state, places, [](const Packed_place& p, int row) {
    const SkBitmap& from = *p.image->sk_bitmap();
    return static_cast<const unsigned char*>(from.getPixels()) + std::size_t(row) * from.rowBytes();
  });
}
BENCHMARK(BM_glyph_packing_floor_from_glyph_images)->Unit(benchmark::kMillisecond);

const std::vector<geo::Polyline>& polylines()
{
  static const std::vector<geo::Polyline> all = [] {
    std::mt19937 rng(86);
    std::uniform_real_distribution<double> step(-50, 50), centre(-1e5, 1e5);
    std::vector<geo::Polyline> lines(10000);
    for (auto& line : lines) {
      double x = centre(rng), y = centre(rng);
      line.start_path(x, y);
      for (int i = 1; i < 100; ++i) {
        x += 20 + std::abs(step(rng));
        y += step(rng);
        line.line_to(x, y);
      }
    }
    return lines;
  }();
  return all;
}

void BM_line_sequences_build(benchmark::State& state)
{
  const auto& lines = polylines();
  auto glyph = pattern_glyph(16, 4);
  std::size_t vertices = 0;
  for (auto _ : state) {
    vertices = 0;
    for (const auto& line : lines) {
      auto s = mr::Line_sequence::create(nullptr, line.get_xy(0), 0.0, {}, {1, 2, 3, 255}, 1, 0);
      s->add_lines_with_connectors(glyph, line, {1, 2, 3, 255}, 1.0);
      vertices += std::size_t(s->vertices().vertex_count());
      benchmark::DoNotOptimize(s->vertices().words().data());
    }
  }
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_line_sequences_build)->Unit(benchmark::kMillisecond);

// The same number of vertices as the line sequences write (measured once),
// each 32 bytes, pushed into one vector per polyline.
void BM_bare_vertex_loop(benchmark::State& state)
{
  const auto& lines = polylines();
  auto glyph = pattern_glyph(16, 4);
  std::vector<int> counts;
  for (const auto& line : lines) {
    auto s = mr::Line_sequence::create(nullptr, line.get_xy(0), 0.0, {}, {1, 2, 3, 255}, 1, 0);
    s->add_lines_with_connectors(glyph, line, {1, 2, 3, 255}, 1.0);
    counts.push_back(s->vertices().vertex_count());
  }
  struct Vertex {
    float mx, my, ox, oy, u, v;
    std::uint32_t color, id;
  };
  std::size_t vertices = 0;
  for (auto _ : state) {
    vertices = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::vector<Vertex> out;
      const geo::Point_2D o = lines[i].get_xy(0);
      for (int k = 0; k < counts[i]; ++k) {
        const geo::Point_2D p = lines[i].get_xy(k % 100);
        out.push_back(
            {float(p.x - o.x), float(p.y - o.y), 1.0f, -1.0f, float(k), 0.5f, 0xff030201u, 1u});
      }
      vertices += out.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_bare_vertex_loop)->Unit(benchmark::kMillisecond);

} // namespace
