// The area builders: simple fills (a tiled pattern glyph tinted with the
// fill colour) and picture fills (the picture itself as the tile), each with
// its outline one sub-order above it. A fill that leaves no triangles (a
// polygon without area), or a picture that can never be had, still shows its
// boundary: the default outline in the fill colour.
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"

#include "graphics_pipeline/low_level_renderer/area_sequence.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/line_sequence.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/picture_fill_symbol.h"
#include "map_renderer/vector_pipeline.h"

#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

using Geometry::Point_2D;

// Polylines, points and multipoints have no inside to fill. Both fill builders return a null group
// for them, so they draw no outline either.
bool area_like(const std::shared_ptr<Geometry::Geometry>& geometry)
{
  if (!geometry || geometry->is_empty())
    return false;
  const int type = geometry->get_geometry_type();
  return type == Geometry::Geometry::enum_polygon || type == Geometry::Geometry::enum_envelope;
}

// Only a simple line symbol counts, and add_fill_outline_ relies on that for its static cast. A
// NaN width is refused by the negated comparison, like a width of zero.
bool visible_outline(const std::shared_ptr<Line_symbol>& outline)
{
  if (!outline || !(outline->width_pixels() > 0))
    return false;
  const auto simple = std::dynamic_pointer_cast<Simple_line_symbol>(outline);
  return simple && simple->style() != Simple_line_symbol::Style::null;
}

} // namespace

// A visible outline is drawn in its own colour, whatever the connector mode. Without one, the
// always mode brings in the default outline, which is how the builders below make a boundary
// appear when they have no area to show.
void Sequence_factory::add_fill_outline_(const Group& group,
                                         const std::shared_ptr<Line_symbol>& outline,
                                         const Geometry_ptr& geometry,
                                         const Cim_rasterizer::Color_RGBA& fill_color,
                                         Sequence_z_order z_order, int id,
                                         Line_connector_mode connectors) const
{
  // The order is a copy, so the fill keeps its own key. At the top of the range the key stays put,
  // as a wrap to the lowest value would sort the outline beneath the fill.
  if (z_order.tertiary != std::numeric_limits<std::int16_t>::max())
    ++z_order.tertiary;
  std::shared_ptr<Line_sequence> line;
  if (visible_outline(outline)) {
    const auto simple = std::static_pointer_cast<Simple_line_symbol>(outline);
    line = create_line_sequence_(simple, geometry, simple->color(), z_order, id, connectors);
  } else if (connectors == Line_connector_mode::always) {
    // Read from the buffer directly and not through pipeline_(), so a missing pipeline leaves the
    // outline out here instead of throwing.
    const auto pipeline = buffer_->pipeline();
    if (pipeline)
      line = create_line_sequence_(pipeline->default_outline(), geometry, fill_color, z_order, id,
                                   Line_connector_mode::always);
  }
  if (line)
    group->add(line);
}

Sequence_factory::Group Sequence_factory::create(const std::shared_ptr<Simple_fill_symbol>& symbol,
                                                 const Geometry_ptr& geometry,
                                                 const Sequence_z_order& z_order, int id,
                                                 Line_connector_mode connectors) const
{
  if (!symbol || !area_like(geometry))
    return nullptr;
  const auto textures = textures_();
  // Fetched before the mode is looked at, so a style without a glyph gives a null group, outline
  // included, in a lines_only build just as in a full one.
  auto glyph = textures->get_fill_glyph(int(symbol->style()));
  if (!glyph)
    return nullptr;
  auto group = Multi_sequence::create(2);
  const bool outlined = visible_outline(symbol->outline());
  if (mode_ == Sequence_factory_mode::all) {
    auto area =
        Area_sequence::create(glyph->mosaic(), Sequence::calc_local_origin(geometry, world_width_),
                              world_width_, z_order, symbol->color(), std::uint32_t(id), 1);
    area->set_scale_dependent(false);
    area->set_use_index_buffer(buffer_->use_index_buffer());
    area->add_fill(buffer_->tessellator(), geometry, glyph, symbol->color(), 1.0f, 1.0f);
    // A fill without a visible outline gains the default one when connectors are asked for, as for
    // a selected graphic. With its own outline the area looks the same in both states.
    area->set_selection_dependent(!outlined);
    // Known only after tessellation. The empty area is left out of the group, and the changed mode
    // reaches the outline call below, which then draws the boundary even for a fill without an
    // outline.
    if (area->vertices().empty())
      connectors = Line_connector_mode::always;
    else
      group->add(area);
  }
  add_fill_outline_(group, symbol->outline(), geometry, symbol->color(), z_order, id, connectors);
  return group;
}

Sequence_factory::Group Sequence_factory::create(const std::shared_ptr<Picture_fill_symbol>& symbol,
                                                 const Geometry_ptr& geometry,
                                                 const Sequence_z_order& z_order, int id,
                                                 Line_connector_mode connectors) const
{
  if (!symbol || !area_like(geometry))
    return nullptr;
  auto group = Multi_sequence::create(2);
  if (mode_ == Sequence_factory_mode::all) {
    const auto held = symbol->image();
    // Three cases: picture data at hand builds the area, a picture still to be downloaded gets a
    // placeholder, and one that is neither falls back to the boundary.
    if (held && held->has_data()) {
      const Common::Fixed_128 key = glyph_id(*symbol);
      auto glyph = textures_()->get_marker_glyph(
          key, false,
          [&](std::shared_ptr<Texture_glyph>& made) -> std::shared_ptr<HAL::Image_ARGB_32> {
            // A size of 0 means the picture's own, taken for each side separately, and fractions
            // of a pixel are cut off. With w = 20.9 and h = 0, a 64 by 64 picture becomes 20 by
            // 64.
            const float w = Symbol::device_points_to_pixels(symbol->width());
            const float h = Symbol::device_points_to_pixels(symbol->height());
            // Scaling works in place, so it is done on a clone; the symbol's own picture keeps its
            // size for later builds.
            auto image = held->clone();
            const int width = w != 0 ? int(w) : held->width(),
                      height = h != 0 ? int(h) : held->height();
            if (image && (width != image->width() || height != image->height()))
              image->scale(width, height);
            if (!image || !image->has_data())
              return nullptr;
            made = Texture_glyph::create(key, Point_2D(0, 0),
                                         Point_2D(image->width(), image->height()), Point_2D(0, 0),
                                         float(image->width()), float(image->height()));
            return image;
          },
          Textures_manager::storage_own);
      if (glyph) {
        auto area = Area_sequence::create(
            glyph->mosaic(), Sequence::calc_local_origin(geometry, world_width_), world_width_,
            z_order, symbol->color(), std::uint32_t(id), 1);
        area->set_use_index_buffer(buffer_->use_index_buffer());
        area->set_scale_dependent(false);
        area->set_orientation(0, symbol->angle());
        area->add_fill(buffer_->tessellator(), geometry, glyph, symbol->color(), symbol->xscale(),
                       symbol->yscale());
        // Same rule as for simple fills: only an area without a visible outline changes when the
        // graphic is selected.
        area->set_selection_dependent(!visible_outline(symbol->outline()));
        if (area->vertices().empty())
          connectors = Line_connector_mode::always;
        else
          group->add(area);
      }
    } else if (symbol->image_download_required()) {
      // The placeholder carries the same glyph id the tile will be cached under, and the outline
      // is still added below, so the boundary can show before the picture is there.
      group->add(Placeholder_sequence::create(glyph_id(*symbol), sequence_type_area));
    } else {
      connectors = Line_connector_mode::always;
    }
  }
  add_fill_outline_(group, symbol->outline(), geometry, symbol->color(), z_order, id, connectors);
  return group;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
