// The store of the glyph textures the GPU pipeline draws with, keyed by a
// 128-bit digest of what was drawn. Small glyphs are packed into shared
// 2048 x 1024 atlases (with their halos for selection), large or repeating
// ones get a mosaic of their own. Missing glyphs are rasterised by the
// asking thread with no lock held; the second look-up under the write lock
// decides which of two racing threads stores it, and the loser's glyph is
// simply dropped (it was never stored, so it releases nothing).
//
// Threads: the getters and release_symbol_glyph from any thread; prepare,
// release_graphics_hardware_resources on the render thread. The mosaic list
// is guarded by a read-write lock (not re-entrant: nothing here calls back
// into the manager while holding it).
#pragma once

#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "common/fixed_128.h"
#include "common/read_write_lock.h"
#include "map_renderer/symbol.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Image_ARGB_32;
} // namespace HAL

namespace Cim_rasterizer {
class Marker;
}
namespace Map_renderer {

class Symbol_data_provider;

class Textures_manager : public std::enable_shared_from_this<Textures_manager> {
  struct Private_key {};

public:
  // 0 and 1 pack into an atlas unless the glyph is too large; 2 always
  // gives the glyph a mosaic of its own.
  enum Storage_hint : unsigned { storage_atlas = 0, storage_atlas_preferred = 1, storage_own = 2 };
  static constexpr int atlas_width = 2048;
  static constexpr int atlas_height = 1024;
  // Past this (after the halo margins) a glyph is never packed.
  static constexpr int atlas_glyph_limit = 127;

  using Rasterize =
      std::function<std::shared_ptr<HAL::Image_ARGB_32>(std::shared_ptr<Texture_glyph>&)>;

  static std::shared_ptr<Textures_manager> create();
  explicit Textures_manager(Private_key);
  ~Textures_manager();

  bool initialize();
  bool init_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device);
  void realloc_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device);
  void release_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device);
  // Uploads pending mosaic changes and drops empty mosaics.
  bool prepare(const std::shared_ptr<HAL::Device>& device);

  // `rasterize` makes the glyph and returns its image; an empty image
  // throws Internal_error_exception.
  std::shared_ptr<Texture_glyph> get_marker_glyph(const Common::Fixed_128& key, bool with_halo,
                                                  const Rasterize& rasterize, Storage_hint hint);
  // The stored glyphs of `count` keys, found under one hold of the lock
  // (a text's glyphs are looked up together): out[i] is keys[i]'s glyph or
  // null, for get_marker_glyph to make.
  void find_glyphs(const Common::Fixed_128* keys, std::size_t count,
                   std::shared_ptr<Texture_glyph>* out) const;
  std::shared_ptr<Texture_glyph>
  get_symbol_glyph(const Common::Fixed_128& key, Symbol_data_provider* provider, Storage_hint hint);
  // The strip of a line style at a width in pixels (the null style's for a
  // width of 0 or less), rasterized on first use.
  std::shared_ptr<Texture_glyph> get_line_glyph(Simple_line_symbol::Style style,
                                                float width_pixels);
  // Kinds of geometry a layered-symbol marker glyph is drawn for.
  static constexpr std::uint32_t point_glyph = 0x1000000u;
  static constexpr std::uint32_t fill_glyph = 0x2000000u;
  static constexpr std::uint32_t line_glyph = 0x4000000u;
  // A layered-symbol marker at `pixels_per_point` pixels a point: a point
  // symbol (padded for its selection outline on every side, stored as
  // `hint` says), the repeating tile of a textured stroke (padded above and
  // below only) or of a fill (not padded); tiles always get a mosaic of
  // their own. Null when the marker has no extent or its image would pass
  // the rasterizer's size cap.
  std::shared_ptr<Texture_glyph>
  get_symbol_glyph(const Common::Fixed_128& key,
                   const std::shared_ptr<Cim_rasterizer::Marker>& marker, double pixels_per_point,
                   std::uint32_t geometry_type, Storage_hint hint);
  // Hatch patterns by fill style (0 to 7); empty for other values.
  std::shared_ptr<Texture_glyph> get_fill_glyph(int style);
  void release_symbol_glyph(const Common::Fixed_128& key);
  // Drops the caller's hold on `glyph` (left empty) and, when nothing but
  // its mosaic held it besides, takes it out of the mosaic. Holders that go
  // through here are counted one at a time, so of two last holders leaving
  // together exactly one releases the glyph.
  void release_unshared_glyph(std::shared_ptr<Texture_glyph>& glyph);

  // The key of a fill style's pattern.
  static Common::Fixed_128 fill_glyph_key(int style);
  // The pattern image of a fill style, white with varying alpha; null for
  // styles above 7.
  static std::shared_ptr<HAL::Image_ARGB_32> fill_pattern_image(int style);

  // Unique to this manager in the process (never reused), so that a
  // thread's memo of glyphs tells managers apart without holding one.
  std::uint64_t serial() const { return serial_; }

  // For tests and diagnostics.
  std::size_t mosaic_count() const;
  std::shared_ptr<Texture_mosaic> mosaic(std::size_t index) const;

private:
  std::shared_ptr<Texture_glyph> find_glyph_(const Common::Fixed_128& key) const;
  std::shared_ptr<Texture_glyph> find_locked_(const Common::Fixed_128& key) const;
  // Under the write lock: stores unless another thread did first.
  std::shared_ptr<Texture_glyph> store_once_(const std::shared_ptr<Texture_glyph>& glyph,
                                             const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                             const std::shared_ptr<HAL::Image_ARGB_32>& halo,
                                             Storage_hint hint);
  std::shared_ptr<Texture_glyph> store_glyph_(const std::shared_ptr<Texture_glyph>& glyph,
                                              const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                              const std::shared_ptr<HAL::Image_ARGB_32>& halo,
                                              Storage_hint hint);
  std::shared_ptr<Texture_mosaic> add_new_mosaic_();
  static std::shared_ptr<HAL::Image_ARGB_32>
  halo_of_(const std::shared_ptr<HAL::Image_ARGB_32>& image);

  const std::uint64_t serial_;
  mutable Common::Read_write_lock lock_;
  std::deque<std::shared_ptr<Texture_mosaic>> mosaics_;
  // Storage of atlases dropped at prepare, for the next new atlas. Declared
  // after the mosaics so that it goes first: atlases still held when the
  // manager goes free their own storage instead of clearing it for nobody.
  std::shared_ptr<Atlas_storage_pool> atlas_storage_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
