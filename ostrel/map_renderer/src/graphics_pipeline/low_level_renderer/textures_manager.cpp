// Glyph look-up, storing and the fill patterns. Every getter follows the
// same double-checked shape: look up under the read lock, rasterise with no
// lock, store under the write lock unless another thread stored the key in
// the meantime. The fill patterns are drawn here pixel by pixel (white,
// only alpha varies, so the pipeline tints them with the symbol colour).
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "graphics_pipeline/low_level_renderer/atlas_storage_pool.h"
#include "graphics_pipeline/low_level_renderer/glyph_rasterizer.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "graphics_pipeline/low_level_renderer/symbol_data_provider.h"

#include "cim_rasterizer/marker.h"
#include "common/exception.h"
#include "hal/image_argb_32.h"
#include "map_renderer/vector_pipeline.h"
#include "platform/system_log.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr std::uint32_t component = Common::component_map_renderer;

// Shared by all managers in the process and atomic, because two threads may construct managers at
// once. The constructor adds 1 to the old value, so the first serial is 1 and 0 belongs to no
// manager.
std::atomic<std::uint64_t> next_serial{0};

// Read anew for each glyph. A glyph already stored keeps the halo and margin it was rasterised
// with, even if the selection size differs later.
int halo_pixels()
{
  return Vector_pipeline::selection_size_in_pixels();
}
} // namespace

// The manager has to live in a shared_ptr: each mosaic gets a weak pointer to it through
// weak_from_this(), which would be empty for a manager held any other way.
std::shared_ptr<Textures_manager> Textures_manager::create()
{
  return std::make_shared<Textures_manager>(Private_key{});
}

// Four atlases (32 MiB) cover the churn of a few dropped at one prepare;
// more would hold memory that a quiet map never asks for again.
Textures_manager::Textures_manager(Private_key)
    : serial_(next_serial.fetch_add(1) + 1), atlas_storage_(std::make_shared<Atlas_storage_pool>(4))
{
}

Textures_manager::~Textures_manager() = default;

// Does nothing to a manager that already has mosaics, so a repeated call is harmless. The lock is
// exclusive because add_new_mosaic_() changes the list and takes no lock itself.
bool Textures_manager::initialize()
{
  Common::Scoped_read_write_lock lock(lock_, true);
  if (mosaics_.empty())
    add_new_mosaic_();
  return true;
}

// Nothing to set up ahead of time: textures are made in prepare(), once a mosaic holds a glyph.
bool Textures_manager::init_graphics_hardware_resources(const std::shared_ptr<HAL::Device>&)
{
  return true;
}

void Textures_manager::realloc_graphics_hardware_resources(const std::shared_ptr<HAL::Device>&) {}

// Only device textures are dropped. Mosaics, their images and the glyphs stay in the list, so keys
// are still found and the next prepare() can build the textures again.
void Textures_manager::release_graphics_hardware_resources(
    const std::shared_ptr<HAL::Device>& device)
{
  // Workers may be adding mosaics meanwhile.
  Common::Scoped_read_write_lock lock(lock_, true);
  for (const auto& mosaic : mosaics_)
    mosaic->release_graphics_hardware_resources(device);
}

// Uploads first, then drops the mosaics without glyphs, both under one write lock so that no
// worker can put a glyph into a mosaic about to be erased. An atlas left empty, even the one from
// initialize(), goes here; store_glyph_() adds a new one when needed.
bool Textures_manager::prepare(const std::shared_ptr<HAL::Device>& device)
{
  Common::Scoped_read_write_lock lock(lock_, true);
  for (const auto& mosaic : mosaics_)
    if (mosaic->glyph_count() > 0)
      mosaic->prepare(device);
  mosaics_.erase(std::remove_if(mosaics_.begin(), mosaics_.end(),
                                [](const std::shared_ptr<Texture_mosaic>& m) {
                                  return m->glyph_count() == 0;
                                }),
                 mosaics_.end());
  return true;
}

std::size_t Textures_manager::mosaic_count() const
{
  Common::Scoped_read_write_lock lock(lock_, false);
  return mosaics_.size();
}

// An index holds only for the moment: a new atlas goes in at the front and shifts the others, and
// prepare() erases. The count may also be stale by the time of this call, hence the null result
// for an index past the end.
std::shared_ptr<Texture_mosaic> Textures_manager::mosaic(std::size_t index) const
{
  Common::Scoped_read_write_lock lock(lock_, false);
  return index < mosaics_.size() ? mosaics_[index] : nullptr;
}

// Takes no lock, so that it can run inside both the read-locked look-ups and the write-locked
// storing; the caller must hold lock_ in either mode. The newest atlas is searched first and the
// single-glyph mosaics last.
std::shared_ptr<Texture_glyph> Textures_manager::find_locked_(const Common::Fixed_128& key) const
{
  for (const auto& mosaic : mosaics_)
    if (auto glyph = mosaic->glyph(key))
      return glyph;
  return nullptr;
}

std::shared_ptr<Texture_glyph> Textures_manager::find_glyph_(const Common::Fixed_128& key) const
{
  Common::Scoped_read_write_lock lock(lock_, false);
  return find_locked_(key);
}

// One lock spans the whole batch, so all answers come from the same state of the mosaics. `out`
// needs room for `count` pointers; each is overwritten, with null for a key that is not stored.
void Textures_manager::find_glyphs(const Common::Fixed_128* keys, std::size_t count,
                                   std::shared_ptr<Texture_glyph>* out) const
{
  Common::Scoped_read_write_lock lock(lock_, false);
  for (std::size_t i = 0; i < count; ++i)
    out[i] = find_locked_(keys[i]);
}

// Needs the write lock. The new atlas goes to the front, so store_glyph_() tries it before older,
// fuller ones. The owner check turns a manager that is not held by a shared_ptr into an exception
// at once, instead of mosaics that silently have no owner.
std::shared_ptr<Texture_mosaic> Textures_manager::add_new_mosaic_()
{
  auto mosaic = Texture_mosaic::create(atlas_width, atlas_height, true, atlas_storage_);
  mosaics_.push_front(mosaic);
  mosaic->set_owner(weak_from_this());
  if (!mosaic->owner())
    throw std::bad_weak_ptr();
  return mosaic;
}

// The second look-up of the double check. Two threads may rasterise the same key at once; the
// first to get the lock stores its glyph and the other receives that one. Callers must therefore
// return this result and not the glyph they passed in.
std::shared_ptr<Texture_glyph>
Textures_manager::store_once_(const std::shared_ptr<Texture_glyph>& glyph,
                              const std::shared_ptr<HAL::Image_ARGB_32>& image,
                              const std::shared_ptr<HAL::Image_ARGB_32>& halo, Storage_hint hint)
{
  Common::Scoped_read_write_lock lock(lock_, true);
  if (auto stored = find_locked_(glyph->key()))
    return stored; // the new glyph was never placed: dropping it releases nothing
  return store_glyph_(glyph, image, halo, hint);
}

std::shared_ptr<Texture_glyph>
Textures_manager::store_glyph_(const std::shared_ptr<Texture_glyph>& glyph,
                               const std::shared_ptr<HAL::Image_ARGB_32>& image,
                               const std::shared_ptr<HAL::Image_ARGB_32>& halo, Storage_hint hint)
{
  if (hint != storage_own) {
    // The limit applies to the symbol without its outline room. With a halo of 4 pixels the margin
    // is 12, so an image 100 pixels wide is compared as 88. One side over the limit is enough to
    // send the glyph to its own mosaic.
    const int margin = 2 * halo_pixels() + 4;
    if (image->width() - margin > atlas_glyph_limit || image->height() - margin > atlas_glyph_limit)
      hint = storage_own;
  }
  if (hint != storage_own) {
    // The first atlas with room wins. A failed try changes nothing in that mosaic, so the same
    // glyph can be offered to the next.
    for (const auto& mosaic : mosaics_)
      if (mosaic->accepts_glyphs() && mosaic->try_add_glyph(glyph, image, halo))
        return glyph;
    if (add_new_mosaic_()->try_add_glyph(glyph, image, halo))
      return glyph;
    // Too tall for any row of a fresh atlas: its own mosaic, like a large one.
  }
  // Reached by large glyphs, by repeating ones, and by those that even an empty atlas refused;
  // that atlas stays listed until prepare() drops it. The mosaic is built before the list is
  // touched, so an exception for an unusable image adds no entry.
  auto mosaic =
      Texture_mosaic::create(glyph, image, halo, Graphics_abstraction::Texture_wrap_mode::repeat);
  mosaics_.push_back(mosaic);
  mosaic->set_owner(weak_from_this());
  return glyph;
}

// Works on a clone because the conversion overwrites its pixels and the original is still to be
// stored. On failure the result is null and the glyph is simply stored without a halo.
std::shared_ptr<HAL::Image_ARGB_32>
Textures_manager::halo_of_(const std::shared_ptr<HAL::Image_ARGB_32>& image)
{
  auto halo = image->clone();
  if (!halo || !halo->convert_to_halo(static_cast<float>(halo_pixels())))
    return nullptr;
  return halo;
}

// The look-up uses `key`, but storing uses the id of the glyph that the callable creates. The two
// must be equal, or later calls miss the stored glyph and rasterise again.
std::shared_ptr<Texture_glyph> Textures_manager::get_marker_glyph(const Common::Fixed_128& key,
                                                                  bool with_halo,
                                                                  const Rasterize& rasterize,
                                                                  Storage_hint hint)
{
  if (auto found = find_glyph_(key))
    return found;
  std::shared_ptr<Texture_glyph> glyph;
  auto image = rasterize(glyph); // an empty callable throws std::bad_function_call
  if (!image || !image->has_data())
    throw Common::Internal_error_exception("Failed to rasterize glyph", component);
  if (!glyph)
    throw Common::Null_ptr_exception("The rasterizer made no glyph", component);
  return store_once_(glyph, image, with_halo ? halo_of_(image) : nullptr, hint);
}

std::shared_ptr<Texture_glyph> Textures_manager::get_symbol_glyph(const Common::Fixed_128& key,
                                                                  Symbol_data_provider* provider,
                                                                  Storage_hint hint)
{
  if (auto found = find_glyph_(key))
    return found;
  // Tested only after the look-up, so a call without a provider still returns a glyph that is
  // already stored.
  if (!provider)
    return nullptr;
  Geometry::Point_2D p1, p2;
  float offset[2] = {0.0f, 0.0f};
  float width = 0.0f, height = 0.0f;
  auto image = provider->get_symbol_data(halo_pixels(), 0, p1, p2, offset, width, height);
  if (!image || !image->has_data()) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Textures_manager::creation of symbol glyph FAILED");
    return nullptr;
  }
  auto halo = provider->symbol_supports_halo() ? halo_of_(image) : nullptr;
  auto glyph =
      Texture_glyph::create(key, p1, p2, Geometry::Point_2D(offset[0], offset[1]), width, height);
  return store_once_(glyph, image, halo, hint);
}

std::shared_ptr<Texture_glyph> Textures_manager::get_symbol_glyph(
    const Common::Fixed_128& key, const std::shared_ptr<Cim_rasterizer::Marker>& marker,
    double pixels_per_point, std::uint32_t geometry_type, Storage_hint hint)
{
  if (auto found = find_glyph_(key))
    return found;
  if (!marker)
    return nullptr;
  const Geometry::Envelope_2D e = marker->get_envelope();
  // Written as negated comparisons so that a NaN size is rejected too; the limit test below does
  // the same for a NaN scale.
  if (e.is_empty() || !(e.get_width() > 0) || !(e.get_height() > 0))
    return nullptr;
  const double w = e.get_width() * pixels_per_point, h = e.get_height() * pixels_per_point;
  if (!(w <= Glyph_rasterizer::max_image_side) || !(h <= Glyph_rasterizer::max_image_side)) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Textures_manager::creation of symbol glyph FAILED");
    return nullptr;
  }
  // The selection outline's room, in points as the selection size is set.
  const int room = 2 * (Vector_pipeline::selection_size() + 1);
  int padding_x = 0, padding_y = 0;
  // A line tile repeats along x, so it gets room only above and below; padding at its ends would
  // open gaps between repeats. A fill repeats both ways and gets none, a marker gets it all round.
  // With both flags set the line rule wins.
  if ((geometry_type & line_glyph) != 0) {
    padding_y = room;
  } else if ((geometry_type & fill_glyph) == 0) {
    padding_x = padding_y = room;
  }
  if ((geometry_type & (line_glyph | fill_glyph)) != 0)
    hint = storage_own; // tiles repeat
  Geometry::Point_2D anchor, top_left, bottom_right;
  Glyph_rasterizer rasterizer;
  auto image = rasterizer.create_symbol_image(marker, float(w), float(h), anchor, top_left,
                                              bottom_right, padding_x, padding_y);
  if (!image || !image->has_data()) {
    Platform::log_print(Platform::log_error, "Ostrel",
                        "Textures_manager::creation of symbol glyph FAILED");
    return nullptr;
  }
  // The whole tile, so repeats meet without a seam.
  auto glyph = Texture_glyph::create(key, Geometry::Point_2D(0, 0),
                                     Geometry::Point_2D(image->width(), image->height()), anchor,
                                     float(image->width()), float(image->height()));
  return store_once_(glyph, image, nullptr, hint);
}

// The cast does not check the range. get_fill_glyph() stores under this same key, so a key from
// here finds its glyphs.
Common::Fixed_128 Textures_manager::fill_glyph_key(int style)
{
  return Sequence_factory::glyph_id(static_cast<Simple_fill_symbol::Style>(style));
}

std::shared_ptr<HAL::Image_ARGB_32> Textures_manager::fill_pattern_image(int style)
{
  if (style < 0 || style > 7)
    return nullptr;
  if (style == 5)
    return HAL::Image_ARGB_32::create(2, 2); // the null style: transparent
  // Tiles are 10 x 10 pixels, or 16 x 16 for solid, which makes 400 or 1024 bytes at four per
  // pixel.
  const int n = style == 6 ? 16 : 10;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(n) * n * 4, 0);
  auto alpha_at = [style](int x, int y) -> int {
    // `d` is the distance in pixels from the diagonal: full alpha on it, 96 beside it as a soft
    // edge, 0 beyond. For style 0, (0, 9) gives d = 0 and 255, (0, 8) gives -1 and 96, (0, 7)
    // gives -2 and 0.
    auto line = [](int d) { return d == 0 ? 255 : std::abs(d) == 1 ? 96 : 0; };
    switch (style) {
    case 0: // backward diagonal: lower left to upper right (rows run top down)
      return line(x + y - 9);
    case 1: // cross
      return (y == 4 || y == 5 || x == 4 || x == 5) ? 255 : 0;
    case 2: // diagonal cross
      // The stronger of the two lines wins where they cross: at (4, 4) they give 96 and 255, so
      // the pixel is 255.
      return std::max(line(x + y - 9), line(x - y));
    case 3: // forward diagonal
      return line(x - y);
    case 4: // horizontal
      return (y == 4 || y == 5) ? 255 : 0;
    case 6: // solid
      return 255;
    case 7: // vertical
      return (x == 4 || x == 5) ? 255 : 0;
    }
    return 0;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // White, premultiplied: every byte is the alpha.
      const auto a = static_cast<unsigned char>(alpha_at(x, y));
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * n + x) * 4];
      // As all four bytes are equal, the order of the colour channels does not matter here.
      p[0] = p[1] = p[2] = p[3] = a;
    }
  auto image = HAL::Image_ARGB_32::create(n, n);
  if (!image->has_data() || !image->set_pixel_data(pixels.data(), static_cast<int>(pixels.size())))
    return nullptr;
  return image;
}

std::shared_ptr<Texture_glyph> Textures_manager::get_fill_glyph(int style)
{
  const Common::Fixed_128 key = fill_glyph_key(style);
  if (auto found = find_glyph_(key))
    return found;
  // Null for a style outside 0 to 7, in which case nothing is stored.
  auto image = fill_pattern_image(style);
  if (!image)
    return nullptr;
  auto glyph = Texture_glyph::create(key, static_cast<float>(image->width()),
                                     static_cast<float>(image->height()));
  return store_once_(glyph, image, nullptr, storage_own);
}

std::shared_ptr<Texture_glyph> Textures_manager::get_line_glyph(Simple_line_symbol::Style style,
                                                                float width_pixels)
{
  // Zero, negative and NaN widths all become the null style with width 0 before the key is made,
  // so they share one stored glyph.
  if (!(width_pixels > 0)) {
    style = Simple_line_symbol::Style::null;
    width_pixels = 0;
  }
  const Common::Fixed_128 key = Sequence_factory::glyph_id(style, width_pixels);
  if (auto found = find_glyph_(key))
    return found;
  Geometry::Point_2D anchor, top_left, bottom_right;
  Glyph_rasterizer rasterizer;
  auto image = rasterizer.create_line_image(width_pixels, style, anchor, top_left, bottom_right);
  if (!image || !image->has_data())
    throw Common::Internal_error_exception("Failed to rasterize glyph", component);
  auto glyph = Texture_glyph::create(key, top_left, bottom_right, anchor, float(image->width()),
                                     float(image->height()));
  // Strips repeat along the line: they need a mosaic of their own (which
  // has no halo area; the line shaders widen the strip for a selection).
  return store_once_(glyph, image, nullptr, storage_own);
}

// Removes the glyph whoever still holds it. Holders keep their object, but the next getter call
// for this key misses and rasterises again.
void Textures_manager::release_symbol_glyph(const Common::Fixed_128& key)
{
  Common::Scoped_read_write_lock lock(lock_, true);
  auto glyph = find_locked_(key);
  if (!glyph)
    return;
  if (auto mosaic = glyph->mosaic())
    mosaic->remove_glyph(key);
}

void Textures_manager::release_unshared_glyph(std::shared_ptr<Texture_glyph>& glyph)
{
  if (!glyph)
    return;
  Common::Scoped_read_write_lock lock(lock_, true);
  // Empties the caller's pointer, so that its reference is not counted below. Being declared after
  // the lock, `mine` is also destroyed before the lock is released.
  std::shared_ptr<Texture_glyph> mine = std::move(glyph);
  auto mosaic = mine->mosaic();
  if (!mosaic)
    return;
  // The getters hand glyphs out under this lock, so no new holder can
  // appear while the count is read.
  const bool stored = mosaic->glyph(mine->id()) == mine;
  // Two references are the mosaic's table and `mine`; a third means that someone else still uses
  // the glyph, and it stays. The look-up above is a statement of its own so that its temporary
  // pointer is gone before the count is read.
  if (stored && mine.use_count() <= 2)
    mosaic->remove_glyph(mine->id());
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
