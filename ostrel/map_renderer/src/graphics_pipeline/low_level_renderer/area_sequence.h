// Filled polygons as triangles, textured with a fill pattern that repeats
// across the area. The pattern is anchored at the polygon's vertex mean, so
// it moves with the polygon rather than with the screen. The triangles come
// from the graphic buffer's tessellator, which writes them straight into
// the sequence.
//
// Built by one thread before the sequence goes into a buffer.
#pragma once

#include "graphics_pipeline/low_level_renderer/sequence.h"

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
class Multi_path;
} // namespace Geometry

namespace Map_renderer {

class Sequence_tessellator;
class Texture_glyph;

// Mean x and y of all the multipath's vertices (a repeated vertex counts
// each time); (0, 0) without points.
Geometry::Point_2D compute_center_of_gravity(const Geometry::Multi_path& multi_path);

class Area_sequence final : public Sequence {
  struct Private_key {};

public:
  static std::shared_ptr<Area_sequence> create(std::shared_ptr<Texture_mosaic> mosaic,
                                               const Geometry::Point_2D& local_origin,
                                               double world_width, const Sequence_z_order& z_order,
                                               const Cim_rasterizer::Color_RGBA& color,
                                               std::uint32_t id, unsigned reserve);
  Area_sequence(Private_key, std::shared_ptr<Texture_mosaic> mosaic,
                const Geometry::Point_2D& local_origin, double world_width,
                const Sequence_z_order& z_order, const Cim_rasterizer::Color_RGBA& color,
                std::uint32_t id, unsigned reserve);
  ~Area_sequence() override;

  int type() const override { return sequence_type_area; }
  int vertex_attributes_format() const override { return 3; }
  // Areas are never drawn with a halo.
  bool halo() const override { return false; }
  bool nearest_optimizable() const override;

  // Tessellates the parts (odd rule) with the pattern tile scaled by the
  // given factors (0 counts as 1). Throws Internal_error_exception when the
  // tessellation fails.
  void add_fill(const std::shared_ptr<Sequence_tessellator>& tessellator,
                const Geometry::Multi_path& multi_path, const std::shared_ptr<Texture_glyph>& glyph,
                const Cim_rasterizer::Color_RGBA& color, float x_scale, float y_scale);
  // Multipaths and envelopes; Invalid_argument_exception for anything else.
  void add_fill(const std::shared_ptr<Sequence_tessellator>& tessellator,
                const std::shared_ptr<Geometry::Geometry>& geometry,
                const std::shared_ptr<Texture_glyph>& glyph,
                const Cim_rasterizer::Color_RGBA& color, float x_scale, float y_scale);

  const Cim_rasterizer::Color_RGBA& fill_color() const { return fill_color_; }
  float tile_aspect() const { return tile_aspect_; }

private:
  Cim_rasterizer::Color_RGBA fill_color_{};
  float tile_aspect_ = 1.0f;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
