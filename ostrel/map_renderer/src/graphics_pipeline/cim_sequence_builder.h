// Layered symbols on the GPU: the symbol model's drawing walk (effects,
// placements, layers) with primitives that write sequences instead of
// pixels. Fills become area sequences, strokes line sequences, markers point
// sequences of a rasterized marker glyph and texts glyph-by-glyph text, all
// in the order the walk produced them, each one sub-order above the last.
// The builder is also what rasterizes a marker glyph the textures manager
// lacks.
//
// Threads: one builder serves one build on the caller's thread.
#pragma once

#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "graphics_pipeline/low_level_renderer/symbol_data_provider.h"

#include "cim_rasterizer/symbol_draw_helper.h"
#include "geometry/envelope_2d.h"
#include "map_renderer/graphics_pipeline/cim_symbol.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphic_buffer;
class Sequence_tessellator;
class Texture_glyph;
class Vector_pipeline;

class CIM_sequence_builder final : private Symbol_data_provider,
                                   private Cim_rasterizer::Symbol_draw_helper {
public:
  explicit CIM_sequence_builder(Sequence_factory_mode mode);
  ~CIM_sequence_builder() override;

  std::shared_ptr<Multi_sequence> build(const std::vector<CIM_symbol::Symbol_part>& parts,
                                        const std::shared_ptr<Graphic_buffer>& buffer,
                                        double world_width, double resolution, float angle,
                                        const std::shared_ptr<Geometry::Geometry>& geometry,
                                        const Sequence_z_order& z_order, int id);

private:
  std::shared_ptr<HAL::Image_ARGB_32> get_symbol_data(int selection_pixels, int reserved,
                                                      Geometry::Point_2D& p1,
                                                      Geometry::Point_2D& p2, float offset[2],
                                                      float& width, float& height) override;

  bool supports_stroke_textures() const override { return true; }
  bool supports_fill_textures() const override { return true; }
  void draw_solid_fill(const Geometry::Multi_path& path, Cim_rasterizer::Color_RGBA color) override;
  void draw_stroke(const Geometry::Multi_path& path, double width, Cim_rasterizer::Cap_type cap,
                   Cim_rasterizer::Join_type join, Cim_rasterizer::Color_RGBA color) override;
  void draw_textured_fill(const Geometry::Multi_path& path,
                          const std::shared_ptr<Cim_rasterizer::Marker>& marker,
                          double angle) override;
  void draw_textured_stroke(const Geometry::Multi_path& path,
                            const std::shared_ptr<Cim_rasterizer::Marker>& marker) override;
  void draw_marker(const std::shared_ptr<Cim_rasterizer::Marker>& marker,
                   const Geometry::Point_2D& at,
                   const Geometry::Transformation_2D& transform) override;
  Geometry::Envelope_2D get_text_box(const std::string& text, const Cim_rasterizer::Font_info& font,
                                     const Cim_rasterizer::Text_info& info) override;
  void draw_text(const std::string& text, const Cim_rasterizer::Font_info& font,
                 const Cim_rasterizer::Text_info& info, const Placement& placement) override;
  void draw_text(const std::string&, const Cim_rasterizer::Flat::Font_info&,
                 const Cim_rasterizer::Flat::Text_info&, const Placement&) override
  {
  }
  void draw_image(const std::shared_ptr<Cim_rasterizer::Flat::Image>&, const Placement&) override {}

  // Points to pixels.
  static double pixels_per_point_();
  // The part's scale on points, 1 elsewhere.
  double part_scale_() const;
  // Lines whose markers carry a size of their own (the texture value of the
  // second vertex): their glyphs are rasterized at one fixed large scale
  // and each sequence is scaled down to its placement's size.
  bool markers_sized_per_placement_() const;
  bool part_aligned_to_map_() const;
  // Raises the third key for the next sequence (not past its maximum).
  void next_z_();
  void append_(const std::shared_ptr<Sequence>& sequence);
  // A line with connectors (scale dependent), or an area (fills without
  // triangles are dropped), on the glyph's mosaic.
  void add_line_(const std::shared_ptr<Texture_glyph>& glyph, const Geometry::Multi_path& path,
                 Cim_rasterizer::Color_RGBA color);
  void add_area_(const std::shared_ptr<Texture_glyph>& glyph, const Geometry::Multi_path& path,
                 unsigned reserve, Cim_rasterizer::Color_RGBA color);
  std::shared_ptr<Texture_glyph>
  pattern_glyph_(const std::shared_ptr<Cim_rasterizer::Marker>& marker,
                 std::uint32_t geometry_type);

  Sequence_factory_mode mode_;
  std::shared_ptr<Multi_sequence> result_;
  std::shared_ptr<Graphic_buffer> buffer_;
  std::shared_ptr<Sequence_tessellator> tessellator_;
  std::shared_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Geometry::Geometry> geometry_;
  bool is_point_ = false;
  Geometry::Point_2D origin_;
  double world_width_ = 0;
  double resolution_ = 1;
  Sequence_z_order z_order_;
  int id_ = 0;
  float angle_ = 0;
  bool uses_index_buffer_ = false;
  const CIM_symbol::Symbol_part* part_ = nullptr;
  std::string glyph_name_;
  std::shared_ptr<Cim_rasterizer::Marker> marker_;
  Geometry::Envelope_2D marker_envelope_;
  int glyph_number_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
