// The grid layer the map draws over its other layers: one renderer per grid
// level, coarsest first, made by grid type. Each pulse every level computes
// its new lines and labels into sequences of its own; the render thread
// draws the levels from the finest to the coarsest, through the map's
// offscreen buffer when the layer is translucent.
//
// Threads: `prepare` on the map's pulse thread, `draw` on the render
// thread, the properties and level styles on the caller's; `draw` and
// `apply_grid_properties` serialise on the layer's mutex, and each level
// guards its own state.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "map_renderer/grids/grid_renderer.h"
#include "map_renderer/layer_2d_drawable.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class UTM_grid;

enum class Grid_type : int {
  map_grid = 1,
  utm = 2,
  mgrs = 3,
  usng = 4,
  lat_lon = 5,
  lat_lon_dms = 6,
  lat_lon_decimal = 7
};

class Grid_layer : public Layer_2D_drawable {
  struct Private_key {};

public:
  using Style = Grid_renderer::Style;
  using Renderers = std::vector<std::shared_ptr<Grid_renderer>>;

  // What one pulse computed: each level's sequences, by level name.
  class Grid_render_properties : public Render_properties {
  public:
    std::map<std::string, std::unique_ptr<Grid_renderer::Grid_sequences>> sequences;
  };

  // Null for a type that makes no layer. `levels` -1 takes as many as styles were given, or
  // the type's default; a style gives its level's appearance (colours,
  // line style and width, visibility), never its scale ranges.
  static std::shared_ptr<Grid_layer> create(int grid_type, const std::vector<Style>& styles,
                                            int levels);
  static std::shared_ptr<Grid_layer> create(int grid_type, int levels = -1);
  // A layer of ready renderers; their names must differ.
  static std::shared_ptr<Grid_layer> create_(Renderers renderers);
  // A zone grid layer of `levels` levels (-1 or above 5: 5; below 1: null),
  // the zone level "UTM" first; a polar grid unless the zone grid is the
  // national grid's. The style at index i gives level i's appearance.
  static std::shared_ptr<Grid_layer> create_(int levels, const std::shared_ptr<UTM_grid>& zone_grid,
                                             const std::vector<Style>& styles);
  // The default style of a named level ("Map", "Circles", "Grid", "UTM",
  // "100KM", "10KM", "1KM", "100M"); the plain default for another name.
  static Style default_style(const std::string& level);

  Grid_layer(Private_key, Renderers renderers);
  ~Grid_layer() override;

  void apply_grid_properties(const Grid_properties& properties) const;
  int level_count() const { return int(renderers_.size()); }
  // Both throw Common::Invalid_argument_exception "Invalid level value"
  // for a level outside 0 ... level_count() - 1.
  Style level_style(int level) const;
  void set_level_style(int level, const Style& style);
  const std::shared_ptr<Grid_renderer>& renderer(int level) const;

  bool render_properties_required() const override;
  bool prepare(std::shared_ptr<Render_properties>& render_properties,
               const std::shared_ptr<Display_properties>& d) override;
  void draw(const std::shared_ptr<HAL::Device>& device,
            const std::shared_ptr<Render_properties>& render_properties,
            const std::shared_ptr<Display_properties>& d) override;
  void release_graphics_hardware_resources() override;
  void init_graphics_hardware_resources_(const std::shared_ptr<HAL::Device>&) override {}

protected:
  void on_unbind_from_map_() override;

private:
  bool try_initialize_(const std::shared_ptr<Map>& map);
  void check_level_(int level) const;
  float effective_opacity_() const { return opacity() * group_opacity(); }
  bool shown_() const { return is_visible() && group_visible() && effective_opacity_() > 0; }

  Renderers renderers_;
  // Set on the pulse thread, read by draw.
  std::atomic<bool> initialized_{false};
  bool was_moving_ = false;
  mutable std::mutex mutex_;
};

// create, then apply_grid_properties with the map.
std::shared_ptr<Grid_layer> create_grid_layer(int grid_type, const Grid_properties& properties,
                                              const std::vector<Grid_renderer::Style>& styles,
                                              int levels);

} // namespace Map_renderer
} // namespace Wexo_ostrel
