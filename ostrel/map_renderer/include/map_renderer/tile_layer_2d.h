// The provider-based tiled layer. Each pulse it picks a level and a span of
// tiles on its tiling scheme, cancels the provider's requests for tiles
// that left the span and submits the missing ones centre first; each drawn
// frame it takes the provider's finished tiles and draws them fading in,
// with tiles of other levels underneath until the chosen level covers the
// view. The map knows it by layer type 1029.
//
// The provider is called with the layer mutex held and never calls back.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "map_renderer/drawable.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/tiles/image_modifiers.h"
#include "map_renderer/tiles/tile.h"
#include "map_renderer/tiles/tile_provider.h"
#include "map_renderer/tiles/tile_render_properties.h"

namespace Wexo_ostrel {
namespace HAL {
class Tex_quad_shader_program;
}
namespace Map_renderer {

class Display_properties;

// A layer fed by a tile provider.
class Tile_layer_base : public virtual Layer {
public:
  // Null_ptr_exception for an empty provider.
  explicit Tile_layer_base(std::shared_ptr<Tile_provider> provider);
  virtual ~Tile_layer_base();

  // The provider's prepare (its cache trim).
  virtual bool prepare();
  // Render thread: the provider's finished tiles to process_new_tiles_.
  virtual void receive_tiles(const std::shared_ptr<HAL::Device>& device);
  const std::shared_ptr<Tile_provider>& provider() const { return provider_; }

protected:
  virtual void process_new_tiles_(const std::vector<std::shared_ptr<Tile>>& tiles) = 0;

  const std::shared_ptr<Tile_provider> provider_;
};

class Tile_layer_2D : public Tile_layer_base, public Layer_2D_drawable, public Image_modifiers {
  struct Private_key {
    explicit Private_key() = default;
  };

public:
  using Tile_render_properties = Map_renderer::Tile_render_properties;
  using Tile_table = std::unordered_map<Tile_key, std::shared_ptr<Tile>, Tile_key_hash>;

  // Internal_error_exception "Tile_layer_2D::create failed" when the layer
  // cannot be made; the provider must carry its scheme already.
  static std::shared_ptr<Tile_layer_2D> create(std::shared_ptr<Tile_provider> provider);
  Tile_layer_2D(Private_key, std::shared_ptr<Spatial_reference_status_callback> callback,
                std::shared_ptr<Tile_provider> provider);
  ~Tile_layer_2D() override;

  // --- Drawable ---
  bool render_properties_required() const override;
  bool check_spatial_reference(const std::shared_ptr<Spatial_reference>& sr) override;
  using Tile_layer_base::prepare;
  bool prepare(std::shared_ptr<Render_properties>& render_properties,
               const std::shared_ptr<Display_properties>& display_properties) override;
  void draw(const std::shared_ptr<HAL::Device>& device,
            const std::shared_ptr<Render_properties>& render_properties,
            const std::shared_ptr<Display_properties>& display_properties) override;
  void release_graphics_hardware_resources() override;
  void init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>& device) override;
  bool processing_() override;

  void set_brightness(float value) override;
  void set_contrast(float value) override;
  void set_gamma(float value) override;

  // The scheme's extent; null without a scheme.
  const Geometry::Envelope_2D* full_extent() const override;
  void on_map_pause_() override;

  // All tiles go at the next recomputing pulse.
  void clear_tiles();
  std::shared_ptr<Tiling_scheme> tiling_scheme() const { return scheme_; }
  // The render density when set and not above the screen's, else the
  // screen's, else the scheme's dpi, else 96.
  float tile_display_dpi() const;

  // Observation for tests and diagnostics.
  std::size_t fetch_count() const;
  std::size_t ready_count() const;
  bool is_complete() const { return complete_; }

  // --- Tile arithmetic (pulse thread) ---
  bool create_render_properties_(std::shared_ptr<Tile_render_properties>& out,
                                 const Geometry::Envelope_2D& view, int level, bool too_coarse,
                                 bool wrap, double world_width) const;
  void query_tile_span_within_(const Geometry::Envelope_2D& view, int level,
                               Tile_render_properties& properties) const;
  void get_world_span_(int level, double world_width, int& first, int& last) const;
  Geometry::Envelope_2D query_tile_extent_(int level, int row, int column, int wrap_column,
                                           const Tile_render_properties& properties) const;

protected:
  void process_new_tiles_(const std::vector<std::shared_ptr<Tile>>& tiles) override;
  void on_unbind_from_map_() override;
  bool ensure_shader_program_(const std::shared_ptr<HAL::Device>& device);

private:
  void process_tile_(const std::shared_ptr<Tile>& delivered, bool wrap);
  Tile_table::iterator find_fetch_tile_(const Tile_key& key, bool wrap);
  void clean_fetch_list_(const Tile_render_properties& properties);
  void request_missing_tiles_(const Tile_render_properties& properties);
  void send_tile_request_(const Tile_render_properties& properties, int row, int column);
  bool clear_tiles_(const std::shared_ptr<Map>& map);
  void dispose_all_graphic_resources_();
  bool get_render_list_(std::vector<std::shared_ptr<Tile>>& current,
                        std::multimap<int, std::shared_ptr<Tile>>& fallback,
                        const Tile_render_properties& properties);

  const std::shared_ptr<Tiling_scheme> scheme_;
  mutable std::mutex mutex_;
  Tile_table fetch_table_{10};
  Tile_table ready_table_{10};
  std::shared_ptr<HAL::Tex_quad_shader_program> shader_program_;
  std::atomic<bool> processing_flag_{false};
  std::atomic<bool> complete_{true};
  bool clear_requested_ = false;
  std::atomic<bool> tiles_cleared_{false};
  std::atomic<bool> refresh_pending_{false};
  // The map's wrap-around as the last pulse saw it (see Tile_layer).
  std::atomic<bool> wraps_{false};
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
