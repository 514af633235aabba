// Glyph textures: a glyph is one rasterised symbol image placed in a
// mosaic, either a shared atlas that many small glyphs are packed into
// (glyphs in its upper half, each glyph's halo at the same x in the lower
// half) or a mosaic of its own for a large or repeating glyph. A mosaic
// keeps its whole image and makes its device texture from it at prepare,
// so a lost device only costs a new upload.
//
// Mosaics are changed under their textures manager's write lock and
// prepared on the render thread under the same lock; a glyph's fields are
// fixed once it is stored.
#pragma once

#include "common/fixed_128.h"
#include "geometry/point_2d.h"
#include "hal/graphics_abstraction.h"

#include <map>
#include <memory>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Image_ARGB_32;
class Texture;
}  // namespace HAL

namespace Map_renderer {

class Texture_mosaic;
class Textures_manager;

class Texture_glyph {
  struct Private_key {};

public:
  static std::shared_ptr<Texture_glyph> create(const Common::Fixed_128& key, float width, float height);
  // Placement points of the symbol in the image, as the rasteriser reports
  // them.
  static std::shared_ptr<Texture_glyph> create(const Common::Fixed_128& key,
                                               const Geometry::Point_2D& p1,
                                               const Geometry::Point_2D& p2,
                                               const Geometry::Point_2D& p3, float width,
                                               float height);
  Texture_glyph(Private_key, const Common::Fixed_128& key, float width, float height);

  const Common::Fixed_128& key() const { return key_; }
  float width() const { return width_; }
  float height() const { return height_; }
  const Geometry::Point_2D& point(int i) const { return points_[i]; }
  // Pixel position of the glyph in its mosaic.
  int x() const { return x_; }
  int y() const { return y_; }
  std::shared_ptr<Texture_mosaic> mosaic() const { return mosaic_.lock(); }

  // Gives the glyph back to its manager. A glyph that was never stored (a
  // losing duplicate) has no mosaic and releases nothing.
  void release();

private:
  friend class Texture_mosaic;
  Common::Fixed_128 key_;
  float width_, height_;
  Geometry::Point_2D points_[3];
  int x_ = 0, y_ = 0;
  std::weak_ptr<Texture_mosaic> mosaic_;
};

class Texture_mosaic : public std::enable_shared_from_this<Texture_mosaic> {
  struct Private_key {};

public:
  // A shareable atlas of transparent white pixels; `halo_half` reserves the
  // lower half for halos.
  static std::shared_ptr<Texture_mosaic> create(int width, int height, bool halo_half);
  // A mosaic of just this glyph (and its halo below it, when given).
  static std::shared_ptr<Texture_mosaic> create(const std::shared_ptr<Texture_glyph>& glyph,
                                                const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                                const std::shared_ptr<HAL::Image_ARGB_32>& halo,
                                                Graphics_abstraction::Texture_wrap_mode wrap);
  Texture_mosaic(Private_key, int width, int height, bool shareable, bool halo_half,
                 Graphics_abstraction::Texture_wrap_mode wrap);

  std::shared_ptr<Texture_glyph> glyph(const Common::Fixed_128& key) const;
  bool has_glyph(const Common::Fixed_128& key) const { return glyphs_.count(key) != 0; }
  // Packs the image row by row; false for a single-glyph mosaic, a halo on
  // a mosaic without a halo half, or no room.
  bool try_add_glyph(const std::shared_ptr<Texture_glyph>& glyph,
                     const std::shared_ptr<HAL::Image_ARGB_32>& image,
                     const std::shared_ptr<HAL::Image_ARGB_32>& halo);
  void remove_glyph(const Common::Fixed_128& key);
  // Uploads the image when it changed (render thread).
  void prepare(const std::shared_ptr<HAL::Device>& device);
  void release_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device);

  bool shareable() const { return shareable_; }
  std::size_t glyph_count() const { return glyphs_.size(); }
  int width() const { return width_; }
  int height() const { return height_; }
  Graphics_abstraction::Texture_wrap_mode wrap_mode() const { return wrap_; }
  const std::shared_ptr<HAL::Texture>& texture() const { return texture_; }
  const std::shared_ptr<HAL::Image_ARGB_32>& image() const { return image_; }
  void set_owner(const std::weak_ptr<Textures_manager>& owner) { owner_ = owner; }

  // Whether the device takes textures of any size; set by the pipeline at
  // its GPU set-up, read when mosaics are sized.
  static void set_non_power_of_two_supported(bool supported);
  static bool non_power_of_two_supported();
  std::shared_ptr<Textures_manager> owner() const { return owner_.lock(); }

private:
  void place_(const std::shared_ptr<Texture_glyph>& glyph, int x, int y);

  int width_, height_;
  bool shareable_;
  bool halo_half_;
  Graphics_abstraction::Texture_wrap_mode wrap_;
  std::shared_ptr<HAL::Image_ARGB_32> image_;
  std::shared_ptr<HAL::Texture> texture_;
  bool dirty_ = true;
  std::map<Common::Fixed_128, std::shared_ptr<Texture_glyph>, Common::Fixed_128::Less> glyphs_;
  // Shelf packing: the current row's top, its height and the next free x.
  int shelf_y_ = 0, shelf_height_ = 0, shelf_x_ = 0;
  std::weak_ptr<Textures_manager> owner_;
};

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
