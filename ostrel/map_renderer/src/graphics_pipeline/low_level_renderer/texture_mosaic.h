// Glyph textures: a glyph is one rasterised symbol image placed in a
// mosaic, either a shared atlas that many small glyphs are packed into
// (glyphs in its upper half, each glyph's halo at the same x in the lower
// half) or a mosaic of its own for a large or repeating glyph. A mosaic
// keeps its whole image, so a lost device only costs one full upload; while
// the device lives, glyphs added between two frames go up as sub-images in
// one batch at the next prepare.
//
// Mosaics are changed under their textures manager's write lock and
// prepared on the render thread under the same lock; a glyph's fields are
// fixed once it is placed.
#pragma once

#include "graphics_pipeline/low_level_renderer/atlas_storage_pool.h"
#include "graphics_pipeline/low_level_renderer/id_table.h"

#include "common/fixed_128.h"
#include "geometry/point_2d.h"
#include "hal/graphics_abstraction.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {
class Device;
class Image_ARGB_32;
class Texture;
} // namespace HAL

namespace Map_renderer {

class Texture_mosaic;
class Textures_manager;

class Texture_glyph {
  struct Private_key {};

public:
  // Edges of the glyph's quad. Before placement: the rectangle in its own
  // image, y down (top above bottom numerically smaller). After placement:
  // pixels around the anchor, y up.
  struct Bounds {
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
  };
  // Normalised to the mosaic, v from its bottom row.
  struct Tex_coords {
    float u_left = 0.0f, u_right = 0.0f, v_bottom = 0.0f, v_top = 0.0f;
  };

  // The whole image, anchored at its top-left corner.
  static std::shared_ptr<Texture_glyph> create(const Common::Fixed_128& id, float width,
                                               float height);
  // The rectangle from `top_left` to `bottom_right` of the image, with the
  // anchor where the rasteriser put the symbol's origin.
  static std::shared_ptr<Texture_glyph> create(const Common::Fixed_128& id,
                                               const Geometry::Point_2D& top_left,
                                               const Geometry::Point_2D& bottom_right,
                                               const Geometry::Point_2D& anchor, float width,
                                               float height);
  Texture_glyph(Private_key, const Common::Fixed_128& id, float width, float height);
  virtual ~Texture_glyph();

  const Common::Fixed_128& id() const { return id_; }
  const Common::Fixed_128& key() const { return id_; }
  const Bounds& bounds() const { return bounds_; }
  const Geometry::Point_2D& anchor() const { return anchor_; }
  const Tex_coords& tex_coords() const { return tex_coords_; }
  // Width and height of the placed quad; -1 until placed.
  float placed_width() const { return placed_size_[0]; }
  float placed_height() const { return placed_size_[1]; }
  // The size given at creation; placement widens the width by the border.
  float width() const { return size_[0]; }
  float height() const { return size_[1]; }
  std::shared_ptr<Texture_mosaic> mosaic() const { return mosaic_.lock(); }
  // Whether `mosaic` is the glyph's own mosaic, told by its owner without
  // taking a reference: the same answer as comparing with mosaic() for a
  // mosaic that is alive or for none (a glyph never stored), false for an
  // empty pointer against a glyph whose mosaic is gone.
  bool is_in(const std::shared_ptr<Texture_mosaic>& mosaic) const
  {
    return !mosaic_.owner_before(mosaic) && !mosaic.owner_before(mosaic_);
  }
  // The mosaic's device texture; empty until it was prepared.
  std::shared_ptr<HAL::Texture> texture() const;

  // Gives the glyph back to its manager. A glyph that was never stored (a
  // losing duplicate) has no mosaic and releases nothing.
  void release() const;

private:
  friend class Texture_mosaic;
  Bounds bounds_;
  Geometry::Point_2D anchor_{0.0, 0.0};
  Tex_coords tex_coords_;
  float placed_size_[2] = {-1.0f, -1.0f};
  float size_[2];
  Common::Fixed_128 id_;
  std::weak_ptr<Texture_mosaic> mosaic_;
};

class Texture_mosaic : public std::enable_shared_from_this<Texture_mosaic> {
  struct Private_key {};

public:
  // One queued sub-image upload; top and bottom count rows from the
  // mosaic's bottom edge.
  struct Texture_update_data {
    std::shared_ptr<HAL::Image_ARGB_32> image;
    int top = 0, left = 0, bottom = 0, right = 0;
  };

  // A shareable atlas of transparent white pixels; `halo_area` reserves the
  // lower half for halos.
  static std::shared_ptr<Texture_mosaic> create(int width, int height, bool halo_area);
  // The same, its storage taken from `pool` and given back to it (while
  // the pool lives) when the mosaic goes. Nothing but the packer may draw
  // into such a mosaic's image.
  static std::shared_ptr<Texture_mosaic> create(int width, int height, bool halo_area,
                                                const std::shared_ptr<Atlas_storage_pool>& pool);
  // A mosaic of just this glyph (and its halo below it, when given). Throws
  // Invalid_argument_exception when the image is not usable.
  static std::shared_ptr<Texture_mosaic> create(const std::shared_ptr<Texture_glyph>& glyph,
                                                const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                                const std::shared_ptr<HAL::Image_ARGB_32>& halo,
                                                Graphics_abstraction::Texture_wrap_mode wrap);
  static std::shared_ptr<Texture_mosaic> create(const std::shared_ptr<Texture_glyph>& glyph,
                                                const std::shared_ptr<HAL::Image_ARGB_32>& image,
                                                Graphics_abstraction::Texture_wrap_mode wrap);
  Texture_mosaic(Private_key, int width, int height, bool halo_area);
  Texture_mosaic(Private_key, std::shared_ptr<HAL::Image_ARGB_32> image, bool halo_area,
                 const std::shared_ptr<Atlas_storage_pool>& pool);
  virtual ~Texture_mosaic();

  std::shared_ptr<Texture_glyph> glyph(const Common::Fixed_128& id) const;
  bool has_glyph(const Common::Fixed_128& id) const { return glyphs_.find(id) != nullptr; }
  std::vector<std::shared_ptr<Texture_glyph>> glyphs() const;
  // Packs the image (and its halo in the lower half); false, with nothing
  // changed, for a single-glyph mosaic, a halo without a halo area or no
  // room. A repeated id is drawn but keeps its first glyph.
  bool try_add_glyph(const std::shared_ptr<Texture_glyph>& glyph,
                     const std::shared_ptr<HAL::Image_ARGB_32>& image,
                     const std::shared_ptr<HAL::Image_ARGB_32>& halo);
  // The area is not reused and the texture keeps its pixels.
  void remove_glyph(const Common::Fixed_128& id);
  void remove_glyph(const std::shared_ptr<Texture_glyph>& glyph);
  // How many times any mosaic of the process took a glyph out: whoever
  // remembers glyphs found earlier forgets them when this moved on.
  static std::uint64_t glyph_removals();
  // Makes the texture, or uploads the queued sub-images (render thread).
  void prepare(const std::shared_ptr<HAL::Device>& device);
  void release_graphics_hardware_resources(const std::shared_ptr<HAL::Device>& device);

  bool accepts_glyphs() const { return accepts_glyphs_; }
  bool shareable() const { return accepts_glyphs_; }
  bool halo_area() const { return halo_area_; }
  std::size_t glyph_count() const { return glyphs_.size(); }
  int mosaic_width() const;
  int mosaic_height() const;
  int width() const { return mosaic_width(); }
  int height() const { return mosaic_height(); }
  Graphics_abstraction::Texture_wrap_mode wrap_mode() const { return wrap_mode_; }
  const std::shared_ptr<HAL::Texture>& texture() const { return texture_; }
  const std::shared_ptr<HAL::Image_ARGB_32>& image() const { return image_; }
  const std::vector<Texture_update_data>& pending_updates() const { return pending_updates_; }
  void set_owner(const std::weak_ptr<Textures_manager>& owner) { owner_ = owner; }
  std::shared_ptr<Textures_manager> owner() const { return owner_.lock(); }

  // Packer state, for diagnostics and tests.
  int next_row_y() const { return next_row_y_; }
  int pen_x() const { return pen_x_; }
  int row_y() const { return row_y_; }

  // Whether the device takes textures of any size; set by the pipeline at
  // its GPU set-up, read when single-glyph mosaics are made.
  static void set_non_power_of_two_supported(bool supported);
  static bool non_power_of_two_supported();
  // The smallest power of two not below `side`; sides below 1 stay as they are.
  static int next_power_of_two(int side);

private:
  bool allocate_glyph_coords_(int& top, int& left, int& bottom, int& right);
  void on_glyph_added_(const std::shared_ptr<Texture_glyph>& glyph);
  void init_from_glyph_(const std::shared_ptr<Texture_glyph>& glyph,
                        const std::shared_ptr<HAL::Image_ARGB_32>& image,
                        const std::shared_ptr<HAL::Image_ARGB_32>& halo,
                        Graphics_abstraction::Texture_wrap_mode wrap);
  void apply_pending_updates_(const std::shared_ptr<HAL::Device>& device);
  float usable_height_() const;

  std::shared_ptr<HAL::Image_ARGB_32> image_;
  // Where the image's storage goes back to; held weakly, so that the pool
  // goes with its owner.
  std::weak_ptr<Atlas_storage_pool> pool_;
  // What the packer drew (images and halos), kept only for a pooled mosaic
  // so that just those pixels are cleared when its storage goes back.
  std::vector<Atlas_storage_pool::Rect> drawn_;
  bool pooled_ = false;
  std::shared_ptr<HAL::Texture> texture_;
  Graphics_abstraction::Texture_wrap_mode wrap_mode_ =
      Graphics_abstraction::Texture_wrap_mode::clamp;
  std::weak_ptr<Textures_manager> owner_;
  Id_table<Texture_glyph> glyphs_;
  bool accepts_glyphs_ = true;
  bool halo_area_;
  std::vector<Texture_update_data> pending_updates_;
  // Rows ("shelves") as high as their tallest glyph plus an 8-pixel gap.
  int next_row_y_ = 0, pen_x_ = -1, row_y_ = -1;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
