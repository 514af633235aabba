// What the public grid needs of the map: core grid layers made by kind and
// put into the core map, their levels' styles read and written in the
// public grid's terms.
#pragma once

#include <memory>

#include "qt_api/internal/grid_impl.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Grid_layer;
class Map;
} // namespace Map_renderer
} // namespace Wexo_ostrel

namespace Gavlin {

// A core grid layer as the public grid sees it.
class Core_grid_levels : public Grid_levels {
public:
  explicit Core_grid_levels(std::shared_ptr<Wexo_ostrel::Map_renderer::Grid_layer> layer);

  bool visible() const override;
  void set_visible(bool visible) override;
  int level_count() const override;
  Grid_level_style level_style(int level) const override;
  void set_level_style(int level, const Grid_level_style& style) override;
  // Applied to every level, and kept.
  void apply_grid_properties(const std::map<int, Wexo_ostrel::Map_renderer::Variant>& properties) override;
  const std::map<int, Wexo_ostrel::Map_renderer::Variant>& properties() const { return properties_; }

  const std::shared_ptr<Wexo_ostrel::Map_renderer::Grid_layer>& core() const { return layer_; }

private:
  std::shared_ptr<Wexo_ostrel::Map_renderer::Grid_layer> layer_;
  std::map<int, Wexo_ostrel::Map_renderer::Variant> properties_;
};

class Map_grid_host : public Grid_host {
public:
  explicit Map_grid_host(std::weak_ptr<Wexo_ostrel::Map_renderer::Map> map) : map_(std::move(map)) {}

  // Null when the map is gone.
  std::shared_ptr<Grid_levels> create_grid_layer(int core_kind) override;
  void install_grid_layer(const std::shared_ptr<Grid_levels>& grid) override;
  // The grid last installed; null when the map is gone.
  std::shared_ptr<Grid_levels> grid_layer() const override;

private:
  std::weak_ptr<Wexo_ostrel::Map_renderer::Map> map_;
  std::shared_ptr<Grid_levels> installed_;
};

} // namespace Gavlin
