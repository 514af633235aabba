// A drawable that shows one raster image on the map as a grid of 256 x 256
// pixel chunks in map coordinates. Each chunk becomes a texture the first
// time it is drawn and fades in. The image is replaced whole (set_image) or
// built up for a new view from partial images (initialize_image_container_
// and merge_image_); chunks still inside a moved view at the same
// resolution are kept, and after a resolution change the former image
// stays underneath until the new one is complete and faded in.
//
// Chunks are filed under the cell of the map grid their centre lies in
// (absolute coordinates), whichever way they were made, so a merge finds a
// chunk that set_image made. The drawable belongs to at most one map at a
// time and hands its GPU objects to that map for release on the render
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"
#include "map_renderer/drawable.h"
#include "map_renderer/fader.h"
#include "map_renderer/tiles/image_modifiers.h"

class SkBitmap;

namespace Wexo_ostrel {
namespace HAL {
class Tex_quad_shader_program;
class Texture;
} // namespace HAL
namespace Map_renderer {

class Image_drawable : public Drawable, public Image_modifiers {
public:
  static constexpr int chunk_pixels = 256;
  static constexpr double fade_seconds = 0.25;

  // A cell of the chunk grid (256 x resolution map units), ordered by row,
  // then column.
  struct Chunk_index {
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator<(const Chunk_index& a, const Chunk_index& b)
    {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    }
    friend bool operator==(const Chunk_index& a, const Chunk_index& b)
    {
      return a.row == b.row && a.column == b.column;
    }
  };

  // The cell of coordinate v, floored; false for a value or cell that is
  // not finite. Cells beyond the 32-bit range saturate at its ends.
  static bool cell_index(double v, double cell, std::int32_t& out);
  // The envelope snapped outward to the chunk grid, in map units and in
  // pixels.
  static std::pair<Geometry::Envelope_2D, Geometry::Envelope_2D>
  quantize_envelope(const Geometry::Envelope_2D& envelope, double resolution);

  // --- Image modifiers (a different value marks the drawable dirty) ---
  void set_brightness(float value) override;
  void set_contrast(float value) override;
  void set_gamma(float value) override;

  // --- Map binding ---
  // Throws Internal_error_exception "Drawable is bound to another map."
  // while another map it is bound to lives.
  void bind_drawable_to_map_(const std::shared_ptr<Map>& map) override;
  void unbind_drawable_from_map_() override;
  void lock_drawable_to_map_binding_() override;
  // At the last unlock the program goes to the map and on_remove_from_map_
  // runs; an unlock without a lock changes nothing.
  void unlock_drawable_to_map_binding_() override;
  std::shared_ptr<Map> bound_map() const;
  int binding_count() const;

  // --- GPU resources (render thread) ---
  void init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device) override;
  void release_graphics_hardware_resources() override;

  // --- Images ---
  // Replaces the whole image; false for a resolution of 2^-52 or less (the
  // image stays as it was).
  bool set_image(const std::shared_ptr<SkBitmap>& bitmap, const Geometry::Envelope_2D& envelope,
                 double resolution);
  void clear_image();
  // Some chunk was still fading in at the last draw.
  bool needs_redraw() const { return redraw_needed_; }

  // What the drawable holds, for diagnostics and tests.
  struct Chunk_state {
    Chunk_index index;
    Geometry::Envelope_2D envelope;
    std::shared_ptr<SkBitmap> bitmap; // until the texture exists
    bool has_texture = false;
    float fade = 0.0f;
    std::int32_t missing_parts = 0;
    bool invalid = false;
  };
  std::vector<Chunk_state> chunks() const;
  std::vector<Chunk_state> previous_chunks() const;
  bool has_image() const;

protected:
  Image_drawable() = default;
  ~Image_drawable();

  // The shown image changed; called with the drawable's mutex held.
  virtual void set_drawable_dirty_() = 0;
  // The last binding went; the map is empty when it had expired.
  virtual void on_remove_from_map_(const std::shared_ptr<Map>& map);

  void initialize_image_container_(const Geometry::Envelope_2D& envelope, double resolution);
  // False, changing nothing, without a live map or a current image of
  // that resolution.
  bool merge_image_(const std::shared_ptr<SkBitmap>& bitmap, const Geometry::Envelope_2D& envelope,
                    double resolution, const std::vector<Geometry::Envelope_2D>& envelopes,
                    std::int32_t missing_parts);
  // The caller holds the mutex. False, changing nothing, without a map.
  bool release_image_container_(const std::shared_ptr<Map>& map);
  // -1 without an image; else bit 0 for another resolution, bit 1 for
  // another envelope.
  int get_image_status_(double resolution, const Geometry::Envelope_2D& envelope) const;
  // The caller holds the mutex. The current image's envelope; empty
  // without an image.
  Geometry::Envelope_2D image_envelope_() const;
  // The caller holds the mutex. The current image's chunks under the
  // envelope are marked for replacing by the next merge.
  void invalidate_image_chunks_(const Geometry::Envelope_2D& envelope);
  // Draws both images at the opacity, below 1 through the map's offscreen
  // buffer.
  void draw_(const std::shared_ptr<HAL::Device>& device, std::shared_ptr<Display_properties> view,
             float opacity);
  // False when no program can be made.
  bool ensure_program_(const std::shared_ptr<HAL::Device>& device);

  mutable std::mutex mutex_;

private:
  class Image_container;

  std::vector<Chunk_state> chunk_states_(const std::shared_ptr<Image_container>& container) const;

  std::weak_ptr<Map> map_;
  int binding_count_ = 0;
  std::shared_ptr<Image_container> current_;
  std::shared_ptr<Image_container> previous_;
  std::shared_ptr<HAL::Tex_quad_shader_program> program_;
  std::atomic<bool> redraw_needed_{false};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
