// Core grid layers for the public grid, installed in the core map.
#include "map_grid_host.h"

#include "map_renderer/grids/grid_layer.h"
#include "map_renderer/map.h"

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

// Adapts a core grid layer to the public grid's terms and puts it into the core map. Level styles
// are translated on each read and write, colours travelling as one 32-bit number, while the core
// layer stays the holder of the style. A layer comes from create_grid_layer and reaches the map
// only through install_grid_layer. The host holds the map weakly, so once the map is gone it hands
// out null and installs nothing.
Core_grid_levels::Core_grid_levels(std::shared_ptr<mr::Grid_layer> layer) : layer_(std::move(layer)) {}

bool Core_grid_levels::visible() const { return layer_->is_visible(); }

void Core_grid_levels::set_visible(bool visible) { layer_->set_visible(visible); }

namespace {

std::uint32_t packed(const Wexo_ostrel::Cim_rasterizer::Color_RGBA& c)
{
  // Red takes the lowest byte and alpha the highest: r=1, g=2, b=3, a=4 gives 0x04030201. unpacked
  // depends on the same order.
  return std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16 | std::uint32_t(c.a) << 24;
}

Wexo_ostrel::Cim_rasterizer::Color_RGBA unpacked(std::uint32_t c)
{
  return {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24)};
}

} // namespace

int Core_grid_levels::level_count() const { return layer_->level_count(); }

Grid_level_style Core_grid_levels::level_style(int level) const
{
  const mr::Grid_renderer::Style core = layer_->level_style(level);
  Grid_level_style style;
  style.line_color = packed(core.line_color);
  style.line_width = core.line_width;
  style.label_color = packed(core.label_color);
  style.label_visible = core.labels_visible;
  return style;
}

void Core_grid_levels::set_level_style(int level, const Grid_level_style& style)
{
  // Starts from the level's present style, so core fields that the public style has no counterpart
  // for keep their values.
  mr::Grid_renderer::Style core = layer_->level_style(level);
  core.line_color = unpacked(style.line_color);
  core.line_width = style.line_width;
  core.label_color = unpacked(style.label_color);
  core.labels_visible = style.label_visible;
  // The symbols follow the new colours and width.
  core.cached_line_symbol.reset();
  core.cached_text_symbol.reset();
  layer_->set_level_style(level, core);
}

void Core_grid_levels::apply_grid_properties(const std::map<int, mr::Variant>& properties)
{
  mr::Grid_properties core;
  for (const auto& entry : properties) {
    // A later value for the same tag replaces the earlier one and other tags stay, while the layer
    // gets just the properties of this call.
    properties_[entry.first] = entry.second;
    core.emplace(mr::Grid_property_tag(entry.first), entry.second);
  }
  layer_->apply_grid_properties(core);
}

std::shared_ptr<Grid_levels> Map_grid_host::create_grid_layer(int core_kind)
{
  if (map_.expired())
    return nullptr;
  auto layer = mr::Grid_layer::create(core_kind);
  if (!layer)
    return nullptr;
  return std::make_shared<Core_grid_levels>(std::move(layer));
}

void Map_grid_host::install_grid_layer(const std::shared_ptr<Grid_levels>& grid)
{
  const auto map = map_.lock();
  // A grid of another implementation has no core layer to give, so the cast fails and the map
  // keeps its present grid.
  const auto* levels = dynamic_cast<const Core_grid_levels*>(grid.get());
  if (!map || !levels)
    return;
  map->set_grid(levels->core());
  installed_ = grid;
}

std::shared_ptr<Grid_levels> Map_grid_host::grid_layer() const { return map_.expired() ? nullptr : installed_; }

} // namespace Gavlin
