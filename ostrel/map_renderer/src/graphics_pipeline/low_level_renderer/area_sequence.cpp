// Fills: the pattern tile placed at the polygon's vertex mean, then the
// tessellator attached to this sequence for one run and detached whatever
// the outcome, so a failed fill never leaves it writing into a sequence.
#include "graphics_pipeline/low_level_renderer/area_sequence.h"

#include "graphics_pipeline/low_level_renderer/sequence_tessellator.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "common/exception.h"
#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"

#include <cmath>

namespace Wexo_ostrel {
namespace Map_renderer {

// Turns one polygon into the triangles and texture placement of a sequence. The main add_fill
// takes the vertex mean as the tile's corner, sizes the tile from the glyph and the scales, and
// sets up the tessellator with all of it before the run that sends triangles back into this
// sequence. The overload for general geometry converts its input and then takes the same path. The
// fill colour and tile aspect kept on the sequence are those of the latest fill.
Geometry::Point_2D compute_center_of_gravity(const Geometry::Multi_path& multi_path)
{
  const int count = multi_path.get_point_count();
  // Without this return the division below would be 0 by 0 and give a NaN tile corner.
  if (count <= 0)
    return Geometry::Point_2D(0.0, 0.0);
  double x = 0.0, y = 0.0;
  for (int i = 0; i < count; ++i) {
    const Geometry::Point_2D p = multi_path.get_xy(i);
    x += p.x;
    y += p.y;
  }
  // A mean of vertices, not of area: the square (0,0), (4,0), (4,4), (0,4) gives (2, 2), but one
  // more vertex at (4,2) on its edge shifts that to (2.4, 2).
  return Geometry::Point_2D(x / count, y / count);
}

std::shared_ptr<Area_sequence> Area_sequence::create(std::shared_ptr<Texture_mosaic> mosaic,
                                                     const Geometry::Point_2D& local_origin,
                                                     double world_width,
                                                     const Sequence_z_order& z_order,
                                                     const Cim_rasterizer::Color_RGBA& color,
                                                     std::uint32_t id, unsigned reserve)
{
  // make_shared needs a public constructor; the key type is private, so outside code cannot name
  // it. add_fill calls shared_from_this, which needs the shared owner made here.
  return std::make_shared<Area_sequence>(Private_key{}, std::move(mosaic), local_origin,
                                         world_width, z_order, color, id, reserve);
}

Area_sequence::Area_sequence(Private_key, std::shared_ptr<Texture_mosaic> mosaic,
                             const Geometry::Point_2D& local_origin, double world_width,
                             const Sequence_z_order& z_order,
                             const Cim_rasterizer::Color_RGBA& color, std::uint32_t id,
                             unsigned reserve)
    : Sequence(std::move(mosaic), local_origin, world_width, z_order, color, id, reserve)
{
  // One atomic step clears both bits and leaves the other flags as the base constructor set them.
  flags_.fetch_and(~(flag_orientation_mode_ | flag_nearest_optimizable_));
}

Area_sequence::~Area_sequence() = default;

bool Area_sequence::nearest_optimizable() const
{
  if ((flags_.load() & flag_orientation_mode_) != 0)
    return false;
  // fmod keeps the sign, hence fabs: -180 leaves 0 and passes, 45 leaves 45 and fails.
  return std::fabs(std::fmod(orientation(), 90.0f)) < 0.01f;
}

void Area_sequence::add_fill(const std::shared_ptr<Sequence_tessellator>& tessellator,
                             const Geometry::Multi_path& multi_path,
                             const std::shared_ptr<Texture_glyph>& glyph,
                             const Cim_rasterizer::Color_RGBA& color, float x_scale, float y_scale)
{
  check_open_for_building_();
  // Checked before the fields below change, so a null tessellator leaves the previous fill's
  // colour and aspect in place.
  if (!tessellator)
    throw Common::Null_ptr_exception("No tessellator for area sequence",
                                     Common::component_map_renderer);
  fill_color_ = color;
  const Geometry::Point_2D center = compute_center_of_gravity(multi_path);
  // A scale of 0 would make the tile empty and the texture coordinates
  // divide by zero; it is taken as no scaling.
  const float sx = x_scale == 0.0f ? 1.0f : x_scale;
  const float sy = y_scale == 0.0f ? 1.0f : y_scale;
  // Without a glyph both sizes are 0: the envelope shrinks to a point and the aspect stays 1.
  const float w = glyph ? sx * glyph->placed_width() : 0.0f;
  const float h = glyph ? sy * glyph->placed_height() : 0.0f;
  // A 16 by 8 glyph scaled by 2 and 1 gives w = 32, h = 8 and an aspect of 0.25.
  tile_aspect_ = w != 0.0f ? h / w : 1.0f;

  tessellator->prepare(vertices().origin(), world_width(), wraps());
  tessellator->set_fill_color(color);
  tessellator->set_texture_envelope(
      Geometry::Envelope_2D(center.x, center.y, center.x + w, center.y + h));
  tessellator->set_sequence(shared_from_this());
  struct Detach {
    Sequence_tessellator& t;
    ~Detach()
    {
      t.set_sequence(nullptr);
      t.set_texture_envelope(Geometry::Envelope_2D());
    }
  } detach{*tessellator};
  // On failure the new colour and aspect stay set, and the throw still runs the detach.
  if (tessellator->tesselate(multi_path) != 0)
    throw Common::Internal_error_exception("Area sequence tesselation failed",
                                           Common::component_map_renderer);
}

void Area_sequence::add_fill(const std::shared_ptr<Sequence_tessellator>& tessellator,
                             const std::shared_ptr<Geometry::Geometry>& geometry,
                             const std::shared_ptr<Texture_glyph>& glyph,
                             const Cim_rasterizer::Color_RGBA& color, float x_scale, float y_scale)
{
  auto multi_path = to_multi_path_(geometry);
  if (!multi_path)
    throw Common::Invalid_argument_exception("Invalid geometry type for area sequence",
                                             Common::component_map_renderer);
  // The local pointer keeps the converted path alive while the tessellator reads it by reference.
  add_fill(tessellator, *multi_path, glyph, color, x_scale, y_scale);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
