// The map's layers and what it draws of them: the ordered top-level layers
// the host manages and the flat list of drawables derived from them (groups
// flattened, neighbouring canvas layers sharing one canvas drawable). The
// live manager is changed under the map's state mutex; a pulse copies it
// into a snapshot that is never changed once published, together with the
// frame settings the draw needs, so the draw reads no live state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "map_renderer/color_rgba.h"
#include "map_renderer/drawable.h"
#include "map_renderer/map.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Canvas_layer;
class Group_layer;

class Map::Layer_manager {
public:
  struct Drawable_item {
    std::shared_ptr<Drawable> drawable;
    std::shared_ptr<Drawable::Render_properties> render_properties;
  };

  // What the draw of a snapshot reads besides its drawables: copied by the
  // pulse under the state mutex.
  struct Frame_settings {
    Cim_rasterizer::Color_RGBA background{0, 0, 47, 255};
    bool clear_background = true;
    std::vector<std::pair<std::uint32_t, std::shared_ptr<Map_screen_overlay>>> screen_overlays;
  };

  static std::shared_ptr<Layer_manager> create(const std::shared_ptr<Map>& map);
  explicit Layer_manager(std::weak_ptr<Map> map) : map_(std::move(map)) {}
  virtual ~Layer_manager();
  Layer_manager(const Layer_manager&) = delete;
  Layer_manager& operator=(const Layer_manager&) = delete;

  std::shared_ptr<Display_properties> display_properties() const { return display_properties_; }
  void set_display_properties(std::shared_ptr<Display_properties> dp)
  {
    display_properties_ = std::move(dp);
  }

  // Pre-order when recursive: a group before its members; members are read
  // one at a time under the group's mutex and f runs without it.
  void for_each_layer(const std::function<void(const std::shared_ptr<Layer>&)>& f,
                      bool recursive) const;
  void add_drawable(const std::shared_ptr<Drawable>& drawable);
  void add_canvas_layer_to_drawables_(const std::shared_ptr<Canvas_layer>& layer);
  void populate_drawables_(const std::vector<std::shared_ptr<Layer>>& layers);
  // Null when the view cannot be copied.
  std::shared_ptr<Layer_manager> copy() const;
  void clear_drawables();
  std::shared_ptr<Layer> get_first_non_group_layer() const;
  static std::shared_ptr<Layer>
  get_first_non_group_layer_(const std::shared_ptr<Group_layer>& group);
  static bool find_layer_by_id_(const std::vector<std::shared_ptr<Layer>>& layers, int id,
                                std::shared_ptr<Layer>& out);
  static void find_layers_by_ids_(const std::vector<std::shared_ptr<Layer>>& layers,
                                  const std::set<int>& ids,
                                  std::map<int, std::shared_ptr<Layer>>& out);

  std::vector<std::shared_ptr<Layer>>& layers() { return layers_; }
  const std::vector<std::shared_ptr<Layer>>& layers() const { return layers_; }
  std::vector<Drawable_item>& drawables() { return drawables_; }
  const std::vector<Drawable_item>& drawables() const { return drawables_; }
  Frame_settings& frame_settings() { return frame_settings_; }
  const Frame_settings& frame_settings() const { return frame_settings_; }

private:
  std::weak_ptr<Map> map_;
  std::shared_ptr<Display_properties> display_properties_;
  std::vector<std::shared_ptr<Layer>> layers_;
  std::vector<Drawable_item> drawables_;
  Frame_settings frame_settings_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
