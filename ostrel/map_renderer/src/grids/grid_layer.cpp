// The grid layer: its levels made by grid type with the level table's
// styles, initialised against the bound map's spatial reference on the
// first pulse that has one, computed on every pulse and drawn from the
// finest level to the coarsest. A translucent layer draws into the map's
// offscreen buffer with premultiplied blending and composes it once.
#include "map_renderer/grids/grid_layer.h"

#include <utility>

#include "common/exception.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"
#include "hal/device.h"
#include "hal/offscreen_buffer.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/grids/lat_lon_circle_renderer.h"
#include "map_renderer/grids/lat_lon_grid_renderer.h"
#include "map_renderer/grids/map_grid_renderer.h"
#include "map_renderer/grids/projection_cache.h"
#include "map_renderer/grids/ups_grid.h"
#include "map_renderer/grids/usn_grid.h"
#include "map_renderer/grids/utm_grid.h"
#include "map_renderer/grids/mgrs_grid_renderer.h"
#include "map_renderer/grids/utm_grid_renderer.h"
#include "map_renderer/map.h"
#include "map_renderer/vector_pipeline.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Blend = Graphics_abstraction::Blend_factor;
using Style = Grid_renderer::Style;

// Rows are filled by position, so reordering these fields would silently swap colours or scale
// limits in the table.
struct Level_row {
  const char* name;
  Cim_rasterizer::Color_RGBA line_color, label_color;
  int line_style, line_width;
  double line_min, line_max, label_min, label_max;
};

// Names are matched exactly with those the create functions use, so a renamed row must be renamed
// there too. The scale ranges of the four metric levels meet end to end: 10KM stops at 1000000,
// where 100KM starts.
const Level_row level_table[] = {
    {"Map", {255, 255, 255, 192}, {255, 255, 255, 192}, 3, 2, 0, 0, 0, 0},
    {"Circles", {255, 255, 0, 192}, {255, 255, 0, 192}, 0, 1, 0, 0, 0, 0},
    {"Grid", {255, 0, 0, 192}, {255, 0, 0, 192}, 5, 1, 0, 0, 0, 100000000},
    {"UTM", {255, 0, 56, 192}, {255, 0, 56, 192}, 5, 2, 0, 0, 0, 15000000},
    {"100KM", {175, 238, 238, 192}, {175, 238, 238, 255}, 5, 2, 1000000, 5000000, 1000000, 5000000},
    {"10KM", {63, 255, 0, 192}, {63, 255, 0, 255}, 5, 2, 100000, 1000000, 100000, 1000000},
    {"1KM", {0, 132, 243, 192}, {0, 132, 243, 255}, 5, 2, 10000, 100000, 10000, 100000},
    {"100M", {255, 160, 0, 192}, {255, 160, 0, 255}, 5, 2, 0, 10000, 0, 10000},
};

// The level's default style with the appearance of styles[index], when given.
Style level_style_from(const char* name, const std::vector<Style>& styles, std::size_t index)
{
  Style style = Grid_layer::default_style(name);
  if (index < styles.size())
    style.take_appearance(styles[index]);
  return style;
}

} // namespace

// A name that is not in the table gives an unchanged, default-constructed Style rather than an
// error.
Style Grid_layer::default_style(const std::string& level)
{
  Style style;
  for (const auto& row : level_table)
    if (level == row.name) {
      style.line_color = row.line_color;
      style.label_color = row.label_color;
      style.line_style = row.line_style;
      style.line_width = row.line_width;
      style.line_min_scale = row.line_min;
      style.line_max_scale = row.line_max;
      style.label_min_scale = row.label_min;
      style.label_max_scale = row.label_max;
    }
  return style;
}

// Renderers are listed from the coarsest level to the finest, and styles[i] dresses level i except
// for the map grid. The map and UTM grids ignore levels; an unknown type gives null.
std::shared_ptr<Grid_layer> Grid_layer::create(int grid_type, const std::vector<Style>& styles,
                                               int levels)
{
  switch (Grid_type(grid_type)) {
  case Grid_type::map_grid:
    // A single style keeps the default look; the second one is the level's.
    return create_({Map_grid_renderer::create("Map", level_style_from("Map", styles, 1))});
  case Grid_type::lat_lon:
  case Grid_type::lat_lon_dms:
  case Grid_type::lat_lon_decimal: {
    // -1 lets the styles decide: none gives circles and grid, one gives circles alone. Any count
    // above 1 gives the same two levels, since no third one exists here.
    if (levels == -1)
      levels = styles.empty() ? 2 : int(styles.size());
    Renderers renderers{
        Lat_lon_circle_renderer::create("Circles", level_style_from("Circles", styles, 0))};
    if (levels > 1) {
      auto grid = Lat_lon_grid_renderer::create("Grid", level_style_from("Grid", styles, 1));
      // The DMS type differs from the other two only in this label format.
      if (Grid_type(grid_type) == Grid_type::lat_lon_dms)
        grid->apply_properties({{Grid_property_tag::label_format, Variant(1)}});
      renderers.push_back(std::move(grid));
    }
    return create_(std::move(renderers));
  }
  case Grid_type::utm:
    return create_(1, UTM_grid::create(), styles);
  case Grid_type::mgrs:
    return create_(levels, UTM_grid::create(), styles);
  case Grid_type::usng:
    return create_(levels, USN_grid::create(), styles);
  default:
    return nullptr;
  }
}

std::shared_ptr<Grid_layer> Grid_layer::create(int grid_type, int levels)
{
  return create(grid_type, {}, levels);
}

std::shared_ptr<Grid_layer> Grid_layer::create_(Renderers renderers)
{
  return std::make_shared<Grid_layer>(Private_key{}, std::move(renderers));
}

// Builds the zone level and up to four square levels below it. -1 and counts above 5 mean all
// five; 0 and other negative counts give null. With 3 the levels are UTM, 100KM and 10KM.
std::shared_ptr<Grid_layer> Grid_layer::create_(int levels,
                                                const std::shared_ptr<UTM_grid>& zone_grid,
                                                const std::vector<Style>& styles)
{
  if (levels == -1 || levels > 5)
    levels = 5;
  if (levels < 1 || !zone_grid)
    return nullptr;
  // The national grid has no polar area.
  std::shared_ptr<UPS_grid> ups;
  if (!std::dynamic_pointer_cast<USN_grid>(zone_grid))
    ups = UPS_grid::create();
  Renderers renderers{
      UTM_grid_renderer::create("UTM", zone_grid, ups, level_style_from("UTM", styles, 0))};
  static const char* const names[] = {"100KM", "10KM", "1KM", "100M"};
  // In metres, and divided by ten in step with the names: 100000, 10000, 1000, 100. The two must
  // stay in the same order.
  std::int32_t spacing = 100000;
  std::shared_ptr<MGRS_grid_renderer> coarser;
  for (int i = 1; i < levels; ++i, spacing /= 10) {
    const char* name = names[i - 1];
    // Each renderer receives the one made just before it, which is null for 100KM, and then takes
    // its place as the coarser neighbour of the next.
    coarser = MGRS_grid_renderer::create(
        name, zone_grid, ups, level_style_from(name, styles, std::size_t(i)), spacing, coarser);
    renderers.push_back(coarser);
  }
  // After the loop the variable holds the last renderer made, the finest one. It is null when only
  // the UTM level was asked for.
  if (coarser)
    coarser->set_finest_level(true);
  return create_(std::move(renderers));
}

Grid_layer::Grid_layer(Private_key, Renderers renderers)
    : Layer_2D_drawable(nullptr, Type::grid), renderers_(std::move(renderers))
{
}

// The unbinding has to happen in this destructor: once it has finished, a virtual call would no
// longer reach this class's on_unbind_from_map_, and the renderers would be gone.
Grid_layer::~Grid_layer()
{
  // Unbound first: the hook hands the levels' buffers to the map.
  unbind_from_map_(true);
}

std::shared_ptr<Grid_layer> create_grid_layer(int grid_type, const Grid_properties& properties,
                                              const std::vector<Grid_renderer::Style>& styles,
                                              int levels)
{
  auto layer = Grid_layer::create(grid_type, styles, levels);
  // The properties go on after creation, so a label format given here is applied later than the
  // one create sets for the DMS type. An unknown type passes through as null.
  if (layer)
    layer->apply_grid_properties(properties);
  return layer;
}

void Grid_layer::apply_grid_properties(const Grid_properties& properties) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& r : renderers_)
    r->apply_properties(properties);
}

// Guards the public level accessors: valid levels run from 0, the coarsest, to level_count() - 1,
// and others throw before a renderer is indexed.
void Grid_layer::check_level_(int level) const
{
  if (level < 0 || level >= level_count())
    throw Common::Invalid_argument_exception("Invalid level value", Common::component_map_renderer);
}

Grid_renderer::Style Grid_layer::level_style(int level) const
{
  check_level_(level);
  return renderers_[std::size_t(level)]->style();
}

void Grid_layer::set_level_style(int level, const Style& style)
{
  check_level_(level);
  std::lock_guard<std::mutex> lock(mutex_);
  renderers_[std::size_t(level)]->set_style(style);
  // Without this, a still map would give prepare no reason to hand out new render properties, and
  // the new style might not show.
  set_changed(true);
}

const std::shared_ptr<Grid_renderer>& Grid_layer::renderer(int level) const
{
  check_level_(level);
  return renderers_[std::size_t(level)];
}

bool Grid_layer::render_properties_required() const
{
  return shown_();
}

// Does nothing unless the renderers were initialised, so a repeated unbind does no harm. Clearing
// initialized_ makes the next prepare initialise them again, with a projection cache for the
// spatial reference of the map bound then.
void Grid_layer::on_unbind_from_map_()
{
  if (!initialized_)
    return;
  const auto bound = map();
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& r : renderers_)
    r->uninitialize(bound);
  initialized_ = false;
}

bool Grid_layer::try_initialize_(const std::shared_ptr<Map>& map)
{
  if (!map)
    return false;
  // The cache is tied to the map's spatial reference. When none can be made yet, the layer stays
  // uninitialised and prepare tries again on its next call.
  const auto cache = Projection_cache::create(geometry_reference_of(map->spatial_reference()));
  if (!cache)
    return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& r : renderers_)
    r->init(map, cache);
  // Set only after each renderer has been initialised, and under the mutex that draw holds when it
  // reads the flag.
  initialized_ = true;
  return true;
}

// Computes the geometry that draw will use and returns whether something changed.
// render_properties is replaced only when there is something new; otherwise the caller keeps its
// earlier object. The binding locker is held throughout, for the map used here.
bool Grid_layer::prepare(std::shared_ptr<Render_properties>& render_properties,
                         const std::shared_ptr<Display_properties>& d)
{
  Layer_2D::Map_binding_locker binding(std::static_pointer_cast<Layer_2D>(shared_from_this()));
  const auto& map = binding.map();
  if (!map)
    return false;
  if (!initialized_ && !try_initialize_(map))
    return false;
  // Taken before the visibility test so that hiding the layer is still reported as a change.
  bool changed = take_changed_();
  if (!shown_())
    return changed;
  auto properties = std::make_shared<Grid_render_properties>();
  // -1 stands for a map that does not wrap around.
  const double world_width = d->is_wrap_around() ? d->wrap_around_boundary() : -1.0;
  for (const auto& r : renderers_) {
    const auto& buffer = r->lines_buffer();
    // A level without a lines buffer gets no entry in the map below, and draw then passes it a
    // null sequence pointer.
    if (!buffer)
      continue;
    auto factory = buffer->create_sequence_factory(Sequence_factory_mode::all, world_width,
                                                   d->units_per_pixel());
    auto sequences = std::make_unique<Grid_renderer::Grid_sequences>(std::move(factory));
    // |= evaluates its right side each time, so a level is calculated even when an earlier one has
    // already changed.
    changed |= r->calculate(d, *sequences);
    properties->sequences[r->name()] = std::move(sequences);
  }
  const bool moving = d->animating() > 0 || d->interacting();
  // The first pulse after a movement always counts as changed, so the result computed at rest
  // replaces the last one from the movement.
  if (!moving && was_moving_)
    changed = true;
  was_moving_ = moving;
  if (changed)
    render_properties = std::move(properties);
  return changed;
}

void Grid_layer::draw(const std::shared_ptr<HAL::Device>& device,
                      const std::shared_ptr<Render_properties>& render_properties,
                      const std::shared_ptr<Display_properties>& d)
{
  Layer_2D::Map_binding_locker binding(std::static_pointer_cast<Layer_2D>(shared_from_this()));
  const auto& map = binding.map();
  if (!map || !shown_())
    return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Checked under the mutex because on_unbind_from_map_ clears the flag under the same one;
  // uninitialised renderers must not be drawn.
  if (!initialized_)
    return;
  if (const auto pipeline = map->vector_pipeline())
    pipeline->textures_manager()->prepare(device);
  const float alpha = effective_opacity_();
  std::shared_ptr<HAL::Offscreen_buffer> offscreen;
  // Opacity is applied once to the finished layer, not to each line. Where two opaque lines cross
  // at opacity 0.5, the crossing stays at 0.5 like the rest; fading each line would give 0.75
  // there.
  if (alpha < 1.0f) {
    offscreen = map->offscreen_buffer();
    if (!offscreen)
      return;
    // A target that cannot be had is drawn into directly, at full opacity.
    if (!offscreen->bind(device, d->width(), d->height(), true))
      offscreen.reset();
  }
  // The source colour is taken as already multiplied by its alpha, hence the factor one. A
  // premultiplied 0.5 with alpha 0.5 over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0.
  device->set_blend_function(Blend::one, Blend::inv_src_alpha, Blend::one,
                             offscreen ? Blend::one : Blend::inv_src_alpha);
  // Null when nothing was prepared or the object is of another type; each level is then drawn
  // without sequences.
  const auto* properties = dynamic_cast<const Grid_render_properties*>(render_properties.get());
  // Reverse order puts the coarser lines on top, so a zone border is not covered by the finer
  // lines that run along it.
  for (auto r = renderers_.rbegin(); r != renderers_.rend(); ++r) {
    Grid_renderer::Grid_sequences* sequences = nullptr;
    if (properties) {
      // Looked up under the name prepare used as key, so level names must differ within a layer.
      const auto found = properties->sequences.find((*r)->name());
      if (found != properties->sequences.end())
        sequences = found->second.get();
    }
    (*r)->draw(device, d, sequences);
  }
  if (offscreen) {
    // The buffer must stop being the target before it is drawn as a source. The blend function
    // changes in between, because composing scales by source alpha instead of taking premultiplied
    // colours.
    offscreen->un_bind(device);
    device->set_blend_function(Blend::src_alpha, Blend::inv_src_alpha, Blend::one,
                               Blend::inv_src_alpha);
    offscreen->draw(device, Graphics_abstraction::Texture_sampling_mode::point, alpha);
  }
}

// Only the renderers' hardware resources go. The renderers and initialized_ stay, so the layer
// remains bound and set up.
void Grid_layer::release_graphics_hardware_resources()
{
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& r : renderers_)
    r->release_hardware_resources();
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
