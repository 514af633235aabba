// Core grid layers for the public grid, installed in the core map.
#include "map_grid_host.h"

#include "common/exception.h"
#include "map_renderer/grid_layer.h"
#include "map_renderer/map.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cm = Wexo_ostrel::Common;

Core_grid_levels::Core_grid_levels(std::shared_ptr<mr::Grid_layer> layer) : layer_(std::move(layer)) {}

bool Core_grid_levels::visible() const { return layer_->is_visible(); }

void Core_grid_levels::set_visible(bool visible) { layer_->set_visible(visible); }

Grid_level_style Core_grid_levels::level_style(int) const { throw_level_(); }

void Core_grid_levels::set_level_style(int, const Grid_level_style&) { throw_level_(); }

void Core_grid_levels::apply_grid_properties(const std::map<int, mr::Variant>& properties)
{
  for (const auto& entry : properties)
    properties_[entry.first] = entry.second;
}

void Core_grid_levels::throw_level_()
{
  throw cm::Invalid_argument_exception("Invalid level value", cm::component_map_renderer);
}

std::shared_ptr<Grid_levels> Map_grid_host::create_grid_layer(int)
{
  // Every kind is the same core layer until the grid engine draws them.
  if (map_.expired())
    return nullptr;
  return std::make_shared<Core_grid_levels>(mr::Grid_layer::create());
}

void Map_grid_host::install_grid_layer(const std::shared_ptr<Grid_levels>& grid)
{
  const auto map = map_.lock();
  const auto* levels = dynamic_cast<const Core_grid_levels*>(grid.get());
  if (!map || !levels)
    return;
  map->set_grid(levels->core());
  installed_ = grid;
}

std::shared_ptr<Grid_levels> Map_grid_host::grid_layer() const { return map_.expired() ? nullptr : installed_; }

} // namespace Gavlin
